/*
 * Edits a zero-terminated byte string in a heap buffer that doubles when it fills, and draws it as
 * one line. Characters come in through Input, editing and arrow keys through KeyDown, and clicks
 * and drags through the mouse methods, all working on one shared cursor and one start/end
 * selection pair. BufferIsModified, CursorPositionIsChanged and SelectionIsChanged tell the
 * listener and then ask for a redraw. Drawing and hit testing both turn text positions into pixels
 * from the cell size or the font's advances, so nothing appears until SetDrawParameters has
 * supplied a strip. The cursor blinks only while Idle keeps being called.
 */
#include "framework/CLumEditTextEngine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"

namespace {
constexpr int kShift = 1;
// The counter falls by 20 per Idle call and wraps by 500, so a cycle takes 25 calls: 12 with the
// cursor shown (480 down to 260) and 13 with it hidden (240 down to 0).
constexpr int kBlinkPeriod = 500;
constexpr int kBlinkShown = 250;
constexpr int kBlinkStep = 20;
}  // namespace

// The buffer is made at the first text: a page holds hundreds of fields that are never typed in.
CLumEditTextEngine::CLumEditTextEngine(CLumEditTextEngineListener* listener, unsigned int capacity)
    : m_pListener(listener), m_uCapacity(std::max(capacity, 1024u)) {}

// A failed allocation sets the capacity to 0, which makes every later call fail at once instead of
// trying again. The zeroed memory makes a new buffer a valid empty string.
bool CLumEditTextEngine::EnsureBuffer() {
  if (m_pBuffer) return true;
  if (m_uCapacity == 0) return false;
  m_pBuffer = static_cast<char*>(std::calloc(m_uCapacity, 1));
  if (!m_pBuffer) m_uCapacity = 0;
  return m_pBuffer != nullptr;
}

// Only the buffer and the filter copy belong to the engine; the listener, strip and font are left
// alone. Freeing null is harmless if no text or filter was ever set.
CLumEditTextEngine::~CLumEditTextEngine() {
  std::free(m_pBuffer);
  std::free(m_pFilter);
}

int CLumEditTextEngine::GetLength() const { return m_pBuffer ? int(std::strlen(m_pBuffer)) : 0; }

// Null or an empty string removes the filter, so InputFilter then accepts everything. The string
// is copied, so the caller need not keep it.
void CLumEditTextEngine::SetInputFilter(const char* accepted) {
  std::free(m_pFilter);
  m_pFilter = (accepted && *accepted) ? strdup(accepted) : nullptr;
}

int CLumEditTextEngine::InputFilter(int c) const {
  if (!m_pFilter) return 1;
  for (const char* p = m_pFilter; *p; ++p) {
    // The filter byte is compared as unsigned, so c must be in 0..255: byte 0xE9 matches 233, not
    // -23.
    if (static_cast<unsigned char>(*p) == c) return 1;
  }
  return 0;
}

bool CLumEditTextEngine::ExtendBuffer() {
  if (!EnsureBuffer()) return false;
  // Doubling a capacity above 0x7FFFFFFF would wrap in 32 bits and shrink the block.
  if (m_uCapacity == 0 || m_uCapacity > 0x7FFFFFFFu) return false;
  const unsigned int grown = m_uCapacity * 2;
  char* p = static_cast<char*>(std::realloc(m_pBuffer, grown));
  if (!p) return false;
  // realloc leaves the added half undefined; clearing it keeps the whole tail zero, as calloc did
  // at first.
  std::memset(p + m_uCapacity, 0, grown - m_uCapacity);
  m_pBuffer = p;
  m_uCapacity = grown;
  return true;
}

