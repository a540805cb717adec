// The rows, bytes and formats that the model's own descriptions fix.
#include <gtest/gtest.h>

#include <string>

#include "FormatCheck.h"
#include "model/data/Formats.h"
#include "model/data/TableRegistry.h"

using namespace Q52230;
using namespace Q52230::data;
using zemra_test::ConverterRange;
using zemra_test::Split;

namespace {

// Rows of type 0 are skipped, because a placeholder row, like the first of the setup table, has id
// 0 and would otherwise be found for a parameter with that id. The first match wins, and an absent
// id gives nullptr.
const Row* Find(const std::vector<Row>& rows, int32_t pid) {
  for (const Row& row : rows)
    if (row.pid == pid && row.ptype != 0) return &row;
  return nullptr;
}
const Row* Find(TableId table, int32_t pid) { return Find(Table(table), pid); }

// Must lie outside all values compared below; the lowest of those is -16383.
constexpr int X = -99999;  // not fixed by the description

struct Fact {
  TableId table;
  // Unsigned, so that ids such as 0x80000100 can stand in a braced list without a narrowing error.
  // Check converts them back to the signed type the rows use.
  uint32_t pid;
  int ptype, atype, offset, firstBit, lastBit, min, max, def, flags;
  const char* format;  // nullptr: not fixed
  const char* unit;
};

// Compares one row with the fields a description fixes and passes over the others, marked X or
// nullptr. Every mismatch in the row is reported, since these are expectations.
void Check(const Fact& f) {
  const Row* row = Find(f.table, int32_t(f.pid));
  // A failed assertion leaves Check but not the test that called it, so the remaining facts are
  // still examined.
  ASSERT_NE(row, nullptr) << Info(f.table).name << " has no row " << std::hex << f.pid;
  // The trace prints the id in decimal, so 0x80000100 appears as 2147483904.
  SCOPED_TRACE(std::string(Info(f.table).name) + " " + std::to_string(f.pid));
  if (f.ptype != X) {
    EXPECT_EQ(row->ptype, f.ptype);
  }
  if (f.atype != X) {
    EXPECT_EQ(row->atype, f.atype);
  }
  if (f.offset != X) {
    EXPECT_EQ(int(row->offset), f.offset);
  }
  if (f.firstBit != X) {
    EXPECT_EQ(row->firstBit, f.firstBit);
  }
  if (f.lastBit != X) {
    EXPECT_EQ(row->lastBit, f.lastBit);
  }
  if (f.min != X) {
    EXPECT_EQ(row->minValue, f.min);
  }
  if (f.max != X) {
    EXPECT_EQ(row->maxValue, f.max);
  }
  if (f.def != X) {
    EXPECT_EQ(row->defaultValue, f.def);
  }
  if (f.flags != X) {
    EXPECT_EQ(int(row->flags), f.flags);
  }
  if (f.format) {
    EXPECT_STREQ(row->format, f.format);
  }
  if (f.unit) {
    EXPECT_STREQ(row->unit, f.unit);
  }
}

}  // namespace

TEST(NamedRows, GlobalRecord) {
  using T = TableId;
  // The pairs of first and last ids pin down whole arrays. The signed bytes from 0x81000000 run
  // from 9238 to 9429, which is 192 entries, and the next 128 run from 9430 to 9557. The texts
  // start right after, at 9558, and the last, at 17310, ends where the byte at 17334 begins if
  // each has 24 characters. Byte 17336 is shared by three settings, in bit 0, bits 1 to 3 and bit
  // 4.
  const Fact facts[] = {
      {T::Global, 0x80000100, 5, 4, 0, 0, 7, -50, 50, X, X, "%+03.0f,v", "Cent"},
      {T::Global, 0x80000102, 5, 2, 2, X, X, 0, 8, X, X, "0~8\t1~9\t%.0f,v", nullptr},
      {T::Global, 0x80000400, X, X, 17334, 0, 7, X, X, 0, X, nullptr, nullptr},
      {T::Global, 0x80000402, X, X, 17336, 0, 0, X, X, 1, X, nullptr, nullptr},
      {T::Global, 0x80000403, 6, 12, 17336, 1, 3, X, X, X, X, "0\tInternal\n1\tExternal MIDI\n2\tExternal USB\n3\tAuto", nullptr},
      {T::Global, 0x80000200, X, X, 17336, 4, 4, X, X, X, X, nullptr, nullptr},
      {T::Global, 0x8000010B, 6, 10, X, X, X, X, X, X, X, nullptr, nullptr},
      {T::Global, 0x8000010C, 6, 11, X, X, X, X, X, X, X, nullptr, nullptr},
      {T::Global, 0x8000051D, 5, 4, 9225, X, X, -1, 119, X, X, nullptr, nullptr},
      {T::Global, 0x80000521, 5, 4, 9229, X, X, -1, 119, X, X, nullptr, nullptr},
      {T::Global, 0x81000000, 5, 4, 9238, X, X, -99, 99, X, X, nullptr, nullptr},
      {T::Global, 0x810000BF, 5, 4, 9429, X, X, -99, 99, X, X, nullptr, nullptr},
      {T::Global, 0x81000100, 5, 4, 9430, X, X, -99, 99, X, X, nullptr, nullptr},
      {T::Global, 0x8100017F, 5, 4, 9557, X, X, -99, 99, X, X, nullptr, nullptr},
      {T::Global, 0x90000000, 4, 28, 9558, X, X, X, X, X, X, nullptr, nullptr},
      {T::Global, 0x900001AF, 4, 28, 17310, X, X, X, X, X, X, nullptr, nullptr},
  };
  for (const Fact& f : facts) Check(f);
  // The table has to begin with this row, so its position is fixed as well as its contents.
  EXPECT_EQ(Table(TableId::Global).front().pid, int32_t(0x80000100));
  // The memory protection switches live in byte 17340.
  for (uint32_t id = 0x80000205; id <= 0x80000209; ++id) EXPECT_EQ(Find(TableId::Global, int32_t(id))->offset, 17340u);
}

