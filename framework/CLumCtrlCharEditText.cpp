/*
 * Runs a field that acts as an integer control until an edit starts and as a text box during it.
 * The three creation calls meet in one setup, and the kind of record given there decides through
 * m_bExtended whether mouse events take the plain path or the Ex handlers. While m_bEditing is
 * set, keys and drawing go to the text engine, whose text stays apart from m_pText; otherwise
 * m_pText is drawn, and drags and arrow keys become value requests. Ending an edit does not store
 * its text: the listener may be handed it, and m_pText changes in SetPtrValue.
 */
#include "framework/CLumCtrlCharEditText.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"

namespace {
// The arrows lie inside the control range 0 to 31 that OnKeyDown lets through to an edit; Delete
// lies outside it and needs its own test there.
constexpr int kKeyLeft = 28, kKeyRight = 29, kKeyUp = 30, kKeyDown = 31, kKeyDelete = 127;
// The strip holds one glyph per row for the codes 0 to 127, so a strip 1280 pixels high has cells
// of 10.
constexpr int kGlyphRows = 128;
constexpr int kProportionalCellChar = 'W';
// Focus index of a field being edited; a mouse press asks for index 0 instead, and LeaveEdit
// passes -1.
constexpr int kEditFocusIndex = 1;
constexpr int kCursorArrow = 0, kCursorIBeam = 4;
}  // namespace

CLumCtrlCharEditText::CLumCtrlCharEditText() = default;

// Destroy nulls m_pText after freeing it, so the second free does nothing then; it matters for a
// control that was not marked created.
CLumCtrlCharEditText::~CLumCtrlCharEditText() {
  if (m_bCreated) Destroy();
  std::free(m_pText);
}

// The null test stands before the dereference in the same expression, so a null record gives
// false. CreateEx and CreateEx2 pass one record several times, once for each layer of fields it
// inherits.
bool CLumCtrlCharEditText::Create(tagLumCtrlCharEditTextParam* param, int id, int userValue) {
  return param && CreateFrom(*param, nullptr, nullptr, Kind::Plain, id, userValue);
}

bool CLumCtrlCharEditText::CreateEx(tagLumCtrlCharEditTextParamEx* param, int id, int userValue) {
  return param && CreateFrom(*param, param, nullptr, Kind::Ex, id, userValue);
}

bool CLumCtrlCharEditText::CreateEx2(tagLumCtrlCharEditTextParamEx2* param, int id, int userValue) {
  return param && CreateFrom(*param, param, param, Kind::Ex2, id, userValue);
}

