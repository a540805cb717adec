// The effect tables' rows that the effect section and the effect pages rely on.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "FormatCheck.h"
#include "model/data/Formats.h"
#include "model/data/InitRecords.h"
#include "model/data/TableRegistry.h"
#include "model/TimeOverTable.h"

using namespace Q52230;
using namespace Q52230::data;
using zemra_test::Split;

namespace {
// Linear search by parameter id. The result points into the table EffectTable returns, so that
// table has to outlive the pointer. An absent id gives nullptr, and many calls below dereference
// the result at once, so they rely on the id being there.
const Row* Sub(int type, int sub) {
  for (const Row& row : EffectTable(type))
    if (row.pid == sub) return &row;
  return nullptr;
}
}  // namespace

TEST(EffectTables, TypeListNamesEveryType) {
  std::vector<std::string> names = Split(EffectTypeList(), '\n');
  // An assertion, not an expectation, because the lines below index up to 193. A name's position
  // in the list equals the three-digit number it starts with.
  ASSERT_EQ(names.size(), 194u);
  EXPECT_EQ(names[0], "000:No Effect");
  EXPECT_EQ(names[1], "001:Stereo Dyna Compressor");
  EXPECT_EQ(names[8], "008:Stereo Graphic 7EQ");
  EXPECT_EQ(names[78], "078:L/C/R BPM Delay");
  EXPECT_EQ(names[171], "171:Mt.BPM Dly // Mt.BPM Dly");
  EXPECT_EQ(names[193], "193:Early Reflections Hi Dens");
}

// Rows are checked by position, because boxes, headings and column breaks are rows of the same
// table as the parameters and take effect by their order.
TEST(EffectTables, StereoCompressorLayout) {
  const std::vector<Row>& rows = EffectTable(1);
  ASSERT_EQ(rows.size(), 24u);
  EXPECT_EQ(rows[0].ptype, kFrame);
  EXPECT_EQ(rows[0].minValue, 3);
  EXPECT_EQ(rows[0].maxValue, 1);
  EXPECT_STREQ(rows[1].caption, "Stereo Compressor");
  EXPECT_EQ(rows[2].ptype, kFrame);
  EXPECT_EQ(rows[2].maxValue, 9) << "the first column's box holds its nine parameters";
  EXPECT_EQ(rows[2].flags, 0x5u);
  EXPECT_STREQ(rows[3].caption, "Envelope Select");
  EXPECT_STREQ(rows[3].format, "L/R Mix\nL/R Individually");
  for (int r : {4, 5}) {
    EXPECT_EQ(rows[size_t(r)].atype, aU16);
    EXPECT_EQ(rows[size_t(r)].minValue, 1);
    EXPECT_EQ(rows[size_t(r)].maxValue, 100);
  }
  EXPECT_STREQ(rows[6].caption, "EQ Trim");
  EXPECT_STREQ(rows[7].caption, "Pre LEQ Fc");
  const Row* gain = &rows[8];
  EXPECT_STREQ(gain->caption, "Pre LEQ Gain");
  EXPECT_EQ(gain->ptype, kNumFx);
  // Raw -30 to 30 is shown as -15 to 15, so one raw step is half a decibel: raw 7 reads "+3.5".
  EXPECT_STREQ(gain->format, "-30~30\t-15~15\t%+.1f,v");
  EXPECT_STREQ(gain->unit, "dB");
  EXPECT_STREQ(rows[12].caption, "\n") << "the output module starts the second column";
  EXPECT_STREQ(rows[13].caption, "") << "below the header box, which spans three columns";
  EXPECT_EQ(rows[14].ptype, kFrame);
  EXPECT_STREQ(rows[15].caption, "Output");
  EXPECT_STREQ(rows[16].caption, "Wet/Dry");
  // Two expressions fill one text: raw 30 reads "30:70", from v and 100-v. The ends 0 and 100 have
  // labels of their own.
  EXPECT_STREQ(rows[16].format, "0\tDry\n1~99\t%2.0f:%2.0f,v,100-v\n100\tWet");
  EXPECT_STREQ(rows[17].caption, "Source");
  EXPECT_STREQ(rows[18].caption, "Amount");
  for (size_t r = 19; r < rows.size(); ++r) EXPECT_STREQ(rows[r].caption, "") << "the layout rows left over, at the end";
}

