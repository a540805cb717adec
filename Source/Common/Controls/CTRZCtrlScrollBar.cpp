/*
 * Turns presses, drags and held buttons into proposed values and draws the bar from the value its
 * owner sets back. RecalcStatus derives the track, thumb and travel lengths that drawing, hit
 * testing and the two position conversions share, so it has to run after a change of range or
 * page. Positions are measured along the bar from its own start. A press records its area in
 * m_iPressedArea, which the move, idle and drawing code read until the lost capture clears it.
 * After Create nothing here writes m_iValue; ChangeValue only tells the listener.
 */
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"

#include <algorithm>

#include "compat/toolbox/IdleWork.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

int CTRZCtrlScrollBar::Create(const tagTRZCtrlScrollBarParam* p, int id, int userValue) {
  if (!p) return 0;
  m_iBackX = p->backX;
  m_iBackY = p->backY;
  m_pBackImage = p->backImage;
  m_pSwitchImage = p->switchImage;
  m_bVertical = p->vertical;
  m_uThumbColour = p->thumbColour;
  m_uSpareColour = p->spareColour;
  m_uTrackColour = p->trackColour;
  m_iPage = std::max(p->page, 1);
  m_iInsetLeft = p->insetLeft;
  m_iInsetTop = p->insetTop;
  m_iInsetRight = p->insetRight;
  m_iInsetBottom = p->insetBottom;
  // The switch image holds four frames stacked top to bottom in both orientations, so a switch
  // takes a quarter of the height along a vertical bar but the full width along a horizontal one.
  m_iSwitchSize = !m_pSwitchImage ? 0 : m_bVertical ? m_pSwitchImage->GetHeight() / 4 : m_pSwitchImage->GetWidth();
  m_iPressedArea = kNone;
  m_iRepeatTimer = kFirstRepeatMs;
  m_rc = {p->x, p->y, p->x + p->width, p->y + p->height};
  SetFocusRectFromMargin();
  // The base setters are called directly to skip the overrides' own recalculation. RecalcStatus
  // then runs once, after the rectangle, insets, switch size and page it reads are in place.
  CLumControl::SetMinIntValue(p->min, true);
  CLumControl::SetMaxIntValue(p->max, true);
  m_iValue = p->min;
  RecalcStatus(true);
  MarkCreated(id, userValue, true);
  return 1;
}

void CTRZCtrlScrollBar::Destroy() {
  m_iPressedArea = kNone;
  m_bCreated = 1;
  CLumControl::Destroy();
  m_bEnabled = 0;
  m_bDirty = 0;
}

// Sizes the thumb as the page's share of the content, where the range counts both ends. With min
// 0, max 90, page 10 and a track of 200, the range is 91, the denominator 100, the thumb 20 and
// the travel 180. When min equals max the thumb fills the track and the travel is 0, which marks a
// bar that can't scroll.
void CTRZCtrlScrollBar::RecalcStatus(bool redraw) {
  const int before[] = {m_iRange, m_iTrackLength, m_iThumbLength, m_iThumbBreadth, m_iTravel};
  m_iRange = m_iMax - m_iMin + 1;
  const int endInset = m_bVertical ? m_iInsetBottom : m_iInsetRight;
  // A bar too short for its switches has no track rather than a negative one.
  m_iTrackLength = std::max(0, Length() - (StartInset() + endInset) - 2 * m_iSwitchSize);
  m_iThumbBreadth = m_bVertical ? GetWidth() - m_iInsetLeft - m_iInsetRight : GetHeight() - m_iInsetTop - m_iInsetBottom;
  const int denominator = m_iRange + m_iPage - 1;
  const int thumb = m_iRange != 0 && denominator > 0 ? m_iPage * m_iTrackLength / denominator : m_iTrackLength;
  // The track length is applied last, so on a very short bar it wins over kMinThumb and the travel
  // can't go negative.
  m_iThumbLength = std::min(std::max(thumb, kMinThumb), m_iTrackLength);
  m_iTravel = m_iTrackLength - m_iThumbLength;
  const int after[] = {m_iRange, m_iTrackLength, m_iThumbLength, m_iThumbBreadth, m_iTravel};
  if (redraw && !std::equal(std::begin(before), std::end(before), std::begin(after))) SetDirty();
}

void CTRZCtrlScrollBar::SetMinIntValue(int value, bool redraw) {
  CLumControl::SetMinIntValue(value, redraw);
  RecalcStatus(redraw);
}

