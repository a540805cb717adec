// The macro-knob section's operations: keeps the knobs' parameter graph in step with the slot and
// link parameters put through it, and turns knob moves into writes to the program edit section.
#include <cstring>

#include "highlevel/HiLevelPresetMoves.h"
#include "highlevel/HighLevelIds.h"
#include "highlevel/HighLevelParameter.h"
#include "model/HighLevelParamSection.h"
#include "remote/IRemoteMIDI.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

// One image for the process, as every instance shares the knobs' setup.
unsigned char g_image[kHighLevelImageSize];

// Can only add the flags. Passing false keeps whatever the parameter table set, so a parameter
// that is read-only there stays so.
void SetReadOnly(PARAMDESC* d, bool on) {
  if (on) d->flags |= PFLAG_READONLY | PFLAG_READONLY2;
}

// Writes *n only on a match; callers must not use it after false.
bool IsKnobPresetPID(int pid, int* n) {
  for (int i = 0; i < hlid::kKnobs; ++i)
    if (pid == hlid::KnobPresetPID(i)) return *n = i, true;
  return false;
}

bool IsKnobPresetTargetPID(int pid, int* n, int* m) {
  for (int i = 0; i < hlid::kKnobs; ++i)
    for (int j = 0; j < hlid::kKnobPresetSlots; ++j)
      if (pid == hlid::KnobPresetTargetPID(i, j)) return *n = i, *m = j, true;
  return false;
}

}  // namespace

CHighLevelParamSectionImpl::CHighLevelParamSectionImpl() = default;
CHighLevelParamSectionImpl::~CHighLevelParamSectionImpl() = default;

bool CHighLevelParamSectionImpl::Init(IHostProxy* h, ISection*, ISection* editSection, ISection* storageSection,
                                      CStringConverterEnumHiLevelParam* singleNames,
                                      CStringConverterEnumHiLevelParam* doubleNames,
                                      CStringConverterEnumHiLevelParam2* singleKnobNames,
                                      CStringConverterEnumHiLevelParam2* doubleKnobNames) {
  edit = editSection;
  storage = storageSection;
  names[0] = singleNames;
  names[1] = doubleNames;
  knobNames[0] = singleKnobNames;
  knobNames[1] = doubleKnobNames;
  // The image gets its initial contents before Base::Init is handed the buffer. It is shared by
  // the process, so a further Init resets the values for other instances too.
  std::memcpy(g_image, INIT_HIGHLEVELPARAM.data(), kHighLevelImageSize);
  // No parameter id handled here is -1, so the first change cannot pass for a repeat.
  lastPID = -1;
  lastValue = 0;
  std::memset(selector, 0, sizeof selector);
  std::memset(knobTargets, 0, sizeof knobTargets);
  Base::Init(h, TABLEDESC_HIGHLEVEL, eModeProgEdit, 0, g_image, kHighLevelImageSize, INIT_HIGHLEVELPARAM.data());
  // The knobs come last. Until they exist OnParamChanged returns early, so a notification during
  // the first setup cannot reach a null knob.
  for (auto& knob : knobs) knob = std::make_unique<HighLevelParameter>();
  return true;
}

// The section keeps ownership. The result is null for a number outside 0 to 3, and also before
// Init.
HighLevelParameter* CHighLevelParamSectionImpl::GetKnob(int k) const {
  return k >= 0 && k < hlid::kKnobs ? knobs[size_t(k)].get() : nullptr;
}

// The three options are parameter ids, not values. They are read for the curve types only; other
// types get zeros. The new translator takes over next, the rest of the chain.
std::unique_ptr<ValueTranslator> CHighLevelParamSectionImpl::CreateChainTranslator(int type,
                                                                                   std::unique_ptr<ValueTranslator> next,
                                                                                   int opt1, int opt2, int opt3) const {
  if (type >= eTRANS_LinearA && type <= eTRANS_CCurveB)
    return MakeValueTranslator(type, GetParamI(opt1), GetParamI(opt2), GetParamI(opt3), std::move(next));
  return MakeValueTranslator(type, 0, 0, 0, std::move(next));
}

int CHighLevelParamSectionImpl::PutParamIEx(int pid, int value, unsigned flags, eChgSource source) {
  // Not held across the put: the put sends, and the knobs' targets take the image's lock themselves.
  lastValue = GetParamI(pid);
  lastPID = pid;
  return Base::PutParamIEx(pid, value, flags, source);
}

