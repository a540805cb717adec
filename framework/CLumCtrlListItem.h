#pragma once
// One entry of a list control: a caption, flags, an optional icon and owner data.
#include <cstdint>

class CLumBmp;

class CLumCtrlListItem {
 public:
  static constexpr int kMaxCaption = 256;

  CLumCtrlListItem() = default;
  ~CLumCtrlListItem();
  CLumCtrlListItem(const CLumCtrlListItem&) = delete;
  CLumCtrlListItem& operator=(const CLumCtrlListItem&) = delete;

  void SetCaption(const char* text);
  // Copies at most `size` bytes and at most 256 characters; the copy is always terminated.
  char* GetCaption(char* buffer, int size) const;
  const char* Caption() const { return m_pCaption ? m_pCaption : ""; }
  void Assign(CLumCtrlListItem* other);
  void SetEnabled(bool on) { Change(m_bEnabled, on); }
  void SetVisible(bool on) { Change(m_bVisible, on); }
  void SetSelected(bool on) { Change(m_bSelected, on); }
  void SetHold(bool on) { Change(m_bHold, on); }
  void SetDropTarget(bool on) { Change(m_bDropTarget, on); }
  void SetIcon(CLumBmp* icon) {
    if (icon == m_pIcon) return;
    m_pIcon = icon;
    m_bDirty = 1;
  }

  int m_bEnabled = 1;
  int m_bVisible = 1;
  char* m_pCaption = nullptr;
  int m_bSelected = 0;
  intptr_t m_data1 = 0, m_data2 = 0;
  CLumBmp* m_pIcon = nullptr;
  int m_bDirty = 1;
  int m_iIndex = 0;
  int m_bHold = 0;
  int m_bDropTarget = 0;
  intptr_t m_data3 = 0;

 private:
  void Change(int& flag, bool on) {
    if (flag == (on ? 1 : 0)) return;
    flag = on ? 1 : 0;
    m_bDirty = 1;
  }
};
