#pragma once
// A group of controls that a page shows and hides together, with a framed background (an image or a fill)
// that the page draws under them on a refresh, and a red frame while it is the page's active group.
#include <vector>

class CLumBmp;
class CLumControl;
class XESynthLayer;

class XEControlContainer {
 public:
  static constexpr unsigned kActiveFrameColour = 0xFFFF0000u;

  explicit XEControlContainer(bool activeFrame) : m_bActiveFrame(activeFrame) {}
  virtual ~XEControlContainer() = default;

  // Appends the control unless the container already holds it; the container does not own it.
  void AddControl(CLumControl* control);
  CLumControl* GetAt(int index) const;
  int FindControl(const CLumControl* control) const;
  int GetCount() const { return int(m_controls.size()); }
  void Show(bool redraw);
  void Hide(bool redraw);
  // Draws the background into the owner's buffer.
  void OnRefresh();

  XESynthLayer* m_pOwner = nullptr;
  int m_iId = -1;
  int m_x = 0, m_y = 0, m_width = 0, m_height = 0;
  CLumBmp* m_pBackground = nullptr;
  unsigned m_uFillColour = 0;
  bool m_bVisible = true;
  bool m_bActive = false;
  bool m_bActiveFrame;

 private:
  std::vector<CLumControl*> m_controls;
};
