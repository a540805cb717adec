/*
 * Runs the realtime knobs and switches of the panel and distributes incoming control changes.
 * Panel ids are resolved by the current page, which the sound section holds, to a knob here or to
 * a parameter of the sound. Knob values live in one record per Multi track, with record 0 serving
 * the other modes, and bit 7 marks a knob that was moved; SaveStat and RestoreStat carry these
 * records and replay the marked knobs. OnRcvMIDICC moves matching knobs, then passes the message
 * to the timbres or effect pans. Init has to supply the sections first.
 */
#include "model/RTCSection.h"

#include <algorithm>
#include <cstring>

#include "model/Tables.h"
#include "model/TimbreStdSection.h"
#include "platform/MidiUtils.h"

namespace Q52230 {
namespace {

// Column of RTCKNOBTABLE_PAGEB_ASSIGNPID and of the arpeggiator controls, by sound kind.
enum Kind { kProgram = 0, kCombi = 1, kMulti = 2 };
// Rows follow Kind, columns the control numbers 0 to 4 that PutParamArpCtrl takes.
constexpr int kArpCtrlParams[3][5] = {
    {0x601, 0x602, 0x603, 0x604, 0x605}, {0x801, 0x804, 0x805, 0x806, 0x807}, {0x701, 0x704, 0x705, 0x706, 0x707}};
// The sound's own page parameter (RT Control / External / ARP).
constexpr int kPageParam[3] = {0x10, 0x110, 0x0D};
// Not-knob targets of pages A and B: the effect on/off switches IFX1-5, MFX1, MFX2, TFX.
constexpr int kEffectSwitch[3][8] = {{0x0D05, 0x0D06, 0x0D07, 0x0D08, 0x0D09, 0x1302, 0x1303, 0x1601},
                                     {0x2C05, 0x2C06, 0x2C07, 0x2C08, 0x2C09, 0x3202, 0x3203, 0x3501},
                                     {0x6505, 0x6506, 0x6507, 0x6508, 0x6509, 0x6B02, 0x6B03, 0x6E01}};
// First of eight consecutive ids: index 2 in a combination is 0x806.
constexpr int kPageC[3] = {0x602, 0x804, 0x704};
constexpr int kGlobalArpCtrlCC = static_cast<int>(0x8000051Du);  // + control 0..4
constexpr int kMultiCurTrack = 0x3B00;
// One byte stands ahead of the eight knob bytes, which start at 0x40. The track records have no
// such leading byte, hence the offset correction in PrepareParamDesc.
constexpr uint8_t kInitialImage[17] = {1, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
// Knob values need seven bits, which leaves bit 7 free for the mark.
constexpr uint8_t kMarked = 0x80;
constexpr int kRecordSize = 8;
constexpr uint8_t kModeDrumKits = 8;

// Play and edit modes of a sound share a kind. Global yields -1, so a caller that should work
// there has to swap in the sound mode first.
int KindOfMode(eMode mode) {
  switch (mode) {
    case eModeCombiPlay:
    case eModeCombiEdit: return kCombi;
    case eModeProgPlay:
    case eModeProgEdit: return kProgram;
    case eModeMulti: return kMulti;
    default: return -1;
  }
}

// One test covers both pages because the page B ids follow directly on the four of page A.
// RestoreStat counts on the same order.
bool IsKnob(int pid) { return pid >= CRTCSectionImpl::kKnobA && pid < CRTCSectionImpl::kKnobA + 8; }

}  // namespace

bool CRTCSectionImpl::Init(IHostProxy* h, ISoundSection* progPlay, ISoundSection* progEdit, ISoundSection* combiPlay,
                           ISoundSection*, ISoundSection* multi, ISection* global) {
  progPlaySection = progPlay;
  progEditSection = progEdit;
  combiSection = combiPlay;
  multiSection = multi;
  globalSection = global;
  std::memcpy(image, kInitialImage, sizeof image);
  // 0x40 is the centre value without the mark, so restoring an untouched state replays nothing.
  std::memset(state.b, 0x40, sizeof state.b);
  return Base::Init(h, TABLEDESC_RTCTL, eModeCombiPlay, 0, image, sizeof image, kInitialImage);
}

int CRTCSectionImpl::KnobBController(int assignment) {
  return assignment > 142 ? rtcknob::kNone : rtcknob::PageBController(assignment);
}

// Picks the resting place of a knob by its controller: 127 for levels such as volume (7), 64 for
// centred ones such as pan (10) and 0 for the rest, modulation (1) among them. Assignment 5 is
// tested by its own number, whatever controller it maps to.
int CRTCSectionImpl::KnobBResetValue(int assignment) {
  const int cc = KnobBController(assignment);
  if (assignment == 5 || cc == 7 || cc == 11 || cc == 92 || cc == 94 || cc == 95) return 127;
  if (cc == 8 || cc == 10 || cc == 16 || cc == 17 || (cc >= 19 && cc <= 21) || (cc >= 70 && cc <= 79) || cc == 118 ||
      cc == 119)
    return 64;
  return 0;
}

// Edit modes resolve to the play section too; PutParamArpCtrl chooses for itself and can reach the
// program edit section.
ISoundSection* CRTCSectionImpl::SoundOfMode(eMode mode) const {
  switch (KindOfMode(mode)) {
    case kCombi: return combiSection;
    case kProgram: return progPlaySection;
    case kMulti: return multiSection;
    default: return nullptr;
  }
}

// In Global mode the section follows the sound mode the editor came from.
ISection* CRTCSectionImpl::PageSection(int* pid) const {
  // Without a host or a known mode, pid is left untouched, so callers must test the returned
  // section before using it.
  if (!host) return nullptr;
  eMode mode = host->GetRemoteMode();
  if (mode == eModeGlobal) mode = host->GetRemoteSoundMode();
  const int kind = KindOfMode(mode);
  if (kind < 0) return nullptr;
  *pid = kPageParam[kind];
  return SoundOfMode(mode);
}

// Resolves a panel position to a section and an id. Index 1 on page 0 in Program mode is kKnobA +
// 1 of this section for the knob and 0x0D06 of the sound for the switch.
ISection* CRTCSectionImpl::GetTargetSectionAndPId(int page, int index, int* pid, bool knob) const {
  *pid = -1;
  if (!host || page < 0 || page > 2 || index < 0 || index > 7) return nullptr;
  eMode mode = host->GetRemoteMode();
  const bool global = mode == eModeGlobal;
  if (global) mode = host->GetRemoteSoundMode();
  const int kind = KindOfMode(mode);
  if (kind < 0) return nullptr;
  ISection* sound = SoundOfMode(mode);
  // This page treats knobs and switches alike, and it is tested before the Global check so that it
  // keeps working in that mode.
  if (page == 2) {
    *pid = kPageC[kind] + index;
    return sound;
  }
  if (knob) {
    *pid = (page == 0 ? kKnobA : kKnobB) + index;
    return const_cast<CRTCSectionImpl*>(this);
  }
  // Effect switches have no target in Global mode. GetParamI and PutParamIEx then fall back on the
  // panel switch's own id.
  if (global) return nullptr;
  *pid = kEffectSwitch[kind][index];
  return sound;
}

bool CRTCSectionImpl::GetParamDesc(int pid, PARAMDESC* out) const {
  if (pid >= kPanelKnob && pid < kPanelKnob + 16) {
    const bool knob = pid < kPanelSwitch;
    int target = -1;
    ISection* section = GetTargetSectionAndPId(GetParamI(kPage), pid - (knob ? kPanelKnob : kPanelSwitch), &target, knob);
    if (section == this) return Base::GetParamDesc(target, out);
    if (section) return section->GetParamDesc(target, out);
  }
  return Base::GetParamDesc(pid, out);
}

bool CRTCSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  if (!IsKnob(out->pid)) return true;
  // Table offsets count from the image with its leading byte, while the data pointer moves to the
  // current track's record. Track 3 starts at byte 24, so its second page A knob is byte 25.
  out->offset -= 1;
  out->data = const_cast<uint8_t*>(state.b) + kRecordSize * GetMIDITrackHelper();
  if (out->pid >= kKnobB && KnobBController(GetCurKnobBAssign(out->pid - kKnobB)) == rtcknob::kNone)
    out->flags |= PFLAG_READONLY | PFLAG_READONLY2;
  return true;
}

int CRTCSectionImpl::GetParamI(int pid) const {
  if (pid == kPage) {
    int page = -1;
    const ISection* section = PageSection(&page);
    return section ? section->GetParamI(page) : 0;
  }
  if (pid >= kPanelKnob && pid < kPanelKnob + 16) {
    const bool knob = pid < kPanelSwitch;
    int target = -1;
    const ISection* section =
        GetTargetSectionAndPId(GetParamI(kPage), pid - (knob ? kPanelKnob : kPanelSwitch), &target, knob);
    if (section == this) return Base::GetParamI(target);
    if (section) return section->GetParamI(target);
    return Base::GetParamI(knob ? target : pid);
  }
  return Base::GetParamI(pid);
}

int CRTCSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  if (pid == kPage) {
    int page = -1;
    int result = 0;
    if (ISection* section = PageSection(&page)) result = section->PutParamIEx(page, value, flags, source);
    // A new page changes what the panel ids stand for, so listeners are told to read the section
    // again. The null info keeps OnReinitialized from touching the knob state.
    OnReinitialized(nullptr);
    return result;
  }
  if (pid >= kPanelKnob && pid < kPanelKnob + 8) {
    const int i = pid - kPanelKnob;
    const int page = GetParamI(kPage);
    // Entering again with the real knob id gives a panel move the same checks, sending and marking
    // as a direct one.
    if (page == 0) return PutParamIEx(kKnobA + i, value, flags, source);
    if (page == 1) return PutParamIEx(kKnobB + i, value, flags, source);
    int target = -1;
    ISection* section = GetTargetSectionAndPId(page, i, &target, true);
    return section ? section->PutParamIEx(target, value, flags, source) : 0;
  }
  if (pid >= kPanelSwitch && pid < kPanelSwitch + 8) {
    int target = -1;
    if (ISection* section = GetTargetSectionAndPId(GetParamI(kPage), pid - kPanelSwitch, &target, false))
      return section->PutParamIEx(target, value, flags, source);
    return Base::PutParamIEx(pid, value, flags, source);
  }
  if (pid >= kKnobA && pid < kKnobB + 4 && !Accepts(pid, flags)) return 0;
  if (pid >= kKnobA && pid < kKnobB) {
    const int i = pid - kKnobA;
    // The send flag is held back from Base because a knob travels as a control change, not as a
    // parameter change.
    const int stored = Base::PutParamIEx(pid, value, flags & ~PUTFLAG_SEND, source);
    if (flags & PUTFLAG_SEND) SendControlChange(rtcknob::RTCKNOBTABLE_PAGEA_CC[i], value);
    // Comes after the store, since both reach the same byte and the mark has to survive.
    Mark(i, std::clamp(value, 0, 127));
    return stored;
  }
  if (pid >= kKnobB && pid < kKnobB + 4) {
    const int j = pid - kKnobB;
    const int stored = Base::PutParamIEx(pid, value, flags & ~PUTFLAG_SEND, source);
    const int assign = GetCurKnobBAssign(j);
    if ((flags & PUTFLAG_SEND) && assign >= 0 && assign <= 142) {
      const int cc = KnobBController(assign);
      IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr;
      // Master volume has a message of its own instead of a control change on a channel.
      if (cc == rtcknob::kMasterVolume) {
        if (link) link->SendMasterVolumeChange(static_cast<unsigned>(value & 0x7F));
      } else if (cc != rtcknob::kNone) {
        SendControlChange(cc, value);
      }
    }
    // Knobs sharing the assignment follow along through Base, which keeps them from sending the
    // value a second time or being marked as moved.
    for (int other = 0; other < 4; ++other)
      if (other != j && GetCurKnobBAssign(other) == assign) Base::PutParamIEx(kKnobB + other, value, PUTFLAG_NOTIFY, eChgEdit);
    Mark(4 + j, std::clamp(value, 0, 127));
    return stored;
  }
  return 0;
}

