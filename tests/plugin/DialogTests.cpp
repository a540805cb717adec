// The main window's modal dialogs against the simulated instrument: one frame at a time and how it closes,
// the list browser's audition, the write and rename dialogs (their result compared in the instrument's
// memory, and undone in the image when the instrument refuses), and the about box.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/Layers/dialogs/AboutLayer.h"
#include "Source/Common/Layers/browsers/ListBrowser.h"
#include "Source/Common/Layers/main/ModalLayer.h"
#include "Source/Common/Layers/browsers/RenameBrowser.h"
#include "Source/Common/Layers/dialogs/UtilityDialogs.h"
#include "Source/Common/Layers/browsers/WriteBrowser.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlListItem.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumBundle.h"
#include "framework/ResourceManager.h"
#include "framework/LumWindow.h"
#include "highlevel/HiLevelStorage.h"
#include "model/ExBank.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/XEUtils.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/support/TestWindows.h"

using namespace Q52230;
using compat::headless::ExpectAlert;

namespace {

using Dialogs = plugintest::EditorWindow;

// Looks the control up on the page. A missing page or id is recorded as a test failure and comes
// back as null, which Type and Press then skip.
CLumControl* Control(XELayerBase* page, int id) {
  CLumControl* c = page ? page->GetControlById(id, 0) : nullptr;
  EXPECT_TRUE(c) << "no control " << id;
  return c;
}

// Hands the text straight to the page's value-changed handler, as an edit field would on
// committing it, so neither focus nor key events take part. The handler takes a mutable pointer,
// hence the cast.
void Type(XELayerBase* page, int id, const std::string& text) {
  CLumControl* c = Control(page, id);
  if (c) page->OnLumCtrlPtrValueChanged(c, const_cast<char*>(text.c_str()));
}

// Calls the page's own mouse handler with the control already chosen, so the window's hit testing
// and layer order are not exercised. Tests that need those click through the window instead.
void Press(XELayerBase* page, int id) {
  CLumControl* c = Control(page, id);
  if (c) page->OnLumCtrlMouseLButtonDown(c, 1, 1, 0);
}

// Static text has its own accessor, while other controls give their text through the pointer
// value. Unlike Control, a missing page or control is no failure here: it reads as an empty
// string, as does a null pointer value.
std::string TextOf(XELayerBase* page, int id) {
  CLumControl* c = page ? page->GetControlById(id, 0) : nullptr;
  if (auto* s = dynamic_cast<XEStaticText*>(c)) return s->GetText();
  return c && c->GetPtrValue() ? static_cast<const char*>(c->GetPtrValue()) : "";
}

// A parameter of the program's play buffer with a few values, for the list browser.
int SomeListParameter(IRemoteSynth* synth, PARAMDESC* out) {
  ISection* play = synth->GetEditBuffer(eModeProgPlay);
  for (unsigned i = 0; play && i < play->GetParamCount(); ++i) {
    PARAMDESC d{};
    // The span of 5 to 59 means 6 to 60 list entries, because both ends count: a range of 0 to 5
    // gives six. The audition test needs at least three values besides the starting one, so a
    // shorter range would not do.
    if (play->GetParamDescByIndex(i, &d) && !(d.flags & 2) && d.maxValue - d.minValue >= 5 &&
        d.maxValue - d.minValue < 60 && d.pid > 0 && d.pid < 0x100) {
      *out = d;
      return d.pid;
    }
  }
  // The descriptor is filled only when a parameter is found, so the caller has to check for -1
  // before using it.
  return -1;
}

TEST_F(Dialogs, OneFrameAtATimeClosedByAClickBesideItOrAModeChange) {
  menu->OpenWriteBrowser();
  CTabPageLayer* first = menu->GetModalPage();
  // Kept as a raw pointer so that the later comparisons prove it is the same dialog object and not
  // merely another of the same type.
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(first));
  menu->OpenRenameBrowser(0);
  EXPECT_EQ(first, menu->GetModalPage()) << "a second dialog replaced the open one";
  // The write browser's dimming layer covers the full window height; the parameter browser further
  // down leaves the bottom 72 pixels free.
  EXPECT_EQ(layer->GetParentWindow()->GetHeight(), menu->GetModalLayer()->GetHeight());