void CLumEditTextEngine::InsertChar(int c) {
  if (!EnsureBuffer()) return;
  const int len = GetLength();
  // Room is needed for the new byte and the terminator. With capacity 1024, a text of 1022 still
  // fits, while one of 1023 grows the buffer first.
  if (unsigned(len) + 1 >= m_uCapacity && !ExtendBuffer()) return;
  const int at = std::clamp(m_iCursor, 0, len);
  // The extra byte moves the terminator along with the tail.
  std::memmove(m_pBuffer + at + 1, m_pBuffer + at, size_t(len - at) + 1);
  m_pBuffer[at] = static_cast<char>(c);
  m_iCursor = at + 1;
}

// Control codes below 32 are refused here; those that edit go through KeyDown. Typing over a
// selection reports twice: with "abcd" and 1..3 selected, typing x lets the listener see "ad"
// first, then "axd".
void CLumEditTextEngine::Input(int c) {
  if (c < 32 || !InputFilter(c)) return;
  if (HasSelection()) DeleteSelection();
  InsertChar(c);
  // No selection is left: keep its empty pair at the cursor so Shift+Up/Down start from there.
  m_iSelStart = m_iSelEnd = m_iCursor;
  BufferIsModified();
}

CLumEditTextEngine* CLumEditTextEngine::SetText(const char* text) {
  if (!text) text = "";
  const bool hadSelection = HasSelection();
  const size_t len = std::strlen(text);
  // Setting an empty text on a field without a buffer allocates nothing, since GetText already
  // returns "" then.
  if (len > 0 || m_pBuffer) {
    if (!EnsureBuffer()) return this;
    // Doubles until the text and its terminator fit: 3000 characters take 1024 to 2048 to 4096. If
    // growing fails, the old text, cursor and selection stay and nothing is reported.
    while (m_uCapacity < len + 1) {
      if (!ExtendBuffer()) return this;
    }
    std::memcpy(m_pBuffer, text, len + 1);
  }
  m_iCursor = m_iSelStart = m_iSelEnd = int(len);
  BufferIsModified();
  if (hadSelection) SelectionIsChanged();
  return this;
}

// An out-of-range position is ignored, not clamped. The selection pair is not touched, which is
// why MouseLButtonDown resets it right after this call.
void CLumEditTextEngine::SetCursorPosition(int p) {
  if (p < 0 || p > GetLength()) return;
  m_iCursor = p;
  CursorPositionIsChanged();
}

// Accepts only 0 <= start < end <= length, so it cannot clear a selection. The cursor stays put;
// Shift+Left and Shift+Right move whichever end the cursor stands on.
void CLumEditTextEngine::SetSelection(int start, int end) {
  if (start == m_iSelStart && end == m_iSelEnd) return;
  const int len = GetLength();
  if (start < 0 || start >= len || start >= end || end > len) return;
  m_iSelStart = start;
  m_iSelEnd = end;
  SelectionIsChanged();
}

void CLumEditTextEngine::NeedRedrawn() {
  if (m_pListener) m_pListener->OnLumEditTextEngineNeedRedrawn(this);
}

void CLumEditTextEngine::BufferIsModified() {
  if (!m_pListener) return;
  m_pListener->OnLumEditTextEngineBufferIsModified(this);
  NeedRedrawn();
}

void CLumEditTextEngine::CursorPositionIsChanged() {
  if (!m_pListener) return;
  m_pListener->OnLumEditTextEngineCursorPositionIsChanged(this, m_iCursor);
  NeedRedrawn();
}

void CLumEditTextEngine::SelectionIsChanged() {
  if (!m_pListener) return;
  m_pListener->OnLumEditTextEngineSelectionIsChanged(this, m_iSelStart, m_iSelEnd);
  NeedRedrawn();
}

void CLumEditTextEngine::DeleteSelection() {
  if (!HasSelection()) return;
  const int len = GetLength();
  // Moves the tail and its terminator down: for "abcd" with 1..3 selected, 2 bytes move and "ad"
  // is left. Cursor and selection are collapsed before the callbacks, so the listener sees
  // positions that fit the shorter text.
  if (m_pBuffer) std::memmove(m_pBuffer + m_iSelStart, m_pBuffer + m_iSelEnd, size_t(len - m_iSelEnd) + 1);
  m_iCursor = m_iSelEnd = m_iSelStart;
  NeedRedrawn();
  BufferIsModified();
  SelectionIsChanged();
}

