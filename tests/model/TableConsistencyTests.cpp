// Checks every static table against the layout rules, whatever data it holds.
#include <gtest/gtest.h>

#include <set>

#include "model/ParamTable.h"
#include "model/TableData.h"
#include "model/Tables.h"
#include "TraceCapture.h"

using namespace Q52230;

TEST(TableConsistency, EveryRowFitsItsRecord) {
  for (const TableListEntry& t : AllTables()) {
    ASSERT_NE(t.table->entries, nullptr) << t.name;
    if (t.recordSize == 0) continue;
    for (uint32_t i = 0; i < t.table->count; ++i) {
      const PARAMDESC& row = t.table->entries[i];
      if (row.flags & (PFLAG_OWNBUFFER | PFLAG_OWNBUFFER2)) continue;
      // The end may equal recordSize: in a 4-byte record a 2-byte field fits at offset 2 but not
      // at 3.
      EXPECT_LE(row.offset + TableData::FieldSize(row), t.recordSize) << t.name << " row " << i;
    }
  }
}

TEST(TableConsistency, EveryTableBuildsWithoutWarningsAndEveryValueRowResolves) {
  for (const TableListEntry& t : AllTables()) {
    // Must exist before GetInstance, so that its hook catches messages sent while the table is
    // built. Its constructor also clears the text, so one table's warnings are not charged to the
    // next.
    TraceCapture trace;
    CParamTable* table = CParamTable::GetInstance(*t.table, 0);
    EXPECT_EQ(TraceCapture::Text(), "") << t.name;
    for (uint32_t i = 0; i < table->GetCount(); ++i) {
      const PARAMDESC* row = table->GetAt(i);
      if (row->ptype < PTYPE_TEXT || row->ptype > PTYPE_NUMBER3) continue;
      EXPECT_NE(row->accessor, nullptr) << t.name << " row " << i;
      EXPECT_NE(row->converter, nullptr) << t.name << " row " << i;
      // A pid of -1 marks a row without an id, so there is nothing to look up.
      if (row->pid != -1) {
        EXPECT_GE(table->PIDToIndex(row->pid), 0) << t.name << " row " << i;
      }
    }
  }
}

TEST(TableConsistency, AutomationTableHasSixteenRows) {
  EXPECT_EQ(TABLEDESC_AUTOMATION.count, 16u);
  // The unsigned cast keeps the comparison right for an id whose top bit is set.
  EXPECT_EQ(static_cast<uint32_t>(TABLEDESC_AUTOMATION.entries[15].pid), 0xA000000Fu);
}
