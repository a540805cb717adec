/*
 * Builds one UI form, picked by its id, as a tab page in a window and writes that page's own
 * bitmap as a PNG. Build opens the shared managers, looks the form up and creates the synth model
 * the page works on. Idle and SavePNG then use the page; before there is one, Idle does nothing
 * and SavePNG returns false.
 */
#include "tools/FormGallery.h"

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "Source/Common/Layers/framework/UIFormSource.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumUtils.h"
#include "framework/LumWindow.h"
#include "framework/ResourceManager.h"
#include "synth/RemoteSynthImpl.h"
#include "tools/ControlGallery.h"

struct FormGallery::Parts {
  std::unique_ptr<Q52230::CRemoteSynthImpl> model;
  CTabPageLayer* page = nullptr;
  bool managers = false;
};

FormGallery::FormGallery() : m_parts(std::make_unique<Parts>()) {}

FormGallery::~FormGallery() {
  if (CTabPageLayer* page = m_parts->page) {
    if (CLumWindow* w = page->GetParentWindow()) w->RemoveLayer(page, false);
    page->Destroy();
    delete page;
  }
  // The page was given a plain pointer to the model, so it goes first. The explicit reset also
  // ends the model before the managers close; left to the member's own destruction, it would
  // outlast them.
  m_parts->model.reset();
  if (m_parts->managers) {
    UIFormManager::Uninitialize();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
  }
}

bool FormGallery::Build(CLumWindow* window, const std::string& bundleDir, int formId) {
  m_parts->managers = ResourceManager::Initialize() && FontManager::Initialize() && UIFormManager::Initialize();
  if (!m_parts->managers || !GalleryUseBundle(bundleDir)) {
    m_error = "no generated images in " + bundleDir;
    return false;
  }
  const UI_FORMINFO* form = UIFormManager::GetInstance()->GetLayerFormInfoById(formId);
  // -1 means the id is not in the table, -2 that it is listed but not authored. The second still
  // builds a page, with target mode 3, yet Build returns false with m_error set.
  int mode = -1;
  for (int i = 0; i < g_uiFormSourceCount; ++i)
    if (g_uiFormSources[i].id == formId) mode = g_uiFormSources[i].authored ? g_uiFormSources[i].mode : -2;
  if (!form || mode == -1) {
    m_error = "no form " + std::to_string(formId);
    return false;
  }
  if (mode == -2) m_error = "form " + std::to_string(formId) + " is not authored yet: its page is empty";
  m_parts->model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  // Stored before Create is called, so the destructor frees the page even when Create fails.
  m_parts->page = new CTabPageLayer(m_parts->model.get(), "");
  m_parts->page->SetTargetMode(mode < 0 ? 3 : mode);
  if (!m_parts->page->Create(form, window, "")) {
    m_error = "the page was not built";
    return false;
  }
  m_parts->page->Show(false);
  m_parts->page->RequestRefresh();
  m_parts->page->Idle(0);
  return mode != -2;
}

void FormGallery::Idle(int elapsedMs) {
  if (m_parts->page) m_parts->page->Idle(elapsedMs);
}

bool FormGallery::SavePNG(const std::string& path, int zoom) const {
  return m_parts->page && GallerySavePNG(m_parts->page->GetOffscreen()->GetBitmap(), path, zoom);
}
