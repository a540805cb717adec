/*
 * Shows a name in a framed field and passes presses and releases to the listener, without changing
 * the value itself. The base class keeps the text, value, font and frame, and both Create methods
 * copy their parameters and then finish in CreateBase. The sound selector derives its visible
 * string and font afresh at drawing time, so a new text or value needs only a redraw. The image
 * selector looks up a picture from the value and places the name below it, using offsets that
 * DrawImage leaves for DrawText.
 */
#include "Source/Common/Controls/XESelector.h"

#include <algorithm>
#include <cstdio>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/ResourceManager.h"

namespace {
// A font passed in wins. Without a font manager the result can stay null, and the text drawing
// methods then draw nothing.
tagLumBmpFontInfo* FontOrDefault(tagLumBmpFontInfo* font) {
  if (font || !FontManager::mInstance) return font;
  return FontManager::mInstance->GetBmpFontInfo(FontManager::FontName_Geneva9);
}
}  // namespace

int XESelectorBase::CreateBase(int x, int y, CLumBmp* frame, CLumBmp* back, int backX, int backY,
                               tagLumBmpFontInfo* font, int id, int userValue) {
  m_text.clear();
  m_iMode = -1;
  m_pFrame = frame;
  m_pBack = back;
  m_iBackX = backX;
  m_iBackY = backY;
  m_pFont = FontOrDefault(font);
  // The frame gives the selector its size; without one there is nothing to click.
  if (!frame) return 0;
  CLumControl::Create(x, y, frame->GetWidth(), frame->GetHeight(), id);
  MarkCreated(id, userValue, true);
  return 1;
}

void XESelectorBase::SetIntValue(int value, bool redraw) {
  // A value outside the range is stored as -1 and not clamped to the nearest end, so no
  // neighbouring entry appears to be selected.
  m_iValue = value >= m_iMin && value <= m_iMax ? value : -1;
  if (redraw) SetDirty();
}

void XESelectorBase::SetPtrValue(void* text, bool redraw) {
  if (!text) return;
  // The characters are copied into the string, so the caller's buffer need not outlive the call. A
  // null pointer keeps the old text.
  m_text = static_cast<const char*>(text);
  if (redraw) SetDirty();
}

int XESelectorBase::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  // Set before the listener is asked, so IsPressed already answers 1 inside its callback. The
  // release clears it in the same order.
  m_bPressed = true;
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  UpdateLastTime();
  if (m_bTakeFocusOnPress)
    SetFocus(0);
  else
    ReleaseFocus();
  return 1;
}