bool CLumCtrlCharEditText::CreateFrom(const tagLumCtrlCharEditTextParam& p, const tagLumCtrlCharEditTextParamEx* ex,
                                      const tagLumCtrlCharEditTextParamEx2* ex2, Kind kind, int id,
                                      int userValue) {
  // A refused record leaves a control that already works as it was.
  if (!p.strip || p.rows <= 0 || p.columns <= 0) return false;
  // One byte per cell plus spare zeros: 2 rows of 3 columns take 8 bytes for 6 cells. The text
  // therefore stays terminated even when all its cells are filled. The product is formed in size_t
  // so that large counts do not overflow an int.
  const size_t textBytes = (size_t(p.columns) + 1) * size_t(p.rows);
  char* text = static_cast<char*>(std::calloc(textBytes, 1));
  // Without memory the old text goes too and the control counts as not created. The code that uses
  // m_pText copes with null.
  if (!text) {
    std::free(m_pText);
    m_pText = nullptr;
    m_bCreated = 0;
    return false;
  }
  std::free(m_pText);
  m_pText = text;

  m_pStrip = p.strip;
  m_pBackImage = p.backImage;
  m_pOverlayImage = p.overlayImage;
  m_iBackX = p.backX;
  m_iBackY = p.backY;
  m_iCellWidth = p.cellWidth != 0 ? p.cellWidth : p.strip->GetWidth();
  m_iCellHeight = p.cellHeight != 0 ? p.cellHeight : p.strip->GetHeight() / kGlyphRows;
  m_iRows = p.rows;
  m_iColumns = p.columns;
  m_uSelectionColour = p.selectionColour;
  m_uBackColor = p.backColour;
  // The other kinds leave the key step as it stands, which is 1 on a new control.
  if (kind == Kind::Plain) m_iKeyStep = p.keyStep;
  if (ex) {
    m_uCursorColour = ex->cursorColour;
    m_dDragRatio = ex->dragRatio;
    m_dFineDragRatio = ex->fineDragRatio;
  }
  if (ex2) {
    m_bProportional = ex2->proportional;
    m_pFont = ex2->font;
    m_uTextColour = ex2->textColour;
    // This writes into the caller's font record: drawing in proportional mode is handed the font
    // alone, not the strip. The record is kept by pointer and has to outlive its use here.
    if (m_pFont) m_pFont->image = p.strip;
    // Replaces the cell width from the record, and has to come before the field's width is worked
    // out below.
    if (m_bProportional && m_pFont) m_iCellWidth = m_pFont->advance[kProportionalCellChar];
  }

  int width = p.width;
  // With cells 8 wide and 4 columns, a plain field is 32 wide, an Ex or fixed-cell Ex2 field 33,
  // and a proportional one 31.
  if (width == 0) {
    width = m_iCellWidth * m_iColumns;
    if (kind == Kind::Ex2 && m_bProportional) width -= 1;
    else if (kind != Kind::Plain) width += 1;
  }
  const int height = p.height != 0 ? p.height : m_iCellHeight * m_iRows;

  m_iLastValue = 0;
  m_bEditing = 0;
  m_iDragSum = 0;
  LumSetRect(&m_rc, p.x, p.y, p.x + width, p.y + height);
  if (kind != Kind::Plain) SetFocusMergin(3);
  else SetFocusRectFromMargin();
  m_iId = id;
  m_iUserValue = userValue;
  SetMinIntValue(p.minValue, true);
  SetMaxIntValue(p.maxValue, true);

  // A plain field edits with fixed selection and cursor colours, since its record has no cursor
  // colour; the other kinds use the colours just stored.
  switch (kind) {
    case Kind::Plain:
      m_pEngine->SetDrawParameters(p.strip, 0xFF3F3F7Fu, 0xFFFFFFFFu, m_iCellWidth, m_iCellHeight, m_iColumns);
      break;
    case Kind::Ex:
      m_pEngine->SetDrawParameters(p.strip, m_uSelectionColour, m_uCursorColour, m_iCellWidth, m_iCellHeight, 0);
      break;
    case Kind::Ex2:
      m_pEngine->SetDrawParameters(p.strip, m_uSelectionColour, m_uCursorColour, m_iCellWidth, m_iCellHeight,
                                   m_iColumns);
      m_pEngine->m_bProportional = m_bProportional;
      if (m_bProportional) {
        m_pEngine->m_pFont = m_pFont;
        m_pEngine->m_uTextColour = m_uTextColour;
      }
      break;
  }

  m_bCreated = 1;
  m_bEnabled = 1;
  m_bDirty = 1;
  // From here on the mouse handlers branch to their Ex versions, and a press takes the focus
  // instead of releasing it.
  if (kind != Kind::Plain) {
    m_bTakeFocusOnPress = 1;
    m_bExtended = 1;
  }
  return true;
}

// An edit still open is dropped without a report, because LeaveEdit clears m_bEditing before it
// gives up the focus.
void CLumCtrlCharEditText::Destroy() {
  LeaveEdit();
  std::free(m_pText);
  m_pText = nullptr;
  // The base gives up the key focus, the raw key focus and the capture before it leaves the layer.
  CLumControl::Destroy();
}

// ---- committed text and editing -----------------------------------------------------------------------------

