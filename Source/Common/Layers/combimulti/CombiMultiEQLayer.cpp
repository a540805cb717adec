/*
 * Lays out one strip of equaliser controls per track and ties them to the synth's parameters.
 * OnCreate builds the strips before the base class's own OnCreate runs. The building code is
 * shared by both modes: it asks the virtual GetParamId for ids, and the combination and multi
 * leaves answer with their own track base, to which EQParamId adds the track's step and the kind's
 * offset.
 */
#include "Source/Common/Layers/combimulti/CombiMultiEQLayer.h"

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "style/PanelStyle.h"

namespace {
// The narrow font's glyphs take the colour they are drawn in.
constexpr unsigned kLabelColour = panelstyle::ArgbOf(panelstyle::kTextOnPanel);
// Offsets within a track's parameters, by kind.
constexpr int kOffsets[] = {0x2A, 0x2C, 0x2B, 0x30, 0x2D, 0x2F, 0x2E};
// The table is indexed by Kind, so it must keep that enum's order. Mid gain (5) on track 2 of a
// combination gives 0x0C00 + 0x200 + 0x2F = 0x0E2F. A kind outside the table gives -1; the track
// is not checked.
int EQParamId(int kind, int track, int trackBase) {
  return kind >= 0 && kind < int(std::size(kOffsets)) ? trackBase + 0x100 * track + kOffsets[kind] : -1;
}
}  // namespace

CombiMultiEQLayer::CombiMultiEQLayer(IRemoteSynth* synth, Q52230::eMode mode, bool trackSelect)
    : CombiMultiLayerBase(synth, mode, trackSelect) {}

int CombiMultiEQLayer::OnCreate() {
  CreateSetupControls();
  return CombiMultiLayerBase::OnCreate();
}

void CombiMultiEQLayer::CreateTimbreNumbers(XEControlCreater* creater, XEControlContainer* group, int track, int,
                                            int) {
  AddTrackIndicator(*creater, group, (group->m_width - 42) / 2, 5, track, false);
}

void CombiMultiEQLayer::CreateSetupControls() {
  for (int t = 0; t < GetNumTracks(); ++t) {
    const int x = 4 + 50 * t, y = 5;  // sixteen strips with a margin at both ends of the page
    XEControlContainer* group = MakeGroup(x, y, "Container_EQ_Timbre", 0, 0, IsMulti());
    // Tracks 0 to 7 go to shift list 0, tracks 8 to 15 to list 1.
    AddTrackShiftList(t / 8, group);
    AddContainer(group);
    XEControlCreater c;
    // With the strip as origin, the positions below are relative to it and the same numbers serve
    // for each track.
    c.m_pBackImage = group->m_pBackground;
    c.m_iOriginX = x;
    c.m_iOriginY = y;
    CreateTimbreNumbers(&c, group, t, 0, 5);
    const auto label = [&](int ly, const char* text) {
      group->AddControl(AddPlain(c.CreateStaticText(0, ly, 45, 13, text, FontManager::FontName_ParamValue, kLabelColour, 1, 1, -1, nullptr),
                                 false));
    };
    // The knobs and the frequency field also join the strip's container; the two switches are
    // bound without joining it.
    const auto bind = [&](CLumControl* control, int kind, bool member) {
      AddBound(control, GetParamId(kind, t));
      if (member) group->AddControl(control);
    };
    label(25, "Auto Load");
    label(38, "Prog EQ");
    bind(c.CreateSwitch(18, 53, "Switch_CheckBox", 2, GetParamId(kAutoLoad, t), 0), kAutoLoad, false);
    label(73, "Bypass");
    bind(c.CreateSwitch(18, 88, "Switch_CheckBox", 2, GetParamId(kBypass, t), 0), kBypass, false);
    const struct { int labelY, kind; const char* name; } knobs[] = {
        {108, kInputTrim, "Input Trim"}, {168, kHighGain, "High Gain"}, {266, kMidGain, "Mid Gain"},
        {326, kLowGain, "Low Gain"}};
    for (const auto& k : knobs) {
      label(k.labelY, k.name);
      bind(c.CreateKnob(6, k.labelY + 15, 0, 100, 0, false, 3, GetParamId(k.kind, t)), k.kind, true);
    }
    label(228, "Mid Freq");
    bind(c.CreateTextEdit(4, 246, 40, 13, GetParamId(kMidFreq, t), false), kMidFreq, true);
  }
}

CombiEQLayer::CombiEQLayer(IRemoteSynth* synth) : CombiMultiEQLayer(synth, Q52230::eModeCombiPlay, false) {}

int CombiEQLayer::GetParamId(int kind, int track) const { return EQParamId(kind, track, 0x0C00); }

MultiEQLayer::MultiEQLayer(IRemoteSynth* synth) : CombiMultiEQLayer(synth, Q52230::eModeMulti, true) {}

int MultiEQLayer::GetParamId(int kind, int track) const { return EQParamId(kind, track, 0x0B00); }
