/*
 * Implements what timbres have in common: parameter access that depends on the timbre's program,
 * parameter exchange with the instrument, and a filter for control changes. Received values are
 * written straight into the record and then reported through OnParamChanged, which notifies
 * listeners and, for filter rows, rebuilds ccMask; IsEnableControlChange only reads that mask. A
 * new program number takes a separate path, OnParamChangedForTimbreProgNum, which also gets the
 * old number. Program data comes from the edit buffer while that program is the current one,
 * otherwise from storage.
 */
#include "model/TimbreStdSection.h"

#include <cstring>
#include <string>

#include "model/FXBus.h"
#include "model/InitChunks.h"
#include "model/RTCSection.h"
#include "model/StringUtils.h"
#include "model/Tables.h"
#include "model/TimbreToneAdjustSection.h"
#include "model/XEUtils.h"

namespace Q52230 {
namespace rtcknob {

const uint8_t RTCKNOBTABLE_PAGEA_CC[4] = {74, 71, 79, 72};
const int RTCKNOBTABLE_PAGEB_ASSIGNPID[4][3] = {
    {0x000C, 0x010C, 0x0009}, {0x000D, 0x010D, 0x000A}, {0x000E, 0x010E, 0x000B}, {0x000F, 0x010F, 0x000C}};

// Maps an assignment number to a controller: 0 to 28 come from head, 29 to 124 give CC 0 to 95,
// and 125 to 142 give CC 102 to 119. Assignment 30 is thus CC 1 and 125 is CC 102.
const std::array<uint8_t, 144> RTCKNOBTABLE_PAGEB_CC = [] {
  std::array<uint8_t, 144> t{};
  const uint8_t head[29] = {255, 17, 19, 20, 21, 254, 5,  7,  8,  10, 11, 12, 13, 74, 71,
                            79,  73, 75, 70, 72, 76,  77, 78, 80, 81, 82, 83, 93, 91};
  for (int i = 0; i < 29; ++i) t[i] = head[i];
  for (int i = 29; i <= 124; ++i) t[i] = static_cast<uint8_t>(i - 29);
  for (int i = 125; i <= 142; ++i) t[i] = static_cast<uint8_t>(i - 125 + 102);
  t[143] = 0;
  return t;
}();

int PageBController(int assignment) {
  if (assignment < 0 || assignment > kLastAssign) return kNone;
  return RTCKNOBTABLE_PAGEB_CC[static_cast<size_t>(assignment)];
}

}  // namespace rtcknob

namespace {

using namespace timbre;

constexpr int kFootSwitchAssign = static_cast<int>(0x8000010Bu);
constexpr int kFootPedalAssign = static_cast<int>(0x8000010Cu);
// Kit numbers of oscillators 1 and 2 in the program's oscillator part.
constexpr int kKitIds[2] = {0x0302, 0x1302};
constexpr int kFirstPresetKit = 48;

bool Ro(const PARAMDESC& d) { return sectiondetail::IsReadOnly(d); }
void SetRo(PARAMDESC* d) { d->flags |= PFLAG_READONLY | PFLAG_READONLY2; }

// The controller that a foot controller's assignment names in its list ("Foot SW (CC#82)");
// -1 for entries without one (Off, Master Volume, Program Up ...).
int FootController(uint8_t pmid, int globalId, int assign) {
  // The assignment is the line number within the row's list format, after the part for this pmid
  // has been extracted.
  if (assign < 0) return -1;
  const CParamTable* table = CParamTable::GetInstance(TABLEDESC_GLOBAL, pmid);
  const int index = table->PIDToIndex(globalId);
  const PARAMDESC* row = index >= 0 ? table->GetAt(static_cast<uint32_t>(index)) : nullptr;
  if (!row) return -1;
  const std::string item = extractsubstring(CParamTable::extractformatforpmid(row->format, pmid).c_str(),
                                            static_cast<unsigned>(assign), '\n');
  const size_t at = item.find("(CC#");
  if (at == std::string::npos) return -1;
  // One leading zero is skipped because parseleadingint would read it as octal: "(CC#08)" must
  // give 8, not 0. The number ends at the closing bracket.
  const int cc = parseleadingint(item.c_str() + at + 4 + (item[at + 4] == '0' ? 1 : 0));
  return cc >= 0 && cc <= 127 ? cc : -1;
}

// Four words hold one bit per controller: CC 74 is bit 10 of word 2.
void SetBit(std::array<uint32_t, 4>& bits, int cc, bool on) {
  const uint32_t bit = 1u << (cc & 31);
  if (on) bits[static_cast<size_t>(cc) >> 5] |= bit;
  else bits[static_cast<size_t>(cc) >> 5] &= ~bit;
}

}  // namespace

bool CTimbreStdSectionImpl::Init(IHostProxy* h, const TABLEDESC& desc, eMode m, int base, void* d, unsigned n,
                                 const void* init, ISection* progEdit, CRTCSectionImpl* rtc, int index) {
  Base::Init(h, desc, m, base, d, n, init);
  rtcSection = rtc;
  timbreIndex = index;
  progEditSection = progEdit;
  return true;
}

// A stored bus select of 0 is reported as 1 unless the timbre's program has oscillator mode 2 or
// 3, the modes that use drum kits. The record itself is not changed.
int CTimbreStdSectionImpl::GetParamI(int pid) const {
  const int value = Base::GetParamI(pid);
  if (Sub(pid) != kBusSelect || value != 0) return value;
  const int osc = GetCurTimbreProgOscMode(pid);
  return osc == 2 || osc == 3 ? 0 : 1;
}

// Does nothing at this level. Changes of the program number arrive here instead of in
// OnParamChanged.
void CTimbreStdSectionImpl::OnParamChangedForTimbreProgNum(int, int, int, eChgSource) {}

void CTimbreStdSectionImpl::OnReinitialized(SModeChangeInfo*) { FireOnSectionReinitialized(); }

void CTimbreStdSectionImpl::OnParamChanged(int pid, eChgSource) {
  FireOnSectionParamChanged(pid);
  const int k = Sub(pid);
  // PrepareParamDesc derives the read-only state of these rows from the bus, so their properties
  // change along with it; the same goes for the tempo sync rows below.
  if (k == kBusSelect) {
    for (int p = kFxCtrlBus; p <= kLastKitPatch; ++p) FireOnSectionParamPropsChanged(Pid(p));
  } else if (k >= kFirstFilter && k <= kOtherCC) {
    SetupControlChangeFilter(pid);
  } else if (k == kChannel) {
    if (rtcSection) rtcSection->ResetStat(1);
  } else if (k == kTempoSync) {
    for (int p : {kDelay, kBaseNote, kNoteTimes}) FireOnSectionParamPropsChanged(Pid(p));
  }
}

// Adds to the base description the read-only flags that depend on other parameters of the same
// timbre. Whenever a dependency is added here, OnParamChanged must announce the affected rows too.
bool CTimbreStdSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  if (out->pid == -1) return true;
  const int k = Sub(out->pid);
  if (k < kDelay || k > kLastKitPatch) return true;
  if (k == kDelay) {
    // With tempo sync on, the delay is locked; with it off, the base note and its multiplier are
    // locked instead.
    if (GetParamI(Pid(kTempoSync)) == 1) SetRo(out);
  } else if (k == kBaseNote || k == kNoteTimes) {
    if (GetParamI(Pid(kTempoSync)) == 0) SetRo(out);
  } else if (k >= kFxCtrlBus) {
    // Read through GetParamI, so 0 remains only for programs with drum kits. Bus 0 locks the FX
    // control bus, buses 2 to 6 lock the two sends, and a kit patch stays open only on bus 0 with
    // at least one key routed to it.
    const int bus = GetParamI(Pid(kBusSelect));
    if (k == kFxCtrlBus) {
      if (bus == 0) SetRo(out);
    } else if (k == kSend1 || k == kSend2) {
      if (bus >= 2 && bus <= 6) SetRo(out);
    } else if (bus != 0 || !IsDrumKitPatchFree(k - kFirstKitPatch + 1)) {
      SetRo(out);
    }
  }
  return true;
}

