// Combination and multi tables: the sound records (2628 bytes), their 112-byte timbres and
// the tone-adjust tables and templates.
#include <string>

#include "model/data/Formats.h"
#include "model/data/SoundCommon.h"
#include "model/data/Tables.h"

namespace Q52230::data {
namespace {

// Selects the variant of the timbre table. Multi has its own status and channel rows and no row
// 0x29; CombiEdit leaves out rows 0x2D to 0x38.
enum class TimbreKind { CombiPlay, CombiEdit, Multi };

// The steps are uneven (4 gives 4, 5 gives 6, 12 gives 36), so the list is written out instead of
// computed. Its 16 entries just fill the four-bit fields that use it.
const char* KeySlopes() {
  return "0\t0\n1\t1\n2\t2\n3\t3\n4\t4\n5\t6\n6\t8\n7\t10\n8\t12\n9\t18\n10\t24\n11\t30\n12\t36\n13\t48\n14\t60\n15\t72";
}

// Entry i shows 8 * i, so 15 shows 120. The text is built once, and goes through Intern because
// the local string ends with the lambda.
const char* VelocitySlopes() {
  static const char* list = [] {
    std::string out;
    for (int i = 0; i < 16; ++i)
      out.append(i ? "\n" : "").append(std::to_string(i)).append("\t").append(std::to_string(8 * i));
    return Intern(out);
  }();
  return list;
}

// "Global Ch" follows the sixteen channels at position 16 counting from 0, the number that both
// rows using this list pass along. Holding 0 to 16 takes five bits.
const char* CombiChannels() {
  static const char* list = [] {
    std::string out;
    for (int c = 1; c <= 16; ++c) out.append(c < 10 ? "0" : "").append(std::to_string(c)).append("\n");
    return Intern(out + "Global Ch");
  }();
  return list;
}

// The timbre record, rows in id order (k = 0x00 .. 0x42), then the empty row.
std::vector<Row> Timbre(TimbreKind kind) {
  // Each row ties an id to a byte offset within the 112-byte timbre and, for packed fields, to a
  // first and last bit. Ids and offsets run in different orders, so a new field has to be checked
  // against every row that names the same byte.
  std::vector<Row> rows;
  TableBuilder t(rows);
  const bool multi = kind == TimbreKind::Multi;
  t.Add(0x00, kNum, aBankPgm, 0, 0, 15, 0, 0, 0, ProgramNumberFormat(), 0x800);
  t.Num(0x01, 14, 0, 127, 64, fmt::kPan);
  t.Num(0x02, 5, 0, 127, 127, fmt::kPlain);
  // The status sits in bits 5 to 7 of byte 2, above the channel. Its numbering differs: 2 is BTH
  // in a multi but EXT in a combination, whose row therefore has the separate type aCmbSts.
  if (multi)
    t.List(0x03, 2, "0\tOff\n1\tINT\n2\tBTH\n3\tEXT\n4\tEX2", 1, aU8, 5, 7);
  else
    t.List(0x03, 2, "0\tOff\n1\tINT\n2\tEXT\n3\tEX2", 1, aCmbSts, 5, 7);
  if (multi)
    t.Num(0x04, 2, 0, 15, 0, fmt::kMidiCh, aU8, 0, 4);
  else
    t.List(0x04, 2, CombiChannels(), 16, aU8, 0, 4);
  t.Num(0x05, 3, 0, 127, 0, fmt::kPlain);
  t.Num(0x06, 4, 0, 127, 0, fmt::kPlain);
  // Byte 28 is shared: this row has bits 0 and 1, the next two have bits 2 to 3 and 5 to 6, and
  // row 0x42 at the end has bit 7.
  t.List(0x07, 28, "0\tProgram\n1\tPoly\n2\tMono\n3\tMono Legato", 0, aU8, 0, 1);
  t.List(0x08, 28, "0\tBoth\n1\tOSC1\n2\tOSC2", 0, aU8, 2, 3);
  t.List(0x09, 28, "0\tOff\n1\tA\n2\tB", 0, aU8, 5, 6);
  // The value -1 stands for the program's own setting, so the byte must be read as signed. Row
  // 0x0D does the same with -25, one below its real range.
  t.Num(0x0A, 29, -1, 127, -1, "-1\tPRG\n0\tOff\n1~127\t%03.0f,v", aS8);
  t.Num(0x0B, 7, -60, 60, 0, fmt::kSigned, aS8);
  // A range of -1200 to 1200 needs two bytes, 8 and 9, which is why the next free offset is 10.
  t.Num(0x0C, 8, -1200, 1200, 0, fmt::kCentDetune, aS16);
  t.Num(0x0D, 6, -25, 24, -25, "-25\tPRG\n-24~24\t%+03.0f,v", aS8);
  // The steps widen with the value: 2 ms up to 25, then 10, 50 and 100 ms. For example, 30 shows
  // 60 + 4 * 10 = 100 ms, and 97 is KeyOff instead of a time.
  t.Num(0x0E, 10, 0, 97, 0,
        "0~25\t0~50\t%.0fms,v\n26~40\t60~200\t%.0fms,v\n41~56\t250~1000\t%.0fms,v\n57~96\t1100~5000\t%.0fms,v\n"
        "97\tKeyOff");
  t.List(0x0F, 12, fmt::kBaseNote, 6, aU8, 0, 6);
  t.Switch(0x10, 12, 7);
  t.Num(0x11, 13, 1, 32, 1, fmt::kPlain);
  t.Switch(0x12, 27, 5);
  // One switch per bit: ids 0x13 to 0x1A fill byte 25 and 0x1B to 0x22 fill byte 26. The third
  // loop stops after five because bits 5 to 7 of byte 27 belong to rows 0x12, 0x2A and 0x28.
  for (int i = 0; i < 8; ++i) t.Switch(0x13 + i, 25, i, 1, fmt::kDisEna);
  for (int i = 0; i < 8; ++i) t.Switch(0x1B + i, 26, i, 1, fmt::kDisEna);
  for (int i = 0; i < 5; ++i) t.Switch(0x23 + i, 27, i, 1, fmt::kDisEna);
  t.Switch(0x28, 27, 7, 1);
  // Offset 0 is no place in the record here, since the bank and program number occupy it. A multi
  // skips this id, so its later rows stand one position earlier and must be found by id, not by
  // index.
  if (!multi) t.Switch(0x29, 0, 0).flags = 0x10;  // solo, held by the section
  t.Switch(0x2A, 27, 6);
  t.Num(0x2B, 36, 0, 99, 99, fmt::kPlain, aU8, 0, 6);
  t.Num(0x2C, 36, 0, 99, 0, "0\tOff\n1\tOn", aU8, 7, 7);
  if (kind != TimbreKind::CombiEdit) {
    t.Num(0x2D, 38, 0, 165, 80, fmt::kEqFreq);
    t.Num(0x2E, 39, -36, 36, 0, fmt::kEqGain, aS8);
    t.Num(0x2F, 40, -36, 36, 0, fmt::kEqGain, aS8);
    t.Num(0x30, 41, -36, 36, 0, fmt::kEqGain, aS8);
    // The key rows start as 127 and 0 and the velocity rows as 127 and 1, so a default timbre
    // answers to the full range. Velocity begins at 1, not 0.
    t.List(0x31, 30, NoteNames(), 127).flags = 0x100;
    // Two slopes share byte 32, one in each half; byte 35 does the same for velocity.
    t.List(0x32, 32, KeySlopes(), 0, aU8, 0, 3);
    t.List(0x33, 32, KeySlopes(), 0, aU8, 4, 7);
    t.List(0x34, 31, NoteNames(), 0).flags = 0x100;
    t.Num(0x35, 33, 1, 127, 127, fmt::kVelocity);
    t.List(0x36, 35, VelocitySlopes(), 0, aU8, 0, 3);
    t.List(0x37, 35, VelocitySlopes(), 0, aU8, 4, 7);
    t.Num(0x38, 34, 1, 127, 1, fmt::kVelocity);
  }
  t.List(0x39, 22, fmt::kBus3, 1, aBus3, 0, 4).flags = 0x4000;
  t.List(0x3A, 22, fmt::kFxCtrlBus, 0, aU8, 5, 6);
  t.Num(0x3B, 15, 0, 127, 0, fmt::kPlain);
  t.Num(0x3C, 16, 0, 127, 0, fmt::kPlain);
  // Ids 0x3D to 0x41 take bytes 17 to 21, ending just before the bus byte 22.
  for (int m = 0; m < 5; ++m) t.List(0x3D + m, 17 + uint32_t(m), fmt::kBus2, 0, aBus2).flags = 0x2000;
  t.Switch(0x42, 28, 7, 1, fmt::kDisEna);
  t.Empty();
  return rows;
}

// Common settings of a combination (ids 0x0100 ..) and of a multi (the same fields from
// 0x0103 on, at ids 0x0000 ..), in bytes 648 to 662 and 632, 633.
void AddCommon(TableBuilder& t, bool multi) {
  const int32_t b = multi ? -0x0103 : 0;  // combination id c is multi id c - 0x103
  // These three fields exist in a combination alone; the shift by b would give them negative ids
  // in a multi.
  if (!multi) {
    t.List(0x0100, 648, CategoryList(), 0, aU8, 0, 4);
    t.Num(0x0101, 648, 0, 7, 0, fmt::kPlain, aU8, 5, 7);
    t.Switch(0x0102, 649, 0);
  }
  t.List(b + 0x0103, 650, ScaleTypeList(), 0, aU8, 0, 4);
  t.List(b + 0x0104, 651, fmt::kScaleKey, 0, aU8, 0, 3);
  t.Num(b + 0x0105, 651, 0, 7, 0, fmt::kPlain, aU8, 4, 6);
  // Bytes 652 and 653 have the same layout, one per switch: assignment in bits 0 to 4, mode in bit
  // 6 and on/off state in bit 7.
  t.List(b + 0x0106, 652, SwitchAssignList(), 0, aU8, 0, 4);
  t.List(b + 0x0107, 653, SwitchAssignList(), 0, aU8, 0, 4);
  t.Switch(b + 0x0108, 652, 7);
  t.Switch(b + 0x0109, 653, 7);
  t.List(b + 0x010A, 652, fmt::kSwitchMode, 0, aU8, 6, 6);
  t.List(b + 0x010B, 653, fmt::kSwitchMode, 0, aU8, 6, 6);
  for (int k = 0; k < 4; ++k) t.List(b + 0x010C + k, 654 + uint32_t(k), KnobAssignList(), k + 1);
  t.List(b + 0x0110, 632, fmt::kRtcPage, 1, aU8, 0, 2);
  t.Num(b + 0x0111, 633, 0, 16, 0, "0\tAll\n1~16\tT%02.0f,v");
  t.Switch(b + 0x0112, 658, 0, 1);
  t.Switch(b + 0x0113, 658, 1);
  t.Num(b + 0x0114, 659, 0, 127, 64, fmt::kPlain);
  t.Switch(b + 0x0115, 658, 2, 1);
  t.List(b + 0x0116, 660, "0\tTimbre\n1\tCommon", 0);
  // The shifted ids end at 0x0116 - 0x0103 = 0x0013, so this multi-only row takes the next one.
  if (multi) t.List(0x0014, 661, "0\tAuto\n1\tManual", 0);
}

void AddSoundBody(TableBuilder& t, bool multi) {
  // Both kinds share one record layout but not their ids. In a multi the effect blocks lie 0x3900
  // higher, while the LFO, arpeggiator and drum blocks lie 0x0100 lower.
  const int32_t ifx = multi ? 0x6500 : 0x2C00, mfx = multi ? 0x6B00 : 0x3200, tfx = multi ? 0x6E00 : 0x3500;
  AddInsertSettings(t, ifx, true);
  AddMasterSettings(t, mfx, true);
  AddTotalSettings(t, tfx, true);
  AddEffectLfos(t, multi ? 0x0500 : 0x0600, multi ? 0x0600 : 0x0700, true);
  AddCommon(t, multi);
  AddArpCommon(t, multi ? 0x0700 : 0x0800, true);
  // The two arpeggiators have 12 bytes each, at 800 and 812.
  AddArpeggiator(t, multi ? 0x0800 : 0x0900, 800);
  AddArpeggiator(t, multi ? 0x0900 : 0x0A00, 812);
  const int32_t drum = multi ? 0x0A00 : 0x0B00;
  AddDrumPattern(t, drum);
  if (multi) {
    t.Num(0x0A0B, 645, 0, 16, 16, fmt::kTrackChannel);
    t.Num(0x0A0C, 646, 0, 16, 16, fmt::kTrackChannel);
  } else {
    t.List(0x0B0B, 645, CombiChannels(), 16);
  }
}

// The sound's own table: the empty first row, the name, then its settings (a multi also has
// its track names, which have no room in the record: the section supplies them).
std::vector<Row> SoundTable(bool multi) {
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Empty();
  // The cast turns 0xFFFF0000 into a negative id, which keeps names apart from the settings' ids,
  // all zero or above.
  t.Text(int32_t(0xFFFF0000), 0, aStr24);
  if (multi)
    for (int i = 0; i < 16; ++i) t.Text(int32_t(0xFFFF0005) + i, 0, aStr16).flags = 0x13;
  AddSoundBody(t, multi);
  return rows;
}

}  // namespace

std::vector<Row> BuildCombiPlayTrk() { return Timbre(TimbreKind::CombiPlay); }
std::vector<Row> BuildCombiEditTrk() { return Timbre(TimbreKind::CombiEdit); }
std::vector<Row> BuildMultiTrk() { return Timbre(TimbreKind::Multi); }

// Id and offset bases are 0 because the rows are relative to a single timbre's tone-adjust data;
// BuildMulti places the same rows at absolute offsets.
std::vector<Row> BuildCombiTrkTAdj() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  AddToneAdjustRows(t, 0, 0);
  return rows;
}