void CLumCtrlCharEditText::SetPtrValue(void* text, bool redraw) {
  if (!m_pText || !text) return;
  // strncpy fills the rest of the `columns` bytes with zeros, so "5" after "127" leaves no old
  // digits. Longer text is cut, and the zero behind it remains from the allocation.
  std::strncpy(m_pText, static_cast<const char*>(text), size_t(m_iColumns));
  // During an edit the engine gets the new text as well, which replaces what the user has typed so
  // far.
  if (m_bEditing) m_pEngine->SetText(static_cast<const char*>(text));
  if (redraw) SetDirty();
}

// Returns true only when an edit starts here. A null text means the committed one, and the cursor
// goes behind the last character. The focus is claimed even if an edit is already running, but the
// engine's text is then left alone.
bool CLumCtrlCharEditText::EnterEdit(const char* text) {
  if (m_iFocusIndex != kEditFocusIndex) SetFocus(kEditFocusIndex);
  if (m_bEditing) return false;
  m_bEditing = 1;
  m_pEngine->SetText(text ? text : (m_pText ? m_pText : ""));
  m_pEngine->SetCursorPosition(m_pEngine->GetLength());
  return true;
}

// Reports nothing itself, so a caller that wants the text delivered must do so first. Without an
// edit it does nothing, which lets Destroy call it at any time.
void CLumCtrlCharEditText::LeaveEdit() {
  if (!m_bEditing) return;
  // Cleared first: giving up the focus below must not report the edit again.
  m_bEditing = 0;
  SetFocus(-1);
  SetDirty();
}

void CLumCtrlCharEditText::EndEditOnFocusLoss() {
  // The focus is already on its way out; releasing it again would tell the page twice.
  m_bEditing = 0;
  SetDirty();
}

void CLumCtrlCharEditText::OnLumEditTextEngineReturn(CLumEditTextEngine*) {
  // A copy is needed: the edit is still open during the report, so a listener that answers with
  // SetPtrValue replaces the engine's text while it is being read.
  const std::string edited = m_pEngine->GetText();
  if (m_pListener) m_pListener->OnLumCtrlPtrValueChanged(this, const_cast<char*>(edited.c_str()));
  LeaveEdit();
}

// By default the typed text is discarded and the committed text shows again. With
// m_bDiscardOnFocusLoss at 0 it is reported, but after the edit has ended, so a SetPtrValue from
// the listener no longer touches the engine's text that it was handed.
void CLumCtrlCharEditText::OnKeyLostFocus() {
  if (m_bEditing) {
    EndEditOnFocusLoss();
    if (!m_bDiscardOnFocusLoss && m_pListener)
      m_pListener->OnLumCtrlPtrValueChanged(this, const_cast<char*>(m_pEngine->GetText()));
  }
  LumCtrlSetCursor(kCursorArrow);
}

void CLumCtrlCharEditText::SetCursorPos(int position, int) { m_pEngine->SetCursorPosition(position); }

void CLumCtrlCharEditText::DeleteSelection() { m_pEngine->DeleteSelection(); }

void CLumCtrlCharEditText::SetSelection(int start, int end) {
  if (m_bEditing) m_pEngine->SetSelection(start, end);
}

// An empty text is skipped, so the engine is not given a selection from 0 to 0.
void CLumCtrlCharEditText::SetSelectionAll() {
  if (m_bEditing && m_pEngine->GetLength() > 0) m_pEngine->SetSelection(0, m_pEngine->GetLength());
}

// ---- keys -----------------------------------------------------------------------------------------------------

bool CLumCtrlCharEditText::HoldsCapture() { return LumCtrlHoldsCapture(this); }

void CLumCtrlCharEditText::ReportValue(int value) {
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, value);
}

