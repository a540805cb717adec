/*
 * Keeps the edited program consistent when its oscillator mode or a trigger's sample changes. The
 * sound section handles the name itself and passes other writes to the oscillator section. That
 * one remembers the first trigger's multisample, kit and start offset for each oscillator, guarded
 * by the state lock, and puts them back after a local mode change. Changes received from the
 * instrument refresh descriptors but write nothing back. OnReinitialized fills the memory from a
 * new program, so it has to run before a mode change can restore anything useful.
 */
#include "model/ProgEditSection.h"

#include <algorithm>
#include <initializer_list>

#include "compat/Clock.h"
#include "model/ExBank.h"
#include "model/HighLevelParamSection.h"
#include "model/InitChunks.h"
#include "model/ModelTrace.h"
#include "model/Tables.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

constexpr int kName = static_cast<int>(0xFFFF0000u);
constexpr int kOSCMode = 0x0000;
constexpr int kOSC2 = 0x1000;  // oscillator 2's ids are oscillator 1's plus this
constexpr int kTrig1Bank = 0x0301, kTrig1Select = 0x0302, kTrig1StartOffset = 0x0304;
// A trigger's words are items 0x00..0x2F of its group; the velocity splits after them are no trigger's.
constexpr int kFirstTrigger = 0x0300, kLastTriggerItem = 0x2F, kLastTrigBlock = 0x0348;
constexpr int kFirstOSC2 = 0x1300, kLastOSC2 = 0x2206;
constexpr int kMacroOSCMode = static_cast<int>(0x98000000u);
constexpr uint64_t kRestorePauseMicros = 250000;

// Ids of the play section whose descriptors follow the oscillator mode: drum-track bus, the
// oscillators' bus switch, OSC2 picture.
constexpr int kPlayIds[] = {0x0C0B, 0x0005, 0x0019};
// Rows of this section whose descriptors are refreshed when the oscillator mode changes.
constexpr int kOwnModeIds[] = {0x0F05, 0x1F05, 0x0014, 0x0015, 0x1345, 0x1346};

bool IsDrumMode(int mode) { return mode == CProgEditOSCSectionImpl::kDrums || mode == CProgEditOSCSectionImpl::kDoubleDrums; }

// Oscillator (0, 1) of a trigger id, and the id as oscillator 1's.
int OscOf(int pid) { return pid >= kFirstOSC2 && pid < kFirstOSC2 + 0x100 ? 1 : 0; }

template <typename Ids>
bool In(const Ids& ids, int pid) {
  for (int id : ids)
    if (id == pid) return true;
  return false;
}

}  // namespace

// ---- Oscillator section ------------------------------------------------------------------------

CProgEditOSCSectionImpl::CProgEditOSCSectionImpl() = default;
CProgEditOSCSectionImpl::~CProgEditOSCSectionImpl() = default;

bool CProgEditOSCSectionImpl::Init(IHostProxy* h, eMode m, ISection* play, CHUNK_REMOTESYNTH* image,
                                   CExBankList* banks) {
  if (!image) return false;
  host = h;
  romMono.Init(false);
  romStereo.Init(false);
  xlMono.Init(false);
  xlStereo.Init(false);
  if (auto* synth = dynamic_cast<IRemoteSynth*>(h)) kitNames = synth->GetDrumKitName();
  playSection = play;
  // Must come before the lookups below, which need the table it sets up.
  OSCInit(h, m, &image->progEdit);
  exBanks = banks;
  bankNames.Init(banks);
  // The section's own accessors: the tables' shared ones outlive any bank list.
  const unsigned char pmid = h ? h->GetPMID() : 0;
  const int bankIndex = table->PIDToIndex(kTrig1Bank);
  const int selectIndex = table->PIDToIndex(kTrig1Select);
  // If the table has no such row, the accessor stays null.
  if (bankIndex >= 0) {
    const PARAMDESC* row = table->GetAt(unsigned(bankIndex));
    // The bit range is taken from the shared row, so the section's own accessor reads the same
    // field.
    bankAccessor = std::make_unique<CAccessorU8ExBank>(pmid, row->firstBit, row->lastBit);
    bankAccessor->InitBankList(banks);
  }
  if (selectIndex >= 0) {
    const PARAMDESC* row = table->GetAt(unsigned(selectIndex));
    kitAccessor = std::make_unique<CAcccessorU16ExBankSampleNumWithDKIT>(pmid, row->firstBit, row->lastBit);
    kitAccessor->SetDKITSelectMode(true);
    kitAccessor->InitBankList(banks);
    // Unlike the kit accessor above, these are not switched to kit mode.
    for (auto& zones : zoneSamples) {
      for (auto& zone : zones) {
        zone = std::make_unique<CAcccessorU16ExBankSampleNumWithDKIT>(pmid, row->firstBit, row->lastBit);
        zone->InitBankList(banks);
      }
    }
  }
  return true;
}

