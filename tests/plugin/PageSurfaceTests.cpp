// Pages hold a drawing buffer only while they can be seen: a hidden page has none, a page shown again draws
// whole at once (before any idle tick) as a freshly opened editor draws it, and walking every page leaves the
// process's memory where it was.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "compat/draw/GrafPort.h"
#include "compat/window/WindowToolbox.h"
#include "framework/CLumBmp.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/support/Resident.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZEMRA_SANITIZED_HEAP 1
// The sanitizer runtime's count of the bytes the program holds (freed ones it keeps aside are not counted).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace Q52230;

namespace {

// The memory the process holds: resident pages, or the sanitizer's live bytes (it keeps freed memory resident).
double MemoryMB() {
#ifdef ZEMRA_SANITIZED_HEAP
  return double(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
  return double(testsupport::ResidentKB()) / 1024.0;
#endif
}

class PageSurfaces : public plugintest::EditorWindow {
 protected:
  // The window's pixels in `r`, composed from the layers' buffers as they are now: no idle tick runs.
  std::vector<uint32_t> WindowPixels(const tagLumRect& r, const std::string& name) {
    editor->DrawLayers(true);
    host.Draw();
    if (const char* folder = std::getenv("ZEMRA_PAGE_PICTURES"))
      compat::headless::SaveWindowAsPNG(editor->GetWindowRef(), (std::string(folder) + "/" + name + ".png").c_str());
    GrafPort* port = GetWindowPort(editor->GetWindowRef());
    std::vector<uint32_t> out;
    if (!port) return out;
    for (int y = r.top; y < r.bottom && y < port->height; ++y)
      for (int x = r.left; x < r.right && x < port->width; ++x) out.push_back(port->pixels[y * port->Stride() + x]);
    return out;
  }
};

// Walking every page and sub-level tab: at each step a page layer has a buffer exactly while it is shown.
TEST_F(PageSurfaces, OnlyShownPagesHoldADrawingBuffer) {
  int pages = 0, hiddenSeen = 0;
  ShowEveryPage([&](const std::string& where, CLumWindowLayer*, bool) {
    int held = 0;
    for (int i = 0; i < editor->GetLayerCount(); ++i) {
      CLumWindowLayer* l = editor->GetLayerByIndex(i);
      if (!dynamic_cast<XELayerBase*>(l)) continue;
      EXPECT_EQ(l->IsVisible() != 0, l->GetOffscreen() != nullptr) << where << ", layer " << i;
      held += l->GetOffscreen() != nullptr;
      hiddenSeen += !l->IsVisible();
    }
    // The panel, the mode's tab page and its sub-level tab, with a few panels over them.
    EXPECT_LE(held, 8) << where;
    ++pages;
  });
  EXPECT_GT(pages, 50);
  EXPECT_GT(hiddenSeen, 50 * pages);
}

// Opening the editor draws the pages it shows and no other: a hidden page's sub-level pages wait for it.
TEST_F(PageSurfaces, OpeningTheEditorMakesBuffersOnlyForWhatItShows) {
  host.CloseEditor();
  const long before = CLumWindowLayer::SurfacesMade();
  int token = 0;
  ASSERT_TRUE(host.OpenEditor(&token));
  int shown = 0;
  for (int i = 0; i < editor->GetLayerCount(); ++i) shown += editor->GetLayerByIndex(i)->GetOffscreen() != nullptr;
  EXPECT_GT(shown, 2);
  EXPECT_EQ(CLumWindowLayer::SurfacesMade() - before, shown);
}

// A main page builds its controls when it is first shown; until then it is an empty layer and no sink of the
// model. Built, it keeps its controls when hidden again.
TEST_F(PageSurfaces, APageIsBuiltAtItsFirstShowing) {
  host.CloseEditor();
  int token = 0;
  ASSERT_TRUE(host.OpenEditor(&token));
  editor = effect->GetVstEditor();
  layer = editor->GetMainLayer();
  const std::vector<CLumWindowLayer*> pages = MainPages();
  int built = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_EQ(pages[i]->IsBuilt() != 0, pages[i]->IsVisible() != 0) << "page " << i;
    EXPECT_EQ(pages[i]->IsBuilt() != 0, !pages[i]->GetControls().empty()) << "page " << i;
    built += pages[i]->IsBuilt() != 0;
  }
  EXPECT_GT(pages.size(), 25u);
  EXPECT_EQ(built, 1);

  ShowPage(eModeGlobal, 2);
  CLumWindowLayer* global = layer->GetMainTab(3)->GetTabPageLayer(2)->GetPageLayer();
  ASSERT_TRUE(global->IsVisible());
  EXPECT_TRUE(global->IsBuilt());
  const size_t controls = global->GetControls().size();
  EXPECT_GT(controls, 0u);
  ShowPage(eModeGlobal, 0);
  EXPECT_FALSE(global->IsVisible());
  EXPECT_EQ(global->GetControls().size(), controls);
}

// The art is decoded at its first use and kept for every window of the process: all of it is decoded before
// the measure, which then sees what the pages hold.
TEST_F(PageSurfaces, ShowingEveryPageOnceLeavesTheMemoryAsBefore) {
  int art = 0;
  for (const auto& file : std::filesystem::directory_iterator(std::string(ZEMRA_BUNDLE_DIR) + "/Contents/Resources"))
    if (file.path().extension() == ".png")
      if (CLumBmp* image = ResourceManager::GetInstance()->LoadImage(file.path().stem().string())) {
        image->GetPixel(0, 0);
        ++art;
      }
  ASSERT_GT(art, 100);
  // So are a page's controls, made at its first showing: every page is built before the measure too.
  for (CLumWindowLayer* page : MainPages()) ASSERT_TRUE(page->EnsureBuilt());
  const double before = MemoryMB();
  ShowEveryPage([](const std::string&, CLumWindowLayer*, bool) {});
  ShowPage(eModeCombiPlay, 0);
  const double after = MemoryMB();
  EXPECT_LE(after, before * 1.10) << "before " << before << " MB, after " << after << " MB";
}

// A page hidden and brought back draws as an editor opened afresh on that page draws it: at once, before any
// idle tick, when nothing changed meanwhile (a page shown in a dialog's frame has no tick before it is seen);
// after the tick that brings it to the front when its sound changed while it was hidden (the tick replays
// what the page collected while hidden).
TEST_F(PageSurfaces, APageShownAgainDrawsAsAFreshEditorDrawsIt) {
  const struct {
    eMode mode;
    int page, away;
    bool soundChanges;
  } cases[] = {{eModeProgPlay, 0, 1, false}, {eModeProgPlay, 1, 0, false}, {eModeCombiPlay, 0, 2, false},
               {eModeGlobal, 1, 0, false},   {eModeProgPlay, 0, 1, true},   {eModeProgPlay, 1, 0, true},
               {eModeCombiPlay, 0, 2, true}};
  int sound = 3;
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.mode) + "-" + std::to_string(c.page) + (c.soundChanges ? "-changed" : "");
    SCOPED_TRACE(name);
    ShowPage(c.mode, c.page);
    ShowPage(c.mode, c.away);
    if (c.soundChanges) {
      const SSoundIndex next{synth->GetCurSound(false).bank, uint8_t(sound++)};
      synth->PutCurSound(next);
      ASSERT_TRUE(IdleUntil([&] { return synth->GetCurSound(false).number == next.number; }));
      Idle(3);
    }
    CTabControl* tab = layer->GetMainTab(GuiModeOf(eMode(c.mode)));
    tab->SetActivePageByIndex(c.page);
    if (c.soundChanges) {
      Idle();
    } else {
      // The tab brings the page to the front on its own tick; the page's tick (its refresh) does not run.
      tab->OnIdle(0);
    }
    const CLumWindowLayer* page = tab->GetTabPageLayer(c.page)->GetPageLayer();
    ASSERT_TRUE(page->IsVisible());
    const tagLumRect area = page->GetRect();
    const std::vector<uint32_t> again = WindowPixels(area, name + "-again");

