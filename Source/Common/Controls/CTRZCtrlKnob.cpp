/*
 * Runs a knob that shows its value as an arc, with an optional modulation range and a text display
 * that can be typed into. Drags and arrow keys do not change m_iValue: they pass a clipped value
 * to the listener through Propose, and the picture follows when the owner sets it. Create selects
 * whole-number drag steps, while CreateEx and CreateEx2 select float sensitivities that also
 * depend on drag speed. While m_bEditing is set, the text engine receives the display's mouse
 * input and the control keys, and Return sends its text to the listener.
 */
#include "Source/Common/Controls/CTRZCtrlKnob.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumTime.h"

namespace {
// The arrow codes lie below 0x20, so the c <= 0x1F test in OnKeyDown lets them through to the text
// engine as well.
enum { kLeft = 0x1C, kRight = 0x1D, kUp = 0x1E, kDown = 0x1F, kDelete = 0x7F };
constexpr int kPlusGlyph = 2, kMinusGlyph = 4;
}  // namespace

// The sweep is from - to, so callers pass the larger angle first. Angles here fall as the value
// rises.
void XEFillSector(CLumDrawContext* ctx, float cx, float cy, float r, float from, float to) {
  ctx->FillArc(cx, cy, r, from, from - to);
}

void XEClearSector(CLumDrawContext* ctx, float cx, float cy, float r, float from, float to) {
  ctx->ClearArc(cx, cy, r, from, from - to);
}

void XEDrawCornerMarks(CLumDrawContext* ctx, int l, int t, int r, int b) {
  // Each row is a corner, the end of its horizontal arm and the end of its vertical arm.
  const int corners[4][6] = {
      {l, t, l + 3, t, l, t + 3}, {r, t, r - 3, t, r, t + 3}, {l, b, l + 3, b, l, b - 3}, {r, b, r - 3, b, r, b - 3}};
  for (const auto& c : corners) {
    ctx->MoveTo(c[0], c[1]);
    ctx->LineTo(c[2], c[3]);
    ctx->MoveTo(c[0], c[1]);
    ctx->LineTo(c[4], c[5]);
  }
}

CTRZCtrlKnob::CTRZCtrlKnob() = default;

CTRZCtrlKnob::~CTRZCtrlKnob() {
  if (m_bCreated) Destroy();
  // Destroy leaves the pointer null, so freeing it again here does nothing.
  std::free(m_pValueText);
}

int CTRZCtrlKnob::Create(const tagTRZCtrlKnobParam* param, int id, int userValue) {
  if (!param || !param->foreImage) return 0;
  // A zero divisor would divide every drag step by zero; one pixel per step is the nearest sense.
  m_iFineDivisor = std::max(param->fineDivisor, 1);
  m_bSensitivityMode = 0;
  return CreateFrom(*param, id, userValue);
}

int CTRZCtrlKnob::CreateEx(const tagTRZCtrlKnobParamEx* param, int id, int userValue) {
  if (!param || !param->foreImage) return 0;
  m_fDragSensitivity = param->dragSensitivity;
  m_fFineSensitivity = param->fineSensitivity;
  m_iKeyStep = param->keyStep;
  if (!CreateFrom(*param, id, userValue)) return 0;
  // Set only after CreateFrom succeeds; it switches presses, moves and key steps to the
  // sensitivity versions.
  m_bSensitivityMode = 1;
  return 1;
}

int CTRZCtrlKnob::CreateEx2(const tagTRZCtrlKnobParamEx2* param, int id, int userValue) {
  if (!param || !param->foreImage) return 0;
  TakePropText(*param);
  if (!CreateEx(param, id, userValue)) return 0;
  // Has to follow CreateEx, because CreateFrom hands the engine the fixed-cell font and the
  // proportional one must replace it.
  m_pEngine->m_bProportional = m_bProportional;
  if (m_bProportional) m_pEngine->m_pFont = m_pPropFont;
  return 1;
}

// A null m_pValueText means there is no display: SetPtrValue then ignores text and a double click
// opens no edit. The extra byte holds the terminator.
void CTRZCtrlKnob::AllocValueText() {
  std::free(m_pValueText);
  m_pValueText = nullptr;
  if (!m_pFontImage || m_iDispLength < 1) return;
  m_pValueText = static_cast<char*>(std::calloc(size_t(m_iDispLength) + 1, 1));
}