std::vector<Row> BuildMultiTrkExt() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Switch(0x00, 0, 0);
  t.Switch(0x01, 0, 1);
  return rows;
}

std::vector<Row> BuildCombiPlay() { return SoundTable(false); }

// The name is row 0 here, whereas SoundTable puts an empty row before it.
std::vector<Row> BuildCombiEdit() {
  std::vector<Row> rows;
  TableBuilder(rows).Text(int32_t(0xFFFF0000), 0, aStr24);
  return rows;
}

std::vector<Row> BuildMulti() {
  std::vector<Row> rows = SoundTable(true);
  TableBuilder t(rows);
  // Timbres start at byte 836 and their tone-adjust data 48 bytes in: track 0 is at 884, track 1
  // at 996. Sixteen timbres end at 836 + 16 * 112 = 2628, the record size. The id blocks run from
  // 0x2B00 to 0x3A00, right below the editor-side rows.
  for (int i = 0; i < 16; ++i) AddToneAdjustRows(t, 0x2B00 + 0x100 * i, 836 + 112 * uint32_t(i) + 48);
  // Editor-side values of the section: current track and tempo.
  t.Num(0x3B00, 0, 0, 15, 0, "0~15\t1~16\t%.0f,v").flags = 0x90;
  t.Num(0x3B01, 0, 4000, 30000, 12000, fmt::kTempo, aU16).flags = 0x10;
  return rows;
}

