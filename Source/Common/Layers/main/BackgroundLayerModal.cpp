// The main window's modal frames: opening a dialog as the only page of a tab control on a dimming layer,
// closing it at the idle tick after it asked, and the about box beside them.
#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/dialogs/AboutLayer.h"
#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "Source/Common/Layers/browsers/BigBlueBrowserLayer.h"
#include "Source/Common/Layers/browsers/BlueBrowserData.h"
#include "Source/Common/Layers/browsers/CategoryBrowsers.h"
#include "Source/Common/Layers/browsers/HiLevelBrowsers.h"
#include "Source/Common/Layers/browsers/ListBrowser.h"
#include "Source/Common/Layers/browsers/LoadProgramBrowser.h"
#include "Source/Common/Layers/browsers/RenameBrowser.h"
#include "Source/Common/Layers/browsers/SourceAssignBrowsers.h"
#include "Source/Common/Layers/dialogs/UtilityDialogs.h"
#include "Source/Common/Layers/browsers/WriteBrowser.h"
#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/CFPreferences.h"
#include "compat/toolbox/CFUtil.h"
#include "framework/CLumBmp.h"
#include "framework/LumBundle.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "model/ExBank.h"
#include "model/ToneAdjustUtil.h"

#ifndef ZEMRA_VERSION_STRING
// A version defined by the build wins; this empty one only lets the code compile without it.
#define ZEMRA_VERSION_STRING ""
#endif

using Q52230::eMode;

namespace {

// The keyboard and wheel row stays usable below the red and parameter browsers.
constexpr int kKeyboardRow = 72;

// The frame number given to OpenFramed is the index into the table of these, so the order of the
// rows is part of the interface.
struct Frame {
  int tabId;
  const char* tabImage;
  const char* background;
};
// Red browser, parameter browser, the blue dialogs (write, rename and the family).
constexpr Frame kFrames[] = {{80173, "Tab_RedBrowser", "Background_RedBrowser"},
                             {80174, "Tab_ParamBrowser", "Background_ParamBrowser"},
                             {80173, "Tab_BlueBrowser", "Background_BlueBrowser_Small"},
                             {80172, "Tab_BlueBrowser_Browser", "Background_BlueBrowser_Large"}};

// Null when there is no resource manager. OpenFramed refuses to open without its tab image but
// does not test the background.
CLumBmp* LoadImage(const char* name) {
  ResourceManager* r = ResourceManager::GetInstance();
  return r ? r->LoadImage(name) : nullptr;
}

// A dialog that opens from a menu id alone: its title, the function that builds its page, and
// whether closing it stores the presets.
struct FamilyEntry {
  int menuId;
  const char* title;
  CTabPageLayer* (*make)(Q52230::IRemoteSynth*, const std::string&);
  int savesPresets;
};

// Turns a constructor into a plain function, so that the table can hold pointers to it and stay
// constexpr. The caller owns the new page.
template <class T>
CTabPageLayer* Make(Q52230::IRemoteSynth* s, const std::string& title) {
  return new T(s, title);
}
// For pages whose constructor takes a number between the synth and the title. The number is a
// template argument because a plain function pointer cannot carry a value with it.
template <class T, int Arg>
CTabPageLayer* MakeWith(Q52230::IRemoteSynth* s, const std::string& title) {
  return new T(s, Arg, title);
}

// OpenFamilyBrowser takes the first row with a matching id, so each id may stand here only once.
// None of these ids is in the menu's command table, so an entry either opens a dialog or runs a
// command.
constexpr FamilyEntry kFamily[] = {
    {1001, "Copy Oscillator", Make<CopyOSCBrowser>, 0},
    {1003, "Copy EG", Make<CopyEGBrowser>, 0},
    {1004, "Copy LFO", Make<CopyLFOBrowser>, 0},
    {1031, "Copy Insert Effect", MakeWith<CopyIFXBrowserLayer, 1>, 0},
    {1032, "Swap Insert Effect", MakeWith<SwapIFXBrowserLayer, 1>, 0},
    {1033, "Copy Master/Total Effect", MakeWith<CopyMFXBrowserLayer, 1>, 0},
    {1035, "Swap MFX/TFX", MakeWith<SwapMFXBrowserLayer, 1>, 0},
    {1037, "Copy From Combination", Make<CopyFromCombiBrowser>, 0},
    {1038, "Copy Arpreggiator", MakeWith<CopyARPBrowserLayer, 1>, 0},
    {1039, "Copy Drum Track", MakeWith<CopyDrumTrkBrowserLayer, 1>, 0},
    {1040, "Copy Tone Adjust", Make<CopyToneAdjustBrowserLayer>, 0},
    {1041, "Reset Tone Adjust", Make<ResetToneAdjustBrowserLayer>, 0},
    {1042, "Copy From Song", Make<CopyFromSongBrowser>, 0},
    {1047, "Copy From Program", Make<CopyFromProgramBrowser>, 0},
    {1058, "Copy Arpeggio Pattern", MakeWith<CopyArpPatternBrowserLayer, 1>, 0},
    {1059, "Initialize Steps", MakeWith<InitializeStepsBrowser, 0>, 0},
    {1060, "Copy Step", MakeWith<ARPCopyStepsBrowser, 0>, 0},
    {1063, "Rotate Steps", MakeWith<ARPRotateStepsBrowser, 0>, 0},
    {1067, "Copy Scale", Make<CopyScaleBrowser>, 0},
    {1068, "Reset Controller MIDI Assign", Make<ResetCCAsgnBrowser>, 0},
    {1071, "Copy Drum Kit", MakeWith<CopyDKITBrowserLayer, 1>, 0},
    {1072, "Copy Key Setup", MakeWith<CopyKeySetupBrowser, 0>, 0},
    {1073, "Swap Key Setup", MakeWith<SwapKeySetupBrowser, 0>, 0},
    {1079, "Store Preset data", MakeWith<StoreHiLevelParamBrowser, 1>, 1},
};

}  // namespace

