/*
 * Checks CLumCtrlList: scrolling and view indexes, mouse and key selection, item editing, and how
 * few cells a redraw renders. The list sends requests to its owner as numbered events; ListOwner
 * logs them as text, applies the selection requests and scrolls when asked, so later events in a
 * sequence see the changed state. ListFixture ties a list, its font and such an owner together,
 * and CountingList counts rendered cells. The drawing tests depend on order, because each draw
 * uses up the dirty marks left by the calls before it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "framework/CLumCtrlList.h"
#include "framework/CLumOffscreenContext.h"
#include "tests/framework/ControlTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace {
using ctrltest::Owner;

// An owner that does what pages do: applies selection requests and scrolls to the item the keys reached.
struct ListOwner : Owner {
  int OnLumCtrlEvent(CLumControl* c, int code, int value, void* data) override {
    auto* list = static_cast<CLumCtrlList*>(c);
    if (code == 0) {
      auto* item = static_cast<CLumCtrlListItem*>(data);
      // Logged as request and item: ev0:1@2 asks to select item 2, ev0:0@4 to deselect item 4.
      // Returning here keeps the base owner from logging the same event again.
      log.push_back("ev0:" + std::to_string(value) + "@" + std::to_string(item->m_iIndex));
      list->SetItemSelected(item->m_iIndex, value != 0);
      return 0;
    }
    // Scrolls before the event is logged, so by the time the key handler returns the item it
    // reached is already in view.
    if (code == 4) list->AutoScroll(value, 0);
    return Owner::OnLumCtrlEvent(c, code, value, data);
  }
};

// Counts the cells whose content is rendered.
class CountingList : public CLumCtrlList {
 public:
  using CLumCtrlList::DrawCell;
  void DrawCell(CLumOffscreenContext* cell, CLumCtrlListItem* item, int index, int w, int h) override {
    ++cellsDrawn;
    CLumCtrlList::DrawCell(cell, item, index, w, h);
  }
  int cellsDrawn = 0;
};

struct ListFixture {
  // A strip of 128 glyphs, each 6 x 8 and solid white, so any pixel a glyph covers is opaque.
  std::unique_ptr<CLumBmp> font = drawtest::MakeFilled(6, 128 * 8, 0xFFFFFFFF);
  CountingList list;
  ListOwner owner;
  ListFixture(int items, int columns, int rows, int horizontal = 0, int multiple = 1) {
    tagLumCtrlListParam p{};
    p.width = 100;
    p.height = 30 * rows;
    p.font = font.get();
    p.columns = columns;
    p.rows = rows;
    p.horizontal = horizontal;
    p.multipleSelection = multiple;
    p.dragAllowed = 1;
    p.selectedColour = 0xFF0000FF;
    EXPECT_TRUE(list.Create(&p, 1, 0));
    for (int i = 0; i < items; ++i) list.AddItem()->SetCaption(("item" + std::to_string(i)).c_str());
    // Attached only after the items are in, so the logs start with what the test itself does.
    list.m_pListener = &owner;
    list.Show(false);
  }
  int Draw() {
    // A new context for each call: whether a cell is drawn again depends on the list's own dirty
    // state, not on what the target already holds.
    CLumOffscreenContext ctx(200, 400);
    list.cellsDrawn = 0;
    list.Draw(&ctx);
    return list.cellsDrawn;
  }
};

TEST(List, LinesAndViewIndexes) {
  // A partly filled line counts as a whole one: five items in four columns need two lines, as do
  // eight.
  EXPECT_EQ(ListFixture(5, 4, 3).list.GetNumLines(), 2);
  EXPECT_EQ(ListFixture(8, 4, 3).list.GetNumLines(), 2);
  ListFixture empty(0, 4, 3);
  EXPECT_EQ(empty.list.GetNumLines(), 0);
  empty.list.SetCurrentLine(3);
  EXPECT_EQ(empty.list.GetCurrentLine(), 0);

  ListFixture f(16, 4, 3);
  f.list.SetCurrentLine(2);
  EXPECT_EQ(f.list.ViewIndexToIndex(5), 13);
  EXPECT_EQ(f.list.IndexToViewIndex(7), -1);
  f.list.SetCurrentLine(0);
  f.list.AutoScroll(13, 0);
  EXPECT_EQ(f.list.GetCurrentLine(), 1);
  f.list.SetCurrentLine(0);
  f.list.AutoScroll(13, 1);
  EXPECT_EQ(f.list.GetCurrentLine(), 3);
}

TEST(List, CellsShareTheirEdges) {
  ListFixture f(3, 3, 1);
  tagLumPoint a{}, b{}, c{};
  f.list.ViewIndexToPoint(&a, 0);
  f.list.ViewIndexToPoint(&b, 1);
  f.list.ViewIndexToPoint(&c, 2);
  // 100 pixels over three columns do not divide evenly: the cells start at 0, 33 and 66, and the
  // last one takes the spare pixel, 34 wide.
  EXPECT_EQ(b.x - a.x, 33);
  EXPECT_EQ(c.x - b.x, 33);
  EXPECT_EQ(100 - c.x, 34);
}

struct ClickCase {
  const char* name;
  int selected;  // selected before the click, -1 none
  int item, modifiers;
  std::vector<std::string> press, release;
};

// A plain press on an unselected item selects it at once, but on a selected one it waits for the
// release. Shift asks for the items from the clicked one towards the selection: with 6 selected
// and 2 clicked, that is 2 to 5, since 6 already is selected. Command (modifier 2) toggles on
// release only. ev1:0 closes each batch of requests.
TEST(List, ClicksRequestSelections) {
  // One column of 30-pixel rows: item i at y = 30 i + 5.
  const ClickCase cases[] = {
      {"plain", 4, 2, 0, {"ev0:0@4", "ev0:1@2", "ev1:0"}, {"ev0:0@2", "ev0:1@2", "ev1:0"}},
      {"plain on selected", 2, 2, 0, {}, {"ev0:0@2", "ev0:1@2", "ev1:0"}},
      {"shift range", 6, 2, 1, {"ev0:1@2", "ev0:1@3", "ev0:1@4", "ev0:1@5", "ev1:0"}, {}},
      {"command toggles on release", 6, 2, 2, {}, {"ev0:1@2", "ev1:0"}},
      {"command on selected", 2, 2, 2, {}, {"ev0:0@2", "ev1:0"}},
  };
  for (const auto& c : cases) {
    ListFixture f(8, 1, 8);
    if (c.selected >= 0) f.list.SetItemSelected(c.selected, true);
    f.list.OnLumMouseLButtonDown(nullptr, 5, 30 * c.item + 5, c.modifiers);
    EXPECT_EQ(f.owner.log, c.press) << c.name << " press";
    f.owner.log.clear();
    f.list.OnLumMouseLButtonUp(nullptr, 5, 30 * c.item + 5, c.modifiers);
    EXPECT_EQ(f.owner.log, c.release) << c.name << " release";
  }
}

TEST(List, DragStartsPastThreePixelsAndCancelsTheToggle) {
  // The two distances are added: 2 + 2 = 4 starts a drag, 2 + 1 = 3 does not. Without a drag the
  // Command release logs two events, the toggle and the closing ev1.
  for (auto [dx, dy, starts] : {std::tuple{2, 2, true}, {2, 1, false}}) {
    ListFixture f(8, 1, 8);
    f.list.OnLumMouseLButtonDown(nullptr, 5, 35, 2);
    f.list.OnLumMouseMove(nullptr, 5 + dx, 35 + dy, 2);
    f.list.OnLumMouseLButtonUp(nullptr, 5 + dx, 35 + dy, 2);
    const bool dragged = !f.owner.log.empty() && f.owner.log[0] == "ev5:1";
    EXPECT_EQ(dragged, starts) << dx << "," << dy;
    EXPECT_EQ(f.owner.log.size(), starts ? 1u : 2u) << "a drag cancels the toggle of the release";
  }
}

struct KeyCase {
  const char* name;
  int selected, key;
  std::vector<std::string> log;
  int result, firstLine;
};

TEST(List, KeysMoveTheSelectionAndKeepItInView) {
  // 10 items, vertical 2 columns x 2 rows: lines of 2.
  const KeyCase cases[] = {
      {"down", 0, 40, {"ev0:0@0", "ev0:1@2", "ev1:0"}, 1, 0},
      {"right on the last", 9, 39, {"ev0:0@9", "ev0:1@9", "ev4:9", "ev1:0"}, 1, 3},
      {"down out of view", 3, 40, {"ev0:0@3", "ev0:1@5", "ev4:5", "ev1:0"}, 1, 1},
      {"up at the top", 1, 38, {"ev0:0@1", "ev0:1@1", "ev1:0"}, 1, 0},
      {"nothing selected", -1, 37, {"ev0:1@0", "ev1:0"}, 1, 0},
      {"return", 3, 13, {"ev0:0@3", "ev0:1@3", "ev2:3"}, 1, 0},
      {"unhandled", 3, 'a', {"ev7:3"}, 0, 0},
  };
  for (const auto& c : cases) {
    ListFixture f(10, 2, 2);
    if (c.selected >= 0) f.list.SetItemSelected(c.selected, true);
    EXPECT_EQ(f.list.OnLumKeyChar(static_cast<CLumKey*>(nullptr), c.key, 0), c.result) << c.name;
    EXPECT_EQ(f.owner.log, c.log) << c.name;
    EXPECT_EQ(f.list.GetCurrentLine(), c.firstLine) << c.name;
    EXPECT_NE(f.list.IndexToViewIndex(f.list.GetSelectedItemIndex()), -1) << c.name << ": selection in view";
  }

  // A long run: 30 downs of two items each end at 60, and the view must follow at every step, not
  // only at the end.
  ListFixture f(100, 2, 2);
  f.list.SetItemSelected(0, true);
  for (int i = 0; i < 30; ++i) {
    f.list.OnLumKeyChar(static_cast<CLumKey*>(nullptr), 40, 0);
    ASSERT_NE(f.list.IndexToViewIndex(f.list.GetSelectedItemIndex()), -1) << "after " << i + 1 << " downs";
  }
  EXPECT_EQ(f.list.GetSelectedItemIndex(), 60);
}

TEST(List, ItemsMoveInsertAndDelete) {
  ListFixture f(4, 1, 4);
  // The destination comes first: item 3 is taken out and put at index 0, and the others move down
  // by one. Every m_iIndex has to be renumbered to match its place.
  ASSERT_TRUE(f.list.MoveItem(0, 3));
  std::string order;
  for (int i = 0; i < 4; ++i) {
    order += f.list.GetItem(i)->Caption();
    EXPECT_EQ(f.list.GetItem(i)->m_iIndex, i);
  }
  EXPECT_EQ(order, "item3item0item1item2");
  EXPECT_EQ(f.list.InsertItem(1)->m_iIndex, 1);
  EXPECT_EQ(f.list.GetItem(2)->m_iIndex, 2);
  EXPECT_EQ(f.list.InsertItem(-1), nullptr);
  EXPECT_TRUE(f.list.DeleteItem(0));
  EXPECT_FALSE(f.list.DeleteItem(9));
  // Four items, one inserted and one deleted; the refused insert and delete change nothing.
  EXPECT_EQ(f.list.GetNumItems(), 4);
}

TEST(ListItem, CaptionIsBoundedAndTerminated) {
  CLumCtrlListItem item;
  item.SetCaption(std::string(300, 'x').c_str());
  EXPECT_EQ(std::string(item.Caption()).size(), 256u);
  char small[8];
  std::memset(small, '#', sizeof small);
  item.GetCaption(small, sizeof small);
  EXPECT_STREQ(small, "xxxxxxx") << "a full buffer is still terminated";
  item.m_bDirty = 0;
  // The longer text is cut to 256 characters before it is compared with the stored caption, so it
  // counts as unchanged and causes no redraw.
  item.SetCaption((std::string(256, 'x') + "tail").c_str());
  EXPECT_EQ(item.m_bDirty, 0) << "equal in the first 256 characters";
}

TEST(ListDrawing, PageScrollOfAThousandItemsRendersOnlyTheVisibleCells) {
  ListFixture f(1000, 4, 3);
  EXPECT_EQ(f.Draw(), 12) << "first draw: the visible cells only";
  EXPECT_FALSE(f.list.GetIndividualUpdate());
  EXPECT_EQ(f.Draw(), 0) << "nothing changed: nothing drawn";

  f.list.SetCurrentLine(3);  // one page down
  EXPECT_EQ(f.Draw(), 12);
  EXPECT_FALSE(f.list.GetIndividualUpdate());

  f.list.SetItemSelected(13, true);
  f.list.SetItemSelected(14, true);
  EXPECT_EQ(f.Draw(), 2) << "a selection change redraws its two cells";
  EXPECT_TRUE(f.list.GetIndividualUpdate());
  f.list.SetItemSelected(500, true);
  EXPECT_EQ(f.Draw(), 0) << "items outside the view are not drawn";
}

class ListWindowTest : public zemra::test::WindowTest {};

TEST_F(ListWindowTest, OnlyChangedCellsReachTheWindow) {
  auto* layer = AddLayer("l", 0, 0, 200, 200);
  ListFixture f(1000, 4, 3);
  layer->AddControl(&f.list, false);
  // Runs one update and returns the cells rendered with the rectangles copied to the window, both
  // counted from zero.
  auto update = [&] {
    window->updates.clear();
    f.list.cellsDrawn = 0;
    f.list.Update(false, true);
    std::vector<std::tuple<int, int, int, int>> rects;
    for (const auto& r : window->updates) rects.emplace_back(r.left, r.top, r.right, r.bottom);
    return std::pair{f.list.cellsDrawn, rects};
  };
  using Rects = std::vector<std::tuple<int, int, int, int>>;
  const Rects whole{{0, 0, 100, 90}};

  EXPECT_EQ(update(), std::pair(12, whole)) << "first draw";
  f.list.SetCurrentLine(3);
  EXPECT_EQ(update(), std::pair(12, whole)) << "a page scroll: every visible cell, one copy";
  f.list.SetItemSelected(13, true);
  f.list.SetItemSelected(18, true);
  // Cells are 25 x 30 and the view starts at item 12. Item 13 is column 1 of row 0, at x 25 to 50;
  // item 18 is column 2 of row 1, at x 50 to 75 and y 30 to 60.
  EXPECT_EQ(update(), std::pair(2, Rects{{25, 0, 50, 30}, {50, 30, 75, 60}})) << "two cells, two copies";
  EXPECT_EQ(update(), std::pair(0, Rects{})) << "nothing dirty: nothing drawn or copied";
  // Deselects 13 and selects 14 to 17: five real changes, because a call that sets the state an
  // item already has would change nothing.
  for (int i : {13, 14, 15, 16, 17}) f.list.SetItemSelected(i, i != 13);
  EXPECT_EQ(update(), std::pair(12, whole)) << "five changed cells take the whole-list path";
  f.list.Destroy();
}

TEST(ListDrawing, VacatedCellIsClearedOnce) {
  ListFixture f(12, 4, 3);
  // Uses up the first full draw, so the next one only handles what the deletion changed.
  f.Draw();
  CLumOffscreenContext ctx(200, 400);
  ctx.SetBrushColor(0xFF00FF00);
  ctx.FillRect(0, 0, 200, 400);
  f.list.DeleteItem(11);
  f.list.Draw(&ctx);
  // Item 11 had column 3 of row 2, x 75 to 100 and y 60 to 90, which holds this pixel. Without the
  // clearing the green fill would still show.
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(90, 80), 0u) << "the last cell's inner area is cleared";
  ctx.FillRect(0, 0, 200, 400);
  // Marking an unrelated item makes the list draw something, which shows that the empty cell is
  // left alone even then.
  f.list.GetItem(0)->m_bDirty = 1;
  f.list.Draw(&ctx);
  EXPECT_EQ(ctx.GetBitmap()->GetPixel(90, 80), 0xFF00FF00u) << "and not again";
}

TEST(ListDrawing, CaptionIsCutToTheInnerWidth) {
  ListFixture f(1, 1, 1);
  f.list.GetItem(0)->SetCaption("abcdefghijklmnopqrst");
  CLumOffscreenContext cell(72, 30);  // 12 characters of 6
  f.list.DrawCell(&cell, f.list.GetItem(0), 0, 72, 30);
  EXPECT_NE(cell.GetBitmap()->GetPixel(0, 15) >> 24, 0u) << "drawn from the inner left edge";
  EXPECT_NE(cell.GetBitmap()->GetPixel(71, 15) >> 24, 0u);
}

}  // namespace