// The drum-kit test: a patch applies when a key of the timbre program's kit(s) routes to its IFX.
// The kit numbers are read from the program's own record with the oscillator rows' accessors, so
// the shared program edit buffer is never swapped (dumps write it from the receive thread).
bool CTimbreStdSectionImpl::IsDrumKitPatchFree(int patch) const {
  eBankID bank;
  int number = 0;
  if (!XEUtils::Int2BankProg(GetParamI(Pid(kProgram)), &bank, &number, eModeProgPlay)) return false;
  const int osc = GetProgOscMode(bank, number);
  if (osc != 2 && osc != 3) return false;
  const CHUNK_PROG* record = GetChunkProg(GetParamI(Pid(kProgram)));
  CHUNK_REMOTESYNTH* image = host ? host->GetRawChunk() : nullptr;
  if (!record || !image) return false;
  const CParamTable* oscTable = CParamTable::GetInstance(TABLEDESC_PROGEDITPCM, host->GetPMID());
  // Mode 3 uses a kit on both oscillators, mode 2 only on the first.
  for (int o = 0; o < (osc == 3 ? 2 : 1); ++o) {
    const int index = oscTable->PIDToIndex(kKitIds[o]);
    const PARAMDESC* row = index >= 0 ? oscTable->GetAt(static_cast<uint32_t>(index)) : nullptr;
    if (!row) continue;
    // A reader of our own: the row's shared accessor reads kits only while the oscillator page says so.
    CAcccessorU16LSampleNumWithDKIT kits(host->GetPMID(), row->firstBit, row->lastBit);
    kits.SetDKITSelectMode(true);
    const int kit = kits.GetRaw(record->b + OFS_PROG_OSC, row->offset);
    const CHUNK_DRUMKIT* drumkit = nullptr;
    // The kits in the image are tried first. Other numbers from 48 on count into the preset kits,
    // so 50 would be preset index 2; a number in neither range skips this oscillator.
    if (kit >= 0 && static_cast<uint32_t>(kit) < NUM_DRUMKITS) drumkit = &image->drumkit[kit];
    else if (kit >= kFirstPresetKit && kit < kFirstPresetKit + static_cast<int>(NUM_PRESET_DRUMKITS))
      drumkit = &VINITCHUNK_DRUMKIT_Q52230[kit - kFirstPresetKit];
    if (!drumkit) continue;
    for (int key = 0; key < 128; ++key)
      if (drumkit->GetBusSelect(key) == patch) return true;
  }
  return false;
}