TEST(EffectTables, TempoDelaysPlaceTheirTimeRowsWhereTheSectionReadsThem) {
  // Each tap lists the id of its base note row, then of its multiplier row, then, where there is
  // one, of an offset row from -250 to 250. The indicators are the ids of the "Time Over?" rows.
  struct Case { int type, bpm; std::vector<std::vector<int>> taps; std::vector<int> indicators; };
  // Type 171 appears twice because it chains two tempo delays, one with its tempo at id 10 and the
  // other at id 18.
  const Case cases[] = {
      {63, 15, {{16, 17}}, {18}}, {78, 0, {{2, 3}, {5, 6}, {8, 9}}, {11}}, {79, 0, {{2, 3, 4}, {6, 7, 8}}, {5, 9}},
      {80, 17, {{18, 20}, {19, 21}}, {0, 1}}, {81, 26, {{27, 29}, {28, 30}}, {12, 13}},
      {82, 23, {{24, 26}, {25, 27}}, {0, 1}}, {83, 1, {{2, 3}}, {30}}, {135, 22, {{23, 24}, {25, 26}}, {31, 32}},
      {143, 15, {{16, 17}, {18, 19}}, {24, 25}}, {150, 15, {{16, 17}, {18, 19}}, {24, 25}},
      {170, 15, {{16, 17}, {18, 19}}, {24, 25}}, {156, 14, {{15, 16}, {17, 18}}, {23, 24}},
      {161, 23, {{24, 25}, {26, 27}}, {32, 33}}, {165, 17, {{18, 19}, {20, 21}}, {26, 27}},
      {168, 17, {{18, 19}, {20, 21}}, {26, 27}}, {171, 10, {{11, 12}, {13, 14}}, {27, 28}},
      {171, 18, {{19, 20}, {21, 22}}, {30, 31}}, {186, 18, {{19, 21}, {20, 22}}, {9, 10}},
      {190, 12, {{13, 14}}, {16}}, {191, 0, {{2, 3}, {5, 6}, {8, 9}}, {11}}, {192, 0, {{2, 3, 4}, {6, 7, 8}}, {5, 9}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    const Row* bpm = Sub(c.type, c.bpm);
    ASSERT_NE(bpm, nullptr);
    EXPECT_STREQ(bpm->format, fmt::kBpm);
    // The lowest tempo value, 3999, lies one below 4000, which stands for 40.00. It is the raw
    // value for "MIDI".
    EXPECT_EQ(bpm->minValue, 3999);
    for (const std::vector<int>& tap : c.taps) {
      EXPECT_STREQ(Sub(c.type, tap[0])->format, fmt::kBaseNote);
      EXPECT_EQ(Split(Sub(c.type, tap[0])->format, '\n').size(), 10u);
      EXPECT_EQ(Sub(c.type, tap[1])->minValue, 1);
      EXPECT_EQ(Sub(c.type, tap[1])->maxValue, 32);
      // Types 79 and 192 are the ones whose taps carry a third id.
      if (tap.size() > 2) {
        EXPECT_EQ(Sub(c.type, tap[2])->minValue, -250);
        EXPECT_EQ(Sub(c.type, tap[2])->maxValue, 250);
      }
    }
    for (int i : c.indicators) {
      EXPECT_TRUE(std::string(Sub(c.type, i)->caption).ends_with("Time Over?>")) << Sub(c.type, i)->caption;
      EXPECT_STREQ(Sub(c.type, i)->format, "----\nOVER!");
    }
  }
}

// A tempo delay's rows share one group: no two of its parameters carry the same caption.
TEST(EffectTables, TempoDelaysNameEveryRowApart) {
  // Types without a time-over rule are no tempo delays and are passed over.
  for (int type = 0; type < 194; ++type) {
    if (!FindTimeOverRule(unsigned(type))) continue;
    SCOPED_TRACE("type " + std::to_string(type));
    std::set<std::string> seen;
    for (const Row& row : EffectTable(type))
      if (row.pid >= 0 && row.caption && *row.caption) {
        // insert reports false in second when the caption is already in the set. Layout rows, with
        // a negative id, and rows without a caption were filtered out, since those may repeat.
        EXPECT_TRUE(seen.insert(row.caption).second) << "\"" << row.caption << "\" twice";
      }
  }
}

TEST(EffectTables, GraphicEqAndAutoReverse) {
  EXPECT_EQ(Split(Sub(8, 0)->format, '\n').size(), 12u);
  // The entries count from 1 and the index from 0, so entry 7 sits at index 6.
  EXPECT_EQ(Split(Sub(8, 0)->format, '\n')[6], "7:Low");
  for (int band = 2; band <= 8; ++band) EXPECT_STREQ(Sub(8, band)->unit, "dB");
  EXPECT_STREQ(Sub(76, 0)->caption, "Rec Mode");
  EXPECT_STREQ(Sub(76, 0)->format, "Single\nMulti");
  EXPECT_STREQ(Sub(76, 8)->caption, "Reverse Time");
  EXPECT_EQ(Sub(76, 8)->maxValue, 354);
}

TEST(EffectTables, ChainedTypesShowBothModules) {
  const std::vector<Row>& rows = EffectTable(103);
  EXPECT_EQ(rows[1].ptype, kTitle);
  EXPECT_STREQ(rows[1].caption, "Compressor - Parametric 4-Band EQ");
  std::set<std::string> captions;
  for (const Row& row : rows)
    if (row.ptype == kCaption) captions.insert(row.caption);
  // Collecting into a set means a module heading repeated in a later column counts once, so
  // exactly the two module names must remain.
  EXPECT_EQ(captions, (std::set<std::string>{"Compressor", "Parametric 4-Band EQ"}));
  // Every type names its effect, and every parameter id stays in 0 to 63.
  for (int type = 1; type < kNumEffectTypes; ++type)
    for (const Row& row : EffectTable(type)) {
      // Layout rows have negative ids and pass this bound as well. The caption check applies just
      // to real parameters.
      EXPECT_LT(row.pid, 64);
      if (row.pid >= 0) {
        EXPECT_STRNE(row.caption, "");
      }
    }
}

// Each column of a chained type's page starts under a heading: the second module's own (a tempo delay's too), and
// the module's again where one goes on into the next column.
TEST(EffectTables, ChainedTypesHeadEveryColumn) {
  int chained = 0;
  for (int type = 1; type < kNumEffectTypes; ++type) {
    const std::vector<Row>& rows = EffectTable(type);
    // A title as the second row marks a chained type. Types with fewer than two rows or another
    // second row are left out.
    if (rows.size() < 2 || rows[1].ptype != kTitle) continue;
    ++chained;
    SCOPED_TRACE(std::string("type ") + std::to_string(type) + " " + rows[1].caption);
    int captions = 0;
    bool columnStart = true;
    for (size_t i = 2; i < rows.size(); ++i) {
      const Row& row = rows[i];
      // A row with id -1 and the caption "\n" is a column break, so the next row that counts must
      // be a heading.
      if (row.pid == -1 && row.caption && std::string(row.caption) == "\n") {
        columnStart = true;
        continue;
      }
      captions += row.ptype == kCaption;
      // Boxes and blank layout rows leave columnStart set, so a frame may stand between the break
      // and the heading.
      if (row.ptype != kCaption && row.pid < 0) continue;
      if (columnStart) {
        EXPECT_EQ(row.ptype, kCaption) << "column starts with \"" << row.caption << "\"";
      }
      columnStart = false;
    }
    EXPECT_GE(captions, 2);
  }
  // Without this lower bound the test would pass with nothing checked if no table had its title in
  // the second row.
  EXPECT_GT(chained, 40);
}

TEST(EffectTables, InitialBlocksFollowTheirTables) {
  // The block of type 79 holds the defaults of its rows, for example a tempo of "MIDI".
  const uint8_t* block = EffectInitBlocks() + 79 * kEffectBlockSize;
  const Row* bpm = Sub(79, 0);
  // The value is stored low byte first: 3999 is 0x0F9F, so the bytes are 0x9F and 0x0F. The shift
  // binds tighter than the bitwise or.
  EXPECT_EQ(block[bpm->offset] | block[bpm->offset + 1] << 8, 3999);
  // Block 0 belongs to "No Effect", so all its bytes must be zero.
  const uint8_t* none = EffectInitBlocks();
  for (int i = 0; i < kEffectBlockSize; ++i) EXPECT_EQ(none[i], 0);
}
