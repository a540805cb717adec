/*
 * Decides how each parameter of a sound may be edited at the moment, and what must follow when one
 * changes. PrepareParamDesc adjusts a descriptor from the current values of other parameters, and
 * OnParamChanged announces the descriptors that depend on the changed one, so the two must be kept
 * in step. Sending and receiving convert between stored values and the codes on the wire, and a
 * received value ends in the same OnParamChanged cascade. InitRules must come first, since it
 * supplies the converters and effect slots the rest uses.
 */
#include "model/SoundRules.h"

#include <algorithm>

#include "model/CombiPlaySection.h"
#include "model/FXBus.h"
#include "model/InitChunks.h"
#include "model/MultiSection.h"
#include "model/data/SoundCommon.h"

namespace Q52230 {
namespace {

// Upper limit for an effect type whose slot has no free neighbour to spread into.
constexpr int kLastSingleFX = 171;
// Highest pattern number offered while the drum track's selector at drum + 0 is 0.
constexpr int kPresetDrumLimit = 605;
// Arpeggio pattern numbers below this count as presets and get smaller limits in
// PrepareSettingRules.
constexpr int kPresetArpPatterns = 5;
constexpr unsigned kRO = PFLAG_READONLY | PFLAG_READONLY2;
// Leaves PFLAG_READONLY clear on purpose: ReceiveOwn tests that flag alone for slot switches, so a
// switch hidden this way still takes received values.
constexpr unsigned kHide = PFLAG_READONLY2 | PFLAG_HIDDEN;  // 6: read-only and hidden
constexpr unsigned kSwallow = kRO | PFLAG_HIDDEN;           // 7

// Offsets of an insert's settings from the insert settings' base (each + insert index).
enum : int {
  // Insert 2's pan, for example, is at ifx + 0x0A + 2 = ifx + 0x0C. Targets fill 0x2C to 0x2E, as
  // three inserts have one.
  kSwitch = 0x05, kPan = 0x0A, kBus = 0x0F, kSend1 = 0x14, kSend2 = 0x19, kThreeWay = 0x1E, kOutput = 0x23,
  kChainSwitch = 0x28, kChainTarget = 0x2C, kCtrlChannel = 0x2F
};

bool IsKind0or4(const PARAMDESC& d) { return d.ptype == PTYPE_NONE || d.ptype == PTYPE_TEXT; }

}  // namespace

// Keeps the section pointers without owning them; a null global section is tolerated. The pattern
// converter reads names from the image, so it is given the image's lock. Each slot gets its own id
// base and its own part of the record.
template <typename D>
void CSoundSectionRulesT<D>::InitRules(IHostProxy* h, CRTCSectionImpl* rtc, ISection* global, CHUNK_REMOTESYNTH* image,
                                       uint8_t* record) {
  rtcSection = rtc;
  globalSection = global;
  globalChannelConverter.Init("Global Channel");
  drumPatternConverter.Init();
  arpPatternConverter.Init(image ? image->arppattern : nullptr, NUM_ARPPATTERNS);
  arpPatternConverter.GuardWith(h ? h->GetImageLock() : nullptr);
  for (int s = 0; s < 8; ++s) slots[s].Init(h, 0, Ids().mode, Ids().slot[s], record + data::EffectSlotOffset(s));
}

template <typename D>
void CSoundSectionRulesT<D>::UpdateFXType() {
  // The order must match the slots: 0 to 4 are the inserts, 5 and 6 the masters, 7 the total
  // effect. Negative values become 0 before the cast, which would otherwise make them huge.
  const SoundIds& ids = Ids();
  const int types[8] = {ids.ifx, ids.ifx + 1, ids.ifx + 2, ids.ifx + 3, ids.ifx + 4, ids.mfx, ids.mfx + 1, ids.tfx};
  for (int s = 0; s < 8; ++s) slots[s].InitFXType(static_cast<unsigned>(std::max(Value(types[s]), 0)));
}

template <typename D>
int CSoundSectionRulesT<D>::GetGlobalParameter(int pid) {
  return globalSection ? globalSection->GetParamI(pid) : -1;
}

template <typename D>
CFXSectionImpl* CSoundSectionRulesT<D>::SlotOf(int pid) {
  // The mask below drops the upper bits, so a negative id could otherwise match a slot.
  if (pid < 0) return nullptr;
  for (int s = 0; s < 8; ++s)
    if ((pid & 0xFF00) == Ids().slot[s]) return &slots[s];
  return nullptr;
}

template <typename D>
bool CSoundSectionRulesT<D>::IsDouble(int typeId) const {
  return Value(typeId) >= kFirstDoubleSizeFX;
}

template <typename D>
int CSoundSectionRulesT<D>::ChainTargetIndex(int pid) const {
  // Maps ifx + 0x2C to 0x2E onto 0 to 2 and any other id to -1.
  const int k = pid - (Ids().ifx + kChainTarget);
  return k >= 0 && k < 3 ? k : -1;
}

// Makes a setting read-only because a chain has taken over its insert's output. Targets count
// inserts from 1, so target - 2 is the zero-based index of the insert just before the target:
// target 3 reads the type at ifx + 1. If that insert is double size it has swallowed the target,
// and the setting stays editable.
template <typename D>
void CSoundSectionRulesT<D>::DisableIFXParamByChainTo(int target, PARAMDESC* out) const {
  if (target < 2 || target > 5) return;
  if (Value(Ids().ifx + target - 2) <= kLastSingleFX) out->flags |= kRO;
}

template <typename D>
bool CSoundSectionRulesT<D>::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  // The base fills the descriptor first; the rules then only add flags or replace limits and
  // converters.
  if (!Base::PrepareParamDesc(index, out)) return false;
  // Negative ids are not the sound's own parameters, so no rule applies to them.
  if (out->pid == -1 || out->pid < 0) return true;
  PrepareEffectRules(out);
  PrepareSettingRules(out);
  return true;
}

