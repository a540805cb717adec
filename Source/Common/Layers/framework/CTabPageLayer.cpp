/*
 * Turns a form table into a live page of controls and keeps that page in step with the synth.
 * Create makes a control for each table row, then hands it to a graph manager or links it to a
 * parameter. Afterwards idle calls and synth notifications decide when to redraw, and clicks on
 * selectors travel through the owning tab control to the main window, which opens the browser. A
 * page may hold a tab control with sub-pages; it shows, hides and moves together with the page and
 * is torn down by it.
 */
#include "Source/Common/Layers/framework/CTabPageLayer.h"

#include <map>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"

namespace {

// One registry for all pages. As a local static it exists by the first call, even one made while
// other globals are being initialised. Makers must be registered before Create runs, which looks
// them up once per graph control.
std::map<int, CTabPageLayer::GraphManagerMaker>& Makers() {
  static std::map<int, CTabPageLayer::GraphManagerMaker> makers;
  return makers;
}

// kGraphKindCount serves as the answer "not a graph".
XEGraphKind GraphKindOfClass(int cls) {
  switch (cls) {
    case kFormClassKeyTrk: return kGraphKeyTrk;
    case kFormClassVeloZone:
    case kFormClassVeloZoneDr: return kGraphVeloZone;
    case kFormClassOscImg: return kGraphOscImage;
    case kFormClassArpPtSw: return kGraphArpPat;
    case kFormClassArpAssign: return kGraphArpAssign;
    default: return kGraphKindCount;
  }
}

CLumBmp* LoadImage(const std::string& name) {
  ResourceManager* r = ResourceManager::GetInstance();
  return r && !name.empty() ? r->LoadImage(name) : nullptr;
}

}  // namespace

CTabPageLayer::CTabPageLayer(IRemoteSynth* synth, std::string caption)
    : XESynthLayer(synth), m_caption(std::move(caption)) {}

// Leaves the owner's list, so the tab control keeps no pointer to a deleted page.
CTabPageLayer::~CTabPageLayer() {
  if (CTabControl* owner = GetOwnerTab()) owner->RemoveTabPageLayer(this);
}

void CTabPageLayer::SetGraphManagerMaker(int itemClass, GraphManagerMaker maker) { Makers()[itemClass] = maker; }

int CTabPageLayer::Create(const CTabPageLayerCreateParam& p, CLumWindow* window) {
  return XELayerBase::Create(0, 0, p.width, p.height, p.background, window);
}

// Returns 0 for a null form or when the base layer cannot be created, otherwise 1. A row that
// yields no control is skipped and does not fail the page.
int CTabPageLayer::Create(const UI_FORMINFO* form, CLumWindow* window, const std::string& background) {
  if (!form) return 0;
  CLumBmp* back = LoadImage(background.empty() ? kDefaultBackground : background);
  int width = form->width, height = form->height;
  // The background's own size takes precedence over the size in the form.
  if (back) {
    width = back->GetWidth();
    height = back->GetHeight();
  }
  if (!XELayerBase::Create(0, 0, width, height, back, window)) return 0;
  // The most recent container image backs the controls that follow it in the table, so the order
  // of rows matters. Until one appears the default container is used.
  CLumBmp* container = nullptr;
  for (int i = 0; i < form->childCount; ++i) {
    const UI_FORMINFO& item = form->children[i];
    const int cls = UI_FORM_Utils::GetItemClassInt(&item);
    if (cls == kFormClassBmp && (item.kind == kFormKindContainer || item.kind == kFormKindContainer2))
      container = LoadImage(item.fontOrImage);
    XEControlCreater factory;
    factory.m_pBackImage = container ? container : LoadImage(kDefaultContainer);
    CLumControl* control = UI_FORM_Utils::CreateControl(&factory, &item, nullptr);
    if (!control) continue;
    AddControl(control, false);
    if (item.kind != kFormKindNoListener) control->m_pListener = this;
    control->Show(false);
    const XEGraphKind graph = GraphKindOfClass(cls);
    // Graph controls are never linked to a parameter here; the manager receives the id instead.
    // With no maker registered the control stays on the page without a manager.
    if (graph != kGraphKindCount) {
      const auto maker = Makers().find(cls);
      if (maker != Makers().end()) AddGraphManager(graph, maker->second(this, control, item.paramId));
      continue;
    }
    if (item.paramId == -1) continue;
    // Two kinds bind to mode 2 or 3 whatever the page's own mode is.
    const int mode = item.kind == kFormKindBindProgPlay   ? 2
                     : item.kind == kFormKindBindProgEdit ? 3
                                                          : GetTargetMode();
    LinkControlWithParam(control, mode, item.paramId);
    XESynthLayer::SynchronizeControlWithParam(control, true);
    // Remembers the mode used for the link, so that a click later opens the browser for the same
    // mode.
    if (auto* sel = dynamic_cast<XESoundSelector*>(control)) sel->m_iMode = mode;
  }
  return 1;
}

