// Format strings shared by several parameter tables (the one place each list is spelled).
#pragma once

namespace Q52230::data {

// Sizes the name array and bounds the loop in EffectTypeList(), so it also sets the highest effect
// number, 193.
constexpr int kNumEffectTypes = 194;
extern const char* const kEffectTypeNames[kNumEffectTypes];

namespace fmt {
// Rows are a raw value, a tab and its text. F_Sw spells the same text as its own default, so an
// edit here doesn't reach switches that rely on that default.
inline constexpr const char* kOffOn = "0\tOff\n1\tOn";
inline constexpr const char* kDisEna = "0\tDIS\n1\tENA";
inline constexpr const char* kPlain = "%.0f,v";
// The width of 3 includes the sign: 5 prints as "+05" and -12 as "-12".
inline constexpr const char* kSigned = "%+03.0f,v";
// A row may cover a range of raw values: 1 to 63 are left, 65 to 127 right, with 0 and the centre
// 64 having rows of their own.
inline constexpr const char* kPan = "0\tRND\n1~63\tL%03.0f,v\n64\tC064\n65~127\tR%03.0f,v";
inline constexpr const char* kBus1 = "0\tL/R\n1\tOff";
inline constexpr const char* kBus2 = "0\tL/R\n1\tIFX1\n2\tIFX2\n3\tIFX3\n4\tIFX4\n5\tIFX5\n6\tOff";
// DKit takes 0, so each bus sits one higher than in kBus2: IFX1 is 2 instead of 1, and Off is 7
// instead of 6.
inline constexpr const char* kBus3 = "0\tDKit\n1\tL/R\n2\tIFX1\n3\tIFX2\n4\tIFX3\n5\tIFX4\n6\tIFX5\n7\tOff";
inline constexpr const char* kFxCtrlBus = "0\tOff\n1\t1\n2\t2";
inline constexpr const char* kOutput = "0\tOff\n1\t1\n2\t2\n3\t3\n4\t4\n5\t1/2\n6\t3/4";
inline constexpr const char* kBaseNote = "0\t1/32\n1\t1/24\n2\t1/16\n3\t1/12\n4\t1/8\n5\t1/6\n6\t1/4\n7\t1/3\n8\t1/2\n9\t1/1";
// With three columns, the middle one gives the displayed range: raw 4000 shows as 40.00 and 30000
// as 300.00, hundredths of a beat per minute.
inline constexpr const char* kTempo = "4000~30000\t40~300\t%.2f,v";
// MIDI uses 3999, just below the lowest tempo, so a field with this format needs a minimum of
// 3999.
inline constexpr const char* kBpm = "3999\tMIDI\n4000~30000\t40~300\t%.2f,v";
// 72 raw steps span 36 displayed units, so one step is 0.5.
inline constexpr const char* kEqGain = "-36~36\t-18~18\t%+.1f,v";
inline constexpr const char* kEqFreq = "0~165\t100~10000\t%.0f,v";
inline constexpr const char* kVelocity = "1~127\t%03.0f,v";
inline constexpr const char* kCentDetune = "%+05.0f,v";
// Raw channels count from 0 and shown ones from 1, so raw 9 reads "10".
inline constexpr const char* kMidiCh = "0~15\t1~16\t%02.0f,v";
inline constexpr const char* kTrackChannel = "0~15\t1~16\t%02.0f,v\n16\tTrack Channel";
inline constexpr const char* kEffectCtrlChannel = "0~15\t1~16\tCh%02.0f,v\n16\tGlobal Channel\n17\tAll Routed";
inline constexpr const char* kArpResolution = "0\t1/32\n1\t1/24\n2\t1/16\n3\t1/12\n4\t1/8\n5\t1/6\n6\t1/4";
// The doubled percent sign is the printf escape for a literal one; 101 lies just past the
// percentages and selects Step.
inline constexpr const char* kArpGate = "0~100\t%03.0f%%,v\n101\tStep";
inline constexpr const char* kArpVelocity = "1~127\t%03.0f,v\n128\tKey\n129\tStep";
inline constexpr const char* kArpSort = "0\tOff\n1\tOn";
inline constexpr const char* kDrumPatternBank = "0\tPreset\n1\tUser";
inline constexpr const char* kDrumTrigger = "0\tStart Immediately\n1\tWait KBD Trigger";
inline constexpr const char* kSwitchMode = "0\tToggle\n1\tMomentary";
inline constexpr const char* kRtcPage = "0\tRT Control\n1\tExternal\n2\tARP";
inline constexpr const char* kChainDirection = "0\tMFX1 -> MFX2\n1\tMFX2 -> MFX1";
inline constexpr const char* kThreeWay = "0\tOff\n1\t1\n2\t2";
inline constexpr const char* kScaleKey = "0\tC\n1\tC#\n2\tD\n3\tD#\n4\tE\n5\tF\n6\tF#\n7\tG\n8\tG#\n9\tA\n10\tA#\n11\tB";
}  // namespace fmt

// Lists built once from their parts.
const char* NoteNames();        // 128 note names "C-1" .. "G9"
// The number in the text is the item's own position, padded to three digits.
const char* EffectTypeList();   // "000:No Effect" .. "193:..."
const char* AmsSourceList();    // 51 modulation sources
const char* KnobAssignList();   // 143 realtime-knob assignments
const char* SwitchAssignList(); // 9 panel-switch assignments
const char* CategoryList();     // 18 categories
const char* ScaleTypeList();
const char* FxModSourceList();  // modulation sources of the effects
const char* ToneAdjustAssignList();  // 78 tone-adjust assigns
const char* PictureList();      // 54 oscillator pictures

}  // namespace Q52230::data
