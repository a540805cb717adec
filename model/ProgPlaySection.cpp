/*
 * Keeps the Program Play parameters in the edit buffer's program record in step with the
 * instrument and with listeners. Init spreads one shared record over this section, the effect
 * slots and the tone adjust, so it has to come first. An incoming id goes to the slot or tone
 * adjust that owns it, or is translated from its wire code and stored here; SendMIDIParam
 * translates the other way. After a change OnParamChanged announces the value, refreshes the rows
 * that depend on it and resets an effect slot whose type is new.
 */
#include "model/ProgPlaySection.h"

#include <initializer_list>

#include "model/HighLevelParamSection.h"
#include "model/InitChunks.h"
#include "model/Tables.h"
#include "model/XEUtils.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

constexpr int kKitBusSwitch = 0x0005;
constexpr int kPatternBank = 0x0B00, kPatternNumber = 0x0B01, kPatternSwitch = 0x0B0A;
constexpr int kLastPresetPattern = 605;
constexpr int kDrumTrackProgram = 0x0C00, kAutoLoadEQ = 0x0C04, kDrumTrackBus = 0x0C0B;
constexpr int kFirstIFXType = 0x0D00, kMFX1Type = 0x1300, kMFX2Type = 0x1301, kTFXType = 0x1600;
constexpr int kFirstChainTarget = 0x0D2C;  // IFX1..IFX3; the target counts from the slot after
constexpr int kFirstChainSwitch = 0x0D28;

bool IsChainTarget(int pid) { return pid >= kFirstChainTarget && pid < kFirstChainTarget + 3; }

}  // namespace

// Each row gives a slot's id block, the byte offset of its data in the program record and the id
// of its type parameter. The row number is the slot number ChangeFXType takes: 0 to 4 are IFX1 to
// IFX5, 5 is MFX1, 6 is MFX2 and 7 is TFX.
const CProgPlaySectionImpl::Slot CProgPlaySectionImpl::kSlotTable[kSlots] = {
    {0x0E00, 24, 0x0D00},  {0x0F00, 100, 0x0D01}, {0x1000, 176, 0x0D02}, {0x1100, 252, 0x0D03},
    {0x1200, 328, 0x0D04}, {0x1400, 404, 0x1300}, {0x1500, 472, 0x1301}, {0x1700, 544, 0x1600},
};

bool CProgPlaySectionImpl::Init(IHostProxy* h, IRTCSectionLink* rtc, ISection* arpPat, ISection* progEdit,
                                ISection*, CHUNK_REMOTESYNTH* img) {
  // Checked before any field changes, so a failed call leaves an earlier setup as it was.
  if (!img) return false;
  solo = 0;
  drumKitFX = 0;
  progEditSection = progEdit;
  arpPatSection = arpPat;
  rtcSection = rtc;
  image = img;
  drumPatterns.Init();
  arpPatterns.Init(img->arppattern, NUM_ARPPATTERNS);
  arpPatterns.GuardWith(h ? h->GetImageLock() : nullptr);
  // The slots, the tone adjust and this section are all given pointers into these same bytes, so
  // the image has to outlive them.
  uint8_t* record = img->progEdit.b;
  for (int s = 0; s < kSlots; ++s)
    slots[s].Init(h, 0, eModeProgPlay, kSlotTable[s].idBase, record + kSlotTable[s].dataOffset);
  toneAdjust.Init(h, TABLEDESC_PROGPLAY, eModeProgPlay, 0, record, SIZE_PROG, INITCHUNK_PROG.b, progEdit);
  return Base::Init(h, TABLEDESC_PROGPLAY, eModeProgPlay, 0, record, SIZE_PROG, INITCHUNK_PROG.b);
}

int CProgPlaySectionImpl::GetOSCMode() { return image ? image->progEdit.GetOSCMode() : 0; }
int CProgPlaySectionImpl::GetOSCMode() const { return image ? image->progEdit.GetOSCMode() : 0; }

// Drops the low byte and looks for the block: 0x0E12 gives 0x0E00 and slot 0. The type ids from
// 0x0D00 match no row and stay with this section.
CFXSectionImpl* CProgPlaySectionImpl::SlotOf(int pid) {
  // The mask would also drop the upper bits of a negative id, so one ending in 0x0E00 could pass
  // for a slot id.
  if (pid < 0) return nullptr;
  const int block = pid & 0xFF00;
  for (int s = 0; s < kSlots; ++s)
    if (kSlotTable[s].idBase == block) return &slots[s];
  return nullptr;
}

