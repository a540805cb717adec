/*
 * Answers stateless questions about tone-adjust slots: where a slot's rows sit, how an assign
 * behaves and is drawn, and which program parameter it replaces. Two tables drive most of it: the
 * slots' assign sub-ids, and the pairs of absolute assign and program id, which is searched in
 * both directions. The switch value buffer is the only mutable state and takes its own lock.
 */
#include "model/ToneAdjustUtil.h"

#include <algorithm>
#include <iterator>

namespace Q52230 {
namespace {

// Rows that leave out the third initializer get offset 0, so slot and target then hold the same
// number.
struct AbsoluteTarget {
  int assign;
  int pid;
  // The slot's value less the target's for one setting: the program keeps its voice count as 0..4
  // for 2..6 voices, while the slot (like the instrument's tone adjust) holds the count itself.
  int slotOffset = 0;
};

// Program-edit parameters that absolute assigns replace, ended by assign 0.
constexpr AbsoluteTarget s_akPCMProgAbsoluteValueTable[] = {
    {31, 0x0009}, {32, 0x0008, 2}, {33, 0x000A}, {34, 0x000B}, {36, 0x0001},
    {45, 0x0C01}, {65, 0x1C01}, {46, 0x0C05}, {66, 0x1C05}, {47, 0x0605}, {67, 0x1605},
    {48, 0x0400}, {68, 0x1400}, {49, 0x0500}, {69, 0x1500}, {50, 0x0C0B}, {70, 0x1C0B},
    {51, 0x0C0C}, {71, 0x1C0C}, {52, 0x0811}, {72, 0x1811}, {53, 0x0911}, {73, 0x1911},
    {54, 0x0812}, {74, 0x1812}, {55, 0x0912}, {75, 0x1912}, {56, 0x0616}, {76, 0x1616},
    {57, 0x0618}, {77, 0x1618}, {0, -1},
};

// The absolute assign's row, or null for assign 0 (which also ends the table) and relative assigns.
const AbsoluteTarget* FindAbsoluteTarget(int assign) {
  if (assign == 0) return nullptr;
  for (const AbsoluteTarget& t : s_akPCMProgAbsoluteValueTable)
    if (t.assign == assign) return &t;
  return nullptr;
}

// Assigns without a table row yield 0, which makes both conversions below pass their value through
// unchanged.
int SlotOffsetOf(int assign) {
  const AbsoluteTarget* t = FindAbsoluteTarget(assign);
  return t ? t->slotOffset : 0;
}

}  // namespace

// An out-of-range slot reads as 0, the same as a stored 0, so callers cannot tell the two apart.
int16_t CToneAdjustSwitchValueBuffer::Get(int slot) const {
  if (slot < 0 || slot >= kSlots) return 0;
  std::lock_guard<std::mutex> hold(lock);
  return values[slot];
}

// Out-of-range slots are ignored; the value is narrowed to 16 bits.
void CToneAdjustSwitchValueBuffer::Set(int slot, int value) {
  if (slot < 0 || slot >= kSlots) return;
  std::lock_guard<std::mutex> hold(lock);
  values[slot] = static_cast<int16_t>(value);
}

// The first eight slots take three sub-ids each, the last eight only two, hence the change of step
// at 24.
const int CToneAdjustUtil::sm_aiToneAdjustAssignSId[kSlots] = {0, 3, 6, 9, 12, 15, 18, 21,
                                                                24, 26, 28, 30, 32, 34, 36, 38};
CToneAdjustSwitchValueBuffer CToneAdjustUtil::sm_asProgSwitchValueBuffer;

int CToneAdjustUtil::GetAssignSId(int slot) {
  return slot >= 0 && slot < kSlots ? sm_aiToneAdjustAssignSId[slot] : -1;
}

// Takes any sub-id of a slot, not just its assign: 7 gives 7 / 3 = slot 2, and 27 gives (27 - 24)
// / 2 + 8 = slot 9. The range is not checked.
int CToneAdjustUtil::GetAssignIndexFromSubId(int subId) {
  return subId < kFirstKnobSubId ? subId / 3 : (subId - kFirstKnobSubId) / 2 + 8;
}

// Expects the assign's own sub-id: 21 leads to 23, 24 to 25. Another row's sub-id would land
// outside the value row.
int CToneAdjustUtil::GetValueSIdFromAssignSId(int subId) {
  return subId < kFirstKnobSubId ? subId + 2 : subId + 1;
}

// The result is the code GetAssignTypeStr turns into text; 0 covers the two disabled assigns and
// negative ones. The second argument has no effect.
int CToneAdjustUtil::GetAssignType(int assign, int) {
  if (assign == 0 || assign == 19) return 0;
  if (assign < 0) return 0;
  if (assign <= 34) {
    switch (assign) {
      case 25: case 29: case 31: case 32: case 33: case 34: return 1;
      default: return 2;
    }
  }
  if (assign <= 63) {
    switch (assign) {
      case 35: case 38: case 39: case 58: case 59: return 2;
      case 42: case 43: case 62: case 63: return 3;
      default: return 1;
    }
  }
  return 1;
}

const char* CToneAdjustUtil::GetAssignTypeStr(int type) {
  switch (type) {
    case 1: return "Abs";
    case 2: return "Rel";
    case 3: return "Meta";
    default: return "------";
  }
}

int CToneAdjustUtil::GetValueWidgetType(int, int assign) {
  if (assign == 0 || assign == 19) return 0;
  if (assign < 38) {
    switch (assign) {
      case 25: case 29: case 31: case 32: case 34: case 36: case 37: return 1;
      default: return 2;
    }
  }
  // From 38 on the layout repeats every 20 assigns, so both oscillators share one case: 41 and 61
  // both reduce to 3.
  switch ((assign - 38) % 20) {
    case 3: case 6: case 10: case 11: return 1;
    case 2: case 4: case 5: return 3;
    default: return 2;
  }
}

bool CToneAdjustUtil::IsDisableParam(int assign, int) { return assign == 0 || assign == 19; }

bool CToneAdjustUtil::IsTwoStateAssign(int assign, int) { return assign == kAssignUnison || assign == kAssignHold; }

int CToneAdjustUtil::GetAbsoluteAssignTargetSysExPId(int assign, int) {
  const AbsoluteTarget* t = FindAbsoluteTarget(assign);
  return t ? t->pid : -1;
}

// For assign 32 a target value of 3 becomes 5 in the slot. Nothing is clamped here.
int CToneAdjustUtil::SlotValueFromTarget(int assign, int targetValue) { return targetValue + SlotOffsetOf(assign); }

// Exact inverse of SlotValueFromTarget: for assign 32, slot value 5 goes back to 3.
int CToneAdjustUtil::TargetValueFromSlot(int assign, int slotValue) { return slotValue - SlotOffsetOf(assign); }

// Returns 0, the unassigned value, when no absolute assign replaces the parameter; -1 is the id of
// the table's end row, not a parameter.
int CToneAdjustUtil::GetAbsoluteAssignFromProgEditSysExPId(int pid, int) {
  if (pid == -1) return 0;
  for (const AbsoluteTarget& t : s_akPCMProgAbsoluteValueTable)
    if (t.pid == pid) return t.assign;
  return 0;
}

int CToneAdjustUtil::GetControlXPos(int slot) { return slot < 8 ? 239 : 591; }

// The double modulo keeps the row in 0..7 even for a negative slot. Slot 10 is row 2, giving 64 +
// 36 = 100.
int CToneAdjustUtil::GetControlYPos(int slot) { return 64 + 18 * (((slot % 8) + 8) % 8); }

// The low byte of the id must be a slot's assign sub-id and the high byte a block belonging to the
// mode: in program play 0x0103 passes, while 0x0104 fails because 4 is no assign row.
bool CToneAdjustUtil::IsToneAdjustAssignParameter(eMode mode, int pid) {
  const int sub = pid & 0xFF;
  if (std::find(std::begin(sm_aiToneAdjustAssignSId), std::end(sm_aiToneAdjustAssignSId), sub) ==
      std::end(sm_aiToneAdjustAssignSId))
    return false;
  if (pid < 0 || pid > 0xFFFF) return false;
  const int block = pid >> 8;
  switch (mode) {
    case eModeProgPlay: return block == 0x01;
    case eModeCombiPlay: return block >= 28 && block <= 43;
    case eModeMulti: return block >= 43 && block <= 58;
    default: return false;
  }
}

// Maps an oscillator's Select, Max and the assigns between them to its Select assign, which serves
// as the key of the group; -1 means the assign is in neither group.
int CToneAdjustUtil::SelectAssignOf(int assign) {
  if (assign >= kAssignOSC1Select && assign <= kAssignOSC1Max) return kAssignOSC1Select;
  if (assign >= kAssignOSC2Select && assign <= kAssignOSC2Max) return kAssignOSC2Select;
  return -1;
}

}  // namespace Q52230
