/*
 * Owns a list entry's caption as a heap copy and can take over another entry's state, marking
 * itself dirty.
 */
#include "framework/CLumCtrlListItem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CLumCtrlListItem::~CLumCtrlListItem() { std::free(m_pCaption); }

void CLumCtrlListItem::SetCaption(const char* text) {
  if (!text) text = "";
  // Comparing first keeps an unchanged caption from allocating or marking the item dirty.
  if (std::strncmp(Caption(), text, kMaxCaption) == 0) return;
  // Copied before the old caption is freed, so text may point into it; if the copy fails, the old
  // caption stays.
  char* copy = strndup(text, kMaxCaption);
  if (!copy) return;
  std::free(m_pCaption);
  m_pCaption = copy;
  m_bDirty = 1;
}

char* CLumCtrlListItem::GetCaption(char* buffer, int size) const {
  if (!buffer || size <= 0) return buffer;
  // With size 10, a 20-character caption gives 9 characters and a terminator in buffer[9].
  const size_t n = std::min(std::strlen(Caption()), size_t(std::min(size - 1, kMaxCaption)));
  std::memcpy(buffer, Caption(), n);
  buffer[n] = 0;
  return buffer;
}

void CLumCtrlListItem::Assign(CLumCtrlListItem* other) {
  if (!other || other == this) return;
  SetCaption(other->Caption());
  m_bEnabled = other->m_bEnabled;
  m_bVisible = other->m_bVisible;
  m_bSelected = other->m_bSelected;
  m_data1 = other->m_data1;
  m_data2 = other->m_data2;
  m_pIcon = other->m_pIcon;
  m_iIndex = other->m_iIndex;
  m_bHold = other->m_bHold;
  m_bDropTarget = other->m_bDropTarget;
  m_data3 = other->m_data3;
  m_bDirty = 1;
}
