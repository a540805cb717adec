/*
 * Moves presets between stored records and the live parameters of the macro-knob section. The
 * functions that take a synth look up its section, do nothing when there is none, and hand over to
 * the hlmove steps. Loads go in as edits that notify, so one put can already change a knob's
 * parameter graph before the next put runs; this is why the order of targets, links and chain
 * switches matters.
 */
#include "highlevel/HiLevelPresetMoves.h"

#include "highlevel/HighLevelIds.h"
#include "model/HighLevelParamSection.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {
namespace {

// Id steps from a link's type to options 1 to 6, in record order.
constexpr int kOptionSteps[6] = {0x800, 0x1000, 0x2000, 0x2800, 0x3000, 0x3800};

void Put(ISection& section, int pid, int value) { section.PutParamIEx(pid, value, PUTFLAG_NOTIFY, eChgEdit); }

ISection* MacroSection(IRemoteSynth* synth) {
  return synth ? dynamic_cast<CHighLevelParamSectionImpl*>(synth->GetHighLevelParams()) : nullptr;
}

// Target, then each link the chain bytes reach (deepest first), then their chains back to link 1;
// chain 4 is always written 0.
void LoadSlot(ISection& section, int targetPID, const STranslatorSet& set) {
  // A slot without a target puts 0 and leaves its link parameters as they are, so the stored
  // marker 0xFFFFFFFF does not reach the section.
  if (!set.HasTarget()) {
    Put(section, targetPID, 0);
    return;
  }
  Put(section, targetPID, int(set.GetTarget()));
  // Links count from 1 here. For knob 1, slot 1 the target is 0x91000010, so link 2 has its type
  // at 0x91000210 and its chain switch at 0x91001A10.
  const auto linkPID = [&](int n) { return targetPID + 0x100 * n; };
  const auto chainPID = [&](int n) { return targetPID + 0x1800 + 0x100 * n; };
  const uint8_t c1 = set.link[0].chain, c2 = set.link[1].chain, c3 = set.link[2].chain;
  LoadPreset_Copysub(&section, linkPID(1), set.link[0]);
  if (c1) {
    LoadPreset_Copysub(&section, linkPID(2), set.link[1]);
    if (c2) {
      LoadPreset_Copysub(&section, linkPID(3), set.link[2]);
      if (c3) {
        LoadPreset_Copysub(&section, linkPID(4), set.link[3]);
        Put(section, chainPID(4), 0);
      }
      Put(section, chainPID(3), c3);
    }
    Put(section, chainPID(2), c2);
  }
  Put(section, chainPID(1), c1);
}

}  // namespace

void LoadPreset_Copysub(ISection* section, int typePID, const STranslatorParam& link) {
  if (!section) return;
  Put(*section, typePID, link.type);
  // The steps pass over 0x1800, the chain switch, which LoadSlot and FastLoad put themselves at
  // the moment that suits their order.
  for (int i = 0; i < 6; ++i) Put(*section, typePID + kOptionSteps[i], link.option[i]);
}

