/*
 * Shows the editor's real pages without a real instrument, by connecting the synth model to a
 * simulated one. Open starts the resource managers, the simulator and the model in that order, and
 * ShowPage then builds one page at a time on that model; Build does both for a single page. Idle
 * drives the drawing and SavePNG stores the window's content. The destructor takes everything down
 * in reverse. Most failures leave a text in m_error and return false.
 */
#include "tools/PageGallery.h"

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/PageRegistry.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "compat/OutputFile.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/window/HeadlessWindows.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tools/ControlGallery.h"

// The window is borrowed, while the page is a raw pointer owned here and deleted by hand. The
// model is declared after the simulator, so it would also be destroyed before it.
struct PageGallery::Parts {
  explicit Parts(const zemra::sim::SimInstrument::Options& memory) : sim(memory) {}
  CLumWindow* window = nullptr;
  zemra::sim::SimInstrument sim;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model;
  EditTabPageLayerBase* page = nullptr;
  bool managers = false;
};

namespace {
zemra::sim::SimInstrument::Options Memory(uint32_t seed, bool longestNames) {
  zemra::sim::SimInstrument::Options memory;
  memory.seed = seed;
  memory.longestNames = longestNames;
  return memory;
}
}  // namespace

PageGallery::PageGallery(uint32_t seed, bool longestNames)
    : m_parts(std::make_unique<Parts>(Memory(seed, longestNames))) {}

// The page goes first because it was built on the model, the model disconnects while the simulator
// is still registered, and the managers go last.
PageGallery::~PageGallery() {
  if (EditTabPageLayerBase* page = m_parts->page) {
    if (CLumWindow* w = page->GetParentWindow()) w->RemoveLayer(page, false);
    page->Destroy();
    delete page;
  }
  if (m_parts->model) m_parts->model->Disconnect();
  m_parts->model.reset();
  m_parts->sim.Unregister();
  if (m_parts->managers) {
    UIFormManager::Uninitialize();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
  }
}

std::string PageGallery::Names() {
  std::string names;
  for (const PageRegistryEntry& e : RegisteredPages()) names += std::string(e.name) + "\n";
  return names;
}

bool PageGallery::Build(CLumWindow* window, const std::string& bundleDir, const std::string& pageName) {
  // Checked before Open, so a mistyped name gets the list of pages without starting the simulator.
  if (!FindRegisteredPage(pageName)) {
    m_error = "no page " + compat::QuotedPath(pageName) + "; the pages are:\n" + Names();
    return false;
  }
  return Open(window, bundleDir, false) && ShowPage(pageName);
}

bool PageGallery::Open(CLumWindow* window, const std::string& bundleDir, bool receiveAll) {
  m_parts->managers = ResourceManager::Initialize() && FontManager::Initialize() && UIFormManager::Initialize();
  if (!m_parts->managers || !GalleryUseBundle(bundleDir)) {
    m_error = "no generated images in " + bundleDir;
    return false;
  }
  if (!m_parts->sim.Register()) {
    m_error = "the simulated instrument could not appear on the virtual MIDI system";
    return false;
  }
  m_parts->model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  if (!m_parts->model->Connect(false, receiveAll)) {
    m_error = "the simulated instrument did not answer: " + m_parts->model->GetStatusText();
    return false;
  }
  compat::PumpPendingEvents();
  // Set only when everything has succeeded; until then Idle does nothing and SavePNG returns
  // false.
  m_parts->window = window;
  return true;
}

bool PageGallery::ShowPage(const std::string& pageName) {
  const PageRegistryEntry* entry = FindRegisteredPage(pageName);
  if (!entry || !m_parts->model) {
    m_error = "no page " + compat::QuotedPath(pageName) + "; the pages are:\n" + Names();
    return false;
  }
  // The old page leaves the window before it is deleted, so the window keeps no layer that is
  // gone. If the new page cannot be built, no page is left and TabCount gives 0.
  if (EditTabPageLayerBase* old = m_parts->page) {
    m_parts->window->RemoveLayer(old, false);
    old->Destroy();
    delete old;
    m_parts->page = nullptr;
  }
  m_parts->page = BuildRegisteredPage(*entry, m_parts->model.get(), m_parts->window);
  if (!m_parts->page) {
    m_error = "the page " + pageName + " was not built";
    return false;
  }
  // The instrument in the page's mode, as the main window shows it (program pages: program play).
  const int mode = m_parts->page->GetTargetMode();
  // Combination edit is shown in combination play, and the mode after program play in program
  // play; other modes stay as they are.
  const auto want = Q52230::eMode(mode == Q52230::eModeCombiEdit ? Q52230::eModeCombiPlay
                                  : mode == Q52230::eModeProgPlay + 1 ? Q52230::eModeProgPlay : mode);
  // A page with a mode outside 0 to eModeGlobal leaves the instrument's mode alone. The wait ends
  // when the model reports the new mode or the limit of 5000 is reached, and the page is drawn in
  // either case.
  if (m_parts->model->GetMode() != want && mode >= 0 && mode <= Q52230::eModeGlobal) {
    m_parts->model->PutMode(want);
    compat::PumpEventsUntil([&] { return m_parts->model->GetMode() == want; }, 5000);
  }
  compat::PumpPendingEvents();
  // Built after the memory came, as the main window's pages are: what a page draws from the image it draws as
  // they do, so the gallery shows what the editor shows. Two ticks: the first shows the sub-level tab's active page and recomputes what the page draws from the
  // image, the second draws it.
  Idle(0);
  Idle(0);
  return true;
}

int PageGallery::TabCount() const {
  CTabControl* tabs = m_parts->page ? m_parts->page->GetSublevelTab() : nullptr;
  return tabs ? tabs->GetTabPageCount() : 0;
}

// A bad index, a missing page or a page without tabs returns false and leaves the active tab
// unchanged. The two ticks serve the same purpose as in ShowPage.
bool PageGallery::ShowTab(int index) {
  CTabControl* tabs = m_parts->page ? m_parts->page->GetSublevelTab() : nullptr;
  if (!tabs || index < 0 || index >= tabs->GetTabPageCount()) return false;
  tabs->SetActivePageByIndex(index);
  Idle(0);
  Idle(0);
  return true;
}

// Hidden layers and layers of other types get no tick. The flush follows the loop, so one repaint
// covers what all the layers have marked.
void PageGallery::Idle(int elapsedMs) {
  CLumWindow* window = m_parts->window;
  if (!window) return;
  for (int i = 0; i < window->GetLayerCount(); ++i) {
    auto* layer = dynamic_cast<XELayerBase*>(window->GetLayerByIndex(i));
    if (layer && layer->IsVisible()) layer->Idle(elapsedMs);
  }
  window->FlushUpdateRect();
}

Q52230::CRemoteSynthImpl* PageGallery::Model() const { return m_parts->model.get(); }

EditTabPageLayerBase* PageGallery::Page() const { return m_parts->page; }

zemra::sim::SimInstrument& PageGallery::Sim() const { return m_parts->sim; }

bool PageGallery::SavePNG(const std::string& path) const {
  return m_parts->window && compat::headless::SaveWindowAsPNG(m_parts->window->GetWindowRef(), path.c_str());
}