int CTRZCtrlKnob::CreateFrom(const tagTRZCtrlKnobParam& p, int id, int userValue) {
  SetMinIntValue(p.min, true);
  SetMaxIntValue(p.max, true);
  m_iOrigin = p.origin;
  m_fCentreX = p.centreX;
  m_fCentreY = p.centreY;
  m_fRadius = p.radius;
  m_fStartAngle = p.startAngle;
  m_fEndAngle = p.endAngle;
  m_fHalfWidth = p.halfWidth;
  m_uMaskColour = p.maskColour;
  m_uSpareColour = p.spareColour;
  m_uModRangeColour = p.modRangeColour;
  m_uModMarkerColour = p.modMarkerColour;
  m_pBackImage = p.backImage;
  m_iBackX = p.backX;
  m_iBackY = p.backY;
  // The background's size is also the hit area in IsKnobArea, so without a background image no
  // point counts as on the knob.
  m_iBackWidth = p.backImage ? p.backImage->GetWidth() : 0;
  m_iBackHeight = p.backImage ? p.backImage->GetHeight() : 0;
  m_iCellWidth = p.cellWidth;
  m_iCellHeight = p.cellHeight;
  m_pFontImage = p.font;
  m_iDispX = p.dispX;
  m_iDispY = p.dispY;
  m_iDispLength = p.dispLength;
  m_pForeImage = p.foreImage;
  m_iModValue = 0;
  m_iDragState = kDragNone;
  // Needs the font and the display length set above.
  AllocValueText();
  if (m_pFontImage) {
    if (m_iCellWidth == 0) m_iCellWidth = m_pFontImage->GetWidth();
    // The font image is a column of 128 glyphs, so a height of 1024 gives cells of 8.
    if (m_iCellHeight == 0) m_iCellHeight = m_pFontImage->GetHeight() / 128;
  }
  const int width = p.width || !m_pForeImage ? p.width : m_pForeImage->GetWidth();
  const int height = p.height || !m_pForeImage ? p.height : m_pForeImage->GetHeight();
  m_pEngine->SetDrawParameters(m_pFontImage, 0x2B0000FFu, 0xFF000000u, m_iCellWidth, m_iCellHeight, 0);
  m_pEngine->m_iAlignment = 0;
  m_rc = {p.x, p.y, p.x + width, p.y + height};
  SetFocusRectFromMargin();
  MarkCreated(id, userValue, true);
  return 1;
}

void CTRZCtrlKnob::Destroy() {
  std::free(m_pValueText);
  m_pValueText = nullptr;
  m_bEditing = 0;
  m_iDragState = kDragNone;
  m_bCreated = 1;
  CLumControl::Destroy();
}

// ---- values -----------------------------------------------------------------------------------------------

void CTRZCtrlKnob::SetModValue(int value, bool redraw) {
  // Clipping comes before the comparison, so a repeated value past the range causes no redraw.
  value = ClipIntValueRange(value);
  if (value == m_iModValue) return;
  m_iModValue = value;
  if (redraw) SetDirty();
}

void CTRZCtrlKnob::SetPtrValue(void* text, bool redraw) {
  if (!m_pValueText || !text) return;
  std::strncpy(m_pValueText, static_cast<const char*>(text), size_t(m_iDispLength));
  // strncpy adds no terminator when the text fills the display.
  m_pValueText[m_iDispLength] = 0;
  if (m_bEditing) m_pEngine->SetText(static_cast<const char*>(text));
  if (redraw) SetDirty();
}

void CTRZCtrlKnob::SetBackBmp(CLumBmp* bmp, bool redraw) {
  // Replaces the image Draw lays over the arc; the background and the hit area taken from it stay
  // as they were.
  m_pForeImage = bmp;
  if (redraw) SetDirty();
}

void CTRZCtrlKnob::Propose(int value) {
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
}

// With angles from 225 to -45 and a range of 0 to 100, value 50 sits at 90. Values outside the
// range run on past the ends, which DrawModValue relies on when it asks for the step after the
// last.
float CTRZCtrlKnob::AngleOf(int value) const {
  const int span = m_iMax - m_iMin;
  if (span == 0) return m_fStartAngle;
  return m_fStartAngle + (m_fEndAngle - m_fStartAngle) * float(value - m_iMin) / float(span);
}