namespace hlmove {

void FullLoad(ISection& section, int knob, const SHilevelParamSet& preset) {
  for (int s = 0; s < kHiLevelSlotsPerSet; ++s) LoadSlot(section, hlid::TargetPID(knob, s), preset.slot[s]);
}

// Detaches the target first and puts it back last, so the link puts in between find no target to
// drive and the finished link is attached in one go. Clearing the chain switches leaves a single
// link per slot.
void FastLoad(ISection& section, const SHilevelParamSet& preset) {
  for (int s = 0; s < kHiLevelSlotsPerSet; ++s) {
    const int t = hlid::TargetPID(0, s);
    const STranslatorSet& set = preset.slot[s];
    Put(section, t, 0);
    if (!set.HasTarget()) continue;
    for (int n = 4; n >= 1; --n) Put(section, t + 0x1800 + 0x100 * n, 0);
    LoadPreset_Copysub(&section, t + 0x100, set.link[0]);
    Put(section, t, int(set.GetTarget()));
  }
}

void SlotLoad(ISection& section, int knob, int slot, const STranslatorSet& set) {
  // TargetPID does no range check, so a bad number has to stop here before it turns into the id of
  // another parameter.
  if (knob < 0 || knob > 3 || slot < 0 || slot > 3) return;
  LoadSlot(section, hlid::TargetPID(knob, slot), set);
}

void Store(const ISection& section, SHilevelParamSet* preset) {
  if (!preset) return;
  for (int s = 0; s < kHiLevelSlotsPerSet; ++s) {
    STranslatorSet& set = preset->slot[s];
    const int t = hlid::TargetPID(0, s);
    const auto target = static_cast<uint32_t>(section.GetParamI(t));
    // A negative value becomes a huge unsigned one and so also takes the initial slot, with no
    // target and zeroed links. Target 0 goes on below and keeps its links.
    if (target > kHiLevelTargetLast) {
      set = INIT_PRESET_HILVLPARAMSET.slot[0];
      continue;
    }
    set.SetTarget(target);
    for (int n = 1; n <= kHiLevelLinksPerSlot; ++n) {
      const int l = t + 0x100 * n;
      STranslatorParam& link = set.link[n - 1];
      link.type = uint8_t(section.GetParamI(l));
      // Keeps the low eight bits and their sign: -5 becomes 251 and then -5 again.
      for (int i = 0; i < 6; ++i) link.option[i] = int8_t(uint8_t(section.GetParamI(l + kOptionSteps[i])));
      link.chain = uint8_t(section.GetParamI(l + 0x1800));
    }
  }
}

// Knob presets go to 0 ahead of their targets, because the section ignores a preset target while
// its knob has no preset. The knob values come last, after the slots.
void ResetPlayMode(ISection& section) {
  const auto put = [&](int pid) { section.PutParamIEx(pid, 0, PUTFLAG_DEFAULT, eChgEdit); };
  for (int n = 0; n < 4; ++n) put(hlid::KnobPresetPID(n));
  for (int m = 0; m < 4; ++m) put(hlid::KnobPresetTargetPID(0, m));
  for (int s = 4; s < 16; ++s) put(hlid::TargetPID(0, s));
  for (int n = 1; n < 4; ++n)
    for (int m = 0; m < 4; ++m) put(hlid::KnobPresetTargetPID(n, m));
  for (int k = 0; k < 4; ++k) put(hlid::KnobPID(k));
}

}  // namespace hlmove

void LoadParamSet2Knob(IRemoteSynth* synth, int knob, const SHilevelParamSet& preset) {
  ISection* section = MacroSection(synth);
  // FullLoad does not check the knob: number 4 with slot 0 would give 0x91000050, which is no
  // target id.
  if (section && knob >= 0 && knob < 4) hlmove::FullLoad(*section, knob, preset);
}

void LoadPresetParam2Editor(IRemoteSynth* synth, const SHilevelParamSet& preset) { LoadParamSet2Knob(synth, 0, preset); }
void LoadPresetParam2Knob2(IRemoteSynth* synth, const SHilevelParamSet& preset) { LoadParamSet2Knob(synth, 1, preset); }
void LoadPresetParam2Knob3(IRemoteSynth* synth, const SHilevelParamSet& preset) { LoadParamSet2Knob(synth, 2, preset); }
void LoadPresetParam2Knob4(IRemoteSynth* synth, const SHilevelParamSet& preset) { LoadParamSet2Knob(synth, 3, preset); }

void LoadPresetParam2Editor_Fast(IRemoteSynth* synth, const SHilevelParamSet& preset) {
  if (ISection* section = MacroSection(synth)) hlmove::FastLoad(*section, preset);
}

void LoadPresetParam2Editor(IRemoteSynth* synth, const STranslatorSet& set, int slot, int knob) {
  if (ISection* section = MacroSection(synth)) hlmove::SlotLoad(*section, knob, slot, set);
}

void StoreEditorParam2Preset(IRemoteSynth* synth, SHilevelParamSet* preset) {
  if (ISection* section = MacroSection(synth)) hlmove::Store(*section, preset);
}

void ResetPlayModeKnob(IRemoteSynth* synth, eMode) {
  if (ISection* section = MacroSection(synth)) hlmove::ResetPlayMode(*section);
}

void Reset2Knob(IRemoteSynth* synth, int pid) {
  for (int n = 0; n < 4; ++n)
    if (pid == hlid::KnobPresetPID(n)) LoadParamSet2Knob(synth, n, INIT_PRESET_HILVLPARAMSET);
}

}  // namespace Q52230
