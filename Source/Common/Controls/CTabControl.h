#pragma once
#include <string>
// The strip of tabs above a stack of pages. Each page is a layer of the window; the tab control keeps them in
// order, shows the active page and hides the others, and draws the tabs from one image (every tab at its
// pitch, the active look in the top row and the inactive look in the row below). In paged mode only a group
// of tabs shows at a time, with previous and next switches at the sides.
//
// A page change is two-phase: a request sets the active index and the page to leave, and the next idle tick
// hides the old page, shows the new one and tells both. The pages are not owned.
#include <vector>

#include "Source/Common/Controls/ITabPage.h"
#include "framework/LumControl.h"

class CLumWindow;

struct stTabControlCreateParam {
  int x, y;
  int width;   // 0: the tab image's width (paged: room for the group and both switches)
  int height;  // 0: half the tab image's height
  int tabWidth, tabHeight, tabGap;
  int firstTabExtra;  // extra width of the first tab; shifts every later tab
  int lastTabExtra;   // drawn after the last tab instead of the gap
  CLumBmp* tabImage;  // required
  CLumBmp* ownerBackground;  // repainted under the strip; may be null
  int backgroundX, backgroundY;
  int paged;
  int tabsPerPage;  // paged: at least 1
  int maxWidth;     // caps a computed width when positive
};

class CTabControl : public CLumControl {
 public:
  // Presses below this row of the control are not on a tab.
  static constexpr int kStripDepth = 32;
  // The page switches: 24 x 24 at 4 pixels in; in paged mode the tabs of a later group start this far right.
  static constexpr int kSwitchSize = 24, kSwitchInset = 4, kPagedShift = 32;

  // A lone tab's name keeps this far from the tab's rounded sides.
  static constexpr int kCaptionMargin = 6;
  // The tab width a strip of one page needs to show `caption` whole, margins included.
  static int TabWidthForCaption(const std::string& caption);

  ~CTabControl() override;

  int Create(const stTabControlCreateParam& param, int id, int userValue);
  void Destroy() override;

  // The first page added is shown when the strip is, unless what holds the strip is hidden (ownerShown false):
  // a hidden page's sub-pages wait for it to be shown.
  void AddTabPageLayer(CLumWindow* window, ITabPage* page, bool ownerShown = true);
  void RemoveTabPageLayer(int index);
  void RemoveTabPageLayer(ITabPage* page);
  // Requests a page change for the next idle tick; the flag is not used.
  void SetActivePageByIndex(int index, bool = false);
  void SetActivePage(ITabPage* page, bool = false);

  ITabPage* GetActivePage() const { return GetTabPageLayer(m_iActive); }
  ITabPage* GetTabPageLayer(int index) const;
  int GetTabPageIndex(const ITabPage* page) const;
  int GetTabPageCount() const { return int(m_pages.size()); }
  int GetTabWidth() const { return m_iTabWidth; }
  int GetActiveIndex() const { return m_iActive; }
  // The page a requested change leaves, -1 when nothing is pending.
  int GetPendingPreviousIndex() const { return m_iPendingPrevious; }

  void RepositionTabPageLayer();
  void ShowTabPageLayer();
  void HideTabPageLayer();

  // Control coordinates in, the tab's index out: 1 a tab, -1 a miss beside the tabs, 0 below the strip.
  int HitTest(int x, int y, int& index) const;

  int GetNumberPfPage() const;
  int GetCurrentPage() const { return m_iCurrentPage; }
  int ExistPreviousPage() const;
  int ExistNextPage() const;
  // Layer coordinates; all 0 when the switch is absent.
  tagLumRect GetDecPageSwitchRect() const;
  tagLumRect GetIncPageSwitchRect() const;

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;
  void Idle(int elapsedMs) override { OnIdle(elapsedMs); }
  void OnIdle(int elapsedMs) override;
  void Show(bool redraw) override;
  void Hide(bool redraw) override;
  void OnShown() override { ShowTabPageLayer(); }
  void OnHidden() override { HideTabPageLayer(); }

 private:
  int Pitch() const { return m_iTabWidth + m_iTabGap; }
  // The tabs of the current group: [first, end).
  int FirstShown() const { return m_bPaged ? m_iTabsPerPage * m_iCurrentPage : 0; }
  int EndShown() const;
  int ColumnX(int column) const;
  void Choose(int index);
  void DrawTabs(CLumDrawContext* ctx);

  std::vector<ITabPage*> m_pages;
  int m_iActive = -1;
  int m_iPendingPrevious = -1;
  int m_iTabWidth = 55, m_iTabHeight = 29, m_iTabGap = 3;
  int m_iFirstExtra = 0, m_iLastExtra = 0;
  CLumBmp* m_pTabImage = nullptr;
  CLumBmp* m_pOwnerBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
  int m_bPaged = 0;
  int m_iCurrentPage = 0;
  int m_iTabsPerPage = 1;
  CLumBmp* m_pPageSwitch = nullptr;
};
