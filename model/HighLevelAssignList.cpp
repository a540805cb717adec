/*
 * Builds the 765-entry list that turns a macro knob's target index into a program parameter id and
 * a display name. The captions in the block tables drive both: the position within a block gives
 * the id, the position in the whole sequence gives the index. List() assembles everything once, in
 * the order Off, common blocks, first oscillator, second oscillator. The second oscillator is
 * copied from the first, so that order can't be changed freely. The two class tables are copies of
 * the finished arrays, while AsignIndex2Name reads the list itself.
 */
#include <utility>
#include <vector>

#include "model/HighLevelParamSection.h"

namespace Q52230 {
namespace {

// A run of consecutive program parameter ids, named by one tag and a caption for each.
struct Block {
  // Carries its own brackets; Add appends a space and the caption to it.
  const char* tag;
  int firstId;
  // One caption per id, without gaps. Inserting or removing one shifts the ids of the captions
  // after it in the block and the index of every later list entry.
  std::vector<const char*> captions;
};

// These fill indices 1 to 78, with 22, 26, 16, 7 and 7 entries. The last two blocks sit at 0x1200
// and 0x2200, just outside the id ranges of the two oscillators, so list order is not id order.
const Block kCommonBlocks[] = {
    {"[OSC]", 0x0000, {"OSCMode", "Hold", "MonoPoly", "SingleTrigger", "PolyLegato", "Priority", "MonoLegato",
        "LegatoUsingStartOfs", "UnisonVoice", "Unison", "Detune", "Thickness", "Enable_halfDamper", "HoldBottom",
        "HoldTop", "ScaleType", "Scalekey", "ScaleRandom", "KeyLow1", "KeyHigh1", "KeyLow2", "KeyHigh2"}},
    {"[PEG]", 0x0100, {"Start Level", "Attack Time", "Attack Level", "Decay Time", "Break Level", "Slope Time",
        "Release Time", "Release Level", "AMSSrc_To_Level1", "LevelMod1Int_To_StartLevel",
        "LevelMod1Int_To_AttackLevel", "LevelMod1Int_To_BreakLevel", "AMSSrc_To_Level2",
        "LevelMod2Int_To_StartLevel", "LevelMod2Int_To_AttackLevel", "LevelMod2Int_To_BreakLevel", "AMSSrc_To_Time",
        "TimeModInt_To_AttackTime", "TimeModInt_To_DecayTime", "TimeModInt_To_SlopeTime", "AttackTime_EGCurve",
        "DecayTime_EGCurve", "SlopeTime_EGCurve", "ReleaseTime_EGCurve", "AMSSrcToReset", "AMSIntToResetThreshold"}},
    {"[LFO]", 0x0200, {"Waveform", "Stop", "Speed", "StartPhase", "Shape", "AMSSrcToShape", "AMSIntToShape",
        "Offset", "ResetAMS", "AMSSrcToFreq", "AMSIntToFreq", "AMSSrcToAMSIntFreq", "AMSIntToAMSIntFreq", "MIDISync",
        "MIDISyncBaseNote", "MIDISyncTime"}},
    {"[KBDTrk1]", 0x1200, {"LowKey", "CenterKey", "HighKey", "LowRamp", "CenterLowRamp", "CenterHighRamp",
        "HighRamp"}},
    {"[KBDTrk2]", 0x2200, {"LowKey", "CenterKey", "HighKey", "LowRamp", "CenterLowRamp", "CenterHighRamp",
        "HighRamp"}},
};

// The oscillator blocks after the trigger block, tagged after the oscillator's own tag.
const Block kOscBlocks[] = {
    {"[LFO1]", 0x0400, {"Waveform", "Stop", "KeySync", "Speed", "StartPhase", "Shape", "AMSSrcToShape",
        "AMSIntToShape", "Offset", "Delay", "Fade", "AMSSrcToFreq1", "AMSIntToFreq1", "AMSSrcToAMSIntFreq1",
        "AMSIntToAMSIntFreq1", "AMSSrcToFreq2", "AMSIntToFreq2", "MIDISync", "MIDISyncBaseNote", "MIDISyncTime"}},
    {"[LFO2]", 0x0500, {"Waveform", "Stop", "KeySync", "Speed", "StartPhase", "Shape", "AMSSrcToShape",
        "AMSIntToShape", "Offset", "Delay", "Fade", "AMSSrcToFreq1", "AMSIntToFreq1", "AMSSrcToAMSIntFreq1",
        "AMSIntToAMSIntFreq1", "AMSSrcToFreq2", "AMSIntToFreq2", "MIDISync", "MIDISyncBaseNote", "MIDISyncTime"}},
    {"[Pitch]", 0x0600, {"Octave", "Transpose", "Tune", "AMSSrcToPitch", "AMSIntToPitch", "Slope", "EGInt",
        "AMSSrcToEGInt", "AMSIntToEGInt", "LFO1Int", "LFO2Int", "PortaSW", "PortaFingered", "PortaTimeMode",
        "PortaTime", "BendJSPX", "BendJSMX", "RibbonX", "OffsetInHz", "JSYPlusToLFO1Int", "JSYPlusToLFO2Int",
        "AMSSrcToLFO1Int", "AMSIntToLFO1Int", "AMSSrcToLFO2Int", "AMSIntToLFO2Int"}},
    {"[Filter]", 0x0700, {"Routing", "AMSSrcToEGInt", "AMSSrcToLFO1Int", "AMSSrcToLFO2Int", "AMSSrcToLFOCmnInt"}},
    {"[Flt-A]", 0x0800, {"Type", "Bypass", "Trim", "OutPutLevel", "AMSSrcToOutput", "AMSIntToOutput", "Cutoff",
        "Resonance", "AMSSrcToReso", "AMSIntToReso", "KbdTrkToCutOff", "AMSSrcToCutOff1", "AMSIntToCutOff1",
        "AMSSrcToCutOff2", "AMSIntToCutOff2", "EG_Intensity", "VelToEGInt", "LFO1Int", "LFO2Int", "LFOCmnInt",
        "JSYMLFO1Int", "JSYMLFO2Int", "JSYMLFOCmnInt", "EGIntModInt", "LFO1IntModInt", "LFO2IntModInt",
        "LFOCmnIntModInt"}},
    {"[Flt-B]", 0x0900, {"Type", "Bypass", "Trim", "OutPutLevel", "AMSSrcToOutput", "AMSIntToOutput", "Cutoff",
        "Resonance", "AMSSrcToReso", "AMSIntToReso", "KbdTrkToCutOff", "AMSSrcToCutOff1", "AMSIntToCutOff1",
        "AMSSrcToCutOff2", "AMSIntToCutOff2", "EG_Intensity", "VelToEGInt", "LFO1Int", "LFO2Int", "LFOCmnInt",
        "JSYMLFO1Int", "JSYMLFO2Int", "JSYMLFOCmnInt", "EGIntModInt", "LFO1IntModInt", "LFO2IntModInt",
        "LFOCmnIntModInt"}},
    {"[FEG]", 0x0A00, {"Start Level", "Attack Time", "Attack Level", "Decay Time", "Break Level", "Slope Time",
        "Sustain  Level", "Release Time", "Release Level", "AMSSrc_To_Level", "LevelModInt_To_StartLevel",
        "LevelModInt_To_AttackLevel", "LevelModInt_To_BreakLevel", "AMSSrc_To_Time1", "TimeMod1Int_To_AttackTime",
        "TimeMod1Int_To_DecayTime", "TimeMod1Int_To_SlopeTime", "TimeMod1Int_To_ReleaseTime", "AMSSrc_To_Time2",
        "TimeMod2Int_To_AttackTime", "TimeMod2Int_To_DecayTime", "TimeMod2Int_To_SlopeTime",
        "TimeMod2Int_To_ReleaseTime", "AMSSrc_To_Time3", "TimeMod3Int_To_AttackTime", "TimeMod3Int_To_DecayTime",
        "TimeMod3Int_To_SlopeTime", "TimeMod3Int_To_ReleaseTime", "ResetSource", "ResetThreshold",
        "AttackTime_EGCurve", "DecayTime_EGCurve", "SlopeTime_EGCurve", "ReleaseTime_EGCurve"}},
    {"[FltKBDTrk]", 0x0B00, {"LowKey", "CenterKey", "HighKey", "LowRamp", "CenterLowRamp", "CenterHighRamp",
        "HighRamp"}},
    {"[Amp]", 0x0C00, {"Level", "Drive", "DriveSw", "AMSSrcToDrive", "AMSIntToDrive", "Drive_Boost",
        "Drive_Boost_ModSrc", "Drive_Boost_ModInt", "Velocity_Int", "AMSSrcToEG", "AMSIntToEG", "LFO1Int", "LFO2Int",
        "AMSSrcToLFO1", "AMSIntToLFO1", "AMSSrcToLFO2", "AMSIntToLFO2"}},
    {"[AEG]", 0x0D00, {"Start Level", "Attack Time", "Attack Level", "Decay Time", "Break Level", "Slope Time",
        "Sustain_Level", "Release_Time", "AMSSrc_To_Level", "LevelModInt_To_StartLevel",
        "LevelModInt_To_AttackLevel", "LevelModInt_To_BreakLevel", "AMSSrc_To_Time1", "TimeMod1Int_To_AttackTime",
        "TimeMod1Int_To_DecayTime", "TimeMod1Int_To_SlopeTime", "TimeMod1Int_To_ReleaseTime", "AMSSrc_To_Time2",
        "TimeMod2Int_To_AttackTime", "TimeMod2Int_To_DecayTime", "TimeMod2Int_To_SlopeTime",
        "TimeMod2Int_To_ReleaseTime", "AMSSrc_To_Time3", "TimeMod3Int_To_AttackTime", "TimeMod3Int_To_DecayTime",
        "TimeMod3Int_To_SlopeTime", "TimeMod3Int_To_ReleaseTime", "ResetSrc", "Resetthreshold", "AttackTime_EGCurve",
        "DecayTime_EGCurve", "SlopeTime_EGCurve", "ReleaseTime_EGCurve"}},
    {"[AmpKBDTrk]", 0x0E00, {"LowKey", "CenterKey", "HighKey", "LowRamp", "CenterLowRamp", "CenterHighRamp",
        "HighRamp"}},
    {"[Output]", 0x0F00, {"Pan", "AMSSrcToPan", "AMSIntToPan", "Send1", "Send2", "UseInstPan"}},
    {"[AMS1]", 0x1000, {"Type", "SourceA", "AmountA", "SourceB", "AmountB", "OffsetA", "OffsetAmount", "AttackA",
        "DecayA", "Shape", "TypeOfShape", "NumOfSteps", "GateCtrlSource", "GateCtrlAtNoteOnOnly",
        "GateCtrlThreshold", "GateOutputBelowThreshold", "GateOutputBelowFixedValue", "GateOutputAtAboveThreshold",
        "GateOutputAtAboveFixedValue", "GateOutputBelowAMSSrc", "GateOutputAtAboveAMSSrc"}},
    {"[AMS2]", 0x1100, {"Type", "SourceA", "AmountA", "SourceB", "AmountB", "OffsetA", "OffsetAmount", "AttackA",
        "DecayA", "Shape", "TypeOfShape", "NumOfSteps", "GateCtrlSource", "GateCtrlAtNoteOnOnly",
        "GateCtrlThreshold", "GateOutputBelowThreshold", "GateOutputBelowFixedValue", "GateOutputAtAboveThreshold",
        "GateOutputAtAboveFixedValue", "GateOutputBelowAMSSrc", "GateOutputAtAboveAMSSrc"}},
};

// Second-oscillator names that are not the first oscillator's with the tag changed.
const std::pair<int, const char*> kOsc2Exceptions[] = {
    {625, "[OSC2][FEG] Sustain Level"},
    {683, "[OSC2][AEG] Sustain Level"},
    {684, "[OSC2][AEG] Release Time"},
    {686, "[OSC2][AEG] LevelModInt_To_ToStartLevel"},
    {704, "[OSC2][AEG] ResetSource"},
    {705, "[OSC2][AEG] ResetThreshold"},
};

// Made up of 73 trigger entries and 270 from kOscBlocks. AddOsc2 uses it both to find where the
// first oscillator starts and as the number of entries to copy, so it must change with any caption
// added to or removed from that oscillator.
constexpr int kOsc2Shift = 343;  // index distance between the two oscillators' blocks
// Moves the first oscillator's ids, 0x0300 to 0x1114, to 0x1300 to 0x2114, which leaves the common
// blocks at 0x1200 and 0x2200 untouched.
constexpr int kOsc2IdShift = 0x1000;

// count is both the number of entries filled and the next free index. The arrays are filled
// exactly: 1 for Off, 78 common entries and twice 343 make 765.
struct AssignList {
  std::array<int, kHighLevelAsignCount> ids{};
  std::array<std::string, kHighLevelAsignCount> names;
  int count = 0;