// Double-size effects take the next slot; a chained insert hands its output to its target.
template <typename D>
void CSoundSectionRulesT<D>::PrepareEffectRules(PARAMDESC* out) const {
  const SoundIds& ids = Ids();
  const int pid = out->pid;
  const int k = (pid - ids.ifx) & 0xFF;  // insert index within a settings group
  // An insert is swallowed when the one before it is double size; insert 0 has none before it.
  auto prevDouble = [&](int insert) { return insert > 0 && IsDouble(ids.ifx + insert - 1); };
  if (pid >= ids.ifx && pid <= ids.ifx + 4) {
    // Swallowed inserts lose their type choice. An insert whose next neighbour is double may hold
    // just a single effect, since a double one would swallow that neighbour. With insert 3 double,
    // insert 2 is limited to 171 and insert 4 is hidden.
    if (prevDouble(k)) out->flags |= kHide;
    else if (k < 4 && IsDouble(ids.ifx + k + 1)) out->maxValue = kLastSingleFX;
    // The last insert has no slot after it to take.
    if (k == 4) out->maxValue = kLastSingleFX;
    return;
  }
  // The second master can be swallowed by the first, and has no neighbour of its own to take.
  if (pid == ids.mfx + 1) {
    if (IsDouble(ids.mfx)) out->flags |= kHide;
    out->maxValue = kLastSingleFX;
    return;
  }
  if (pid == ids.tfx) {
    out->maxValue = kLastSingleFX;
    return;
  }
  // Starts at insert 1, because insert 0 cannot be swallowed.
  if (pid >= ids.ifx + kSwitch + 1 && pid <= ids.ifx + kSwitch + 4) {
    if (prevDouble(pid - ids.ifx - kSwitch)) out->flags |= kHide;
    return;
  }
  if (pid == ids.mfx + 3) {
    if (IsDouble(ids.mfx)) out->flags |= kHide;
    return;
  }
  // The full kSwallow also shuts out received values, while the parameters below stay visible and
  // are just locked.
  if (pid == ids.mfx + 5 && IsDouble(ids.mfx)) out->flags |= kSwallow;
  if ((pid >= ids.mfx + 6 && pid <= ids.mfx + 8) || pid == ids.mfx + 0x0A) {
    if (IsDouble(ids.mfx)) out->flags |= kRO;
    return;
  }
  // Per-insert settings: group start and how many inserts the group has.
  struct Group { int at, count; bool chained; };
  // The chained flag marks the settings that a chain overrides: pan, bus and both sends.
  static constexpr Group kGroups[] = {{kPan, 5, true},       {kBus, 5, true},          {kSend1, 5, true},
                                      {kSend2, 5, true},     {kThreeWay, 5, false},    {kChainSwitch, 4, false},
                                      {kChainTarget, 3, false}, {kCtrlChannel, 5, false}};
  for (const Group& g : kGroups) {
    const int insert = pid - (ids.ifx + g.at);
    if (insert < 0 || insert >= g.count) continue;
    // Being swallowed outranks any chain rule, so the search ends here.
    if (prevDouble(insert)) {
      out->flags |= kSwallow;
      return;
    }
    // Insert 3 stores no target, as insert 5 counted from 1 is its sole choice. Insert 4 has
    // nothing to chain to.
    if (g.chained && insert < 4 && Value(ids.ifx + kChainSwitch + insert) != 0)
      DisableIFXParamByChainTo(insert < 3 ? Value(ids.ifx + kChainTarget + insert) : 5, out);
    return;
  }
}

