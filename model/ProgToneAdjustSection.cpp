/*
 * Mirrors tone-adjust changes into the program edit section and replays the slot values to the
 * instrument. Integer puts are handed to PutToneAdjustParam, and OnParamChangedForToneAdjust sorts
 * a change by the slot row it hit before UpdateAbsoluteValue passes it on. Switch slots need extra
 * care, because the value that counts depends on their on/off row.
 */
#include "model/ProgToneAdjustSection.h"

#include "platform/XThread.h"

namespace Q52230 {
namespace {
using U = CToneAdjustUtil;
}  // namespace

bool CProgToneAdjustSectionImpl::Init(IHostProxy* h, const TABLEDESC& t, eMode m, int base, void* d, unsigned n,
                                      const void* initial, ISection* edit) {
  CToneAdjustSectionImpl::Init(h, t, m, base, d, n, initial);
  initialising = false;
  progEdit = edit;
  return true;
}

int CProgToneAdjustSectionImpl::GetOSCMode() const {
  // A null progEdit fails this cast as well and ends at 0 below.
  if (auto* sound = dynamic_cast<ISoundSection*>(progEdit)) return sound->GetOSCMode();
  return progEdit ? progEdit->GetOSCMode() : 0;
}

int CProgToneAdjustSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  return PutToneAdjustParam(pid, value, flags, source);
}

void CProgToneAdjustSectionImpl::OnParamChangedForToneAdjust(int pid, int newValue, int oldValue, eChgSource source) {
  OnParamChanged(pid, source);
  SlotOfParam at;
  if (!FindSlotOfParam(pid, &at)) return;
  const bool switchSlot = U::IsSwitchSlot(at.subId);
  if (at.subId == at.assignSub) {
    OnToneAdjustAssignChanged(pid, oldValue);
  } else if (switchSlot && at.subId == at.assignSub + 1) {
    UpdateAbsoluteValueForSwitchOnOff(pid, at.slot, newValue, at.assign);
    UpdateRelatedParams(pid, at.assign);
  } else if (switchSlot) {
    // A switch slot's value reaches the program only while its switch is on. With the switch off,
    // a two-state assign just has its related rows refreshed.
    if (RawAt(at.assignSub + 1) == 1) {
      UpdateAbsoluteValue(newValue, at.assign);
      UpdateRelatedParams(pid, at.assign);
    } else if (U::IsTwoStateAssign(at.assign)) {
      UpdateRelatedParams(pid, at.assign);
    }
  } else {
    UpdateAbsoluteValue(newValue, at.assign);
    UpdateRelatedParams(pid, at.assign);
  }
}

void CProgToneAdjustSectionImpl::UpdateAbsoluteValue(int value, int assign) {
  const int target = U::GetAbsoluteAssignTargetSysExPId(assign);
  // An assign without an absolute target gives -1, and nothing is mirrored for it.
  if (target == -1 || !progEdit) return;
  // The instrument applies tone adjust itself: written past read-only and notified, not sent.
  if (ISection* owner = ProgEditSectionOf(target))
    owner->PutParamIEx(target, U::TargetValueFromSlot(assign, value), 0x80FD, eChgEdit);
}

void CProgToneAdjustSectionImpl::UpdateAbsoluteValueForSwitchOnOff(int, int slot, int switchValue, int assign) {
  if (initialising) return;
  // A two-state assign takes the switch position itself as its value. For others, on takes the
  // slot's value row and off the number kept aside: with 90 in the row and 40 aside, on writes 90
  // and off writes 40.
  int value = switchValue;
  if (!U::IsTwoStateAssign(assign))
    value = switchValue == 1 ? RawAt(U::GetAssignSId(slot) + 2) : U::sm_asProgSwitchValueBuffer.Get(slot);
  UpdateAbsoluteValue(value, assign);
}

void CProgToneAdjustSectionImpl::InitToneAdjust() {
  // While this is set, UpdateAbsoluteValueForSwitchOnOff writes nothing, so resetting the switches
  // cannot alter the program edit section.
  initialising = true;
  for (int slot = 0; slot < U::kSlots; ++slot)
    ResetToneAdjsutValue(GetToneAdjustSysExPId(U::GetAssignSId(slot)), AssignOfSlot(slot), PUTFLAG_NOTIFY, false,
                         true);
  initialising = false;
}

void CProgToneAdjustSectionImpl::SendToneAdjustValues() {
  IRemoteMIDI* link = host && mode != eModeNoSend ? host->GetRemoteMidi() : nullptr;
  if (!link) return;
  // The bounds go last, Max # before Min # before Select, so that the instrument never limits a
  // select by the previous program's bounds.
  static constexpr int kBoundedOrder[] = {U::kAssignOSC1Max, U::kAssignOSC1Min, U::kAssignOSC1Select,
                                          U::kAssignOSC2Max, U::kAssignOSC2Min, U::kAssignOSC2Select};
  bool bounded[U::kSlots] = {};
  for (int assign : kBoundedOrder)
    if (int slot = GetToneAdjustAssignedIndex(assign); slot >= 0) bounded[slot] = true;
  int values[U::kSlots] = {};
  auto send = [&](int slot) {
    const int valueSub = U::GetValueSIdFromAssignSId(U::GetAssignSId(slot));
    link->SendParamChange(static_cast<unsigned char>(mode), GetToneAdjustSysExPId(valueSub), values[slot]);
  };
  for (int slot = 0; slot < U::kSlots; ++slot) {
    // The values are read before the first pause, so an edit made while the bounded slots wait
    // does not change what they send.
    values[slot] = RawAt(U::GetValueSIdFromAssignSId(U::GetAssignSId(slot)));
    if (!bounded[slot]) send(slot);
  }
  for (int assign : kBoundedOrder) {
    const int slot = GetToneAdjustAssignedIndex(assign);
    if (slot < 0) continue;
    // The pause also precedes the first bounded slot, setting it apart from the unbounded ones.
    // Six assigned slots block the caller for 1.2 seconds.
    SleepCurrentThread(kResendPauseMs);
    send(slot);
  }
}

}  // namespace Q52230
