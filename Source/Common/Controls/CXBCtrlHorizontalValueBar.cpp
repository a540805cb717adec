/*
 * Shows an integer as a bar and a text, and turns presses, drags and arrow keys into new values.
 * These are only reported to the listener; nothing here stores them, so the bar and text change
 * when the owner sets them. A press fills an accumulator that later moves add to, in a scale
 * chosen by the mouse mode. A double click on the text can open an edit engine, which then gets
 * the display's mouse input and the control keys until Return or a press on the bar ends the
 * editing.
 */
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"

#include <algorithm>
#include <cmath>

#include "Source/Common/Controls/XEDropdownList.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumTime.h"
#include "framework/ResourceManager.h"
#include "style/BmpFontMetrics.h"

namespace {
// The arrow codes lie below 32, so the c < 32 test in OnKeyDown passes them to the text engine
// while editing; kDelete needs its own test.
enum { kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kDelete = 127 };

// Rounds up for an a that is not negative: 5 by 2 gives 3. A divisor of 0 or less gives 0.
int CeilDiv(long a, long b) { return b > 0 ? int((a + b - 1) / b) : 0; }

}  // namespace

CXBCtrlHorizontalValueBar::CXBCtrlHorizontalValueBar() = default;

CXBCtrlHorizontalValueBar::~CXBCtrlHorizontalValueBar() {
  if (m_bCreated) Destroy();
}

int CXBCtrlHorizontalValueBar::Create(const tagXBCtrlHorizontalValueBarParam* param, int id, int userValue) {
  if (!param) return 0;
  // The assignment fills just the base part of the longer record and the rest stays zero. A zero
  // fineStep would stop Shift drags on the display and a zero showsValue would hide the text, so
  // both are set here.
  tagXBCtrlHorizontalValueBarParamEx2 p{};
  static_cast<tagXBCtrlHorizontalValueBarParam&>(p) = *param;
  p.fineStep = 1.0f;
  p.showsValue = 1;
  return CreateFrom(p, id, userValue);
}

int CXBCtrlHorizontalValueBar::CreateEx(const tagXBCtrlHorizontalValueBarParamEx* param, int id, int userValue) {
  if (!param) return 0;
  tagXBCtrlHorizontalValueBarParamEx2 p{};
  static_cast<tagXBCtrlHorizontalValueBarParamEx&>(p) = *param;
  p.showsValue = 1;
  return CreateFrom(p, id, userValue);
}

int CXBCtrlHorizontalValueBar::CreateEx2(const tagXBCtrlHorizontalValueBarParamEx2* param, int id, int userValue) {
  return param ? CreateFrom(*param, id, userValue) : 0;
}

int CXBCtrlHorizontalValueBar::CreateFrom(const tagXBCtrlHorizontalValueBarParamEx2& p, int id, int userValue) {
  if (!p.backgroundImage || !p.barImage) return 0;
  m_param = p;
  // A size of zero is taken from the pictures. A font image holds 128 glyphs one above the other,
  // so a height of 1280 gives cells of 10. The display size is computed from the cells and has to
  // come after them.
  CLumBmp* sizer = p.backImage ? p.backImage : p.backgroundImage;
  if (!m_param.width) m_param.width = sizer->GetWidth();
  if (!m_param.height) m_param.height = sizer->GetHeight();
  if (!m_param.barWidth) m_param.barWidth = p.barImage->GetWidth();
  if (!m_param.barHeight) m_param.barHeight = p.barImage->GetHeight();
  if (p.font) {
    if (!m_param.cellWidth) m_param.cellWidth = p.font->GetWidth();
    if (!m_param.cellHeight) m_param.cellHeight = p.font->GetHeight() / 128;
  }
  if (!m_param.dispWidth) m_param.dispWidth = m_param.cellWidth * m_param.cells;
  if (!m_param.dispHeight) m_param.dispHeight = m_param.cellHeight;
  SetMinIntValue(p.min, true);
  SetMaxIntValue(p.max, true);
  m_pEngine->SetDrawParameters(p.font, 0x2B0000FFu, 0xFF000000u, m_param.cellWidth, m_param.cellHeight, 0);
  if (p.proportional) {
    // The record is shared with every user of the font: an image it already has stays.
    if (p.propFont && !p.propFont->image) p.propFont->image = p.font;
    m_pEngine->m_bProportional = 1;
    m_pEngine->m_pFont = p.propFont;
    m_pEngine->m_uTextColour = p.textColour;
  }
  m_iMouseMode = kModeNone;
  m_rc = {p.x, p.y, p.x + m_param.width, p.y + m_param.height};
  SetFocusRectFromMargin();
  MarkCreated(id, userValue, true);
  return 1;
}

