#pragma once
// A page that lives in a tab control: a layer of the window of its own, which the tab control places under
// its strip, shows while its tab is active and hides otherwise. The page framework builds on this base
// (binding, forms, modal use); here is what the tab control reads and writes of a page.
#include <string>

#include "framework/LumWindowLayer.h"

class CTabControl;

class CTabPageLayer : public CLumWindowLayer {
 public:
  explicit CTabPageLayer(std::string caption = {}) : m_caption(std::move(caption)) {}

  // Called by the owner tab control when its page change reaches this page (after the show or hide).
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}

  // The name a single-tab strip writes on its tab.
  const std::string& GetCaption() const { return m_caption; }
  CTabControl* GetOwnerTab() const { return m_pOwnerTab; }
  // Set when the tab control shows or hides the page by a page change: the page refreshes every bound
  // control at its next idle tick. The page clears it.
  bool IsRefreshRequested() const { return m_bRefreshRequested; }
  void RequestRefresh(bool requested = true) { m_bRefreshRequested = requested; }

 private:
  friend class CTabControl;
  std::string m_caption;
  CTabControl* m_pOwnerTab = nullptr;
  bool m_bRefreshRequested = false;
};
