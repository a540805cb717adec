#pragma once
// Copies macro presets onto the macro-knob section's parameters and knob 1 back into a preset.
// Every load goes through the section's puts (flags 1), so its change handling rebuilds the knobs
// and parameters it reports read-only at that moment stay unwritten.
#include "highlevel/HiLevelStorage.h"
#include "remote/RemoteTypes.h"

namespace Q52230 {

class IRemoteSynth;
class ISection;

void LoadPreset_Copysub(ISection* section, int typePID, const STranslatorParam& link);
// Full load onto knob 1, or knob `knob` (0-3) for LoadParamSet2Knob; other numbers do nothing.
void LoadPresetParam2Editor(IRemoteSynth* synth, const SHilevelParamSet& preset);
void LoadPresetParam2Knob2(IRemoteSynth* synth, const SHilevelParamSet& preset);
void LoadPresetParam2Knob3(IRemoteSynth* synth, const SHilevelParamSet& preset);
void LoadPresetParam2Knob4(IRemoteSynth* synth, const SHilevelParamSet& preset);
void LoadParamSet2Knob(IRemoteSynth* synth, int knob, const SHilevelParamSet& preset);
// Targets and first links only, onto knob 1.
void LoadPresetParam2Editor_Fast(IRemoteSynth* synth, const SHilevelParamSet& preset);
// One slot's chain onto slot `slot` (0-3) of knob `knob` (0-3).
void LoadPresetParam2Editor(IRemoteSynth* synth, const STranslatorSet& set, int slot, int knob);
void StoreEditorParam2Preset(IRemoteSynth* synth, SHilevelParamSet* preset);
void ResetPlayModeKnob(IRemoteSynth* synth, eMode mode);
// For "KNOB 1".."KNOB 4": the initial preset onto that knob; any other id does nothing.
void Reset2Knob(IRemoteSynth* synth, int pid);

// The same steps on a given section (the functions above find it through the synth model).
namespace hlmove {
void FullLoad(ISection& section, int knob, const SHilevelParamSet& preset);
void FastLoad(ISection& section, const SHilevelParamSet& preset);
void SlotLoad(ISection& section, int knob, int slot, const STranslatorSet& set);
void Store(const ISection& section, SHilevelParamSet* preset);
void ResetPlayMode(ISection& section);
}  // namespace hlmove

}  // namespace Q52230