// Delete must arrive here as 127, because Input would take that code as a character.
void CLumEditTextEngine::KeyDown(int key, int modifiers) {
  switch (key) {
    case 13: OnReturn(modifiers); break;
    case 27: OnEsc(modifiers); break;
    case 8: OnBackSpace(modifiers); break;
    case 127: OnDelete(modifiers); break;
    case 28: OnCursorLeft(modifiers); break;
    case 29: OnCursorRight(modifiers); break;
    case 30: OnCursorUp(modifiers); break;
    case 31: OnCursorDown(modifiers); break;
    default: break;
  }
}

void CLumEditTextEngine::OnReturn(int) {
  if (!m_pListener) return;
  m_pListener->OnLumEditTextEngineReturn(this);
  NeedRedrawn();
}

void CLumEditTextEngine::OnEsc(int) {
  if (!m_pListener) return;
  m_pListener->OnLumEditTextEngineEsc(this);
  NeedRedrawn();
}

// Without Shift, a selection collapses to its start. With Shift, the end under the cursor moves:
// for 1..3, a cursor at 3 shrinks it to 1..2, while a cursor at 1 extends it to 0..3.
void CLumEditTextEngine::OnCursorLeft(int modifiers) {
  const bool shift = modifiers & kShift;
  if (!HasSelection()) {
    if (m_iCursor > 0) {
      if (shift) {
        m_iSelStart = m_iCursor - 1;
        m_iSelEnd = m_iCursor;
        --m_iCursor;
        SelectionIsChanged();
      } else {
        m_iSelStart = m_iSelEnd = --m_iCursor;
      }
    }
  } else {
    if (!shift) {
      m_iCursor = m_iSelEnd = m_iSelStart;
    } else if (m_iCursor == m_iSelStart) {
      if (m_iSelStart > 0) m_iCursor = --m_iSelStart;
    } else if (m_iCursor == m_iSelEnd) {
      if (m_iSelEnd > m_iSelStart) m_iCursor = --m_iSelEnd;
    }
    SelectionIsChanged();
  }
  NeedRedrawn();
}

void CLumEditTextEngine::OnCursorRight(int modifiers) {
  const bool shift = modifiers & kShift;
  const int len = GetLength();
  if (!HasSelection()) {
    if (m_iCursor >= len) return;
    if (shift) {
      m_iSelStart = m_iCursor;
      m_iSelEnd = ++m_iCursor;
      SelectionIsChanged();
    } else {
      m_iSelStart = m_iSelEnd = ++m_iCursor;
    }
  } else {
    if (!shift) {
      m_iCursor = m_iSelStart = m_iSelEnd;
    } else if (m_iCursor == m_iSelEnd) {
      if (m_iSelEnd < len) m_iCursor = ++m_iSelEnd;
    } else if (m_iCursor == m_iSelStart) {
      if (m_iSelEnd > m_iSelStart) m_iCursor = ++m_iSelStart;
    }
    SelectionIsChanged();
  }
  NeedRedrawn();
}

// With Shift, the selection's end stays where it is: an empty pair at 4 becomes 0..4. OnCursorDown
// mirrors this by keeping the start and moving the end to the text length.
void CLumEditTextEngine::OnCursorUp(int modifiers) {
  const bool shift = modifiers & kShift;
  if (!HasSelection() && !shift) {
    m_iCursor = m_iSelStart = m_iSelEnd = 0;
  } else {
    m_iCursor = m_iSelStart = 0;
    if (!shift) m_iSelEnd = 0;
    SelectionIsChanged();
  }
  NeedRedrawn();
}