bool CProgEditOSCSectionImpl::OSCInit(IHostProxy* h, eMode m, CHUNK_PROG* prog) {
  record = prog;
  // Without a program the section starts in mode 0 and has no data.
  tableMode = prog ? prog->GetOSCMode() : 0;
  // The section sees the program from its oscillator part on, so row offsets count from there;
  // record still points at the whole program.
  return Base::Init(h, TABLEDESC_PROGEDITPCM, m, 0, prog ? prog->b + OFS_PROG_OSC : nullptr, SIZE_PROG_OSC,
                    INITCHUNK_PROG.b + OFS_PROG_OSC);
}

// Reads the program record directly and gives 0 without one, while Mode() goes through the
// parameter row.
int CProgEditOSCSectionImpl::GetOSCMode() const { return record ? record->GetOSCMode() : 0; }

int CProgEditOSCSectionImpl::Mode() const { return GetParamI(kOSCMode); }

CProgEditOSCSectionImpl::Remembered CProgEditOSCSectionImpl::GetRemembered() const {
  // Copied under the lock so that the three pairs belong together.
  CLumAutoLock hold(StateLock());
  return {{lastMultisample[0], lastMultisample[1]}, {lastDrumKit[0], lastDrumKit[1]},
          {lastStartOffset[0], lastStartOffset[1]}};
}

int CProgEditOSCSectionImpl::ReadTrigger1Kit(const CHUNK_PROG& program, int osc) {
  // The row's field (14 bits, low byte first) decoded as the select row does in kit mode.
  static const CParamTable* pcm = CParamTable::GetInstance(TABLEDESC_PROGEDITPCM, 0);
  const int index = pcm->PIDToIndex(kTrig1Select + (osc ? kOSC2 : 0));
  if (index < 0) return 0;
  const PARAMDESC* row = pcm->GetAt(unsigned(index));
  // A local accessor lets any program be decoded, not just the one being edited, and leaves the
  // section's state alone.
  CAcccessorU16LSampleNumWithDKIT kit(0, row->firstBit, row->lastBit);
  kit.SetDKITSelectMode(true);
  return kit.GetRaw(program.b + OFS_PROG_OSC, row->offset);
}

void CProgEditOSCSectionImpl::UpdateOSCType(int m, bool remember) {
  CLumAutoLock hold(StateLock());
  // One table serves every oscillator mode; the descriptors follow the mode instead.
  if (m != tableMode) tableMode = m;
  lastOSCType = m;
  ModelTrace("UpdateOSCType: last_pcmostType = %d\n", lastOSCType);
  // Without remember just the mode is recorded, and the stored selections stay for
  // RestoreSelections.
  if (!remember) return;
  if (!IsDrumMode(m)) {
    lastMultisample[0] = GetParamI(kTrig1Select);
    lastMultisample[1] = GetParamI(kTrig1Select + kOSC2);
    lastStartOffset[0] = GetParamI(kTrig1StartOffset);
    lastStartOffset[1] = GetParamI(kTrig1StartOffset + kOSC2);
    // The program has no kits to remember, so a later change to drums starts at kit 0.
    lastDrumKit[0] = lastDrumKit[1] = 0;
    ModelTrace("UpdateOSCType(%d): lastmsno1 -> %d, lastmsno2 -> %d\n", m, lastMultisample[0], lastMultisample[1]);
  } else {
    // The start offsets are left alone: after OnReinitialized they remain -1, and a later change
    // to multisamples then sends none.
    lastDrumKit[0] = GetParamI(kTrig1Select);
    lastDrumKit[1] = GetParamI(kTrig1Select + kOSC2);
    lastMultisample[0] = lastMultisample[1] = 0;
    ModelTrace("UpdateOSCType(%d): lastdsno1 -> %d, lastdsno2 -> %d\n", m, lastDrumKit[0], lastDrumKit[1]);
  }
}