int CTabPageLayer::OnCreate() { return XESynthLayer::OnCreate(); }

int CTabPageLayer::Show(bool update) {
  XESynthLayer::Show(update);
  if (m_pSublevelTab) m_pSublevelTab->ShowTabPageLayer();
  return 1;
}

int CTabPageLayer::Hide(bool update) {
  XELayerBase::Hide(update);
  if (m_pSublevelTab) m_pSublevelTab->HideTabPageLayer();
  return 1;
}

void CTabPageLayer::OnMoved(int, int) {
  if (m_pSublevelTab) m_pSublevelTab->RepositionTabPageLayer();
}

// Does not wait for the page to close: it shows the page, sets the flag and returns. A second call
// while the flag is set does nothing.
void CTabPageLayer::DoModal() {
  if (m_bModal) return;
  if (CTabControl* owner = GetOwnerTab()) owner->Show(true);
  Show(true);
  m_bModal = 1;
}

void CTabPageLayer::EndModal() {
  if (!m_bModal) return;
  // Cleared before the host is asked to close, so a call to EndModal from within that request
  // returns at once.
  m_bModal = 0;
  CTabControl* owner = GetOwnerTab();
  if (auto* host = owner ? dynamic_cast<IModalHost*>(owner->GetLayer()) : nullptr) host->RequestClose();
}

// Controls that changed are drawn together, with one copy to the window, before the controls' own idle
// (which would copy each one) and again after the replay, so a change shows at the tick that takes it;
// not when the replay asked for a refresh, which this tick's end draws with every control.
void CTabPageLayer::OnIdle(int ms) {
  RedrawDirtyControls();
  for (CLumControl* c : GetControls())
    if (c->GetLayer()) c->Idle(ms);
  XESynthLayer::OnIdle(ms);
  if (!IsRefreshRequested()) RedrawDirtyControls();
}

// A press anywhere on the page ends a running audition before the press is handled.
int CTabPageLayer::PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pSynth && m_pSynth->GetAuditionState()) m_pSynth->EndAudition(false);
  return XELayerBase::PreMouseLButtonDown(mouse, x, y, modifiers);
}

void CTabPageLayer::OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  XESynthLayer::OnRemoteSynthAuditionStateChanged(synth, running);
  if (!running) XELayerBase::RequestRefresh();
}

void CTabPageLayer::OnIdleSectionReinitialized(ISection* section) {
  XESynthLayer::OnIdleSectionReinitialized(section);
  if (section) XELayerBase::RequestRefresh();
}

// The arpeggio pattern and assign graphs draw from parameters no control of theirs shows: their bases
// redraw the page. A page without either graph has nothing to draw again for them, and the same ids name
// other parameters in other sections (the oscillators' filter routing is 0x700).
void CTabPageLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  XESynthLayer::OnIdleSectionParamChanged(section, paramId);
  if (!section || (GetGraphManagers(kGraphArpPat).empty() && GetGraphManagers(kGraphArpAssign).empty())) return;
  // True for the ids 0x12400 to 0x124FF: 0x12405 shifted right by 8 is 0x124.
  bool refresh = ((paramId >> 8) & 0xFFF) == 0x124;
  // The same graphs depend on different ids in each mode, so the mode has to be known before an id
  // means anything.
  switch (GetTargetMode()) {
    case 0: case 1: refresh |= paramId == 0x900 || paramId == 0xA00; break;
    case 2: case 3: refresh |= paramId == 0x700; break;
    case 4: refresh |= paramId == 0x800 || paramId == 0x900 || (paramId >= 0x0B09 && paramId <= 0x1A09); break;
    default: break;
  }
  if (refresh) XELayerBase::RequestRefresh();
}