// One 16-bit number covers all banks, 128 programs each, and the format has one entry per bank.
// Raw 700 lies 60 into the sixth bank and reads "F060". Raw 900 falls in the g(1) entry, whose
// programs are shown from 1, and reads "g(1)005".
TEST(NamedRows, TimbreProgramHasOneFormatEntryPerBank) {
  for (TableId t : {TableId::CombiPlayTrk, TableId::CombiEditTrk, TableId::MultiTrk}) {
    Check({t, 0, 5, 23, 0, 0, 15, 0, 0, X, 0x800, nullptr, nullptr});
    std::vector<std::string> banks = Split(Find(t, 0)->format, '\n');
    // The lines below index up to 16, so a shorter list must end the test here.
    ASSERT_EQ(banks.size(), 17u);
    EXPECT_EQ(banks[0], "0~127\t0~127\tA%03.0f,v");
    EXPECT_EQ(banks[1], "128~255\t0~127\tB%03.0f,v");
    EXPECT_EQ(banks[5], "640~767\t0~127\tF%03.0f,v");
    EXPECT_EQ(banks[6], "768~895\t1~128\tGM%03.0f,v");
    EXPECT_EQ(banks[7], "896~1023\t1~128\tg(1)%03.0f,v");
    EXPECT_EQ(banks[15], "1920~2047\t1~128\tg(9)%03.0f,v");
    EXPECT_EQ(banks[16], "2048~2175\t1~128\tg(d)%03.0f,v");
    // Seventeen banks of 128 make 2176 programs, so the union of the entries ends at 2175.
    EXPECT_EQ(ConverterRange(*Find(t, 0)), std::make_pair(0, 2175));
  }
}

TEST(NamedRows, TimbreRecordMap) {
  struct K { int k, offset, first, last; };
  // Several ids share a byte and differ in their bits: 0x03 takes bits 5 to 7 of byte 2 and 0x04
  // takes bits 0 to 4. For the switches 0x13 to 0x27 the ends fix a run of single bits: 0x13 is
  // bit 0 of byte 25, 0x1A its bit 7, 0x1B is bit 0 of byte 26, and 0x27 is bit 4 of byte 27.
  const K map[] = {{0x01, 14, 0, 7}, {0x02, 5, 0, 7}, {0x03, 2, 5, 7}, {0x04, 2, 0, 4}, {0x05, 3, 0, 7},
      {0x06, 4, 0, 7}, {0x07, 28, 0, 1}, {0x08, 28, 2, 3}, {0x09, 28, 5, 6}, {0x0A, 29, 0, 7}, {0x0B, 7, 0, 7},
      {0x0C, 8, 0, 15}, {0x0D, 6, 0, 7}, {0x0E, 10, 0, 7}, {0x0F, 12, 0, 6}, {0x10, 12, 7, 7}, {0x11, 13, 0, 7},
      {0x12, 27, 5, 5}, {0x13, 25, 0, 0}, {0x1A, 25, 7, 7}, {0x1B, 26, 0, 0}, {0x22, 26, 7, 7}, {0x23, 27, 0, 0},
      {0x27, 27, 4, 4}, {0x42, 28, 7, 7}, {0x28, 27, 7, 7}, {0x2A, 27, 6, 6}, {0x2B, 36, 0, 6}, {0x2C, 36, 7, 7},
      {0x39, 22, 0, 4}, {0x3A, 22, 5, 6}, {0x3B, 15, 0, 7}, {0x3C, 16, 0, 7}, {0x3D, 17, 0, 7}, {0x41, 21, 0, 7}};
  // The three tables describe the same timbre bytes, so one map serves them all. A field moved in
  // one of them has to move in the others.
  for (TableId t : {TableId::CombiPlayTrk, TableId::CombiEditTrk, TableId::MultiTrk})
    for (const K& k : map) Check({t, uint32_t(k.k), X, X, k.offset, k.first, k.last, X, X, X, X, nullptr, nullptr});
  // Kept apart from the map above because the combination edit table has no rows for these ids, as
  // the loop over 0x2D to 0x38 confirms.
  const K zones[] = {{0x2D, 38, 0, 7}, {0x2E, 39, 0, 7}, {0x30, 41, 0, 7}, {0x31, 30, 0, 7}, {0x34, 31, 0, 7},
                     {0x32, 32, 0, 3}, {0x33, 32, 4, 7}, {0x35, 33, 0, 7}, {0x38, 34, 0, 7}, {0x36, 35, 0, 3}};
  for (TableId t : {TableId::CombiPlayTrk, TableId::MultiTrk})
    for (const K& k : zones) Check({t, uint32_t(k.k), X, X, k.offset, k.first, k.last, X, X, X, X, nullptr, nullptr});
  for (int k = 0x2D; k <= 0x38; ++k) EXPECT_EQ(Find(TableId::CombiEditTrk, k), nullptr);
  EXPECT_EQ(Find(TableId::MultiTrk, 0x29), nullptr);
  Check({TableId::CombiPlayTrk, 0x29, X, X, X, X, X, X, X, X, 0x10, nullptr, nullptr});
  // The two status lists sit on the same bits but number their items differently. Code 2 is "EXT"
  // in a combination and "BTH" in a multi, where "EXT" is 3, so a code cannot be carried over from
  // one to the other unchanged.
  Check({TableId::CombiPlayTrk, 0x03, 6, 3, X, X, X, X, X, X, X, "0\tOff\n1\tINT\n2\tEXT\n3\tEX2", nullptr});
  Check({TableId::MultiTrk, 0x03, 6, X, X, X, X, X, X, X, X, "0\tOff\n1\tINT\n2\tBTH\n3\tEXT\n4\tEX2", nullptr});
  for (TableId t : {TableId::CombiPlayTrk, TableId::MultiTrk}) {
    Check({t, 0x39, 6, 9, X, X, X, X, X, X, 0x4000, fmt::kBus3, nullptr});
    for (int k = 0x3D; k <= 0x41; ++k) Check({t, uint32_t(k), 6, 8, X, X, X, X, X, X, 0x2000, fmt::kBus2, nullptr});
    // All 21 switches must use this format; their places are covered by the end points in the map
    // above.
    for (int k = 0x13; k <= 0x27; ++k) Check({t, uint32_t(k), X, X, X, X, X, X, X, X, X, "0\tDIS\n1\tENA", nullptr});
  }
  EXPECT_STREQ(Find(TableId::MultiTrkExt, 0)->format, "0\tOff\n1\tOn");
  EXPECT_EQ(Find(TableId::MultiTrkExt, 1)->firstBit, 1);
}

