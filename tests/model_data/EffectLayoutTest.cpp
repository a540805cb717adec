// The effect tables as the effect-editing page lays them out: layout rows hold no value, frames
// carry counts the page can use, and every table shows its title and its parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "model/ParamTable.h"
#include "model/Tables.h"
#include "model/data/Formats.h"
#include "model/data/TableRegistry.h"

using namespace Q52230;
using namespace Q52230::data;

namespace {

bool IsSpacing(const Row& row) { return row.ptype == PTYPE_NONE && std::strcmp(row.caption, "") == 0; }
bool IsNextLine(const Row& row) { return row.ptype == PTYPE_NONE && std::strcmp(row.caption, "\n") == 0; }

struct Totals {
  unsigned rows = 0, parameters = 0, spacings = 0, lineBreaks = 0, frames = 0;
};

}  // namespace

TEST(EffectLayout, LayoutRowsHoldNoValueAndFramesFitTheirTables) {
  Totals totals;
  for (int type = 0; type < kNumEffectTypes; ++type) {
    SCOPED_TRACE("effect " + std::to_string(type));
    const std::vector<Row>& rows = EffectTable(type);
    // The run-time form is what sections and pages read.
    CParamTable runtime(TABLEARRAY_FX[type], 0);
    ASSERT_EQ(runtime.GetCount(), rows.size());
    bool titled = false;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& row = rows[i];
      const PARAMDESC& shown = *runtime.GetAt(static_cast<uint32_t>(i));
      ++totals.rows;
      if (row.pid != -1) ++totals.parameters;
      if (IsSpacing(row) || IsNextLine(row)) {
        ++(IsSpacing(row) ? totals.spacings : totals.lineBreaks);
        EXPECT_EQ(row.pid, -1) << "layout row " << i;
        EXPECT_EQ(shown.pid, -1) << "layout row " << i;
        EXPECT_EQ(shown.accessor, nullptr) << "layout row " << i;
        continue;
      }
      if (row.pid >= 0) {
        // A parameter's bytes lie inside the slot's 64-byte block.
        const unsigned bytes = row.atype == aU16 || row.atype == aS16 ? 2u : 1u;
        EXPECT_LE(row.offset + bytes, static_cast<unsigned>(kEffectBlockSize)) << "row " << i;
        EXPECT_LT(row.pid, 64) << "row " << i;
      }
      if (row.ptype == PTYPE_NONE || row.ptype == PTYPE_TITLE) titled = titled || row.caption[0] != '\0';
      if (row.ptype != PTYPE_FRAME) continue;
      ++totals.frames;
      EXPECT_EQ(row.pid, -1) << "frame " << i;
      EXPECT_GE(row.minValue, 1) << "frame " << i;
      EXPECT_LE(row.minValue, 4) << "frame " << i;
      EXPECT_GE(row.maxValue, 1) << "frame " << i;
      EXPECT_LE(row.maxValue, 11) << "frame " << i;
      EXPECT_EQ(row.flags & ~7u, 0u) << "frame " << i << " uses flag bits beyond 0 to 2";
      // A frame encloses rows that follow it.
      EXPECT_LE(static_cast<size_t>(row.maxValue), rows.size() - i - 1) << "frame " << i << " reaches past the table";
    }
    EXPECT_TRUE(titled) << "no title row";
    EXPECT_EQ(rows.empty() ? -1 : rows.front().ptype, PTYPE_FRAME) << "a table opens with its frame";
  }
  // The instrument's effect pages lay out 7,300 rows, 3,571 of them parameters.
  EXPECT_EQ(totals.rows, 7300u);
  EXPECT_EQ(totals.parameters, 3571u);
  RecordProperty("rows", static_cast<int>(totals.rows));
  RecordProperty("parameters", static_cast<int>(totals.parameters));
  RecordProperty("spacings", static_cast<int>(totals.spacings));
  RecordProperty("lineBreaks", static_cast<int>(totals.lineBreaks));
  RecordProperty("frames", static_cast<int>(totals.frames));
  std::printf("effect tables: %u rows, %u parameters, %u spacings, %u line breaks, %u frames\n", totals.rows,
              totals.parameters, totals.spacings, totals.lineBreaks, totals.frames);
}
