/*
 * Keeps an ordered list of page layers under a strip of tabs and turns presses into page changes.
 * A press is tested against the group switches and then the tabs; Choose records the wanted index
 * and tells the listener at once, while the layers themselves are swapped later, in OnIdle.
 * m_iActive and m_iPendingPrevious carry the request between these two steps. m_iCurrentPage picks
 * the group of tabs, and drawing and hit testing both derive their range from it. Pages are held
 * as plain pointers, so each one's owner link is set on adding and cleared on removal.
 */
#include "Source/Common/Controls/CTabControl.h"

#include <algorithm>

#include "Source/Common/Controls/SlicedImage.h"
#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"
#include "framework/ResourceManager.h"

namespace {
// Right and bottom edges are outside: a switch spanning 4 to 28 holds 4 and 27 but not 28. An
// all-zero rectangle therefore contains no point.
bool Inside(const tagLumRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }
constexpr uint32_t kCaptionColour = 0xFFE5E5E5u;
}  // namespace

CTabControl::~CTabControl() {
  // The pages outlive the strip; they must not keep pointing at it.
  for (ITabPage* page : m_pages) page->m_pOwnerTab = nullptr;
}

// Both failure returns come before the base Create and MarkCreated, so a missing switch picture or
// tab image leaves the control uncreated and Draw paints nothing.
int CTabControl::Create(const stTabControlCreateParam& p, int id, int userValue) {
  m_iTabWidth = p.tabWidth;
  m_iTabHeight = p.tabHeight;
  m_iTabGap = p.tabGap;
  m_iFirstExtra = p.firstTabExtra;
  m_iLastExtra = p.lastTabExtra;
  if (p.paged) {
    m_bPaged = 1;
    m_iTabsPerPage = std::max(p.tabsPerPage, 1);
    ResourceManager* images = ResourceManager::GetInstance();
    m_pPageSwitch = images ? images->LoadImage("Switch_TabSw") : nullptr;
    if (!m_pPageSwitch) return 0;
  }
  if (!p.tabImage) return 0;
  m_pTabImage = p.tabImage;
  int width = p.width;
  if (width == 0) {
    // With a tab width of 55, a gap of 3 and five tabs per group this gives 58 * 5 + 64 = 354; the
    // 64 is one kPagedShift of 32 for each side.
    width = m_bPaged ? Pitch() * m_iTabsPerPage + 64 : p.tabImage->GetWidth();
    if (p.maxWidth > 0 && p.maxWidth < width) width = p.maxWidth;
  }
  const int height = p.height ? p.height : p.tabImage->GetHeight() / 2;
  m_pOwnerBack = p.ownerBackground;
  m_iBackX = p.backgroundX;
  m_iBackY = p.backgroundY;
  CLumControl::Create(p.x, p.y, width, height, id);
  MarkCreated(id, userValue, false);
  SetDirty(false);
  return 1;
}

// Removing index 0 shifts the rest down, so the loop ends after each page has been unlinked and
// taken out of its window.
void CTabControl::Destroy() {
  while (!m_pages.empty()) RemoveTabPageLayer(0);
  CLumControl::Destroy();
}

// ---- pages ------------------------------------------------------------------------------------------------

void CTabControl::AddTabPageLayer(CLumWindow* window, ITabPage* page, bool ownerShown) {
  // Null is refused here, which lets the loops over m_pages use their entries without a check.
  if (!page) return;
  // The first page becomes active at once, without a pending change, so it gets a refresh request
  // but no OnActivate call.
  if (m_pages.empty()) {
    m_iActive = 0;
    if (m_bVisible && ownerShown) page->GetPageLayer()->Show(false);
    else page->GetPageLayer()->Hide(false);
    page->RequestRefresh();
  } else {
    page->GetPageLayer()->Hide(false);
  }
  m_pages.push_back(page);
  if (window) window->AddLayer(page->GetPageLayer(), false);
  page->m_pOwnerTab = this;
  // The new layer has to be moved under the strip; the pages already in the list are simply moved
  // to the same place again.
  RepositionTabPageLayer();
}