// The table repeats one group of 169 rows for 128 keys, after a single row for the kit's name. The
// first, second, a middle and the last key stand for the others.
TEST(NamedRows, DrumKitKeyTemplate) {
  const std::vector<Row>& rows = Table(TableId::DrumKit);
  Check({TableId::DrumKit, 0xFFFF0000, 4, 28, 0, X, X, X, X, X, X, nullptr, nullptr});
  for (int k : {0, 1, 64, 127}) {
    // The id holds the key in its high part and the row's number, from 1, in its low byte. For key
    // 64 and number 3 the id is 0x4003. The position follows from the same two numbers: key 1,
    // number 1 is row 170.
    for (int s = 1; s <= 169; ++s) EXPECT_EQ(rows[size_t(1 + 169 * k + s - 1)].pid, (k << 8) + s);
    // The name takes 24 bytes and each key 196, so key 127 starts at 24 + 196 * 127 = 24916.
    const uint32_t key = 24 + 196 * uint32_t(k);
    EXPECT_TRUE(Find(rows, (k << 8) + 1)->flags & 0x20);
    EXPECT_TRUE(Find(rows, (k << 8) + 2)->flags & 0x20);
    // rfind from position 0 can match only at the start, so this tests how the list of notes
    // begins.
    EXPECT_EQ(std::string(Find(rows, (k << 8) + 2)->format).rfind("C-1\nC#-1\nD-1\nD#-1", 0), 0u);
    // Ids 3 to 6 are four switches in one byte, in bits 0 to 3 in the order of their ids.
    for (int s = 3; s <= 6; ++s) {
      const Row* r = Find(rows, (k << 8) + s);
      EXPECT_EQ(r->offset, Find(rows, (k << 8) + 3)->offset);
      EXPECT_EQ(r->firstBit, s - 3);
      EXPECT_EQ(r->lastBit, s - 3);
    }
    EXPECT_STREQ(Find(rows, (k << 8) + 5)->format, "0\tDIS\n1\tENA");
    EXPECT_STREQ(Find(rows, (k << 8) + 6)->format, "0\tDIS\n1\tENA");
    // Raw 10 reads "L010" and raw 64, the default, "C064". Raw 0 is outside the left-to-right
    // scale and means random.
    Check({TableId::DrumKit, uint32_t((k << 8) + 10), X, X, X, X, X, X, X, 64, X,
           "0\tRND\n1~63\tL%03.0f,v\n64\tC064\n65~127\tR%03.0f,v", nullptr});
    // The bus select is the byte the drum-kit usage test reads (key byte 189, bits 0 to 3).
    Check({TableId::DrumKit, uint32_t((k << 8) + 11), 6, 8, int(key + 189), 0, X, X, X, X, 0x2000, nullptr, nullptr});
    // From id 13 the ids repeat in blocks of 20, so this is the second id of the fourth block.
    Check({TableId::DrumKit, uint32_t((k << 8) + 13 + 20 * 3 + 1), X, 14, X, X, X, X, X, X, X, nullptr, nullptr});
    Check({TableId::DrumKit, uint32_t((k << 8) + 15), X, 17, int(key + 2), X, X, X, X, X, X, nullptr, nullptr});
    // Ids 29 and 169 are the same field seven blocks apart: 7 * 20 ids and also 7 * 20 = 140
    // bytes. The key's start cancels out, which leaves the distance between the blocks.
    EXPECT_EQ(Find(rows, (k << 8) + 169)->offset - key, Find(rows, (k << 8) + 29)->offset - key + 140);
  }
}

