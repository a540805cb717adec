// The browsers' list, the scroll bar and the MIDI activity light.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "framework/CLumDrawContext.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/AskedTicks.h"

namespace {

// Tests three controls by feeding them mouse, key and idle calls and comparing the owner's log,
// geometry and drawn pixels. Time is whatever OnIdle is told, so repeats and fades are stepped
// through exactly without waiting. The scroll bar's owner writes proposals back, which lets a held
// switch or a page press go on from the new value. The list tests set the selection directly and
// read the events that follow. The light and the held switch must also ask for idle ticks while
// they need them and stop asking afterwards.
class ScrollBarTest : public ctltest::ControlsTest {
 protected:
  // A vertical bar at (10, 10) of `length` pixels with the blue switches (13 pixels each).
  CTRZCtrlScrollBar& Make(int length, int min, int max, int page) {
    bar = std::make_unique<CTRZCtrlScrollBar>();
    CLumBmp* sw = Image("Scrollbar_Blue_Vertical_IncDec");
    // Two switches of 13 pixels come off the length, so the 226 used by the tests leaves a track
    // of 200.
    tagTRZCtrlScrollBarParam p{10, 10, sw->GetWidth(), length, 10, 10, nullptr, sw, 1, 0xFF6178C2u, 0, 0xFF07080Fu,
                               min, max, page, 2, 0, 2, 0};
    EXPECT_EQ(bar->Create(&p, 3, 0), 1);
    Add(*bar);
    // With the owner setting each proposal back, a held switch counts 1 2 3; otherwise its repeats
    // would start from the old value.
    owner.setsBack = true;
    owner.log.clear();
    return *bar;
  }
  // Sends `count` idle ticks of `ms` each. The size matters as well as the sum, since the bar acts
  // when a tick arrives.
  void Ticks(int count, int ms) {
    for (int i = 0; i < count; ++i) bar->OnIdle(ms);
  }
  std::unique_ptr<CTRZCtrlScrollBar> bar;
};

// The thumb is page * track / (max - min + page), held between 10 pixels and the track. 0 to 1000
// would give 1 pixel and gets 10. For 5 to 4 with page 1 the divisor is 0, and the thumb fills the
// track as it does for a single value.
TEST_F(ScrollBarTest, TheThumbIsSizedByThePage) {
  struct Case {
    int min, max, page, thumb, travel;
  } cases[] = {
      {0, 99, 10, 18, 182},   // 10 x 200 / 109
      {0, 1000, 10, 10, 190}, // at least 10 pixels
      {0, 99, 1, 10, 190},
      {0, 0, 1, 200, 0},      // one value: the thumb fills the track
      {5, 4, 1, 200, 0},      // an empty range divides by nothing
  };
  for (const auto& c : cases) {
    CTRZCtrlScrollBar& b = Make(226, c.min, c.max, c.page);
    EXPECT_EQ(b.GetTrackLength(), 200);
    EXPECT_EQ(b.GetThumbLength(), c.thumb) << c.min << ".." << c.max << " page " << c.page;
    EXPECT_EQ(b.GetTrackLength() - b.GetThumbLength(), c.travel);
  }
  CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
  // Positions count from the top of the bar, so the first 13 belong to the switch. The thumb's top
  // travels 182 pixels for 99 steps: 91 * 99 / 182 is 49.5 and gives 49. Positions off the track
  // are held at the ends.
  EXPECT_EQ(b.ValueToPosition(0), 13);
  EXPECT_EQ(b.ValueToPosition(99), 13 + 182);
  EXPECT_EQ(b.PositionToValue(13 + 91), 49);
  EXPECT_EQ(b.PositionToValue(-50), 0);
  EXPECT_EQ(b.PositionToValue(1000), 99);
  EXPECT_EQ(b.GetMouseDownArea(5), CTRZCtrlScrollBar::kDecrement);
  EXPECT_EQ(b.GetMouseDownArea(220), CTRZCtrlScrollBar::kIncrement);
  // At value 0 the thumb covers 13 to 30, so 20 hits it and 100 lies in the track behind it.
  EXPECT_EQ(b.GetMouseDownArea(20), CTRZCtrlScrollBar::kThumb);
  EXPECT_EQ(b.GetMouseDownArea(100), CTRZCtrlScrollBar::kAfterThumb);
}

// The thumb drawn at the ends and the middle of the range; a disabled bar halves the thumb's alpha.
TEST_F(ScrollBarTest, TheThumbIsDrawnAtItsValue) {
  // Value 49 puts the thumb's top at 13 + 90 = 103. The probes look at its middle, the pixel
  // before it and the first one after its 18 pixels.
  for (auto [value, top] : {std::pair{0, 13}, {49, 13 + 49 * 182 / 99}, {99, 13 + 182}}) {
    CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
    b.SetIntValue(value, false);
    Redraw(b);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    EXPECT_EQ(px->GetPixel(16, 10 + top + 9), 0xFF6178C2u) << "value " << value << ": inside the thumb";
    // At value 0 the pixel before the thumb is part of the switch, not of the track. It is
    // compared with itself there so that the check passes; the check after the thumb does the same
    // at 99.
    EXPECT_EQ(px->GetPixel(16, 10 + top - 1), value ? 0xFF07080Fu : px->GetPixel(16, 10 + top - 1))
        << "value " << value << ": the track before it";
    EXPECT_EQ(px->GetPixel(16, 10 + top + 18), value == 99 ? px->GetPixel(16, 10 + top + 18) : 0xFF07080Fu)
        << "value " << value << ": the track after it";
  }
  CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
  b.Disable(false);
  EXPECT_NEAR(ctltest::Alpha(DrawnPixel(b, 16, 10 + 13 + 9)), 255, 1) << "over the opaque track";
  EXPECT_NE(DrawnPixel(b, 16, 10 + 13 + 9), 0xFF6178C2u) << "the thumb at half alpha blends with the track";
}

TEST_F(ScrollBarTest, AHeldSwitchRepeatsAfter500MsThenEvery30) {
  testsupport::AskedTicks ticks;
  CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
  b.OnLumMouseLButtonDown(nullptr, 6, 220, 0);
  EXPECT_EQ(owner.Reports(), "1");
  // Four ticks make 400 ms, and the fifth reaches 500 and gives the first repeat. After that 20 ms
  // are too few, the third tick of 10 completes 30, and a single tick of 30 gives the next value.
  Ticks(4, 100);
  EXPECT_EQ(owner.Reports(), "1") << "nothing before 500 ms";
  EXPECT_TRUE(ticks.Asked()) << "held still, the switch asks for the ticks that time its repeats";
  Ticks(1, 100);
  EXPECT_EQ(owner.Reports(), "1 2");
  Ticks(2, 10);
  EXPECT_EQ(owner.Reports(), "1 2");
  Ticks(1, 10);
  EXPECT_EQ(owner.Reports(), "1 2 3");
  Ticks(1, 30);
  EXPECT_EQ(owner.Reports(), "1 2 3 4");
  b.OnLumMouseLButtonUp(nullptr, 6, 220, 0);
  Ticks(20, 100);
  EXPECT_EQ(owner.Reports(), "1 2 3 4") << "the release ends the repeat";
  // Reading the flag uses it up, so this call clears the old request and the check below sees just
  // what the next tick asks for.
  ticks.Asked();  // what the press asked for
  Ticks(1, 100);
  EXPECT_FALSE(ticks.Asked()) << "released, it asks for none";
  EXPECT_EQ(b.GetPressedArea(), CTRZCtrlScrollBar::kNone);
}

TEST_F(ScrollBarTest, PagingStopsOnceTheThumbHasPassedThePointer) {
  CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
  b.OnLumMouseLButtonDown(nullptr, 6, 150, 0);
  // The press itself gives 10 and the first 500 ms give 20. The 20 ticks after that are more than
  // are needed, which shows that paging ends by itself.
  Ticks(1, 500);
  Ticks(20, 30);
  // At 60 the thumb covers 123 to 140, short of the pointer at 150. At 70 it covers 141 to 158, so
  // the pointer is on it and paging ends.
  EXPECT_EQ(owner.Reports(), "10 20 30 40 50 60 70");
  EXPECT_EQ(b.GetMouseDownArea(150), CTRZCtrlScrollBar::kThumb);
}

TEST_F(ScrollBarTest, TheThumbFollowsADragAndADisabledBarProposesNothing) {
  CTRZCtrlScrollBar& b = Make(226, 0, 99, 10);
  b.OnLumMouseLButtonDown(nullptr, 6, 20, 0);
  // The press takes the thumb 7 pixels below its top and that offset is kept. Moving 91 pixels is
  // half the travel, so the value is 49.
  b.OnLumMouseMove(nullptr, 6, 111, 0);
  EXPECT_EQ(owner.Reports(), "49");
  b.OnLumMouseLButtonUp(nullptr, 6, 111, 0);
  owner.log.clear();
  b.Disable(false);
  b.OnLumMouseLButtonDown(nullptr, 6, 220, 0);
  Ticks(10, 100);
  EXPECT_EQ(owner.Reports(), "");
}

class ListTest : public ctltest::ControlsTest {
 protected:
  // `count` items in cells of 40 x 10, 3 columns of 4 rows, items running down the columns.
  CTRZCtrlList& Make(int count, bool multiple = false) {
    list = std::make_unique<CTRZCtrlList>();
    // Three columns of 40 by four rows of 10 give twelve cells, so items 0 to 11 are in view.
    tagTRZCtrlListParamEx p = Param(120, 3);
    p.horizontal = 1;
    p.multipleSelection = multiple ? 1 : 0;
    EXPECT_EQ(list->CreateEx(&p, 4, 0), 1);
    for (int i = 0; i < count; ++i) list->AddItem()->SetCaption(("Item " + std::to_string(i)).c_str());
    Add(*list);
    owner.log.clear();
    return *list;
  }
  // A list at (10, 10) of four rows of 10 pixels in `columns` columns, with captions in the controls' face.
  tagTRZCtrlListParamEx Param(int width, int columns) {
    tagTRZCtrlListParamEx p{};
    p.x = 10;
    p.y = 10;
    p.width = width;
    p.height = 40;
    p.font = Font(FontManager::FontName_Geneva9_for_Controls)->image;
    p.columns = columns;
    p.rows = 4;
    p.textX = 1;
    p.selectedColour = 0xFF6178C2u;
    p.proportional = 1;
    p.propFont = Font(FontManager::FontName_Geneva9_for_Controls);
    p.textColour = 0xFFFFFFFFu;
    return p;
  }
  // Leaves exactly one item selected, or none for -1. It sets the items themselves and does not go
  // through a click or a key.
  void Select(int index) {
    for (int i = 0; i < list->GetNumItems(); ++i) list->GetItem(i)->SetSelected(i == index);
  }
  std::unique_ptr<CTRZCtrlList> list;
};

TEST_F(ListTest, ArrowsMoveDownTheColumnsAndStopAtTheEnds) {
  struct Case {
    const char* name;
    int count, selected, disabled, key, after;
    // The owner's log of list events, written as the event's number and the item index; -1 stands
    // for no item.
    const char* events;
  } cases[] = {
      {"right moves by the rows", 10, 1, -1, 29, 5, ""},
      {"left moves back by the rows", 10, 5, -1, 28, 1, ""},
      {"down moves by one", 10, 1, -1, 31, 2, ""},
      {"down past the last item keeps it", 10, 9, -1, 31, 9, ""},
      {"right past the last item keeps it", 10, 8, -1, 29, 8, ""},
      {"up skips a disabled item", 10, 3, 2, 30, 1, ""},
      {"a selection outside the view is announced", 20, 11, -1, 29, 15, "ev4:15"},
      {"without a selection an arrow selects the first", 10, -1, -1, 31, 0, ""},
      {"another key goes to the owner", 10, 4, -1, 'x', 4, "ev7:4"},
      {"and without a selection with index -1", 10, -1, -1, 'x', -1, "ev7:-1"},
      {"return activates", 10, 4, -1, 13, 4, "ev2:4"},
      {"return on a disabled item does not", 10, 4, 4, 13, 4, ""},
  };
  // With four rows, right adds 4: 1 goes to 5, but 8 would go to 12 in a list of ten and stays. In
  // the list of 20, 11 goes to 15, past the twelve visible cells, so the owner hears of it.
  for (const auto& c : cases) {
    CTRZCtrlList& l = Make(c.count);
    Select(c.selected);
    if (c.disabled >= 0) l.GetItem(c.disabled)->SetEnabled(false);
    l.OnKeyDown(c.key, 0, 0);
    EXPECT_EQ(l.GetSelectedItemIndex(), c.after) << c.name;
    EXPECT_EQ(owner.Reports(), c.events) << c.name;
  }
}

TEST_F(ListTest, APlainClickKeepsAMultipleSelectionAndACommandClickToggles) {
  CTRZCtrlList& l = Make(10, true);
  l.GetItem(1)->SetSelected(true);
  l.GetItem(2)->SetSelected(true);
  // Row 1 covers heights 10 to 19 within the list, so 15 is item 1 and 25 is item 2.
  l.OnLumMouseLButtonDown(nullptr, 5, 15, 0);  // item 1
  l.OnLumMouseLButtonUp(nullptr, 5, 15, 0);
  EXPECT_TRUE(l.GetItem(1)->m_bSelected && l.GetItem(2)->m_bSelected);
  l.OnLumMouseLButtonDown(nullptr, 5, 25, kLumModCommand);  // item 2
  EXPECT_TRUE(l.GetItem(2)->m_bSelected) << "toggled on release, not on the press";
  // The release carries no modifier and still toggles: the key held at the press decides.
  l.OnLumMouseLButtonUp(nullptr, 5, 25, 0);
  EXPECT_FALSE(l.GetItem(2)->m_bSelected);
  EXPECT_EQ(l.GetSelectedItem(), l.GetItem(1));
}

TEST_F(ListTest, SelectedItemsAreFilledAndDisabledOnesDimmed) {
  CTRZCtrlList& l = Make(10);
  Select(1);
  l.GetItem(2)->SetEnabled(false);
  Redraw(l);
  CLumBmp* px = layer->GetOffscreen()->GetBitmap();
  // Pixel (48, 21) is near the right edge of item 1's cell, clear of the short caption, so it
  // shows the fill alone.
  EXPECT_EQ(px->GetPixel(10 + 38, 10 + 10 + 1), 0xFF6178C2u) << "the selected cell's fill";
  // Takes the strongest alpha in a cell of the first column. Thin letters have many faint edge
  // pixels, so the peak is what tells a full caption from a dimmed one.
  auto brightest = [&](int row) {
    int best = 0;
    for (int y = 10 + row * 10; y < 20 + row * 10; ++y)
      for (int x = 10; x < 50; ++x) best = std::max(best, ctltest::Alpha(px->GetPixel(x, y)));
    return best;
  };
  EXPECT_GT(brightest(0), 200) << "an enabled caption";
  EXPECT_LT(brightest(2), 140) << "a disabled caption at the disabled alpha";
}

// A caption's part after its tab ("Volume \r(CC#07)", the knob assigns' controller numbers) starts at one column in
// every row, past the widest first part: tab stops every 40 pixels broke the column where a name ended short of one.
TEST_F(ListTest, TheColumnAfterATabStartsAtOneColumnInEveryRow) {
  // Built without Make because the captions need one column of 200 pixels; the 40 pixel cells have
  // no room for a second part.
  list = std::make_unique<CTRZCtrlList>();
  tagTRZCtrlListParamEx p = Param(200, 1);
  ASSERT_EQ(list->CreateEx(&p, 4, 0), 1);
  const char* const captions[] = {"Volume \r(CC#07)", "Portamento Time \r(CC#05)", "Pan \r(CC#10)", "Master Volume"};
  for (const char* caption : captions) list->AddItem()->SetCaption(caption);
  Add(*list);
  Redraw(*list);
  CLumBmp* px = layer->GetOffscreen()->GetBitmap();
  // Right of the widest first part's ink only the second parts have ink.
  const int past = 10 + p.textX + LumGetBmpTextWidth(p.propFont, "Portamento Time");
  std::vector<int> starts;
  // The fourth caption has no tab and so no second part to look for.
  for (int row = 0; row < 3; ++row) {
    int first = -1;
    // Columns are the outer loop, so the first hit is the leftmost one in the row. Alpha up to
    // 0x80 is passed over as a faint edge. A row without ink leaves -1, which the checks below
    // catch.
    for (int x = past; x < 210 && first < 0; ++x)
      for (int y = 10 + 10 * row; y < 20 + 10 * row && first < 0; ++y)
        if (ctltest::Alpha(px->GetPixel(x, y)) > 0x80) first = x;
    starts.push_back(first);
  }
  EXPECT_GT(starts[0], past) << "the column lies past the widest name";
  EXPECT_EQ(starts[1], starts[0]) << captions[1];
  EXPECT_EQ(starts[2], starts[0]) << captions[2];
}

class FlashTest : public ctltest::ControlsTest {};

TEST_F(FlashTest, ALevelFadesBackFrameByFrameAndDisablingShowsTheLastFrame) {
  std::vector<uint32_t> pixels;
  // Six frames of 4 by 4 stacked in one image, each with its number as its colour, so a drawn
  // pixel names its frame. Frames 0 to 4 belong to the fade and frame 5 is the disabled look.
  for (int f = 0; f < 6; ++f) pixels.insert(pixels.end(), 4 * 4, 0xFF000000u + uint32_t(f));
  auto frames = drawtest::MakeBmp(4, 24, pixels);
  auto back = drawtest::MakeFilled(50, 50, 0xFF101010u);
  const int levels[] = {0, 1, 2, 3, 4};
  tagTRZCtrlFlashParam p{5, 5, 0, 0, frames.get(), 5, 5, back.get(), 5, 5, 50, levels};
  CTRZCtrlFlash flash;
  ASSERT_EQ(flash.Create(&p, 1, 0), 1);
  EXPECT_EQ(flash.GetHeight(), 4);
  Add(flash);
  testsupport::AskedTicks ticks;
  // Level 5 starts at frame 4. With 50 ms a frame it is back at frame 0 after 200 ms.
  flash.SetIntValue(5, true);
  flash.OnIdle(10);
  EXPECT_TRUE(ticks.Asked()) << "a fading light asks for the ticks that fade it";
  int elapsed = 10, restAt = -1;
  std::string seen;
  for (; elapsed <= 400; elapsed += 10) {
    flash.OnIdle(10);
    // Adds a digit when the frame changes, so the string lists the frames in order whatever time
    // each one took.
    if (seen.empty() || seen.back() != char('0' + flash.GetFrame())) seen += char('0' + flash.GetFrame());
    if (flash.GetFrame() == 0 && restAt < 0) restAt = elapsed;
  }
  EXPECT_EQ(seen, "43210");
  // The bounds leave room for the ticks of 10 ms, which may fall on either side of the exact
  // moment.
  EXPECT_GE(restAt, 190);
  EXPECT_LE(restAt, 220) << "back at rest about 200 ms later";
  ticks.Asked();  // what the fade asked for
  flash.OnIdle(10);
  EXPECT_FALSE(ticks.Asked()) << "at rest it asks for none";
  EXPECT_EQ(DrawnPixel(flash, 6, 6), 0xFF000000u);

  // A tick that comes late (a busy main thread) brings time that passed while the light was still dark.
  flash.SetIntValue(5, true);
  // The tick that lights the lamp must not count its own 1000 ms against it, or the light would be
  // over before it was drawn.
  flash.OnIdle(1000);
  flash.OnIdle(10);
  EXPECT_EQ(flash.GetFrame(), 4) << "a light still shows at the tick after the late one that lit it";
  // Puts the light out again, so that the fade started above does not run into the next check.
  flash.SetIntValue(0, false);
  flash.OnIdle(0);

  flash.SetIntValue(3, true);
  // A tick of no length shows the level without using up any of its time, so level 3 is at frame 2
  // when the light is disabled.
  flash.OnIdle(0);
  flash.Disable(true);
  EXPECT_EQ(DrawnPixel(flash, 6, 6), 0xFF000005u) << "the disabled look";
  flash.Enable(true);
  EXPECT_EQ(flash.GetFrame(), 2) << "the frame the remaining time gives";
  flash.Destroy();
}

TEST(FlashCreate, RefusesMissingImagesAndCounts) {
  CLumBmp image;
  image.Create(4, 24);
  const int levels[] = {0};
  // Each row takes away one thing and keeps the others valid, so a refusal can be traced to it.
  struct Case {
    const char* name;
    tagTRZCtrlFlashParam p;
  } cases[] = {
      {"no frames", {0, 0, 0, 0, nullptr, 0, 0, &image, 1, 0, 50, levels}},
      {"no background", {0, 0, 0, 0, &image, 0, 0, nullptr, 1, 0, 50, levels}},
      {"no levels", {0, 0, 0, 0, &image, 0, 0, &image, 0, 0, 50, levels}},
      {"no step time", {0, 0, 0, 0, &image, 0, 0, &image, 1, 0, 0, levels}},
  };
  for (const auto& c : cases) {
    CTRZCtrlFlash flash;
    EXPECT_EQ(flash.Create(&c.p, 1, 0), 0) << c.name;
  }
}

}  // namespace