    host.CloseEditor();
    int token = 0;
    ASSERT_TRUE(host.OpenEditor(&token));
    editor = effect->GetVstEditor();
    layer = editor->GetMainLayer();
    menu = dynamic_cast<BackgroundLayerMenu*>(layer->GetMenu());
    Idle(2);
    ShowPage(c.mode, c.page);
    Idle(3);
    // Its pages drawn whole once more: a graph that changed at a tick was drawn over itself, which blends
    // its rounded corners twice; one whole draw is the page's picture.
    for (int i = 0; i < editor->GetLayerCount(); ++i)
      if (auto* l = dynamic_cast<XELayerBase*>(editor->GetLayerByIndex(i)); l && l->IsVisible()) l->RequestRefresh();
    Idle();
    const std::vector<uint32_t> fresh = WindowPixels(area, name + "-fresh");
    ASSERT_EQ(fresh.size(), again.size());
    int differ = 0, first = -1;
    for (size_t i = 0; i < fresh.size(); ++i)
      if (fresh[i] != again[i]) {
        if (first < 0) first = int(i);
        ++differ;
      }
    const int w = area.right - area.left;
    EXPECT_EQ(differ, 0) << "first at (" << (first < 0 ? 0 : area.left + first % w) << ", "
                         << (first < 0 ? 0 : area.top + first / w) << ") of " << fresh.size();
  }
}

}  // namespace