TEST(NamedRows, SetupOptions) {
  struct O { uint32_t id; int offset, first, last, ptype, atype, def; const char* key; };
  // The ids of the bank switches rise by 0x100 per bit: 0x80008300 to 0x80008800 are bits 0 to 5
  // of byte 2, and 0x80009200 to 0x80009500 are bits 0 to 3 of byte 6. With a default of 1 for
  // each bit, these bytes become 0x3F and 0x0F in the initial setup record.
  const O options[] = {{0x80008100, 0, 0, 7, 8, 2, 1, "Filter.AllSw"}, {0x80008200, 1, 0, 7, 8, 2, 1, "Filter.ProgSw"},
      {0x80008300, 2, 0, 0, 8, 2, 1, "Filter.ProgASw"}, {0x80008800, 2, 5, 5, 8, 2, 1, "Filter.ProgFSw"},
      {0x80009000, 4, 0, 7, 5, 4, -1, "Filter.ProgNum"}, {0x80009100, 5, 0, 7, 8, 2, 1, "Filter.CombiSw"},
      {0x80009200, 6, 0, 0, 8, 2, 1, "Filter.CombiASw"}, {0x80009500, 6, 3, 3, 8, 2, 1, "Filter.CombiDSw"},
      {0x8000a000, 8, 0, 7, 5, 4, -1, "Filter.CombiNum"}, {0x8000a100, 9, 0, 7, 8, 2, 1, "Filter.MultiSw"},
      {0x8000a200, 10, 0, 7, 5, 4, -1, "Filter.MultiNum"}, {0x8000a300, 11, 0, 7, 8, 2, 1, "Filter.DrumkitSw"},
      {0x8000a400, 12, 0, 7, 5, 4, -1, "Filter.DrumkitNum"}, {0x8000a500, 13, 0, 7, 8, 2, 1, "Filter.ArpPatSw"},
      {0x8000a600, 14, 0, 7, 5, 4, -1, "Filter.ArpPatNum"}, {0x8000a700, 15, 0, 7, 8, 2, 0, "Filter.GlobalSw"},
      {0x8000a800, 16, 0, 0, 8, 2, 1, "AutoLocalCtrl"}, {0x8000b000, 16, 1, 1, 8, 2, 0, "PlugInMIDIOut"},
      {0x8000b200, 16, 4, 4, 8, 2, 0, "PrgChgToGUI"}, {0x8000aa00, 17, 0, 7, 8, 2, 0, "AutoLoadData"},
      {0x8000ab00, 18, X, X, 4, 30, X, "AutoLoadFileName"}, {0x8000ac00, 274, X, X, 4, 29, X, "MIDIInName"},
      {0x8000ad00, 306, X, X, 4, 29, X, "MIDIOutName"}};
  for (const O& o : options) {
    Check({TableId::Setup, o.id, o.ptype, o.atype, o.offset, o.first, o.last, X, X, o.def, X, nullptr, nullptr});
    // The caption is the option's key, so it has to match to the letter.
    EXPECT_STREQ(Find(TableId::Setup, int32_t(o.id))->caption, o.key);
  }
  // The number filters are signed bytes in which -1 selects everything. The upper limit follows
  // the kind of data: 127 for programs and 143 for drum kits.
  Check({TableId::Setup, 0x80009000, X, X, X, X, X, -1, 127, X, X, "-1\tAll\n0~127\t%.0f,v", nullptr});
  Check({TableId::Setup, 0x8000a400, X, X, X, X, X, -1, 143, X, X, "-1\tAll\n0~143\t%.0f,v", nullptr});
  Check({TableId::Setup, 0x8000a800, X, X, X, X, X, X, X, X, X, "0\tOff\n1\tOn", nullptr});
  const std::vector<Row>& rows = Table(TableId::Setup);
  // Row 0 is a placeholder of type 0. Find passes over it, which is why it is checked by position.
  EXPECT_EQ(rows[0].pid, 0);
  EXPECT_EQ(rows[0].ptype, 0);
  // Ports follow the file name; the two host options come last.
  EXPECT_STREQ(rows[25].caption, "AutoLoadFileName");
  EXPECT_STREQ(rows[28].caption, "PlugInMIDIOut");
  EXPECT_STREQ(rows[29].caption, "PrgChgToGUI");
}

TEST(NamedRows, RealtimeControlsAndAutomation) {
  Check({TableId::RtCtl, 0x8000, 6, 2, 0, 0, 7, X, X, 1, X, "0\tA\n1\tB\n2\tC", nullptr});
  EXPECT_STREQ(Find(TableId::RtCtl, 0x8000)->caption, "PAGE");
  // Eight controllers in bytes 1 to 8, one byte each. Seven bits are enough for 0 to 127.
  for (int i = 0; i < 8; ++i) Check({TableId::RtCtl, uint32_t(0x8001 + i), 5, 2, 1 + i, 0, 6, 0, 127, 0, X, "%03.0f,v", nullptr});
  const char* names[16] = {"Filter Cutoff", "Filter Resonance", "EG-Intensity", "EG-Release", "Knob 1", "Knob 2",
                           "Knob 3", "Knob 4", "IFX1 On/Off", "IFX2 On/Off", "IFX3 On/Off", "IFX4 On/Off",
                           "IFX5 On/Off", "MFX1 On/Off", "MFX2 On/Off", "TFX On/Off"};
  const std::vector<Row>& rows = Table(TableId::Automation);
  for (int k = 0; k < 16; ++k) {
    // The conversion to a signed number comes before the addition, because the rows hold their ids
    // as signed values and these are negative.
    EXPECT_EQ(rows[size_t(k)].pid, int32_t(0xA0000000) + k);
    EXPECT_STREQ(rows[size_t(k)].caption, names[k]);
    EXPECT_EQ(rows[size_t(k)].atype, 2);
    EXPECT_EQ(rows[size_t(k)].minValue, 0);
    // The first eight rows are numbers from 0 to 127, the other eight are switches from 0 to 1.
    // The limits and the formats below change at the same row.
    EXPECT_EQ(rows[size_t(k)].ptype, k < 8 ? 5 : 8);
    EXPECT_EQ(rows[size_t(k)].maxValue, k < 8 ? 127 : 1);
    EXPECT_STREQ(rows[size_t(k)].format, k < 8 ? "%.0f,v" : "0\tOff\n1\tOn");
  }
}