std::string CHighLevelParamSectionImpl::PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) {
  // Not held across the put: the put sends, and the knobs' targets take the image's lock themselves.
  lastValue = GetParamI(pid);
  lastPID = pid;
  return Base::PutParamSEx(pid, text, flags, source);
}

// Modes 1 and 3 use presets 64 to 127. CHiLvlStorageSectionImpl::GetNames makes the same test, and
// the two must agree or the names shown would belong to other presets than those loaded.
bool CHighLevelParamSectionImpl::DoubleHalf() const {
  const int mode = edit ? edit->GetParamI(0) : 0;
  return mode == 1 || mode == 3;
}

// For reads made while PrepareParamDesc is filling in a descriptor; the change handlers use
// GetParamI.
int CHighLevelParamSectionImpl::Raw(int pid) const { return GetParamI_AvoidToCallISectionsPrepareParamDesc(pid); }

// Turns the assign-list index in a slot into the id of the program parameter it drives. Index 0
// and anything outside the table give -1, which callers treat as no target. Code under
// PrepareParamDesc passes raw = true.
int CHighLevelParamSectionImpl::TargetPID(int k, int s, bool raw) const {
  const int index = raw ? Raw(hlid::TargetPID(k, s)) : GetParamI(hlid::TargetPID(k, s));
  if (index <= 0 || index >= kHighLevelAsignCount) return -1;
  return m_PID_convert_tbl[size_t(index)];
}

// Starts from the table's description and adjusts what depends on the current state: the converter
// follows the program's half, and a link's limits and write access follow its type, its target and
// the link before it. As puts to read-only parameters are not carried out, these rules also decide
// which values a preset load can write.
bool CHighLevelParamSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!Base::PrepareParamDesc(index, out)) return false;
  const auto u = static_cast<uint32_t>(out->pid);
  const int half = DoubleHalf() ? 1 : 0;
  int n = 0, m = 0;
  if (u == hlid::kPresetSelector) {
    // These values live in the object's own buffer, not in the shared image. The cast is needed
    // because the method is const while the descriptor's pointer is not.
    out->data = const_cast<unsigned char*>(selector);
    out->converter = names[half] ? names[half] : out->converter;
    return true;
  }
  if (IsKnobPresetPID(out->pid, &n)) {
    out->data = const_cast<unsigned char*>(selector);
    out->converter = knobNames[half] ? knobNames[half] : out->converter;
    return true;
  }
  if (IsKnobPresetTargetPID(out->pid, &n, &m)) {
    out->data = const_cast<unsigned char*>(knobTargets);
    return true;
  }
  hlid::LinkRef ref{};
  if (!hlid::DecodeLink(out->pid, &ref)) return true;
  const int type = Raw(hlid::LinkPID(hlid::kType, ref.k, ref.s, ref.l));
  // Looks at the switch of the link directly before: link index 2 asks index 1. The first link has
  // none before it and always counts as chained.
  const bool chained = ref.l == 0 || Raw(hlid::LinkPID(hlid::kChain, ref.k, ref.s, ref.l - 1)) != 0;
  switch (ref.kind) {
    case hlid::kOpt1:
    case hlid::kOpt2: {
      const int target = TargetPID(ref.k, ref.s, true);
      PARAMDESC limits;
      // Options 1 and 2 are the ends of the curve in the target's own units, so they take the
      // target's limits. Without a target or a storage section the table's limits stay.
      if (type <= eTRANS_CCurveB && target != -1 && storage && storage->GetParamDesc(target, &limits)) {
        out->minValue = limits.minValue;
        out->maxValue = limits.maxValue;
      }
      SetReadOnly(out, type > eTRANS_CCurveB || !chained);
      break;
    }
    case hlid::kOpt3: SetReadOnly(out, type > eTRANS_CCurveB || !chained); break;
    case hlid::kOpt4:
    case hlid::kOpt5:
    case hlid::kOpt6: SetReadOnly(out, true); break;
    default: SetReadOnly(out, ref.l >= 1 && !chained); break;  // type and chain switch
  }
  return true;
}