// The plug-in bundle's own version; the one it was built with when the bundle or its value cannot be read.
std::string BackgroundLayerMenu::GetMenuVersionString() {
  // The built-in version stands unless the bundle yields a better one below.
  std::string version = ZEMRA_VERSION_STRING;
  if (CFBundleRef bundle = LumMacGetBundle()) {
    CFTypeRef value = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleVersion"));
    std::string text;
    // The value must be a string, convert to UTF-8 and not be empty. It belongs to the bundle, so
    // its text is copied before the bundle is released and the value itself is not released.
    if (value && CFGetTypeID(value) == CFStringGetTypeID() &&
        compat::CFStringToUtf8(static_cast<CFStringRef>(value), text) && !text.empty())
      version = text;
    CFRelease(bundle);
  }
  size_t dot = 0;
  for (int i = 0; i < 3 && dot != std::string::npos; ++i) dot = version.find('.', dot == 0 && i == 0 ? 0 : dot + 1);
  return dot == std::string::npos ? version : version.substr(0, dot);
}

// The frame's tab control holds one page, at index 0. The result is null as well when that page is
// not a CTabPageLayer.
CTabPageLayer* BackgroundLayerMenu::GetModalPage() const {
  return mBrowserTab ? dynamic_cast<CTabPageLayer*>(mBrowserTab->GetTabPageLayer(0)) : nullptr;
}

