#pragma once
// The picture of an oscillator's sound ("OscImage%03d"), faded into the panel while disabled; the second oscillator's
// picture (id 0x12701) is faded too unless the program's oscillator mode uses it.
#include <cstdint>
#include <memory>

#include "framework/LumControl.h"

struct tagOscImageValue {
  int picture;
  int mode;  // the program's oscillator mode: the second picture is active only in mode 1
};

struct tagXBCtrlOscImageParam {
  int x, y, width, height;  // at least 1
  CLumBmp* back;            // may be null
  int word;
  int backX, backY;
  int words[3];
};

class CXBCtrlOscImage : public CLumControl {
 public:
  static constexpr int kSecondOscillatorId = 0x12701;
  static const tagXBCtrlOscImageParam sm_mInitParam;

  int Create(const tagXBCtrlOscImageParam* param, int id, int userValue);
  void SetOscImageValue(const tagOscImageValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  bool GetOscImageValue(tagOscImageValue* out) const;
  int OnLumMouseLButtonDown(CLumMouse*, int, int, int) override { return 1; }
  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  void Destroy() override;
  void DrawImage(CLumDrawContext* ctx);

  // Whether the picture shows faded, as a disabled control does.
  bool IsVeiled() const;

 protected:
  tagXBCtrlOscImageParam m_param = sm_mInitParam;
  std::unique_ptr<tagOscImageValue> m_value;
};
