// The program's tone adjust as the instrument keeps it: reset on a program change and on a slot's new assign,
// absolute slots carried into the program's parameters they replace, and those parameters carried back.
#include <algorithm>
#include <iterator>

#include "model/Tables.h"
#include "sim/SimParams.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

constexpr size_t kKnobSlots = 864, kSwitchSlots = 896, kOscillators = 836;
constexpr int32_t kFirstToneAdjustId = 0x0100, kLastToneAdjustId = 0x0127;
constexpr int kSelect1 = 40, kSelect2 = 60;
constexpr int kBuiltInBanks = 4, kUnknownBankHighest = 999, kDrumKitHighest = 56;

// Assigns that replace a program parameter: the parameter's id in the oscillator part, the range of the slot's
// value, and what the slot holds for the parameter's stored 0 (the program keeps 2 to 6 voices as 0 to 4).
struct Absolute {
  int assign;
  int32_t id;
  int min, max;
  int zero = 0;
};
constexpr Absolute kAbsolute[] = {
    {31, 0x0009, 0, 1},     {32, 0x0008, 2, 6, 2},  {33, 0x000A, 0, 99},    {34, 0x000B, 0, 9},
    {36, 0x0001, 0, 1},     {45, 0x0C01, 0, 99},    {65, 0x1C01, 0, 99},    {46, 0x0C05, 0, 99},
    {66, 0x1C05, 0, 99},    {47, 0x0605, -10, 20},  {67, 0x1605, -10, 20},  {48, 0x0400, 0, 17},
    {68, 0x1400, 0, 17},    {49, 0x0500, 0, 17},    {69, 0x1500, 0, 17},    {50, 0x0C0B, -99, 99},
    {70, 0x1C0B, -99, 99},  {51, 0x0C0C, -99, 99},  {71, 0x1C0C, -99, 99},  {52, 0x0811, -99, 99},
    {72, 0x1811, -99, 99},  {53, 0x0911, -99, 99},  {73, 0x1911, -99, 99},  {54, 0x0812, -99, 99},
    {74, 0x1812, -99, 99},  {55, 0x0912, -99, 99},  {75, 0x1912, -99, 99},  {56, 0x0616, -115, 115},
    {76, 0x1616, -115, 115}, {57, 0x0618, -115, 115}, {77, 0x1618, -115, 115}};

const Absolute* AbsoluteOf(int assign) {
  for (const Absolute& a : kAbsolute)
    if (a.assign == assign) return &a;
  return nullptr;
}

int16_t Value(const uint8_t* at) { return int16_t(at[0] | at[1] << 8); }
void PutValue(uint8_t* at, int v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}

bool Disabled(int assign) { return assign == 0 || assign == 19; }
bool TwoState(int assign) { return assign == 31 || assign == 36; }
bool Meta(int assign) { return assign == 42 || assign == 43 || assign == 62 || assign == 63; }
// The Select assign of an oscillator's multisample group (Select, MS Bank, Min #, Max #); 0 for none.
int GroupOf(int assign) {
  if (assign >= kSelect1 && assign <= kSelect1 + 3) return kSelect1;
  if (assign >= kSelect2 && assign <= kSelect2 + 3) return kSelect2;
  return 0;
}