  void Add(int id, std::string name) {
    // at() throws when the tables outgrow the arrays, which during static initialisation ends the
    // program. Tables that are too short go unnoticed and leave trailing entries with id 0 and an
    // empty name.
    ids.at(count) = id;
    names.at(count) = std::move(name);
    ++count;
  }
  // Numbers the captions upwards from firstId. The third one of [PEG] becomes id 0x0102 at index
  // 25, named "[PEG] Attack Level".
  void Add(const Block& b, const std::string& prefix) {
    int id = b.firstId;
    for (const char* caption : b.captions) Add(id++, prefix + b.tag + " " + caption);
  }
  // The first oscillator's blocks: the trigger block, then the rest.
  void AddOsc1() {
    // Six ids per trigger, so trigger n starts at 0x0300 + 6 * (n - 1); trigger 2 begins at
    // 0x0306, which is index 85.
    static const char* const kTrigCaptions[] = {"Type", "MS_Bank", "MS_Select", "Level", "StartOffset", "Backword"};
    static const char* const kVelCaptions[] = {"BottomVel", "XFadeRange", "Curve"};
    int id = 0x0300;
    for (int n = 1; n <= 8; ++n) {
      for (const char* caption : kTrigCaptions) {
        // Only the caption differs for the first trigger; its id, 0x0302, follows the same count
        // as the others.
        bool kitSelect = n == 1 && std::string(caption) == "MS_Select";
        Add(id++, "[OSC1][Trig" + std::to_string(n) + "] " + (kitSelect ? "MSDKit_Select" : caption));
      }
    }
    // The id runs on from the 48 trigger entries, so these 21 take 0x0330 to 0x0344 and the four
    // after them 0x0345 to 0x0348. There are seven groups here, against eight triggers above.
    for (int n = 1; n <= 7; ++n)
      for (const char* caption : kVelCaptions) Add(id++, "[OSC1][Trig" + std::to_string(n) + "] " + caption);
    for (const char* caption : {"Trig Delay", "Trig DamperCtrl", "Trig VelLow", "Trig VelHigh"})
      Add(id++, std::string("[OSC1] ") + caption);
    for (const Block& b : kOscBlocks) Add(b, "[OSC1]");
  }
  // Expects the first oscillator's run to be the last 343 entries added. With 422 entries filled,
  // first is 79, and that entry, id 0x0300, is repeated at index 422 with id 0x1300. The start is
  // fixed before the loop because Add raises count on each pass.
  void AddOsc2() {
    const int first = count - kOsc2Shift;
    for (int i = first; i < first + kOsc2Shift; ++i) {
      std::string name = names[i];
      // Both tags are six characters long, so exactly the leading tag is swapped and the rest of
      // the name stays.
      name.replace(0, 6, "[OSC2]");
      Add(ids[i] + kOsc2IdShift, name);
    }
    // Has to follow the copying, which writes a name at each of these indices. The indices are
    // absolute: 625 is 282 + 343, where 282 is the first oscillator's filter envelope sustain
    // level.
    for (const auto& [index, name] : kOsc2Exceptions) names.at(index) = name;
  }
};

// The static is built on the first call, and the language makes that safe when several threads
// call at once. The block tables hold vectors filled at run time, so the first call must come
// after their initialisation.
const AssignList& List() {
  static const AssignList list = [] {
    AssignList l;
    l.Add(-1, "Off");
    for (const Block& b : kCommonBlocks) l.Add(b, "");
    l.AddOsc1();
    l.AddOsc2();
    return l;
  }();
  return list;
}

}  // namespace

// Variables in one source file are initialised in the order they are defined, so the block tables
// are ready when these two call List(). Static initialisers in other source files can't rely on
// that order.
const std::array<int, kHighLevelAsignCount> CHighLevelParamSectionImpl::m_PID_convert_tbl = List().ids;
const std::array<std::string, kHighLevelAsignCount> CHighLevelParamSectionImpl::m_str_convert_tbl = List().names;

std::string CHighLevelParamSectionImpl::AsignIndex2Name(eHighLevelParam_AsignList index) {
  // The cast turns a negative index into a very large one, so a single comparison rejects both
  // ends: -1 and 765 each give an empty string.
  auto i = static_cast<unsigned>(index);
  return i < kHighLevelAsignCount ? List().names[i] : std::string();
}

}  // namespace Q52230