void CXBCtrlHorizontalValueBar::Destroy() {
  m_iMouseMode = kModeNone;
  m_bEditing = 0;
  m_bCreated = 1;
  CLumControl::Destroy();
  m_bEnabled = 0;
  m_bDirty = 0;
}

void CXBCtrlHorizontalValueBar::SetPtrValue(void* text, bool redraw) {
  if (!text) return;
  m_text = static_cast<const char*>(text);
  if (redraw) SetDirty();
}

// Leaves m_iValue alone, which is why a drag keeps m_iLastReported.
void CXBCtrlHorizontalValueBar::Report(int value) {
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
}

// ---- geometry and drawing ---------------------------------------------------------------------------------

int CXBCtrlHorizontalValueBar::IsBarArea(int x, int y) const {
  // The area is taller than the bar: barY 10 and barHeight 6 accept y 8 to 19, counted from the
  // control's top.
  return x >= m_param.barX && x < m_param.barX + m_param.barWidth && y >= m_param.barY - 2 &&
         y < m_param.barY + m_param.barHeight + 4;
}

int CXBCtrlHorizontalValueBar::IsDisplayArea(int x, int y) const {
  return x >= m_param.dispX && x < m_param.dispX + m_param.cells * m_param.cellWidth && y >= m_param.dispY &&
         y < m_param.dispY + m_param.cellHeight;
}

// Finds the columns between the origin and the value. An origin at or below the minimum fills from
// the left and shows nothing at the origin itself; otherwise the origin's column stays lit, hence
// the + 1. For 0 to 100 with origin 50 and W = 101, p0 is 50: value 75 gives start 50 and length
// 26, value 25 gives start 25 and length 26.
void CXBCtrlHorizontalValueBar::BarSpan(int v, int* start, int* length) const {
  const long W = m_param.barWidth, min = m_iMin, max = m_iMax, o = m_param.origin;
  v = std::clamp(v, m_iMin, m_iMax);
  const long p0 = max == min ? 0 : (o - min) * W / (max - min);
  const bool fromLeft = o <= min || max == min;
  long s = p0, n = 0;
  if (v == o) {
    n = fromLeft ? 0 : 1;
  } else if (v > o) {
    n = fromLeft ? CeilDiv((W - p0) * (v - o), max - o) : CeilDiv((W - p0 - 1) * (v - o), max - o) + 1;
  } else {
    const long left = CeilDiv(p0 * (o - v), o - min);
    s = p0 - left;
    n = left + 1;
  }
  // The span never leaves the bar image, whatever the origin.
  s = std::clamp(s, 0L, W);
  *start = int(s);
  *length = int(std::clamp(n, 0L, W - s));
}

// The last column a text's glyphs put ink in, from where it is drawn.
int CXBCtrlHorizontalValueBar::LastInk(tagLumBmpFontInfo* font, const std::string& text) {
  // The result stays -1 for a text without ink. Glyphs are stacked cellHeight rows apart, and the
  // pen moves by the advance, which need not equal the glyph's width.
  int last = -1, pen = 0;
  for (unsigned char ch : text) {
    const int c = ch & 0x7F, w = std::min(font->glyphWidth[c], font->image->GetWidth());
    for (int gx = 0; gx < w; ++gx)
      for (int gy = 0; gy < font->cellHeight; ++gy)
        if (IsBmpGlyphInk(font->image->GetPixel(gx, c * font->cellHeight + gy))) {
          last = std::max(last, pen + gx);
          break;
        }
    pen += font->advance[c];
  }
  return last;
}