// The sixteen slots of a tone-adjust block and the program they adjust: the program edit buffer's own, or a
// combination timbre's or multi track's, which adjusts the program the timbre plays and keeps nothing aside.
class Slots {
 public:
  explicit Slots(SimMemory& m) : Slots(m, m.image.progEdit.b + kKnobSlots, m.image.progEdit.b, true) {}
  Slots(SimMemory& m, uint8_t* block, uint8_t* program, bool keepsAside)
      : memory(m), block(block), p(program), keepsAside(keepsAside) {}
  SimMemory& Memory() const { return memory; }
  uint8_t* At(int i) const { return block + (i < 8 ? kSwitchSlots - kKnobSlots + 4 * i : 4 * (i - 8)); }
  int AssignOf(int i) const { return ToneAdjustAssign(At(i)[0]); }
  bool On(int i) const { return i >= 8 || (At(i)[1] & 1) != 0; }
  // The first slot with the assign; -1 for none.
  int SlotOf(int assign) const {
    for (int i = 0; i < 16; ++i)
      if (AssignOf(i) == assign) return i;
    return -1;
  }
  // The value of the first slot with the assign, when it is a knob's or a switched-on switch's.
  bool ValueOf(int assign, int* v) const {
    const int i = SlotOf(assign);
    if (i < 0 || !On(i)) return false;
    *v = Value(At(i) + 2);
    return true;
  }
  int Field(int32_t id) const {
    const PARAMDESC* row = FindRow(TABLEDESC_PROGEDITPCM, id);
    return row ? ReadRaw(p + kOscillators, SIZE_PROG - kOscillators, *row) : 0;
  }
  void PutTarget(const Absolute& a, int slotValue) const {
    const PARAMDESC* row = FindRow(TABLEDESC_PROGEDITPCM, a.id);
    if (row)
      PutField(p + kOscillators, SIZE_PROG - kOscillators, *row,
               std::clamp(slotValue - a.zero, row->minValue, std::max(row->minValue, row->maxValue)));
  }

  // An oscillator's bank: its MS Bank slot's, else its first trigger's; an option bank by its id.
  int Bank(int select) const {
    int bank = 0;
    if (!ValueOf(select + 1, &bank) || bank < 0) bank = Field(select == kSelect1 ? 0x0301 : 0x1301);
    return bank;
  }
  bool Held(int bank) const {
    return bank < kBuiltInBanks ||
           (bank < int(memory.optionMultisamples.size()) && memory.optionMultisamples[bank].count);
  }
  // The number of an oscillator bank's last multisample (or drum kit).
  int Highest(int select) const {
    if ((p[kOscillators] & 7) >= 2) return kDrumKitHighest;
    static constexpr int kBuiltIn[kBuiltInBanks] = {540, 2, 41, 8};
    const int bank = Bank(select);
    if (bank >= 0 && bank < kBuiltInBanks) return kBuiltIn[bank];
    if (!Held(bank)) return kUnknownBankHighest;
    const SimMemory::OptionMultisamples& held = memory.optionMultisamples[bank];
    return held.first + held.count - 1;
  }
  int Min(int select) const {
    int min = 0;
    ValueOf(select + 2, &min);
    return min;
  }
  int Max(int select) const {
    int max = 0;
    return ValueOf(select + 3, &max) ? max : Highest(select);
  }

  int ResetValue(int assign) const {
    if (const Absolute* a = AbsoluteOf(assign)) return Field(a->id) + a->zero;
    if (assign < 25 || assign > 63) return 0;
    if (assign == 25 || assign == 29 || assign == 37) return -1;
    const int select = GroupOf(assign);
    if (assign == select) return Min(select) - 1;
    if (assign == select + 1) return Field(select == kSelect1 ? 0x0301 : 0x1301);  // the program's own
    if (assign == select + 3) return Highest(select);
    return 0;
  }
  // What a slot keeps of a value: an absolute slot its range, a Select its bounds with the lowest kept as
  // -1 ("as the program"), a bank one the instrument holds; Max # takes any value.
  int Kept(int assign, int v) const {
    if (const Absolute* a = AbsoluteOf(assign)) return std::clamp(v, a->min, a->max);
    const int select = GroupOf(assign);
    if (select && assign == select) {
      int lo = Min(select) - 1;
      const int hi = Max(select);
      if (lo > hi) lo = 0;
      v = std::clamp(v, lo, std::max(lo, hi));
      return v == lo ? -1 : v;
    }
    if (select && assign == select + 1) return Held(v) ? v : 0;
    return v;
  }
  void PutSlotValue(int i, int assign, int v) const { PutValue(At(i) + 2, Kept(assign, v)); }