void CTRZCtrlKnob::LitArc(float* a1, float* a2) const {
  *a1 = AngleOf(std::max(m_iValue, m_iOrigin));
  *a2 = AngleOf(std::min(m_iValue, m_iOrigin));
  // At or near the origin the arc would vanish, so it is widened to two half widths about its
  // middle. Value and origin both at 90 degrees with a half width of 3 give 87 to 93.
  if (*a2 - *a1 < 2 * m_fHalfWidth) {
    const float mid = (*a1 + *a2) / 2;
    *a1 = mid - m_fHalfWidth;
    *a2 = mid + m_fHalfWidth;
  }
}

// ---- areas and drawing ------------------------------------------------------------------------------------

int CTRZCtrlKnob::IsKnobArea(int x, int y) const {
  return x >= m_iBackX && x < m_iBackX + m_iBackWidth && y >= m_iBackY && y < m_iBackY + m_iBackHeight;
}

int CTRZCtrlKnob::IsDisplayArea(int x, int y) const {
  return x >= m_iDispX && x < m_iDispX + m_iCellWidth * m_iDispLength && y >= m_iDispY && y < m_iDispY + m_iCellHeight;
}

void CTRZCtrlKnob::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  ctx->ClearRect(L, T, W, H);
  if (m_pBackImage) {
    ctx->CopyBmp(L + m_iBackX, T + m_iBackY, W, H, m_pBackImage, 0, 0);
  } else {
    ctx->SetBrushColor(m_uMaskColour);
    ctx->FillRect(L, T, W, H);
  }
  // The order matters: the dimming covers the arc but not the foreground image, and the text comes
  // later still, so DrawString dims its own box.
  DrawValue(ctx);
  DrawModValue(ctx);
  if (!m_bEnabled) {
    ctx->SetBrushColor(m_uDimColour);
    ctx->FillRect(L, T, W, H);
  }
  if (m_pForeImage) ctx->CopyBmp(L, T, W, H, m_pForeImage, 0, 0);
  if (m_pFontImage && m_iDispLength > 0) DrawString(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

// Works in reverse: the lit ring is already in the background image, and the mask colour is
// painted over the parts before and after the lit arc.
void CTRZCtrlKnob::DrawValue(CLumDrawContext* ctx) {
  if (m_iMax == m_iMin) return;
  float a1, a2;
  LitArc(&a1, &a2);
  const float cx = float(m_rc.left) + m_fCentreX + 0.5f, cy = float(m_rc.top) + m_fCentreY + 0.5f;
  ctx->SetBrushColor(m_uMaskColour);
  XEFillSector(ctx, cx, cy, m_fRadius, m_fStartAngle, a2);
  XEFillSector(ctx, cx, cy, m_fRadius, a1, m_fEndAngle);
}

void CTRZCtrlKnob::DrawModValue(CLumDrawContext* ctx) {
  const int m = m_iModValue, v = m_iValue;
  if (m == v || m_iMax - m_iMin <= 0) return;
  const float w = m_fHalfWidth;
  float first, last;
  // first is always meant as the larger angle. With 2.7 degrees per step from 225, a half width of
  // 1, origin 0, value 40 and modulation 60, the range runs from 116 down to 59.3.
  if (m < v) {
    first = AngleOf(m) + w;
    last = v > m_iOrigin ? AngleOf(v + 1) - w : AngleOf(v) + w;
  } else {
    first = v > m_iOrigin ? AngleOf(v) - w : AngleOf(v) + w;
    last = AngleOf(m + 1) - w;
  }
  // Also catches ends that have crossed, when the modulation lies close to the value.
  if (first - last < 2 * w) {
    const float mid = (first + last) / 2;
    first = mid + w;
    last = mid - w;
  }
  const float cx = float(m_rc.left) + m_fCentreX, cy = float(m_rc.top) + m_fCentreY;
  ctx->SetBrushColor(m_uModRangeColour);
  XEFillSector(ctx, cx, cy, m_fRadius, first, last);
  ctx->SetBrushColor(m_uModMarkerColour);
  // Painted after the range so that the marker stays visible on top of it.
  XEFillSector(ctx, cx, cy, m_fRadius, AngleOf(m) + w, AngleOf(m + 1) - w);
}

void CTRZCtrlKnob::DrawString(CLumDrawContext* ctx) {
  const int x = m_rc.left + m_iDispX, y = m_rc.top + m_iDispY, boxWidth = m_iCellWidth * m_iDispLength;
  if (m_bEditing) {
    m_pEngine->Draw(ctx, x, y, boxWidth + 1, m_iCellHeight);
  } else if (m_pValueText && m_bProportional && m_pPropFont) {
    ctx->DrawBmpTextProportional(x, y, m_pValueText, boxWidth, m_pPropFont, m_uTextColour, false);
  } else if (m_pValueText) {
    // The count is bounded by the display length, so the text never runs past its box.
    const int count = int(strnlen(m_pValueText, size_t(m_iDispLength)));
    ctx->DrawBmpText(x, y, m_pValueText, count, m_pFontImage, m_iCellWidth, m_iCellHeight);
  }
  if (!m_bEnabled) {
    ctx->SetBrushColor(m_uDimColour);
    ctx->FillRect(x, y, boxWidth, m_iCellHeight);
  }
}

void CTRZCtrlKnob::DrawFocus(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated || !m_bVisible || m_uFocusColor == 0) return;
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(m_uFocusColor);
  if (m_iFocusIndex == kFocusDisplay) {
    const int l = m_rc.left + m_iDispX - 2, t = m_rc.top + m_iDispY - 2;
    XEDrawCornerMarks(ctx, l, t, m_rc.left + m_iDispX + m_iDispLength * m_iCellWidth, m_rc.top + m_iDispY + m_iCellHeight);
  } else {
    XEDrawCornerMarks(ctx, m_rc.left, m_rc.top, m_rc.right - 1, m_rc.bottom - 1);
  }
}