  // A click on the dialog leaves it; a click on the dimmed area beside it closes it at the next idle tick.
  CLumWindow* window = layer->GetParentWindow();
  const tagLumRect& r = first->GetRect();
  window->OnLumMouseLButtonDown(CLumMouse::GetInstance(), r.left + 5, r.top + 5, 0);
  Idle();
  EXPECT_EQ(first, menu->GetModalPage());
  // Five pixels in from the window's right edge and ten down lies outside the dialog's frame but
  // still on the dimming layer.
  window->OnLumMouseLButtonDown(CLumMouse::GetInstance(), window->GetWidth() - 5, 10, 0);
  // The click may only ask for the close. The page must still be there when the mouse handler
  // returns, and the next idle tick takes it down together with its layer.
  EXPECT_EQ(first, menu->GetModalPage()) << "closed inside the click instead of at idle";
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ(nullptr, menu->GetModalLayer());

  // Red and parameter browsers leave the keyboard row free; a mode change closes them.
  menu->OpenParamBrowser(12, eModeProgPlay, 1);
  ASSERT_TRUE(menu->GetModalLayer());
  EXPECT_EQ(window->GetHeight() - 72, menu->GetModalLayer()->GetHeight());
  // The mode change reaches the menu during idle processing, so the test idles until the layer is
  // gone rather than expecting it at once.
  synth->PutMode(eModeCombiPlay);
  EXPECT_TRUE(IdleUntil([&] { return menu->GetModalLayer() == nullptr; }));
}

TEST_F(Dialogs, TheWindowsPictureShowsThePanelDimmedBesideADialog) {
  // Bare panel above the tab strip, beside the dialog's frame: its pixels are the panel image's.
  const tagLumPoint spots[] = {{440, 8}, {760, 86}, {330, 84}};
  // The untouched panel image is the reference: the expected colour is worked out from it, so no
  // picture of the dialog has to be stored.
  CLumBmp* panel = ResourceManager::GetInstance()->LoadImage(BackgroundLayer::kBaseImage);
  ASSERT_TRUE(panel);
  menu->OpenWriteBrowser();
  ASSERT_TRUE(menu->GetModalLayer());
  Idle(2);
  host.Draw();
  // The window's picture is saved as a PNG and read back, so the comparison covers the layers as
  // composed and not one layer's own bitmap.
  const std::string png = zemra::test::SaveWindowPNG(editor, "dialog-over-panel");
  std::printf("dialog over the panel: %s\n", png.c_str());
  CLumBmp shown;
  ASSERT_TRUE(shown.LoadPNGFromFile(png.c_str(), nullptr, 0));
  for (const tagLumPoint& at : spots) {
    const uint32_t under = panel->GetPixel(at.x, at.y), seen = shown.GetPixel(at.x, at.y);
    // The dimming sum below holds only for a fully opaque pixel; a translucent one would mix in
    // whatever lies beneath the panel.
    ASSERT_EQ(0xFFu, under >> 24) << "an opaque panel pixel at " << at.x << "," << at.y;
    // Half-transparent black over an opaque pixel: each channel keeps (255 - 128) / 255 of itself.
    for (int shift : {0, 8, 16}) {
      // Adding 127 before dividing by 255 rounds to the nearest value. A channel of 200 gives
      // (25400 + 127) / 255 = 100, where plain truncation of 25400 / 255 would give 99. The check
      // allows a difference of 1 for a blend that rounds differently.
      const int channel = int(under >> shift & 0xFF), dimmed = (channel * 127 + 127) / 255;
      EXPECT_NEAR(dimmed, int(seen >> shift & 0xFF), 1)
          << std::hex << "panel " << under << " shown " << seen << std::dec << " at " << at.x << "," << at.y;
    }
  }
}