// Returns 1 for a key that was used and 0 for one left to others. Keys are refused while the mouse
// is captured, so a drag and the arrows do not change the value together.
int CLumCtrlCharEditText::OnKeyDown(int c, int, int modifiers) {
  if (HoldsCapture()) return 0;
  if (m_bEditing) {
    // Printable keys are left for OnKeyChar, or they would be entered twice or not as characters:
    // 'A' (65) returns 0 here, while the left arrow (28) goes to the engine.
    if ((c < 0 || c > 31) && c != kKeyDelete) return 0;
    m_pEngine->KeyDown(c, modifiers);
    return 1;
  }
  if (m_bReadOnly) return 0;
  const int current = GetIntValue();
  int v = current;
  switch (c) {
    case kKeyRight:
    case kKeyUp: v += m_iKeyStep; break;
    case kKeyLeft:
    case kKeyDown: v -= m_iKeyStep; break;
    default: return 0;
  }
  // With a step of 4 and a maximum of 127, going up from 126 gives 130, clipped and reported as
  // 127. Another press reports nothing but still counts as used.
  v = ClipIntValueRange(v);
  if (v != current) ReportValue(v);
  return 1;
}

int CLumCtrlCharEditText::OnKeyChar(int c) {
  if (HoldsCapture() || !m_bEditing) return 0;
  m_pEngine->Input(c);
  return 1;
}

// ---- mouse ----------------------------------------------------------------------------------------------------

int CLumCtrlCharEditText::OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_bExtended) return OnMouseLButtonDownEx(mouse, x, y, modifiers);
  m_bPressed = 1;
  m_iMouseDownCounter = 0;
  // The focus changes before the edit test, so an edit that ends with the focus is already over
  // when the test is made.
  if (m_bTakeFocusOnPress) SetFocus(0);
  else ReleaseFocus();
  if (m_bEditing) return OnMouseLButtonDownInEdit(mouse, x, y, modifiers);
  if (m_pListener) {
    if (m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
    int value = 0;
    // A press with Command first sets the default the listener supplies; the drag that follows
    // then starts from that value.
    if ((modifiers & kLumModCommand) && m_pListener->OnLumCtrlDefaultIntValueRequired(this, &value))
      SetIntValue(value, true);
  }
  m_ptLast = {x, y};
  m_iDragSum = m_iLastValue = GetIntValue();
  if (m_pListener) m_pListener->OnLumCtrlBeginEdit(this);
  SetMouseCapture();
  return 1;
}

int CLumCtrlCharEditText::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_bExtended) return OnMouseLButtonDoubleClickEx(mouse, x, y, modifiers);
  if (m_bEditing) return OnMouseLButtonDoubleClickInEdit(mouse, x, y, modifiers);
  return m_pListener ? m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers) : 0;
}

int CLumCtrlCharEditText::OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_bExtended) return OnMouseLButtonUpEx(mouse, x, y, modifiers);
  m_bPressed = 0;
  if (m_bEditing) return OnMouseLButtonUpInEdit(mouse, x, y, modifiers);
  if (m_pListener) m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers);
  ReleaseMouseCapture();
  return 1;
}

int CLumCtrlCharEditText::OnMouseLButtonUpInEdit(CLumMouse*, int, int, int) {
  LumCtrlSetCursor(kCursorIBeam);
  ReleaseMouseCapture();
  return 1;
}

int CLumCtrlCharEditText::OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_bExtended) return OnMouseMoveEx(mouse, x, y, modifiers);
  m_iMouseDownCounter = 0x7FFFFFFF;  // no long press once the mouse moved
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (m_bEditing) return OnMouseMoveInEdit(mouse, x, y, modifiers);
  if (HoldsCapture()) {
    const int step = (modifiers & kLumModShift) ? 1 : m_iKeyStep;
    // The sum is kept unclipped. If it has run to 135 with a maximum of 127, the pointer has to
    // come back by the excess before the value moves again.
    m_iDragSum = LumCtrlLinearDrag(m_iDragSum, step, m_ptLast.y, y);
    const int v = ClipIntValueRange(m_iDragSum);
    // Compared with the last value reported, not with GetIntValue, so a request the owner does not
    // accept is not repeated at each move.
    if (v != m_iLastValue) {
      m_iLastValue = v;
      ReportValue(v);
    }
  }
  m_ptLast = {x, y};
  return 1;
}

