// Global record (17344 bytes), drum kits, arpeggio patterns, realtime controls, the editor's
// setup record and the automation rows.
#include <string>

#include "model/data/Formats.h"
#include "model/data/Tables.h"

namespace Q52230::data {
namespace {

// Builds the text on the first call and hands back the same pointer afterwards. The entries carry
// no explicit value, unlike the "0\t..." lists below, so inserting or reordering one changes what
// a stored assignment means.
const char* FootSwitchAssignList() {
  static const char* list = [] {
    // The fixed part ends without a newline, since the loop below puts one in front of each name
    // it adds. The finished list has 16 + 18 = 34 entries and no blank one at the end.
    std::string out = "Off\nSustain (CC#64)\nSostenuto (CC#66)\nSoft (CC#67)\nPortamento SW (CC#65)\nFoot SW (CC#82)\n"
                      "Program Up\nProgram Down\nSong Start/Stop\nPunch In/Out\nCue Repeat\nArp On/Off\n"
                      "Drum Track On/Off\nTap Tempo\nOctave Down\nOctave Up";
    for (const char* s : {"Ribbon Lock", "JS X Lock", "JS+Y Lock", "JS-Y Lock", "SW1 On/Off", "SW2 On/Off",
                          "Knob 1 Mode", "Knob 2 Mode", "Knob 3 Mode", "Knob 4 Mode", "IFX1 On/Off", "IFX2 On/Off",
                          "IFX3 On/Off", "IFX4 On/Off", "IFX5 On/Off", "MFX1 On/Off", "MFX2 On/Off", "TFX On/Off"})
      out += std::string("\n") + s;
    // The static keeps the pointer after out is destroyed, so the text must live in what Intern
    // returns and not in out itself.
    return Intern(out);
  }();
  return list;
}

// Built once in the same way as the foot switch list: 10 fixed entries and 18 appended, 28 in all.
const char* FootPedalAssignList() {
  static const char* list = [] {
    std::string out = "Off\nMaster Volume\nPortamento Time (CC#05)\nVolume (CC#07)\nPost IFX Pan (CC#08)\nPan (CC#10)\n"
                      "Expression (CC#11)\nFX Control 1 (CC#12)\nFX Control 2 (CC#13)\nFoot Pedal (CC#04)";
    for (const char* s : {"Knob Mod.1 (CC#17)", "Knob Mod.2 (CC#19)", "Knob Mod.3 (CC#20)", "Knob Mod.4 (CC#21)",
                          "Cutoff (CC#74)", "Resonance (CC#71)", "Filter EG Int. (CC#79)", "Attack Time (CC#73)",
                          "Decay Time (CC#75)", "Sustain Level (CC#70)", "F/A Release (CC#72)", "LFO1 Speed (CC#76)",
                          "LFO1 Pitch Depth (CC#77)", "LFO1 Pitch Delay (CC#78)", "MFX Send 1 (CC#93)",
                          "MFX Send 2 (CC#91)", "Pitch Bend", "Pitch Bend Minus"})
      out += std::string("\n") + s;
    return Intern(out);
  }();
  return list;
}

}  // namespace

// Rows are appended in the order written, and their byte offsets are independent of that order.
// Several rows often share a byte through bit ranges, so before giving a row a new bit, look for
// its offset in the whole function.
std::vector<Row> BuildGlobal() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  // The top bit marks the ids of this table, which makes them negative as int32_t. Range checks on
  // them must either compare signed with signed or convert both sides to unsigned.
  const int32_t g = int32_t(0x80000000);
  t.Num(g + 0x100, 0, -50, 50, 0, "%+03.0f,v", aS8).unit = "Cent";
  t.Num(g + 0x101, 1, -12, 12, 0, fmt::kSigned, aS8);
  t.Num(g + 0x102, 2, 0, 8, 3, "0~8\t1~9\t%.0f,v");
  t.Num(g + 0x103, 3, 0, 7, 2, "0~7\t1~8\t%.0f,v");
  // Byte 4 is split between seven rows, 0x104 to 0x10A, one bit each from bit 0 to bit 6.
  t.List(g + 0x104, 4, "0\t(-)\n1\t(+)", 0, aU8, 0, 0);
  t.List(g + 0x105, 4, "0\t(-)\n1\t(+)", 0, aU8, 1, 1);
  t.List(g + 0x106, 4, "0\tPre MIDI\n1\tPost MIDI", 1, aU8, 2, 2);
  t.Switch(g + 0x107, 4, 3, 1);
  t.Switch(g + 0x108, 4, 4, 1);
  t.Switch(g + 0x109, 4, 5);
  t.Switch(g + 0x10A, 4, 6);
  t.List(g + 0x10B, 5, FootSwitchAssignList(), 1, aFootSw);
  t.List(g + 0x10C, 6, FootPedalAssignList(), 1, aFootPedal);
  // This row sits far from its neighbours' bytes: 17336 also holds 0x402 in bit 0 and 0x403 in
  // bits 1 to 3, which leaves bit 4 for this one.
  t.List(g + 0x200, 17336, "0\tVAEL\n1\tGM(2)", 0, aU8, 4, 4);
  // Byte 7 is shared by 0x202 in bit 0, 0x203 in bit 2, 0x204 in bit 3, this row in bits 4 and 5,
  // and the row 0x88000000 in bit 7.
  t.List(g + 0x201, 7, "0\tKeyboard\n1\tMIDI\n2\tBoth", 2, aU8, 4, 5);
  t.List(g + 0x202, 7, "0\tReset\n1\tMemorize", 0, aU8, 0, 0);
  t.Switch(g + 0x203, 7, 2, 1);
  t.Switch(g + 0x204, 7, 3);
  // Memory protection: programs, combinations, drum kits, patterns, songs.
  for (int i = 0; i < 5; ++i) t.Switch(g + 0x205 + i, 17340, i);
  // Channels are stored from 0 to 15. The byte follows directly on the last sub-category name,
  // which ends at 17333.
  t.Num(g + 0x400, 17334, 0, 15, 0, fmt::kMidiCh);
  // Takes bits 0 and 1 of 17335; the switches 0x404, 0x408, 0x409, 0x40A and 0x40C take bits 2 to
  // 6 of the same byte.
  t.List(g + 0x401, 17335, "0\tAll\n1\tEven\n2\tOdd", 0, aU8, 0, 1);
  t.Switch(g + 0x402, 17336, 0, 1);
  t.List(g + 0x403, 17336, "0\tInternal\n1\tExternal MIDI\n2\tExternal USB\n3\tAuto", 0, aClkSrc, 1, 3);
  t.Switch(g + 0x404, 17335, 2, 1);
  t.List(g + 0x405, 17339, "0\tOff\n1\tOn\n2\tThru", 1, aU8, 0, 1);
  t.List(g + 0x406, 17339, "0\tOff\n1\tOn\n2\tThru", 1, aU8, 2, 3);
  t.Num(g + 0x407, 17341, 0, 15, 9, fmt::kMidiCh, aU8, 0, 3);
  t.Switch(g + 0x408, 17335, 3, 1);
  t.Switch(g + 0x409, 17335, 4);
  t.Switch(g + 0x40A, 17335, 5);
  t.List(g + 0x40B, 17339, "0\tOff\n1\tControl Change\n2\tSysEx", 1, aU8, 4, 5);
  t.Switch(g + 0x40C, 17335, 6);
  for (int i = 0; i < 6; ++i) t.Switch(g + 0x40D + i, 17342, i, 1);
  // Byte 17343 is the last one of the record, so a row placed after it would lie outside.
  for (int i = 0; i < 3; ++i) t.Switch(g + 0x413 + i, 17343, i, 1);
  // Receive enable of each MIDI channel.
  for (int c = 0; c < 16; ++c) t.Switch(g + 0x300 + c, 17337 + uint32_t(c / 8), c % 8, 1);
  t.Num(g + 0x51C, 9224, 0, 127, 0, fmt::kPlain);
  // Controller assignments of the arpeggiator controls: -1 Off, else a control change.
  static const int kArpCc[5] = {-1, -1, -1, -1, -1};
  // The signed accessor is needed because -1 means Off. The five bytes 9225 to 9229 end just
  // before the 16-bit values at 9230.
  for (int k = 0; k < 5; ++k)
    t.Num(g + 0x51D + k, 9225 + uint32_t(k), -1, 119, kArpCc[k], "-1\tOff\n0~119\tCC#%03.0f,v", aS8);
  // User scales: 16 octave scales of 12 keys from 9238, the all-notes scale from 9430.
  for (int i = 0; i < 192; ++i) t.Num(int32_t(0x81000000) + i, 9238 + uint32_t(i), -99, 99, 0, fmt::kSigned, aS8);
  // The 192 octave-scale bytes end at 9429 and these 128 end at 9557, directly before the first
  // category name.
  for (int n = 0; n < 128; ++n) t.Num(int32_t(0x81000100) + n, 9430 + uint32_t(n), -99, 99, 0, fmt::kSigned, aS8);
  // Four 16-bit fields at 9230, 9232, 9234 and 9236, hence the step of 2. They fill the gap up to
  // the user scales at 9238 although the values need only seven bits.
  for (int i = 0; i < 4; ++i) t.Num(int32_t(0x81000180) + i, 9230 + 2 * uint32_t(i), 0, 127, 0, fmt::kPlain, aU16);
  // Category and sub-category names of programs and combinations.
  const int32_t c = int32_t(0x90000000);
  // The four name blocks follow each other without a gap: 18 * 24 bytes lead from 9558 to 9990,
  // 144 * 24 to 13446, and the same two lengths to 13878 and 17334. InitGlobalRecord writes the
  // names with these same bases, so both places must change together.
  for (int i = 0; i < 18; ++i) t.Text(c + i, 9558 + 24 * uint32_t(i), aStr24);
  for (int i = 0; i < 144; ++i) t.Text(c + 0x20 + i, 9990 + 24 * uint32_t(i), aStr24);
  for (int i = 0; i < 18; ++i) t.Text(c + 0x100 + i, 13446 + 24 * uint32_t(i), aStr24);
  for (int i = 0; i < 144; ++i) t.Text(c + 0x120 + i, 13878 + 24 * uint32_t(i), aStr24);
  t.List(int32_t(0x88000000), 7, "0\tProgram\n1\tCombination", 0, aU8, 7, 7);
  // The current sound's arpeggiator, seen under fixed ids; the section maps each to the
  // sound's own row, so these never read the global record.
  t.Num(0x7300, 0, 0, 1032, 0, fmt::kPlain, aU16).flags = 0x10;
  // Flag 0x10 makes IsSectionHeld true, so ApplyDefaults skips these rows. Without it their
  // placeholder offset 0 would send the defaults into the start of the global record, over the row
  // 0x100.
  t.List(0x7301, 0, fmt::kArpResolution, 4).flags = 0x10;
  t.Num(0x7302, 0, 0, 3, 0, "0~3\t1~4\t%.0f,v").flags = 0x10;
  for (int i = 0; i < 4; ++i) t.Switch(0x7306 + i, 0, 0).flags = 0x10;
  for (int i = 0; i < 3; ++i) t.Num(0x730F + i, 0, -64, 63, 0, fmt::kSigned, aS8).flags = 0x10;
  // Tempo counts in hundredths: 12000 is 120.00, and the range runs from 40.00 to 300.00.
  t.Num(0x7313, 0, 4000, 30000, 12000, fmt::kTempo, aU16).flags = 0x10;
  t.Switch(0x7314, 0, 0).flags = 0x10;
  return rows;
}

