#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"

#include <algorithm>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/ResourceManager.h"

EditTabPageLayerBase::EditTabPageLayerBase(IRemoteSynth* synth, Q52230::eMode mode) : CTabPageLayer(synth, "") {
  SetTargetMode(mode);
}

bool EditTabPageLayerBase::MakeSublevelTab(const stTabControlCreateParam& p) {
  m_pSublevelTab = new CTabControl();
  m_pSublevelTab->Create(p, -1, 0);  // without its image the strip stays empty but attached
  m_pSublevelTab->Show(false);
  m_pSublevelTab->m_pListener = this;
  m_pSublevelTab->Enable(false);
  AddControl(m_pSublevelTab, false);
  return true;
}

bool EditTabPageLayerBase::CreateSublevelTab(const std::string& image, int y, int tabWidth) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* strip = r ? r->LoadImage(image) : nullptr;
  return MakeSublevelTab({7, y, 0, 0, tabWidth, 34, 5, 2, 4, strip, GetBackground(), 7, y, 0, 0, 0});
}

bool EditTabPageLayerBase::CreateSublevelTabWithPageSelect(const std::string& image, int y, int tabWidth,
                                                           int tabsPerPage) {
  ResourceManager* r = ResourceManager::GetInstance();
  CLumBmp* strip = r ? r->LoadImage(image) : nullptr;
  return MakeSublevelTab({5, y, 0, 0, tabWidth, 32, 3, 2, 4, strip, GetBackground(), 5, y, 1, tabsPerPage, 800});
}

void EditTabPageLayerBase::SetActiveSublevelTabIndex(int index, bool redraw) {
  EnsureBuilt();  // a page not yet seen opens on the chosen sub-page
  if (!m_pSublevelTab) return;
  // Up to the count, not the last index: an index past the last sub-page keeps the one shown, as the
  // strip ignores it, while a negative one selects the first.
  m_pSublevelTab->SetActivePageByIndex(std::clamp(index, 0, m_pSublevelTab->GetTabPageCount()), redraw);
}

int EditTabPageLayerBase::GetActiveSublevelTabIndex() const {
  return m_pSublevelTab ? m_pSublevelTab->GetActiveIndex() : -1;
}

CTabPageLayer* EditTabPageLayerBase::AddSublevelFormPage(CTabPageLayer* page, int formId, int mode,
                                                        const std::string& background) {
  UIFormManager* forms = UIFormManager::GetInstance();
  const UI_FORMINFO* form = forms ? forms->GetLayerFormInfoById(formId) : nullptr;
  page->SetTargetMode(mode);
  if (!m_pSublevelTab || !form || !page->Create(form, GetParentWindow(), background)) {
    delete page;
    return nullptr;
  }
  m_pSublevelTab->AddTabPageLayer(GetParentWindow(), page, IsVisible());
  return page;
}

XEControlContainer* EditTabPageLayerBase::AddBox(int id, int x, int y, int width, int height, const std::string& image,
                                                 XEControlCreater* creater) {
  ResourceManager* r = ResourceManager::GetInstance();
  auto* box = new XEControlContainer(false);
  box->m_pOwner = this;
  box->m_iId = id;
  box->m_x = x, box->m_y = y, box->m_width = width, box->m_height = height;
  box->m_pBackground = r && !image.empty() ? r->LoadImage(image) : nullptr;
  AddContainer(box);
  if (creater) {
    creater->m_pBackImage = box->m_pBackground;
    creater->m_iOriginX = x;
    creater->m_iOriginY = y;
  }
  return box;
}

CLumControl* EditTabPageLayerBase::Place(CLumControl* control, XEControlContainer* box, int mode, int paramId) {
  if (!control) return nullptr;
  AddControl(control, false);
  control->m_pListener = this;
  if (box) box->AddControl(control);
  control->Show(false);
  if (paramId != -1) {
    LinkControlWithParam(control, mode, paramId);
    XESynthLayer::SynchronizeControlWithParam(control, true);
  }
  return control;
}

// Names of stored sounds may have changed: every control shows its parameter again at once.
void EditTabPageLayerBase::OnRemoteSynthBankListChanged(IRemoteSynth*, Q52230::eMode, const Q52230::SSoundIndex&) {
  for (CLumControl* c : std::vector<CLumControl*>(GetControls())) XESynthLayer::SynchronizeControlWithParam(c, true);
}

void EditTabPageLayerBase::OnRefresh() {
  if (IsCreated()) RefreshPage(true);
}

int EditTabPageLayerBase::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  int browser = -1;
  if (typeid(*control) == typeid(XESoundSelector))
    browser = BrowserKindForSelector(static_cast<XESoundSelector*>(control)->GetKind());
  else if (typeid(*control) == typeid(XEImageSelector))
    browser = 10;
  else
    return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
  const SParamIdInfo info = GetParameterIdByControl(control);
  if (info.paramId == -1) return 1;
  // The edit page asks in its own mode, whatever the selector was bound in, unless its mode does not hold the
  // parameter (the play page's oscillator zones are program-edit parameters): a browser there lists nothing.
  int mode = GetTargetMode();
  const auto holds = [&](int m) { return GetParamSection(m, info.paramId) == info.section; };
  for (int m = Q52230::eModeCombiPlay; m <= Q52230::eModeMulti && !holds(mode); ++m)
    if (holds(m)) mode = m;
  RequestBrowser(browser, mode, info.paramId);
  return 1;
}

void TrackShiftedEditTabPageLayer::TrackShift(int block) {
  for (int b = 0; b < 2; ++b) {
    for (XEControlContainer* c : m_trackContainers[b]) b == block ? c->Show(true) : c->Hide(true);
    for (CLumControl* c : m_trackControls[b]) b == block ? c->Show(true) : c->Hide(true);
  }
  XELayerBase::RequestRefresh();
}