int CLumCtrlCharEditText::OnLumMouseLostCapture(CLumMouse* mouse) {
  if (m_bExtended) return OnMouseLostCaptureEx(mouse);
  m_bPressed = 0;
  // The end of the edit is reported here and not on button up, so a capture lost in another way
  // closes it too.
  if (m_pListener) {
    m_pListener->OnLumCtrlEndEdit(this);
    m_pListener->OnLumCtrlMouseLostCapture(this);
  }
  if (m_bEditing) m_pEngine->MouseLostCapture(mouse);
  return 1;
}

int CLumCtrlCharEditText::OnLumMouseRButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_bEditing || !m_pListener) return 0;
  return m_pListener->OnLumCtrlMouseRButtonDown(this, x, y, modifiers);
}

int CLumCtrlCharEditText::OnMouseLButtonDownEx(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  UpdateLastTime();
  // A press inside an edit returns before the focus change below, which could end that edit. The
  // capture lets the engine follow the drag in OnMouseMoveEx.
  if (m_bEditing) {
    m_pEngine->MouseLButtonDown(mouse, x, y, modifiers);
    SetMouseCapture();
    return 1;
  }
  m_iLastValue = GetIntValue();
  m_dDragSum = m_iLastValue;
  m_ptLast = {x, y};
  SetMouseCapture();
  if (m_bTakeFocusOnPress) SetFocus(0);
  else ReleaseFocus();
  return 1;
}

int CLumCtrlCharEditText::OnMouseLButtonDoubleClickEx(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDoubleClick(this, x, y, modifiers)) return 1;
  // With double-click editing off, the second click counts as another press, so quick clicks can
  // still start a drag.
  if (!m_bDoubleClickEdits) return OnMouseLButtonDownEx(mouse, x, y, modifiers);
  EnterEdit(nullptr);
  // Also runs when EnterEdit found an edit open, so a double-click then selects the whole text
  // again.
  m_pEngine->SetSelection(0, m_pEngine->GetLength());
  return 1;
}

int CLumCtrlCharEditText::OnMouseLButtonUpEx(CLumMouse*, int x, int y, int modifiers) {
  // A listener that takes the event also keeps the capture: it is not released here in that case.
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonUp(this, x, y, modifiers)) return 1;
  ReleaseMouseCapture();
  return 1;
}

int CLumCtrlCharEditText::OnMouseMoveEx(CLumMouse* mouse, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!HoldsCapture()) return 1;
  if (m_bEditing) {
    m_pEngine->MouseMove(mouse, x, y, modifiers);
  } else if (const int dy = m_ptLast.y - y; dy != 0) {
    // The sum is a double so that small moves add up. With a fine ratio of 0.25, starting at 10,
    // three pixels up give 10.75, which is still 10, and the fourth gives 11.
    if (modifiers & kLumModShift) m_dDragSum += dy * m_dFineDragRatio;
    else m_dDragSum += dy * m_dDragRatio * double(GetMouseDeltaRatio());
    // Clamped in double first: a long drag must not overflow the conversion.
    const double clamped = std::clamp(m_dDragSum, double(INT32_MIN), double(INT32_MAX));
    const int v = ClipIntValueRange(int(clamped));
    if (v != m_iLastValue) ReportValue(v);
    m_iLastValue = v;
  }
  m_ptLast = {x, y};
  return 1;
}

int CLumCtrlCharEditText::OnMouseLostCaptureEx(CLumMouse*) {
  if (m_pListener) m_pListener->OnLumCtrlMouseLostCapture(this);
  return 1;
}

// ---- drawing --------------------------------------------------------------------------------------------------

int CLumCtrlCharEditText::AlignmentShift(int width, int textWidth) const {
  switch (m_pEngine->m_iAlignment) {
    case 1: return (width - textWidth) / 2;
    case 2: return width - textWidth;
    default: return 0;
  }
}

