// The oscillator pictures, the arpeggio pattern grid and the arpeggio assign display built from form items:
// each follows the parameters it shows at the next idle tick, through hidden stand-by bars only, and what
// it reports lands on the instrument.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Layers/graphs/ArpAssignManager.h"
#include "Source/Common/Layers/graphs/ArpPatManager.h"
#include "Source/Common/Layers/graphs/OscImageManager.h"
#include "model/ArpPatSection.h"
#include "tests/layers/graphs/GraphManagerFixture.h"

using namespace pagetest;

namespace {

// Builds pages with one or two of these controls and checks them from both sides. A test moves a
// parameter at the simulated instrument to a value not yet held and compares what the control then
// shows. In the other direction it hands the page a value struct as though the control had been
// changed by hand, and looks for the result at the instrument. Refusals are tested by calling a
// manager directly with a loose control, whose m_iUserValue decides whether the manager listens.
constexpr int kProgPlay = 2, kProgEdit = 3, kMulti = 4;

tagOscImageValue Picture(CXBCtrlOscImage* image) {
  tagOscImageValue v{};
  EXPECT_TRUE(image->GetOscImageValue(&v));
  return v;
}

TEST_F(GraphTest, OscillatorPicturesFollowTheirOwnPictureAndTheProgramsMode) {
  CTabPageLayer* page = GraphPage({{"oscimg", 0x12700, 10, 10, 0}, {"oscimg", 0x12701, 200, 10, 0}});
  auto* osc1 = Graph<CXBCtrlOscImage>(page, 0x12700);
  auto* osc2 = Graph<CXBCtrlOscImage>(page, 0x12701);
  ASSERT_TRUE(osc1 && osc2);
  // FromInstrument insists on a real change, so a mode already held is skipped. Ending on 1 after
  // 0 proves that the veil also comes off again, and leaves the program in mode 1, so the report
  // of mode 2 below is a change.
  for (int mode : {1, 2, 0, 1}) {
    if (Held(0, kProgEdit) != mode) FromInstrument(page, 0, mode, kProgEdit);
    EXPECT_EQ(Picture(osc1).mode, mode);
    EXPECT_EQ(Picture(osc2).mode, mode);
    EXPECT_EQ(osc2->IsVeiled(), mode != 1) << "oscillator 2 sounds only in mode " << mode;
  }
  // The page is bound to program edit, yet both picture ids are changed and read in the play
  // buffer.
  for (const auto& [pid, image, other] : {std::tuple{0x18, osc1, osc2}, {0x19, osc2, osc1}}) {
    const int untouched = Picture(other).picture;
    const int picture = Held(pid, kProgPlay) == 3 ? 4 : 3;
    FromInstrument(page, pid, picture, kProgPlay);
    EXPECT_EQ(Picture(image).picture, picture) << std::hex << pid;
    EXPECT_EQ(Picture(other).picture, untouched) << std::hex << pid << " is not the other picture's";
  }

  // A control beside the picture bound to the same parameter speaks for nothing.
  CLumControl knob;
  // Adding 9 keeps the knob's value apart from the one shown, so the inequality below would catch
  // a manager that copied it in spite of returning false.
  knob.SetIntValue(Picture(osc1).picture + 9, false);
  EXPECT_FALSE(page->GetGraphManagers(kGraphOscImage)[0]->ParamToControl(&knob, 0x18, kProgEdit));
  EXPECT_NE(Picture(osc1).picture, knob.GetIntValue());

  // One report carries two words that go to different buffers: the picture to 0x18 in program
  // play, the mode to id 0 in program edit.
  tagOscImageValue reported{Held(0x18, kProgPlay) == 6 ? 7 : 6, 2};
  page->OnLumCtrlPtrValueChanged(osc1, &reported);
  EXPECT_TRUE(Received(kProgEdit, 0, 2));
  EXPECT_TRUE(Received(kProgPlay, 0x18, reported.picture));

  // Without a picture parameter only the mode's proxy is made.
  const size_t controls = page->GetControls().size();
  // The constructor itself adds the hidden controls to the page; the id -1 gets none, so the count
  // grows by one and not two.
  OscImageManager modeOnly(page, osc1, -1, 0);
  EXPECT_EQ(page->GetControls().size(), controls + 1);
}

class ArpPatTest : public GraphTest {
 protected:
  // Marks the image's record of user pattern n (tones lit on its first step), so that each shows apart.
  void Mark(int n) {
    auto* patterns = dynamic_cast<Q52230::CArpPatSectionImpl*>(model->GetArpPatterns());
    ASSERT_NE(patterns, nullptr);
    // The record is written in place in the model's memory, past the const of the getter and
    // without a parameter change. The tests therefore mark their patterns before the page is
    // built.
    auto* r = static_cast<uint8_t*>(const_cast<void*>(patterns->GetArpPatData(unsigned(n))));
    ASSERT_NE(r, nullptr);
    r[CXBCtrlArpPat::kLengthByte] = 16;
    // Twelve tone bits are split over two bytes, the upper four here and the lower eight in the
    // next. Pattern 1032 is 0x408, which gives 4 and 8; Tones joins them to 1032 again.
    r[CXBCtrlArpPat::kFirstStep + 4] = uint8_t(n >> 8 & 0x0F);
    r[CXBCtrlArpPat::kFirstStep + 5] = uint8_t(n);
  }
  int Tones(const tagArpPatValue& v) {
    return v.record[CXBCtrlArpPat::kFirstStep + 4] << 8 | v.record[CXBCtrlArpPat::kFirstStep + 5];
  }
  tagArpPatValue Shown(CXBCtrlArpPat* grid) {
    tagArpPatValue v{};
    EXPECT_TRUE(grid->GetArpPatValue(&v));
    return v;
  }
};

TEST_F(ArpPatTest, TheGridShowsTheRecordOfTheSelectedUserPatternAndPresetsDark) {
  for (int n : {5, 6, 1032}) Mark(n);
  CTabPageLayer* page = GraphPage({{"arpptsw", 0x12400, 10, 10, 0}}, kProgPlay);
  auto* grid = Graph<CXBCtrlArpPat>(page, 0x12400);
  ASSERT_TRUE(grid);
  // 6 and 5 are neighbours with different marks, so a record picked one place off would show the
  // wrong tones.
  for (int n : {6, 5, 1032}) {
    FromInstrument(page, 0x700, n, kProgPlay);
    EXPECT_EQ(Shown(grid).pattern, n);
    EXPECT_EQ(Tones(Shown(grid)), n & 0xFFF) << "pattern " << n;
  }
  // The low byte of 1032 is 8, which is bit 3 alone.
  EXPECT_TRUE(grid->CellOf(0, 3).lit) << "1032 lights tone 3 of its first step";
  FromInstrument(page, 0x700, 2, kProgPlay);
  EXPECT_EQ(Shown(grid).pattern, 2);
  EXPECT_EQ(Tones(Shown(grid)), 1032 & 0xFFF) << "a preset keeps the steps on screen";
  EXPECT_FALSE(grid->CellOf(0, 3).lit) << "but dark";

  // The report starts as a copy of what is shown, so only the pattern number differs from the
  // grid's present state.
  tagArpPatValue wanted = Shown(grid);
  wanted.pattern = 7;
  page->OnLumCtrlPtrValueChanged(grid, &wanted);
  EXPECT_TRUE(Received(kProgPlay, 0x700, 7));
}

TEST_F(ArpPatTest, NoPatternNumberReadsPastTheUserPatterns) {
  Mark(1032);
  CTabPageLayer* page = GraphPage({{"arpptsw", 0x12400, 10, 10, 0}}, kProgPlay);
  auto* grid = Graph<CXBCtrlArpPat>(page, 0x12400);
  ASSERT_TRUE(grid);
  XEGraphManager* m = page->GetGraphManagers(kGraphArpPat)[0];
  // This loose control stands in for the manager's own bar: with kStandByUser as its user value,
  // the manager accepts it.
  CLumControl bar;
  bar.m_iUserValue = ArpPatManager::kStandByUser;
  bar.SetIntValue(1032, false);
  ASSERT_TRUE(m->ParamToControl(&bar, 0x700, kProgPlay));
  ASSERT_EQ(Tones(Shown(grid)), 1032 & 0xFFF);
  // 1033 is the first number past the last user pattern, and the largest int would overflow if it
  // were multiplied by a record size unchecked. The call still returns true because the bar is the
  // right one; the number is shown as -1.
  for (int n : {1033, 5000, 0x7FFFFFFF}) {
    bar.SetIntValue(n, false);
    EXPECT_TRUE(m->ParamToControl(&bar, 0x700, kProgPlay));
    EXPECT_EQ(Shown(grid).pattern, -1) << n << " is no pattern of the image";
  }
  bar.m_iUserValue = ArpPatManager::kStandByUser - 1;
  bar.SetIntValue(5, false);
  EXPECT_FALSE(m->ParamToControl(&bar, 0x700, kProgPlay)) << "only the stand-by bar selects";

  // A manager without a parameter must refuse both directions. The id passed in is -1 as well, so
  // comparing ids alone would wrongly find a match.
  ArpPatManager none(page, grid, -1);
  tagArpPatValue any = Shown(grid);
  bar.m_iUserValue = ArpPatManager::kStandByUser;
  EXPECT_FALSE(none.ParamToControl(&bar, -1, kProgPlay));
  EXPECT_FALSE(none.ControlToParam(grid, &any));
}

// Combination timbres and multi tracks: parameter 9 of sixteen sub-sections, from 0x0C09 and from 0x0B09.
TEST_F(GraphTest, TheAssignDisplayLightsEachSlotsArpeggiator) {
  constexpr int kCombiEdit = 1;
  for (const auto& [pseudoId, mode, first] : {std::tuple{0x12900, kCombiEdit, 0x0C09}, {0x12901, kMulti, 0x0B09}}) {
    SCOPED_TRACE(testing::Message() << "mode " << mode);
    CTabPageLayer* page = GraphPage({{"arpassign", pseudoId, 10, 10, 0}}, mode);
    auto* assign = Graph<CXBCtrlArpAssign>(page, pseudoId);
    ASSERT_TRUE(assign);
    const auto slot = [&](int k) {
      tagArpAssignValue v{};
      EXPECT_TRUE(assign->GetArpAssignValue(&v, k));
      return v.value;
    };
    for (const auto& [k, wanted] : {std::pair{5, 2}, {0, 1}, {15, 2}}) {
      // Slots lie 0x100 apart: slot 5 is 0x1109 in the combination and 0x1009 in the multi. If the
      // wanted value is already held, 0 is sent instead.
      const int pid = first + 0x100 * k, value = Held(pid, mode) == wanted ? 0 : wanted;
      // Slot 15 has no slot after it, so its neighbour is 14.
      const int neighbour = slot(k == 15 ? 14 : k + 1);
      FromInstrument(page, pid, value, mode);
      EXPECT_EQ(slot(k), value) << "slot " << k;
      EXPECT_EQ(slot(k == 15 ? 14 : k + 1), neighbour);
    }
    // Apart from the display itself, every control must start at or below the page's bottom edge,
    // where it can't be seen.
    for (CLumControl* c : page->GetControls())
      EXPECT_TRUE(c == assign || c->GetRect().top >= page->GetHeight()) << "a stand-by bar shows on the page";

    CLumControl beside;
    // One below the first stand-by number is the closest value that must still be refused.
    beside.m_iUserValue = ArpAssignManager::kFirstUser - 1;
    beside.SetIntValue(slot(0) == 1 ? 2 : 1, false);
    XEGraphManager* m = page->GetGraphManagers(kGraphArpAssign)[0];
    EXPECT_FALSE(m->ParamToControl(&beside, first, mode));
    EXPECT_NE(slot(0), beside.GetIntValue());

    const int third = first + 0x300;
    tagArpAssignValue reported{3, Held(third, mode) == 1 ? 2 : 1};
    page->OnLumCtrlPtrValueChanged(assign, &reported);
    EXPECT_TRUE(Received(mode, third, reported.value));
    // Slots run from 0 to 15, so 16 is the first index out of range.
    tagArpAssignValue outside{16, 1};
    EXPECT_FALSE(m->ControlToParam(assign, &outside));
  }
}

TEST_F(GraphTest, AnAssignListEndsAtItsFirstMissingId) {
  CTabPageLayer* page = GraphPage({{"arpassign", 0x12901, 10, 10, 0}}, kMulti);
  auto* assign = Graph<CXBCtrlArpAssign>(page, 0x12901);
  ASSERT_TRUE(assign);
  // The valid id after the -1 must be ignored: three bars are added, and ParamIds ends with the -1
  // itself.
  const int ids[] = {0x0B09, 0x0C09, 0x0D09, -1, 0x0F09};
  const size_t controls = page->GetControls().size();
  ArpAssignManager shorter(page, assign, ids);
  EXPECT_EQ(page->GetControls().size(), controls + 3);
  EXPECT_EQ(shorter.ParamIds(), (std::vector<int>{0x0B09, 0x0C09, 0x0D09, -1}));
}

}  // namespace