void CXBCtrlHorizontalValueBar::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  const float alpha = m_bEnabled ? 1.0f : m_fDisabledAlpha;
  auto copy = [&](int x, int y, int w, int h, CLumBmp* image, int sx, int sy) {
    if (alpha < 1.0f)
      ctx->CopyBmpAlpha(x, y, w, h, image, alpha, sx, sy);
    else
      ctx->CopyBmp(x, y, w, h, image, sx, sy);
  };
  // Both pictures go out in one call at full strength. When disabled, the background is still
  // copied unfaded and the alpha applies to backImage.
  if (m_param.backgroundImage && m_param.backImage && alpha >= 1.0f) {
    ctx->CopyBmpStacked(L, T, W, H, m_param.backgroundImage, m_param.backX, m_param.backY, m_param.backImage, 0, 0);
  } else {
    if (m_param.backgroundImage) ctx->CopyBmp(L, T, W, H, m_param.backgroundImage, m_param.backX, m_param.backY);
    if (m_param.backImage) LumCtrlDrawField(ctx, L, T, W, H, m_param.backImage, 0, 0, m_bEnabled, m_fDisabledAlpha);
  }
  const int barLeft = L + m_param.barX, barTop = T + m_param.barY + 1;
  CLumBmp* random = nullptr;
  // If the picture for the minimum cannot be loaded, the ordinary bar is drawn.
  if (m_param.minIsRandom && m_iValue == m_iMin && ResourceManager::GetInstance())
    random = ResourceManager::GetInstance()->LoadImage("HorizontalValueBar_RND");
  if (random) {
    copy(barLeft, barTop, m_param.barWidth, m_param.barHeight, random, 0, 0);
  } else {
    int start, length;
    BarSpan(m_iValue, &start, &length);
    // The source x equals the start, so the bar picture is uncovered in place, not scaled.
    if (length > 0) copy(barLeft + start, barTop, length, m_param.barHeight, m_param.barImage, start, 0);
  }
  if (m_param.font && m_param.showsValue) {
    const int x = L + m_param.dispX, y = T + m_param.dispY, width = m_param.cells * m_param.cellWidth;
    if (m_bEditing) {
      m_pEngine->Draw(ctx, x, y, width + 1, m_param.cellHeight);
    } else {
      const std::string shown = m_text.substr(0, kMaxShownText);
      if (m_param.proportional && m_param.propFont) {
        // A value stands a column in from the field's frame ("C064"); one whose ink would reach the field's last
        // column ("50:50") moves left as far as it needs and the face allows, so that a column of the face stays
        // beside its first and last letters.
        const int over = LastInk(m_param.propFont, shown) - (W - m_param.dispX - kFaceStart - kFaceEnd);
        // The cap keeps the text from starting left of x - kRoomLeft, and the width passed below
        // leaves the right limit at x + width.
        const int left = x + kFaceStart - (over > 0 ? std::min(over, kFaceStart + kRoomLeft) : 0);
        ctx->DrawBmpTextProportional(left, y, shown.c_str(), width + (x - left), m_param.propFont,
                                     XEDimmed(m_param.textColour, m_bEnabled, alpha), false);
      } else {
        ctx->DrawBmpText(x, y, shown.c_str(), std::min(int(shown.size()), m_param.cells), m_param.font,
                         m_param.cellWidth, m_param.cellHeight);
      }
    }
  }
  if (IsFocused()) DrawFocus(ctx);
}