  // A slot starts from its assign's reset value: a switch slot keeps the value aside for while its switch is
  // off and takes it only with `resetValue`; its switch goes on with `metaSwitch` for a Min # or Max # assign.
  void Reset(int i, bool resetValue, bool metaSwitch) const {
    const int assign = AssignOf(i);
    const int r = ResetValue(assign);
    if (i < 8 && keepsAside) memory.toneAdjustAside[i] = int16_t(r);
    if (Disabled(assign)) return;  // a slot without an assign keeps what it holds
    uint8_t* slot = At(i);
    if (i >= 8) {
      PutSlotValue(i, assign, r);
    } else if (TwoState(assign)) {
      slot[1] = uint8_t(r & 1);
      PutValue(slot + 2, r);
    } else {
      slot[1] = metaSwitch && Meta(assign) ? 1 : 0;
      if (resetValue) PutSlotValue(i, assign, r);
    }
  }

 private:
  SimMemory& memory;
  uint8_t* block;
  uint8_t* p;
  bool keepsAside;
};

// Slot and part (0 assign, 1 switch, 2 value) of a tone-adjust id's sub-id.
void SlotOfSubId(int sub, int* slot, int* part) {
  if (sub < 24) {
    *slot = sub / 3;
    *part = sub % 3;
  } else {
    *slot = 8 + (sub - 24) / 2;
    *part = (sub - 24) % 2 == 0 ? 0 : 2;
  }
}

// A change of the program's tone adjust: a new assign starts its slot from its reset value; an absolute slot's
// value, while it counts, replaces its parameter, and a switch turned off brings back the value kept aside.
void FollowSlotChange(const Slots& slots, int32_t id) {
  int i = 0, part = 0;
  SlotOfSubId(id - kFirstToneAdjustId, &i, &part);
  const int assign = slots.AssignOf(i);
  if (part == 0) {
    slots.Reset(i, true, false);
    return;
  }
  const Absolute* a = AbsoluteOf(assign);
  if (!a) return;
  const uint8_t* slot = slots.At(i);
  if (part == 2 && slots.On(i)) slots.PutTarget(*a, Value(slot + 2));
  if (part == 1 && TwoState(assign)) slots.PutTarget(*a, slot[1] & 1);
  else if (part == 1) slots.PutTarget(*a, slots.On(i) ? Value(slot + 2) : slots.Memory().toneAdjustAside[i]);
}

// A combination timbre's or multi track's slot given an assign starts from its reset value, read from the
// program the timbre plays.
void FollowTimbreAssign(SimMemory& memory, uint8_t mode, int32_t id) {
  const int32_t first = mode == 0 ? 0x1C00 : 0x2B00;
  const int t = (id - first) >> 8, sub = id & 0xFF;
  int i = 0, part = 0;
  SlotOfSubId(sub, &i, &part);
  if (t < 0 || t > 15 || sub > 39 || part != 0) return;
  uint8_t* record = mode == 0 ? memory.image.combiEdit.b : memory.image.seqEdit.b;
  uint8_t* timbre = record + kTimbres + kTimbreSize * size_t(t);
  uint8_t* program = TimbreProgram(memory, mode == 0 ? TABLEDESC_COMBIPLAYTRK : TABLEDESC_MULTITRK, timbre);
  if (program) Slots(memory, timbre + kTimbreToneAdjust, program, false).Reset(i, true, false);
}

