#pragma once
// Sixteen slots (timbres or tracks), each assigned to one of two arpeggiators or to none: two stacked cells
// per slot, the assigned arpeggiator's cell lit. Display only.
#include <array>
#include <cstdint>

#include "framework/LumControl.h"

struct tagArpAssignValue {
  int32_t index;  // slot 0..15
  int32_t value;  // 0 none, 1 the first arpeggiator, 2 the second
};

// Nine words.
struct tagXBCtrlArpAssignParam {
  int32_t x, y, width, height;
  CLumBmp* headerImage;  // drawn at the top; Erase copies from it
  int32_t eraseX, eraseY;
  int32_t words[2];
};

class CXBCtrlArpAssign : public CLumControl {
 public:
  static const tagXBCtrlArpAssignParam sm_mInitParam;
  static constexpr int kSlots = 16, kRowGap = 15, kHeaderGap = 6;

  int Create(const tagXBCtrlArpAssignParam* param, int id, int userValue);
  void Destroy() override;
  void SetArpAssignValue(int index, const tagArpAssignValue* value, bool redraw);
  void SetArpAssignValue(const tagArpAssignValue* value, bool redraw);
  void SetPtrValue(void* value, bool redraw) override;
  int GetArpAssignValue(tagArpAssignValue* out, int index) const;

  void Draw(CLumDrawContext* ctx) override;
  void Erase(CLumDrawContext* ctx) override;
  // Top-left of slot i's cell in row 1 or 2, with cells w wide.
  tagLumPoint CellAt(int slot, int row, int cellWidth) const;

 protected:
  // Two cells stacked, unlit above lit.
  static CLumBmp* Cells();
  tagXBCtrlArpAssignParam m_param = sm_mInitParam;
  std::array<tagArpAssignValue, kSlots> m_slots{};
  bool m_bSlots = false;
};