// Sub-pages go first, then their tab control, then the link to the owner, and the page's own
// controls last.
int CTabPageLayer::OnDestroy() {
  XESynthLayer::OnDestroy();
  if (m_pSublevelTab) {
    // Takes index 0 until none is left. The pointer is fetched before the removal, as the tab
    // control no longer gives it out afterwards.
    while (m_pSublevelTab->GetTabPageCount() > 0) {
      auto* page = dynamic_cast<CTabPageLayer*>(m_pSublevelTab->GetTabPageLayer(0));
      m_pSublevelTab->RemoveTabPageLayer(0);
      if (page) {
        page->Destroy();
        delete page;
      }
    }
    // Taken off the page before it is deleted, so that RemoveAllControls below does not meet a
    // dead pointer.
    RemoveControl(m_pSublevelTab, false);
    m_pSublevelTab->Destroy();
    delete m_pSublevelTab;
    m_pSublevelTab = nullptr;
  }
  if (CTabControl* owner = GetOwnerTab()) owner->RemoveTabPageLayer(this);
  RemoveAllControls(true);
  return 1;
}

// ---- selectors --------------------------------------------------------------------------------------------

int CTabPageLayer::BrowserKindForSelector(int kind) {
  // Indexed by selector kind: kind 2 gives browser 1, kind 14 gives 11, and kinds 4 and 5 share
  // browser 0. A kind outside the table gives -1.
  static constexpr int kBrowser[] = {4, 3, 1, 2, 0, 0, 5, 6, 7, 9, 10, 12, 13, 14, 11};
  return kind >= 0 && kind < int(std::size(kBrowser)) ? kBrowser[kind] : -1;
}

// Looks at the layer holding the owner tab, and if that is another page, one level further up.
// Null when the page is in no tab control or neither layer takes browser requests.
CTabPageLayer::IBrowserRequests* CTabPageLayer::FindMainWindow() const {
  CTabControl* owner = GetOwnerTab();
  CLumWindowLayer* layer = owner ? owner->GetLayer() : nullptr;
  if (auto* main = dynamic_cast<IBrowserRequests*>(layer)) return main;
  // A sub-page: the edit page that holds it lies in a tab control of the main window.
  auto* editPage = dynamic_cast<CTabPageLayer*>(layer);
  CTabControl* editOwner = editPage ? editPage->GetOwnerTab() : nullptr;
  return editOwner ? dynamic_cast<IBrowserRequests*>(editOwner->GetLayer()) : nullptr;
}

bool CTabPageLayer::RequestBrowser(int browserKind, int mode, int paramId) const {
  IBrowserRequests* main = FindMainWindow();
  if (!main) return false;
  // Browsers 12 and up, which the table gives for selector kinds 11 to 13, open through the other
  // request.
  if (browserKind > 11) main->RequestOpenParamBrowser(browserKind, mode, paramId);
  else main->RequestOpenRedBrowser(browserKind, mode, paramId);
  return true;
}

// Returns 0 for controls it does not handle and 1 for selectors, even if no browser can be opened.
// The typeid test matches the exact class, so classes derived from the two selectors are not
// handled here.
int CTabPageLayer::OnLumCtrlMouseLButtonDown(CLumControl* control, int, int, int) {
  const bool sound = typeid(*control) == typeid(XESoundSelector);
  const bool image = typeid(*control) == typeid(XEImageSelector);
  if (!sound && !image) return 0;
  if (!FindMainWindow()) return 1;
  const SParamIdInfo info = GetParameterIdByControl(control);
  if (info.paramId == -1) return 1;
  const auto* sel = static_cast<XESelectorBase*>(control);
  // A mode stored in the selector wins; -1 means it follows the page.
  const int mode = sel->m_iMode != -1 ? sel->m_iMode : GetTargetMode();
  RequestBrowser(image ? 10 : BrowserKindForSelector(sel->GetKind()), mode, info.paramId);
  return 1;
}
