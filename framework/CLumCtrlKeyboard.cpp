/*
 * Turns presses and slides over a key image into note reports, and shows lit keys by copying
 * strips from that image. An entry of m_states keeps a strip's lights in its low three bits and a
 * redraw mark in the top bit. SetIntValue changes the lights through KeyOn and KeyOff; Update or
 * Draw then copies the marked strips and clears their marks. The mouse handlers light nothing
 * themselves, so a pressed key looks pressed once SetIntValue is called for it.
 */
#include "framework/CLumCtrlKeyboard.h"

#include <algorithm>

#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumCtrlHelpers.h"
#include "framework/LumUtils.h"
#include "framework/LumWindowLayer.h"

namespace {
constexpr unsigned int kRedraw = 0x80000000u;
constexpr int kNoteOn = int(0x80000000u);
}  // namespace

int CLumCtrlKeyboard::Create(tagLumCtrlKeyboardParam* param, int id, int userValue) {
  // A refused record also destroys a keyboard that was working before.
  const char* failure = !param ? "pParam = 0." : !param->keys ? "m_pBmpKeys = 0." : nullptr;
  if (failure) {
    LumDebugPrintf("CLumCtrlKeyboard::Create() - %s", failure);
    Destroy();
    return 0;
  }
  m_param = *param;
  if (m_param.width == 0) m_param.width = m_param.keys->GetWidth();
  if (m_param.height == 0) m_param.height = m_param.keys->GetHeight() / 8;
  m_rc = {m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height};
  m_iCurrent = m_iLast = kNone;
  // All strips start unlit but marked, so the first drawing paints the whole keyboard.
  m_states.assign(size_t(std::max(m_param.strips, 0)), kRedraw);
  MarkCreated(id, userValue, false);
  return 1;
}

void CLumCtrlKeyboard::Destroy() {
  CLumControl::Destroy();
  m_states.clear();
  m_bCreated = 0;
}

// The top bit says on or off and the rest is the note. With a lowest note of 36, 0x80000029 is
// note 41 and lights index 5; plain 41 turns it off.
void CLumCtrlKeyboard::SetIntValue(int value, bool redraw) {
  const int i = (value & 0x7FFFFFFF) - m_param.lowestNote;
  if (i < 0 || i >= m_param.notes) return;
  if (value & kNoteOn) KeyOn(i);
  else KeyOff(i);
  if (redraw) SetDirty();
}

void CLumCtrlKeyboard::KeyOn(int index) {
  if (!m_param.noteTable || index < 0 || index >= m_param.notes) return;
  const tagLumCtrlKeyboardNote& note = m_param.noteTable[index];
  for (int strip : {note.firstStrip, note.secondStrip}) {
    if (strip < 0 || strip >= int(m_states.size())) continue;
    // Notes sharing a strip add up: bit 4 on a strip in state 1 gives 5, which selects frame 5.
    m_states[size_t(strip)] |= unsigned(note.bit) | kRedraw;
  }
}

void CLumCtrlKeyboard::KeyOff(int index) {
  if (!m_param.noteTable || index < 0 || index >= m_param.notes) return;
  const tagLumCtrlKeyboardNote& note = m_param.noteTable[index];
  for (int strip : {note.firstStrip, note.secondStrip}) {
    if (strip < 0 || strip >= int(m_states.size())) continue;
    // Clears this note's light alone, 5 becoming 1 for bit 4, so neighbours on the strip stay lit.
    m_states[size_t(strip)] = (m_states[size_t(strip)] & 7u & ~unsigned(note.bit)) | kRedraw;
  }
}

int CLumCtrlKeyboard::GetNoteByPosition(int x, int y) {
  if (!m_param.positionMap || x < 0 || y < 0 || x >= m_param.width || y >= m_param.height) return -1;
  // The map is read row by row: at width 200, the point (5, 2) is entry 405.
  const int note = m_param.positionMap[size_t(y) * size_t(m_param.width) + size_t(x)];
  return note == kNone ? -1 : note;
}

void CLumCtrlKeyboard::Report(int index, bool on) {
  if (m_pListener) m_pListener->OnLumCtrlIntValueChanged(this, (index + m_param.lowestNote) | (on ? kNoteOn : 0));
}