// The row order is part of the contract here. InitRecords.cpp finds rows by position, with one
// name row first and then 169 rows for each key, so adding, removing or moving a row means
// updating those indices and the reserve below.
std::vector<Row> BuildDrumKit() {
  std::vector<Row> rows;
  // 1 name row + 128 keys * 169 rows = 21633, which spares the vector from growing while it is
  // filled.
  rows.reserve(21633);
  TableBuilder t(rows);
  t.Text(int32_t(0xFFFF0000), 0, aStr24);
  const char* banks = "0\tMono\n1\tStereo\n2\tXL Mono\n3\tXL Stereo";
  const char* starts = "Off\n1st\n2nd\n3rd\n4th\n5th\n6th\n7th\n8th";
  for (int k = 0; k < 128; ++k) {
    // The key sits above the low byte and the parameter in it. The highest parameter is 13 + 20 *
    // 7 + 16 = 169, so ids of neighbouring keys can't collide.
    const int32_t id = k << 8;
    // After the 24-byte name each key takes 196 bytes: eight layers of 20 bytes, then the settings
    // common to the key from byte 160. Key 36, for example, starts at 24 + 7056 = 7080.
    const uint32_t key = 24 + 196 * uint32_t(k);
    // The selection rows view bytes of the section, not the kit.
    t.Num(id + 1, 0, 0, 47, 0, fmt::kPlain).flags = 0x20;
    // The 0x20 in the flags marks the row as held by the section. Its offset 0 would otherwise
    // fall on the first byte of the kit name.
    t.List(id + 2, 0, NoteNames(), 0).flags = 0x120;
    t.Switch(id + 3, key + 160, 0, 1);
    t.Switch(id + 4, key + 160, 1);
    t.Switch(id + 5, key + 160, 2, 1, "0\tDIS\n1\tENA");
    t.Switch(id + 6, key + 160, 3, 0, "0\tDIS\n1\tENA");
    t.Num(id + 7, key + 161, 0, 127, 0, "0\tOff\n1~127\t%.0f,v");
    t.Num(id + 8, key + 162, 0, 127, 0, fmt::kPlain);
    t.Num(id + 9, key + 163, 0, 127, 0, fmt::kPlain);
    t.Num(id + 10, key + 164, 0, 127, 64, fmt::kPan);
    // This is the eleventh row of a key, index 10, which PresetDrumKits relies on to set the bus.
    t.List(id + 11, key + 189, fmt::kBus2, 0, aBus2, 0, 4).flags = 0x2000;
    t.List(id + 12, key + 189, fmt::kFxCtrlBus, 0, aU8, 5, 6);
    for (int j = 0; j < 8; ++j) {
      const int32_t s = id + 13 + 20 * j;
      const uint32_t at = key + 20 * uint32_t(j);
      // Only the first layer is switched on by default. Bits 1 and 4 to 7 of this byte belong to
      // the rows s + 4 and s + 3.
      t.Switch(s, at, 0, j == 0 ? 1 : 0);
      t.List(s + 1, at + 1, banks, 0, aExBankKit);
      // This third row of the layer is index 12 + 2 = 14 within the key when j is 0. The initial
      // and preset kits address it by that index and wrap their sample numbers at 1172 to stay in
      // this range.
      t.Num(s + 2, at + 2, 0, 1171, 0, "%04.0f,v", aKitSampleNum);
      t.List(s + 3, at, starts, 0, aU8, 4, 7);
      t.Switch(s + 4, at, 1);
      t.Num(s + 5, at + 4, 0, 127, 127, fmt::kPlain);
      t.Num(s + 6, at + 5, -64, 63, 0, fmt::kSigned, aS8);
      t.Num(s + 7, at + 6, -1200, 1200, 0, fmt::kCentDetune, aS16);
      for (int p = 0; p < 4; ++p) t.Num(s + 8 + p, at + 8 + uint32_t(p), -99, 99, 0, fmt::kSigned, aS8);
      t.Num(s + 12, at + 12, 0, 99, 0, fmt::kPlain);
      t.Num(s + 13, at + 13, 0, 99, 0, fmt::kPlain);
      for (int p = 0; p < 3; ++p) t.Num(s + 14 + p, at + 14 + uint32_t(p), -36, 36, 0, fmt::kEqGain, aS8);
      // Stopping here gives the eighth layer 17 rows where the others have 20, so a key has 12 + 7
      // * 20 + 17 = 169.
      if (j == 7) break;  // the last layer has no velocity split
      t.Num(s + 17, at + 17, 1, 127, 1, fmt::kVelocity);
      t.List(s + 18, at + 18, "0\tLinear\n1\tPower\n2\tLayer");
      t.Num(s + 19, at + 19, 0, 127, 0, fmt::kPlain);
    }
  }
  return rows;
}