// ---- mouse ------------------------------------------------------------------------------------------------

void CTRZCtrlKnob::TakeFocusOrRelease(int index) {
  if (m_bTakeFocusOnPress)
    SetFocus(index);
  else
    ReleaseFocus();
}

int CTRZCtrlKnob::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  // A press outside both areas is declined before the listener hears of it.
  if (!IsKnobArea(x, y) && !IsDisplayArea(x, y)) return 0;
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  return m_bSensitivityMode ? OnLButtonDownEx(mouse, x, y, modifiers) : OnLButtonDown(x, y);
}

int CTRZCtrlKnob::OnLButtonDown(int x, int y) {
  m_iDragState = kDragKnob;
  m_iDragValue = m_iValue;
  // Starts in the middle of a step, so neither direction jumps early. Value 10 with a divisor of 8
  // gives 84: four fine pixels up reach 88 and value 11, five down reach 79 and value 9.
  m_iStepAccum = m_iValue * m_iFineDivisor + m_iFineDivisor / 2;
  m_ptLast = {x, y};
  SetMouseCapture();
  TakeFocusOrRelease(kFocusKnob);
  return 1;
}

int CTRZCtrlKnob::OnLButtonDownEx(CLumMouse* mouse, int x, int y, int modifiers) {
  m_iDragState = IsKnobArea(x, y) ? kDragKnob : kDragDisplay;
  m_uLastMoveTime = LumGetSystemTimeMs();
  // A press in the display during an edit belongs to the text engine, in coordinates relative to
  // the display. A press elsewhere ends the edit and starts a drag; LeaveEdit itself does not
  // report the typed text.
  if (m_bEditing) {
    if (IsDisplayArea(x, y)) {
      m_pEngine->MouseLButtonDown(mouse, x - m_iDispX, y - m_iDispY, modifiers);
      SetMouseCapture();
      return 1;
    }
    LeaveEdit();
  }
  m_iDragValue = m_iValue;
  m_fSensAccum = float(m_iValue);
  m_ptLast = {x, y};
  SetMouseCapture();
  TakeFocusOrRelease(kFocusKnob);
  return 1;
}

int CTRZCtrlKnob::OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) {
  int result = 0;
  // The listener hears of moves over the control even when no drag is running.
  if (m_pListener && (IsKnobArea(x, y) || IsDisplayArea(x, y))) {
    m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
    result = 1;
  }
  if (m_iDragState == kDragNone) return result;
  if (!LumCtrlHoldsCapture(this)) return 0;
  if (m_bSensitivityMode)
    OnMoveEx(mouse, x, y, modifiers);
  else
    OnMove(y, modifiers);
  // Updated after the handlers, which measure the travel from the previous point.
  m_ptLast = {x, y};
  return 1;
}

int CTRZCtrlKnob::OnMove(int y, int modifiers) {
  // Upward travel raises the value, one step per pixel, or one step per m_iFineDivisor pixels with
  // shift. The accumulator is not clipped, so travel past an end must be taken back before the
  // value moves again.
  m_iStepAccum += (m_ptLast.y - y) * ((modifiers & kLumModShift) ? 1 : m_iFineDivisor);
  const int value = ClipIntValueRange(m_iStepAccum / m_iFineDivisor);
  if (value != m_iDragValue) {
    m_iDragValue = value;
    Propose(value);
  }
  return 1;
}