int CLumCtrlKeyboard::OnLumMouseLButtonDown(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseLButtonDown(this, x, y, modifiers)) return 1;
  // Captured before the position is looked at, so a press beside the keys can still slide onto
  // one.
  SetMouseCapture();
  SetMouseCursorForMouseDown();
  if (x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight()) return 1;
  const int note = GetNoteByPosition(x, y);
  m_iCurrent = note < 0 ? kNone : note;
  if (m_iCurrent != kNone && m_pListener) {
    m_pListener->OnLumCtrlBeginEdit(this);
    Report(m_iCurrent, true);
  }
  m_iLast = m_iCurrent;
  return 1;
}

int CLumCtrlKeyboard::OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) {
  return OnLumMouseLButtonDown(mouse, x, y, modifiers);
}

int CLumCtrlKeyboard::OnLumMouseMove(CLumMouse*, int x, int y, int modifiers) {
  if (m_pListener && m_pListener->OnLumCtrlMouseMove(this, x, y, modifiers)) return 1;
  if (!LumCtrlHoldsCapture(this)) return 1;
  const int note = GetNoteByPosition(x, y);
  m_iCurrent = note < 0 ? kNone : note;
  if (m_iCurrent != m_iLast) {
    // The new note goes on before the old one goes off, so the two overlap in a slide. Leaving the
    // keys sends just the off.
    if (m_iCurrent != kNone) Report(m_iCurrent, true);
    if (m_iLast != kNone) Report(m_iLast, false);
    m_iLast = m_iCurrent;
  }
  return 1;
}

int CLumCtrlKeyboard::OnLumMouseLButtonUp(CLumMouse*, int, int, int) {
  // The note off is sent from OnLumMouseLostCapture, which also serves a capture lost without a
  // button up.
  if (LumCtrlHoldsCapture(this)) ReleaseMouseCapture();
  return 1;
}

int CLumCtrlKeyboard::OnLumMouseLostCapture(CLumMouse*) {
  if (!m_pListener) return 1;
  if (m_iCurrent != kNone) Report(m_iCurrent, false);
  m_iCurrent = m_iLast = kNone;
  m_pListener->OnLumCtrlEndEdit(this);
  return 1;
}

void CLumCtrlKeyboard::Update(bool force, bool flush) {
  // Starts inside out, so strips can only widen it: 10 to 20 and 40 to 50 give 10 to 50. If none
  // is drawn, right stays below left and nothing is copied.
  m_span = {GetWidth(), 0, 0, GetHeight()};
  // Marked before the layer test, so the request is kept until there is something to draw on.
  if (force)
    for (auto& state : m_states) state |= kRedraw;
  if (!m_pLayer || !m_pLayer->GetDrawContext()) return;
  if (m_bVisible) {
    if (!force && !m_bDirty) return;
    m_bDirty = 0;
    DrawMarkedStrips(m_pLayer->GetDrawContext());
    if (m_span.right > m_span.left) {
      tagLumRect rc{m_span.left + m_rc.left, m_span.top + m_rc.top, m_span.right + m_rc.left,
                    m_span.bottom + m_rc.top};
      m_pLayer->CopyToWindow(&rc, flush);
    }
  } else if (m_bNeedsErase) {
    // A hidden keyboard is erased once, not at each update.
    m_bNeedsErase = 0;
    Erase(m_pLayer->GetDrawContext());
    m_pLayer->CopyToWindow(&m_rc, flush);
  }
}

// A layer that repaints itself has painted its background over every strip: all are drawn again.
void CLumCtrlKeyboard::Draw(CLumDrawContext* ctx) {
  for (auto& state : m_states) state |= kRedraw;
  DrawMarkedStrips(ctx);
}

void CLumCtrlKeyboard::DrawMarkedStrips(CLumDrawContext* ctx) {
  // Returning here leaves the marks set, so the strips are drawn when this becomes possible.
  if (!ctx || !m_bVisible || !m_param.stripTable) return;
  const int L = m_rc.left, T = m_rc.top, H = GetHeight();
  for (size_t s = 0; s < m_states.size(); ++s) {
    if (!(m_states[s] & kRedraw)) continue;
    m_states[s] &= ~kRedraw;
    const tagLumRect& strip = m_param.stripTable[s];
    // The state picks the frame: at height 60, state 5 is copied from row 300 of the key image.
    ctx->CopyBmp(L + strip.left, T, strip.right - strip.left, H, m_param.keys, strip.left, H * int(m_states[s] & 7u));
    m_span.left = std::min(m_span.left, strip.left);
    m_span.right = std::max(m_span.right, strip.right);
  }
}