std::vector<Row> BuildArpPattern() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  // Shares offset 0 with the name but has neither of the flags 0x10 and 0x20, so IsSectionHeld has
  // to recognise it by its id.
  t.List(0x16, 0, "0\tA\n1\tB").flags = 0x400;
  t.Text(int32_t(0xFFFF0000), 0, aStr24);
  t.List(0x00, 24, "0\tAs Played\n1\tAs Played(Fill)\n2\tRunning Up\n3\tUp&Down", 2, aU8, 2, 3);
  t.List(0x01, 24, "0\tUp\n1\tDown\n2\tBoth\n3\tParallel", 0, aU8, 0, 1);
  // The number of steps, at most the 48 built below. The default of 8 agrees with the eight steps
  // that InitArpPatternRecord fills in.
  t.Num(0x02, 25, 1, 48, 8, fmt::kPlain);
  t.List(0x03, 24, "0\tNormal\n1\tFixed Note", 0, aU8, 4, 4);
  t.List(0x04, 24, "0\tAs Played\n1\tAll Tones", 0, aU8, 5, 5);
  // Tone ids put the tone number above the low byte, just as step ids do with the step number.
  // They don't clash because 0x05 is used for tones alone and the step rows begin at 0x06. The
  // defaults run from note 60 to note 71.
  for (int n = 0; n < 12; ++n) t.List(0x05 + 0x100 * n, 28 + uint32_t(n), NoteNames(), 60 + n).flags = 0x100;
  for (int s = 0; s < 48; ++s) {
    const int32_t id = 0x100 * s;
    // Steps take 8 bytes each from byte 40, of which the rows use the first six. Step 47 starts at
    // 416.
    const uint32_t at = 40 + 8 * uint32_t(s);
    t.Empty();
    t.Num(id + 0x06, at, -48, 48, 0, fmt::kPlain, aS8);
    // 101 lies just past the percentages as a separate choice, so code that scales the gate must
    // treat it apart.
    t.Num(id + 0x07, at + 1, 0, 101, 80, "0\tOff\n0~100\t%03.0f%%,v\n101\tLegato").unit = "%";
    t.Num(id + 0x08, at + 2, 1, 128, 128, "1~127\t%03.0f,v\n128\tKey");
    t.Num(id + 0x09, at + 3, -99, 99, 0, fmt::kPlain, aS8);
    // Twelve switches for each step, as many as there are tones, run through ids 0x0A to 0x15.
    // They need two bytes: eight bits here and four in the next.
    for (int b = 0; b < 8; ++b) t.Switch(id + 0x0A + b, at + 4, b, 0, fmt::kDisEna);
    for (int b = 0; b < 4; ++b) t.Switch(id + 0x12 + b, at + 5, b, 0, fmt::kDisEna);
  }
  return rows;
}