// Applies the limits and locks that depend on other settings. Each dependency here has a matching
// Props call in OnParamChanged; add both when adding a rule, or views keep an outdated descriptor.
template <typename D>
void CSoundSectionRulesT<D>::PrepareSettingRules(PARAMDESC* out) const {
  const SoundIds& ids = Ids();
  const int pid = out->pid;
  auto ro = [&](bool when) {
    if (when) out->flags |= kRO;
  };
  // Each of these two is locked while the parameter two ids above it is 1.
  if (pid == ids.Common(0x0108) || pid == ids.Common(0x0109)) ro(Value(pid + 2) == 1);
  for (int lfo : ids.lfo) {
    if (pid == lfo + 2) ro(Value(lfo + 1) == 0);
    if (pid == lfo + 4 || pid == lfo + 5 || pid == lfo + 7) ro(Value(lfo + 6) == 0);
  }
  for (int arp : ids.arp) {
    const int sub = pid - arp;
    if (sub < 0 || sub > 0x0D) continue;
    if (sub == 0) {
      out->ptype = PTYPE_LIST;
      out->converter = &arpPatternConverter;
      std::tie(out->minValue, out->maxValue) = arpPatternConverter.Range();
    } else if (sub == 3 || sub == 4) {
      // A pattern numbered 5 or above gets one more value at the top: 101 instead of 100 for sub
      // 3, 129 instead of 128 for sub 4.
      const bool preset = Value(arp) < kPresetArpPatterns;
      out->maxValue = (sub == 3 ? 100 : 128) + (preset ? 0 : 1);
    } else if (sub == 0x0A || sub == 0x0C) {
      // The even and odd members of a pair bound each other, so the first cannot fall below the
      // second. If 0x0B holds 30, 0x0A starts at 30 and 0x0B ends at whatever 0x0A holds.
      out->minValue = Value(pid + 1);
    } else if (sub == 0x0B || sub == 0x0D) {
      out->maxValue = Value(pid - 1);
    }
  }
  const int sub = pid - ids.drum;
  if (sub < 0 || sub > 0x0B) return;
  // The trigger ranges below have no effect in this mode, so they are locked.
  const bool immediate = Value(ids.drum + 2) == 0;
  if (sub == 1 && Value(ids.drum) == 0) {
    out->ptype = PTYPE_LIST;
    out->converter = &drumPatternConverter;
    out->minValue = drumPatternConverter.Range().first;
    out->maxValue = kPresetDrumLimit;
  } else if (sub == 3) {
    ro(immediate);
  } else if (sub == 5 || sub == 7) {
    ro(immediate);
    // Here the first of the pair is the lower bound: 5 cannot pass 6, nor 7 pass 8.
    out->maxValue = Value(pid + 1);
  } else if (sub == 6 || sub == 8) {
    ro(immediate);
    out->minValue = Value(pid - 1);
  } else if (sub == 0x0B && ids.drumChannelConverter) {
    out->converter = &globalChannelConverter;
  }
}