void CProgEditOSCSectionImpl::RefreshOnPlaySection(int pid) {
  if (auto* play = dynamic_cast<IParamPropsSource*>(playSection)) play->RefreshParamProps(pid);
}

void CProgEditOSCSectionImpl::RestoreSelections(int m) {
  constexpr unsigned kSend = PUTFLAG_DEFAULT;
  int ms[2], kit[2], start[2];
  {
    // Works from copies, so the lock is not held during the writes and the pause, and changes
    // those writes cause cannot alter what is still to be restored.
    CLumAutoLock hold(StateLock());
    std::copy_n(lastMultisample, 2, ms);
    std::copy_n(lastDrumKit, 2, kit);
    std::copy_n(lastStartOffset, 2, start);
  }
  if (!IsDrumMode(m)) {
    ModelTrace("OnParamChanged-oscmode: %d (--> PCM), lastms1 = %d, lastms2 -> %d\n", m, ms[0], ms[1]);
    // Marked as a follow-up so that OnTriggerChanged does not clear the remembered start offset,
    // as it does when a user picks a sample.
    PutParamIEx(kTrig1Select, ms[0], kSend, eChgFollowUp);
    PutParamIEx(kTrig1Select + kOSC2, ms[1], kSend, eChgFollowUp);
    // The instrument loads the multisample before it takes a start offset for it.
    compat::SleepMicros(kRestorePauseMicros);
    // A negative value means no offset is remembered. Sent as an edit, the offset is remembered
    // again.
    if (start[0] >= 0) PutParamIEx(kTrig1StartOffset, start[0], kSend, eChgEdit);
    if (start[1] >= 0) PutParamIEx(kTrig1StartOffset + kOSC2, start[1], kSend, eChgEdit);
  } else {
    ModelTrace("OnParamChanged-oscmode: %d (--> Drum), lastds1 -> %d, lastds2 -> %d\n", m, kit[0], kit[1]);
    // No follow-up mark is needed here: in drum mode OnTriggerChanged stores the kit and keeps the
    // start offsets for the way back.
    PutParamIEx(kTrig1Select, kit[0], kSend, eChgEdit);
    PutParamIEx(kTrig1Select + kOSC2, kit[1], kSend, eChgEdit);
  }
}

void CProgEditOSCSectionImpl::OnParamChanged(int pid, eChgSource source) {
  FireOnSectionParamChanged(pid);
  OnParamChangedForToneAdjust(pid, source);
  const int m = Mode();
  const bool received = source == eChgReceived;
  auto refresh = [this](int id) { FireOnSectionParamPropsChanged(id); };
  // The ranges have gaps; ids without a row are skipped.
  auto refreshRange = [&](int first, int last) {
    for (int id = first; id <= last; ++id)
      if (GetIndexByParamID(id) >= 0) refresh(id);
  };
  if (pid == kOSCMode) {
    // These rows belong to the play section but depend on this mode, so that section has to
    // announce them.
    for (int id : kPlayIds) RefreshOnPlaySection(id);
    for (int id : kOwnModeIds) refresh(id);
    if (auto* synth = dynamic_cast<IRemoteSynth*>(host))
      if (auto* macro = dynamic_cast<IParamPropsSource*>(synth->GetHighLevelParams())) macro->RefreshParamProps(kMacroOSCMode);
    // A received mode change comes with the instrument's own selections, so nothing is restored
    // over them.
    if (!received) RestoreSelections(m);
    // Passing true here would zero the remembered multisamples on a change to drums, and they
    // could not be restored on the way back.
    UpdateOSCType(m, false);
    if (received) {
      // Nothing was written locally in this case, so the trigger and second oscillator rows are
      // refreshed as a whole.
      refreshRange(kFirstTrigger, kLastTrigBlock);
      refreshRange(kFirstOSC2, kLastOSC2);
    }
    return;
  }
  const int group = pid & 0xFF00, item = pid & 0xFF;
  if ((group == 0x0300 || group == 0x1300) && item <= kLastTriggerItem) {
    OnTriggerChanged(pid, m, source);
    return;
  }
  if ((group == 0x0300 || group == 0x1300) && (item == 0x47 || item == 0x48)) {
    // The two items depend on each other: 0x0347 refreshes 0x0348, and 0x0348 refreshes 0x0347.
    refresh(item == 0x47 ? pid + 1 : pid - 1);
  } else if (pid == 0x0002) {
    for (int id : {0x0006, 0x0007, 0x0005, 0x0009, 0x0008, 0x000A, 0x000B, 0x0004, 0x0003}) refresh(id);
  } else if (pid == 0x0006) {
    refresh(0x0007);
  } else if (pid == 0x0200) {
    refresh(0x0203), refresh(0x0204);
  } else if (In(std::initializer_list<int>{0x0400, 0x0500, 0x1400, 0x1500}, pid)) {
    refresh(pid + 4), refresh(pid + 5);
  } else if (pid == 0x0700 || pid == 0x1700) {
    // 0x0700 refreshes 0x0901 to 0x091A, and 0x1700 the same rows of oscillator 2, 0x1901 to
    // 0x191A.
    refreshRange(pid + 0x0201, pid + 0x021A);  // filter B
  } else if (In(std::initializer_list<int>{0x1000, 0x1100, 0x2000, 0x2100}, group)) {
    // The first item governs the twenty after it, so 0x1000 refreshes 0x1001 to 0x1014.
    if (item == 0x00) refreshRange(pid + 1, pid + 20);
    else if (item == 0x0F) refresh(pid + 1), refresh(pid + 4);
    else if (item == 0x11) refresh(pid + 1), refresh(pid + 3);
  } else if (pid == 0x0F05 || pid == 0x1F05) {
    refresh(pid - 5);
  } else if (In(std::initializer_list<int>{0x0B00, 0x0E00, 0x1200, 0x1B00, 0x1E00, 0x2200}, group)) {
    // Items 3 and 4 form one pair and 5 and 6 another; a change of 4 or 5 refreshes its partner.
    if (item == 4) refresh(pid - 1);
    else if (item == 5) refresh(pid + 1);
  }
}