void CLumCtrlCharEditText::DrawBackground(CLumDrawContext* ctx) {
  if (!ctx) return;
  const int m = m_iFocusMargin;
  // The area includes the focus margin: with a margin of 3, a field from 10 to 50 is painted from
  // 7 to 53. The image offsets count from this wider corner.
  tagLumRect area{m_rc.left - m, m_rc.top - m, m_rc.right + m, m_rc.bottom + m};
  const int w = area.right - area.left, h = area.bottom - area.top;
  ctx->ClearRect(area.left, area.top, w, h);
  if (m_pBackImage) {
    ctx->CopyBmp(area.left, area.top, w, h, m_pBackImage, m_iBackX, m_iBackY);
  } else if (m_uBackColor != 0) {
    ctx->SetBrushColor(m_uBackColor);
    ctx->FillRect(area.left, area.top, w, h);
  }
  if (!m_pOverlayImage) return;
  LumCtrlDrawField(ctx, area.left, area.top, w, h, m_pOverlayImage, 0, 0, m_bEnabled, m_fDisabledAlpha);
}

void CLumCtrlCharEditText::DrawText(CLumDrawContext* ctx) {
  if (!ctx || !m_pText) return;
  const int L = m_rc.left, T = m_rc.top, W = GetWidth();
  if (m_bProportional) {
    if (!m_pFont) return;
    // A value keeps a column of the face between its ink and the field's shade at the end it is set against
    // ("127" in a number box); the face leaves the letter spacing after its last letter.
    constexpr int kInset = 1;
    // In a field 40 wide, right-set text of 24 has a spare column and starts at 15 instead of 16.
    // Text that fills the field has no spare and is not moved.
    const int textWidth = LumGetBmpTextWidth(m_pFont, m_pText), spare = std::clamp(W - textWidth, 0, kInset);
    const int alignment = m_pEngine->m_iAlignment;
    const int x = L + AlignmentShift(W, textWidth) + (alignment == 0 ? spare : alignment == 2 ? -spare : 0);
    const unsigned int colour = LumCtrlTextColour(m_uTextColour, m_bEnabled, m_fDisabledAlpha);
    // The width passed on is what remains from x, 25 in that example, and the full width if the
    // text starts left of the field.
    ctx->DrawBmpTextProportional(x, T, m_pText, W - std::max(0, x - L), m_pFont, colour, false);
    return;
  }
  // A field lower than its cell shortens the rows drawn, while the glyph's place in the strip
  // still follows the full cell height.
  const int rowHeight = std::min(m_iCellHeight, GetHeight());
  for (int row = 0; row < m_iRows; ++row) {
    for (int col = 0; col < m_iColumns; ++col) {
      // The cast and mask keep the row within the strip's 128: byte 193 draws row 65. Unused cells
      // hold zero and draw row 0.
      const int glyph = static_cast<unsigned char>(m_pText[row * m_iColumns + col]) & 0x7F;
      const int x = L + col * m_iCellWidth, y = T + row * rowHeight;
      if (m_bEnabled)
        ctx->CopyBmp(x, y, m_iCellWidth, rowHeight, m_pStrip, 0, glyph * m_iCellHeight);
      else
        ctx->CopyBmpAlpha(x, y, m_iCellWidth, rowHeight, m_pStrip, m_fDisabledAlpha, 0, glyph * m_iCellHeight);
    }
  }
}

void CLumCtrlCharEditText::Draw(CLumDrawContext* ctx) {
  if (!ctx || !m_bVisible) return;
  DrawBackground(ctx);
  // The background goes first and the focus mark last, so neither text path covers the mark.
  if (m_bEditing) m_pEngine->Draw(ctx, m_rc.left, m_rc.top, GetWidth(), m_iCellHeight);
  else DrawText(ctx);
  if (IsFocused()) DrawFocus(ctx);
}

void CLumCtrlCharEditText::Erase(CLumDrawContext* ctx) {
  if (!ctx) return;
  ctx->ClearRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  DrawBackground(ctx);
}

void CLumCtrlCharEditText::Disable(bool redraw) {
  CLumControl::Disable(redraw);
  // Follows the base call so that the new state is what gets drawn, and is skipped for a control
  // not created.
  if (m_bCreated && redraw) Update(false, true);
}

void CLumCtrlCharEditText::Hide(bool redraw) {
  CLumControl::Hide(redraw);
  if (m_bCreated && redraw) Update(false, true);
}
