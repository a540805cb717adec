// Every image the editor's windows and controls name loads from the bundle at the size, frame count and
// frame layout its users imply: the panel's switches, keyboard and wheel, the tab strips of every mode and
// dialog, and the page backgrounds.
#include <string>
#include <vector>

#include "tests/controls/ControlsFixture.h"

namespace {

class PanelArtTest : public ctltest::ControlsTest {};

// The names the main window, the pages, the dialogs and the controls load by name. Sizes that the layout fixes
// are checked below; here each must load with whole frames.
TEST_F(PanelArtTest, EveryNamedImageLoadsWithWholeFrames) {
  struct Named {
    const char* name;
    int frames;
  };
  const Named names[] = {
      {"Background_Base", 1}, {"Background_MainTab_Large", 1}, {"Background_EasyEdit", 1}, {"Background_SubTab", 1},
      {"Container_SubTab_Base", 1}, {"Container_Base", 1}, {"Background_BlueBrowser_Large", 1},
      {"Background_BlueBrowser_Small", 1}, {"Background_RedBrowser", 1}, {"Background_ParamBrowser", 1},
      {"Switch_ModeSelect", 2}, {"Switch_Select_TONE", 2}, {"Switch_Select_USER", 2}, {"Switch_Select_ARP", 2},
      {"Switch_Utility", 2}, {"Switch_Browse", 2}, {"Switch_ON_L", 2}, {"Switch_CheckBox", 2},
      {"Switch_Blue_106X17", 2}, {"Switch_Blue_52X17", 2}, {"Switch_Blue_OK", 2}, {"Switch_Blue_Cancel", 2},
      {"Switch_Arrow_Up", 1}, {"Switch_Arrow_Down", 1}, {"Image_Tempo_LED", 2}, {"Image_Logo_VAEL", 2},
      {"TextSwitch_RTC", 1}, {"Knob_RealTimeKnob", 127}, {"ControllerKeyboard", 8}, {"ControllerWheel", 128},
      {"Switch_TabSw", 1}, {"Container_Graph_Large", 1}, {"Container_Graph_Unsigned_Large", 1},
      {"Container_Graph_Small", 1}, {"Container_Graph_LFOwave", 1}, {"Image_KeyTrk", 1}, {"Image_KeyTrk_Key", 1},
      {"Image_VeloZone2", 1}, {"Image_Arp_Tone", 1}, {"Image_ArpAssign", 1}, {"PointNameFilter", 1},
      {"PointNameFilterAmpEg", 1}, {"FxSrc", 1}, {"FxSrc_Prog", 1}, {"ZoneSlopeBarBack", 1}, {"ZoneBar", 1},
      {"SlopeBar", 1}, {"Image_RedArrow_Up_W6", 1}, {"HorizontalValueBar_ArpLength_Back", 1},
      {"HorizontalValueBar_RND", 1}, {"OscImage000", 1},
  };
  for (const Named& n : names) {
    CLumBmp* image = Image(n.name);
    ASSERT_NE(image, nullptr) << n.name;
    EXPECT_EQ(image->GetHeight() % n.frames, 0) << n.name;
    EXPECT_GE(image->GetHeight() / n.frames, 4) << n.name;
  }
}

// Tab strips hold the active row at y 0 and the inactive one at the tab height, every tab at its pitch: the
// width is the first tab's extra, the tabs with their gaps and the last tab's extra.
TEST_F(PanelArtTest, TabStripsFitTheirTabControls) {
  struct Strip {
    const char* name;
    int tabs, tabWidth, tabHeight, gap, firstExtra, lastExtra;
  };
  const Strip strips[] = {
      {"Tab_Prog_Main", 9, 76, 33, 5, 2, 9},     {"Tab_Prog_EasyEdit", 2, 76, 33, 5, 2, 9},
      {"Tab_Combi_Main", 8, 76, 33, 5, 2, 9},    {"Tab_Seq_Main", 8, 76, 33, 5, 2, 9},
      {"Tab_Global_Main", 6, 76, 33, 5, 2, 9},   {"Tab_RedBrowser", 1, 154, 31, 2, 2, 5},
      {"Tab_ParamBrowser", 1, 154, 31, 2, 2, 5}, {"Tab_BlueBrowser", 1, 154, 31, 2, 2, 5},
      {"Tab_BlueBrowser_Browser", 1, 76, 31, 2, 2, 5},
  };
  for (const Strip& s : strips) {
    SCOPED_TRACE(s.name);
    CLumBmp* image = Image(s.name);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), s.firstExtra + s.tabs * s.tabWidth + (s.tabs - 1) * s.gap + s.lastExtra);
    EXPECT_EQ(image->GetHeight(), 2 * s.tabHeight);
    // The active row differs from the inactive one inside the first tab.
    bool differs = false;
    for (int y = 0; y < s.tabHeight && !differs; ++y)
      differs = image->GetPixel(s.tabWidth / 2, y) != image->GetPixel(s.tabWidth / 2, y + s.tabHeight);
    EXPECT_TRUE(differs);
  }
}