bool BackgroundLayerMenu::OpenFramed(CTabPageLayer* page, int frame) {
  // Takes the page over at once, so every refusal below deletes it. After a false result the
  // caller must not touch its pointer.
  std::unique_ptr<CTabPageLayer> owned(page);
  // A set mBrowserTab is the sign that a frame is open. Callers may pass a null page and get the
  // same plain refusal.
  if (mBrowserTab || !page) return false;
  BackgroundLayer& self = Self();
  CLumWindow* window = self.GetParentWindow();
  const Frame& f = kFrames[frame];
  CLumBmp* tabImage = LoadImage(f.tabImage);
  // The last refusal: from here on objects are created and added to the window, and nothing below
  // backs out.
  if (!window || !tabImage) return false;

  auto* modal = new ModalLayer();
  // Red and parameter frames stop above the keyboard row, so the keys stay playable while a sound
  // is picked. A window 600 pixels high gets a layer of 528; the blue frames cover all of it.
  const int height = window->GetHeight() - (frame == 0 || frame == 1 ? kKeyboardRow : 0);
  modal->Create(0, 0, window->GetWidth(), height, nullptr, window);
  modal->Show(false);
  window->AddLayer(modal, false);

  stTabControlCreateParam p{};
  p.x = p.backgroundX = 4;
  p.y = p.backgroundY = 83;
  // The large browser's strip is half its image high (the image's two rows); the others show it whole.
  p.height = frame == 3 ? 0 : tabImage->GetHeight();
  // The large browser has narrow tabs of 76 pixels and keeps them whatever the caption; the other
  // frames start from 154.
  p.tabWidth = frame == 3 ? 76 : 154;
  p.tabHeight = 31;
  p.tabGap = 2;
  p.firstTabExtra = 2;
  p.lastTabExtra = 5;
  // A dialog's lone tab grows past its 154 pixels where the page's name needs it ("Reset Controller MIDI Assign").
  if (frame != 3 && CTabControl::TabWidthForCaption(page->GetCaption()) > p.tabWidth) {
    // The strip must grow with its tab: a caption that needs 200 pixels gives a width of 2 + 200 +
    // 5 = 207. Otherwise the width stays at the 0 it was initialised with.
    p.tabWidth = CTabControl::TabWidthForCaption(page->GetCaption());
    p.width = p.firstTabExtra + p.tabWidth + p.lastTabExtra;
  }
  p.tabImage = tabImage;
  auto* tab = new CTabControl();
  tab->Create(p, f.tabId, 0);
  // The main layer hears the tab control of the frame.
  tab->m_pListener = &self;
  tab->Enable(false);
  tab->Show(false);

  page->Create(CTabPageLayerCreateParam{0, 0, LoadImage(f.background)}, window);
  modal->AddControl(tab, true);
  // The tab control holds the page from here and CloseModalBrowser deletes it, so the raw pointer
  // stays good for the calls below.
  tab->AddTabPageLayer(window, owned.release());
  page->RequestRefresh();
  modal->RequestRefresh();
  page->DoModal();
  // The members are set last. Until then GetModalPage gives null, also to code that the page's
  // Create or DoModal runs.
  mModalLayer = modal;
  mBrowserTab = tab;
  return true;
}

// Only the page differs by kind; the frame is the same for all. OpenFramed deletes the page if
// another frame is open, so its result needs no handling here.
void BackgroundLayerMenu::OpenRedBrowser(int kind, eMode mode, int paramId) {
  Q52230::IRemoteSynth* s = Self().GetRemoteSynth();
  CTabPageLayer* page = nullptr;
  switch (kind) {
    case 0: page = new LoadProgramBrowser(s, mode, paramId, "Select Program", false); break;
    case 1: page = new EffectBrowser(s, mode, paramId, "Select Effect"); break;
    case 2: {
      // The same kind serves drum and melodic oscillators. Parameter 0 of the mode decides: 2 or 3
      // lists drum kits, any other value multisamples.
      const int osc = Self().GetParamValue(mode, 0);
      const bool drum = osc == 2 || osc == 3;
      page = new MultisampleBrowser(s, mode, paramId, drum ? "Select Drumkit" : "Select Multisample", drum);
      break;
    }
    case 3: page = new DrumSampleBrowser(s, mode, paramId, "Select Drumsample"); break;
    case 4: page = new DrumKitBrowser(s, mode, paramId, "Select Drum Kit"); break;
    case 5: page = new ArpeggioPatternBrowser(s, mode, paramId, "Load ArpeggioPattern"); break;
    case 6: page = new LoadProgramBrowser(s, mode, paramId, "Select Drum Program", true); break;
    case 7: page = new DrumPatternBrowser(s, mode, paramId, "Select Drum Pattern"); break;
    case 9: page = new HiLevelPresetBrowser(s, mode, paramId, "Select Preset"); break;
    case 10: page = new HiLevelPresetBrowser2(s, mode, paramId, "Select Preset"); break;
    case 11: page = new HiLevelParamIdBrowser(s, mode, paramId, "Select Parameter"); break;
    default: return;  // no dialog of that kind: no frame either
  }
  OpenFramed(page, 0);
}