std::string CRTCSectionImpl::PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) {
  // Stored with no flags, just to have Base convert the text. The value read back then takes the
  // PutParamIEx route, where knobs are sent and marked.
  std::string result = Base::PutParamSEx(pid, text, 0, source);
  PutParamIEx(pid, GetParamI(pid), flags, source);
  return result;
}

// A knob without a controller is read-only: it neither moves, sends nor marks its state.
bool CRTCSectionImpl::Accepts(int pid, unsigned flags) const {
  PARAMDESC d;
  return GetParamDesc(pid, &d) && (!sectiondetail::IsReadOnly(d) || (flags & PUTFLAG_OVERRIDE));
}

// Writes value and mark as one byte under the lock that SaveStat also takes: 100 (0x64) becomes
// 0xE4.
void CRTCSectionImpl::Mark(int byte, int value) {
  CLumAutoLock hold(StateLock());
  state.b[kRecordSize * GetMIDITrackHelper() + byte] = static_cast<uint8_t>((value & 0x7F) | kMarked);
}

void CRTCSectionImpl::SendControlChange(int controller, int value) {
  IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr;
  if (!link) return;
  // On channel index 2, controller 74 with value 64 goes out as the bytes B2 4A 40.
  const uint8_t message[3] = {static_cast<uint8_t>(0xB0 | (GetMIDIChannelHelper() & 0x0F)),
                              static_cast<uint8_t>(controller & 0x7F), static_cast<uint8_t>(value & 0x7F)};
  link->SendShortMsg(static_cast<long long>(MidiUtils::getCurrentTime() * 1000), message, sizeof message);
}