void CProgEditOSCSectionImpl::OnTriggerChanged(int pid, int m, eChgSource source) {
  const bool received = source == eChgReceived;
  const int osc = OscOf(pid);
  // A trigger has six items. For 0x130A, 0x0A % 6 is 4, so the trigger starts at 0x1306 and this
  // is its fifth item.
  const int item = (pid & 0xFF) % 6;
  const int type = pid - item;  // the trigger's first id
  auto refresh = [this](int id) { FireOnSectionParamPropsChanged(id); };
  // The instrument clears these itself, also where the new sample locks them.
  constexpr unsigned kLocal = PUTFLAG_NOTIFY | PUTFLAG_OVERRIDE;
  switch (item) {
    case 0:
      // The first item decides how the other five are presented, so they are all refreshed.
      for (int k = 1; k <= 5; ++k) refresh(type + k);
      break;
    case 1:  // bank: the selection starts over at multisample 0
      refresh(pid + 1), refresh(pid + 4), refresh(pid + 3);
      if (!received) {
        // The new selection is sent as an edit, so for a first trigger it also becomes the
        // remembered one; the two items after it are cleared locally.
        PutParamIEx(pid + 1, 0, PUTFLAG_DEFAULT, eChgEdit);
        PutParamIEx(pid + 3, 0, kLocal, eChgFollowUp);
        PutParamIEx(pid + 4, 0, kLocal, eChgFollowUp);
      }
      break;
    case 2:
      // Just the first trigger of each oscillator is remembered. The lock ends with this block,
      // before the write further down.
      if (type == kFirstTrigger || type == kFirstTrigger + kOSC2) {
        CLumAutoLock hold(StateLock());
        if (IsDrumMode(m)) {
          lastDrumKit[osc] = GetParamI(pid);
        } else {
          lastMultisample[osc] = GetParamI(pid);
          // A newly picked sample starts at offset 0. A follow-up comes from RestoreSelections,
          // which still has the old offset to send.
          if (source != eChgReceived && source != eChgFollowUp) lastStartOffset[osc] = 0;
        }
      }
      refresh(pid + 3), refresh(pid + 2);
      // Clears the start offset, item 4. The follow-up mark keeps this zero out of the remembered
      // value.
      if (!received) PutParamIEx(pid + 2, 0, kLocal, eChgFollowUp);
      break;
    case 4:
      // Only a real edit is remembered. When multisample 500 is restored with offset 2, the zero
      // written in between arrives as a follow-up and the 2 survives.
      if ((type == kFirstTrigger || type == kFirstTrigger + kOSC2) && source != eChgReceived &&
          source != eChgFollowUp) {
        CLumAutoLock hold(StateLock());
        lastStartOffset[osc] = GetParamI(pid);
      }
      break;
    default:
      break;
  }
}

