// R17 programs (1788 bytes) and combinations (2628 bytes) into this model's records.
#include <algorithm>
#include <stdexcept>

#include "persist/R17Convert.h"
#include "persist/R17Storage.h"

namespace Q52230 {

namespace {

// Copies an R17 program or combination into a zero-filled record of this model's layout, then
// converts it in place: 16-bit fields turn from big-endian to little-endian, and effect, bus,
// switch, pattern and sample codes go through the R17 maps. Both conversions share the helpers
// below, as effects and drum track lie at the same offsets in the two records. A field may be
// swapped only once, since a second pass would reverse it again.
constexpr unsigned kProgramSize = 1884;
constexpr unsigned kCombinationSize = 2628;
constexpr int kInsertFx[] = {24, 100, 176, 252, 328};
constexpr int kMasterFx[] = {404, 472, 544};

// Effect types and insert-effect buses, the same in programs and combinations.
void ConvertEffects(R17Record& out) {
  for (int fx : kInsertFx) {
    out.keepHigh(fx + 69, 0x0F, convertInsertFxBusSelect);
    out.map(fx + 64, convertFxType);
  }
  for (int fx : kMasterFx) out.map(fx + 64, convertFxType);
}

// Switch assignments: codes from 9 on do not exist here.
void ConvertSwitchAssign(R17Record& out, int at) {
  out.keepHigh(at, 0x1F, [](int v) { return v < 9 ? v : 0; });
}

// The drum track's two-bit field and its pattern, which becomes a preset pattern of this model.
void ConvertDrumTrack(R17Record& out) {
  const int field = (out.at(639) >> 1) & 3;
  // Values 0 and 1 stay, 2 becomes 1 and 3 becomes 0; the byte's other bits are kept.
  if (field >= 2) out.at(639) = uint8_t((out.at(639) & ~0x06) | ((field == 2 ? 1 : 0) << 1));
  const int number = out.readBE16(636);
  int mapped = 0;
  // Pattern 0 stands in when byte 638 is nonzero or the number has no counterpart: 100 becomes
  // 126, 420 becomes 0.
  if (out.at(638) == 0 && number < 672) {
    mapped = convertDrumTrackPattern(number);
    if (mapped < 0 || mapped > 605) mapped = 0;
  }
  out.at(638) = 0;
  out.writeLE16(636, mapped);
}

}  // namespace

void Q80440PcmProgramStorage::convertToQ52230Storage(std::vector<unsigned char>& result) const {
  result.clear();
  if (record.size() != kR17ProgramSize) return;
  R17Record out(kProgramSize);
  const struct {
    int from, to, length;
  } pieces[] = {{0, 0, 1036},       {1036, 1068, 12}, {1048, 1096, 4},  {1052, 1100, 344},
                {1396, 1444, 32},   {1428, 1508, 12}, {1440, 1536, 4},  {1444, 1540, 344}};
  // The first 1036 bytes keep their place; later pieces move up by 32 to 96 bytes and the gaps
  // stay zero. The offsets from here on are those of the new layout, where the second oscillator's
  // fields lie 440 bytes after the first's.
  for (const auto& p : pieces) out.copy(record, p.from, p.to, p.length);

  out.swap(792);
  out.swap(800);
  ConvertEffects(out);
  out.swap(620);
  out.swap(628);
  out.at(632) = uint8_t(Q80440PcmProgramStorage::convertControlAssign(out.at(632) & 7));
  out.keepHigh(843, 0x1F, convertBusSelect);
  ConvertSwitchAssign(out, 850);
  ConvertSwitchAssign(out, 851);
  if (out.at(831) >= 17 || out.at(831) == 5) {
    out.at(831) = 16;
    out.at(830) = 0;
  }
  out.swap(820);
  out.keepHigh(827, 0x3F, convertDrumTrackBusSelect);
  for (int i = 822; i <= 826; ++i) out.map(i, convertBusSelect);
  ConvertDrumTrack(out);

  // Multisample slots of both oscillators; a drum program's first slot names its kit and stays.
  const bool drums = (out.at(836) & 7) == 2;
  const int oscillators[][2] = {{1004, 934}, {1444, 935}};
  for (int osc = 0; osc < 2; ++osc) {
    bool pictureDone = false;
    for (int slot = 0; slot < 4; ++slot) {
      const int at = oscillators[osc][0] + 8 * slot;
      if (drums && osc == 0 && slot == 0) continue;
      const unsigned char r17Bank = out.at(at + 1);
      const short r17Number = short(out.readBE16(at + 2));
      unsigned char bank = r17Bank;
      short number = r17Number;
      // A stereo sample without counterpart becomes XL stereo 0, any other mono 0. The choice
      // rests on r17Bank because a failed call may have changed bank. Stereo 0 succeeds as XL
      // stereo 2.
      if (!patchMultiSampleNumber(bank, number)) {
        bank = r17Bank == 1 ? 3 : 0;
        number = 0;
      }
      out.at(at + 1) = bank;
      out.writeLE16(at + 2, uint16_t(number));
      if (!pictureDone) {
        // The first slot converted sets the picture, looked up by the R17 numbers: mono 500 gives
        // picture 23 although the sample itself has no counterpart.
        out.at(oscillators[osc][1]) = uint8_t(oscImageForR17Multisample(r17Bank, uint16_t(r17Number)));
        pictureDone = true;
      }
    }
  }

  for (int i = 0; i < 8; ++i) {
    out.swap(864 + 4 * i);
    out.swap(898 + 4 * i);
  }
  for (int at : {1174, 1402, 1404, 1426, 1428, 1614, 1842, 1844, 1866, 1868}) out.swap(at);
  result = out.take();
}

void Q80440CombinationStorage::convertToQ52230Storage(std::vector<unsigned char>& result) const {
  result.clear();
  if (record.size() != kR17CombinationSize) return;
  R17Record out(kCombinationSize);
  out.copy(record, 0, 0, 648);
  // Bytes 648 to 791 are not taken over and stay zero; the rest keeps its offsets, as both records
  // are 2628 bytes.
  out.copy(record, 792, 792, int(kCombinationSize) - 792);

  for (int at : {792, 800, 812}) out.swap(at);
  ConvertEffects(out);
  out.swap(620);
  out.swap(628);
  out.at(632) = uint8_t(Q80440CombinationStorage::convertControlAssign(out.at(632) & 7));
  ConvertSwitchAssign(out, 830);
  ConvertSwitchAssign(out, 831);
  ConvertDrumTrack(out);

  for (int t = 0; t < 16; ++t) {
    const int timbre = 836 + 112 * t;
    for (int i = 17; i <= 21; ++i) out.map(timbre + i, convertBusSelect);
    out.keepHigh(timbre + 22, 0x1F, convertTimbreBusSelect);
    if (out.at(timbre + 1) > 16) {
      out.at(timbre + 1) = 0;
      out.at(timbre) = 0;
    }
    out.swap(timbre + 8);
    for (int k = 0; k < 16; ++k) out.swap(timbre + 50 + 4 * k);
  }
  result = out.take();
}

}  // namespace Q52230