// Builds the translators for one slot and attaches them to the knob. It does not remove an earlier
// entry for the same target, so callers erase that first.
void CHighLevelParamSectionImpl::BuildChain(int k, int s) {
  const int target = TargetPID(k, s);
  int n = 1;
  while (n < hlid::kLinks && GetParamI(hlid::LinkPID(hlid::kChain, k, s, n - 1)) != 0) ++n;
  std::unique_ptr<ValueTranslator> chain;
  // Runs from the last link to the first because each translator owns the one after it. With chain
  // switches 1, 1, 0 n is 3, links 2, 1 and 0 are made in that order, and chain ends up holding
  // link 0.
  for (int l = n - 1; l >= 0; --l)
    chain = CreateChainTranslator(GetParamI(hlid::LinkPID(hlid::kType, k, s, l)), std::move(chain),
                                  hlid::LinkPID(hlid::kOpt1, k, s, l), hlid::LinkPID(hlid::kOpt2, k, s, l),
                                  hlid::LinkPID(hlid::kOpt3, k, s, l));
  // Without a target the finished chain is simply destroyed on return.
  if (target != -1) knobs[size_t(k)]->addSynthParam(target, std::move(chain), edit, storage);
}

// Sends the knob's present value through the graph again, so that a target follows a changed link
// at once and not at the next knob move.
void CHighLevelParamSectionImpl::Reapply(int k) { knobs[size_t(k)]->changeValue(GetParamI(hlid::KnobPID(k))); }

void CHighLevelParamSectionImpl::OnReinitialized(SModeChangeInfo*) {
  FireOnSectionReinitialized();
  ResetPlayModeKnob(dynamic_cast<IRemoteSynth*>(host), eModeProgEdit);
}

// Listeners hear of the change first, then the id range picks the handler. Ids are compared
// unsigned, since as signed numbers they are negative, and the preset range is tested first
// because it lies above the others.
void CHighLevelParamSectionImpl::OnParamChanged(int pid, eChgSource) {
  auto* synth = dynamic_cast<IRemoteSynth*>(host);
  if (!synth || synth->GetMode() != eModeProgEdit || !knobs[0]) return;
  FireOnSectionParamChanged(pid);
  const int value = GetParamI(pid);
  const bool unchanged = pid == lastPID && value == lastValue;
  const auto u = static_cast<uint32_t>(pid);
  if (u >= hlid::kPresetSelector) {
    OnPresetParamChanged(pid);
  } else if (u >= hlid::kKnobBase && u < hlid::kKnobBase + hlid::kKnobs) {
    // A repeated value is not filtered out here, unlike for targets and links: it is applied
    // again.
    knobs[u - hlid::kKnobBase]->changeValue(value);
  } else if (u >= hlid::kTargetBase && u < hlid::kTargetBase + 16u * hlid::kKnobs) {
    if (unchanged) return;
    // For 0x91000035 the distance is 0x25, or 37, which gives k = 2 and s = 5.
    const int k = int(u - hlid::kTargetBase) / 16, s = int(u - hlid::kTargetBase) % 16;
    // lastValue is still the slot's former index, the one remaining trace of which parameter to
    // detach. A former 0 had nothing attached.
    if (lastValue >= 1 && lastValue < kHighLevelAsignCount)
      knobs[size_t(k)]->eraseSynthParambyPID(m_PID_convert_tbl[size_t(lastValue)]);
    if (value == 0) return;
    BuildChain(k, s);
    Reapply(k);
  } else {
    OnLinkParamChanged(pid, unchanged);
  }
}