void BackgroundLayerMenu::OpenParamBrowser(int kind, eMode mode, int paramId) {
  Q52230::IRemoteSynth* s = Self().GetRemoteSynth();
  CTabPageLayer* page = nullptr;
  // Kind 12 covers several pages, so its special cases are tested before the general ParamBrowser,
  // which would otherwise take them all. The two global pages are given no mode. Another kind
  // leaves the page null and opens nothing.
  if (kind == 13) page = new ParamBrowserForAMSSource(s, mode, paramId, "Select AMS Source");
  else if (kind == 14) page = new ParamBrowserForEasyEditPID(s, mode, paramId, "Select Target");
  else if (kind == 12 && mode == eMode(9)) page = new GlobalArpParamBrowser(s, paramId, "User Arpeggio Parameter");
  else if (kind == 12 && mode == Q52230::eModeGlobal) page = new GlobalParamBrowser(s, paramId, "Global Parameter");
  else if (kind == 12 && Q52230::CToneAdjustUtil::IsToneAdjustAssignParameter(mode, paramId))
    page = new ParamBrowserForToneAdjustAssign(s, mode, paramId, "Select Parameter");
  else if (kind == 12) page = new ParamBrowser(s, mode, paramId, "Select Parameter");
  if (page) OpenFramed(page, 1);
}

void BackgroundLayerMenu::OpenWriteBrowser() {
  Q52230::IRemoteSynth* s = Self().GetRemoteSynth();
  if (!s) return;
  const int k = s->GetSoundMode();
  // The title follows the sound mode; every mode other than combination play and multi counts as a
  // program.
  const char* title = k == Q52230::eModeCombiPlay ? "Write Combination" : k == Q52230::eModeMulti ? "Write Seq"
                                                                                                  : "Write Program";
  OpenFramed(new WriteBrowser(s, 0, title), 2);
}

void BackgroundLayerMenu::OpenRenameBrowser(int kind) {
  CTabControl* global = Self().GetMainTab(3);
  // The title depends on the page in front of main tab 3, not on the kind, which goes to the
  // browser alone. Index 5 is the arpeggio pattern page; any other index, or no tab at all (-1),
  // gives the drum kit title.
  const int page = global ? global->GetActiveIndex() : -1;
  const char* title = page == 5 ? "Rename Arpeggio Pattern" : "Rename Drum Kit";
  OpenFramed(new RenameBrowser(Self().GetRemoteSynth(), kind, title), 2);
}

// True means that the id belongs to the family, not that a dialog opened. RunMenuChoice therefore
// stops here even when another frame was in the way.
bool BackgroundLayerMenu::OpenFamilyBrowser(int menuId) {
  const auto* e = std::find_if(std::begin(kFamily), std::end(kFamily), [&](const FamilyEntry& f) { return f.menuId == menuId; });
  if (e == std::end(kFamily)) return false;
  // The order of the test matters: mModalLayer belongs to this dialog only once OpenFramed has
  // succeeded.
  if (OpenFramed(e->make(Self().GetRemoteSynth(), e->title), 2) && e->savesPresets)
    mModalLayer->mSavePresetsOnClose = 1;
  return true;
}

bool BackgroundLayerMenu::OpenBlueBrowser() {
  BlueBrowserData* data = Self().GetBlueBrowserData();
  // Without browse data the page is null, which OpenFramed refuses, so the one test below covers
  // both failures.
  auto* page = data ? new BigBlueBrowserLayer(Self().GetRemoteSynth(), data, "Browser") : nullptr;
  if (!OpenFramed(page, 3)) return false;
  // Registered only after success, since a refused page is already deleted. CloseModalBrowser
  // empties this list again.
  data->AddBrowser(page);
  Self().RequestRefresh();
  return true;
}

