/*
 * Appends groups of parameter rows to a table that the caller is building, so that record kinds
 * with the same byte layout share one definition. The caller picks the first id of a group, while
 * most record offsets are fixed here; the arpeggiator and tone adjust groups take theirs as an
 * argument. Effect settings are found through EffectSlotOffset plus the slot's 64 parameter bytes.
 * The `channels` flag adds the control channel rows, and texts put together at run time are
 * interned once, because rows keep only a pointer to their format.
 */
#include "model/data/SoundCommon.h"

#include <string>

#include "model/data/Formats.h"
#include "model/data/Tables.h"

namespace Q52230::data {

// The slot indexes the table directly and must be 0 to 7. Slots differ in size: 76 bytes up to
// slot 4, 68 for slot 5, then 72 for the last two, which end at 616 where the effect LFOs start.
uint32_t EffectSlotOffset(int slot) {
  static const uint32_t kOffsets[8] = {24, 100, 176, 252, 328, 404, 472, 544};
  return kOffsets[slot];
}

namespace {
// Each slot's settings follow its 64 parameter bytes.
uint32_t Settings(int slot) { return EffectSlotOffset(slot) + 64; }
}  // namespace

// Each loop adds one parameter for all slots, so ids run by parameter first. The pan of slot 2 has
// id base + 0x0C and lies at 176 + 64 + 4 = 244.
void AddInsertSettings(TableBuilder& t, int32_t base, bool channels) {
  for (int k = 0; k < 5; ++k) t.List(base + k, Settings(k), EffectTypeList());
  for (int k = 0; k < 5; ++k) t.Switch(base + 0x05 + k, Settings(k) + 1, 6, 1);
  for (int k = 0; k < 5; ++k) t.Num(base + 0x0A + k, Settings(k) + 4, 0, 127, 64, fmt::kPan);
  // The bus takes bits 0 to 3 of this byte, and the control bus row below takes bits 4 and 5.
  for (int k = 0; k < 5; ++k)
    t.List(base + 0x0F + k, Settings(k) + 5, fmt::kBus1, 0, aBus1, 0, 3).flags = 0x1000;
  for (int k = 0; k < 5; ++k) t.Num(base + 0x14 + k, Settings(k) + 6, 0, 127, 0, fmt::kPlain);
  for (int k = 0; k < 5; ++k) t.Num(base + 0x19 + k, Settings(k) + 7, 0, 127, 0, fmt::kPlain);
  for (int k = 0; k < 5; ++k) t.List(base + 0x1E + k, Settings(k) + 5, fmt::kFxCtrlBus, 0, aU8, 4, 5);
  for (int k = 0; k < 5; ++k) t.List(base + 0x23 + k, Settings(k) + 8, fmt::kOutput);
  // Chaining stops at the fourth slot, and only the first three can choose a target, since the
  // fourth has just one slot after it.
  for (int k = 0; k < 4; ++k) t.Switch(base + 0x28 + k, Settings(k) + 1, 7);
  // Chain targets count from the slot after their own.
  static const char* const kTargets[3] = {"2\tIFX2\n3\tIFX3\n4\tIFX4\n5\tIFX5", "3\tIFX3\n4\tIFX4\n5\tIFX5",
                                          "4\tIFX4\n5\tIFX5"};
  for (int k = 0; k < 3; ++k) t.List(base + 0x2C + k, Settings(k) + 2, kTargets[k]);
  if (channels)
    for (int k = 0; k < 5; ++k) t.Num(base + 0x2F + k, Settings(k) + 3, 0, 17, 16, fmt::kEffectCtrlChannel);
}

void AddMasterSettings(TableBuilder& t, int32_t base, bool channels) {
  t.List(base + 0, Settings(5), EffectTypeList());
  t.List(base + 1, Settings(6), EffectTypeList());
  // One byte holds the on switch in bit 6, the chain switch in bit 7 and, for the first master
  // effect, the chain direction in bit 0.
  t.Switch(base + 2, Settings(5) + 1, 6, 1);
  t.Switch(base + 3, Settings(6) + 1, 6, 1);
  t.Num(base + 4, Settings(5) + 2, 0, 127, 127, fmt::kPlain);
  t.Num(base + 5, Settings(6) + 2, 0, 127, 127, fmt::kPlain);
  t.Switch(base + 6, Settings(5) + 1, 7, 0, "0\tChain Off\n1\tOn");
  t.List(base + 7, Settings(5) + 1, fmt::kChainDirection, 0, aU8, 0, 0);
  t.Num(base + 8, Settings(5) + 3, 0, 127, 127, fmt::kPlain);
  if (channels) {
    // MFX1's slot has no room after its settings; both channels live behind MFX2's.
    t.Num(base + 9, Settings(6) + 4, 0, 17, 16, fmt::kEffectCtrlChannel);
    t.Num(base + 0x0A, Settings(6) + 3, 0, 17, 16, fmt::kEffectCtrlChannel);
  }
}

void AddTotalSettings(TableBuilder& t, int32_t base, bool channels) {
  t.List(base + 0, Settings(7), EffectTypeList());
  t.Switch(base + 1, Settings(7) + 1, 6, 1);
  t.Num(base + 2, Settings(7) + 2, 0, 127, 127, fmt::kPlain);
  if (channels) t.Num(base + 3, Settings(7) + 3, 0, 17, 16, fmt::kEffectCtrlChannel);
}

void AddEffectLfos(TableBuilder& t, int32_t lfo1, int32_t lfo2, bool channels) {
  // Keeps the first 25 items of the source list, built on the first call and then shared. The last
  // item gets no line break, so the text does not end in an empty item. The full list must have at
  // least 25 items.
  static const char* sources = [] {
    std::string all = FxModSourceList(), out;
    size_t pos = 0;
    for (int i = 0; i < 25; ++i) {
      size_t end = all.find('\n', pos);
      out += all.substr(pos, end - pos) + (i < 24 ? "\n" : "");
      pos = end + 1;
    }
    return Intern(out);
  }();
  const int32_t bases[2] = {lfo1, lfo2};
  for (int i = 0; i < 2; ++i) {
    int32_t b = bases[i];
    // The LFOs take eight bytes each, at 616 and 624.
    uint32_t at = 616 + 8 * uint32_t(i);
    t.Num(b + 0, at, 1, 230, 20, "1~230\t0.02~30\t%.2fHz,v");
    t.Switch(b + 1, at + 1, 0);
    t.List(b + 2, at + 2, sources);
    if (channels) t.Num(b + 3, at + 3, 0, 16, 16, "0~15\t1~16\tCh%02.0f,v\n16\tGlobal Channel");
    // The lowest value and default, 3999, lies one below the lowest tempo that AddArpCommon
    // accepts.
    t.Num(b + 4, at + 4, 3999, 30000, 3999, fmt::kBpm, aU16);
    t.List(b + 5, at + 6, fmt::kBaseNote, 6, aU8, 0, 3);
    t.Switch(b + 6, at + 6, 7);
    t.Num(b + 7, at + 7, 1, 32, 1, fmt::kPlain);
  }
}

// Ids do not follow the bytes: base + 0x09 goes back to offset + 3. The pattern number needs 16
// bits because it reaches 1032.
void AddArpeggiator(TableBuilder& t, int32_t base, uint32_t offset) {
  t.Num(base + 0x00, offset, 0, 1032, 0, fmt::kPlain, aU16);
  t.List(base + 0x01, offset + 2, fmt::kArpResolution, 4, aU8, 0, 2);
  t.Num(base + 0x02, offset + 2, 0, 3, 0, "0~3\t1~4\t%.0f,v", aU8, 4, 5);
  t.Num(base + 0x03, offset + 4, 0, 101, 80, fmt::kArpGate);
  t.Num(base + 0x04, offset + 5, 1, 129, 128, fmt::kArpVelocity);
  t.Num(base + 0x05, offset + 6, -100, 100, 0, "%+04.0f%%,v", aS8);
  t.Switch(base + 0x06, offset + 7, 0, 1);
  t.Switch(base + 0x07, offset + 7, 1);
  t.Switch(base + 0x08, offset + 7, 2);
  t.List(base + 0x09, offset + 3, fmt::kOffOn, 1, aU8, 0, 3);
  t.List(base + 0x0A, offset + 8, NoteNames(), 127).flags = 0x100;
  t.List(base + 0x0B, offset + 9, NoteNames(), 0).flags = 0x100;
  t.Num(base + 0x0C, offset + 10, 1, 127, 127, fmt::kVelocity);
  t.Num(base + 0x0D, offset + 11, 1, 127, 1, fmt::kVelocity);
}

void AddArpCommon(TableBuilder& t, int32_t base, bool twoArps) {
  t.Num(base + 0, 792, 4000, 30000, 12000, fmt::kTempo, aU16);
  t.Switch(base + 1, 794, 0);
  // With two arpeggiators the extra switches take base + 2 and + 3 and push the four values to
  // base + 4. Their bytes, 796 to 799, stay the same.
  int32_t values = base + 2;
  if (twoArps) {
    t.Switch(base + 2, 794, 1, 1);
    t.Switch(base + 3, 794, 2);
    values = base + 4;
  }
  for (int i = 0; i < 4; ++i) t.Num(values + i, 796 + uint32_t(i), -64, 63, 0, fmt::kSigned, aS8);
}

void AddDrumPattern(TableBuilder& t, int32_t base) {
  t.List(base + 0x00, 638, fmt::kDrumPatternBank, 0, aU8, 0, 0);
  t.Num(base + 0x01, 636, 0, 999, 1, "%03.0f,v", aU16);
  // Four settings share byte 639: bit 0, bits 1 to 2, bit 3 and bit 4.
  t.List(base + 0x02, 639, fmt::kDrumTrigger, 1, aU8, 0, 0);
  t.List(base + 0x03, 639, "0\tOff\n1\tOn", 0, aU8, 1, 2);
  t.Switch(base + 0x04, 639, 3);
  t.List(base + 0x05, 640, NoteNames(), 0).flags = 0x100;
  t.List(base + 0x06, 641, NoteNames(), 127).flags = 0x100;
  t.Num(base + 0x07, 642, 1, 127, 1, fmt::kVelocity);
  t.Num(base + 0x08, 643, 1, 127, 127, fmt::kVelocity);
  t.Num(base + 0x09, 644, -24, 24, 0, fmt::kSigned, aS8);
  t.Switch(base + 0x0A, 639, 4);
}

// Splits a flat program number into banks of 128. Banks A to F count from 0, so 130 shows as
// "B002"; the later ones count from 1, so 768 shows as "GM001". The numbered variations cover 896
// to 2047, and the last range follows at 2048.
const char* ProgramNumberFormat() {
  static const char* format = [] {
    std::string out;
    for (int b = 0; b < 6; ++b)
      out += std::to_string(b * 128) + "~" + std::to_string(b * 128 + 127) + "\t0~127\t" + char('A' + b) +
             "%03.0f,v\n";
    out += "768~895\t1~128\tGM%03.0f,v\n";
    for (int v = 1; v <= 9; ++v)
      out += std::to_string(768 + v * 128) + "~" + std::to_string(768 + v * 128 + 127) + "\t1~128\tg(" +
             std::to_string(v) + ")%03.0f,v\n";
    out += "2048~2175\t1~128\tg(d)%03.0f,v";
    return Intern(out);
  }();
  return format;
}

void AddToneAdjustRows(TableBuilder& t, int32_t idBase, uint32_t offset) {
  // Sub-ids in slot order: eight switch slots (assign, switch, value), eight knob slots
  // (assign, value); the record keeps the knob slots first.
  for (int i = 0; i < 8; ++i) {
    // Switch slots lie behind the 32 bytes of knob slots: slot 2 has ids + 6 to + 8 and starts at
    // offset + 40.
    uint32_t at = offset + 32 + 4 * uint32_t(i);
    t.List(idBase + 3 * i, at, ToneAdjustAssignList(), 0, aTAdjPcm);
    t.Switch(idBase + 3 * i + 1, at + 1, 0);
    t.Num(idBase + 3 * i + 2, at + 2, -16383, 16382, 0, fmt::kPlain, aS16);
  }
  for (int i = 8; i < 16; ++i) {
    uint32_t at = offset + 4 * uint32_t(i - 8);
    // Knob ids go on after the 8 x 3 switch ids, so the first knob slot has + 24 and + 25 at
    // offset + 0.
    t.List(idBase + 24 + 2 * (i - 8), at, ToneAdjustAssignList(), 0, aTAdjPcm);
    t.Num(idBase + 25 + 2 * (i - 8), at + 2, -16383, 16382, 0, fmt::kPlain, aS16);
  }
}

}  // namespace Q52230::data
