// Dropdowns through scripted popups, the selectors' texts and pictures, static controls, the up/down
// selector and the oscillator picture.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEDropdownListSwitch.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Controls/XEUpdownSelector.h"
#include "compat/window/HeadlessPopups.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/LumMenu.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/support/AskedTicks.h"

namespace {

using compat::headless::ExpectPopupDismiss;
using compat::headless::ExpectPopupItem;

// Make fills `list` and returns a reference to it, which holds until the next Make replaces the
// dropdown.
class DropdownTest : public ctltest::ControlsTest {
 protected:
  // A dropdown filled as a page fills it for a parameter of range min..max.
  XEDropdownList& Make(int min, int max, const char* image = "DropdownList_96X13") {
    list = std::make_unique<XEDropdownList>();
    SXEDropdownListParam p{};
    // Assigns just the strip part of the parameter block; the dropdown's own fields are set one by
    // one below.
    static_cast<tagLumCtrlStripParam&>(p) = {10, 10, 0, 0, Image(image), nullptr, 0, 0};
    p.states = 1;
    p.singleFrame = 1;
    p.font = Font(FontManager::FontName_Geneva9);
    p.colour = 0xFF4B4B4Bu;
    p.hOffset = 13;
    p.vAlign = 1;
    EXPECT_TRUE(list->Create(&p, 8, 0));
    // Items go in by rising value, so item i stands for min + i: a range of -12..12 gives 25
    // items, with -12 at index 0. "Long 3" is the popup's entry and "3" the text for the box.
    for (int v = min; v <= max; ++v) list->AddItem(("Long " + std::to_string(v)).c_str(), std::to_string(v).c_str(), false);
    list->SetMinIntValue(min, false);
    list->SetMaxIntValue(max, false);
    Add(*list);
    // Whatever the setup reported is dropped, so a test reads just its own reports.
    owner.log.clear();
    return *list;
  }
  std::unique_ptr<XEDropdownList> list;
};

TEST_F(DropdownTest, AChoiceInThePopupIsReportedAsTheValue) {
  XEDropdownList& d = Make(-12, 12);
  EXPECT_EQ(d.GetItemCount(), 25);
  d.SetIntValue(3, false);
  // The popup's answer has to be lined up before the press, because the press opens the popup and
  // has reported the choice by the time it returns.
  ExpectPopupItem("Long -12");
  d.OnLumMouseLButtonDown(nullptr, 20, 5, 0);
  EXPECT_EQ(owner.Reports(), "-12");
  // PageOwner's setsBack is off here, so the report of -12 is logged and the control keeps its 3.
  EXPECT_EQ(d.GetIntValue(), 3) << "the owner sets the value";
  ExpectPopupDismiss();
  d.OnLumMouseLButtonDown(nullptr, 20, 5, 0);
  // The log was not cleared after the first choice, so a second report would show up as a further
  // entry.
  EXPECT_EQ(owner.Reports(), "-12") << "dismissing reports nothing";
  EXPECT_TRUE(d.IsFocused()) << "a press takes key focus";
  EXPECT_EQ(d.OnKeyChar(' '), 0);
  EXPECT_EQ(owner.Reports(), "-12") << "and no key changes the value";
}

TEST_F(DropdownTest, ValuesOutsideTheItemsShowNothing) {
  XEDropdownList& d = Make(-12, 12);
  // The lowest value sits at index 0, which tells a returned value of -12 from a returned index.
  d.SetIntValue(-12, false);
  EXPECT_EQ(d.GetSelectedItemIndex(), -12) << "the value, not the index";
  EXPECT_EQ(d.ShownText(), "-12");
  // One past the maximum: the value is not clamped to 12 but becomes the invalid value, which has
  // no text and no check mark in the menu.
  d.SetIntValue(13, false);
  EXPECT_EQ(d.GetIntValue(), XEDropdownList::kInvalidValue);
  EXPECT_EQ(d.ShownText(), "");
  CLumPopupMenu menu;
  d.BuildPopupMenu(menu);
  for (int i = 0; i < menu.GetNumItems(); ++i) EXPECT_FALSE(menu.IsItemChecked(i)) << i;
  menu.Destroy();
  d.SetIntValue(0, false);
  d.DeleteAllItems();
  // With the items gone, the 0 set just before no longer counts either.
  EXPECT_EQ(d.GetIntValue(), -1);
  EXPECT_EQ(d.ShownText(), "");
}

TEST_F(DropdownTest, ThePopupMarksTheValueAndFollowsTheEnableList) {
  XEDropdownList& d = Make(0, 7);
  bool flags[3] = {true, false, true};
  // The three flags cover items 0 to 2 and switch off item 1. Items 3 to 7 have no flag and stay
  // enabled, and setting index 5 below changes nothing.
  d.SetEnableParameterList(flags, 3);
  d.SetEnableIndex(5, false);  // past the list's count: nothing
  d.SetIntValue(4, false);
  CLumPopupMenu menu;
  d.BuildPopupMenu(menu);
  ASSERT_EQ(menu.GetNumItems(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(menu.IsItemEnabled(i) != 0, i != 1) << i;
    EXPECT_EQ(menu.IsItemChecked(i) != 0, i == 4) << i;
    // Ids start at 1, so an id has to be reduced by one to give the item's index.
    EXPECT_EQ(menu.GetItemId(i), i + 1);
  }
  menu.Destroy();
  ExpectPopupItem("Long 2");
  d.OnLumMouseLButtonDown(nullptr, 20, 5, 0);
  // The popup log puts a disabled entry in parentheses, here item 1.
  EXPECT_EQ(compat::headless::PopupLog().back(), "Long 0, (Long 1), Long 2, Long 3, Long 4, Long 5, Long 6, Long 7");
  EXPECT_EQ(owner.Reports(), "2");
}

TEST_F(DropdownTest, UnprintableCharactersShowAsBlanks) {
  XEDropdownList& d = Make(0, 0);
  d.DeleteAllItems();
  // The tab and the line feed each turn into one blank.
  d.AddItem("Saw", "Saw\tUp\nDown", false);
  d.SetIntValue(0, false);
  EXPECT_EQ(d.ShownText(), "Saw Up Down");
}

// A name too wide for its box shows, of the whole name, the menu's shorter entry and its brief forms, the first
// that fits in the plain face (a brief form before the condensed face), or else in its condensed twin; one
// without any stays whole, and a box wide enough shows every name whole in its own face.
TEST_F(DropdownTest, ANameTooWideForTheBoxShowsItsBriefForm) {
  // `text` is the item's separate text for the box; where it is null, the caption serves as the
  // whole name. In the first row the whole name is "Global Channel", and the caption "Gch" is the
  // shorter entry that the narrow box falls back to.
  const struct {
    const char* caption;
    const char* text;
    const char* narrowBox;
    bool condensed;
  } items[] = {{"Gch", "Global Channel", "Gch", false},
               {"Global Channel", nullptr, "Gch", false},
               {"Program", nullptr, "Prog", false},
               {"Poly", nullptr, "Poly", false},
               {"Mono Legato", nullptr, "Leg.", false},
               {"Exponential", nullptr, "Exp", false},
               {"Curve4", nullptr, "Crv4", false},
               {"Reverb", nullptr, "Reverb", true},
               {"Velocity Zone", nullptr, "Velocity Zone", false}};
  tagLumBmpFontInfo* plain = Font(FontManager::FontName_Geneva9);
  tagLumBmpFontInfo* narrow = Font(FontManager::FontName_Geneva9_Narrow);
  for (const char* image : {"DropdownList_40X13", "DropdownList_96X13"}) {
    XEDropdownList& d = Make(0, 0, image);
    d.DeleteAllItems();
    // The rows are added from index 0 and the minimum is 0, so a row's number is also the value
    // that selects it below.
    for (const auto& item : items) d.AddItem(item.caption, item.text, false);
    const bool small = std::string(image) == "DropdownList_40X13";
    for (int i = 0; i < int(std::size(items)); ++i) {
      d.SetIntValue(i, false);
      const std::string whole = items[i].text ? items[i].text : items[i].caption;
      EXPECT_EQ(d.ShownText(), small ? items[i].narrowBox : whole) << image << " " << i;
      // The condensed face is expected for Reverb alone, and just in the 40-pixel box; in the
      // wider box each row keeps the plain face.
      EXPECT_EQ(d.Showing().font, small && items[i].condensed ? narrow : plain) << image << " " << i;
    }
  }
}

class DropdownSwitchTest : public ctltest::ControlsTest {
 protected:
  // Without a strip of its own a test gets the bundle's browser image. The returned reference
  // holds until the next Make.
  XEDropdownListSwitch& Make(CLumBmp* strip = nullptr) {
    sw = std::make_unique<XEDropdownListSwitch>();
    SXEDropdownListSwitchParam p{};
    if (!strip) strip = Image("DropdownSwitch_BlueBrowser");
    // The strip holds two states one above the other, so the control is half as high as the image:
    // a strip of 36 rows gives a control of 18.
    static_cast<tagLumCtrlStripParam&>(p) = {10, 10, 0, strip->GetHeight() / 2, strip, nullptr, 0, 0};
    p.states = 2;
    p.singleFrame = 1;
    p.font = Font(FontManager::FontName_HelvB11);
    p.colour = 0xFFFFFFFFu;
    p.hOffset = 4;
    EXPECT_TRUE(sw->Create(&p, 9, 0));
    for (const char* name : {"All", "A", "B"}) sw->AddItem(name, false);
    Add(*sw);
    owner.log.clear();
    return *sw;
  }
  std::unique_ptr<XEDropdownListSwitch> sw;
};

// Both menus open at their box on the screen, wherever the window stands.
TEST_F(DropdownSwitchTest, MenusOpenAtTheirControlWhereverTheWindowIs) {
  // Moving the window off the screen's origin makes a menu placed in window coordinates differ
  // from one placed in screen coordinates.
  MoveWindow(window->GetWindowRef(), 300, 200, false);
  tagLumRect content{};
  window->GetWindowRect(&content);
  ASSERT_EQ(content.left, 300);
  XEDropdownListSwitch& s = Make();
  XEDropdownList list;
  SXEDropdownListParam p{};
  static_cast<tagLumCtrlStripParam&>(p) = {40, 60, 0, 0, Image("DropdownList_96X13"), nullptr, 0, 0};
  p.states = 1;
  p.singleFrame = 1;
  p.font = Font(FontManager::FontName_Geneva9);
  ASSERT_TRUE(list.Create(&p, 8, 0));
  list.AddItem("one", "1", false);
  Add(list);
  // Each press opens one popup and uses up one scripted answer, so a dismissal is lined up before
  // each of the two.
  ExpectPopupDismiss();
  list.OnLumMouseLButtonDown(nullptr, 5, 5, 0);
  ExpectPopupDismiss();
  s.OnLumMouseLButtonDown(nullptr, s.GetWidth() - 5, 5, 0);
  const std::vector<Point>& at = compat::headless::PopupPoints();
  // The points are read from the end of the record, which may begin with those of earlier popups:
  // the last but one belongs to the list, the last to the switch.
  ASSERT_GE(at.size(), 2u);
  // The list at its bottom-left corner, the switch at its drop part's top-left.
  EXPECT_EQ(at[at.size() - 2].h, content.left + 40);
  EXPECT_EQ(at[at.size() - 2].v, content.top + 60 + list.GetHeight());
  // The drop part is the right end of the switch, so its left edge is the switch's right edge less
  // the drop width. The switch stands at (10, 10) in the window, the list at (40, 60).
  EXPECT_EQ(at.back().h, content.left + 10 + s.GetWidth() - s.GetDropWidth());
  EXPECT_EQ(at.back().v, content.top + 10);
  // The list is a local variable: it has to leave the layer before it goes out of scope, or the
  // layer would be left with a pointer to a dead control.
  layer->RemoveControl(&list, false);
}

TEST_F(DropdownSwitchTest, TheLeftPartPressesAndTheRightEndChoosesFromTheList) {
  XEDropdownListSwitch& s = Make();
  s.OnLumMouseLButtonDown(nullptr, 10, 5, 0);
  s.OnLumMouseLButtonUp(nullptr, 10, 5, 0);
  // "press 0" is PageOwner's form of a value with the sign bit set and 0 in the other bits; the 0
  // after it is a plain value report.
  EXPECT_EQ(owner.Reports(), "begin press 0 0") << "the framework switch's press and release, no list";
  owner.log.clear();
  ExpectPopupItem("B");
  s.OnLumMouseLButtonDown(nullptr, s.GetWidth() - 5, 5, 0);
  // B is the third item, index 2. The choice goes out as an event, not as a value report like that
  // of the left part.
  EXPECT_EQ(owner.Reports(), "ev0:2");
  EXPECT_EQ(s.GetSelectedItemIndex(), 2);
  EXPECT_EQ(s.GetIntValue(), 0) << "choosing leaves the on/off value";
}

TEST_F(DropdownSwitchTest, TheSelectionOutlivesItsItemsAndDisabledTextIsDimmed) {
  // A fully transparent strip leaves the text as the one thing that can put alpha on the layer.
  auto clear = drawtest::MakeFilled(150, 36, 0);
  XEDropdownListSwitch& s = Make(clear.get());
  for (const char* name : {"C", "D", "E"}) s.AddItem(name, false);
  // Make added three items and the line above three more, so index 5 is the last one, "E".
  s.SetSelectedItemIndex(5, false);
  s.DeleteAllItems();
  EXPECT_EQ(s.GetSelectedItemIndex(), 5);
  // Redraws the switch and returns the highest alpha within its box, 150 by 18 pixels from (10,
  // 10). The cleared layer itself may read 1, so text counts from 2 upwards.
  auto inkAlpha = [&] {
    Redraw(s);
    int best = 0;
    for (int y = 10; y < 28; ++y)
      for (int x = 10; x < 160; ++x) best = std::max(best, ctltest::Alpha(layer->GetOffscreen()->GetBitmap()->GetPixel(x, y)));
    return best;
  };
  EXPECT_LE(inkAlpha(), 1) << "no text until there are six items again";
  // Six items make index 5 valid again, and the kept selection shows "Five" without being set
  // anew.
  for (const char* name : {"0", "1", "2", "3", "4", "Five"}) s.AddItem(name, false);
  EXPECT_GT(inkAlpha(), 200);
  s.Disable(false);
  const int dimmed = inkAlpha();
  // Solid text at half alpha comes to about 128, which the two limits enclose with room for
  // rounding.
  EXPECT_GT(dimmed, 110);
  EXPECT_LT(dimmed, 140) << "the text's alpha scaled by the disabled alpha (the framework's 0.5 here)";
}

class SelectorTest : public ctltest::ControlsTest {};

TEST_F(SelectorTest, TheShownTextIsStrippedAndNumberedByTheFlags) {
  struct Case {
    // `colon` cuts the text through its first colon and the blank after it, `parenthesis` cuts
    // through the closing bracket but leaves the blank, and `number` puts the value in front with
    // three places. "A005: Grand Piano" with value 5 becomes "Grand Piano" and then "005: Grand
    // Piano"; "A001: (2) Bell" loses both prefixes and keeps the blank before "Bell".
    int kind, colon, parenthesis, number, value;
    const char* text;
    const char* shown;
  } cases[] = {
      {XESoundSelector::kProgram, 1, 0, 1, 5, "A005: Grand Piano", "005: Grand Piano"},
      {XESoundSelector::kDrumSample, 0, 1, 0, 0, "(1) Kit", " Kit"},
      {XESoundSelector::kEffect, 1, 0, 0, 0, "07: Stereo Delay", "Stereo Delay"},
      {XESoundSelector::kParameter, 1, 1, 0, 0, "A001: (2) Bell", " Bell"},
      {XESoundSelector::kSound, 1, 0, 0, 0, "No colon here", "No colon here"},
      {XESoundSelector::kEasyEditTarget, 1, 0, 0, 0, "Ends with:", ""},
      {XESoundSelector::kMacroParameter, 0, 0, 1, 200, "Out of range", "-01: Out of range"},
  };
  for (const auto& c : cases) {
    SXESoundSelector p{c.kind, 10, 10, Image("SoundSelector_LCD_129X13"), nullptr, 0, 0, nullptr, 4,
                       c.colon, c.parenthesis, c.number, 0xFF4B4B4Bu};
    XESoundSelector s;
    ASSERT_TRUE(s.Create(&p, 1, 0));
    // The limit of 127 puts the last row's 200 out of range: the value becomes -1, which fills the
    // three places as "-01".
    s.SetMaxIntValue(127, false);
    s.SetIntValue(c.value, false);
    s.SetPtrValue(const_cast<char*>(c.text), false);
    EXPECT_EQ(s.ShownText(), c.shown) << c.text;
    EXPECT_EQ(s.GetText(), c.text) << "the stored text stays as the page set it";
    EXPECT_EQ(s.GetKind(), c.kind);
  }
  EXPECT_EQ(XESoundSelector::kKindCount, 15);
}

// A name the plain face cannot hold in the box is drawn in its condensed twin; one that fits, or that neither
// holds, keeps the plain face. The blanks a name is padded with take no room.
TEST_F(SelectorTest, ANameTooWideForThePlainFaceTakesTheCondensedOne) {
  SXESoundSelector p{XESoundSelector::kEffect, 10, 10, Image("SoundSelector_Box_96X13"), nullptr, 0, 0, nullptr, 2,
                     0, 0, 0, 0xFF000000u};
  XESoundSelector s;
  ASSERT_TRUE(s.Create(&p, 1, 0));
  // No font is handed in with the parameters, so this is the face the selector is expected to fall
  // back on.
  tagLumBmpFontInfo* plain = Font(FontManager::FontName_Geneva9);
  const struct {
    const char* text;
    bool condensed;
  } cases[] = {{"Reverb Hall      ", false},
               {"OD/Hi Gain // OD/Hi Gain", true},
               {"A name far too long for any face in a box of this size", false}};
  // One selector takes the three names in turn, so the last row also checks that it returns from
  // the condensed face to the plain one.
  for (const auto& c : cases) {
    s.SetPtrValue(const_cast<char*>(c.text), false);
    EXPECT_EQ(s.ShownFont(), c.condensed ? Font(FontManager::FontName_Geneva9_Narrow) : plain) << c.text;
  }
  EXPECT_EQ(s.ShownText(), "A name far too long for any face in a box of this size");
  s.SetPtrValue(const_cast<char*>("Reverb Hall      "), false);
  EXPECT_EQ(s.ShownText(), "Reverb Hall");
}

TEST_F(SelectorTest, ADisabledSelectorDimsItsFrameAndAClickGoesToTheOwner) {
  CLumBmp* frame = Image("SoundSelector_LCD_129X13");
  SXESoundSelector p{XESoundSelector::kProgram, 10, 10, frame, nullptr, 0, 0, nullptr, 4, 0, 0, 0, 0xFF4B4B4Bu};
  XESoundSelector s;
  ASSERT_TRUE(s.Create(&p, 1, 0));
  EXPECT_EQ(s.GetWidth(), 129);
  Add(s);
  // The selector stands at (10, 10) on the layer, so pixel (60, 6) of its frame is drawn at (70,
  // 16).
  EXPECT_EQ(DrawnPixel(s, 10 + 60, 10 + 6), frame->GetPixel(60, 6));
  s.Disable(false);
  EXPECT_NEAR(ctltest::Alpha(DrawnPixel(s, 10 + 60, 10 + 6)), 128, 2) << "the default disabled alpha, 0.5";
  owner.consumeDown = 1;
  // The selector is still disabled at this point, and the press reaches it all the same.
  s.OnLumMouseLButtonDown(nullptr, 5, 5, 0);
  EXPECT_TRUE(s.IsPressed());
  s.OnLumMouseLButtonUp(nullptr, 5, 5, 0);
  EXPECT_FALSE(s.IsPressed());
}

TEST_F(SelectorTest, TheImageSelectorShowsThePictureOfItsValueModulo50) {
  SXEImageSelector p{XESoundSelector::kMacroPreset, 10, 10, "OscImage", Image("Container_FlavorSel"), nullptr, 0, 0,
                     nullptr, 0xFF0000FFu};
  XEImageSelector s;
  ASSERT_TRUE(s.Create(&p, 1, 0));
  s.SetMaxIntValue(127, false);
  // 57 modulo 50 is 7, written with three digits after the prefix: "OscImage007".
  s.SetIntValue(57, false);
  EXPECT_EQ(s.PictureName(), "OscImage007");
  Add(s);
  CLumBmp* picture = Image("OscImage007");
  // The picture is centred across the frame, and the same margin is used from the top. Its pixel
  // (48, 18) is therefore at (margin + 48, margin + 18) in the frame, and 10 further each way on
  // the layer.
  const int margin = (s.GetWidth() - picture->GetWidth()) / 2;
  EXPECT_EQ(DrawnPixel(s, 10 + margin + 48, 10 + margin + 18), picture->GetPixel(48, 18));
  SXEImageSelector none = p;
  none.prefix = "NoSuchPicture";
  XEImageSelector missing;
  ASSERT_TRUE(missing.Create(&none, 2, 0));
  Add(missing);
  Redraw(missing);  // draws the frame and the name, nothing else
  // The same point as above, now compared with the frame: with no picture found, the frame's own
  // pixel has to show there.
  EXPECT_EQ(DrawnPixel(missing, 10 + margin + 48, 10 + margin + 18), Image("Container_FlavorSel")->GetPixel(margin + 48, margin + 18));
}

// The name under the picture keeps clear of its plate's edges: a column of the plate left of its first letter
// and a row above and below its ink.
TEST_F(SelectorTest, TheImageSelectorsNameStandsClearOfItsPlatesEdges) {
  CLumBmp* frame = Image("Container_FlavorSel");
  SXEImageSelector p{XESoundSelector::kMacroPreset, 10, 10, "OscImage", frame, nullptr, 0, 0,
                     Font(FontManager::FontName_HelvB11), 0xFF0000FFu};
  XEImageSelector s;
  ASSERT_TRUE(s.Create(&p, 1, 0));
  s.SetPtrValue(const_cast<char*>("Off"), false);
  Add(s);
  Redraw(s);
  // The plate is the art's field under the picture: found from a point near the frame's bottom middle.
  const int w = frame->GetWidth(), h = frame->GetHeight(), midX = w / 2, inY = h - 4;
  const uint32_t plate = frame->GetPixel(midX, inY);
  // From that point the search walks left along the row, and up and down along the column, for as
  // long as the colour stays the plate's.
  int left = midX, top = inY, bottom = inY;
  while (left > 0 && frame->GetPixel(left - 1, inY) == plate) --left;
  while (top > 0 && frame->GetPixel(midX, top - 1) == plate) --top;
  while (bottom + 1 < h && frame->GetPixel(midX, bottom + 1) == plate) ++bottom;
  CLumBmp* drawn = layer->GetOffscreen()->GetBitmap();
  // The start values lie outside the possible results, so the first ink pixel replaces them;
  // inkBottom stays -1 if nothing was drawn, which the assertion below catches. Ink is any pixel
  // in the scanned area that differs from the bare frame.
  int inkLeft = w, inkTop = h, inkBottom = -1;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x < w; ++x)
      if (drawn->GetPixel(10 + x, 10 + y) != frame->GetPixel(x, y)) {
        inkLeft = std::min(inkLeft, x);
        inkTop = std::min(inkTop, y);
        inkBottom = std::max(inkBottom, y);
      }
  ASSERT_GE(inkBottom, 0) << "the name is drawn on its plate";
  // A difference of 2 leaves two clear columns: with the plate starting at column 20, ink may
  // start at 22 at the earliest. The rows above and below follow the same rule.
  EXPECT_GE(inkLeft - left, 2) << "plate from column " << left << ", ink from " << inkLeft;
  EXPECT_GE(inkTop - top, 2) << "plate from row " << top << ", ink from " << inkTop;
  EXPECT_GE(bottom - inkBottom, 2) << "plate to row " << bottom << ", ink to " << inkBottom;
}

TEST_F(SelectorTest, StaticTextTakesItsFontsHeightAndIgnoresANullText) {
  tagLumBmpFontInfo* font = Font(FontManager::FontName_HelvB11);
  // The height is passed as 0, and the control then takes the cell height of its font.
  SXEStaticText p{10, 10, 80, 0, nullptr, 0, 0, font, "Cutoff", 0xFFFFFFFFu, 1, 0, 1, 0};
  XEStaticText t;
  ASSERT_TRUE(t.Create(&p, 1, 0));
  EXPECT_EQ(t.GetHeight(), font->cellHeight);
  // Cleared so that the checks below see what each SetPtrValue does: null with the redraw flag set
  // changes neither the text nor the dirty state, while a real text marks the control dirty even
  // with the flag off.
  t.SetDirty(false);
  t.SetPtrValue(nullptr, true);
  EXPECT_EQ(t.GetText(), "Cutoff");
  EXPECT_FALSE(t.IsDirty());
  t.SetPtrValue(const_cast<char*>("Resonance"), false);
  EXPECT_TRUE(t.IsDirty()) << "a new text redraws whatever the flag says";
  EXPECT_EQ(t.OnLumMouseLButtonDown(nullptr, 1, 1, 0), 0) << "without an owner a click is not taken";
}

// A title's plate, smaller than its box, covers the whole box: its corners and bottom rows as in the image,
// its even field repeated between them (a selector's arrow left out).
TEST_F(SelectorTest, AStaticTextsPlateSpansItsWholeBox) {
  CLumBmp* plate = Image("SoundSelector_Box_94x11");
  ASSERT_TRUE(plate);
  const int iw = plate->GetWidth(), ih = plate->GetHeight(), W = 188, H = 13;
  SXEStaticText p{10, 10, W, H, plate, 0, 0, Font(FontManager::FontName_CategoryLabel), "", 0xFF000000u, 0, 0, 1, 0};
  XEStaticText t;
  ASSERT_TRUE(t.Create(&p, 1, 0));
  t.DrawBackAsPlate();
  Add(t);
  Redraw(t);
  CLumBmp* drawn = layer->GetOffscreen()->GetBitmap();
  auto at = [&](int x, int y) { return drawn->GetPixel(10 + x, 10 + y); };
  // Differing pixels are collected, so one failure lists the whole pattern instead of the first
  // pixel.
  std::string faults;
  for (int y = 0; y < H; ++y) {
    // With an image of 11 rows in the box of 13, rows 0 to 4 map to themselves, rows 5 and 6 take
    // the middle row 5, and rows 7 to 12 take image rows 5 to 10.
    const int row = y < ih / 2 ? y : y < H - (ih - ih / 2) ? ih / 2 : y - (H - ih);  // the middle row repeated
    for (int x = 0; x < W; ++x) {
      // The two outer columns on either side come from the image's own edges: x = 187 takes column
      // iw - 1. The columns between repeat the one a quarter of the way in.
      const uint32_t want = x < 2 ? plate->GetPixel(x, row) : x >= W - 2 ? plate->GetPixel(iw - (W - x), row)
                                                                         : plate->GetPixel(iw / 4, row);
      // The rounded corners' partly clear pixels blend with the cleared layer: their coverage is what counts.
      const bool same = ctltest::Alpha(want) == 255 ? at(x, y) == want
                                                    : std::abs(ctltest::Alpha(at(x, y)) - ctltest::Alpha(want)) <= 2;
      if (!same) faults += "(" + std::to_string(x) + ", " + std::to_string(y) + ") ";
    }
  }
  EXPECT_EQ(faults, "");
}

TEST_F(SelectorTest, TheUpDownSelectorRepeatsWhileHeldAndFollowsADrag) {
  auto image = drawtest::MakeFilled(96, 17, 0xFFDCDFDAu);
  // The two rectangles divide the right end of the image into an upper and a lower button. A press
  // at (85, 3) hits the upper one and raises the value; one at (30, 10) misses both and begins a
  // drag.
  SXEUpdownSelector p{10, 10, image.get(), {80, 0, 96, 8}, {80, 8, 96, 17}, {}, nullptr, 0xFF4B4B4Bu};
  struct Case {
    const char* name;
    int from;
    const char* reports;
  } cases[] = {{"650 ms: the press and two repeats", 0, "1 2 3"}, {"stops at the last item", 3, "4"}};
  testsupport::AskedTicks ticks;
  for (const auto& c : cases) {
    XEUpdownSelector u;
    ASSERT_TRUE(u.Create(&p, 1, 0));
    for (const char* mode : {"Poly", "Mono", "Legato", "Unison", "Chord"}) u.AddItem(mode);
    u.SetIntValue(c.from, false);
    Add(u);
    owner.log.clear();
    u.OnLumMouseLButtonDown(nullptr, 85, 3, 0);
    u.OnIdle(50);
    EXPECT_TRUE(ticks.Asked()) << c.name << ": held still, it asks for the ticks that time its repeats";
    // Twelve ticks here and the one before make 13 * 50 = 650 ms of holding.
    for (int t = 50; t < 650; t += 50) u.OnIdle(50);
    u.OnLumMouseLButtonUp(nullptr, 85, 3, 0);
    ticks.Asked();  // what the press asked for
    u.OnIdle(50);
    EXPECT_FALSE(ticks.Asked()) << c.name << ": released";
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    u.Destroy();
  }
  XEUpdownSelector u;
  ASSERT_TRUE(u.Create(&p, 1, 0));
  for (const char* mode : {"Poly", "Mono", "Legato"}) u.AddItem(mode);
  Add(u);
  owner.log.clear();
  u.OnLumMouseLButtonDown(nullptr, 30, 10, 0);
  u.OnLumMouseMove(nullptr, 30, -10, kLumModShift);
  EXPECT_EQ(owner.Reports(), "2") << "20 pixels up with Shift, clamped to the last item";
  // Unlike the drag, which stops at the last item, setting a value past the items does not clamp
  // it but gives -1.
  u.SetIntValue(7, false);
  EXPECT_EQ(u.GetIntValue(), -1);
}

class OscImageTest : public ctltest::ControlsTest {};

TEST_F(OscImageTest, TheSecondOscillatorIsVeiledUnlessItsModeUsesIt) {
  auto back = drawtest::MakeFilled(400, 300, 0xFF303030u);
  struct Case {
    // Id 0x12701 is the second oscillator, clear in mode 1 alone; 0x12700 is the first, veiled
    // when it is disabled.
    int id, mode;
    bool enabled, veiled;
  } cases[] = {
      {0x12701, 0, true, true}, {0x12701, 2, true, true}, {0x12701, 1, true, false},
      {0x12700, 0, true, false}, {0x12700, 1, false, true},
  };
  for (const auto& c : cases) {
    CXBCtrlOscImage osc;
    tagXBCtrlOscImageParam p{10, 10, 96, 36, back.get(), 0, 10, 10, {}};
    ASSERT_TRUE(osc.Create(&p, c.id, 0));
    tagOscImageValue v{12, c.mode};
    osc.SetOscImageValue(&v, false);
    if (!c.enabled) osc.Disable(false);
    EXPECT_EQ(osc.IsVeiled(), c.veiled) << std::hex << c.id << " mode " << c.mode;
    Add(osc);
    // Picture 12 is the image "OscImage012". The control stands at (10, 10), so the image's pixel
    // (5, 5) lands on layer point (15, 15) and matches exactly unless the veil lies over it.
    const uint32_t plain = Image("OscImage012")->GetPixel(5, 5);
    EXPECT_EQ(DrawnPixel(osc, 15, 15) == plain, !c.veiled) << std::hex << c.id << " mode " << c.mode;
    osc.Destroy();
  }
}

TEST_F(OscImageTest, CreationAndValuesAreChecked) {
  CXBCtrlOscImage osc;
  tagOscImageValue v{};
  EXPECT_FALSE(osc.GetOscImageValue(&v)) << "no value before Create";
  tagXBCtrlOscImageParam p{10, 10, 0, 36, nullptr, 0, 0, 0, {}};
  EXPECT_FALSE(osc.Create(&p, 1, 0)) << "no width";
  // A refused Create leaves the object usable: the same one succeeds once it has a width, and
  // starts with picture 0 and mode -1.
  p.width = 96;
  ASSERT_TRUE(osc.Create(&p, 1, 0));
  ASSERT_TRUE(osc.GetOscImageValue(&v));
  EXPECT_EQ(v.picture, 0);
  EXPECT_EQ(v.mode, -1);
  auto back = drawtest::MakeFilled(400, 300, 0xFF303030u);
  tagXBCtrlOscImageParam q{10, 10, 96, 36, back.get(), 0, 10, 10, {}};
  CXBCtrlOscImage none;
  ASSERT_TRUE(none.Create(&q, 2, 0));
  // There is no image for picture 999, so drawing shows the plain background and does not fail.
  tagOscImageValue missing{999, 1};
  none.SetPtrValue(&missing, false);
  Add(none);
  EXPECT_EQ(DrawnPixel(none, 50, 20), 0xFF303030u) << "a picture without an image leaves the background";
  osc.Destroy();
  // After Destroy the value cannot be read, just as before Create.
  EXPECT_FALSE(osc.GetOscImageValue(&v));
}

}  // namespace
