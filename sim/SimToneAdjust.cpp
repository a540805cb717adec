// The program's tone adjust as the instrument resets it on a program change.
#include <algorithm>

#include "model/Tables.h"
#include "sim/SimParams.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

constexpr size_t kKnobSlots = 864, kSwitchSlots = 896, kOscillators = 836;
constexpr int kSelect1 = 40, kSelect2 = 60;

// Assigns that replace a program parameter: the parameter's id in the oscillator part, and the range of the
// slot's value.
struct Absolute {
  int assign;
  int32_t id;
  int min, max;
};
constexpr Absolute kAbsolute[] = {
    {31, 0x0009, 0, 1},     {32, 0x0008, 2, 6},     {33, 0x000A, 0, 99},    {34, 0x000B, 0, 9},
    {36, 0x0001, 0, 1},     {45, 0x0C01, 0, 99},    {65, 0x1C01, 0, 99},    {46, 0x0C05, 0, 99},
    {66, 0x1C05, 0, 99},    {47, 0x0605, -10, 20},  {67, 0x1605, -10, 20},  {48, 0x0400, 0, 17},
    {68, 0x1400, 0, 17},    {49, 0x0500, 0, 17},    {69, 0x1500, 0, 17},    {50, 0x0C0B, -99, 99},
    {70, 0x1C0B, -99, 99},  {51, 0x0C0C, -99, 99},  {71, 0x1C0C, -99, 99},  {52, 0x0811, -99, 99},
    {72, 0x1811, -99, 99},  {53, 0x0911, -99, 99},  {73, 0x1911, -99, 99},  {54, 0x0812, -99, 99},
    {74, 0x1812, -99, 99},  {55, 0x0912, -99, 99},  {75, 0x1912, -99, 99},  {56, 0x0616, -115, 115},
    {76, 0x1616, -115, 115}, {57, 0x0618, -115, 115}, {77, 0x1618, -115, 115}};

int16_t Value(const uint8_t* at) { return int16_t(at[0] | at[1] << 8); }
void PutValue(uint8_t* at, int v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

class Slots {
 public:
  explicit Slots(uint8_t* program) : p(program) {}
  uint8_t* At(int i) const { return p + (i < 8 ? kSwitchSlots + 4 * i : kKnobSlots + 4 * (i - 8)); }
  int AssignOf(int i) const { return ToneAdjustAssign(At(i)[0]); }
  // A slot's value counts when it is a knob's or a switched-on switch's.
  bool ValueOf(int assign, int* v) const {
    for (int i = 0; i < 16; ++i) {
      if (AssignOf(i) != assign || (i < 8 && At(i)[1] == 0)) continue;
      *v = Value(At(i) + 2);
      return true;
    }
    return false;
  }
  int Field(int32_t id) const {
    const PARAMDESC* row = FindRow(TABLEDESC_PROGEDITPCM, id);
    return row ? ReadRaw(p + kOscillators, SIZE_PROG - kOscillators, *row) : 0;
  }
  // The highest multisample (or drum kit) index of an oscillator's bank.
  int HighestIndex(int select) const {
    if ((p[kOscillators] & 7) >= 2) return 56;  // drum kits
    const int osc = select == kSelect1 ? 0 : 0x1000;
    int bank = 0;
    if (!ValueOf(select + 1, &bank) || bank < 0) bank = Field(osc + 0x0301);
    switch (bank) {
      case 0: return 540;
      case 1: return 2;
      case 2: return 41;
      case 3: return 8;
      default: return 999;
    }
  }
  // An absolute assign's value replaces its target in the program.
  void Apply(int assign, int value) const {
    for (const Absolute& a : kAbsolute) {
      const PARAMDESC* row = a.assign == assign ? FindRow(TABLEDESC_PROGEDITPCM, a.id) : nullptr;
      if (row)
        PutField(p + kOscillators, SIZE_PROG - kOscillators, *row,
                 std::clamp(value, row->minValue, std::max(row->minValue, row->maxValue)));
    }
  }
  int ResetValue(int assign) const {
    for (const Absolute& a : kAbsolute)
      if (a.assign == assign) return std::clamp(Field(a.id), a.min, a.max);
    if (assign < 25 || assign > 63) return 0;
    if (assign == 25 || assign == 29 || assign == 37) return -1;
    if (assign == kSelect1 || assign == kSelect2) {
      int min = 0;
      ValueOf(assign + 2, &min);
      return min - 1;
    }
    if (assign == kSelect1 + 1 || assign == kSelect2 + 1) return Field(assign == kSelect1 + 1 ? 0x0301 : 0x1301);
    if (assign == kSelect1 + 3 || assign == kSelect2 + 3) return HighestIndex(assign - 3);
    return 0;
  }

 private:
  uint8_t* p;
};

}  // namespace

void ResetToneAdjust(uint8_t* program) {
  Slots slots(program);
  for (int i = 0; i < 16; ++i) {
    const int assign = slots.AssignOf(i);
    if (assign == 0 || assign == 19) continue;  // a slot without an assign keeps what it holds
    const int r = slots.ResetValue(assign);
    uint8_t* slot = slots.At(i);
    if (i >= 8) {
      PutValue(slot + 2, r);
      slots.Apply(assign, r);
    } else if (assign == 31 || assign == 36) {
      slot[1] = uint8_t(r & 1);
      PutValue(slot + 2, r);
    } else {
      const bool meta = assign == 42 || assign == 43 || assign == 62 || assign == 63;
      slot[1] = meta ? 1 : 0;
    }
  }
}

}  // namespace zemra::sim