TEST(NamedRows, ArpeggioPatternRecord) {
  using T = TableId;
  // This row has to stay first, ahead of the pattern's name.
  EXPECT_EQ(Table(T::ArpPattern).front().pid, 0x16);
  EXPECT_EQ(Table(T::ArpPattern).front().flags, 0x400u);
  // In the step rows the id's high byte is the step and its low byte the field. Steps take 8 bytes
  // from byte 40, so 0x0307 is field 7 of step 3 at 40 + 24 + 1 = 65. The highest step shown,
  // 0x2F, is the 48th, which agrees with the largest pattern length of 48.
  const Fact facts[] = {
      {T::ArpPattern, 0xFFFF0000, 4, 28, 0, X, X, X, X, X, X, nullptr, nullptr},
      {T::ArpPattern, 0x01, 6, X, 24, 0, 1, X, X, X, X, "0\tUp\n1\tDown\n2\tBoth\n3\tParallel", nullptr},
      {T::ArpPattern, 0x00, 6, X, 24, 2, 3, X, X, X, X, "0\tAs Played\n1\tAs Played(Fill)\n2\tRunning Up\n3\tUp&Down", nullptr},
      {T::ArpPattern, 0x03, 6, X, 24, 4, 4, X, X, X, X, "0\tNormal\n1\tFixed Note", nullptr},
      {T::ArpPattern, 0x04, 6, X, 24, 5, 5, X, X, X, X, "0\tAs Played\n1\tAll Tones", nullptr},
      {T::ArpPattern, 0x02, 5, X, 25, 0, 7, 1, 48, X, X, "%.0f,v", nullptr},
      {T::ArpPattern, 0x0B05, X, X, 39, X, X, X, X, X, X, nullptr, nullptr},
      {T::ArpPattern, 0x2F06, 5, X, 40 + 8 * 47, X, X, -48, 48, X, X, "%.0f,v", nullptr},
      {T::ArpPattern, 0x0307, 5, X, 40 + 8 * 3 + 1, X, X, 0, 101, X, X, "0\tOff\n0~100\t%03.0f%%,v\n101\tLegato", "%"},
      {T::ArpPattern, 0x0208, 5, X, 40 + 8 * 2 + 2, X, X, 1, 128, X, X, "1~127\t%03.0f,v\n128\tKey", nullptr},
      {T::ArpPattern, 0x0009, 5, X, 43, X, X, -99, 99, X, X, "%.0f,v", nullptr},
      {T::ArpPattern, 0x0111, 8, X, 40 + 8 + 4, 7, 7, X, X, X, X, "0\tDIS\n1\tENA", nullptr},
      {T::ArpPattern, 0x0115, 8, X, 40 + 8 + 5, 3, 3, X, X, X, X, "0\tDIS\n1\tENA", nullptr},
  };
  for (const Fact& f : facts) Check(f);
}

TEST(NamedRows, ProgramPlayRecord) {
  struct B { uint32_t id; int offset, first, last; };
  // Settings that come in pairs use the same bits of neighbouring bytes: 0x0006, 0x0008 and 0x000A
  // lie in byte 850, and 0x0007, 0x0009 and 0x000B in the same bits of 851. Runs of ids with one
  // byte each are given by their ends, for example 0x0900 at 616 and 0x0907 at 623.
  const B map[] = {{0x0000, 846, 0, 4}, {0x0001, 846, 5, 7}, {0x0002, 836, 5, 5}, {0x0003, 843, 0, 4},
      {0x0004, 843, 5, 6}, {0x0005, 843, 7, 7}, {0x0006, 850, 0, 4}, {0x0007, 851, 0, 4}, {0x0008, 850, 7, 7},
      {0x0009, 851, 7, 7}, {0x000A, 850, 6, 6}, {0x000B, 851, 6, 6}, {0x000C, 852, 0, 7}, {0x000F, 855, 0, 7},
      {0x0010, 632, 0, 2}, {0x0011, 633, 0, 7}, {0x0012, 932, 0, 6}, {0x0013, 933, 0, 6}, {0x0014, 932, 7, 7},
      {0x0015, 933, 7, 7}, {0x0018, 934, 0, 7}, {0x0019, 935, 0, 7}, {0x0600, 792, 0, 15}, {0x0601, 794, 0, 0},
      {0x0602, 796, 0, 7}, {0x0605, 799, 0, 7}, {0x0700, 800, 0, 15}, {0x0709, 803, 0, 3}, {0x070D, 811, 0, 7},
      {0x0800, 856, 0, 6}, {0x0801, 856, 7, 7}, {0x0802, 858, 0, 7}, {0x0803, 859, 0, 7}, {0x0804, 860, 0, 7},
      {0x0805, 861, 0, 7}, {0x0900, 616, 0, 7}, {0x0907, 623, 0, 7}, {0x0A00, 624, 0, 7}, {0x0A07, 631, 0, 7},
      {0x0B00, 638, X, X}, {0x0B01, 636, 0, 15}, {0x0B02, 639, 0, 0}, {0x0B0A, 639, 4, 4}, {0x0B09, 644, 0, 7},
      {0x0C00, 830, 0, 15}, {0x0C0B, 827, X, X}, {0x0C10, 822, 0, 7}, {0x0C14, 826, 0, 7},
      {0x1300, 468, 0, 7}, {0x1301, 536, 0, 7}, {0x1600, 608, 0, 7}};
  for (const B& b : map) Check({TableId::ProgPlay, b.id, X, X, b.offset, b.first, b.last, X, X, X, X, nullptr, nullptr});
  for (int k = 0; k < 5; ++k) {
    // The five insert effects are records 76 bytes apart, so the type of the fifth is at 88 + 304
    // = 392. Their ids are grouped the other way round: one field for all five slots, then the
    // next field.
    const int s = 76 * k;
    Check({TableId::ProgPlay, uint32_t(0x0D00 + k), 6, X, 88 + s, 0, 7, X, X, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0D05 + k), X, X, 89 + s, 6, 6, X, X, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0D0A + k), X, X, 92 + s, X, X, 0, 127, 64, X, fmt::kPan, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0D0F + k), 6, 7, 93 + s, 0, 3, X, X, X, 0x1000, "0\tL/R\n1\tOff", nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0D1E + k), X, X, 93 + s, 4, 5, X, X, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0D23 + k), X, X, 96 + s, X, X, X, X, X, X, fmt::kOutput, nullptr});
    // These ids stop at the fourth slot, and those on the next line at the third. The
    // combination's lists for the latter name later slots alone: IFX2 to IFX5, IFX3 to IFX5, then
    // IFX4 and IFX5. The fourth slot would have just IFX5 left to choose.
    if (k < 4) Check({TableId::ProgPlay, uint32_t(0x0D28 + k), X, X, 89 + s, 7, 7, X, X, X, X, nullptr, nullptr});
    if (k < 3) Check({TableId::ProgPlay, uint32_t(0x0D2C + k), X, X, 90 + s, X, X, X, X, X, X, nullptr, nullptr});
  }
  Check({TableId::ProgPlay, 0x0003, 6, 8, X, X, X, X, X, X, 0x2000, fmt::kBus2, nullptr});
  Check({TableId::ProgPlay, 0x0C0B, 6, 9, X, X, X, X, X, X, 0x4000, fmt::kBus3, nullptr});
  Check({TableId::ProgPlay, 0x0C10, 6, 8, X, X, X, X, X, X, 0x2000, nullptr, nullptr});
  Check({TableId::ProgPlay, 0x0C00, 5, 23, X, X, X, X, X, X, 0x800, nullptr, nullptr});
  // Tempo is kept in hundredths, so the range is 40.00 to 300.00 and the default 120.00. There is
  // no 3999 for "MIDI" here, unlike in the effect LFO's tempo.
  Check({TableId::ProgPlay, 0x0600, 5, X, X, X, X, 4000, 30000, 12000, X, nullptr, nullptr});
  for (uint32_t id : {0x0016u, 0x0017u, 0x0C15u}) Check({TableId::ProgPlay, id, X, X, X, X, X, X, X, X, 0x10, nullptr, nullptr});
  EXPECT_EQ(Find(TableId::ProgPlay, 0x0903), nullptr);  // a program's effect LFOs have no channel
  // One line per effect type, the same number as in the effect type list.
  EXPECT_EQ(Split(Find(TableId::ProgPlay, 0x0D00)->format, '\n').size(), 194u);
  EXPECT_EQ(Split(Find(TableId::ProgPlay, 0x000C)->format, '\n').size(), 143u);
  EXPECT_EQ(Split(Find(TableId::ProgPlay, 0x0006)->format, '\n').size(), 9u);
  EXPECT_EQ(Split(Find(TableId::ProgPlay, 0x0006)->format, '\n').back(), "JS-Y Lock");
  // Tone adjust: knob slots at 864 + 4(i - 8), switch slots at 896 + 4i.
  for (int i = 0; i < 8; ++i) {
    // A switch slot takes three ids and a knob slot two. The last switch slot starts at 0x0115 and
    // uses ids up to 0x0117, so the knobs begin at 0x0118. In both kinds the value lies two bytes
    // after the parameter choice, as in 896 and 898.
    Check({TableId::ProgPlay, uint32_t(0x0100 + 3 * i), 6, 5, 896 + 4 * i, X, X, X, X, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0102 + 3 * i), 5, 25, 898 + 4 * i, 0, 15, -16383, 16382, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0118 + 2 * i), 6, 5, 864 + 4 * i, X, X, X, X, X, X, nullptr, nullptr});
    Check({TableId::ProgPlay, uint32_t(0x0119 + 2 * i), 5, 25, 866 + 4 * i, 0, 15, -16383, 16382, X, X, nullptr, nullptr});
  }
  // The same number of choices as in the assignment template of the tone adjust tables.
  EXPECT_EQ(Split(Find(TableId::ProgPlay, 0x0100)->format, '\n').size(), 78u);
}

