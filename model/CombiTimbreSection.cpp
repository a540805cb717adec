/*
 * Adds to the common timbre rules what depends on the combination around it. Init must run first,
 * because it stores the links through which controller assignments and global values are read.
 * Descriptors start from the base class and are then adjusted for the solo buffer, the channel
 * list and locked bank bytes. Program changes go through a hook that supplies both the old and the
 * new value.
 */
#include "model/CombiTimbreSection.h"

#include "model/CombiPlaySection.h"

namespace Q52230 {
namespace {

constexpr int kFirstSwitchAssign = 0x0106;
constexpr int kCombiColumn = 1;

}  // namespace

bool CCombiTimbreSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                   const void* init, ISection* tone, ISection* progEdit, CRTCSectionImpl* rtc,
                                   ISection* combi, int index, IStringConverter* channels) {
  CTimbreStdSectionImpl::Init(h, desc, m, base, d, n, init, progEdit, rtc, index);
  toneAdjust = tone;
  // A section of another type becomes null here, and GetSwitchControlChange then answers -1.
  combination = dynamic_cast<CCombiPlaySectionImpl*>(combi);
  channelConverter = channels;
  solo = 0;
  return true;
}

int CCombiTimbreSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  return PutParamIExWithProgramHook(pid, value, flags, source);
}

void CCombiTimbreSectionImpl::OnParamChangedForTimbreProgNum(int pid, int newValue, int oldValue, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  // Bits 0 to 7 pick out the program row, so the other rows stop after the base handling.
  if (Sub(pid) == timbre::kProgram) FollowProgramChange(newValue, oldValue, source);
}

void CCombiTimbreSectionImpl::OnParamChanged(int pid, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  OnStatusChangedForBankBytes(pid);
}

bool CCombiTimbreSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CTimbreStdSectionImpl::PrepareParamDesc(index, out)) return false;
  if (out->pid == -1) return true;
  // Solo has no byte in the record, so its row is pointed at the member, and the table's offset
  // must be cleared with it.
  if (out->flags & PFLAG_OWNBUFFER) {
    out->data = &solo;
    out->offset = 0;
  }
  const int k = Sub(out->pid);
  if (k == timbre::kChannel && channelConverter) out->converter = channelConverter;
  // The lock is added to the descriptor at each preparation, so it follows the current bank bytes.
  if (BankBytesLocked(k, kStatusEX2)) out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  return true;
}

void CCombiTimbreSectionImpl::OnReinitialized(SModeChangeInfo*) {
  FireOnSectionReinitialized();
  SetupControlChangeFilter(kTimbre0 + 0x100 * timbreIndex);
}

int CCombiTimbreSectionImpl::GetKnobControlChange(int knob) { return KnobControlChangeOf(combination, kCombiColumn, knob); }

int CCombiTimbreSectionImpl::GetSwitchControlChange(int sw) {
  if (!combination || sw < 0 || sw > 1) return -1;
  // Switch 0 reads its assignment from id 0x0106 and switch 1 from 0x0107.
  return GetSwitchCCNumFromAssign(combination->GetParamI(kFirstSwitchAssign + sw), sw);
}

int CCombiTimbreSectionImpl::GetGlobalParameter(int pid) { return ValueThrough(combination, pid); }

void CCombiTimbreSectionImpl::PutParamPropsChangedForTimbreParam(int pid) { PropsChangedThrough(combination, pid); }

}  // namespace Q52230