// A dialog's name reads whole on its lone tab, clear of its rounded sides: the tab is widened where the name needs
// it and drawn to its full width.
TEST_F(Dialogs, EveryDialogsNameReadsWholeOnItsTab) {
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"Copy Oscillator", [&] { menu->OpenFamilyBrowser(1001); }},
      {"Copy Master/Total Effect", [&] { menu->OpenFamilyBrowser(1033); }},
      {"Rename Drum Kit", [&] { menu->OpenRenameBrowser(0); }},
      {"Write Program", [&] { menu->OpenWriteBrowser(); }},
      {"Reset Controller MIDI Assign", [&] { menu->OpenFamilyBrowser(1068); }},
  };
  // The caption's width is measured with this font, so it has to be the one the tab draws with for
  // the check below to mean anything.
  tagLumBmpFontInfo* font = FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_HelvB11_Shadow);
  CLumBmp* strip = ResourceManager::GetInstance()->LoadImage("Tab_BlueBrowser");
  ASSERT_TRUE(font && strip);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    CTabControl* tab = menu->GetBrowserTab();
    ASSERT_TRUE(tab && menu->GetModalPage());
    ASSERT_EQ(menu->GetModalPage()->GetCaption(), c.name);
    // The margin counts twice, once for each rounded side, and the text has to fit between them.
    EXPECT_LE(LumGetBmpTextWidth(font, c.name) + 2 * CTabControl::kCaptionMargin, tab->GetTabWidth())
        << "the name runs onto the tab's rounded sides or is cut";
    // A short name does not shrink the tab: 154 pixels is the least width accepted.
    EXPECT_GE(tab->GetTabWidth(), 154);
    Idle(2);
    host.Draw();
    const std::string png = zemra::test::SaveWindowPNG(editor, "dialog-tab");
    CLumBmp shown;
    ASSERT_TRUE(shown.LoadPNGFromFile(png.c_str(), nullptr, 0));
    // The tab's right end, 3 pixels in, is the strip picture's, wherever the widened tab ends.
    const tagLumRect& r = tab->GetRect();
    const int y = r.top + 15;
    // Both samples lie in row 15 near the right end. In a strip 100 pixels wide the column is 96,
    // three in from the last one, 99. The window side subtracts one more, so with r.right at 300
    // it reads column 295 and takes 298 as the tab's last column.
    const uint32_t want = strip->GetPixel(strip->GetWidth() - 3 - 1, 15), seen = shown.GetPixel(r.right - 3 - 1 - 1, y);
    EXPECT_EQ(seen, want) << std::hex << "the picture's " << want << ", shown " << seen;
    // While a dialog is open, opening another is ignored, so this one must be gone, idle tick
    // included, before the next case opens its own.
    menu->CloseModalBrowser();
    Idle();
  }
}

// The about box's version is the plug-in bundle's, up to its third dot; the built one when the bundle or its
// value cannot be read.
TEST(AboutVersion, ComesFromThePlugInBundleElseFromTheBuild) {
  struct Case {
    const char* entry;  // the Info.plist's version entry; null: no bundle at all
    std::string shown;
  };
  // The first value has three dots and is cut at the third; 7.0 has fewer and stays whole. An
  // integer instead of a string, an empty string, a missing entry and a missing bundle each give
  // the built version.
  const Case cases[] = {
      {"<key>CFBundleVersion</key><string>3.4.5.6</string>", "3.4.5"},
      {"<key>CFBundleVersion</key><string>7.0</string>", "7.0"},
      {"<key>CFBundleVersion</key><integer>9</integer>", ZEMRA_VERSION},
      {"<key>CFBundleVersion</key><string></string>", ZEMRA_VERSION},
      {"", ZEMRA_VERSION},
      {nullptr, ZEMRA_VERSION},
  };
  // The bundle is state shared by the whole process, so the current one is kept here and put back
  // after the cases; otherwise later tests would read a version from a deleted folder.
  CFBundleRef kept = LumMacGetBundle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry ? c.entry : "no bundle");
    TestTempDir dir;
    if (c.entry) {
      ASSERT_EQ(0, ::mkdir((dir.path + "/Contents").c_str(), 0700));
      // The stream is a temporary, so the file is flushed and closed at the end of this statement,
      // before the bundle is opened. The name entry is written in each case, which keeps the plist
      // well formed even when the version entry is left out.
      std::ofstream(dir.path + "/Contents/Info.plist")
          << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
             "<key>CFBundleName</key><string>Zemra Plug-In Editor</string>"
          << c.entry << "</dict></plist>\n";
    }
    // An empty path stands for having no bundle at all.
    drawtest::SetFrameworkBundle(c.entry ? dir.path : "");
    EXPECT_EQ(c.shown, BackgroundLayerMenu::GetMenuVersionString());
  }
  LumMacSetBundle(kept);
  // CFRelease must not be given null, and there may have been no bundle to keep.
  if (kept) CFRelease(kept);
}

TEST_F(Dialogs, TheAboutBoxOpensBesideABrowserAndOutlivesIt) {
  menu->OpenRedBrowser(4, eModeProgPlay, 1);
  ASSERT_TRUE(dynamic_cast<DrumKitBrowser*>(menu->GetModalPage()));
  menu->OpenAbout();
  AboutLayer* about = menu->GetAboutLayer();
  ASSERT_TRUE(about);
  // Opening it again while it is up keeps the same box instead of stacking a second one.
  menu->OpenAbout();
  EXPECT_EQ(about, menu->GetAboutLayer());
  EXPECT_EQ("Zemra Plug-In Editor Ver. " + BackgroundLayerMenu::GetMenuVersionString(),
            TextOf(about, AboutLayer::kIdVersionText));
  EXPECT_FALSE(BackgroundLayerMenu::GetMenuVersionString().empty());
  // Sets the flag that a close request sets, without a click, so that the browser alone is closed.
  // The about box is held apart from the modal layer and must survive the idle tick that removes
  // it.
  menu->GetModalLayer()->mCloseRequested = 1;
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalLayer());
  EXPECT_EQ(about, menu->GetAboutLayer());
  // A click on the about box closes it, again not before the next idle tick.
  about->OnLumMouseLButtonDown(CLumMouse::GetInstance(), 3, 3, 0);
  Idle();
  EXPECT_EQ(nullptr, menu->GetAboutLayer());
}