void CTabControl::RemoveTabPageLayer(int index) {
  ITabPage* page = GetTabPageLayer(index);
  if (!page) return;
  page->m_pOwnerTab = nullptr;
  if (CLumWindow* window = page->GetPageLayer()->GetParentWindow()) window->RemoveLayer(page->GetPageLayer(), false);
  m_pages.erase(m_pages.begin() + index);
}

void CTabControl::RemoveTabPageLayer(ITabPage* page) {
  if (!page) return;
  const int index = GetTabPageIndex(page);
  // The index is looked up before erasing because a page that is not in the list gives -1, which
  // must not reach erase.
  if (index >= 0) m_pages.erase(m_pages.begin() + index);
  if (CLumWindow* window = page->GetPageLayer()->GetParentWindow()) window->RemoveLayer(page->GetPageLayer(), false);
  page->m_pOwnerTab = nullptr;
}

ITabPage* CTabControl::GetTabPageLayer(int index) const {
  return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

int CTabControl::GetTabPageIndex(const ITabPage* page) const {
  const auto it = std::find(m_pages.begin(), m_pages.end(), page);
  return it == m_pages.end() ? -1 : int(it - m_pages.begin());
}

void CTabControl::SetActivePageByIndex(int index, bool) {
  // Asking for the page that is already active stops here, so it neither redraws nor starts a
  // change.
  if (index == m_iActive || index < 0 || index >= int(m_pages.size())) return;
  // A second request before the idle tick keeps the page that is really shown as the one to leave.
  if (m_iPendingPrevious < 0) m_iPendingPrevious = m_iActive;
  m_iActive = index;
  // Brings the group holding the tab into view: with five tabs per group, index 7 selects group 7
  // / 5 = 1.
  if (m_bPaged) m_iCurrentPage = index / m_iTabsPerPage;
  SetDirty();
}

void CTabControl::SetActivePage(ITabPage* page, bool redraw) {
  const int index = GetTabPageIndex(page);
  if (index >= 0) SetActivePageByIndex(index, redraw);
}

// Pages are layers of the window, so their position is the strip's own layer offset plus the
// control's offset, one tab height down. Call it again whenever the strip or its layer has moved.
void CTabControl::RepositionTabPageLayer() {
  const CLumWindowLayer* layer = GetLayer();
  const int x = (layer ? layer->GetRect().left : 0) + m_rc.left;
  const int y = (layer ? layer->GetRect().top : 0) + m_rc.top + m_iTabHeight;
  for (ITabPage* page : m_pages) page->GetPageLayer()->Move(x, y, true);
}

void CTabControl::ShowTabPageLayer() {
  if (ITabPage* page = GetActivePage()) page->GetPageLayer()->Show(false);
}

void CTabControl::HideTabPageLayer() {
  for (ITabPage* page : m_pages) page->GetPageLayer()->Hide(false);
}

void CTabControl::OnIdle(int elapsedMs) {
  CLumControl::OnIdle(elapsedMs);
  if (m_iPendingPrevious < 0) return;
  ITabPage* previous = GetTabPageLayer(m_iPendingPrevious);  // gone from the list: nothing to leave
  ITabPage* active = GetActivePage();
  // Cleared before the callbacks run: a page that requests another change from OnDeactivate or
  // OnActivate then records a new pending one for the next tick instead of having it wiped.
  m_iPendingPrevious = -1;
  // Going from 0 to 2 and back to 0 between two ticks ends with both pointers equal, so no page is
  // told anything.
  if (previous != active) {
    if (previous) {
      previous->GetPageLayer()->Hide(false);
      previous->OnDeactivate();
      previous->RequestRefresh();
    }
    if (active) {
      if (m_bVisible) active->GetPageLayer()->Show(false);
      active->OnActivate();
      active->RequestRefresh();
    }
  }
  // The pages of a strip that is not shown stay hidden: another mode's pages are in front.
  for (ITabPage* page : m_pages) {
    if (page == active && m_bVisible) page->GetPageLayer()->Show(false);
    else page->GetPageLayer()->Hide(false);
  }
}

void CTabControl::Show(bool redraw) {
  CLumControl::Show(redraw);
  ShowTabPageLayer();
}

void CTabControl::Hide(bool redraw) {
  CLumControl::Hide(redraw);
  HideTabPageLayer();
}

// ---- geometry and presses ---------------------------------------------------------------------------------

int CTabControl::EndShown() const {
  // The last group may be short: with 12 pages, five per group and group 2, the end is min(12, 15)
  // = 12.
  const int count = int(m_pages.size());
  return m_bPaged ? std::min(count, m_iTabsPerPage * (m_iCurrentPage + 1)) : count;
}

// Layer x of a tab counted from the left of its group. With left 100, pitch 58 and a first extra
// of 4, column 2 of the first group is at 100 - 1 + 116 + 4 = 219. Column 0 of a later group also
// gets the extra, since its index is above 0.
int CTabControl::ColumnX(int column) const {
  const int index = FirstShown() + column;
  return m_rc.left - 1 + column * Pitch() + (index > 0 ? m_iFirstExtra : 0) +
         (m_bPaged && m_iCurrentPage > 0 ? kPagedShift : 0);
}

int CTabControl::GetNumberPfPage() const {
  if (!m_bPaged) return 1;
  // Rounds up: 11 pages at five per group need (11 + 4) / 5 = 3 groups.
  return (int(m_pages.size()) + m_iTabsPerPage - 1) / m_iTabsPerPage;
}

int CTabControl::ExistPreviousPage() const { return m_bPaged && m_iCurrentPage > 0 ? 1 : 0; }

int CTabControl::ExistNextPage() const { return m_bPaged && m_iCurrentPage + 1 < GetNumberPfPage() ? 1 : 0; }

tagLumRect CTabControl::GetDecPageSwitchRect() const {
  if (!ExistPreviousPage()) return {};
  const int x = m_rc.left + kSwitchInset, y = m_rc.top + kSwitchInset;
  return {x, y, x + kSwitchSize, y + kSwitchSize};
}

tagLumRect CTabControl::GetIncPageSwitchRect() const {
  if (!ExistNextPage()) return {};
  const int shown = EndShown() - FirstShown();
  // Sits just after the last shown tab. Three tabs at pitch 58 put it at left + 178, or at left +
  // 210 when the previous switch has pushed the tabs right by 32.
  const int x = m_rc.left + shown * Pitch() + (ExistPreviousPage() ? kPagedShift + kSwitchInset : kSwitchInset);
  const int y = m_rc.top + kSwitchInset;
  return {x, y, x + kSwitchSize, y + kSwitchSize};
}

int CTabControl::HitTest(int x, int y, int& index) const {
  index = -1;
  if (y > kStripDepth) return 0;
  if (m_bPaged && m_iCurrentPage > 0) x -= kPagedShift;
  // Must precede the division, which truncates toward zero: -5 / 58 would be 0 and pass for the
  // first column.
  if (x < 0) return -1;
  const int pitch = std::max(Pitch(), 1);
  const int column = x / pitch;
  const int columns = m_bPaged ? EndShown() - FirstShown() : int(m_pages.size());
  if (column >= columns) return -1;
  // In group 1 of five tabs at pitch 58, x = 100 becomes 68 after the shift, column 1, index 6.
  index = column + FirstShown();
  return 1;
}

// The listener hears of the choice before the layers are swapped, as that waits for the idle tick.
void CTabControl::Choose(int index) {
  SetActivePageByIndex(index);
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, index);
}

