// The tab control over small stand-in pages: pages added, shown and hidden, the page change applied at the
// next idle tick, hit testing at the tabs' edges, the paged strip with its switches, and the drawn tabs.
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "tests/controls/ControlsFixture.h"
#include "tools/ControlGallery.h"

namespace {

// A page that writes down when the tab control tells it that it became active or inactive.
class StandInPage : public GalleryTabPage {
 public:
  StandInPage(std::string caption, std::vector<std::string>* log) : GalleryTabPage(caption), m_log(log) {}
  void OnActivate() override { m_log->push_back("activate " + GetCaption()); }
  void OnDeactivate() override { m_log->push_back("deactivate " + GetCaption()); }

 private:
  std::vector<std::string>* m_log;
};

// Tabs 20 wide with a gap of 2 (pitch 22) and 10 high: tab i's active look is colour 0xFF1000i0 + i, the
// inactive look 0xFF2000i0 + i, so the drawn strip tells which tab and which row each column came from.
constexpr int kTabW = 20, kGap = 2, kTabH = 10, kPitch = kTabW + kGap;
uint32_t ActiveColour(int i) { return 0xFF100000u + uint32_t(i); }
uint32_t InactiveColour(int i) { return 0xFF200000u + uint32_t(i); }

class TabControlTest : public ctltest::ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    tabImage.Create(12 * kPitch, 2 * kTabH);
    CLumOffscreenContext ctx(&tabImage);
    for (int i = 0; i < 12; ++i)
      for (int row = 0; row < 2; ++row) {
        ctx.SetBrushColor(row == 0 ? ActiveColour(i) : InactiveColour(i));
        ctx.FillRect(i * kPitch, row * kTabH, kPitch, kTabH);
      }
  }
  void TearDown() override {
    tab.Destroy();
    pages.clear();
    ControlsTest::TearDown();
  }
  stTabControlCreateParam Param(bool paged = false, int perPage = 1) {
    return {10, 20, 0, 0, kTabW, kTabH, kGap, 0, 0, &tabImage, nullptr, 0, 0, paged ? 1 : 0, perPage, 0};
  }
  // Builds the strip on the layer, shown, with `count` pages named "p0", "p1", ...
  void Build(int count, bool paged = false, int perPage = 1) {
    ASSERT_EQ(tab.Create(Param(paged, perPage), 80180, 0), 1);
    Add(tab);
    for (int i = 0; i < count; ++i) AddPage("p" + std::to_string(i));
  }
  StandInPage* AddPage(const std::string& caption) {
    pages.push_back(std::make_unique<StandInPage>(caption, &events));
    StandInPage* page = pages.back().get();
    EXPECT_TRUE(page->Create(0, 0, 120, 60, nullptr));
    tab.AddTabPageLayer(window, page);
    return page;
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const auto& p : pages) shown.push_back(p->IsVisible() != 0);
    return shown;
  }
  // Presses at a point of the control and returns what the listener heard.
  std::vector<std::string> Press(int x, int y) {
    owner.log.clear();
    EXPECT_EQ(tab.OnLumMouseLButtonDown(nullptr, x, y, 0), 1) << "every press is consumed";
    return owner.log;
  }

  CLumBmp tabImage;
  CTabControl tab;
  std::vector<std::unique_ptr<StandInPage>> pages;
  std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(TabControlTest, PagesAddedToAShownStripShowOnlyTheFirstUnderTheTabs) {
  Build(3);
  EXPECT_EQ(tab.GetActiveIndex(), 0);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(pages[0]->IsRefreshRequested());
  for (const auto& p : pages) {
    EXPECT_EQ(p->GetOwnerTab(), &tab);
    EXPECT_EQ(p->GetParentWindow(), window);
    // The layer lies at the window's origin: pages start at the strip's left, one tab height down.
    EXPECT_EQ(p->GetRect().left, 10);
    EXPECT_EQ(p->GetRect().top, 20 + kTabH);
  }
  tab.Hide(false);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  tab.Show(false);
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));

  // A page added to a hidden strip stays hidden, even as the first.
  CTabControl hidden;
  ASSERT_EQ(hidden.Create(Param(), 1, 0), 1);
  StandInPage lone("lone", &events);
  ASSERT_TRUE(lone.Create(0, 0, 50, 50, nullptr));
  hidden.AddTabPageLayer(window, &lone);
  EXPECT_FALSE(lone.IsVisible());
  hidden.Destroy();
  EXPECT_EQ(lone.GetOwnerTab(), nullptr);
  EXPECT_EQ(lone.GetParentWindow(), nullptr);
}