// Asks the sound section for the assignment stored under the id for this knob and kind. Using the
// sound mode keeps the assignments available in Global, while the two edit modes report 0.
int CRTCSectionImpl::GetCurKnobBAssign(int knob) const {
  if (!host || knob < 0 || knob > 3) return 0;
  const eMode mode = host->GetRemoteSoundMode();
  const int kind = KindOfMode(mode);
  const ISection* sound = SoundOfMode(mode);
  if (kind < 0 || !sound || mode == eModeCombiEdit || mode == eModeProgEdit) return 0;
  return sound->GetParamI(rtcknob::RTCKNOBTABLE_PAGEB_ASSIGNPID[knob][kind]);
}

int CRTCSectionImpl::GlobalChannel() const {
  IRemoteMIDI* link = host ? host->GetRemoteMidi() : nullptr;
  return link ? link->GetGlobalChannel() & 0x0F : 0;
}

// The clamp keeps the result a valid record index, as callers multiply it into the state array
// without a check of their own.
int CRTCSectionImpl::GetMIDITrackHelper() const {
  if (!host || host->GetRemoteVirtualMode() != eModeMulti || !multiSection) return 0;
  return std::clamp(multiSection->GetParamI(kMultiCurTrack), 0, 15);
}

int CRTCSectionImpl::GetMIDIChannelHelper() const {
  if (!host || host->GetRemoteVirtualMode() != eModeMulti || !multiSection) return GlobalChannel();
  // Track ids lie 0x100 apart, so track 2 has its channel at 0x0D04. A failed lookup of the owning
  // section falls back on the global channel.
  const int channelId = 0x0B04 + 0x100 * GetMIDITrackHelper();
  ISection* track = nullptr;
  if (!multiSection->FindSectionByPID(channelId, &track) || !track) return GlobalChannel();
  return track->GetParamI(channelId) & 0x0F;
}

