#pragma once
// Two keyboard pictures of the global pages. The octave selector frames one octave of the keyboard and picks
// it with a press or drag (the user scale page); the key selector shows a red arrow over one key and picks
// nothing itself (the drum kit page).
#include "framework/LumControl.h"

class CLumBmp;

class XEOctaveSelector : public CLumControl {
 public:
  static constexpr int kOctaveWidth = 49;
  static constexpr unsigned kFrameColour = 0xFF4E62DBu;

  // False without the image "Image_Keyboard".
  int Create(int x, int y, CLumBmp* back, int backX, int backY, int id);
  void SetIntValue(int value, bool redraw) override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;

 private:
  int OctaveAt(int x) const;

  CLumBmp* m_pKeyboard = nullptr;
  CLumBmp* m_pBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
};

class XEKeySelector : public CLumControl {
 public:
  // The arrow's x inside an octave, C to B.
  static constexpr int kNoteOffset[12] = {4, 8, 11, 15, 20, 25, 29, 32, 36, 39, 43, 48};

  // False without the images "Image_Keyboard" and "Image_RedArrow_Down".
  int Create(int x, int y, CLumBmp* back, int backX, int backY, int id);
  void SetIntValue(int value, bool redraw) override;
  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  void Draw(CLumDrawContext* ctx) override;
  // The arrow's left edge for a key, from the control's left edge.
  static int ArrowX(int key) { return XEOctaveSelector::kOctaveWidth * (key / 12) + kNoteOffset[key % 12] - 3; }

 private:
  CLumBmp* m_pKeyboard = nullptr;
  CLumBmp* m_pArrow = nullptr;
  CLumBmp* m_pBack = nullptr;
  int m_iBackX = 0, m_iBackY = 0;
};