// Tone-adjust templates: descriptors that replace a value row at run time (its id, offset
// and data are kept), so their own offsets are 0.
std::vector<Row> BuildToneAdjustParametersPcmTemplate() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  AddToneAdjustRows(t, 0, 0);
  for (size_t i = 0; i < rows.size(); ++i) {
    // The first 24 rows form eight groups of three, the rest pairs, each led by its assignment
    // row. Row 21 is thus knob 7, row 24 knob 8 and row 26 knob 9; row 4 becomes "ToneAdjValue4".
    bool assign = (i < 24 && i % 3 == 0) || (i >= 24 && i % 2 == 0);
    std::string caption = assign ? "ToneAdjAsgnKnob" + std::to_string(i < 24 ? i / 3 : (i - 24) / 2 + 8)
                                 : "ToneAdjValue" + std::to_string(i);
    rows[i].caption = Intern(caption);
  }
  rows[0].caption = Intern("ToneAdjAsgnKnob0");
  return rows;
}

namespace {
// Use the returned reference before adding another row, since growth of the table can move its
// rows.
Row& Value(TableBuilder& t, int32_t id, const char* caption, int32_t min, int32_t max, int32_t def,
           const char* format, int32_t atype = aS16) {
  Row& r = t.Num(id, 0, min, max, def, format, atype);
  r.caption = Intern(caption);
  return r;
}
Row& ValueList(TableBuilder& t, int32_t id, const char* caption, const char* format, int32_t atype = aS16) {
  Row& r = t.List(id, 0, format, 0, atype, 0, 15);
  r.caption = Intern(caption);
  return r;
}
// Counts lines from 0. For the last line find returns npos and substr stops at the end of the
// text. The index must be below the number of lines, because npos + 1 is 0 and the search would
// restart at the first line.
std::string Line(const char* list, int index) {
  std::string all = list;
  size_t pos = 0;
  for (int i = 0; i < index; ++i) pos = all.find('\n', pos) + 1;
  return all.substr(pos, all.find('\n', pos) - pos);
}
}  // namespace