void CTRZCtrlScrollBar::SetMaxIntValue(int value, bool redraw) {
  CLumControl::SetMaxIntValue(value, redraw);
  RecalcStatus(redraw);
}

void CTRZCtrlScrollBar::SetPageSize(int page, bool redraw) {
  page = std::max(page, 1);
  if (page == m_iPage) return;
  m_iPage = page;
  RecalcStatus(redraw);
}

// Clips the value and proposes it if it differs from the current one. The thumb moves only when
// the owner sets the value, and the result is 1 for a differing value even without a listener.
int CTRZCtrlScrollBar::ChangeValue(int value) {
  value = ClipIntValueRange(value);
  if (value == m_iValue) return 0;
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
  return 1;
}

int CTRZCtrlScrollBar::ValueToPosition(int value) const {
  if (m_iRange <= 1) return 0;
  value = std::clamp(value, m_iMin, m_iMax);
  // The last value lands exactly at the end of the travel. With a travel of 180 and a range of 91,
  // 45 steps above the minimum give 90 pixels past the first switch. The early return above keeps
  // the divisor from being 0.
  return StartInset() + m_iSwitchSize + (value - m_iMin) * m_iTravel / (m_iRange - 1);
}

int CTRZCtrlScrollBar::PositionToValue(int position) const {
  if (m_iTravel <= 0) return 0;
  // Clamping lets a drag past either end yield the minimum or maximum. The division below rounds
  // down: 91 pixels of a travel of 180 with a range of 91 give 45.
  const int along = std::clamp(position - (StartInset() + m_iSwitchSize), 0, m_iTravel);
  return along * (m_iRange - 1) / m_iTravel + m_iMin;
}

// Without a switch image the size is 0 and neither switch test can match. Points in the insets or
// beyond the ends of the bar count as before or after the thumb, which matters while a captured
// pointer is outside.
int CTRZCtrlScrollBar::GetMouseDownArea(int p) const {
  if (p >= 0 && p < m_iSwitchSize) return kDecrement;
  if (p >= Length() - m_iSwitchSize && p < Length()) return kIncrement;
  const int thumb = ValueToPosition(m_iValue);
  if (p < thumb) return kBeforeThumb;
  if (p < thumb + m_iThumbLength) return kThumb;
  return kAfterThumb;
}

// ---- mouse ------------------------------------------------------------------------------------------------

int CTRZCtrlScrollBar::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  return OnMouseLButtonDownProc(x, y);
}

int CTRZCtrlScrollBar::OnLumMouseLButtonDoubleClick(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers)) return 1;
  return OnMouseLButtonDownProc(x, y);
}

int CTRZCtrlScrollBar::OnMouseLButtonDownProc(int x, int y) {
  SetMouseCapture();
  // A disabled or full bar still takes the capture but records no area, so moves and idle ticks
  // then do nothing.
  if (!m_bEnabled || m_iTravel <= 0) {
    m_iPressedArea = kNone;
    return 1;
  }
  const int p = Along(x, y);
  m_iPressedArea = GetMouseDownArea(p);
  m_iLastCoordinate = p;
  switch (m_iPressedArea) {
    // The drag follows the thumb's start rather than the pointer, so the thumb doesn't jump to
    // where it was gripped.
    case kThumb: m_iDragPosition = ValueToPosition(m_iValue); break;
    case kIncrement: ChangeValue(m_iValue + 1); break;
    case kDecrement: ChangeValue(m_iValue - 1); break;
    case kBeforeThumb: ChangeValue(m_iValue - m_iPage); break;
    case kAfterThumb: ChangeValue(m_iValue + m_iPage); break;
    default: break;
  }
  if (m_iPressedArea != kThumb) m_iRepeatTimer = kFirstRepeatMs;
  SetDirty();
  return 1;
}

int CTRZCtrlScrollBar::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  const int p = Along(x, y);
  switch (m_iPressedArea) {
    case kBeforeThumb:
    // Paging only notes where the pointer is; Step compares it with the thumb.
    case kAfterThumb: m_iLastCoordinate = p; return 1;
    case kThumb:
      // The sum is kept unclamped. A pointer that overshoots the end by 30 pixels must come back
      // those 30 before the value changes again, which keeps the grip at the same spot on the
      // thumb.
      m_iDragPosition += p - m_iLastCoordinate;
      ChangeValue(PositionToValue(m_iDragPosition));
      m_iLastCoordinate = p;
      return 1;
    default: return 0;
  }
}