// Whatever no earlier test claims falls to this section, without a check that the id exists. The
// result is false when found is null or when a macro id gets no section from the host.
bool CProgPlaySectionImpl::FindSectionByPID(int pid, ISection** found) {
  if (!found) return false;
  if (IsHighLevelPID(pid)) {
    auto* synth = dynamic_cast<IRemoteSynth*>(host);
    *found = synth ? synth->GetHighLevelParams() : nullptr;
  } else if (CFXSectionImpl* slot = SlotOf(pid)) {
    *found = slot;
  } else if (pid >= 0 && (pid & 0xFF00) == 0x0100) {
    *found = &toneAdjust;
  } else {
    *found = this;
  }
  return *found != nullptr;
}

// ---- Sending and receiving ---------------------------------------------------------------------

int CProgPlaySectionImpl::Raw(int pid) const {
  PARAMDESC d;
  const int index = GetIndexByParamID(pid);
  // Calling Base skips this class's own PrepareParamDesc, so the stored field is read without the
  // adjustments made there. An unknown id or a field without an integer accessor gives 0.
  if (index < 0 || !Base::PrepareParamDesc(unsigned(index), &d)) return 0;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  return field ? field->GetRaw(d.data, d.offset) : 0;
}

void CProgPlaySectionImpl::SendMIDIParam(const PARAMDESC& d) {
  if (mode == eModeNoSend || !host) return;
  IRemoteMIDI* link = host->GetRemoteMidi();
  if (!link) return;
  const auto modeByte = static_cast<unsigned char>(mode);
  // IFX2's target, 0x0D2D, has 3 taken off: a stored 4 goes out as 1, and OnRcvMIDIParam adds the
  // 3 back.
  if (IsChainTarget(d.pid)) {
    // The instrument counts a chain target from the slot after the chained one.
    link->SendParamChange(modeByte, d.pid, Raw(d.pid) - (d.pid - kFirstChainTarget + 2));
    return;
  }
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (d.pid < 0 || !field) return;
  // Stored bus codes run on without the gaps of the wire codes: a 1 under FXBUS1 goes out as 7, a
  // 6 under FXBUS2 as 12 and a 7 under FXBUS3 as 13. OnRcvMIDIParam folds them back, so the two
  // switches must change together.
  int v = field->GetRaw(d.data, d.offset);
  // The bus rows' codes on the wire; a row's read-only or hidden state does not change them.
  switch (d.flags & (PFLAG_FXBUS1 | PFLAG_FXBUS2 | PFLAG_FXBUS3)) {
    case PFLAG_FXBUS1: v = v != 0 ? 7 : 0; break;
    case PFLAG_FXBUS2: v = v > 5 ? 12 : v; break;
    case PFLAG_FXBUS3: v = v > 6 ? 13 : v; break;
    default: break;
  }
  link->SendParamChange(modeByte, d.pid, v);
}

void CProgPlaySectionImpl::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  if (CFXSectionImpl* slot = SlotOf(pid)) return slot->OnRcvMIDIParam(pid, value, source);
  if (pid >= 0 && (pid & 0xFF00) == 0x0100) return toneAdjust.OnRcvMIDIParam(pid, value, source);
  if (IsChainTarget(pid)) value += pid - kFirstChainTarget + 2;
  PARAMDESC d;
  if (!GetParamDesc(pid, &d)) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  // A slot taken by a double-size effect still keeps the on/off the instrument reports.
  const bool onOff = (pid >= 0x0D06 && pid <= 0x0D09) || pid == 0x1303;
  if (onOff ? (d.flags & PFLAG_READONLY) != 0 : sectiondetail::IsReadOnly(d)) return;
  if (!onOff) {
    switch (d.flags & (PFLAG_FXBUS1 | PFLAG_FXBUS2 | PFLAG_FXBUS3)) {
      case PFLAG_FXBUS1: value = value != 0 ? 1 : 0; break;
      case PFLAG_FXBUS2: value = value > 5 ? 6 : value; break;
      case PFLAG_FXBUS3: value = value > 6 ? 7 : value; break;
      default: break;
    }
  }
  // Written straight through the accessor, so a received value is not sent back to the instrument.
  field->PutRaw(d.data, d.offset, value);
  OnParamChanged(pid, source);
}

