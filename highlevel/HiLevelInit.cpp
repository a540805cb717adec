/*
 * Gives the preset store its starting records and hands the name converters a function that reads
 * names back from it.
 */
#include <cstring>
#include <string>

#include "highlevel/HiLevelStorage.h"
#include "model/EnumConverters.h"

namespace Q52230 {
namespace {

std::string StoredName(int index) {
  // A negative index reads "Off"; 128 or more gives an empty name.
  if (index < 0) return INIT_PRESET_HILVLPARAMSET.GetName();
  if (index >= kHiLevelSetCount) return {};
  return theHiLevelParamStorage[size_t(index)].GetName();
}

}  // namespace

void InitHighLevelChunk() {
  for (int p = 0; p < kHiLevelSetsPerHalf; ++p) {
    SHilevelParamSet& dbl = theHiLevelParamStorage[size_t(kHiLevelSetsPerHalf + p)];
    SHilevelParamSet& single = theHiLevelParamStorage[size_t(p)];
    dbl = INIT_PRESET_HILVLPARAMSET;
    single = dbl;
    single.name[0] = 'S';
    dbl.name[0] = 'D';
    // Together with the letter this covers all of "Off", so p = 37 gives S37 and D37.
    single.name[1] = dbl.name[1] = char('0' + p / 10);
    single.name[2] = dbl.name[2] = char('0' + p % 10);
  }
  SetHiLevelPresetNameSource(&StoredName);
}

}  // namespace Q52230