void CXBCtrlHorizontalValueBar::DrawFocus(CLumDrawContext* ctx) {
  if (!ctx || !m_bCreated || !m_bVisible || m_uFocusColor == 0) return;
  int l, t, r, b;
  if (m_iFocusIndex == kFocusDisplay) {
    l = m_param.dispX - 2;
    t = m_param.dispY - 2;
    r = l + m_param.cells * m_param.cellWidth + 2;
    b = t + m_param.cellHeight + 2;
  } else if (m_iFocusIndex == kFocusBar) {
    l = m_param.barX - 3;
    t = m_param.barY - 3;
    r = l + m_param.barWidth + 5;
    b = t + m_param.barHeight + 5;
  } else {
    return;
  }
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(m_uFocusColor);
  const int L = m_rc.left, T = m_rc.top;
  const int corners[4][6] = {{l, t, l + 3, t, l, t + 3},
                             {r, t, r - 3, t, r, t + 3},
                             {l, b, l + 3, b, l, b - 3},
                             {r, b, r - 3, b, r, b - 3}};
  for (const auto& c : corners) {
    ctx->MoveTo(L + c[0], T + c[1]);
    ctx->LineTo(L + c[2], T + c[3]);
    ctx->MoveTo(L + c[0], T + c[1]);
    ctx->LineTo(L + c[4], T + c[5]);
  }
}

// ---- mouse ------------------------------------------------------------------------------------------------

void CXBCtrlHorizontalValueBar::FocusFor(int index) {
  // Without m_bTakeFocusOnPress a press gives no focus, but it does end one that sits on another
  // part.
  if (m_bTakeFocusOnPress) {
    if (m_iFocusIndex != index) SetFocus(index);
  } else if (m_iFocusIndex != index) {
    ReleaseFocus();
  }
}

int CXBCtrlHorizontalValueBar::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  m_uPressTime = LumGetSystemTimeMs();
  UpdateLastTime();
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  const float ppu = m_param.pixelsPerUnit;
  if (IsBarArea(x, y)) {
    m_iMouseMode = kModeBar;
    // LeaveEdit sets the focus to -1, so it must run before FocusFor or the bar would lose the
    // focus it just got.
    LeaveEdit();
    FocusFor(kFocusBar);
    SetMouseCapture();
    // The bar is divided into one piece per value. For 0 to 127 over 64 pixels, offset 10 gives 10
    // * 128 / 64 = 20.
    const int v = m_param.barWidth > 0
                      ? ClipIntValueRange((x - m_param.barX) * (m_iMax - m_iMin + 1) / m_param.barWidth + m_iMin)
                      : m_iMin;
    if (v != m_iValue) Report(v);
    m_iLastX = x;
    m_iLastY = y;
    m_iLastReported = v;
    // The accumulator starts half a step in, so a tiny drag keeps the value. With v = 20 and 4 per
    // unit it is 82: two more make 84, which is 21, and three fewer make 79, which is 19.
    m_fAccum = float(v) * ppu + ppu / 2;
    return 1;
  }
  if (IsDisplayArea(x, y)) {
    m_iMouseMode = kModeDisplay;
    FocusFor(kFocusDisplay);
    SetMouseCapture();
    if (m_bEditing) {
      m_pEngine->MouseLButtonDown(mouse, x - m_param.dispX, y - m_param.dispY, modifiers);
      return 1;
    }
    m_iLastReported = m_iValue;
    m_iLastX = x;
    m_iLastY = y;
    m_fAccum = float(m_iValue) * m_param.displayScale * ppu + ppu / 2;
    return 1;
  }
  return 0;
}

int CXBCtrlHorizontalValueBar::OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && (IsBarArea(x, y) || IsDisplayArea(x, y))) m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers);
  if (!LumCtrlHoldsCapture(this)) return 0;
  const float ppu = m_param.pixelsPerUnit;
  float unit = 0;
  if (m_iMouseMode == kModeBar) {
    const int dx = x - m_iLastX;
    if (dx == 0) return 1;
    const float r = GetMouseDeltaRatio();
    // With 128 values over 64 pixels and 4 per unit, a pixel adds 8, two values, before the ratio
    // r. With Shift it adds 1, a quarter of a value.
    if (modifiers & kLumModShift)
      m_fAccum += float(dx);
    else
      m_fAccum += float(m_iMax - m_iMin + 1) * float(dx) * ppu / float(std::max(m_param.barWidth, 1)) * r;
    unit = ppu;
  } else if (m_iMouseMode == kModeDisplay) {
    if (m_bEditing) {
      m_pEngine->MouseMove(mouse, x - m_param.dispX, y - m_param.dispY, modifiers);
      return 1;
    }
    // Moving up raises the value. At displayScale 1 a pixel is one value before r; with Shift, a
    // fineStep of 1 and 4 per unit, a value takes four pixels.
    const int dy = m_iLastY - y;
    if (dy == 0) return 1;
    const float r = GetMouseDeltaRatio();
    m_fAccum += (modifiers & kLumModShift) ? float(dy) * m_param.fineStep : float(dy) * ppu * r;
    unit = m_param.displayScale * ppu;
  } else {
    return 0;
  }
  // A record without a drag scale has no accumulator to read from.
  if (unit != 0.0f) {
    // Comparing with the last report sends a value once even if the listener does not set it. The
    // accumulator is not clipped, so a drag past a limit has to come back the same distance before
    // the value moves.
    const int v = ClipIntValueRange(int(std::trunc(m_fAccum / unit)));
    if (v != m_iLastReported) Report(v);
    m_iLastReported = v;
  }
  m_iLastX = x;
  m_iLastY = y;
  return 1;
}

