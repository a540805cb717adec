// Every parameter id that the model's descriptions and the page forms name is a row of its
// section's table.
#include <gtest/gtest.h>

#include <vector>

#include "FormatCheck.h"
#include "model/data/TableRegistry.h"

using namespace Q52230;
using namespace Q52230::data;

namespace {

// The first row carrying the id decides the answer. If its ptype or atype is zero the id counts as
// missing, even when a later row with the same id is complete.
bool Resolves(TableId table, int32_t pid) {
  for (const Row& row : Table(table))
    if (row.pid == pid) return row.ptype != 0 && row.atype != 0;
  return false;
}

// Both ends belong to the span, so a single id is written with first equal to last.
struct Span { uint32_t first, last; };

// An empty span, with first above last, passes without a check. The last id plus the step must
// stay below 2^32, or the unsigned counter wraps and the loop does not end. Ids are compared as
// int32_t, so 0xFFFF0000 looks for a row whose pid is -65536.
void ExpectAll(TableId table, std::initializer_list<Span> spans, uint32_t step = 1) {
  for (const Span& s : spans)
    for (uint32_t id = s.first; id <= s.last; id += step)
      EXPECT_TRUE(Resolves(table, int32_t(id))) << Info(table).name << " lacks 0x" << std::hex << id;
}

// The program parameter ids of the macro-knob assign list: the common groups, then the
// oscillator 1 groups, and the same groups + 0x1000 for oscillator 2.
std::vector<uint32_t> AssignListIds() {
  std::vector<uint32_t> ids;
  auto add = [&](uint32_t first, uint32_t last) { for (uint32_t id = first; id <= last; ++id) ids.push_back(id); };
  add(0x0000, 0x0015);
  add(0x0100, 0x0119);
  add(0x0200, 0x020F);
  // These two groups are already 0x1000 apart and are listed by hand. They fall outside the
  // oscillator spans, which run up to 0x1114 and, once shifted, from 0x1300 to 0x2114, so no id
  // enters the list twice.
  add(0x1200, 0x1206);
  add(0x2200, 0x2206);
  const Span osc[] = {{0x0300, 0x0348}, {0x0400, 0x0413}, {0x0500, 0x0513}, {0x0600, 0x0618}, {0x0700, 0x0704},
                      {0x0800, 0x081A}, {0x0900, 0x091A}, {0x0A00, 0x0A21}, {0x0B00, 0x0B06}, {0x0C00, 0x0C10},
                      {0x0D00, 0x0D20}, {0x0E00, 0x0E06}, {0x0F00, 0x0F05}, {0x1000, 0x1014}, {0x1100, 0x1114}};
  for (uint32_t o : {0u, 0x1000u})
    for (const Span& s : osc) add(s.first + o, s.last + o);
  return ids;
}

}  // namespace

TEST(PartIds, OscillatorTableHoldsTheWholeAssignList) {
  std::vector<uint32_t> ids = AssignListIds();
  // The five common groups give 22 + 26 + 16 + 7 + 7 = 78 ids and the oscillator spans give 343,
  // so 78 + 2 * 343 = 764. This guards the list itself, since a span lost from it would otherwise
  // just mean fewer checks.
  EXPECT_EQ(ids.size(), 764u);
  for (uint32_t id : ids) EXPECT_TRUE(Resolves(TableId::ProgEditPcm, int32_t(id))) << std::hex << id;
  EXPECT_TRUE(Resolves(TableId::ProgEditPcm, int32_t(0xFFFF0000)));
}

TEST(PartIds, ModulationSourceSelectorsOfferTheSourceList) {
  const uint32_t ams[] = {0x108, 0x10c, 0x110, 0x607, 0xa09, 0xa0d, 0xa12, 0xa17, 0xd08, 0xd0c, 0xd11, 0xd16,
      0x118, 0x808, 0x908, 0x804, 0x904, 0xa1c, 0xc03, 0xc06, 0xf01, 0xd1b, 0x205, 0x209, 0x20b, 0x208, 0x603,
      0x615, 0x617, 0x702, 0x703, 0xc0d, 0xc0f, 0x506, 0x50b, 0x50d, 0x50f, 0x701, 0x80b, 0x80d, 0x90b, 0x90d,
      0x704, 0xc09, 0x406, 0x40b, 0x40d, 0x40f, 0x1001, 0x1003, 0x100c, 0x1013, 0x1014, 0x1101, 0x1103, 0x110c,
      0x1113, 0x1114};
  // Counts matched rows, because an id without a row would pass through the loops below in
  // silence.
  int count = 0;
  for (uint32_t id : ams)
    for (uint32_t o : {0u, 0x1000u}) {
      // Without this skip 0x108 would also be looked up as 0x1108, which lies in the oscillator 1
      // group that starts at 0x1100.
      if (id < 0x300 && o) continue;  // common groups exist once
      for (const Row& row : Table(TableId::ProgEditPcm))
        if (row.pid == int32_t(id + o)) {
          ++count;
          EXPECT_EQ(row.ptype, kList) << std::hex << id + o;
          // A list format holds one item per line, so 51 pieces mean 51 selectable sources.
          EXPECT_EQ(zemra_test::Split(row.format, '\n').size(), 51u) << std::hex << id + o;
        }
    }
  // Of the 58 ids 8 lie below 0x300 and count once, the other 50 count twice: 8 + 100 = 108. A
  // missing row lowers the sum and a doubled one raises it.
  EXPECT_EQ(count, 108);
}

