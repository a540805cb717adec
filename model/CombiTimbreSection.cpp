#include "model/CombiTimbreSection.h"

#include "model/CombiPlaySection.h"

namespace Q52230 {
namespace {

constexpr int kFirstSwitchAssign = 0x0106;
constexpr int kCombiColumn = 1;

}  // namespace

void LoadProgramEQ(ISection& section, int base, const CHUNK_PROG& program, eChgSource source) {
  const uint8_t* eq = program.GetTrackEQ();
  const int values[6] = {eq[0] & 0x7F, eq[0] >> 7, eq[2], static_cast<int8_t>(eq[3]), static_cast<int8_t>(eq[4]),
                         static_cast<int8_t>(eq[5])};
  for (int i = 0; i < 6; ++i) section.PutParamIEx(base + timbre::kFirstEq + i, values[i], PUTFLAG_NOTIFY, source);
}

bool CCombiTimbreSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                   const void* init, ISection* tone, ISection* progEdit, CRTCSectionImpl* rtc,
                                   ISection* combi, int index, IStringConverter* channels) {
  CTimbreStdSectionImpl::Init(h, desc, m, base, d, n, init, progEdit, rtc, index);
  toneAdjust = tone;
  combination = dynamic_cast<CCombiPlaySectionImpl*>(combi);
  channelConverter = channels;
  solo = 0;
  return true;
}

int CCombiTimbreSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  if ((pid & 0x7F) != timbre::kProgram) return CTimbreStdSectionImpl::PutParamIEx(pid, value, flags, source);
  const int old = GetParamI_AvoidToCallISectionsPrepareParamDesc(pid);
  const int result = CTimbreStdSectionImpl::PutParamIEx(pid, value, flags & ~PUTFLAG_NOTIFY, source);
  if (flags & PUTFLAG_NOTIFY)
    OnParamChangedForTimbreProgNum(pid, GetParamI_AvoidToCallISectionsPrepareParamDesc(pid), old, source);
  return result;
}

void CCombiTimbreSectionImpl::OnParamChangedForTimbreProgNum(int pid, int newValue, int, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  const int block = pid & 0xFF00;
  if ((pid & 0xFF) != timbre::kProgram || block < kTimbre0 || block > kTimbre0 + 0x0F00) return;
  if (GetParamI(Pid(timbre::kEqFollowsProgram)) == 0) return;
  if (const CHUNK_PROG* program = GetChunkProg(newValue)) LoadProgramEQ(*this, block, *program, source);
}

void CCombiTimbreSectionImpl::OnParamChanged(int pid, eChgSource source) {
  CTimbreStdSectionImpl::OnParamChanged(pid, source);
  if (Sub(pid) == timbre::kStatus) {
    FireOnSectionParamPropsChanged(Pid(timbre::kBankMsb));
    FireOnSectionParamPropsChanged(Pid(timbre::kBankLsb));
  }
}

bool CCombiTimbreSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CTimbreStdSectionImpl::PrepareParamDesc(index, out)) return false;
  if (out->pid == -1) return true;
  if (out->flags & PFLAG_OWNBUFFER) {
    out->data = &solo;
    out->offset = 0;
  }
  const int k = Sub(out->pid);
  if (k == timbre::kChannel && channelConverter) out->converter = channelConverter;
  if ((k == timbre::kBankMsb || k == timbre::kBankLsb) && GetParamI(Pid(timbre::kStatus)) != kStatusEX2)
    out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  return true;
}

void CCombiTimbreSectionImpl::OnReinitialized(SModeChangeInfo*) {
  FireOnSectionReinitialized();
  SetupControlChangeFilter(kTimbre0 + 0x100 * timbreIndex);
}

int CCombiTimbreSectionImpl::GetKnobControlChange(int knob) { return KnobControlChangeOf(combination, kCombiColumn, knob); }

int CCombiTimbreSectionImpl::GetSwitchControlChange(int sw) {
  if (!combination || sw < 0 || sw > 1) return -1;
  return GetSwitchCCNumFromAssign(combination->GetParamI(kFirstSwitchAssign + sw), sw);
}

int CCombiTimbreSectionImpl::GetGlobalParameter(int pid) { return ValueThrough(combination, pid); }

void CCombiTimbreSectionImpl::PutParamPropsChangedForTimbreParam(int pid) { PropsChangedThrough(combination, pid); }

}  // namespace Q52230
