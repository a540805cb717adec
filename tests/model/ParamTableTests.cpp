/*
 * Checks how CParamTable turns a static list of parameter rows into a ready table and shares it
 * between callers. The tests build rows, ask GetInstance for the table of those rows and a model
 * id, and then read completed rows by index or look them up by id. Completing a row sets its
 * limits, reset value, accessor and converter. A separate helper picks the part of a format text
 * that belongs to one model id.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <thread>
#include <vector>

#include "model/ParamTable.h"
#include "model/StringConverter.h"
#include "TraceCapture.h"

using namespace Q52230;

namespace {

// Rows made here live for the process: the pools key tables by their address.
const TABLEDESC& Table(std::initializer_list<PARAMDESC> rows) {
  // Adding at the end of a deque leaves references to existing elements valid, so tables returned
  // earlier and the row pointers in them survive later calls.
  static std::deque<std::vector<PARAMDESC>> keep;
  static std::deque<TABLEDESC> tables;
  keep.emplace_back(rows);
  tables.push_back({keep.back().data(), static_cast<uint32_t>(keep.back().size())});
  return tables.back();
}

}  // namespace

TEST(ParamTable, FormatVariantsByModelId) {
  // Form feeds separate alternating model ids and texts, and an id may be decimal or hexadecimal.
  // Id 6 matches neither pair and yields an empty text with a warning.
  const char* format = "5\fOff\nOn\f0x7\fLow\nHigh";
  EXPECT_EQ(CParamTable::extractformatforpmid(format, 5), "Off\nOn");
  EXPECT_EQ(CParamTable::extractformatforpmid(format, 7), "Low\nHigh");
  {
    TraceCapture trace;
    EXPECT_EQ(CParamTable::extractformatforpmid(format, 6), "");
    EXPECT_EQ(TraceCapture::Text(), std::string("CParamTable: WARNING - format not found for PMID(6), ") + format + "\n");
  }
  TraceCapture trace;
  // Without a form feed there are no variants: the whole text applies to the id asked for, and
  // neither it nor an empty text may cause a warning.
  EXPECT_EQ(CParamTable::extractformatforpmid("%.0f,v", 9), "%.0f,v");
  EXPECT_EQ(CParamTable::extractformatforpmid("", 9), "");
  EXPECT_EQ(TraceCapture::Text(), "");
}

TEST(ParamTable, SetupCompletesRowsAndIndexesIds) {
  const TABLEDESC& t = Table({
      {.pid = 7, .ptype = PTYPE_NONE, .atype = ATYPE_UBF8},
      {.pid = 1, .ptype = PTYPE_SWITCH, .atype = ATYPE_UBF8, .defaultValue = 1, .format = "0\tOff\n1\tOn"},
      {.pid = 2, .ptype = PTYPE_NUMBER, .atype = ATYPE_SBF8, .minValue = -1, .maxValue = 119,
       .format = "-1\tOff\n\tCC#%03.0f,v"},
      {.pid = 1, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = 3, .maxValue = 9, .format = "%.0f,v"},
      {.pid = 4, .ptype = PTYPE_TEXT, .atype = ATYPE_STR24, .maxValue = 5},
      {.pid = 5, .ptype = PTYPE_NUMBER, .atype = ATYPE_NONE, .maxValue = 5, .format = "%.0f,v"},
  });
  CParamTable* table = CParamTable::GetInstance(t, 0);
  ASSERT_EQ(table->GetCount(), 6u);
  const PARAMDESC* layout = table->GetAt(0);
  // The PTYPE_NONE row gives up its id 7 for -1 but keeps its place, so the indexes of the rows
  // after it do not shift.
  EXPECT_EQ(layout->pid, -1);
  EXPECT_TRUE(layout->flags & PFLAG_READONLY);
  EXPECT_EQ(table->PIDToIndex(7), -1);
  EXPECT_EQ(table->GetAt(1)->maxValue, 1) << "a list's limits come from its items";
  EXPECT_EQ(table->GetAt(1)->resetValue, 1);
  // This format joins one fixed item, -1 as Off, with a pattern for the other values. The limits
  // written in the row stay, unlike those of the pure list above.
  EXPECT_EQ(table->GetAt(2)->minValue, -1);
  EXPECT_EQ(table->GetAt(2)->maxValue, 119);
  // Rows 1 and 3 both use id 1. Lookup by id finds row 3, while row 1 can still be read by its
  // index.
  EXPECT_EQ(table->PIDToIndex(1), 3) << "the later row wins";
  EXPECT_EQ(table->GetAt(4)->maxValue, 0) << "a text's range is 0 to 0";
  EXPECT_EQ(table->PIDToIndex(5), -1) << "no accessor kind: not indexed";
  EXPECT_EQ(table->IndexToPID(2), 2);
  EXPECT_EQ(table->IndexToPID(6), -1);
  EXPECT_EQ(table->GetAt(6), nullptr);
  EXPECT_NE(table->GetAt(1)->accessor, nullptr);
  EXPECT_NE(table->GetAt(1)->converter, nullptr);
}

TEST(ParamTable, OneInstancePerTableAndModel) {
  const TABLEDESC& t = Table({{.pid = 0, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .maxValue = 9, .format = "%.0f,v"}});
  CParamTable* a = CParamTable::GetInstance(t, 0);
  EXPECT_EQ(CParamTable::GetInstance(t, 0), a);
  EXPECT_NE(CParamTable::GetInstance(t, 1), a);
}

TEST(ParamTable, TwoThreadsAskingAtOnceGetOneTable) {
  std::vector<PARAMDESC> rows;
  for (int i = 0; i < 2000; ++i)
    rows.push_back({.pid = i, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = static_cast<uint32_t>(i),
                    .maxValue = 100 + i % 50, .format = "%.0f,v"});
  // Static because the pooled table outlives this test: a local's address could be reused by other
  // rows, which would then find this table.
  static const std::vector<PARAMDESC> keep = rows;
  static const TABLEDESC t{keep.data(), static_cast<uint32_t>(keep.size())};
  std::atomic<bool> go{false};
  CParamTable* seen[4] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      while (!go) std::this_thread::yield();
      seen[i] = CParamTable::GetInstance(t, 3);
    });
  go = true;
  for (auto& th : threads) th.join();
  for (CParamTable* p : seen) EXPECT_EQ(p, seen[0]);
  // The last row has 100 + 1999 % 50 = 149, which shows that the shared table was completed to its
  // end.
  EXPECT_EQ(seen[0]->GetAt(1999)->maxValue, 149);
}
