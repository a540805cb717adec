/*
 * Turns a graph item's class and pseudo id into parameter ids by arithmetic on base ids. The class
 * picks the case, and `out` is written only when the result is true.
 */
#include "Source/Common/Layers/framework/FormGraphArgs.h"

#include "Source/Common/Layers/framework/UIFormInfo.h"

namespace {

// Run(0x300, 6, 8) gives 0x300, 0x306 and so on to 0x32A.
std::vector<int> Run(int first, int step, int count) {
  std::vector<int> ids;
  for (int k = 0; k < count; ++k) ids.push_back(first + step * k);
  return ids;
}

bool KeyTrk(int pseudo, FormGraphArgs* out) {
  static constexpr int kBases[] = {0x1200, 0x2200, 0x0B00, 0x1B00, 0x0E00, 0x1E00};
  const int n = pseudo - 0x12500;
  if (n < 0 || n >= 6) return false;
  // Pseudo id 0x12502 has base 0x0B00: the lists are 0xB00 to 0xB02 and 0xB03 to 0xB06, and the
  // even n gives the value -1.
  const int base = kBases[n];
  *out = {{Run(base, 1, 3), Run(base + 3, 1, 4)}, {n % 2 == 0 ? -1 : 0}};
  return true;
}

bool VeloZone(int cls, int pseudo, FormGraphArgs* out) {
  if (pseudo == 0x12600 || pseudo == 0x12601) {
    // From base 0x300 the last three lists interleave, together covering 0x330 to 0x344.
    const int base = pseudo == 0x12600 ? 0x300 : 0x1300;
    *out = {{Run(base, 6, 8), Run(base + 0x30, 3, 7), Run(base + 0x31, 3, 7), Run(base + 0x32, 3, 7)},
            {base + 0x48, base + 0x47, 0}};
    return true;
  }
  // Only the Dr class accepts this id; the two above serve both classes.
  if (pseudo == 0x12602 && cls == kFormClassVeloZoneDr) {
    *out = {{Run(0x0D, 0x14, 8), Run(0x1E, 0x14, 7), Run(0x20, 0x14, 7), Run(0x1F, 0x14, 7)}, {-1, -1, -1}};
    return true;
  }
  return false;
}

}  // namespace

bool GetFormGraphArgs(int cls, int pseudo, FormGraphArgs* out) {
  switch (cls) {
    case kFormClassKeyTrk: return KeyTrk(pseudo, out);
    case kFormClassVeloZone:
    case kFormClassVeloZoneDr: return VeloZone(cls, pseudo, out);
    case kFormClassOscImg:
      if (pseudo != 0x12700 && pseudo != 0x12701) return false;
      *out = {{}, {pseudo == 0x12700 ? 0x18 : 0x19, 0}};
      return true;
    case kFormClassArpPtSw: {
      // Pseudo ids 0x12401 and 0x12404 both give 0x900.
      static constexpr int kBases[] = {0x700, 0x900, 0xA00, 0x800, 0x900};
      const int n = pseudo - 0x12400;
      if (n < 0 || n >= 5) return false;
      *out = {{}, {kBases[n]}};
      return true;
    }
    case kFormClassArpAssign:
      // 0x12900 gives sixteen ids from 0x0C09 to 0x1B09.
      if (pseudo != 0x12900 && pseudo != 0x12901) return false;
      *out = {{Run(pseudo == 0x12900 ? 0x0C09 : 0x0B09, 0x100, 16)}, {}};
      return true;
    default: return false;
  }
}