void CRTCSectionImpl::SaveStat(RTCSTAT* out) const {
  CLumAutoLock hold(StateLock());
  if (out) *out = state;
}

void CRTCSectionImpl::RestoreStat(const RTCSTAT* saved, unsigned flags) {
  if (!saved) return;
  // The replay works on its own copy, because PutParamIEx rewrites bytes of state while the loop
  // runs.
  const RTCSTAT replay = *saved;
  {
    // Held just for the assignment, since Mark takes the lock again during the replay.
    CLumAutoLock hold(StateLock());
    state = replay;
  }
  auto putRecord = [&](int record, unsigned recordFlags) {
    for (int i = 0; i < kRecordSize; ++i) {
      const uint8_t byte = replay.b[kRecordSize * record + i];
      if (byte & kMarked) PutParamIEx(kKnobA + i, byte & 0x7F, recordFlags, eChgEdit);
    }
  };
  if (!host || host->GetRemoteVirtualMode() != eModeMulti || !multiSection) {
    putRecord(0, flags);
    return;
  }
  // PutParamIEx finds its record and channel through the current track, so each track is made
  // current in turn, with flags 0 to keep that quiet. The track in use is noted beforehand and put
  // back at the end.
  const int current = GetMIDITrackHelper();
  for (int t = 0; t < 16; ++t) {
    multiSection->PutParamIEx(kMultiCurTrack, t, 0, eChgEdit);
    putRecord(t, t == current ? flags : flags & ~PUTFLAG_NOTIFY);
  }
  multiSection->PutParamIEx(kMultiCurTrack, current, 0, eChgEdit);
}