int CTabControl::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int) {
  // The switch rectangles are in layer coordinates, while HitTest takes the control's own, so both
  // forms are needed.
  const int lx = x + m_rc.left, ly = y + m_rc.top;
  bool turned = false;
  if (ExistPreviousPage() && Inside(GetDecPageSwitchRect(), lx, ly)) {
    --m_iCurrentPage;
    turned = true;
  } else if (ExistNextPage() && Inside(GetIncPageSwitchRect(), lx, ly)) {
    ++m_iCurrentPage;
    turned = true;
  }
  if (turned) {
    SetDirty();
    // Turning the group also activates its first tab: with five per group, moving from group 0 to
    // group 1 chooses tab 5.
    Choose(FirstShown());
    return 1;
  }
  int index = -1;
  if (HitTest(x, y, index) == 1) Choose(index);  // the active tab is reported again too
  return 1;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void CTabControl::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated) return;
  const int L = m_rc.left, T = m_rc.top;
  // Painted before the visibility test, so drawing a hidden strip wipes its tabs with the owner's
  // background.
  if (m_pOwnerBack) ctx->CopyBmp(L, T, GetWidth(), GetHeight(), m_pOwnerBack, m_iBackX, m_iBackY);
  if (!m_bVisible) return;
  if (m_pPageSwitch) {
    if (ExistPreviousPage()) {
      const tagLumRect r = GetDecPageSwitchRect();
      ctx->CopyBmp(r.left, r.top, kSwitchSize, kSwitchSize, m_pPageSwitch, 0, 0);
    }
    if (ExistNextPage()) {
      const tagLumRect r = GetIncPageSwitchRect();
      ctx->CopyBmp(r.left, r.top, kSwitchSize, kSwitchSize, m_pPageSwitch, kSwitchSize, 0);
    }
  }
  if (m_pTabImage) DrawTabs(ctx);
}