// ---- Dependencies ------------------------------------------------------------------------------

void CProgPlaySectionImpl::OnParamChanged(int pid, eChgSource source) {
  // Fired ahead of the switch, so that ids without dependents are reported too.
  FireOnSectionParamChanged(pid);
  auto refresh = [this](std::initializer_list<int> ids) {
    for (int id : ids) FireOnSectionParamPropsChanged(id);
  };
  switch (pid) {
    case kKitBusSwitch:
      refresh({0x0003, 0x0004});
      for (int m = 0; m < 5; ++m) FireOnSectionParamPropsChanged(static_cast<int>(0xFFFF0003u) + m);
      return;
    case 0x000A:
    case 0x000B:
      // A momentary switch starts released; the instrument does the same.
      PutParamIEx(pid - 2, 0, PUTFLAG_OVERRIDE, source);
      refresh({pid - 2});
      return;
    // These four ids hold the assignments of the page B knobs. A new assignment moves its knob to
    // a neutral value, so 0x000E resets knob index 2.
    case 0x000C:
    case 0x000D:
    case 0x000E:
    case 0x000F:
      if (rtcSection) rtcSection->ResetRTCKnobBValue(pid - 0x000C, GetParamI(pid), 3);
      return;
    case 0x0700:
      refresh({0x0703, 0x0704});
      if (auto* link = dynamic_cast<IArpPatSectionLink*>(arpPatSection)) link->APATUpdateSel();
      return;
    case 0x070A: refresh({0x070B}); return;
    case 0x070B: refresh({0x070A}); return;
    case 0x070C: refresh({0x070D}); return;
    case 0x070D: refresh({0x070C}); return;
    case 0x0901: refresh({0x0902}); return;
    case 0x0A01: refresh({0x0A02}); return;
    case 0x0906: refresh({0x0904, 0x0905, 0x0907}); return;
    case 0x0A06: refresh({0x0A04, 0x0A05, 0x0A07}); return;
    // Bank 0 with number 0 turns the pattern switch off. The test is repeated under kPatternNumber
    // because either id may be the one that completes the pair.
    case kPatternBank:
      if (GetParamI(kPatternBank) == 0) {
        if (GetParamI(kPatternNumber) == 0) PutParamI(kPatternSwitch, 0);
        // A user pattern number above the preset range reads as the last preset.
        if (GetParamI(kPatternNumber) == kLastPresetPattern) PutParamI(kPatternNumber, kLastPresetPattern);
      }
      refresh({kPatternNumber});
      return;
    case kPatternNumber:
      if (GetParamI(kPatternBank) == 0 && GetParamI(kPatternNumber) == 0) PutParamI(kPatternSwitch, 0);
      return;
    case 0x0B02: refresh({0x0B03, 0x0B05, 0x0B06, 0x0B07, 0x0B08}); return;
    case 0x0B05: refresh({0x0B06}); return;
    case 0x0B06: refresh({0x0B05}); return;
    case 0x0B07: refresh({0x0B08}); return;
    case 0x0B08: refresh({0x0B07}); return;
    // Falls into the bus case because the bus value depends on whether this is a drum program, so
    // the rows that hang on the bus may change as well.
    case kDrumTrackProgram:
      refresh({kDrumTrackBus});
      AutoLoadEQ_process();
      [[fallthrough]];
    case kDrumTrackBus:
      refresh({0x0C0C, 0x0C0E, 0x0C0F, 0x0C10, 0x0C11, 0x0C12, 0x0C13, 0x0C14});
      return;
    // A slot's chain switch and chain target share a case, as either affects the same four rows of
    // that slot. IFX4 has a switch at 0x0D2B but no target.
    case 0x0D28:
    case 0x0D2C: refresh({0x0D0A, 0x0D0F, 0x0D14, 0x0D19}); return;
    case 0x0D29:
    case 0x0D2D: refresh({0x0D0B, 0x0D10, 0x0D15, 0x0D1A}); return;
    case 0x0D2A:
    case 0x0D2E: refresh({0x0D0C, 0x0D11, 0x0D16, 0x0D1B}); return;
    case 0x0D2B: refresh({0x0D0D, 0x0D12, 0x0D17, 0x0D1C}); return;
    // A double-size effect in MFX1 takes MFX2's slot, so MFX2's type 0x1301 and on/off 0x1303 are
    // among the rows refreshed.
    case kMFX1Type:
      refresh({0x1301, 0x1303, 0x1305, 0x1306, 0x1307, 0x1308});
      ChangeFXType(5);
      return;
    case kMFX2Type: ChangeFXType(6); return;
    case kTFXType: ChangeFXType(7); return;
    default: break;
  }
  if (pid >= kFirstIFXType && pid < kFirstIFXType + 5) {
    ChangeFXType(pid - kFirstIFXType);
    OnParamChangedForIFX(pid, source);
  }
}