// The defaults here don't produce the starting image: InitRtcImage writes its own bytes, with the
// controls at 64 and not 0. The page byte is 1 in both.
std::vector<Row> BuildRtCtl() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.List(0x8000, 0, "0\tA\n1\tB\n2\tC", 1).caption = "PAGE";
  for (int i = 0; i < 8; ++i) t.Num(0x8001 + i, 1 + uint32_t(i), 0, 127, 0, "%03.0f,v", aU8, 0, 6);
  return rows;
}

std::vector<Row> BuildSetup() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Add(0, kNone, 0, 0, 0, 0, 0, 0, 0, "");  // skipped by persistence
  const int32_t s = int32_t(0x80000000);
  // Covers both shapes of switch: a whole byte with bits 0 to 7, or a single bit when first equals
  // last. The caption carries the name of the setting.
  auto sw = [&](int32_t id, uint32_t offset, int first, int last, int def, const char* key) {
    Row& r = t.Add(s + id, kSwitch, aU8, offset, first, last, def, 0, 1, fmt::kOffOn);
    r.caption = key;
  };
  // -1 stands for All and is both the minimum and the default, which is why the field is signed.
  auto num = [&](int32_t id, uint32_t offset, int max, const char* key) {
    Row& r = t.Add(s + id, kNum, aS8, offset, 0, 7, -1, -1, max,
                   max == 127 ? "-1\tAll\n0~127\t%.0f,v" : "-1\tAll\n0~143\t%.0f,v");
    r.caption = key;
  };
  sw(0x8100, 0, 0, 7, 1, "Filter.AllSw");
  sw(0x8200, 1, 0, 7, 1, "Filter.ProgSw");
  static const char* const kProg[6] = {"Filter.ProgASw", "Filter.ProgBSw", "Filter.ProgCSw",
                                       "Filter.ProgDSw", "Filter.ProgESw", "Filter.ProgFSw"};
  // Six switches in bits 0 to 5 of byte 2, with ids 0x8300 to 0x8800.
  for (int b = 0; b < 6; ++b) sw(0x8300 + 0x100 * b, 2, b, b, 1, kProg[b]);
  num(0x9000, 4, 127, "Filter.ProgNum");
  sw(0x9100, 5, 0, 7, 1, "Filter.CombiSw");
  static const char* const kCombi[4] = {"Filter.CombiASw", "Filter.CombiBSw", "Filter.CombiCSw", "Filter.CombiDSw"};
  for (int b = 0; b < 4; ++b) sw(0x9200 + 0x100 * b, 6, b, b, 1, kCombi[b]);
  num(0xA000, 8, 127, "Filter.CombiNum");
  sw(0xA100, 9, 0, 7, 1, "Filter.MultiSw");
  num(0xA200, 10, 127, "Filter.MultiNum");
  sw(0xA300, 11, 0, 7, 1, "Filter.DrumkitSw");
  num(0xA400, 12, 143, "Filter.DrumkitNum");
  sw(0xA500, 13, 0, 7, 1, "Filter.ArpPatSw");
  num(0xA600, 14, 127, "Filter.ArpPatNum");
  sw(0xA700, 15, 0, 7, 0, "Filter.GlobalSw");
  // Byte 16 is shared with PlugInMIDIOut in bit 1 and PrgChgToGUI in bit 4, so this row must stay
  // within bit 0.
  sw(0xA800, 16, 0, 0, 1, "AutoLocalCtrl");
  sw(0xAA00, 17, 0, 7, 0, "AutoLoadData");
  // The three texts lie end to end: 256 bytes from 18, then 32 from 274 and 32 from 306.
  // InitSetupRecord fills them using the same numbers.
  t.Text(s + 0xAB00, 18, aStr256).caption = "AutoLoadFileName";
  t.Text(s + 0xAC00, 274, aStr32Z).caption = "MIDIInName";
  t.Text(s + 0xAD00, 306, aStr32Z).caption = "MIDIOutName";
  sw(0xB000, 16, 1, 1, 0, "PlugInMIDIOut");
  sw(0xB200, 16, 4, 4, 0, "PrgChgToGUI");
  return rows;
}

}  // namespace Q52230::data