TEST(NamedRows, OscillatorRecord) {
  using T = TableId;
  // The trailing newline is part of the format, and the comparison needs it, although Split would
  // not make an item of it.
  const char* starts = "Off\n1st\n2nd\n3rd\n4th\n5th\n6th\n7th\n8th\n";
  // Offsets here count from the oscillator part, which begins at byte 836 of the program: the
  // pitch envelope at 936 is therefore given as 100. The two oscillator blocks start at 168 and
  // 608, so paired rows such as 0x0302 and 0x1302 are 440 bytes apart, at 170 and 610. In the
  // phase format one raw step is 5 degrees: raw 9 reads "+045", and 37, outside the scale, means
  // random.
  const Fact facts[] = {
      {T::ProgEditPcm, 0x0000, 6, 6, 0, 0, 2, X, X, X, X, "0\tSingle\n1\tDouble\n2\tDrums\n3\tDouble Drums", nullptr},
      {T::ProgEditPcm, 0x0002, 6, X, X, X, X, X, X, X, X, "0\tPoly\n1\tMono", nullptr},
      {T::ProgEditPcm, 0x0005, 6, X, X, X, X, X, X, X, X, "0\tLow\n1\tHigh\n2\tLast", nullptr},
      {T::ProgEditPcm, 0x0007, 6, X, X, X, X, X, X, X, X, "0\tNormal\n1\tUse Legato Offset", nullptr},
      {T::ProgEditPcm, 0x0302, 5, 19, 170, 0, 13, 0, 999, X, X, "%03.0f:Multisample %03.0f,v,v", nullptr},
      {T::ProgEditPcm, 0x1302, 5, 19, 610, 0, 13, 0, 999, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0304, 6, X, 173, 0, 3, X, X, X, X, starts, nullptr},
      {T::ProgEditPcm, 0x0305, X, X, 173, 7, 7, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x1304, 6, X, 613, 0, 3, X, X, X, X, starts, nullptr},
      {T::ProgEditPcm, 0x0301, 6, 13, 169, X, X, X, X, X, X,
       "0\tMono\n1\tStereo\n2\tXL Mono\n3\tXL Stereo\n4\tOpt. Mono\n5\tOpt. Stereo", nullptr},
      {T::ProgEditPcm, 0x0308, 5, 16, 178, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0332, 6, X, X, X, X, X, X, X, X, "0\tLinear\n1\tPower\n2\tLayer", nullptr},
      {T::ProgEditPcm, 0x0700, 6, X, X, X, X, X, X, X, X, "Single\nSerial\nParallel\n24dB(4Pole)", nullptr},
      {T::ProgEditPcm, 0x0800, 6, X, X, X, X, X, X, X, X, "0\tLPF\n1\tHPF\n2\tBPF\n3\tBRF", nullptr},
      {T::ProgEditPcm, 0x0806, 5, X, X, X, X, 0, 99, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0807, 5, X, X, X, X, 0, 99, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0F00, 5, X, X, 0, 6, X, X, 64, X, fmt::kPan, nullptr},
      {T::ProgEditPcm, 0x0B03, 5, 4, X, X, X, -100, 100, X, X, "-100\t-Inf\n100\t+Inf\n%+03.0f,v", nullptr},
      {T::ProgEditPcm, 0x0203, 5, X, X, X, X, X, X, X, X, "-36~36\t-180~180\t%+04.0f,v\n37\tRND", nullptr},
      {T::ProgEditPcm, 0x0404, 5, X, X, X, X, X, X, X, X, "-36~36\t-180~180\t%+04.0f,v\n37\tRND", nullptr},
      {T::ProgEditPcm, 0x1000, 6, X, X, X, X, X, X, X, X,
       "0\tA + B\n1\tAmt A x B\n2\tOffset\n3\tSmoothing\n4\tShape\n5\tQuantize\n6\tGate Control", nullptr},
      {T::ProgEditPcm, 0x100A, 6, X, X, X, X, X, X, X, X, "0\tSymmetric\n1\tAsymmetric", nullptr},
      // The sub-records the envelope and LFO copies address: pitch EG at 936, common LFO at
      // 964, oscillator blocks at 1004 and 1444 with LFO1 +96, LFO2 +124, filter EG +268, amp EG +340.
      {T::ProgEditPcm, 0x0100, X, X, 100, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0200, X, X, 128, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0400, X, X, 264, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0500, X, X, 292, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0A00, X, X, 436, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0D00, X, X, 508, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x1D00, X, X, 948, X, X, X, X, X, X, nullptr, nullptr},
      {T::ProgEditPcm, 0x0602, 5, 25, 338, X, X, -1200, 1200, X, X, nullptr, nullptr},
  };
  for (const Fact& f : facts) Check(f);
  const Row* pan = Find(T::ProgEditPcm, 0x0F00);
  const Row* inst = Find(T::ProgEditPcm, 0x0F05);
  // Pan takes bits 0 to 6 of the byte, and this switch the bit left over.
  EXPECT_EQ(inst->offset, pan->offset);
  EXPECT_EQ(inst->firstBit, 7);
  std::vector<std::string> waves = Split(Find(T::ProgEditPcm, 0x0200)->format, '\n');
  ASSERT_EQ(waves.size(), 18u);
  EXPECT_EQ(waves.front(), "Triangle");
  EXPECT_EQ(waves.back(), "Random6(Continuous)");
}