template <typename D>
void CSoundSectionRulesT<D>::OnParamChangedForIFX(int pid, eChgSource) {
  const SoundIds& ids = Ids();
  const int k = pid - ids.ifx;
  // Insert 4 has no follower, so its type changes no other insert's settings.
  if (k < 0 || k > 3) return;
  Props(pid + 1);
  Props(pid + kSwitch + 1);
  // The checks on k keep to the sizes of the groups: targets exist for inserts 0 to 2, chain
  // switches for 0 to 3. A change at k = 2 thus refreshes chain switch 3 but no target.
  if (k <= 1) Props(pid + kChainTarget + 1);
  if (k <= 2) Props(ids.ifx + kChainSwitch + k + 1);
  for (int g : {kPan, kBus, kSend1, kSend2, kThreeWay, kCtrlChannel}) Props(ids.ifx + g + k + 1);
}

template <typename D>
void CSoundSectionRulesT<D>::OnParamChanged(int pid, eChgSource source) {
  // Listeners hear of the new value before any dependent change that follows.
  this->FireOnSectionParamChanged(pid);
  const SoundIds& ids = Ids();
  auto resetSlot = [&](int slot, int typeId) { slots[slot].ResetFXType(static_cast<unsigned>(std::max(Value(typeId), 0))); };
  if (pid >= ids.ifx && pid <= ids.ifx + 4) {
    resetSlot(pid - ids.ifx, pid);
    OnParamChangedForIFX(pid, source);
  } else if (pid == ids.mfx) {
    // Everything PrepareEffectRules ties to the first master being double size.
    for (int p : {1, 3, 5, 0x0A, 6, 7, 8}) Props(ids.mfx + p);
    resetSlot(5, pid);
  } else if (pid == ids.mfx + 1) {
    resetSlot(6, pid);
  } else if (pid == ids.tfx) {
    resetSlot(7, pid);
  } else if (const int k = pid - ids.ifx; (k >= kChainSwitch && k < kChainSwitch + 4) ||
                                           (k >= kChainTarget && k < kChainTarget + 3)) {
    // Turns either id into its insert: k = 0x2D is target 1, so pan 0x0B, bus 0x10 and sends 0x15
    // and 0x1A are refreshed.
    const int insert = k - (k >= kChainTarget ? kChainTarget : kChainSwitch);
    for (int g : {kPan, kBus, kSend1, kSend2}) Props(ids.ifx + g + insert);
  } else if (pid == ids.Common(0x010A) || pid == ids.Common(0x010B)) {
    // The setting two ids below is put back to 0. It is read-only whenever the new value here is
    // 1, hence the override flag.
    this->PutParamIEx(pid - 2, 0, PUTFLAG_OVERRIDE, source);
    Props(pid - 2);
  } else if (pid >= ids.Common(0x010C) && pid <= ids.Common(0x010F)) {
    // Four consecutive ids stand for knobs 0 to 3; the new value becomes the knob's reset value.
    if (rtcSection) rtcSection->ResetRTCKnobBValue(pid - ids.Common(0x010C), Value(pid), PUTFLAG_NOTIFY | PUTFLAG_SEND);
  }
  for (int lfo : ids.lfo) {
    if (pid == lfo + 1) Props(lfo + 2);
    if (pid == lfo + 6)
      for (int p : {4, 5, 7}) Props(lfo + p);
  }
  for (int arp : ids.arp) {
    const int sub = pid - arp;
    // Both upper limits depend on whether the pattern is a preset.
    if (sub == 0) Props(arp + 3), Props(arp + 4);
    // The partner's limit follows this value, so its descriptor has changed too.
    if (sub == 0x0A || sub == 0x0C) Props(pid + 1);
    if (sub == 0x0B || sub == 0x0D) Props(pid - 1);
  }
  const int sub = pid - ids.drum;
  const int drum = ids.drum;
  auto presetPattern = [&](int pattern) { return this->GetParamI(drum) == 0 && this->GetParamI(drum + 1) == pattern; };
  if (sub == 0) {
    // Preset pattern 0 also clears drum + 0x0A, whether it is reached by the selector here or by
    // the number below.
    if (presetPattern(0)) this->PutParamI(drum + 0x0A, 0);
    // A user pattern number past the preset range reads as the last preset: store and send that.
    if (presetPattern(kPresetDrumLimit)) this->PutParamI(drum + 1, kPresetDrumLimit);
    Props(drum + 1);
  } else if (sub == 1) {
    if (presetPattern(0)) this->PutParamI(drum + 0x0A, 0);
  } else if (sub == 2) {
    for (int p : {3, 5, 6, 7, 8}) Props(drum + p);
  } else if (sub == 5 || sub == 7) {
    Props(pid + 1);
  } else if (sub == 6 || sub == 8) {
    Props(pid - 1);
  }
}