// Puts page A at 64 and page B at the resting value of its present assignment, alike in all 16
// records. No value exceeds 127, so the marks are cleared too, and nothing is sent.
void CRTCSectionImpl::ResetStat(unsigned) {
  CLumAutoLock hold(StateLock());
  std::memset(state.b, 0x40, sizeof state.b);
  for (int j = 0; j < 4; ++j) {
    const uint8_t reset = static_cast<uint8_t>(KnobBResetValue(GetCurKnobBAssign(j)));
    for (int t = 0; t < 16; ++t) state.b[kRecordSize * t + 4 + j] = reset;
  }
}

// Takes the new assignment as an argument: a knob given a pan controller lands on 64, one given
// volume on 127.
void CRTCSectionImpl::ResetRTCKnobBValue(int knob, int assignment, int flags) {
  if (knob < 0 || knob > 3) return;
  // The knob moves to its neutral value even where the new assignment makes it read-only.
  PutParamIEx(kKnobB + knob, KnobBResetValue(assignment), static_cast<unsigned>(flags) | PUTFLAG_OVERRIDE, eChgEdit);
}

// Goes to Base so that a received volume is neither echoed to the instrument nor marked as a knob
// move.
void CRTCSectionImpl::OnRcvMasterVolume(int volume) {
  for (int j = 0; j < 4; ++j)
    if (KnobBController(GetCurKnobBAssign(j)) == rtcknob::kMasterVolume)
      Base::PutParamIEx(kKnobB + j, volume & 0x7F, PUTFLAG_NOTIFY, eChgEdit);
}

void CRTCSectionImpl::PutParamArpCtrl(int control, int value, eChgSource source) {
  if (!host || control < 0 || control > 4) return;
  ISection* section = nullptr;
  int kind = kProgram;
  switch (host->GetRemoteVirtualMode()) {
    case eModeCombiPlay:
    case eModeCombiEdit: section = combiSection, kind = kCombi; break;
    case eModeProgPlay: section = progPlaySection; break;
    case eModeProgEdit: section = progEditSection; break;
    case eModeMulti: section = multiSection, kind = kMulti; break;
    default: return;
  }
  // Control 0 is a switch, so 0 to 63 gives 0 and 64 to 127 gives 1. The others are signed around
  // the centre: 0 becomes -64, 64 becomes 0 and 127 becomes 63.
  if (section)
    section->PutParamIEx(kArpCtrlParams[kind][control], control == 0 ? value >> 6 : value - 64, PUTFLAG_NOTIFY, source);
}

void CRTCSectionImpl::OnRcvMIDICC(int status, int controller, int value, eChgSource source) {
  const int c = status & 0x0F;
  // Knobs answer on the section's own channel and without PUTFLAG_SEND, so a received move is
  // marked but not returned. The timbre part below does its own channel matching and runs for
  // other channels too.
  if (c == GetMIDIChannelHelper()) {
    for (int i = 0; i < 4; ++i)
      if (rtcknob::RTCKNOBTABLE_PAGEA_CC[i] == controller) PutParamIEx(kKnobA + i, value, PUTFLAG_NOTIFY, source);
    for (int j = 0; j < 4; ++j)
      if (KnobBController(GetCurKnobBAssign(j)) == controller) PutParamIEx(kKnobB + j, value, PUTFLAG_NOTIFY, source);
    if (globalSection)
      for (int k = 0; k < 5; ++k)
        if (globalSection->GetParamI(kGlobalArpCtrlCC + k) == controller) PutParamArpCtrl(k, value, source);
  }
  if (!host) return;
  const eMode mode = host->GetRemoteVirtualMode();
  const bool combi = mode == eModeCombiPlay || mode == eModeCombiEdit;
  if (!combi && mode != eModeMulti) return;
  if (controller == 8) {
    OnRcvMIDICCSub_PostIFXPan(combi ? combiSection : multiSection, !combi, c, value);
    return;
  }
  // A pan of 0 is raised to 1, so a control change does not write 0 into a timbre's pan.
  PutTimbres(!combi, c, controller, controller == 10 && value < 1 ? 1 : value, source);
}

