#pragma once
// Static tables and rules of tone adjust: the sixteen slots of a program, combination timbre or
// multi track (eight switch slots of assign, switch and value, eight knob slots of assign and
// value), the kinds of the 78 assigns, the widgets a page shows for them and the program-edit
// parameters that absolute assigns replace.
#include <cstdint>
#include <mutex>

#include "model/ModelTypes.h"

namespace Q52230 {

// Per switch slot of the current program: the value the slot's absolute target takes while its
// switch is off. Edits write it on the main thread and received values on the MIDI thread, so
// every access takes the lock.
class CToneAdjustSwitchValueBuffer {
 public:
  static constexpr int kSlots = 16;
  int16_t Get(int slot) const;
  void Set(int slot, int value);  // slots outside 0..15 are ignored

 private:
  mutable std::mutex lock;
  int16_t values[kSlots] = {};
};

class CToneAdjustUtil {
 public:
  static constexpr int kSlots = 16;
  static constexpr int kFirstKnobSubId = 24;  // sub-ids below are switch slots
  static constexpr int kLastSubId = 39;

  // Assigns the rules name.
  enum : int {
    kAssignOff = 0,
    kAssignPitchEGSustain = 19,
    kAssignUnison = 31,
    kAssignHold = 36,
    kAssignOSC1Select = 40,
    kAssignOSC1Bank = 41,
    kAssignOSC1Min = 42,
    kAssignOSC1Max = 43,
    kAssignOSC2Select = 60,
    kAssignOSC2Bank = 61,
    kAssignOSC2Min = 62,
    kAssignOSC2Max = 63,
    kAssignCount = 78,
  };

  static const int sm_aiToneAdjustAssignSId[kSlots];
  static CToneAdjustSwitchValueBuffer sm_asProgSwitchValueBuffer;

  static int GetAssignSId(int slot);
  static int GetAssignIndexFromSubId(int subId);
  static int GetValueSIdFromAssignSId(int subId);
  static bool IsSwitchSlot(int subId) { return subId >= 0 && subId < kFirstKnobSubId; }

  // 0 none, 1 Abs, 2 Rel, 3 Meta. The mode arguments are not used.
  static int GetAssignType(int assign, int mode = 0);
  static const char* GetAssignTypeStr(int type);
  // 0 none, 1 list, 2 knob, 3 multisample or drum-kit selector.
  static int GetValueWidgetType(int unused, int assign);
  static bool IsDisableParam(int assign, int mode = 0);
  static bool IsTwoStateAssign(int assign, int mode = 0);
  static int GetAbsoluteAssignTargetSysExPId(int assign, int mode = 0);
  static int GetAbsoluteAssignFromProgEditSysExPId(int pid, int mode = 0);
  // An absolute assign's slot value for its target's value in the program, and back; they differ
  // where the two keep the same setting in different units (the voice count).
  static int SlotValueFromTarget(int assign, int targetValue);
  static int TargetValueFromSlot(int assign, int slotValue);
  static int GetControlXPos(int slot);
  static int GetControlYPos(int slot);
  // Whether the id is a slot's assign in the tone-adjust blocks of a mode.
  static bool IsToneAdjustAssignParameter(eMode mode, int pid);

  // Helpers of the multisample assigns: the select assign (40 or 60) of an assign of that
  // oscillator's group (Select, MS Bank, Min #, Max #), or -1; its oscillator 0 or 1.
  static int SelectAssignOf(int assign);
  static int OscOfSelectAssign(int selectAssign) { return selectAssign == kAssignOSC2Select ? 1 : 0; }
};

}  // namespace Q52230
