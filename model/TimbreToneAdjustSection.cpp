/*
 * Evaluates a timbre's tone adjust against the program that timbre plays. A write goes through the
 * shared put, which reports back to the change hook here; the hook resets the slot after a new
 * assign or refreshes the limits that depend on the value. Reset values and oscillator banks are
 * worked out on a copy of the program record, held under the state lock while the base class rules
 * run. When the timbre's program changes, the sound's load switch decides whether the new
 * program's assigns are copied into this block.
 */
#include "model/TimbreToneAdjustSection.h"

#include "model/Tables.h"
#include "model/TimbreStdSection.h"
#include "model/ToneAdjustUtil.h"

namespace Q52230 {
namespace {

using U = CToneAdjustUtil;
constexpr int kProgToneAdjust = 0x0100;  // the program play section's tone adjust
// Assigns whose switch starts "On" when a program's tone adjust is taken over.
bool SwitchStartsOn(int assign) { return assign == 42 || assign == 43 || assign == 62 || assign == 63; }

// A program play parameter read from a program record through the table's own row.
int ProgramPlayValue(const CHUNK_PROG& record, int pid, uint8_t pmid) {
  // A pid without a row, or a row without an integer accessor, reads as 0.
  const CParamTable* table = CParamTable::GetInstance(TABLEDESC_PROGPLAY, pmid);
  const int row = table->PIDToIndex(pid);
  const PARAMDESC* d = row >= 0 ? table->GetAt(static_cast<uint32_t>(row)) : nullptr;
  const IAccessorI* field = d ? sectiondetail::IntAccessor(*d) : nullptr;
  return field ? field->Get(record.b, d->offset) : 0;
}

}  // namespace

void CProgramRecordView::Init(IHostProxy* h) {
  // The section reads straight from the oscillator bytes inside `record`, so overwriting `record`
  // in place is enough to show another program; no second Init is needed.
  CSectionImplBaseT::Init(h, TABLEDESC_PROGEDITPCM, eModeNoSend, 0, record.b + OFS_PROG_OSC, SIZE_PROG_OSC, nullptr);
}

bool CTimbreToneAdjustSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                        const void* init, int timbreIndex, CHUNK_REMOTESYNTH*, ISection* owner,
                                        ISection* timbre, ISection*, ISection*) {
  CToneAdjustSectionImpl::Init(h, desc, m, base, d, n, init);
  index = timbreIndex;
  sound = owner;
  // Stays null when `timbre` is of another class; then no program record is found and the
  // oscillator mode is 0.
  timbreSection = dynamic_cast<CTimbreStdSectionImpl*>(timbre);
  view.Init(h);
  return true;
}

const CHUNK_PROG* CTimbreToneAdjustSectionImpl::ProgramRecord(int program) const {
  return timbreSection ? timbreSection->GetChunkProg(program) : nullptr;
}

int CTimbreToneAdjustSectionImpl::TimbreProgram() const {
  if (!timbreSection) return -1;
  return timbreSection->GetParamI_AvoidToCallISectionsPrepareParamDesc(timbreSection->Pid(timbre::kProgram));
}

int CTimbreToneAdjustSectionImpl::GetOSCMode() const {
  const CHUNK_PROG* record = ProgramRecord(TimbreProgram());
  return record ? record->GetOSCMode() : 0;
}

template <typename F>
int CTimbreToneAdjustSectionImpl::WithTimbreProgram(F f) const {
  // The lock is held while f runs, so the copy can't be replaced under it. Calls nest:
  // GetResetValue for a bank assign calls GetProgOscBank, which comes back here. The inner call
  // must reuse the copy, since clearing `viewHeld` there would take the view from the outer one.
  // Without a record f runs with no program section and gets the defaults.
  CLumAutoLock hold(StateLock());
  if (viewHeld) return f();
  const CHUNK_PROG* record = ProgramRecord(TimbreProgram());
  if (!record) return f();
  view.record = *record;
  viewHeld = true;
  const int result = f();
  viewHeld = false;
  return result;
}

ISection* CTimbreToneAdjustSectionImpl::GetProgEditSection() const {
  CLumAutoLock hold(StateLock());
  return viewHeld ? &view : nullptr;
}

int CTimbreToneAdjustSectionImpl::GetProgOscBank(int osc) const {
  return WithTimbreProgram([&] { return CToneAdjustSectionImpl::GetProgOscBank(osc); });
}

int CTimbreToneAdjustSectionImpl::GetResetValue(int assign) {
  return WithTimbreProgram([&] { return CToneAdjustSectionImpl::GetResetValue(assign); });
}

int CTimbreToneAdjustSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  return PutToneAdjustParam(pid, value, flags, source);
}

void CTimbreToneAdjustSectionImpl::OnParamChangedForToneAdjust(int pid, int, int oldValue, eChgSource source) {
  OnParamChanged(pid, source);
  SlotOfParam at;
  if (!FindSlotOfParam(pid, &at)) return;
  // A new assign resets its slot. A switch slot's value affects the limits of other rows while its
  // switch is on, so with the switch off a value change needs no refresh, two-state assigns
  // excepted.
  if (at.subId == at.assignSub)
    OnToneAdjustAssignChanged(pid, oldValue);
  else if (!U::IsSwitchSlot(at.subId) || at.subId == at.assignSub + 1)
    UpdateRelatedParams(pid, at.assign);
  else if (RawAt(at.assignSub + 1) == 1 || U::IsTwoStateAssign(at.assign, GetOSCMode()))
    UpdateRelatedParams(pid, at.assign);
}

void CTimbreToneAdjustSectionImpl::OnTimbreProgChanged(int newProgram, int) {
  if (sound && sound->GetParamI(loadSwitch) != 0) LoadProgToneAdjust(newProgram);
}

void CTimbreToneAdjustSectionImpl::LoadProgToneAdjust(int program) {
  const CHUNK_PROG* found = ProgramRecord(program);
  if (!found) return;
  const CHUNK_PROG record = *found;  // a dump may rewrite the edit buffer meanwhile
  const uint8_t pmid = host ? host->GetPMID() : 0;
  for (int slot = 0; slot < U::kSlots; ++slot) {
    // The assign goes first: its notification resets the slot's value and switch, which would wipe
    // out values written earlier. Sub-id 3 of timbre 1 in a combination is read from 0x0103 and
    // written to 0x1D03.
    const int sid = U::GetAssignSId(slot);
    PutParamIEx(GetToneAdjustSysExPId(sid), ProgramPlayValue(record, kProgToneAdjust + sid, pmid), PUTFLAG_NOTIFY,
                eChgEdit);
    if (!U::IsSwitchSlot(sid)) continue;  // a knob's value follows its new assign
    const int assign = AssignOfSlot(slot);
    const int valuePid = GetToneAdjustSysExPId(sid + 2);
    const int value = ProgramPlayValue(record, kProgToneAdjust + sid + 2, pmid);
    // A bank or sample value is taken as the program stores it: the write a page makes takes a list
    // position and limits it by bounds that the slots still to come may change.
    if (U::SelectAssignOf(assign) >= 0) PutRawAndNotify(valuePid, value, eChgEdit);
    else PutParamIEx(valuePid, value, PUTFLAG_NOTIFY, eChgEdit);
    // The reset after the assign left this switch off, and a switch slot that is off doesn't count
    // as a limit.
    if (SwitchStartsOn(assign)) PutParamIEx(GetToneAdjustSysExPId(sid + 1), 1, PUTFLAG_NOTIFY, eChgEdit);
  }
}

}  // namespace Q52230