void CLumEditTextEngine::OnCursorDown(int modifiers) {
  const bool shift = modifiers & kShift;
  const int len = GetLength();
  if (!HasSelection() && !shift) {
    m_iCursor = m_iSelStart = m_iSelEnd = len;
  } else {
    m_iCursor = m_iSelEnd = len;
    if (!shift) m_iSelStart = len;
    SelectionIsChanged();
  }
  NeedRedrawn();
}

void CLumEditTextEngine::OnDelete(int) {
  if (HasSelection()) {
    DeleteSelection();
  } else {
    const int len = GetLength();
    // The count covers the characters after the deleted one plus the terminator: "abc" with the
    // cursor at 1 moves 2 bytes.
    if (m_iCursor < len) std::memmove(m_pBuffer + m_iCursor, m_pBuffer + m_iCursor + 1, size_t(len - m_iCursor));
    m_iSelStart = m_iSelEnd = m_iCursor;
    BufferIsModified();
  }
  NeedRedrawn();
}

void CLumEditTextEngine::OnBackSpace(int modifiers) {
  if (HasSelection()) {
    DeleteSelection();
  } else if (m_iCursor > 0) {
    // Backspace is a step left followed by a forward delete, so OnDelete does the removal and the
    // reporting.
    --m_iCursor;
    OnDelete(modifiers);
  }
  NeedRedrawn();
}

void CLumEditTextEngine::Idle(int) {
  const int old = m_iBlink;
  m_iBlink -= kBlinkStep;
  while (m_iBlink < 0) m_iBlink += kBlinkPeriod;
  // A redraw is requested only when the counter crosses the threshold, not on each tick.
  if ((old >= kBlinkShown) != (m_iBlink >= kBlinkShown)) NeedRedrawn();
}

void CLumEditTextEngine::SetDrawParameters(CLumBmp* strip, unsigned int selectionColour, unsigned int cursorColour,
                                           int cellWidth, int cellHeight, int columns) {
  m_iColumns = columns;
  m_uSelectionColour = selectionColour;
  m_uCursorColour = cursorColour;
  m_pStrip = strip;
  if (!strip) return;
  m_iCellWidth = cellWidth > 0 ? cellWidth : strip->GetWidth();
  // The strip stacks 128 glyph rows, so a strip 1280 pixels high gives cells of 10.
  m_iCellHeight = cellHeight > 0 ? cellHeight : strip->GetHeight() / 128;
}

int CLumEditTextEngine::OffsetOf(int p) const {
  if (m_bProportional && m_pFont) {
    int sum = 0;
    const char* text = GetText();
    for (int i = 0; i < p && text[i]; ++i) sum += m_pFont->advance[static_cast<unsigned char>(text[i]) & 0x7F];
    return sum;
  }
  return p * m_iCellWidth;
}

int CLumEditTextEngine::MousePositionToCursorPosition(int x) {
  const int len = GetLength();
  if (m_bProportional && m_pFont) {
    const char* text = GetText();
    const int textWidth = LumGetBmpTextWidth(m_pFont, text);
    // Undoes the shift Draw applies for alignment, taking cell width times columns as the field
    // width; Draw's width has to match it for clicks to land on the right character. With 80
    // pixels of field and 50 of right-aligned text, x = 35 becomes 5.
    if (m_iAlignment == 1) x -= (m_iCellWidth * m_iColumns - textWidth) / 2;
    else if (m_iAlignment == 2) x += textWidth - m_iCellWidth * m_iColumns;
    int sum = 0;
    for (int i = 0; i < len; ++i) {
      sum += m_pFont->advance[static_cast<unsigned char>(text[i]) & 0x7F];
      if (sum > x) return i;
    }
    if (x > sum || len == 0) return len;
    return len - 1;
  }
  if (m_iCellWidth <= 0) return 0;
  // Half a cell is added to pick the nearest boundary: with cells of 8, x = 3 gives 0 and x = 4
  // gives 1.
  return std::clamp((x + m_iCellWidth / 2) / m_iCellWidth, 0, len);
}