// The version line stands on the plate: its box beyond the text shows the plate, not a hole through to the page.
TEST_F(Dialogs, TheAboutBoxsVersionLineStandsOnItsPlate) {
  menu->OpenAbout();
  Idle();
  AboutLayer* about = menu->GetAboutLayer();
  ASSERT_TRUE(about);
  // Draws the box into its offscreen bitmap now, so that the pixel read below is of the current
  // content.
  about->OnRefresh();
  CLumControl* line = about->GetControlById(AboutLayer::kIdVersionText, 0);
  ASSERT_TRUE(line && about->GetOffscreen());
  const tagLumRect r = line->GetRect();
  // The top right corner of the line's box lies beyond the text. The top byte of a pixel is its
  // alpha, and 0xFF there means the plate shows through unbroken.
  EXPECT_EQ(about->GetOffscreen()->GetBitmap()->GetPixel(r.right - 1, r.top) >> 24, 0xFFu);
  about->OnLumMouseLButtonDown(CLumMouse::GetInstance(), 3, 3, 0);
  Idle();
}

TEST(AboutBox, ListsEachExpansionOnceInOrder) {
  struct Case {
    std::vector<const char*> a, b;
    std::string line;
  } cases[] = {
      {{}, {}, ""},
      {{"ROM1", "ROM2"}, {"DS1", "DS2"}, ""},
      {{"ROM1", "ROM2", "EX3 Strings"}, {"ROM1", "ROM2", "E12", "EX3"}, "Halvo-PCM:  EX3 EX12"},
      {{"ROM1", "ROM2", "EX0", "E05", "RAM1"}, {}, ""},
  };
  // The third case shows the rules together: ROM and DS banks are left out, EX3 is listed once
  // although both lists have it and one adds a word to the name, E12 is written as EX12, and the
  // order goes by number. The fourth shows that EX0, E05 and RAM1 give no entry.
  for (const Case& c : cases) {
    CExBankList a, b;
    // The number of banks before the call serves as the new bank's id, so ids run 0, 1, 2 in the
    // order of the names.
    for (const char* n : c.a) a.AddExBank(long(a.GetNumOfBanks()), n, n, 1);
    for (const char* n : c.b) b.AddExBank(long(b.GetNumOfBanks()), n, n, 1);
    EXPECT_EQ(c.line, AboutLayer::ExpansionLine(&a, &b)) << c.line;
  }
  // Missing bank lists give an empty line, the same as empty ones.
  EXPECT_EQ("", AboutLayer::ExpansionLine(nullptr, nullptr));
}

// However the store-preset dialog closes, the preset file is saved whole: OK with the stored name in it,
// Cancel and a click beside it with the store as it was (saving an unchanged store is harmless).
TEST_F(Dialogs, StorePresetDialogSavesThePresetFileHoweverItCloses) {
  const std::string file = folders.dir.path + "/zemra-editor/macro-presets.bin";
  CLumWindow* window = layer->GetParentWindow();
  struct Case {
    const char* what;
    std::function<void(XELayerBase*)> close;
    bool stores;
  };
  // OK has to come last: it puts the typed name into the store, and a Cancel after it would find
  // that name in the saved file and fail.
  const Case cases[] = {
      {"Cancel", [](XELayerBase* page) { Press(page, UtilityDialogBase::kIdCancel); }, false},
      {"a click beside it",
       [&](XELayerBase*) { window->OnLumMouseLButtonDown(CLumMouse::GetInstance(), window->GetWidth() - 5, 10, 0); },
       false},
      {"OK", [](XELayerBase* page) { Press(page, UtilityDialogBase::kIdOK); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file first proves that this very close wrote it, and not an earlier case.
    std::remove(file.c_str());
    const std::string before(reinterpret_cast<const char*>(theHiLevelParamStorage.data()), kHiLevelFileSize);
    menu->OpenStoreHiLevelParamBrowser();
    XELayerBase* page = menu->GetModalPage();
    ASSERT_TRUE(dynamic_cast<StoreHiLevelParamBrowser*>(page));
    // The name is typed in each case, so Cancel and the click beside the dialog also prove that
    // typed text is dropped.
    Type(page, StoreHiLevelParamBrowser::kIdName, "Kept Over Exit");
    c.close(page);
    Idle();
    ASSERT_EQ(nullptr, menu->GetModalPage());
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in.good()) << "the preset file is saved";
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kHiLevelFileSize, saved.size());
    EXPECT_EQ(c.stores, saved.find("Kept Over Exit") != std::string::npos);
    if (!c.stores) {
      // Compared inside EXPECT_TRUE, so a mismatch does not print two whole binary files.
      EXPECT_TRUE(saved == before) << "the store as it was";
    }
  }
  // Lists the folder after all the closes, so a temporary file left behind by any of the saves
  // would show up.
  std::vector<std::string> beside;
  for (const auto& e : std::filesystem::directory_iterator(folders.dir.path + "/zemra-editor"))
    beside.push_back(e.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{"macro-presets.bin"}, beside) << "no file but the presets is left beside them";
}

