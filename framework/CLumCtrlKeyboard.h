#pragma once
// An on-screen piano keyboard: presses and slides report note on and off; the owner lights keys with
// SetIntValue, and Update redraws only the strips whose light changed. Draw paints every strip, as a
// layer's repaint needs.
#include <vector>

#include "framework/LumControl.h"

struct tagLumCtrlKeyboardNote {
  int firstStrip;
  int secondStrip;  // -1: none
  int bit;          // the part the note lights in its strips: 1, 2 or 4
  int reserved;
};

struct tagLumCtrlKeyboardParam {
  int x, y;
  int width;   // 0: the key image's width
  int height;  // 0: the key image's height / 8
  CLumBmp* keys;  // 8 frames, frame k shows every strip in state k
  int reserved[4];
  int notes;
  int strips;
  const tagLumRect* stripTable;
  const tagLumCtrlKeyboardNote* noteTable;
  const unsigned char* positionMap;  // width x height note indexes, 255 for none
  int lowestNote;
};

class CLumCtrlKeyboard : public CLumControl {
 public:
  static constexpr int kNone = 255;

  int OnLumMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLButtonUp(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseMove(CLumMouse* mouse, int x, int y, int modifiers) override;
  int OnLumMouseLostCapture(CLumMouse* mouse) override;
  void Destroy() override;
  void Draw(CLumDrawContext* ctx) override;
  void Update(bool force, bool flush) override;
  void SetIntValue(int value, bool redraw) override;
  virtual int Create(tagLumCtrlKeyboardParam* param, int id, int userValue);

  void KeyOn(int index);
  void KeyOff(int index);
  int GetNoteByPosition(int x, int y);
  unsigned int GetStripState(int strip) const { return m_states.at(size_t(strip)); }
  const tagLumRect& GetDirtySpan() const { return m_span; }

 protected:
  void Report(int note, bool on);
  void DrawMarkedStrips(CLumDrawContext* ctx);

  tagLumCtrlKeyboardParam m_param{};
  int m_iCurrent = kNone;
  int m_iLast = kNone;
  std::vector<unsigned int> m_states;
  tagLumRect m_span{};
};
