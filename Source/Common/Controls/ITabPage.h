#pragma once
// What the tab control knows of a page: the layer it places under its strip, shows while its tab is active
// and hides otherwise, the name a single-tab strip writes on its tab, and the calls of a page change. The page
// framework's tab page implements it; the tab control never reaches further into a page.
#include <string>

class CLumWindowLayer;
class CTabControl;

class ITabPage {
 public:
  virtual ~ITabPage() = default;
  virtual CLumWindowLayer* GetPageLayer() = 0;
  virtual const std::string& GetCaption() const = 0;
  // Called by the owner tab control when its page change reaches this page (after the show or hide).
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  // The page redraws at its next idle tick.
  virtual void RequestRefresh() = 0;

  CTabControl* GetOwnerTab() const { return m_pOwnerTab; }

 private:
  friend class CTabControl;
  CTabControl* m_pOwnerTab = nullptr;
};
