/*
 * Fits the common timbre rules to the tracks of Multi mode. A track asks its owning multi section
 * for controller assignments and global values, and adds read-only flags to descriptors as they
 * are requested. The extension class derives from the track but calls the timbre base directly,
 * which leaves out the track's locks, program following and controller filter.
 */
#include "model/MultiTrackSection.h"

#include "model/MultiSection.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

// Id of the first switch's assignment in the multi section; the second switch has the next id.
constexpr int kFirstSwitchAssign = 0x0003;
constexpr int kMultiColumn = 2;
constexpr int kFilterLast = 0x27;
constexpr int kWaveformSysEx = 0x42;

// Edited only while no song plays.
bool LockedWhileSongRuns(int k) {
  // Takes the id within the track, so one test serves all sixteen; the filter range includes its
  // last id.
  return k == timbre::kStatus || k == timbre::kChannel || (k >= timbre::kFirstFilter && k <= kFilterLast) ||
         k == kWaveformSysEx;
}

}  // namespace

bool CMultiTrackSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                  const void* init, ISection* tone, ISection* progEdit, CRTCSectionImpl* rtc,
                                  ISection* owner, int index) {
  CTimbreStdSectionImpl::Init(h, desc, m, base, d, n, init, progEdit, rtc, index);
  // Only stored here: the multi section initialises this tone adjust after the track, so it must
  // not be used yet.
  toneAdjust = tone;
  multi = dynamic_cast<CMultiSectionImpl*>(owner);
  return true;
}

int CMultiTrackSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  return PutParamIExWithProgramHook(pid, value, flags, source);
}

void CMultiTrackSectionImpl::OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source) {
  // Calls the timbre base, not this class's OnParamChanged, so the bank byte check there is not
  // made on this path.
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  if (Sub(pid) == timbre::kProgram) FollowProgramChange(newValue, oldValue, source);
}

void CMultiTrackSectionImpl::OnParamChanged(int pid, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  OnStatusChangedForBankBytes(pid);
}

bool CMultiTrackSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CTimbreStdSectionImpl::PrepareParamDesc(index, out)) return false;
  // Layout rows have no id to test and are returned as they are.
  if (out->pid == -1) return true;
  const int k = Sub(out->pid);
  auto* synth = dynamic_cast<IRemoteSynth*>(host);
  // Asked afresh for each descriptor, so the lock follows the song's start and stop; the flags go
  // into the caller's copy, not the shared table.
  if (LockedWhileSongRuns(k) && synth && synth->GetSongRunning()) out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  if (BankBytesLocked(k, kStatusEX2)) out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  return true;
}

void CMultiTrackSectionImpl::OnReinitialized(SModeChangeInfo*) {
  FireOnSectionReinitialized();
  // The filter is set up for the track's own id block, such as 0x0E00 for track 3.
  SetupControlChangeFilter(kTrack0 + 0x100 * timbreIndex);
}

int CMultiTrackSectionImpl::GetKnobControlChange(int knob) { return KnobControlChangeOf(multi, kMultiColumn, knob); }

int CMultiTrackSectionImpl::GetSwitchControlChange(int sw) {
  // There are two switches; any other number, or a missing owner, gives -1.
  if (!multi || sw < 0 || sw > 1) return -1;
  return GetSwitchCCNumFromAssign(multi->GetParamI(kFirstSwitchAssign + sw), sw);
}

int CMultiTrackSectionImpl::GetGlobalParameter(int pid) { return ValueThrough(multi, pid); }

void CMultiTrackSectionImpl::PutParamPropsChangedForTimbreParam(int pid) { PropsChangedThrough(multi, pid); }

// ---- Extension ---------------------------------------------------------------------------------------

bool CMultiTrackSectionEXTImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                     const void* init, ISection* progEdit, CRTCSectionImpl* rtc, ISection* owner,
                                     int index) {
  // Skips the track's Init, so no tone adjust section is attached.
  CTimbreStdSectionImpl::Init(h, desc, m, base, d, n, init, progEdit, rtc, index);
  multi = dynamic_cast<CMultiSectionImpl*>(owner);
  return true;
}

int CMultiTrackSectionEXTImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  // Goes round the program hook the track uses, since the byte holds switches and no program
  // number.
  return CTimbreStdSectionImpl::PutParamIEx(pid, value, flags, source);
}

void CMultiTrackSectionEXTImpl::OnParamChangedForTimbreProgNum(int pid, int, int, eChgSource source) {
  // The old and new values are ignored: there is no program change to follow.
  OnParamChanged(pid, source);
}

void CMultiTrackSectionEXTImpl::OnParamChanged(int pid, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
}

bool CMultiTrackSectionEXTImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  // Neither the song lock nor the bank byte lock applies to the extension byte.
  return CTimbreStdSectionImpl::PrepareParamDesc(index, out);
}

void CMultiTrackSectionEXTImpl::OnReinitialized(SModeChangeInfo*) { FireOnSectionReinitialized(); }

}  // namespace Q52230