void BackgroundLayerMenu::OpenAbout() {
  // One about box at a time. It does not look at mBrowserTab, so it can open while a framed dialog
  // is up.
  if (mAboutLayer) return;
  BackgroundLayer& self = Self();
  CLumWindow* window = self.GetParentWindow();
  if (!window) return;
  // Without a synth or a bank manager the box still opens, with null bank lists.
  Q52230::CExBankManager* banks = self.GetRemoteSynth() ? self.GetRemoteSynth()->GetExBankManager() : nullptr;
  mAboutLayer = new AboutLayer(GetMenuProductName(), GetMenuVersionString(), banks ? banks->GetMSBankList() : nullptr,
                               banks ? banks->GetDSBankList() : nullptr);
  mAboutLayer->Create(0, 0, window->GetWidth(), window->GetHeight(), nullptr, window);
  mAboutLayer->m_fOpacity = 0.5f;
  window->AddLayer(mAboutLayer, false);
  mAboutLayer->Show(false);
  mAboutLayer->RequestRefresh();
}

// Takes the frame down from the inside out: the page, the tab control, then the layer that carries
// them. Does nothing when no frame is open.
void BackgroundLayerMenu::CloseModalBrowser() {
  if (!mBrowserTab) return;
  BackgroundLayer& self = Self();
  while (mBrowserTab->GetTabPageCount() > 0) {
    // The pointer is fetched before the removal, because afterwards index 0 no longer leads to
    // this page. Taking index 0 each time empties the control whatever its count.
    auto* page = dynamic_cast<CTabPageLayer*>(mBrowserTab->GetTabPageLayer(0));
    mBrowserTab->RemoveTabPageLayer(0);
    if (page) {
      page->Destroy();
      delete page;
    }
  }
  // The layer lets go of the control before it is deleted, so it is not left holding a dead
  // pointer.
  mModalLayer->RemoveControl(mBrowserTab, false);
  mBrowserTab->Destroy();
  delete mBrowserTab;
  // The tab is gone, but the layer is still needed below for its preset flag and its window.
  mBrowserTab = nullptr;
  // The store-preset dialog saves the presets however it closes (OK, Cancel or a click beside it): an
  // unchanged store writes the same bytes, whole.
  if (mModalLayer->mSavePresetsOnClose && self.GetRemoteSynth()) self.GetRemoteSynth()->ExecCommand(51, 0, 0, 0, 0, nullptr);
  // The browse data stays registered with the synth model for the main window's life (later auditions are still cancelled on a connection, mode or
  // bank-list change): only its list of open browsers is emptied.
  if (BlueBrowserData* data = self.GetBlueBrowserData()) data->ClearBrowsers();
  // The browse switch goes back to off whichever frame closes, not just the large browser that it
  // stands for.
  if (CLumControl* browse = self.GetControlById(BackgroundLayer::kIdBrowseSwitch, 0)) browse->SetIntValue(0, true);
  // The main layer may already have left the window (the editor closing): the frame knows its own.
  if (CLumWindow* window = mModalLayer->GetParentWindow()) window->RemoveLayer(mModalLayer, false);
  // Only after the window has dropped the layer may it be destroyed and deleted.
  mModalLayer->Destroy();
  delete mModalLayer;
  mModalLayer = nullptr;
  self.RequestRefresh();
}

// Dialogs only raise mCloseRequested and are deleted here. Deleting one inside its own handler
// would destroy an object whose method is still running.
void BackgroundLayerMenu::CloseFinishedModals() {
  BackgroundLayer& self = Self();
  // The about box is no part of the frame, so it has its own flag and can close while a framed
  // dialog stays open.
  if (mAboutLayer && mAboutLayer->mCloseRequested) {
    if (CLumWindow* window = mAboutLayer->GetParentWindow()) window->RemoveLayer(mAboutLayer, false);
    mAboutLayer->Destroy();
    delete mAboutLayer;
    mAboutLayer = nullptr;
    self.RequestRefresh();
  }
  if (mModalLayer && mModalLayer->mCloseRequested) CloseModalBrowser();
}

// Only marks the frame; the next idle tick closes it. The about box is left alone, so it survives
// a mode change.
void BackgroundLayerMenu::RequestModalClose() {
  if (mModalLayer) mModalLayer->mCloseRequested = 1;
}

// No idle tick follows at this point, so both flags are raised and the closing pass runs at once.
// The main layer must still exist, because closing goes through it; a pending preset save is still
// carried out if the synth is there.
void BackgroundLayerMenu::DestroyModals() {
  if (mModalLayer) mModalLayer->mCloseRequested = 1;
  if (mAboutLayer) mAboutLayer->mCloseRequested = 1;
  CloseFinishedModals();
}