int CTRZCtrlScrollBar::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  // The pressed area is left for OnLumMouseLostCapture to clear.
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CTRZCtrlScrollBar::OnLumMouseLostCapture(CLumMouse*) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLostCapture(this)) return 1;
  m_iPressedArea = kNone;
  SetDirty();
  return 1;
}

// Repeats the action of the held press. A held thumb has nothing to repeat, since its moves
// already propose values.
void CTRZCtrlScrollBar::Step() {
  switch (m_iPressedArea) {
    case kDecrement: ChangeValue(m_iValue - 1); break;
    case kIncrement: ChangeValue(m_iValue + 1); break;
    // Paging stops once the thumb has reached the pointer.
    case kBeforeThumb:
      if (GetMouseDownArea(m_iLastCoordinate) == kBeforeThumb) ChangeValue(m_iValue - m_iPage);
      break;
    case kAfterThumb:
      if (GetMouseDownArea(m_iLastCoordinate) == kAfterThumb) ChangeValue(m_iValue + m_iPage);
      break;
    default: break;
  }
}

void CTRZCtrlScrollBar::OnIdle(int elapsedMs) {
  if (m_iPressedArea != kNone && m_iRepeatTimer > 0) {
    m_iRepeatTimer -= elapsedMs;
    if (m_iRepeatTimer <= 0) {
      // The timer is 0 or less here, so this restarts a full kRepeatMs. A late tick makes one step
      // instead of several to catch up.
      m_iRepeatTimer = std::max(m_iRepeatTimer + kRepeatMs, kRepeatMs);
      Step();
    }
    compat::RequestIdleTick();  // held still, the press gives no input that would keep the ticks coming
  }
  CLumControl::OnIdle(elapsedMs);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void CTRZCtrlScrollBar::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  if (m_pBackImage) ctx->CopyBmp(m_rc.left, m_rc.top, GetWidth(), GetHeight(), m_pBackImage, m_iBackX, m_iBackY);
  DrawBar(ctx);
  DrawIncDecSwitches(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void CTRZCtrlScrollBar::DrawBar(CLumDrawContext* ctx) {
  const int start = StartInset() + m_iSwitchSize;
  const int across = m_bVertical ? m_iInsetLeft : m_iInsetTop;
  auto fill = [&](int along, int length) {
    if (m_bVertical)
      ctx->FillRect(m_rc.left + across, m_rc.top + along, m_iThumbBreadth, length);
    else
      ctx->FillRect(m_rc.left + along, m_rc.top + across, length, m_iThumbBreadth);
  };
  // A track colour with zero alpha means no track is drawn.
  if (m_uTrackColour >> 24) {
    ctx->SetBrushColor(m_uTrackColour);
    fill(start, m_iTrackLength);
  }
  uint32_t colour = m_uThumbColour;
  const bool full = m_iTravel <= 0;
  // Shifting by 25 and back by 24 halves the alpha, from 0xFF to 0x7F, to dim a thumb that can't
  // be moved.
  if (!m_bEnabled || full) colour = (colour & 0x00FFFFFFu) | ((colour >> 25) << 24);
  ctx->SetBrushColor(colour);
  // A full bar takes its start directly, because ValueToPosition returns 0 for a range of one
  // value and would put the thumb over the first switch.
  fill(full ? start : ValueToPosition(m_iValue), m_iThumbLength);
}

void CTRZCtrlScrollBar::DrawIncDecSwitches(CLumDrawContext* ctx) {
  if (!m_pSwitchImage) return;
  const int w = m_pSwitchImage->GetWidth(), h = m_pSwitchImage->GetHeight() / 4;
  const float alpha = m_bEnabled && Scrollable() ? 1.0f : 0.5f;
  auto copy = [&](int x, int y, int frame) {
    if (alpha < 1.0f)
      ctx->CopyBmpAlpha(x, y, w, h, m_pSwitchImage, alpha, 0, frame * h);
    else
      ctx->CopyBmp(x, y, w, h, m_pSwitchImage, 0, frame * h);
  };
  // Frames 0 and 1 are the decrement switch at rest and pressed, 2 and 3 the increment switch. The
  // first sits at the bar's start and the other is set back from the far end by its own size,
  // matching the areas in GetMouseDownArea.
  copy(m_rc.left, m_rc.top, m_iPressedArea == kDecrement ? 1 : 0);
  const int incFrame = m_iPressedArea == kIncrement ? 3 : 2;
  if (m_bVertical)
    copy(m_rc.left, m_rc.bottom - h, incFrame);
  else
    copy(m_rc.right - w, m_rc.top, incFrame);
}