TEST_F(TabControlTest, APageChangeWaitsForTheNextIdleTick) {
  Build(3);
  for (int ignored : {0, -1, 3}) {
    tab.SetActivePageByIndex(ignored);
    EXPECT_EQ(tab.GetActiveIndex(), 0) << ignored;
    EXPECT_EQ(tab.GetPendingPreviousIndex(), -1) << ignored;
  }
  pages[2]->ClearRefresh();
  tab.SetActivePageByIndex(2);
  EXPECT_EQ(tab.GetActivePage(), pages[2].get());
  EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false})) << "nothing moves before the idle tick";
  EXPECT_TRUE(events.empty());
  tab.Idle(10);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(events, (Strings{"deactivate p0", "activate p2"}));
  EXPECT_TRUE(pages[2]->IsRefreshRequested());
  EXPECT_EQ(tab.GetPendingPreviousIndex(), -1);
  events.clear();
  tab.Idle(10);
  EXPECT_TRUE(events.empty()) << "one switch per request";
  tab.SetActivePage(pages[1].get());
  tab.Idle(10);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
}

TEST_F(TabControlTest, TwoRequestsBeforeIdleLeaveTheShownPageOnce) {
  Build(3);
  tab.SetActivePageByIndex(1);
  tab.SetActivePageByIndex(2);
  tab.Idle(10);
  EXPECT_EQ(events, (Strings{"deactivate p0", "activate p2"})) << "page 1 was never shown";
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  // There and back before the tick: nothing to switch.
  events.clear();
  tab.SetActivePageByIndex(0);
  tab.SetActivePageByIndex(2);
  tab.Idle(10);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
  // A page removed while its leaving is pending is simply not told.
  tab.SetActivePageByIndex(1);
  tab.RemoveTabPageLayer(2);
  EXPECT_EQ(tab.GetActiveIndex(), 1) << "removal keeps the active index";
  tab.Idle(10);
  EXPECT_EQ(events, (Strings{"activate p1"}));
  EXPECT_EQ(pages[2]->GetOwnerTab(), nullptr);
  EXPECT_EQ(pages[2]->GetParentWindow(), nullptr);
  // An active index no longer in the list shows no page.
  tab.SetActivePageByIndex(1);
  tab.RemoveTabPageLayer(pages[1].get());
  EXPECT_EQ(tab.GetActivePage(), nullptr);
}

TEST_F(TabControlTest, PressesAtTheTabsEdges) {
  Build(3);
  struct Case {
    int x, y, result, index;
  };
  const Case cases[] = {
      {0, 0, 1, 0},   {kTabW - 1, 5, 1, 0}, {kPitch - 1, 5, 1, 0} /* the gap is the left tab's */,
      {kPitch, 5, 1, 1}, {3 * kPitch - 1, 32, 1, 2}, {3 * kPitch, 5, -1, -1}, {-1, 5, -1, -1},
      {5, 33, 0, -1},
  };
  for (const Case& c : cases) {
    int index = 99;
    EXPECT_EQ(tab.HitTest(c.x, c.y, index), c.result) << c.x << "," << c.y;
    EXPECT_EQ(index, c.index) << c.x << "," << c.y;
  }
  EXPECT_EQ(Press(kPitch + 3, 4), (Strings{"1"}));
  EXPECT_EQ(tab.GetPendingPreviousIndex(), 0);
  tab.Idle(10);
  EXPECT_EQ(Press(kPitch + 3, 4), (Strings{"1"})) << "the active tab is reported again";
  EXPECT_EQ(tab.GetPendingPreviousIndex(), -1) << "without a page switch";
  EXPECT_EQ(Press(5, 40), Strings{}) << "below the tabs: consumed, nothing reported";
}

TEST_F(TabControlTest, PagedStripTurnsGroupsWithItsSwitches) {
  Build(10, true, 4);
  EXPECT_EQ(tab.GetNumberPfPage(), 3);
  EXPECT_EQ(tab.GetWidth(), kPitch * 4 + 64);
  EXPECT_FALSE(tab.ExistPreviousPage());
  const tagLumRect none{};
  EXPECT_EQ(tab.GetDecPageSwitchRect().right, none.right);
  EXPECT_EQ(tab.GetIncPageSwitchRect().left, 10 + 4 * kPitch + 4);

  tab.SetActivePageByIndex(5);  // group 1
  EXPECT_EQ(tab.GetCurrentPage(), 1);
  const tagLumRect previous = tab.GetDecPageSwitchRect(), next = tab.GetIncPageSwitchRect();
  EXPECT_EQ(previous.left, 10 + 4);
  EXPECT_EQ(previous.right, 10 + 28);
  EXPECT_EQ(previous.top, 20 + 4);
  EXPECT_EQ(next.left, 10 + 4 * kPitch + 36) << "after the fourth tab";
  int index = -1;
  EXPECT_EQ(tab.HitTest(32, 5, index), 1);
  EXPECT_EQ(index, 4) << "the group's tabs start 32 pixels right";
  EXPECT_EQ(tab.HitTest(31, 5, index), -1);

  EXPECT_EQ(Press(next.left - 10 + 2, 6), (Strings{"8"}));
  EXPECT_EQ(tab.GetCurrentPage(), 2);
  EXPECT_EQ(tab.GetActiveIndex(), 8);
  EXPECT_FALSE(tab.ExistNextPage());
  // Group 2 holds pages 8 and 9: its third column is a miss.
  EXPECT_EQ(Press(32 + 2 * kPitch + 3, 6), Strings{});
  EXPECT_EQ(Press(32 + kPitch + 3, 6), (Strings{"9"}));
  EXPECT_EQ(Press(4 + 2, 4 + 2), (Strings{"4"})) << "back a group: its first tab";
  EXPECT_EQ(tab.GetCurrentPage(), 1);
}