TEST_F(Dialogs, AListBrowserAuditionsAndCancelRestoresTheStartingValue) {
  PARAMDESC desc{};
  const int pid = SomeListParameter(synth, &desc);
  ASSERT_NE(-1, pid);
  ISection* play = synth->GetEditBuffer(eModeProgPlay);
  // The value before the browser opens, which cancelling has to bring back however many entries
  // were tried.
  const int start = play->GetParamI(pid);
  menu->OpenParamBrowser(12, eModeProgPlay, pid);
  auto* browser = dynamic_cast<ParamBrowser*>(menu->GetModalPage());
  ASSERT_TRUE(browser);
  int shown = -1;
  ASSERT_TRUE(browser->GetSelectedValue(&shown));
  EXPECT_EQ(start, shown);
  CTRZCtrlList* list = browser->GetList();
  EXPECT_EQ(desc.maxValue - desc.minValue + 1, list->GetNumItems());

  // Selects an entry as a click in the list would. Items count from zero, so with a minimum of 3
  // the value 5 is item 2. Both browser and list are captured by reference, so the lambda also
  // serves the second browser opened below.
  const auto pick = [&](int value) { browser->OnLumCtrlEvent(list, 0, 1, list->GetItem(value - desc.minValue)); };
  int picked = 0;
  for (int v = desc.minValue; picked < 3; ++v) {
    // The starting value is skipped, because selecting it would not show whether anything was
    // written.
    if (v == start) continue;
    pick(v);
    ++picked;
    EXPECT_TRUE(synth->GetAuditionState());
    EXPECT_EQ(v, play->GetParamI(pid)) << "the selection is not written at once";
  }
  // 27 is the Escape key. The audition ends and the old value returns inside the key handler,
  // while the dialog itself goes at the idle tick.
  browser->OnLumKeyChar(nullptr, 27, 0);
  EXPECT_FALSE(synth->GetAuditionState());
  EXPECT_EQ(start, play->GetParamI(pid));
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());

  // OK keeps the value; with nothing selected it keeps the browser open.
  menu->OpenParamBrowser(12, eModeProgPlay, pid);
  // The reopened browser is a new object with a new list, so both pointers have to be fetched
  // again before pick is used.
  browser = dynamic_cast<ParamBrowser*>(menu->GetModalPage());
  ASSERT_TRUE(browser);
  list = browser->GetList();
  // A value other than the starting one, so that keeping it can be told from restoring.
  const int kept = start == desc.minValue ? desc.minValue + 1 : desc.minValue;
  pick(kept);
  // The same event with 0 in place of 1 takes the selection away again, which sets up an OK with
  // nothing selected.
  browser->OnLumCtrlEvent(list, 0, 0, list->GetItem(kept - desc.minValue));
  browser->OnOK();
  EXPECT_FALSE(menu->GetModalLayer()->mCloseRequested);
  pick(kept);
  browser->OnOK();
  EXPECT_FALSE(synth->GetAuditionState());
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ(kept, play->GetParamI(pid));
}