int CLumEditTextEngine::MouseLButtonDown(CLumMouse*, int x, int, int) {
  const bool hadSelection = HasSelection();
  SetCursorPosition(MousePositionToCursorPosition(x));
  m_iSelStart = m_iSelEnd = m_iAnchor = m_iCursor;
  if (hadSelection) SelectionIsChanged();
  return 1;
}

int CLumEditTextEngine::MouseMove(CLumMouse*, int x, int, int) {
  if (m_iAnchor < 0) return 1;
  const int p = MousePositionToCursorPosition(x);
  SetCursorPosition(p);
  // Dragging left of the anchor swaps the ends, since SetSelection needs start below end: anchor 5
  // and position 2 select 2..5.
  SetSelection(std::min(p, m_iAnchor), std::max(p, m_iAnchor));
  return 1;
}

int CLumEditTextEngine::MouseLostCapture(CLumMouse*) {
  m_iAnchor = -1;
  return 1;
}

void CLumEditTextEngine::Draw(CLumDrawContext* ctx, int x, int y, int width, int height) {
  if (!ctx || !m_pStrip) return;
  const char* text = GetText();
  const int textWidth = m_pFont ? std::min(LumGetBmpTextWidth(m_pFont, text), width) : 0;
  if (m_bProportional) {
    if (m_iAlignment == 1) x += (width - textWidth) / 2;
    else if (m_iAlignment == 2) x += width - textWidth;
  }
  // The selection is filled before the characters so that it does not cover them.
  if (HasSelection()) DrawSelection(ctx, text, x, y, width, height, textWidth);
  if (*text) DrawCharacters(ctx, text, x, y, width, height, textWidth);
  if (!HasSelection() && m_iBlink >= kBlinkShown) DrawCursor(ctx, text, x, y, width, height, textWidth);
}

void CLumEditTextEngine::DrawSelection(CLumDrawContext* ctx, const char*, int x, int y, int width, int, int) {
  const int left = OffsetOf(m_iSelStart);
  const int right = std::min(OffsetOf(m_iSelEnd), width);
  const unsigned int brush = ctx->GetBrushColor();
  ctx->SetBrushColor(m_uSelectionColour);
  ctx->FillRect(x + left, y, right - left, m_iCellHeight);
  ctx->SetBrushColor(brush);
}

void CLumEditTextEngine::DrawCharacters(CLumDrawContext* ctx, const char* text, int x, int y, int width, int,
                                        int) {
  const int len = int(std::strlen(text));
  if (m_bProportional && m_pFont) {
    const int maxWidth = std::min(std::min(m_iCellWidth, width) * len, width);
    ctx->DrawBmpTextProportional(x, y, text, maxWidth, m_pFont, m_uTextColour, false);
    return;
  }
  if (m_iCellWidth <= 0) return;
  int remaining = width;
  for (int i = 0; i < len && remaining > 0; ++i) {
    // With cells of 8 and a width of 20, the third cell has 4 pixels left and is drawn cut; with
    // 19 it has 3 and is skipped.
    const int part = std::min(m_iCellWidth, remaining);
    // A cut cell is drawn only when at least half of it fits.
    if (part >= m_iCellWidth / 2) {
      const int code = static_cast<unsigned char>(text[i]) & 0x7F;
      ctx->CopyBmp(x, y, part, m_iCellHeight, m_pStrip, 0, code * m_iCellHeight);
    }
    x += m_iCellWidth;
    remaining -= m_iCellWidth;
  }
}

void CLumEditTextEngine::DrawCursor(CLumDrawContext* ctx, const char*, int x, int y, int width, int, int) {
  // The bar takes the last pixel column before the character, so at position 0 it lies one pixel
  // left of x.
  const int position = OffsetOf(m_iCursor) - 1;
  if (position >= width) return;
  const unsigned int brush = ctx->GetBrushColor();
  ctx->SetBrushColor(m_uCursorColour);
  ctx->FillRect(x + position, y, 1, m_iCellHeight);
  ctx->SetBrushColor(brush);
}