TEST_F(PanelArtTest, PanelPartsFitWhereTheMainWindowPutsThem) {
  CLumBmp* base = Image("Background_Base");
  // The keyboard picture: 676 x 70, eight frames by key state, at (131, 528); the wheels at y 529.
  CLumBmp* keys = Image("ControllerKeyboard");
  EXPECT_EQ(keys->GetWidth(), 676);
  EXPECT_EQ(keys->GetHeight(), 8 * 70);
  EXPECT_GE(base->GetWidth(), 131 + 676);
  EXPECT_GE(base->GetHeight(), 528 + 70);
  EXPECT_GE(base->GetHeight(), 529 + Image("ControllerWheel")->GetHeight() / 128);
  EXPECT_LE(77 + Image("ControllerWheel")->GetWidth(), 101) << "the two wheels do not overlap";
  // A white key drawn down in the frame of its bit and up in frame 0; a black key the same with bit 4.
  const uint32_t whiteUp = keys->GetPixel(6, 60), whiteDown = keys->GetPixel(6, 2 * 70 + 60);
  EXPECT_NE(whiteUp, whiteDown) << "white key 0 is down in frame 2";
  EXPECT_EQ(keys->GetPixel(6, 1 * 70 + 60), whiteUp) << "frame 1 moves only the odd white keys";
  EXPECT_NE(keys->GetPixel(14, 10), keys->GetPixel(14, 4 * 70 + 10)) << "A#0 is down in frame 4";
  // Pages sit under the mode strips at (3, 123) and end above the keyboard row.
  for (const char* page : {"Background_MainTab_Large", "Background_EasyEdit"}) {
    EXPECT_LE(3 + Image(page)->GetWidth(), base->GetWidth()) << page;
    EXPECT_LE(123 + Image(page)->GetHeight(), 528) << page;
  }
  // What the easy pages' boxes leave open is the page's surface, as on the main pages: a recess there read as an
  // empty panel beside the easy edit page's box.
  const int open[][2] = {{600, 60}, {12, 12}, {400, 200}};
  for (const auto& at : open)
    EXPECT_EQ(Image("Background_EasyEdit")->GetPixel(at[0], at[1]), Image("Background_MainTab_Large")->GetPixel(at[0], at[1]))
        << at[0] << ", " << at[1];
  // The realtime knobs at x 69 to 204 with a 45-pixel pitch, the tempo knob at (639, 33).
  EXPECT_LE(Image("Knob_RealTimeKnob")->GetWidth(), 45);
  EXPECT_LE(639 + Image("Knob_RealTimeKnob")->GetWidth(), base->GetWidth());
  // The mode switches stack 21 pixels apart, the knob-set switches 13.
  EXPECT_LE(Image("Switch_ModeSelect")->GetHeight() / 2, 21);
  EXPECT_LE(Image("Switch_Select_TONE")->GetHeight() / 2, 13);
  EXPECT_LE(Image("Switch_Arrow_Up")->GetHeight(), 39 - 26);
  // The paged strip's switches: two 24 x 24 arrows side by side.
  EXPECT_EQ(Image("Switch_TabSw")->GetWidth(), 48);
  EXPECT_EQ(Image("Switch_TabSw")->GetHeight(), 24);
}

}  // namespace
