/*
 * Builds the newline-separated lists in which an item's number is its line position, so inserting
 * or reordering an item renumbers those after it. Fixed lists are joined by Lines, while lists
 * with a regular pattern are generated in loops. Each public function assembles its text in a
 * static initializer on the first call, passes it to Intern and returns that same pointer from
 * then on.
 */
#include "model/data/Formats.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "model/data/TableRows.h"

namespace Q52230::data {
namespace {

// Joins the texts into list lines numbered from 0 (no value column needed).
const char* Lines(std::initializer_list<const char*> items) {
  std::string out;
  for (const char* item : items) {
    // The separator depends on the text so far, not on the position, so the first item must not be
    // empty: it would get no line of its own and every later number would drop by one.
    if (!out.empty()) out += '\n';
    out += item;
  }
  return Intern(out);
}

__attribute__((format(printf, 1, 2))) std::string Printf(const char* pattern, ...) {
  // vsnprintf cuts the result at 63 characters plus the terminator. The patterns used here stay
  // far below that; longer names are appended outside, as EffectTypeList does.
  char buffer[64];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

}  // namespace

const char* NoteNames() {
  static const char* names = [] {
    static const char* const kKeys[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    std::string out;
    for (int n = 0; n < 128; ++n) {
      if (n) out += '\n';
      out += kKeys[n % 12];
      // Octaves start at -1, so 60 gives 60 % 12 = 0 and 60 / 12 - 1 = 4, "C4", and 127 gives
      // "G9".
      out += std::to_string(n / 12 - 1);
    }
    // The string dies when the lambda returns, so callers depend on the pointer from Intern, not
    // on out.c_str().
    return Intern(out);
  }();
  return names;
}

const char* EffectTypeList() {
  static const char* list = [] {
    std::string out;
    // Reads one name for each number below kNumEffectTypes, so the count and the name array must
    // grow together.
    for (int t = 0; t < kNumEffectTypes; ++t) {
      if (t) out += '\n';
      out += Printf("%03d:", t) + kEffectTypeNames[t];
    }
    return Intern(out);
  }();
  return list;
}

// The two longest names carry a short form after "|", the panel's knob label of their controller, for a
// selector too narrow for the whole name.
const char* AmsSourceList() {
  static const char* list = Lines({"Off", "Pitch EG", "Filter EG", "Amp EG", "LFO1", "LFO2", "Common LFO",
      "AMS Mixer 1", "AMS Mixer 2", "Velocity", "Exponential Velocity", "Note Number", "Poly After Touch",
      "After Touch", "Joystick X", "Joystick +Y", "Joystick -Y", "JS +Y & AT/2", "JS -Y & AT/2", "Ribbon",
      "Damper", "SW1 Mod.", "SW2 Mod.", "Foot Pedal", "Knob Mod.1", "Knob Mod.2", "Knob Mod.3", "Knob Mod.4",
      "Tempo", "Cutoff (CC#74)", "Resonance (CC#71)", "Filter EG Int. (CC#79)|Filter EG Int.",
      "Release Time (CC#72)|F/A Release",
      "MIDI CC#12", "MIDI CC#13", "MIDI CC#16", "MIDI CC#17", "MIDI CC#18", "MIDI CC#19", "MIDI CC#20",
      "MIDI CC#21", "MIDI CC#22", "MIDI CC#23", "MIDI CC#24", "MIDI CC#25", "MIDI CC#31", "MIDI CC#95",
      "Key Trigger", "Note Trigger", "Arp Note", "Arp Step"});
  return list;
}

// A named assign's controller number is its text's second line: the panel's knob labels show the first.
const char* KnobAssignList() {
  static const char* list = [] {
    // Only "\n" starts a new item; "\r" breaks the line within one. These 29 named items take
    // numbers 0 to 28.
    std::string out = "Off\nKnob Mod.1 \r(CC#17)\nKnob Mod.2 \r(CC#19)\nKnob Mod.3 \r(CC#20)\nKnob Mod.4 \r(CC#21)\n"
        "Master Volume\nPortamento Time \r(CC#05)\nVolume \r(CC#07)\nPost IFX Pan \r(CC#08)\nPan \r(CC#10)\n"
        "Expression \r(CC#11)\nFX Control 1 \r(CC#12)\nFX Control 2 \r(CC#13)\nCutoff \r(CC#74)\nResonance \r(CC#71)\n"
        "Filter EG Int. \r(CC#79)\nAttack Time \r(CC#73)\nDecay Time \r(CC#75)\nSustain Level \r(CC#70)\n"
        "F/A Release \r(CC#72)\nLFO1 Speed \r(CC#76)\nLFO1 Pitch Depth \r(CC#77)\nLFO1 Pitch Delay \r(CC#78)\n"
        "SW1 Mod. \r(CC#80)\nSW2 Mod. \r(CC#81)\nFoot SW \r(CC#82)\nMulti Purpose \r(CC#83)\nMFX Send 1 \r(CC#93)\n"
        "MFX Send 2 \r(CC#91)";
    // Controller 0 lands on number 29, so up to 95 the item number is the controller plus 29,
    // ending at 124.
    for (int cc = 0; cc <= 95; ++cc) out += Printf("\nMIDI CC#%03d", cc);
    // Controllers 96 to 101, which MIDI uses for data increment, decrement and parameter numbers,
    // are left out. From here the item number is the controller plus 23: 102 is 125 and 119 is
    // 142.
    for (int cc = 102; cc <= 119; ++cc) out += Printf("\nMIDI CC#%03d", cc);
    return Intern(out);
  }();
  return list;
}

const char* SwitchAssignList() {
  static const char* list = Lines({"Off", "SW Mod. (CC#80/81)", "Porta SW (CC#65)", "Octave Down", "Octave Up",
                                   "Ribbon Lock", "After Touch Lock", "JS X Lock", "JS-Y Lock"});
  return list;
}

const char* CategoryList() {
  // The digits in "User 16" and "User 17" equal their positions in the list, which holds only
  // while sixteen names come before them.
  static const char* list = Lines({"Keyboard", "Organ", "Bell/Mallet", "Strings", "Vocal/Airy", "Brass",
      "Woodwind/Reed", "Guitar/Plucked", "Bass", "Slow Synth", "Fast Synth", "Lead Synth", "Motion Synth", "SE",
      "Hit/Arpg", "Drums", "User 16", "User 17"});
  return list;
}

const char* ScaleTypeList() {
  static const char* list = [] {
    std::string out = "Equal Temperament\nPure Major\nPure Minor\nArabic\nPythagoras\nWerckmeister\nKirnberger\n"
                      "Slendro\nPelog\nStretch\nUser All Notes";
    // The eleven fixed scales take 0 to 10, so User Octave s is number 11 + s, up to 26.
    for (int s = 0; s < 16; ++s) out += Printf("\nUser Octave %02d", s);
    return Intern(out);
  }();
  return list;
}

const char* FxModSourceList() {
  // Numbered independently of AmsSourceList even where names agree: Velocity is 8 here but 9
  // there, so a source number from one list can't be used with the other.
  static const char* list = Lines({"Off", "Gate1", "Gate1+Damper", "Gate2", "Gate2+Damper", "FX Control1",
      "FX Control2", "Note Number", "Velocity", "Exponential Velocity", "After Touch", "Poly After Touch",
      "Joystick X", "Joystick +Y", "Joystick -Y", "JS +Y & AT/2", "JS -Y & AT/2", "Ribbon", "Knob Mod.1",
      "Knob Mod.2", "Knob Mod.3", "Knob Mod.4", "Damper", "SW1 Mod.", "SW2 Mod.", "Foot Pedal", "Tempo",
      "Common FX LFO1", "Common FX LFO2", "MIDI CC#12", "MIDI CC#13", "MIDI CC#18", "MIDI CC#19", "MIDI CC#22"});
  return list;
}

const char* ToneAdjustAssignList() {
  static const char* list = [] {
    // The array size is spelled out, so a dropped name would leave a null pointer at the end,
    // which the std::string concatenation below must not receive. The same goes for kOsc.
    static const char* const kCommon[35] = {"Off", "Filter Cutoff", "Filter Resonance", "Filter EG Intensity",
        "Amp Velocity Intensity", "F/A EG Attack Time", "F/A EG Decay Time", "F/A EG Sustain Level",
        "F/A EG Release Time", "Filter EG Attack Time", "Filter EG Decay Time", "Filter EG Sustain Level",
        "Filter EG Release Time", "Amp EG Attack Time", "Amp EG Decay Time", "Amp EG Sustain Level",
        "Amp EG Release Time", "Pitch EG Attack Time", "Pitch EG Decay Time", "Pitch EG Sustain (N/A)",
        "Pitch EG Release Time", "Pitch LFO1 Intensity", "LFO1 Speed", "LFO1 Fade", "LFO1 Delay", "LFO1 Stop",
        "LFO2 Speed", "LFO2 Fade", "LFO2 Delay", "LFO2 Stop", "Common LFO Speed", "Unison", "Number of Voices",
        "Detune", "Thickness"};
    static const char* const kOsc[20] = {"Tune", "Transpose", "MS/DKit Select", "MS Bank", "MS/DKit Min #",
        "MS/DKit Max #", "Start Offset", "Drive", "Low Boost", "Pitch Slope", "LFO1 Waveform", "LFO2 Waveform",
        "Amp LFO1 Int", "Amp LFO2 Int", "Filtr LFO1 Int A", "Filtr LFO1 Int B", "Filtr LFO2 Int A",
        "Filtr LFO2 Int B", "Pitch LFO1 AMS", "Pitch LFO2 AMS"};
    std::string out;
    for (const char* name : kCommon) out += std::string(out.empty() ? "" : "\n") + name;
    out += "\n[OSC1&2] PitchStretch\n[OSC1&2] Hold\n[OSC1&2] Reverse";
    // The 35 common and 3 shared items come first, so OSC1 runs from 38 to 57 and OSC2 from 58 to
    // 77. The same parameter of the other oscillator is always 20 away.
    for (const char* osc : {"[OSC1] ", "[OSC2] "})
      for (const char* name : kOsc) out += std::string("\n") + osc + name;
    return Intern(out);
  }();
  return list;
}

const char* PictureList() {
  static const char* list = [] {
    std::string out;
    // Only picture 0 goes without the leading newline, which keeps an empty line from becoming
    // item 0.
    for (int p = 0; p < 54; ++p) out += Printf(p ? "\nPicture %02d" : "Picture %02d", p);
    return Intern(out);
  }();
  return list;
}

}  // namespace Q52230::data