// Sends the raw stored value rather than what GetParamI reports, with bus numbers converted to the
// instrument's form. Rows with a negative pid or without an integer accessor are not sent.
void CTimbreStdSectionImpl::SendMIDIParam(const PARAMDESC& d) {
  if (mode == eModeNoSend || !host || d.pid < 0) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  const int raw = FXBusToInstrument(d.flags, field->GetRaw(d.data, d.offset));
  if (IRemoteMIDI* link = host->GetRemoteMidi()) link->SendParamChange(static_cast<unsigned char>(mode), d.pid, raw);
}

// Writes a received value directly into the record, without going through PutParamIEx. Unknown and
// read-only rows are ignored.
void CTimbreStdSectionImpl::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  PARAMDESC d;
  if (!GetParamDesc(pid, &d) || Ro(d)) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  if ((pid & 0x7F) == kProgram) {
    // The old number must be fetched before PutRaw overwrites it. The program value is stored
    // without the bus conversion used for other rows.
    const int old = GetParamI_AvoidToCallISectionsPrepareParamDesc(pid);
    field->PutRaw(d.data, d.offset, value);
    OnParamChangedForTimbreProgNum(pid, value, old, source);
    return;
  }
  field->PutRaw(d.data, d.offset, FXBusFromInstrument(d.flags, value));
  OnParamChanged(pid, source);
}

// Marks cc as governed by a switch and records that switch's state. When several switches name the
// same controller, the last call wins. Negative numbers stand for no controller and are skipped.
void CTimbreStdSectionImpl::CheckAndSetSpecifiedLocalFilter(int cc, bool enable, Bits& passed, Bits& governed) {
  if (cc < 0 || cc > 127) return;
  SetBit(governed, cc, true);
  SetBit(passed, cc, enable);
}