void CRTCSectionImpl::PutTimbres(bool multi, int channel, int controller, int value, eChgSource source) {
  int sub = -1;
  // Volume is taken over in Multi only. A controller without a row leaves sub at -1 and changes no
  // timbre.
  switch (controller) {
    case 5: sub = timbre::kPortamento; break;
    case 7: sub = multi ? timbre::kVolume : -1; break;
    case 10: sub = timbre::kPan; break;
    case 91: sub = timbre::kSend2; break;
    case 93: sub = timbre::kSend1; break;
    default: break;
  }
  ISoundSection* sound = multi ? multiSection : combiSection;
  ISectionList* list = sound ? sound->GetTrack() : nullptr;
  if (sub < 0 || !list) return;
  const int first = multi ? 0x0B00 : 0x0C00;
  for (unsigned t = 0; t < std::min(list->GetCount(), 16u); ++t) {
    auto* track = dynamic_cast<CTimbreStdSectionImpl*>(list->GetAt(t));
    if (!track) continue;
    const int base = first + 0x100 * static_cast<int>(t);
    const int status = track->GetParamI(base + timbre::kStatus);
    int ch = track->GetParamI(base + timbre::kChannel);
    // A combination timbre may hold 16 for the global channel, which has to be resolved before the
    // comparison.
    if (!multi && ch == 16) ch = GlobalChannel();
    if (!(status == 1 || (multi && status == 2)) || ch != channel) continue;
    // A portamento of -1 is left alone, so the controller cannot overwrite that setting.
    if (controller == 5 && track->GetParamI(base + timbre::kPortamento) == -1) continue;
    if (!track->IsEnableControlChange(static_cast<unsigned>(controller))) continue;
    track->PutParamIEx(base + sub, value, PUTFLAG_NOTIFY, source);
  }
}

void CRTCSectionImpl::OnRcvMIDICCSub_PostIFXPan(ISoundSection* sound, bool multi, int channel, int value) {
  ISectionList* list = sound ? sound->GetTrack() : nullptr;
  if (!list) return;
  const int ifx = multi ? 0x6500 : 0x2C00;
  const int first = multi ? 0x0B00 : 0x0C00;
  const int global = GlobalChannel();
  auto timbreChannel = [&](unsigned t) {
    ISection* track = list->GetAt(t);
    const int id = first + 0x100 * static_cast<int>(t) + timbre::kChannel;
    const int ch = track ? track->GetParamI(id) : -1;
    return !multi && ch == 16 ? global : ch;
  };
  for (int e = 0; e < 5; ++e) {
    // The effect's control channel is used as it is from 0 to 15; 16 means the global channel, and
    // 17 matches when some timbre's channel does. In a combination, IFX2 reads 0x2C30 and has its
    // pan written at 0x2C0B.
    const int control = sound->GetParamI(ifx + 0x2F + e);
    bool match = false;
    if (control == 17) {
      for (unsigned t = 0; t < std::min(list->GetCount(), 16u) && !match; ++t) match = timbreChannel(t) == channel;
    } else {
      match = (control == 16 ? global : control) == channel;
    }
    if (match) sound->PutParamIEx(ifx + 0x0A + e, value, PUTFLAG_NOTIFY | PUTFLAG_OVERRIDE, eChgShortMsg);
  }
}

void CRTCSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  FireOnSectionReinitialized();
  if (!info) return;
  // 255 means that no mode has been remembered yet, so the first call compares with the mode being
  // left.
  if (rememberedMode == 255) rememberedMode = info->previousMode;
  const uint8_t next = info->newMode;
  auto pair = [](uint8_t a, uint8_t b, uint8_t x, uint8_t y) { return (a == x && b == y) || (a == y && b == x); };
  const bool sameFamily = pair(next, rememberedMode, 0, 1) || pair(next, rememberedMode, 2, 3);
  // Global and drum kits are passed through: they neither reset the knobs nor become the
  // remembered mode. Going from mode 2 to Global and back keeps the state, while going on from
  // Global to mode 0 resets it on arrival.
  const bool passing = next == eModeGlobal || next == kModeDrumKits;
  if (next != rememberedMode && !sameFamily && !passing) ResetStat(0);
  if (!passing) rememberedMode = next;
}

}  // namespace Q52230