int CTRZCtrlKnob::OnMoveEx(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_bEditing) {
    m_pEngine->MouseMove(mouse, x - m_iDispX, y - m_iDispY, modifiers);
    return 1;
  }
  const int dy = m_ptLast.y - y;
  // Sideways moves return before the clock is read, so the elapsed time counts from the last
  // vertical move.
  if (dy == 0) return 1;
  float s = (modifiers & kLumModShift) ? m_fFineSensitivity : m_fDragSensitivity;
  const uint32_t now = LumGetSystemTimeMs();
  const uint32_t elapsed = now - m_uLastMoveTime;
  m_uLastMoveTime = now;
  // A slow drag moves the value less, down to 1/32 of the step.
  if (elapsed > 100) s *= 50.0f / float(std::min<uint32_t>(elapsed, 1600));
  m_fSensAccum += s * float(dy);
  // The fraction stays in the accumulator: from 10, three pixels at 0.5 give 11.5 and value 11,
  // and one more gives 12.
  const int value = ClipIntValueRange(int(std::trunc(m_fSensAccum)));
  if (value != m_iDragValue) {
    m_iDragValue = value;
    Propose(value);
  }
  return 1;
}

int CTRZCtrlKnob::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CTRZCtrlKnob::OnLumMouseLostCapture(CLumMouse* mouse) {
  if (m_bEditing) m_pEngine->MouseLostCapture(mouse);
  // Ends the drag, so later moves stop at the kDragNone test until the next press.
  m_iDragState = kDragNone;
  if (m_pListener) m_pListener->OnLumCtrlMouseLostCapture(this);
  return 0;
}

int CTRZCtrlKnob::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}

int CTRZCtrlKnob::OnLumMouseLButtonDoubleClick(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers)) return 1;
  // Without a value display there is nowhere to type.
  if (!m_pValueText) return 1;
  EnterEdit(m_pValueText);
  // Overrides the cursor position EnterEdit has just set, selecting the whole text.
  if (m_bSensitivityMode) m_pEngine->SetSelection(0, m_pEngine->GetLength());
  return 1;
}

// ---- keys and typed entry ---------------------------------------------------------------------------------

int CTRZCtrlKnob::OnKeyDown(int c, int, int modifiers) {
  // Keys are ignored during a drag so that the two cannot propose values against each other.
  if (LumCtrlHoldsCapture(this)) return 0;
  if (m_bEditing) {
    if (c <= 0x1F || c == kDelete) m_pEngine->KeyDown(c, modifiers);
    return 0;
  }
  const int step = m_bSensitivityMode ? m_iKeyStep : 1;
  int value;
  switch (c) {
    case kUp:
    case kRight: value = m_iValue + step; break;
    case kLeft:
    case kDown: value = m_iValue - step; break;
    default: return 0;
  }
  value = ClipIntValueRange(value);
  // At an end of the range nothing is proposed, yet the key still counts as handled.
  if (value != m_iValue) Propose(value);
  return 1;
}

void CTRZCtrlKnob::EnterEdit(const char* text) {
  if (m_iFocusIndex != kFocusDisplay) SetFocus(kFocusDisplay);
  // An edit already open keeps its text and only gets the focus back.
  if (m_bEditing) return;
  m_bEditing = 1;
  if (text) m_pEngine->SetText(text);
  m_pEngine->SetCursorPosition(m_pEngine->GetLength());
  SetDirty();
}

void CTRZCtrlKnob::LeaveEdit() {
  if (!m_bEditing) return;
  // Cleared before the focus is released, so a nested call returns at once.
  m_bEditing = 0;
  ReleaseFocus();
  SetDirty();
}

void CTRZCtrlKnob::OnLumEditTextEngineReturn(CLumEditTextEngine*) {
  // A copy gives the listener a writable buffer, valid only during the call.
  std::string text = m_pEngine->GetText() ? m_pEngine->GetText() : "";
  // The fixed-cell glyphs of the signs become the signs again.
  if (!text.empty() && text[0] == kPlusGlyph) text[0] = '+';
  if (!text.empty() && text[0] == kMinusGlyph) text[0] = '-';
  // Reported while m_bEditing is still set, so text the listener sends back through SetPtrValue
  // reaches the engine too.
  if (m_pListener) m_pListener->OnLumCtrlPtrValueChanged(this, text.data());
  LeaveEdit();
}