std::vector<Row> BuildToneAdjustCommonValueTemplate() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  for (int a = 0; a < 35; ++a) {
    std::string name = Line(ToneAdjustAssignList(), a);
    const char* caption = Intern(name);
    // The id, the caption and these cases all depend on the position in ToneAdjustAssignList, so
    // reordering that list means changing the numbers here. Entries 0 and 19 take no value and
    // show "---"; those not named get -99 to 99.
    if (a == 0 || a == 19) Value(t, a, caption, 0, 0, 0, "---");
    else if (a == 25 || a == 29) ValueList(t, a, caption, "-1\tPROG\n0\tOff\n1\tOn");
    else if (a == 31) ValueList(t, a, caption, "0\tOff\n1\tOn");
    else if (a == 32) Value(t, a, caption, 2, 6, 2, fmt::kPlain);
    else if (a == 33) Value(t, a, caption, 0, 99, 0, fmt::kPlain);
    else if (a == 34) Value(t, a, caption, 0, 9, 0, "0\tOff\n%.0f, v");
    else Value(t, a, caption, -99, 99, 0, fmt::kSigned);
  }
  return rows;
}

std::vector<Row> BuildToneAdjustPcmOscCommonValueTemplate() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  // Ids go on from the common template, which ends at 34.
  Value(t, 35, "Pitch Stretch", -12, 12, 0, fmt::kSigned);
  ValueList(t, 36, "Hold", "0\tOff\n1\tOn");
  ValueList(t, 37, "Reverse", "-1\tPROG\n0\tOff\n1\tOn");
  return rows;
}