TEST_F(Dialogs, TheNumberFieldShowsTheDestinationAndNamesAreCut) {
  menu->OpenWriteBrowser();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
  const SSoundIndex now = synth->GetCurSound(true);
  // A number above the range is held at 127, and text that is no number counts as 0.
  struct Case {
    const char* typed;
    int number;
  } cases[] = {{"5", 5}, {"300", 127}, {"x", 0}};
  for (const Case& c : cases) {
    Type(page, WriteBrowser::kIdNumber, c.typed);
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", c.number);
    // The field shows the three-digit number followed by the name of the program stored there:
    // typing 5 shows 005, a space and that program's name.
    EXPECT_EQ(std::string(digits) + " " +
                  XEUtils::GetProgramName(synth, eModeProgPlay, eBankID(now.bank), c.number, false, false),
              TextOf(page, WriteBrowser::kIdNumber))
        << c.typed;
  }
  // Thirty characters go in and the first 24 stay, the length of a name.
  Type(page, WriteBrowser::kIdName, "A Name Of Thirty Characters...");
  EXPECT_EQ("A Name Of Thirty Charact", TextOf(page, WriteBrowser::kIdName));
  // Cancel writes nothing.
  const std::vector<uint8_t> before = Bytes(Image()->progEdit);
  Press(page, WriteBrowser::kIdCancel);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ(before, Bytes(Image()->progEdit));
}

// The GM banks cannot be chosen as a destination; a program in one of them opens the list on bank A.
TEST_F(Dialogs, TheWriteDialogOffersNoGMBankAndOpensOnBankAFromOne) {
  SSoundIndex gm{eBankGM, 10};
  synth->PutCurSound(gm);
  // The sound change takes effect during idle processing. The dialog picks its bank when it opens,
  // so it must not be opened earlier.
  ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(true).bank == eBankGM; }));
  menu->OpenWriteBrowser();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
  auto* banks = dynamic_cast<XEDropdownList*>(Control(page, WriteBrowser::kIdBank));
  ASSERT_TRUE(banks);
  EXPECT_EQ(0, banks->GetIntValue());
  // Every bank before the first GM bank can be chosen; that one and the entries after it cannot.
  for (int b = 0; b < 17; ++b) EXPECT_EQ(b < eBankGM, banks->IsItemEnabled(b)) << "bank " << b;
  Press(page, WriteBrowser::kIdCancel);
  Idle();
}

// In Multi mode only the name can change: the rows move up, no category, the destination dimmed.
TEST_F(Dialogs, TheWriteDialogOfAMultiOffersOnlyTheName) {
  ShowPage(eModeMulti, 0);
  menu->OpenWriteBrowser();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
  std::map<std::string, int> labels;
  for (CLumControl* c : page->GetControls())
    if (auto* text = dynamic_cast<XEStaticText*>(c)) labels[text->GetText()] = text->GetRect().top;
  // The whole map is compared, so a leftover category label fails the test just as a row at the
  // wrong height does.
  EXPECT_EQ((std::map<std::string, int>{{"1. New Name", 45}, {"2. Choose Destination", 111}}), labels);
  EXPECT_EQ(nullptr, page->GetControlById(WriteBrowser::kIdCategory, 0));
  EXPECT_EQ(nullptr, page->GetControlById(WriteBrowser::kIdSubCategory, 0));
  EXPECT_FALSE(Control(page, WriteBrowser::kIdBank)->IsEnabled());
  EXPECT_FALSE(Control(page, WriteBrowser::kIdNumber)->IsEnabled());
  EXPECT_TRUE(Control(page, WriteBrowser::kIdName)->IsEnabled());
  Press(page, WriteBrowser::kIdCancel);
  Idle();
}