TEST(PartIds, ProgramPlayIds) {
  // The spans step over 0x0903 and 0x0A03. Ids left out of a span are not tested for absence, here
  // or in the other calls.
  ExpectAll(TableId::ProgPlay, {{0x0000, 0x0019}, {0x0100, 0x0127}, {0x0600, 0x0605}, {0x0700, 0x070D},
                                {0x0800, 0x0805}, {0x0900, 0x0902}, {0x0904, 0x0907}, {0x0A00, 0x0A02},
                                {0x0A04, 0x0A07}, {0x0B00, 0x0B0A}, {0x0C00, 0x0C15}, {0x0D00, 0x0D2E},
                                {0x1300, 0x1308}, {0x1600, 0x1602}, {0xFFFF0000, 0xFFFF0000},
                                {0xFFFF0003, 0xFFFF0007}});
  ExpectAll(TableId::ProgEdit, {{0xFFFF0000, 0xFFFF0000}});
}

TEST(PartIds, CombinationAndMultiIds) {
  ExpectAll(TableId::CombiPlay, {{0x2C00, 0x2C33}, {0x3200, 0x320A}, {0x3500, 0x3503}, {0x0600, 0x0607},
                                 {0x0700, 0x0707}, {0x0100, 0x0113}, {0x0800, 0x0807}, {0x0900, 0x090D},
                                 {0x0A00, 0x0A0D}, {0x0B00, 0x0B0B}, {0xFFFF0000, 0xFFFF0000}});
  ExpectAll(TableId::CombiEdit, {{0xFFFF0000, 0xFFFF0000}});
  ExpectAll(TableId::Multi, {{0x6500, 0x6533}, {0x6B00, 0x6B0A}, {0x6E00, 0x6E03}, {0x0500, 0x0507},
                             {0x0600, 0x0607}, {0x0003, 0x000F}, {0x0700, 0x0707}, {0x0800, 0x080D},
                             {0x0900, 0x090D}, {0x0A00, 0x0A0C}, {0x3B00, 0x3B01}, {0xFFFF0000, 0xFFFF0000},
                             {0xFFFF0005, 0xFFFF0014}});
  // Each of the 16 blocks holds 40 ids. The last one starts at 0x3A00, just before the separate
  // group at 0x3B00 above.
  for (uint32_t t = 0; t < 16; ++t) ExpectAll(TableId::Multi, {{0x2B00 + 0x100 * t, 0x2B27 + 0x100 * t}});
  ExpectAll(TableId::CombiPlayTrk, {{0x00, 0x42}});
  ExpectAll(TableId::MultiTrk, {{0x00, 0x28}, {0x2A, 0x42}});
  ExpectAll(TableId::CombiEditTrk, {{0x00, 0x2C}, {0x39, 0x42}});
  ExpectAll(TableId::CombiTrkTAdj, {{0x00, 0x27}});
  ExpectAll(TableId::MultiTrkExt, {{0x00, 0x01}});
}

TEST(PartIds, GlobalIds) {
  ExpectAll(TableId::Global, {{0x80000100, 0x80000109}, {0x8000010B, 0x8000010C}, {0x80000200, 0x80000200},
                              {0x80000202, 0x80000209}, {0x80000400, 0x80000408}, {0x8000040A, 0x8000040B},
                              {0x8000040D, 0x80000415}, {0x8000051D, 0x80000521}, {0x81000000, 0x810000BF},
                              {0x81000100, 0x81000183}, {0x90000000, 0x90000011}, {0x90000020, 0x900000AF},
                              {0x90000100, 0x90000111}, {0x90000120, 0x900001AF}, {0x88000000, 0x88000000},
                              {0x7300, 0x7302}, {0x7306, 0x7309}, {0x730F, 0x7311}, {0x7313, 0x7314}});
  // Shows that the gap between 0x7302 and 0x7306 is real for this id: it has no row, or one with a
  // zero kind.
  EXPECT_FALSE(Resolves(TableId::Global, 0x7303));
}

TEST(PartIds, ArrayAndOptionIds) {
  // The low byte runs from 1 to 169 in each block, so k = 127 covers 0x7F01 to 0x7FA9. That makes
  // 128 * 169 = 21632 ids, each found by a scan from the start of the table.
  for (uint32_t k = 0; k < 128; ++k) ExpectAll(TableId::DrumKit, {{(k << 8) + 1, (k << 8) + 169}});
  ExpectAll(TableId::DrumKit, {{0xFFFF0000, 0xFFFF0000}});
  ExpectAll(TableId::ArpPattern, {{0x00, 0x05}, {0x16, 0x16}, {0xFFFF0000, 0xFFFF0000}});
  for (uint32_t n = 0; n < 12; ++n) ExpectAll(TableId::ArpPattern, {{0x05 + 0x100 * n, 0x05 + 0x100 * n}});
  // These 16 ids per block begin right after the 0x05 of the line above, which exists for 12
  // blocks while these exist for 48.
  for (uint32_t s = 0; s < 48; ++s) ExpectAll(TableId::ArpPattern, {{0x06 + 0x100 * s, 0x15 + 0x100 * s}});
  ExpectAll(TableId::RtCtl, {{0x8000, 0x8008}});
  // The step of 0x100 visits 0x80008100, 0x80008200 and so on. With the default step the ids in
  // between would be demanded too.
  ExpectAll(TableId::Setup, {{0x80008100, 0x80008800}, {0x80009000, 0x80009500}, {0x8000A000, 0x8000A800},
                             {0x8000AA00, 0x8000AD00}, {0x8000B000, 0x8000B000}, {0x8000B200, 0x8000B200}}, 0x100);
  ExpectAll(TableId::Automation, {{0xA0000000, 0xA000000F}});
}