TEST_F(TabControlTest, TabsAreDrawnFromTheirRowAndColumn) {
  Build(3);
  tab.SetActivePageByIndex(1);
  Redraw(tab);
  CLumBmp* px = layer->GetOffscreen()->GetBitmap();
  // Tab column k starts one pixel left of the control plus k pitches.
  EXPECT_EQ(px->GetPixel(10 - 1 + 5, 25), InactiveColour(0));
  EXPECT_EQ(px->GetPixel(10 - 1 + kPitch + 5, 25), ActiveColour(1));
  EXPECT_EQ(px->GetPixel(10 - 1 + 2 * kPitch + 5, 25), InactiveColour(2));
  EXPECT_TRUE(ctltest::Blank(px->GetPixel(10 - 1 + 3 * kPitch + 5, 25))) << "no tab past the last page";

  // Paged, group 1: switches from the shared image, tabs 4 to 7 shifted 32 pixels.
  tab.Destroy();
  pages.clear();
  CTabControl paged;
  ASSERT_EQ(paged.Create(Param(true, 4), 1, 0), 1);
  paged.Show(false);
  for (int i = 0; i < 10; ++i) {
    pages.push_back(std::make_unique<StandInPage>("p" + std::to_string(i), &events));
    ASSERT_TRUE(pages.back()->Create(0, 0, 40, 40, nullptr));
    paged.AddTabPageLayer(window, pages.back().get());
  }
  paged.SetActivePageByIndex(6);
  Redraw(paged);
  EXPECT_EQ(px->GetPixel(10 - 1 + 32 + 5, 25), InactiveColour(4));
  EXPECT_EQ(px->GetPixel(10 - 1 + 32 + 2 * kPitch + 5, 25), ActiveColour(6));
  CLumBmp* arrows = Image("Switch_TabSw");
  EXPECT_EQ(px->GetPixel(10 + 4 + 12, 20 + 4 + 12), arrows->GetPixel(12, 12)) << "previous arrow";
  const tagLumRect next = paged.GetIncPageSwitchRect();
  EXPECT_EQ(px->GetPixel(next.left + 12, next.top + 12), arrows->GetPixel(24 + 12, 12)) << "next arrow";
  paged.Destroy();
}

TEST_F(TabControlTest, AStripOfOnePageWritesItsName) {
  ASSERT_EQ(tab.Create(Param(), 1, 0), 1);
  Add(tab);
  AddPage("Write");
  Redraw(tab);
  CLumBmp* px = layer->GetOffscreen()->GetBitmap();
  int lettered = 0;
  for (int y = 20; y < 20 + kTabH; ++y)
    for (int x = 9; x < 9 + kTabW; ++x) lettered += px->GetPixel(x, y) != ActiveColour(0);
  EXPECT_GT(lettered, 3) << "the caption is written over the tab";
  // The second page takes the name away.
  AddPage("Other");
  Redraw(tab);
  for (int y = 20; y < 20 + kTabH; ++y)
    for (int x = 9; x < 9 + kTabW; ++x) ASSERT_EQ(px->GetPixel(x, y), ActiveColour(0));
}

TEST_F(TabControlTest, CreationRulesForSizeAndRequiredImages) {
  stTabControlCreateParam p = Param();
  p.tabImage = nullptr;
  EXPECT_EQ(CTabControl().Create(p, 1, 0), 0) << "no tab image";
  CTabControl plain;
  ASSERT_EQ(plain.Create(Param(), 1, 0), 1);
  EXPECT_EQ(plain.GetWidth(), tabImage.GetWidth());
  EXPECT_EQ(plain.GetHeight(), tabImage.GetHeight() / 2);
  EXPECT_FALSE(plain.IsVisible()) << "hidden until its owner shows it";
  // Sub-level tabs with page selection: (100 + 3) x 8 + 64 = 888, held to 800.
  p = Param(true, 8);
  p.tabWidth = 100;
  p.tabGap = 3;
  p.maxWidth = 800;
  CTabControl wide;
  ASSERT_EQ(wide.Create(p, 1, 0), 1);
  EXPECT_EQ(wide.GetWidth(), 800);
  EXPECT_EQ(wide.GetNumberPfPage(), 0) << "no pages, no groups";
  p.width = 300;
  CTabControl given;
  ASSERT_EQ(given.Create(p, 1, 0), 1);
  EXPECT_EQ(given.GetWidth(), 300);
}

}  // namespace