void CHighLevelParamSectionImpl::OnLinkParamChanged(int pid, bool unchanged) {
  hlid::LinkRef ref{};
  if (!hlid::DecodeLink(pid, &ref) || unchanged) return;
  HighLevelParameter& knob = *knobs[size_t(ref.k)];
  const int target = TargetPID(ref.k, ref.s);
  switch (ref.kind) {
    case hlid::kType:
      // Another type needs another translator object, so the whole chain is made anew.
      knob.eraseSynthParambyPID(target);
      BuildChain(ref.k, ref.s);
      Reapply(ref.k);
      return;
    case hlid::kChain:
      // The last link has no successor, so its switch changes nothing in the graph.
      if (ref.l >= hlid::kLinks - 1) return;
      knob.eraseSynthParambyPID(target);
      BuildChain(ref.k, ref.s);
      // Write access of later links depends on the switches, so listeners are told to fetch their
      // properties again.
      for (int l = ref.l + 1; l < hlid::kLinks; ++l)
        for (int kind = 0; kind < hlid::kLinkKinds; ++kind) FireOnSectionParamPropsChanged(hlid::LinkPID(kind, ref.k, ref.s, l));
      if (target != -1) Reapply(ref.k);
      return;
    default: break;
  }
  if (target == -1) return;
  if (GetParamI(hlid::LinkPID(hlid::kType, ref.k, ref.s, ref.l)) > eTRANS_CCurveB) return;
  // An option alone changes the existing translator in place; no rebuild is needed. The link index
  // is its position in the chain, and a link that the chain does not reach gives no translator.
  ValueTranslator* link = knob.getValueTranslator(target, ref.l);
  if (!link) return;
  auto* curve = dynamic_cast<Base_ValueTranslator*>(link);
  const int value = GetParamI(pid);
  if (curve && ref.kind == hlid::kOpt1) curve->setLo(value);
  if (curve && ref.kind == hlid::kOpt2) curve->setHi(value);
  if (curve && ref.kind == hlid::kOpt3) curve->setAmount(value);
  Reapply(ref.k);
}

// Relies on OnParamChanged having checked that the host is a synth, as the pointer is used here
// without a test.
void CHighLevelParamSectionImpl::OnPresetParamChanged(int pid) {
  auto* synth = dynamic_cast<IRemoteSynth*>(host);
  const int value = GetParamI(pid);
  const size_t half = DoubleHalf() ? size_t(kHiLevelSetsPerHalf) : 0;
  int n = 0, m = 0;
  if (static_cast<uint32_t>(pid) == hlid::kPresetSelector) {
    if (auto* callback = dynamic_cast<IRemoteMIDICallback*>(host)) {
      const SSoundIndex cur = synth->GetCurSound(true);
      IRemoteMIDI* link = host->GetRemoteMidi();
      // The reload happens in the editor alone: send the reloaded program so that the instrument
      // drops the same edits and both go on from one program.
      if (callback->OnRcvProgramChange(link, static_cast<eBankID>(cur.bank), cur.number) == 0 && link)
        link->SendCurProgDump(host->GetRawChunk()->progEdit.b, SIZE_PROG);
    }
    // The selector counts presets from 0, the knob presets below from 1 with 0 as none. In a
    // double program, 5 means record 69 here but record 68 there.
    if (value >= 0 && value < kHiLevelSetsPerHalf) hlmove::FastLoad(*this, theHiLevelParamStorage[half + size_t(value)]);
  } else if (IsKnobPresetPID(pid, &n)) {
    if (pid == lastPID && value == lastValue) return;
    // Copied now because the puts in FullLoad overwrite lastValue.
    const int previous = lastValue;
    if (value == 0) {
      hlmove::FullLoad(*this, n, INIT_PRESET_HILVLPARAMSET);
      for (int j = 0; j < hlid::kKnobPresetSlots; ++j) PutParamI(hlid::KnobPresetTargetPID(n, j), 0);
      return;
    }
    // Takes the former preset's targets off all 16 slots, since the new one fills four at most.
    if (previous != 0) hlmove::FullLoad(*this, n, INIT_PRESET_HILVLPARAMSET);
    const SHilevelParamSet& preset = theHiLevelParamStorage[half + size_t(value - 1)];
    for (int j = 0; j < hlid::kKnobPresetSlots; ++j)
      PutParamI(hlid::KnobPresetTargetPID(n, j), preset.slot[j].HasTarget() ? int(preset.slot[j].GetTarget()) : 0);
  } else if (IsKnobPresetTargetPID(pid, &n, &m)) {
    // The value is a target, not a slot number. The first of the preset's 16 slots with that
    // target is copied to the knob's slot m; if none has it, the slot stays as it is.
    const int p = GetParamI(hlid::KnobPresetPID(n));
    if (p == 0) return;
    const SHilevelParamSet& preset = theHiLevelParamStorage[half + size_t(p - 1)];
    for (const STranslatorSet& set : preset.slot)
      if (set.HasTarget() && int(set.GetTarget()) == value) return hlmove::SlotLoad(*this, n, m, set);
  }
}

}  // namespace Q52230