namespace {

// Null until the font manager exists; DrawTabs then leaves the tab without its name.
tagLumBmpFontInfo* CaptionFont() {
  return FontManager::mInstance ? FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_HelvB11_Shadow) : nullptr;
}

}  // namespace

// Measures with the font DrawTabs writes with, so the two agree: a name 80 pixels wide asks for 80
// + 12 = 92.
int CTabControl::TabWidthForCaption(const std::string& caption) {
  return LumGetBmpTextWidth(CaptionFont(), caption.c_str()) + 2 * kCaptionMargin;
}

void CTabControl::DrawTabs(CLumDrawContext* ctx) {
  const int first = FirstShown(), end = EndShown(), count = int(m_pages.size());
  for (int i = first; i < end; ++i) {
    // Each tab has its own piece of the image. With width 55, gap 3 and first extra 4, tab 0 is 62
    // wide and tab 1 starts at source x 62, so the pieces join without overlap.
    const int sourceX = i * Pitch() + (i > 0 ? m_iFirstExtra : 0);
    const int sourceY = i == m_iActive ? 0 : m_iTabHeight;
    const int width = m_iTabWidth + (i == 0 ? m_iFirstExtra : 0) + (i == count - 1 ? m_iLastExtra : m_iTabGap);
    // A lone tab wider than its picture (widened to its page's name) keeps both ends and repeats its middle.
    const int iw = m_pTabImage->GetWidth();
    if (count == 1 && width > iw)
      CopyBmpSliced(ctx, m_pTabImage, 0, sourceY, iw, m_iTabHeight, ColumnX(0), m_rc.top, width, m_iTabHeight,
                    {iw / 2, iw / 4, iw / 4, iw - iw / 2}, {m_iTabHeight, 0, 1, 0});
    else
      ctx->CopyBmp(ColumnX(i - first), m_rc.top, width, m_iTabHeight, m_pTabImage, sourceX, sourceY);
  }
  // A strip of one tab carries its page's name.
  if (first != 0 || end != 1) return;
  tagLumBmpFontInfo* font = CaptionFont();
  if (!font) return;
  const char* caption = m_pages[0]->GetCaption().c_str();
  const int room = m_iTabWidth + m_iFirstExtra;
  // Centres the name: 30 pixels in a room of 55 start 12 in. A name wider than the room starts at
  // the tab's left edge rather than before it.
  const int x = ColumnX(0) + std::max(0, (room - LumGetBmpTextWidth(font, caption)) / 2);
  const int y = m_rc.top + (m_iTabHeight - font->textHeight) / 2 + 3;
  ctx->DrawBmpTextProportional(x, y, caption, m_iTabWidth, font, kCaptionColour, false);
}