// The instrument resets its own copy of the slot's block; nothing is sent.
void CProgPlaySectionImpl::ChangeFXType(int slot) {
  // A negative type becomes 0, since the cast would turn -1 into a huge effect number.
  const int type = GetParamI(kSlotTable[slot].typePid);
  slots[slot].ResetFXType(static_cast<unsigned>(type < 0 ? 0 : type));
}

void CProgPlaySectionImpl::OnParamChangedForIFX(int typePid, eChgSource) {
  // Each id group starts at IFX1, so offset n names the slot after the changed one. A change of
  // 0x0D01 gives n = 2 and refreshes 0x0D02, 0x0D07 and so on for IFX3. IFX5 has no successor and
  // returns.
  const int n = typePid - kFirstIFXType + 1;  // IFX n changed; IFX n + 1 may be taken or freed
  if (n < 1 || n > 4) return;
  const int k = n;  // the next slot's offset in each id group
  for (int id : {0x0D00 + k, 0x0D05 + k, 0x0D0A + k, 0x0D0F + k, 0x0D14 + k, 0x0D19 + k, 0x0D1E + k})
    FireOnSectionParamPropsChanged(id);
  // With four chain switches and three chain targets, the next slot has a switch up to n = 3 and a
  // target up to n = 2.
  if (n <= 3) FireOnSectionParamPropsChanged(kFirstChainSwitch + k);
  if (n <= 2) FireOnSectionParamPropsChanged(kFirstChainTarget + k);
}

void CProgPlaySectionImpl::AutoLoadEQ_process() {
  if (!host || GetParamI(kAutoLoadEQ) == 0) return;
  eBankID bank;
  int number = 0;
  if (!XEUtils::Int2BankProg(GetParamI(kDrumTrackProgram), &bank, &number, eModeProgPlay)) return;
  const CHUNK_PROG* program = host->GetProgramFromStorage(bank, number);
  if (!program) return;
  // The program EQ rows read the other program's record; the instrument loads it itself.
  const std::pair<int, int> kEQ[] = {{0x0C07, 0x0803}, {0x0C08, 0x0802}, {0x0C09, 0x0804}, {0x0C0A, 0x0805},
                                     {0x0C06, 0x0800}};
  for (auto [drumTrackId, programEQId] : kEQ) {
    PARAMDESC d;
    const int index = GetIndexByParamID(programEQId);
    // The descriptor supplies the accessor and the field's offset, which is then applied to the
    // other program's bytes, so both records must share one layout. The field of 0x0803, for
    // instance, ends up under 0x0C07.
    if (index < 0 || !Base::PrepareParamDesc(unsigned(index), &d)) continue;
    const IAccessorI* field = sectiondetail::IntAccessor(d);
    if (field) PutParamIEx(drumTrackId, field->Get(program->b, d.offset), PUTFLAG_NOTIFY, eChgEdit);
  }
}

void CProgPlaySectionImpl::UpdateFXType() {
  for (int s = 0; s < kSlots; ++s) {
    const int type = GetParamI(kSlotTable[s].typePid);
    slots[s].InitFXType(static_cast<unsigned>(type < 0 ? 0 : type));
  }
}

void CProgPlaySectionImpl::OnReinitialized(SModeChangeInfo* info) {
  // Types go first, so that the slots are set for the new record's effects before they and their
  // listeners are told to read again.
  UpdateFXType();
  for (CFXSectionImpl& slot : slots) slot.OnReinitialized(info);
  FireOnSectionReinitialized();
  if (rtcSection) rtcSection->OnReinitialized(info);
  toneAdjust.FireOnSectionReinitialized();
}

}  // namespace Q52230