// Rebuilds the whole mask of the timbre that pid belongs to, whichever filter row changed. The
// order of the calls matters, because later ones override earlier ones.
void CTimbreStdSectionImpl::SetupControlChangeFilter(int pid) {
  const int base = pid & ~0xFF;
  auto on = [&](int k) { return Base::GetParamI(base + k) == 1; };
  Bits passed{}, governed{};
  for (int j = 0; j < 8; ++j) CheckAndSetSpecifiedLocalFilter(GetKnobControlChange(j), on(kFirstKnobFilter + j), passed, governed);
  for (int j = 0; j < 2; ++j)
    CheckAndSetSpecifiedLocalFilter(GetSwitchControlChange(j), on(kFirstSwitchFilter + j), passed, governed);
  // Each foot controller is governed by its own switch, through the controller its assignment names.
  const uint8_t pmid = host ? host->GetPMID() : 0;
  CheckAndSetSpecifiedLocalFilter(FootController(pmid, kFootPedalAssign, GetGlobalParameter(kFootPedalAssign)),
                                  on(kFootPedal), passed, governed);
  CheckAndSetSpecifiedLocalFilter(FootController(pmid, kFootSwitchAssign, GetGlobalParameter(kFootSwitchAssign)),
                                  on(kFootSwitch), passed, governed);
  // The fixed controllers come last: if a knob is assigned to CC 64, the damper switch decides.
  for (auto [cc, k] : {std::pair{64, kDamper}, {65, kPortaSw}, {1, kJsPlusY}, {2, kJsMinusY}, {16, kRibbon}})
    CheckAndSetSpecifiedLocalFilter(cc, on(k), passed, governed);
  const bool others = on(kOtherCC);
  // With the switch for other controllers on, every controller without its own switch passes as
  // well. If only CC 74 is governed in word 2 and its switch is off, that word has all bits set
  // except bit 10. Each word is completed before it is stored.
  for (size_t w = 0; w < 4; ++w) ccMask[w].store(others ? (passed[w] | ~governed[w]) : passed[w]);
}

bool CTimbreStdSectionImpl::IsEnableControlChange(unsigned cc) const {
  // Controllers above 95 are refused whatever the mask holds.
  if (cc > 95) return false;
  return (ccMask[cc >> 5].load() >> (cc & 31)) & 1u;
}

// Knobs 0 to 3 have fixed controllers and need no sound section. Knobs 4 to 7 read their
// assignment from sound, with column choosing the pid: knob 5 in column 1 reads 0x010D. The result
// is -1 when the knob sends no controller.
int CTimbreStdSectionImpl::KnobControlChangeOf(const ISection* sound, int column, int knob) {
  if (knob >= 0 && knob < 4) return rtcknob::RTCKNOBTABLE_PAGEA_CC[knob];
  if (knob < 4 || knob > 7 || !sound) return -1;
  const int cc = rtcknob::PageBController(sound->GetParamI(rtcknob::RTCKNOBTABLE_PAGEB_ASSIGNPID[knob - 4][column]));
  return cc == rtcknob::kNone || cc == rtcknob::kMasterVolume ? -1 : cc;
}

// Asks the section that owns pid for the value; -1 means that no owner was found.
int CTimbreStdSectionImpl::ValueThrough(ISoundSection* sound, int pid) {
  ISection* owner = nullptr;
  if (!sound || !sound->FindSectionByPID(pid, &owner) || !owner) return -1;
  return owner->GetParamI(pid);
}

void CTimbreStdSectionImpl::PropsChangedThrough(ISoundSection* sound, int pid) {
  ISection* owner = nullptr;
  if (!sound || !sound->FindSectionByPID(pid, &owner)) return;
  // Owners of another type, or a null owner, make the cast fail and nothing is fired.
  if (auto* timbre = dynamic_cast<CTimbreStdSectionImpl*>(owner)) timbre->FireOnSectionParamPropsChanged(pid);
}

// Assignment 1 gives CC 80 for switch 0 and CC 81 for switch 1, assignment 2 gives CC 65 for both,
// and others give -1.
int CTimbreStdSectionImpl::GetSwitchCCNumFromAssign(int assign, int sw) {
  if (assign == 1) return sw > 0 ? 81 : 80;
  if (assign == 2) return 65;
  return -1;
}