// A write the instrument refuses or does not answer ends with the text of its reason (a refused one leaves
// the slot as it was); without a connection nothing is tried.
TEST_F(Dialogs, AFailedWriteNamesItsReason) {
  const SSoundIndex now = synth->GetCurSound(true);
  // Read from the instrument's memory, not from the editor's image, since the image could be put
  // right while the instrument had already changed.
  const std::vector<uint8_t> slot = AtInstrument(Image()->prog[now.bank][now.number]);
  struct Case {
    const char* what;
    int report;     // the instrument's answer to the write, -1: none
    bool noReply;
    const char* text;
  };
  const Case cases[] = {
      {"wrong bank type", 0x04, false,
       "Write Error!\nProgram bank type is wrong.\nPlease synchronize the program bank before writing."},
      {"another refusal", 0x03, false, "Write Error!"},
      {"no answer", -1, true, "Write Error!\nTimeout."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zemra::sim::SimFaults faults;
    faults.refuseReport = c.report;
    faults.noReply = c.noReply;
    // The fault touches write requests alone; other traffic is answered as usual, so the
    // connection holds and the dialog opens normally.
    faults.only = [](const SysEx::RxMessage& m) { return m.type == SysEx::RxType::kWriteRequest; };
    sim.SetFaults(faults);
    menu->OpenWriteBrowser();
    XELayerBase* page = menu->GetModalPage();
    ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
    // Both alerts are queued before the press because they come up while it is being handled:
    // first the question, answered with 1, then the reason for the failure.
    ExpectAlert("Are you sure?", 1);
    ExpectAlert(c.text, 1);
    Press(page, WriteBrowser::kIdSave);
    Idle();
    EXPECT_EQ(nullptr, menu->GetModalPage());
    // The faults are lifted before the next case sets its own, so one case's answer cannot reach
    // into another.
    sim.SetFaults({});
    // A refusal means that nothing was stored. Silence does not say whether the write was carried
    // out, so the slot is not compared then.
    if (!c.noReply) {
      EXPECT_EQ(slot, AtInstrument(Image()->prog[now.bank][now.number]));
    }
  }

  synth->Disconnect();
  ASSERT_TRUE(IdleUntil([&] { return !synth->GetConnected(); }));
  menu->OpenWriteBrowser();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(page);
  // This is the only alert expected: without a connection the user is not even asked whether to go
  // on.
  ExpectAlert("Write Error! (no connect)", 1);
  Press(page, WriteBrowser::kIdSave);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
}

TEST_F(Dialogs, WriteProgramStoresTheEditBufferIntoTheChosenSlot) {
  // The menu choice is queued first, because the utility switch opens the popup and acts on the
  // choice within the same call.
  compat::headless::ExpectPopupItem("Write Program...");
  menu->OnUtilitySwitch();
  Idle();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
  const SSoundIndex now = synth->GetCurSound(true);
  // Wraps within the bank, so 125 gives 6, and is never the current number.
  const int target = (now.number + 9) % 128;
  Type(page, WriteBrowser::kIdName, "Written By The Dialog");
  Type(page, WriteBrowser::kIdNumber, std::to_string(target));
  ExpectAlert("Are you sure?", 1);
  Press(page, WriteBrowser::kIdSave);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ("Written By The Dialog", NameAtInstrument(Image()->prog[now.bank][target]));
  // Not just the name but every byte of the slot must agree between the editor's image and the
  // instrument.
  EXPECT_EQ(Bytes(Image()->prog[now.bank][target]), AtInstrument(Image()->prog[now.bank][target]));

  // The written program is the current one: the LCD shows it and the next Write dialog starts there.
  const std::string number = XEUtils::GetProgNumberAsString(synth, eModeProgPlay, eBankID(now.bank), target);
  EXPECT_TRUE(IdleUntil([&] { return TextOf(layer, BackgroundLayer::kIdSoundNumber) == number; }))
      << TextOf(layer, BackgroundLayer::kIdSoundNumber) << " instead of " << number;
  EXPECT_EQ("Written By The Dialog", Trimmed(TextOf(layer, BackgroundLayer::kIdSoundName)));
  menu->OpenWriteBrowser();
  page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<WriteBrowser*>(page));
  char digits[4];
  std::snprintf(digits, sizeof digits, "%03d", target);
  // The number must stand at the very start of the field, as the program's name follows it.
  EXPECT_EQ(0u, TextOf(page, WriteBrowser::kIdNumber).find(digits)) << TextOf(page, WriteBrowser::kIdNumber);
  Press(page, WriteBrowser::kIdCancel);
  Idle();
}

TEST_F(Dialogs, ARefusedWriteLeavesTheNameAsItWas) {
  sim.SetMemoryProtect(true);
  // The name is the first 24 bytes of the edit buffer, taken as raw bytes so that the padding is
  // compared too.
  const std::string name(reinterpret_cast<const char*>(Image()->progEdit.b), 24);
  const SSoundIndex now = synth->GetCurSound(true);
  const std::vector<uint8_t> slot = AtInstrument(Image()->prog[now.bank][now.number]);
  menu->OpenWriteBrowser();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(page);
  Type(page, WriteBrowser::kIdName, "Never Stored");
  ExpectAlert("Are you sure?", 1);
  ExpectAlert("Write Error!\nWrite Protected.", 1);
  Press(page, WriteBrowser::kIdSave);
  // There is no idle tick before this check: the old name has to be back in the image by the time
  // the press returns.
  EXPECT_EQ(name, std::string(reinterpret_cast<const char*>(Image()->progEdit.b), 24));
  EXPECT_EQ(slot, AtInstrument(Image()->prog[now.bank][now.number]));
}