void CProgEditOSCSectionImpl::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  PARAMDESC d;
  // Unknown ids and read-only rows are dropped without a change or a notice.
  if (!GetParamDesc(pid, &d) || sectiondetail::IsReadOnly(d)) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  // Modes above 2 are all taken as double drums.
  if (pid == kOSCMode && value > 2) value = kDoubleDrums;
  const int m = GetOSCMode();
  // Oscillator 1 holds a kit in both drum modes, oscillator 2 only in double drums. Kit 144
  // becomes 48 and 50 becomes 2 | 32 = 34; numbers below 48 stay as they are.
  if ((pid == kTrig1Select && IsDrumMode(m)) || (pid == kTrig1Select + kOSC2 && m == kDoubleDrums)) {
    // The instrument numbers the preset kits from 144; 48 to 143 are folded as it folds them.
    if (value > 143) value -= 96;
    else if (value >= 48) value = (value & 15) | 32;
  }
  // Written straight into the record, not through PutParamIEx, so the value is not sent back; the
  // notice follows once it is stored.
  field->PutRaw(d.data, d.offset, value);
  OnParamChanged(pid, source);
}

void CProgEditOSCSectionImpl::OnReinitialized(SModeChangeInfo*) {
  {
    CLumAutoLock hold(StateLock());
    // Marks the offsets as not remembered. This must come before UpdateOSCType, which replaces
    // them when the program uses multisamples.
    lastStartOffset[0] = lastStartOffset[1] = -1;
  }
  // Remembers the selections of the program now in the buffer, so those of the previous one are
  // not restored into it.
  UpdateOSCType(GetOSCMode(), true);
  FireOnSectionReinitialized();
}

// ---- Sound section -----------------------------------------------------------------------------

bool CProgEditSectionImpl::Init(IHostProxy* h, IRTCSectionLink* rtc, ISection* play, ISection* macro,
                                CHUNK_REMOTESYNTH* image, CExBankList* banks) {
  if (!image) return false;
  rtcSection = rtc;
  // The macro section is optional: if the cast gives null, later changes are simply not passed on.
  macroSection = dynamic_cast<IHighLevelSectionLink*>(macro);
  // The oscillator section comes first, and its failure ends Init before the section's own base is
  // set up.
  if (!osc.Init(h, eModeProgEdit, play, image, banks)) return false;
  return Base::Init(h, TABLEDESC_PROGEDIT, eModeProgEdit, 0, image->progEdit.b, 4, INITCHUNK_PROG.b);
}

bool CProgEditSectionImpl::FindSectionByPID(int pid, ISection** found) {
  if (!found) return false;
  if (IsHighLevelPID(pid)) {
    // High-level ids belong to the synth's section, and without a synth the search fails. Other
    // ids lead to the oscillator section without a check that it has such a row.
    auto* synth = dynamic_cast<IRemoteSynth*>(host);
    *found = synth ? synth->GetHighLevelParams() : nullptr;
    return *found != nullptr;
  }
  *found = &osc;
  return true;
}

int CProgEditSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  // The name is stored by this section; every other id is written by the oscillator section, which
  // handles the consequences.
  return pid == kName ? Base::PutParamIEx(pid, value, flags, source) : osc.PutParamIEx(pid, value, flags, source);
}

std::string CProgEditSectionImpl::PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) {
  return pid == kName ? Base::PutParamSEx(pid, text, flags, source) : osc.PutParamSEx(pid, text, flags, source);
}

void CProgEditSectionImpl::OnParamChanged(int pid, eChgSource source) {
  FireOnSectionParamChanged(pid);
  // The macro section is told as well, since its parameters may reflect the one that changed.
  if (macroSection) macroSection->OnParamChanged(pid, source);
}

void CProgEditSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  FireOnSectionReinitialized();
  // The oscillator section refills its memory before the controller and macro sections are told,
  // so they find it up to date.
  osc.OnReinitialized(info);
  if (rtcSection) rtcSection->OnReinitialized(info);
  if (macroSection) macroSection->OnReinitialized(info);
}

}  // namespace Q52230
