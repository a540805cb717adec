/*
 * Builds, on first use, one table that ties parameter ids to the source values they accept, and
 * looks records up in it. Allowed expands ranges into flags, kLists holds the resulting sets, and
 * kUses names the ids that share each set. Build flattens kUses into records whose flags pointers
 * lead into kLists, so that array must live as long as the table; both last for the whole program.
 */
#include "Source/Common/Layers/framework/AMSValidList.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

namespace {

using Flags = std::array<uint8_t, kAMSSourceCount>;

// Each list as its allowed ranges of values.
Flags Allowed(std::initializer_list<std::pair<int, int>> ranges) {
  // All flags start at 0. Both ends of a range count, so {8, 46} allows 8 and 46 but not 47. Ends
  // must stay below kAMSSourceCount, since the index is not checked.
  Flags f{};
  for (const auto& [from, to] : ranges)
    for (int v = from; v <= to; ++v) f[size_t(v)] = 1;
  return f;
}

// ListUse refers to these by position, so a new set belongs at the end.
const Flags kLists[13] = {
    Allowed({{0, 2}, {8, 46}}),
    Allowed({{0, 46}}),
    Allowed({{0, 0}, {11, 46}}),
    Allowed({{0, 0}, {13, 50}}),
    Allowed({{0, 2}, {4, 5}, {8, 8}, {14, 46}}),
    Allowed({{0, 5}, {8, 46}}),
    Allowed({{0, 2}, {8, 8}, {11, 12}, {14, 46}}),
    Allowed({{0, 3}, {5, 5}, {11, 12}, {14, 46}}),
    Allowed({{0, 7}, {9, 46}}),
    Allowed({{0, 4}, {8, 8}, {15, 46}}),
    Allowed({{0, 5}, {7, 46}}),
    Allowed({{0, 0}, {2, 46}}),
    Allowed({{0, 1}, {3, 46}}),
};

struct ListUse {
  int list;
  std::initializer_list<int> ids;
};
const ListUse kUses[] = {
    {0, {0x108, 0x10c, 0x110, 0x607, 0xa09, 0xa0d, 0xa12, 0xa17, 0xd08, 0xd0c, 0xd11, 0xd16, 0x1607, 0x1a09, 0x1a0d,
         0x1a12, 0x1a17, 0x1d08, 0x1d0c, 0x1d11, 0x1d16}},
    {1, {0x118, 0x808, 0x908, 0x804, 0x904, 0xa1c, 0xc03, 0xc06, 0xf01, 0xd1b, 0x1808, 0x1908, 0x1804, 0x1904, 0x1a1c,
         0x1c03, 0x1c06, 0x1f01, 0x1d1b}},
    {2, {0x205, 0x209, 0x20b}},
    {3, {0x208}},
    {4, {0x603, 0x1603}},
    {5, {0x615, 0x617, 0x702, 0x703, 0xc0d, 0xc0f, 0x506, 0x50b, 0x50d, 0x50f, 0x1615, 0x1617, 0x1702, 0x1703, 0x1c0d,
         0x1c0f, 0x1506, 0x150b, 0x150d, 0x150f}},
    {6, {0x701, 0x1701}},
    {7, {0x80b, 0x80d, 0x90b, 0x90d, 0x180b, 0x180d, 0x190b, 0x190d}},
    {8, {0x704, 0x1704}},
    {9, {0xc09, 0x1c09}},
    {10, {0x406, 0x40b, 0x40d, 0x40f, 0x1406, 0x140b, 0x140d, 0x140f}},
    {11, {0x1001, 0x1003, 0x100c, 0x1013, 0x1014, 0x2001, 0x2003, 0x200c, 0x2013, 0x2014}},
    {12, {0x1101, 0x1103, 0x110c, 0x1113, 0x1114, 0x2101, 0x2103, 0x210c, 0x2113, 0x2114}},
};

std::array<AMSValidListRecord, kAMSValidListCount> Build() {
  // The ids in kUses add up to exactly 108. Adding one means raising kAMSValidListCount too,
  // because ids beyond the table's size are not stored.
  std::array<AMSValidListRecord, kAMSValidListCount> table{};
  size_t n = 0;
  for (const ListUse& use : kUses)
    for (int id : use.ids)
      if (n < table.size()) table[n++] = {3, id, kLists[use.list].data()};
  return table;
}

}  // namespace

const std::array<AMSValidListRecord, kAMSValidListCount>& TABLE_ValidList() {
  static const std::array<AMSValidListRecord, kAMSValidListCount> table = Build();
  return table;
}

const AMSValidListRecord* GetAMSSRCList(int mode, int paramId) {
  if (mode != 3) return nullptr;
  for (const AMSValidListRecord& r : TABLE_ValidList())
    if (r.paramId == paramId) return &r;
  return nullptr;
}