int CXBCtrlHorizontalValueBar::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  // The second click of a pair on the bar counts as another press.
  if (IsBarArea(x, y)) return OnLumMouseLButtonDown(mouse, x, y, modifiers);
  if (!IsDisplayArea(x, y)) return 0;
  if (m_pListener) m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers);
  if (m_bDoubleClickEdits) {
    SetFocus(kFocusDisplay);
    EnterEdit(m_text.c_str());
  }
  return 1;
}

int CXBCtrlHorizontalValueBar::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  // A nonzero answer leaves the capture in place. The mode is reset in OnLumMouseLostCapture, not
  // here.
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CXBCtrlHorizontalValueBar::OnLumMouseLostCapture(CLumMouse*) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLostCapture(this)) return 1;
  m_iMouseMode = kModeNone;
  return 1;
}

int CXBCtrlHorizontalValueBar::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener) m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
  return 1;
}

// ---- keys and typed entry ---------------------------------------------------------------------------------

int CXBCtrlHorizontalValueBar::OnKeyDown(int c, int, int modifiers) {
  // A key step during a drag would be unknown to the accumulator, so keys are left unhandled.
  if (LumCtrlHoldsCapture(this)) return 0;
  if (m_bEditing) {
    // Other characters are not passed on from here, but they still count as handled while editing.
    if (c < 32 || c == kDelete) m_pEngine->KeyDown(c, modifiers);
    return 1;
  }
  int v;
  switch (c) {
    case kRight:
    case kUp: v = m_iValue + 1; break;
    case kLeft:
    case kDown: v = m_iValue - 1; break;
    default: return 0;
  }
  v = ClipIntValueRange(v);
  if (v != m_iValue) Report(v);
  return 1;
}

void CXBCtrlHorizontalValueBar::EnterEdit(const char* text) {
  if (m_bEditing) return;
  if (m_iFocusIndex != kFocusDisplay) SetFocus(kFocusDisplay);
  m_bEditing = 1;
  // A null text keeps what the engine already holds. The whole text ends up selected.
  if (text) m_pEngine->SetText(text);
  m_pEngine->SetCursorPosition(m_pEngine->GetLength());
  m_pEngine->SetSelection(0, m_pEngine->GetLength());
  m_pEngine->m_uTextColour = 0xFF000000u;
  SetDirty();
}

void CXBCtrlHorizontalValueBar::LeaveEdit() {
  // Nothing is reported here, so text typed before a press on the bar is dropped.
  if (!m_bEditing) return;
  m_bEditing = 0;
  SetFocus(-1);
  SetDirty();
}

void CXBCtrlHorizontalValueBar::OnLumEditTextEngineReturn(CLumEditTextEngine*) {
  // The listener gets a writable copy that ends with this method, so it must copy what it keeps.
  // m_text is unchanged until SetPtrValue brings the new text back.
  std::string text = m_pEngine->GetText() ? m_pEngine->GetText() : "";
  if (m_pListener) m_pListener->OnLumCtrlPtrValueChanged(this, text.data());
  LeaveEdit();
}