TEST_F(Dialogs, RenameChangesTheKitsNameOnTheInstrumentOrNowhere) {
  // The simulated instrument's plain applier writes a kit's parameter at the byte its number names, so the
  // kit page's key selection would land in the name: here only dumps change the instrument's memory.
  sim.SetParamApplier([](zemra::sim::SimMemory&, const Q52230::SysEx::RxMessage&) {});
  ShowPage(eModeGlobal, 4);
  IGlobalArraySection* kits = synth->GetDrumKits();
  ASSERT_TRUE(kits);
  const unsigned kit = kits->GetSelection().first;
  compat::headless::ExpectPopupItem("Rename Drum Kit...");
  menu->OnUtilitySwitch();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<RenameBrowser*>(page));
  const std::string old = kits->GetNames()->GetAt(kit)->GetName();
  // Cut to 24 characters on both sides, the length the name field holds.
  EXPECT_EQ(old.substr(0, 24), TextOf(page, RenameBrowser::kIdName).substr(0, 24));
  Type(page, RenameBrowser::kIdName, "Kit Renamed");
  Press(page, RenameBrowser::kIdOK);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ("Kit Renamed", NameAtInstrument(Image()->drumkit[kit]));

  // Protection goes on only after the first rename has been stored, so the name to fall back to is
  // the new one. Unlike a write, a rename asks no question first; the error is the one alert.
  sim.SetMemoryProtect(true);
  menu->OpenRenameBrowser(0);
  page = menu->GetModalPage();
  ASSERT_TRUE(page);
  Type(page, RenameBrowser::kIdName, "Refused Name");
  ExpectAlert("Rename Error!", 1);
  Press(page, RenameBrowser::kIdOK);
  // The image and the instrument are checked apart: a refused rename must be undone in the first
  // and never reach the second.
  EXPECT_EQ("Kit Renamed", Trimmed(std::string(reinterpret_cast<const char*>(Image()->drumkit[kit].b), 24)));
  EXPECT_EQ("Kit Renamed", NameAtInstrument(Image()->drumkit[kit]));
}

// A person clicks the name once and types: the whole old name is replaced, and OK takes what was typed
// without a Return.
TEST_F(Dialogs, TheRenameFieldTakesTypingAfterOneClick) {
  sim.SetParamApplier([](zemra::sim::SimMemory&, const Q52230::SysEx::RxMessage&) {});
  ShowPage(eModeGlobal, 4);
  IGlobalArraySection* kits = synth->GetDrumKits();
  ASSERT_TRUE(kits);
  const unsigned kit = kits->GetSelection().first;
  menu->OpenRenameBrowser(0);
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<RenameBrowser*>(page));
  Idle();
  // The control's rectangle is relative to its page and the page's to the window, so the two are
  // added. A page at 100 with a control from 20 to 60 is clicked at 140.
  const auto middle = [&](int id) {
    const tagLumRect& at = page->GetRect();
    const tagLumRect& r = Control(page, id)->GetRect();
    return std::pair{at.left + (r.left + r.right) / 2, at.top + (r.top + r.bottom) / 2};
  };
  const auto [fx, fy] = middle(RenameBrowser::kIdName);
  // Goes through the real window with a real click and key events, unlike the Type and Press
  // helpers, so focus and the selection of the old name are tested too.
  zemra::test::Click(editor, fx, fy);
  zemra::test::Type("Clicked Once");
  const auto [ox, oy] = middle(RenameBrowser::kIdOK);
  // No Return was typed, so the field still holds uncommitted text, and the click on OK has to
  // take it over before the rename is sent.
  zemra::test::Click(editor, ox, oy);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ("Clicked Once", NameAtInstrument(Image()->drumkit[kit]));
}

// The pattern's new name goes to the instrument with the pattern itself.
TEST_F(Dialogs, RenameChangesThePatternsNameOnTheInstrument) {
  sim.SetParamApplier([](zemra::sim::SimMemory&, const Q52230::SysEx::RxMessage&) {});
  ShowPage(eModeGlobal, 5);
  IGlobalArraySection* patterns = synth->GetArpPatterns();
  ASSERT_TRUE(patterns);
  constexpr unsigned kUser = 7;
  // The list counts the presets first, while the image's array holds user patterns only. User
  // pattern 7 is therefore selected with the presets' count added and found in the array at plain
  // index 7.
  patterns->Select(NUM_PRESET_ARPPATTERNS + kUser, 0);
  Idle();
  compat::headless::ExpectPopupItem("Rename Arpeggio Pattern...");
  menu->OnUtilitySwitch();
  XELayerBase* page = menu->GetModalPage();
  ASSERT_TRUE(dynamic_cast<RenameBrowser*>(page));
  Type(page, RenameBrowser::kIdName, "Pattern Renamed");
  Press(page, RenameBrowser::kIdOK);
  Idle();
  EXPECT_EQ(nullptr, menu->GetModalPage());
  EXPECT_EQ("Pattern Renamed", NameAtInstrument(Image()->arppattern[kUser]));
}

}  // namespace