// The two tables describe the same bytes under different ids. Code that turns a combination's ids
// into a multi's can add a fixed difference within each range, so place, bits, format and flags
// must agree row by row.
TEST(NamedRows, CombinationAndMultiShareTheirLayoutUnderTheIdMap) {
  struct Range { int32_t combi, multi, count; };
  // A range pairs combi + i with multi + i, so 0x2C0F belongs to 0x650F. The last range stops
  // after 11 ids on purpose: the next pair, 0x0B0B and 0x0A0B, shares byte 645 but is a list in
  // one table and a number in the other, as the facts below show.
  const Range map[] = {{0x2C00, 0x6500, 0x34}, {0x3200, 0x6B00, 0x0B}, {0x3500, 0x6E00, 4}, {0x0600, 0x0500, 8},
                       {0x0700, 0x0600, 8}, {0x0106, 0x0003, 10}, {0x0110, 0x000D, 1}, {0x0112, 0x000F, 1},
                       {0x0800, 0x0700, 8}, {0x0900, 0x0800, 14}, {0x0A00, 0x0900, 14}, {0x0B00, 0x0A00, 11}};
  for (const Range& r : map)
    for (int32_t i = 0; i < r.count; ++i) {
      const Row* c = Find(TableId::CombiPlay, r.combi + i);
      const Row* m = Find(TableId::Multi, r.multi + i);
      // Both pointers are used right after this, so a missing row ends the test here.
      ASSERT_TRUE(c && m) << std::hex << r.combi + i << " / " << r.multi + i;
      EXPECT_EQ(c->offset, m->offset) << std::hex << r.combi + i;
      EXPECT_EQ(c->firstBit, m->firstBit);
      EXPECT_STREQ(c->format, m->format);
      EXPECT_EQ(c->flags, m->flags);
    }
  using T = TableId;
  // The multi's tone adjust ids rise by 0x100 per timbre, from 0x2B00 to 0x3A00. Timbre 15 starts
  // at 836 + 112 * 15 = 2516 and its tone adjust part 48 bytes later, so id 0x3A27 lies at 2516 +
  // 48 + 30 = 2594. The CombiTrkTAdj rows count from the start of that part, which is why their
  // first offset is 32 and not 80.
  const Fact facts[] = {
      {T::CombiPlay, 0x2C0F, 6, 7, X, X, X, X, X, X, 0x1000, "0\tL/R\n1\tOff", nullptr},
      {T::CombiPlay, 0x2C2C, 6, X, X, X, X, X, X, X, X, "2\tIFX2\n3\tIFX3\n4\tIFX4\n5\tIFX5", nullptr},
      {T::CombiPlay, 0x2C2D, 6, X, X, X, X, X, X, X, X, "3\tIFX3\n4\tIFX4\n5\tIFX5", nullptr},
      {T::CombiPlay, 0x2C2E, 6, X, X, X, X, X, X, X, X, "4\tIFX4\n5\tIFX5", nullptr},
      {T::CombiPlay, 0x2C23, 6, X, X, X, X, X, X, X, X, fmt::kOutput, nullptr},
      {T::CombiPlay, 0x2C1E, 6, X, X, X, X, X, X, X, X, "0\tOff\n1\t1\n2\t2", nullptr},
      {T::CombiPlay, 0x2C2F, 5, X, X, X, X, 0, 17, X, X, nullptr, nullptr},
      {T::CombiPlay, 0x3206, 8, X, X, X, X, X, X, X, X, "0\tChain Off\n1\tOn", nullptr},
      {T::CombiPlay, 0x3207, 6, X, X, X, X, X, X, X, X, "0\tMFX1 -> MFX2\n1\tMFX2 -> MFX1", nullptr},
      {T::CombiPlay, 0x3204, 5, X, X, X, X, 0, 127, X, X, nullptr, nullptr},
      {T::CombiPlay, 0x010A, 6, X, X, X, X, X, X, X, X, "0\tToggle\n1\tMomentary", nullptr},
      {T::CombiPlay, 0x0110, 6, X, 632, X, X, X, X, X, X, "0\tRT Control\n1\tExternal\n2\tARP", nullptr},
      {T::CombiPlay, 0x0800, 5, X, 792, 0, 15, 4000, 30000, 12000, X, nullptr, nullptr},
      {T::CombiPlay, 0x0604, 5, X, X, X, X, 3999, 30000, X, X, "3999\tMIDI\n4000~30000\t40~300\t%.2f,v", nullptr},
      {T::CombiPlay, 0x0903, 5, X, 804, X, X, 0, 101, X, X, nullptr, nullptr},
      {T::CombiPlay, 0x0A04, 5, X, 817, X, X, 1, 129, X, X, nullptr, nullptr},
      {T::CombiPlay, 0x0B00, 6, X, X, X, X, X, X, X, X, "0\tPreset\n1\tUser", nullptr},
      {T::CombiPlay, 0x0B02, 6, X, 639, 0, 0, X, X, X, X, "0\tStart Immediately\n1\tWait KBD Trigger", nullptr},
      {T::CombiPlay, 0x0B0B, 6, X, 645, X, X, X, X, X, X, nullptr, nullptr},
      {T::CombiPlay, 0xFFFF0000, 4, 28, 0, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0x3B00, 5, X, X, X, X, 0, 15, X, 0x90, "0~15\t1~16\t%.0f,v", nullptr},
      {T::Multi, 0x3B01, 5, X, X, X, X, 4000, 30000, 12000, X, nullptr, nullptr},
      {T::Multi, 0x0A0B, 5, X, 645, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0x0A0C, 5, X, 646, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0xFFFF0005, 4, X, X, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0xFFFF0014, 4, X, X, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0x2B00, 6, 5, 836 + 48 + 32, X, X, X, X, X, X, nullptr, nullptr},
      {T::Multi, 0x3A27, 5, 25, 836 + 112 * 15 + 48 + 30, X, X, X, X, X, X, nullptr, nullptr},
      {T::CombiTrkTAdj, 0x00, 6, 5, 32, X, X, X, X, X, X, nullptr, nullptr},
      {T::CombiTrkTAdj, 0x26, 6, 5, 28, X, X, X, X, X, X, nullptr, nullptr},
  };
  for (const Fact& f : facts) Check(f);
}