// With the sound's "load the program's tone adjust" switch on, a timbre (track) given a program takes over that
// program's tone adjust, slot by slot in order: a slot takes the program's assign and starts from its reset value;
// a switch slot then takes the program's value as the program stores it (a sample number stays a number; a slot
// whose value row counts for nothing, disabled or two-state, keeps its reset value) and a Min # or Max # switch goes
// on. A knob slot keeps the value its assign starts from.
void FollowTimbreProgram(SimMemory& memory, uint8_t mode, int32_t id) {
  const int32_t first = mode == 0 ? 0x0C00 : 0x0B00;
  const int t = (id - first) >> 8;
  if (t < 0 || t > 15 || (id & 0xFF) != 0) return;
  uint8_t* record = mode == 0 ? memory.image.combiEdit.b : memory.image.seqEdit.b;
  const size_t size = mode == 0 ? SIZE_COMBI : SIZE_SEQTIMBRE;
  const PARAMDESC* loadSwitch = FindRow(mode == 0 ? TABLEDESC_COMBIPLAY : TABLEDESC_MULTI, mode == 0 ? 0x0112 : 0x000F);
  if (!loadSwitch || ReadRaw(record, size, *loadSwitch) == 0) return;
  uint8_t* timbre = record + kTimbres + kTimbreSize * size_t(t);
  uint8_t* program = TimbreProgram(memory, mode == 0 ? TABLEDESC_COMBIPLAYTRK : TABLEDESC_MULTITRK, timbre);
  if (!program) return;
  uint8_t* block = timbre + kTimbreToneAdjust;
  const Slots slots(memory, block, program, false);
  auto copy = [&](int sub) {
    const PARAMDESC* from = FindRow(TABLEDESC_PROGPLAY, kFirstToneAdjustId + sub);
    const PARAMDESC* to = FindRow(TABLEDESC_COMBITRKTADJ, sub);
    if (!from || !to) return;
    const int32_t raw = ReadRaw(program, SIZE_PROG, *from);
    const int32_t value = from->atype == ATYPE_TADJPCM ? ToneAdjustAssign(uint8_t(raw)) : raw;
    PutField(block, kTimbreSize - kTimbreToneAdjust, *to, value);
  };
  for (int i = 0; i < 16; ++i) {
    const int sub = i < 8 ? 3 * i : 24 + 2 * (i - 8);
    copy(sub);
    slots.Reset(i, true, false);
    const int assign = slots.AssignOf(i);
    if (i >= 8 || Disabled(assign) || TwoState(assign)) continue;
    copy(sub + 2);
    if (Meta(assign)) slots.At(i)[1] = 1;
  }
}

}  // namespace

uint8_t* TimbreProgram(SimMemory& memory, const TABLEDESC& timbres, uint8_t* timbre) {
  const PARAMDESC* row = FindRow(timbres, 0);
  const int program = row ? ReadRaw(timbre, kTimbreSize, *row) : -1;
  const int bank = program / 128, number = program % 128;
  CHUNK_REMOTESYNTH& image = memory.image;
  if (program < 0 || bank >= int(NUM_PROGBANKS + std::size(memory.presets.prog))) return nullptr;
  if (image.curState.b[0] == bank && image.curState.b[1] == number) return image.progEdit.b;
  return bank < int(NUM_PROGBANKS) ? image.prog[bank][number].b : memory.presets.prog[bank - NUM_PROGBANKS][number].b;
}

void ResetToneAdjust(SimMemory& memory) {
  Slots slots(memory);
  for (int i = 0; i < 16; ++i) {
    slots.Reset(i, false, true);
    const Absolute* a = i >= 8 ? AbsoluteOf(slots.AssignOf(i)) : nullptr;
    if (a) slots.PutTarget(*a, Value(slots.At(i) + 2));
  }
}

void FollowToneAdjust(SimMemory& memory, uint8_t mode, int32_t id) {
  if ((mode == 0 && id >= 0x1C00 && id < 0x2C00) || (mode == 4 && id >= 0x2B00 && id < 0x3B00))
    return FollowTimbreAssign(memory, mode, id);
  if ((mode == 0 && id >= 0x0C00 && id < 0x1C00) || (mode == 4 && id >= 0x0B00 && id < 0x1B00))
    return FollowTimbreProgram(memory, mode, id);
  Slots slots(memory);
  if (mode == 2 && id >= kFirstToneAdjustId && id <= kLastToneAdjustId) return FollowSlotChange(slots, id);
  if (mode != 3) return;
  // A parameter an absolute slot replaces: the first slot with that assign takes its value, or keeps it aside
  // while its switch is off.
  const Absolute* a = nullptr;
  for (const Absolute& candidate : kAbsolute)
    if (candidate.id == id && !a) a = &candidate;
  const int i = a ? slots.SlotOf(a->assign) : -1;
  if (i < 0) return;
  const int v = slots.Field(a->id) + a->zero;
  uint8_t* slot = slots.At(i);
  if (i < 8 && !TwoState(a->assign) && !slots.On(i)) {
    memory.toneAdjustAside[i] = int16_t(v);
    return;
  }
  if (i < 8 && TwoState(a->assign)) slot[1] = uint8_t(std::clamp(v, 0, 1));
  slots.PutSlotValue(i, a->assign, v);
}

}  // namespace zemra::sim
