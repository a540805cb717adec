// R17 drum kits, the global record merge and arpeggio patterns.
#include "persist/R17Convert.h"
#include "persist/R17Storage.h"

namespace Q52230 {

namespace {

// Rebuilds R17 drum kits, global settings and arpeggio patterns in this model's layout. Kits and
// patterns go into a fresh zero-filled record, and the result is empty when the source has the
// wrong size; the global is instead merged over the caller's record. Sample numbers and arpeggio
// step bits turn from big-endian to little-endian.
constexpr unsigned kDrumKitSize = 25112;
constexpr int kKeySize = 196;
constexpr int kKeys = 128;
constexpr int kNameSize = 24;

}  // namespace

void Q80440DrumKitStorage::convertToQ52230Storage(std::vector<unsigned char>& result) const {
  result.clear();
  if (record.size() != kR17DrumKitSize) return;
  R17Record out(kDrumKitSize);
  out.copy(record, 0, 0, kNameSize);
  for (int k = 0; k < kKeys; ++k) {
    const int from = kNameSize + int(kR17DrumKeySize) * k;
    const int to = kNameSize + kKeySize * k;
    // A 100-byte key spreads over 196 bytes; the gaps at 80 to 159 and 172 to 187 stay zero.
    out.copy(record, from, to, 80);
    out.copy(record, from + 80, to + 160, 12);
    out.copy(record, from + 92, to + 188, 8);
    for (int layer = 0; layer < 4; ++layer) {
      const int at = to + 20 * layer;
      unsigned char bank = out.at(at + 1);
      short number = short(out.readBE16(at + 2));
      // A failed call may already have changed bank, so the fallback, sample 0, takes mono or
      // stereo from the record's own byte. Stereo 110 succeeds as mono 10.
      if (!patchDrumSampleNumber(bank, number)) {
        number = 0;
        bank = out.at(at + 1) & 1;
      }
      out.at(at + 1) = bank;
      out.writeLE16(at + 2, uint16_t(number));
    }
    out.keepHigh(to + 189, 0x1F, convertBusSelect);
  }
  result = out.take();
}

void Q80440GlobalStorage::convertToQ52230Storage(std::vector<unsigned char>& global) const {
  if (record.size() != kR17GlobalSize || global.size() != kR17GlobalSize) return;
  // Both ends are inclusive. Bytes outside the ranges, such as 4, 7 and 9225 to 9237, keep the
  // caller's values.
  auto copy = [&](size_t first, size_t last) {
    for (size_t i = first; i <= last; ++i) global[i] = record[i];
  };
  copy(0, 3);
  global[5] = uint8_t(convertFootSwitchAssign(record[5]));
  global[6] = uint8_t(convertFootPedalAssign(record[6]));
  // 128 blocks of 72 bytes; their last 16 bytes hold chord-pad data that the R17 does not have.
  for (size_t block = 0; block < 128; ++block) copy(8 + 72 * block, 8 + 72 * block + 55);
  copy(9224, 9224);
  copy(9238, 17335);  // scales, category names, global MIDI channel
  copy(17337, 17339);
}

void Q80440ArpPatternStorage::convertToQ52230Storage(std::vector<unsigned char>& result) const {
  result.clear();
  if (record.size() != kR17ArpPatternSize) return;
  R17Record out(kR17ArpPatternSize);
  out.copy(record, 0, 0, int(kR17ArpPatternSize));
  for (int j = 0; j < 48; ++j) out.swap(44 + 8 * j);  // the steps' tone-enable bits
  result = out.take();
}

}  // namespace Q52230