// These templates are read by position, so the index of a row matters as much as its contents.
// Moving a row shifts every parameter after it.
TEST(NamedRows, ToneAdjustTemplates) {
  const std::vector<Row>& assign = Table(TableId::ToneAdjustParametersPcmTemplate);
  EXPECT_STREQ(assign[0].caption, "ToneAdjAsgnKnob0");
  EXPECT_EQ(assign[0].ptype, 6);
  EXPECT_EQ(assign[0].atype, 5);
  EXPECT_EQ(Split(assign[0].format, '\n').size(), 78u);
  const std::vector<Row>& common = Table(TableId::ToneAdjustCommonValueTemplate);
  EXPECT_STREQ(common[0].caption, "Off");
  EXPECT_STREQ(common[0].format, "---");
  EXPECT_STREQ(common[19].caption, "Pitch EG Sustain (N/A)");
  // The choice -1 comes before off and on, so the row needs a signed value.
  EXPECT_STREQ(common[25].format, "-1\tPROG\n0\tOff\n1\tOn");
  EXPECT_EQ(common[32].minValue, 2);
  EXPECT_EQ(common[32].maxValue, 6);
  EXPECT_EQ(common[32].defaultValue, 2);
  // The blank before v is part of the expression and is compared as it stands.
  EXPECT_STREQ(common[34].format, "0\tOff\n%.0f, v");
  EXPECT_EQ(common[1].minValue, -99);
  const std::vector<Row>& osc = Table(TableId::ToneAdjustPcmOscValueTemplate);
  EXPECT_EQ(osc[0].minValue, -1200);
  EXPECT_EQ(osc[2].atype, 18);
  // The lower limit -1 lies just outside the multisample numbers, which start at 0.
  EXPECT_EQ(osc[2].minValue, -1);
  EXPECT_EQ(osc[2].maxValue, 16383);
  EXPECT_EQ(osc[3].atype, 15);
  EXPECT_EQ(osc[9].minValue, -10);
  EXPECT_EQ(osc[19].maxValue, 115);
  // Checked for the whole table, so a row added with another storage type is caught here.
  for (const Row& r : osc) EXPECT_TRUE(r.atype == 25 || r.atype == 15 || r.atype == 18);
  EXPECT_STREQ(Table(TableId::ToneAdjustPcmOscCommonValueTemplate)[2].format, "-1\tPROG\n0\tOff\n1\tOn");
}