std::vector<Row> BuildToneAdjustPcmOscValueTemplate() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  const char* waves = "Triangle\nSaw\nSquare\nSine\nGuitar\nS/H\nExp.Triangle\nExp.Saw Down\nExp.Saw Up\n"
                      "Step Triangle4\nStep Triangle6\nStep Saw4\nRandom1(S/H)\nRandom2(S/H)\nRandom3(S/H)\n"
                      "Random4(Vector)\nRandom5(Vector)\nRandom6(Continuous)";
  Value(t, 0, "Tune", -1200, 1200, 0, fmt::kCentDetune);
  Value(t, 1, "Transpose", -60, 60, 0, fmt::kSigned);
  Value(t, 2, "MS/DKit Select", -1, 16383, -1, "-1\tPROG\n0~16383\t%04.0f,v", aTAdjSampleNum);
  Row& bank = ValueList(t, 3, "MS Bank", "0\tMono\n1\tStereo\n2\tXL Mono\n3\tXL Stereo\n4\tOpt. Mono\n5\tOpt. Stereo",
                        aTAdjBank);
  // The list names six banks, but the template's upper limit is 1, so it admits just Mono and
  // Stereo.
  bank.maxValue = 1;
  Value(t, 4, "MS/DKit Min #", 0, 16383, 0, "%04.0f,v");
  Value(t, 5, "MS/DKit Max #", 0, 16383, 0, "%04.0f,v");
  ValueList(t, 6, "Start Offset", "Off\n1st\n2nd\n3rd\n4th\n5th\n6th\n7th\n8th");
  Value(t, 7, "Drive", 0, 99, 0, fmt::kPlain);
  Value(t, 8, "Low Boost", 0, 99, 0, fmt::kPlain);
  // Stored in tenths: the default 10 shows as +1.0.
  Value(t, 9, "Pitch Slope", -10, 20, 10, "-10~20\t-1~2\t%+.1f,v");
  ValueList(t, 10, "LFO1 Waveform", waves);
  ValueList(t, 11, "LFO2 Waveform", waves);
  const char* ints[6] = {"Amp LFO1 Int", "Amp LFO2 Int", "Filtr LFO1 Int A", "Filtr LFO1 Int B", "Filtr LFO2 Int A",
                         "Filtr LFO2 Int B"};
  for (int i = 0; i < 6; ++i) Value(t, 12 + i, ints[i], -99, 99, 0, fmt::kSigned);
  Value(t, 18, "Pitch LFO1 AMS", -115, 115, 0, fmt::kSigned);
  Value(t, 19, "Pitch LFO2 AMS", -115, 115, 0, fmt::kSigned);
  return rows;
}

}  // namespace Q52230::data