int XESelectorBase::OnLumMouseLButtonUp(CLumMouse*, int x, int y, int modifiers) {
  m_bPressed = false;
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  // The press above takes no capture itself, hence the check before giving one back.
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

void XESelectorBase::DrawFrame(CLumDrawContext* ctx) {
  const int L = m_rc.left, T = m_rc.top, W = GetWidth(), H = GetHeight();
  if (m_pBack)
    ctx->CopyBmp(L, T, W, H, m_pBack, m_iBackX, m_iBackY);
  else
    ctx->ClearRect(L, T, W, H);
  if (!m_pFrame) return;
  LumCtrlDrawField(ctx, L, T, m_pFrame->GetWidth(), m_pFrame->GetHeight(), m_pFrame, 0, 0, m_bEnabled, m_fDisabledAlpha);
}

unsigned XESelectorBase::TextColour() const {
  return XEDimmed(m_uTextColour, m_bEnabled, m_fDisabledAlpha);
}

// ---- sound selector ---------------------------------------------------------------------------------------

int XESoundSelector::Create(const SXESoundSelector* p, int id, int userValue) {
  if (!p) return 0;
  m_iKind = p->kind;
  m_iMargin = p->margin;
  m_iMarkRoom = p->markRoom;
  m_bStripColon = p->stripColon;
  m_bStripParenthesis = p->stripParenthesis;
  m_bNumber = p->number;
  m_uTextColour = p->textColour;
  return CreateBase(p->x, p->y, p->frame, p->back, p->backX, p->backY, p->font, id, userValue);
}

std::string XESoundSelector::ShownText() const {
  std::string text = m_text;
  // Measured on the whole text in the normal font, before anything is stripped, so the short form
  // can replace a text that would have fitted once stripped.
  if (!m_shortText.empty() && m_pFont && LumGetBmpTextWidth(m_pFont, text.c_str()) > TextRoom()) text = m_shortText;
  if (m_bStripColon) {
    const size_t colon = text.find(':');
    // Skips the colon and the character after it: "A001: Piano" becomes "Piano". A text that ends
    // at the colon becomes empty, as substr would throw on a start past the end.
    if (colon != std::string::npos) text = colon + 2 <= text.size() ? text.substr(colon + 2) : std::string();
  }
  if (m_bStripParenthesis) {
    const size_t paren = text.find(')');
    if (paren != std::string::npos) text = text.substr(paren + 1);
  }
  // Comes after the stripping, otherwise the colon of the number itself would be cut away. Value 7
  // turns "Piano" into "007: Piano".
  if (m_bNumber) {
    char number[16];
    std::snprintf(number, sizeof number, "%03d: ", m_iValue);
    text = number + text;
  }
  // Names come padded to their field's length: the blanks show nothing and would only take room.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

tagLumBmpFontInfo* XESoundSelector::ShownFont() const {
  FontManager* fonts = FontManager::mInstance;
  // Only the Geneva9 font has a narrow partner here; a selector with another font keeps it
  // whatever the width.
  if (!m_pFont || !fonts || m_pFont != fonts->GetBmpFontInfo(FontManager::FontName_Geneva9)) return m_pFont;
  const std::string text = ShownText();
  auto fits = [&](tagLumBmpFontInfo* f) {
    return f && LumGetBmpTextWidth(f, text.c_str()) <= TextRoom();
  };
  tagLumBmpFontInfo* narrow = fonts->GetBmpFontInfo(FontManager::FontName_Geneva9_Narrow);
  // The narrow font is used only if it solves the problem. When the text is too wide for both, the
  // normal one stays.
  return !fits(m_pFont) && fits(narrow) ? narrow : m_pFont;
}

void XESoundSelector::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  DrawFrame(ctx);
  DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void XESoundSelector::DrawText(CLumDrawContext* ctx) {
  tagLumBmpFontInfo* font = ShownFont();
  if (!font) return;
  const std::string text = ShownText();
  const int y = m_rc.top + (GetHeight() - font->textHeight) / 2;
  ctx->DrawBmpTextProportional(m_rc.left + m_iMargin, y, text.c_str(), TextRoom(), font, TextColour(), false);
}

// ---- image selector ---------------------------------------------------------------------------------------

int XEImageSelector::Create(const SXEImageSelector* p, int id, int userValue) {
  if (!p) return 0;
  m_iKind = p->kind;
  // A null prefix becomes an empty string, since a std::string must not be assigned from a null
  // pointer.
  m_prefix = p->prefix ? p->prefix : "";
  m_uTextColour = p->textColour;
  return CreateBase(p->x, p->y, p->frame, p->back, p->backX, p->backY, p->font, id, userValue);
}

std::string XEImageSelector::PictureName() const {
  char name[512];
  // With 50 pictures the numbers repeat: value 57 gives the prefix followed by 007.
  std::snprintf(name, sizeof name, "%s%03d", m_prefix.c_str(), m_iValue % kPictures);
  return name;
}

void XEImageSelector::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  DrawFrame(ctx);
  // Must run before DrawText, which reads the margin and text offset set here.
  DrawImage(ctx);
  DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void XEImageSelector::DrawImage(CLumDrawContext* ctx) {
  ResourceManager* images = ResourceManager::GetInstance();
  CLumBmp* picture = images ? images->LoadImage(PictureName()) : nullptr;
  if (!picture) {
    // Without a picture the name sits under the margin.
    m_iPictureMargin = 4;
    m_iTextOffset = m_iPictureMargin;
    return;
  }
  // The side margin also serves as the top margin. A picture 90 wide and 90 high in a control 100
  // wide gets margin 5, and the text offset becomes 90 + 10 = 100.
  m_iPictureMargin = (GetWidth() - picture->GetWidth()) / 2;
  ctx->CopyBmp(m_rc.left + m_iPictureMargin, m_rc.top + m_iPictureMargin, picture->GetWidth(), picture->GetHeight(),
               picture, 0, 0);
  m_iTextOffset = picture->GetHeight() + 2 * m_iPictureMargin;
}

void XEImageSelector::DrawText(CLumDrawContext* ctx) {
  if (!m_pFont) return;
  // The name stands in its plate as a field's value does: a few columns in from the plate's edge and centred
  // in the band under the picture, not against the plate's top left corner.
  constexpr int kInset = 3;
  const int band = GetHeight() - m_iTextOffset - m_iPictureMargin / 2;
  // With height 120, offset 100 and margin 5 the band is 18, so a font 10 high starts 4 below the
  // offset. The max keeps a taller font from moving up into the picture.
  const int y = m_rc.top + m_iTextOffset + std::max(0, (band - int(m_pFont->textHeight)) / 2);
  ctx->DrawBmpTextProportional(m_rc.left + m_iPictureMargin + kInset, y, m_text.c_str(),
                               GetWidth() - 2 * (m_iPictureMargin + kInset), m_pFont, TextColour(), false);
}
