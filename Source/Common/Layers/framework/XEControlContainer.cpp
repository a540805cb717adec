/*
 * Keeps controls in the order they were added and passes show and hide on to them. OnRefresh draws
 * only the group's background and frame into the owner's buffer; drawing the controls is left to
 * the page.
 */
#include "Source/Common/Layers/framework/XEControlContainer.h"

#include <algorithm>

#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "framework/CLumDrawContext.h"

void XEControlContainer::AddControl(CLumControl* control) {
  if (FindControl(control) < 0) m_controls.push_back(control);
}

CLumControl* XEControlContainer::GetAt(int index) const {
  return index >= 0 && index < int(m_controls.size()) ? m_controls[size_t(index)] : nullptr;
}

int XEControlContainer::FindControl(const CLumControl* control) const {
  const auto it = std::find(m_controls.begin(), m_controls.end(), control);
  return it == m_controls.end() ? -1 : int(it - m_controls.begin());
}

void XEControlContainer::Show(bool redraw) {
  // The flag governs OnRefresh alone; a control added later keeps its own visibility.
  m_bVisible = true;
  for (CLumControl* c : m_controls) c->Show(redraw);
}

void XEControlContainer::Hide(bool redraw) {
  m_bVisible = false;
  for (CLumControl* c : m_controls) c->Hide(redraw);
}

void XEControlContainer::OnRefresh() {
  if (!m_pOwner || !m_bVisible) return;
  CLumDrawContext* ctx = m_pOwner->GetDrawContext();
  if (!ctx) return;
  // An image wins over the fill colour, and colour 0 means no fill.
  if (m_pBackground) {
    ctx->CopyBmp(m_x, m_y, m_width, m_height, m_pBackground, 0, 0);
  } else if (m_uFillColour != 0) {
    ctx->SetBrushColor(m_uFillColour);
    ctx->FillRect(m_x, m_y, m_width, m_height);
  }
  if (m_bActiveFrame && m_bActive) {
    ctx->SetPenColor(kActiveFrameColour);
    ctx->FrameRect(m_x, m_y, m_width, m_height);
  }
}