template <typename D>
void CSoundSectionRulesT<D>::SendMIDIParam(const PARAMDESC& d) {
  if (this->mode == eModeNoSend || !this->host || d.pid < 0) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  int raw = field->GetRaw(d.data, d.offset);
  // Targets go out counted from the insert's first possible one: insert 1 starts at 3, so a stored
  // 4 is sent as 1. ReceiveOwn adds the same amount back.
  if (const int k = ChainTargetIndex(d.pid); k >= 0) raw = std::max(raw - ChainTargetFirst(k), 0);
  else raw = FXBusToInstrument(d.flags, raw);
  if (IRemoteMIDI* link = this->host->GetRemoteMidi())
    link->SendParamChange(static_cast<unsigned char>(this->mode), d.pid, raw);
}

template <typename D>
void CSoundSectionRulesT<D>::ReceiveOwn(int pid, int value, eChgSource source) {
  const SoundIds& ids = Ids();
  PARAMDESC d;
  if (!this->GetParamDesc(pid, &d) || IsKind0or4(d)) return;
  const IAccessorI* field = sectiondetail::IntAccessor(d);
  if (!field) return;
  // Slot switches are taken even while a double effect hides them.
  const bool slotSwitch = (pid >= ids.ifx + kSwitch + 1 && pid <= ids.ifx + kSwitch + 4) || pid == ids.mfx + 3;
  if (slotSwitch ? (d.flags & PFLAG_READONLY) != 0 : sectiondetail::IsReadOnly(d)) return;
  if (const int k = ChainTargetIndex(pid); k >= 0) value += ChainTargetFirst(k);
  else if (!slotSwitch) value = FXBusFromInstrument(d.flags, value);
  // Written directly through the accessor, so nothing is sent back to the instrument, and the
  // usual cascade still runs.
  field->PutRaw(d.data, d.offset, value);
  this->Self().OnParamChanged(pid, source);
}

template <typename D>
void CSoundSectionRulesT<D>::OnRcvMIDIParam(int pid, int value, eChgSource source) {
  ISection* owner = nullptr;
  // Global ids and ids no section owns are dropped.
  if (IsGlobalId(pid) || !this->FindSectionByPID(pid, &owner)) return;
  if (auto* slot = dynamic_cast<CFXSectionImpl*>(owner)) slot->OnRcvMIDIParam(pid, value, source);
  else if (auto* timbre = dynamic_cast<CTimbreStdSectionImpl*>(owner)) timbre->OnRcvMIDIParam(pid, value, source);
  else if (auto* tone = dynamic_cast<CToneAdjustSectionImpl*>(owner)) tone->OnRcvMIDIParam(pid, value, source);
  else ReceiveOwn(pid, value, source);
}

// The member definitions live here, so another section type built on the template needs its own
// line.
template class CSoundSectionRulesT<CCombiPlaySectionImpl>;
template class CSoundSectionRulesT<CMultiSectionImpl>;

}  // namespace Q52230