int CTimbreStdSectionImpl::GetProgOscMode(eBankID bank, int number) const {
  CHUNK_REMOTESYNTH* image = host ? host->GetRawChunk() : nullptr;
  // For the current program the edit buffer is read, so that edits not yet stored count. Without
  // any record the mode is 0.
  if (image && image->curState.b[0] == bank && image->curState.b[1] == number) return image->progEdit.GetOSCMode();
  const CHUNK_PROG* record = host ? host->GetProgramFromStorage(bank, number) : nullptr;
  return record ? record->GetOSCMode() : 0;
}

int CTimbreStdSectionImpl::GetCurTimbreProgOscMode(int pid) const {
  eBankID bank;
  int number = 0;
  // Clearing the low byte turns any pid of the timbre into the pid of its program number.
  if (!XEUtils::Int2BankProg(Base::GetParamI(pid & ~0xFF), &bank, &number, eModeProgPlay)) return 0;
  return GetProgOscMode(bank, number);
}

// Chooses between edit buffer and storage as GetProgOscMode does. The caller gets a pointer to
// data it does not own, and must expect null.
const CHUNK_PROG* CTimbreStdSectionImpl::GetChunkProg(int program) const {
  eBankID bank;
  int number = 0;
  if (!host || !XEUtils::Int2BankProg(program, &bank, &number, eModeProgPlay)) return nullptr;
  CHUNK_REMOTESYNTH* image = host->GetRawChunk();
  if (image && image->curState.b[0] == bank && image->curState.b[1] == number) return &image->progEdit;
  return host->GetProgramFromStorage(bank, number);
}

// ---- What a combination timbre and a multi track share -------------------------------------------------

int CTimbreStdSectionImpl::PutParamIExWithProgramHook(int pid, int value, unsigned flags, eChgSource source) {
  if ((pid & 0x7F) != kProgram) return Base::PutParamIEx(pid, value, flags, source);
  const int old = GetParamI_AvoidToCallISectionsPrepareParamDesc(pid);
  // PUTFLAG_NOTIFY is withheld from the base class, since the program hook below reports the
  // change instead. The hook gets the number read back from the record, which need not equal the
  // value passed in.
  const int result = Base::PutParamIEx(pid, value, flags & ~PUTFLAG_NOTIFY, source);
  if (flags & PUTFLAG_NOTIFY)
    OnParamChangedForTimbreProgNum(pid, GetParamI_AvoidToCallISectionsPrepareParamDesc(pid), old, source);
  return result;
}

// Tone adjust is told of every program change; the EQ is copied from the new program only if the
// timbre is set to follow it.
void CTimbreStdSectionImpl::FollowProgramChange(int newProgram, int oldProgram, eChgSource source) {
  if (auto* tone = dynamic_cast<CTimbreToneAdjustSectionImpl*>(toneAdjust)) tone->OnTimbreProgChanged(newProgram, oldProgram);
  if (GetParamI(Pid(kEqFollowsProgram)) == 0) return;
  const CHUNK_PROG* program = GetChunkProg(newProgram);
  if (!program) return;
  const uint8_t* eq = program->GetTrackEQ();
  // The first byte holds two parameters: 0x85 gives 5 and, from the top bit, 1. The last three are
  // signed, so 0xFF becomes -1. The order must match the six rows from kFirstEq on.
  const int values[6] = {eq[0] & 0x7F, eq[0] >> 7, eq[2], static_cast<int8_t>(eq[3]), static_cast<int8_t>(eq[4]),
                         static_cast<int8_t>(eq[5])};
  for (int i = 0; i < 6; ++i) PutParamIEx(Pid(kFirstEq + i), values[i], PUTFLAG_NOTIFY, source);
}

// BankBytesLocked depends on the status, so a change of status alters the properties of both bank
// rows.
void CTimbreStdSectionImpl::OnStatusChangedForBankBytes(int pid) {
  if (Sub(pid) != kStatus) return;
  FireOnSectionParamPropsChanged(Pid(kBankMsb));
  FireOnSectionParamPropsChanged(Pid(kBankLsb));
}

// The bank bytes can be edited only while the status equals ex2.
bool CTimbreStdSectionImpl::BankBytesLocked(int sub, int ex2) const {
  return (sub == kBankMsb || sub == kBankLsb) && GetParamI(Pid(kStatus)) != ex2;
}

}  // namespace Q52230
