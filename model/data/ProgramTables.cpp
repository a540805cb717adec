// Program play, program edit and oscillator tables over the 1884-byte program record.
#include <string>

#include "model/data/FieldLayout.h"
#include "model/data/Formats.h"
#include "model/data/SoundCommon.h"
#include "model/data/Tables.h"

namespace Q52230::data {

// Offsets here are absolute in the program record, and the high byte of an id names its group. The
// pieces add up to the 205 rows that the registry lists: 28 up to id 0x0019, 40 tone adjust, 20
// arpeggiator, 6 EQ, 14 effect LFO, 11 drum pattern, 22 drum track, 59 effect settings and 5 at
// the end.
std::vector<Row> BuildProgPlay() {
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Empty();
  t.Text(int32_t(0xFFFF0000), 0, aStr24);
  // Byte 846 holds two settings: bits 0 to 4 the list item, bits 5 to 7 the number. Give a row its
  // bit range whenever it shares a byte, or a write would spill into its neighbour.
  t.List(0x0000, 846, CategoryList(), 0, aU8, 0, 4);
  t.Num(0x0001, 846, 0, 7, 0, fmt::kPlain, aU8, 5, 7);
  t.Num(0x0002, 836, 0, 0, 0, fmt::kPlain, aU8, 5, 5);
  // The flag goes with the bus accessor: 0x1000 stands with aBus1, 0x2000 with aBus2 and 0x4000
  // with aBus3 wherever these tables add a bus row.
  t.List(0x0003, 843, fmt::kBus2, 0, aBus2, 0, 4).flags = 0x2000;
  t.List(0x0004, 843, fmt::kFxCtrlBus, 0, aU8, 5, 6);
  t.Switch(0x0005, 843, 7);
  t.List(0x0006, 850, SwitchAssignList(), 0, aU8, 0, 4);
  t.List(0x0007, 851, SwitchAssignList(), 0, aU8, 0, 4);
  t.Switch(0x0008, 850, 7);
  t.Switch(0x0009, 851, 7);
  t.List(0x000A, 850, fmt::kSwitchMode, 0, aU8, 6, 6);
  t.List(0x000B, 851, fmt::kSwitchMode, 0, aU8, 6, 6);
  // The four knobs fill bytes 852 to 855, right before the EQ block, and default to items 1 to 4
  // so that they start out different.
  for (int k = 0; k < 4; ++k) t.List(0x000C + k, 852 + uint32_t(k), KnobAssignList(), k + 1);
  t.List(0x0010, 632, fmt::kRtcPage, 1, aU8, 0, 2);
  t.List(0x0011, 633, "0\tOSC1\n1\tOSC2");
  // A range of 0 to 127 fills exactly seven bits, which leaves bit 7 of bytes 932 and 933 for the
  // switches below.
  t.Num(0x0012, 932, 0, 127, 100, fmt::kPlain, aU8, 0, 6);
  t.Num(0x0013, 933, 0, 127, 100, fmt::kPlain, aU8, 0, 6);
  t.Switch(0x0014, 932, 7);
  t.Switch(0x0015, 933, 7);
  // Offset 0 is not the record's byte 0 here, since that one holds the first character of the
  // name.
  t.Switch(0x0016, 0, 0).flags = 0x10;  // solo byte, held by the section
  t.Switch(0x0017, 0, 1).flags = 0x10;
  t.List(0x0018, 934, PictureList());
  t.List(0x0019, 935, PictureList());
  // The 40 rows cover the 64 bytes 864 to 927 and take ids 0x0100 to 0x0127.
  AddToneAdjustRows(t, 0x0100, 864);
  // The shared arpeggiator pieces lie back to back: tempo at 792, switch at 794, control values at
  // 796 to 799, then the 12 bytes from 800 to 811. The drum track block follows at 812.
  AddArpCommon(t, 0x0600, false);
  AddArpeggiator(t, 0x0700, 800);
  // Program EQ: the block a combination timbre takes over (856 trim and bypass, 858 mid
  // frequency, 859 to 861 low, mid and high gain).
  t.Num(0x0800, 856, 0, 99, 99, fmt::kPlain, aU8, 0, 6);
  t.Switch(0x0801, 856, 7);
  t.Num(0x0802, 858, 0, 165, 80, fmt::kEqFreq);
  t.Num(0x0803, 859, -36, 36, 0, fmt::kEqGain, aS8);
  t.Num(0x0804, 860, -36, 36, 0, fmt::kEqGain, aS8);
  t.Num(0x0805, 861, -36, 36, 0, fmt::kEqGain, aS8);
  AddEffectLfos(t, 0x0900, 0x0A00, false);  // a program's effect LFOs have no channel row
  AddDrumPattern(t, 0x0B00);
  // Drum track program block, bytes 812 to 835.
  t.Add(0x0C00, kNum, aBankPgm, 830, 0, 15, 0, 0, 0, ProgramNumberFormat(), 0x800);
  t.Num(0x0C01, 812, 0, 127, 100, fmt::kPlain);
  t.Switch(0x0C02, 813, 0);
  // Cents up to 1200 need a signed 16-bit value, so this row covers bytes 820 and 821. The five
  // bus bytes start right after it at 822.
  t.Num(0x0C03, 820, -1200, 1200, 0, fmt::kCentDetune, aS16);
  t.Switch(0x0C04, 813, 1, 1);
  t.Switch(0x0C05, 813, 2);
  t.Num(0x0C06, 814, 0, 99, 99, fmt::kPlain);
  t.Num(0x0C07, 815, -36, 36, 0, fmt::kEqGain, aS8);
  t.Num(0x0C08, 816, 0, 165, 80, fmt::kEqFreq);
  t.Num(0x0C09, 817, -36, 36, 0, fmt::kEqGain, aS8);
  t.Num(0x0C0A, 818, -36, 36, 0, fmt::kEqGain, aS8);
  t.List(0x0C0B, 827, fmt::kBus3, 1, aBus3, 0, 5).flags = 0x4000;
  t.List(0x0C0C, 828, fmt::kFxCtrlBus, 0, aU8, 0, 1);
  t.List(0x0C0D, 828, fmt::kOutput, 0, aU8, 4, 6);
  t.Num(0x0C0E, 819, 0, 127, 0, fmt::kPlain);
  t.Num(0x0C0F, 829, 0, 127, 0, fmt::kPlain);
  for (int m = 0; m < 5; ++m) t.List(0x0C10 + m, 822 + uint32_t(m), fmt::kBus2, 0, aBus2).flags = 0x2000;
  t.Switch(0x0C15, 0, 2).flags = 0x10;  // drum-track solo, solo byte bit 2
  AddInsertSettings(t, 0x0D00, false);
  AddMasterSettings(t, 0x1300, false);
  AddTotalSettings(t, 0x1600, false);
  // Per-IFX use by the drum kit: carried in a byte of the section.
  for (int m = 0; m < 5; ++m) t.Switch(int32_t(0xFFFF0003) + m, 0, m);
  return rows;
}

// The name is the sole row: the parameters themselves come from BuildProgEditPcm, whose offsets
// start at another byte.
std::vector<Row> BuildProgEdit() {
  std::vector<Row> rows;
  TableBuilder(rows).Text(int32_t(0xFFFF0000), 0, aStr24);
  return rows;
}

namespace {

// The 18 items carry no numbers, so an item's place is its identity. Inserting one in the middle
// would change the waveform of stored records.
const char* LfoWaveforms() {
  // The last six are the "Random" waveforms.
  return "Triangle\nSaw\nSquare\nSine\nGuitar\nS/H\nExp.Triangle\nExp.Saw Down\nExp.Saw Up\nStep Triangle4\n"
         "Step Triangle6\nStep Saw4\nRandom1(S/H)\nRandom2(S/H)\nRandom3(S/H)\nRandom4(Vector)\nRandom5(Vector)\n"
         "Random6(Continuous)";
}

// Prints a sign and at least two digits: 5 gives "+05" and -99 gives "-99".
const char* Intensity99() { return "%+03.0f,v"; }
// The two ends of the range show as infinite slopes, and values between them print like
// Intensity99, so 99 gives "+99" but 100 gives "+Inf".
const char* RampFormat() { return "-100\t-Inf\n100\t+Inf\n%+03.0f,v"; }
const char* CurveFormat() { return "0\tLinear\n1\tExponential\n2\tLog\n3\tCurve4\n4\tCurve5"; }

// Three keys split the keyboard into four ramps. The default keys 36, 60 and 96 are in rising
// order. AddOscillator lays these seven fields out three times, and at block + 89 and block + 152
// the next group starts just seven bytes later.
std::vector<Field> KeyTrack() {
  return {F_Note("LowKey", 36), F_Note("CenterKey", 60), F_Note("HighKey", 96),
          {"LowRamp", kNum, aS8, 8, -100, 100, 0, RampFormat()},
          {"CenterLowRamp", kNum, aS8, 8, -100, 100, 0, RampFormat()},
          {"CenterHighRamp", kNum, aS8, 8, -100, 100, 0, RampFormat()},
          {"HighRamp", kNum, aS8, 8, -100, 100, 0, RampFormat()}};
}

// Fields come in record order, so the two variants are different layouts and not just different
// selections: 16 fields for the common LFO, 20 for a voice LFO. Moving or adding a field shifts
// all that follow it.
std::vector<Field> Lfo(bool common) {
  std::vector<Field> f = {F_List("Waveform", LfoWaveforms()), F_Sw("Stop")};
  if (!common) f.push_back(F_List("KeySync", "0\tOff\n1\tTimbre\n2\tVoice", 2));
  // Phase counts in steps of 5 degrees, so 9 shows as "+045". The value 37, one past the last
  // step, is kept for a random phase.
  f.insert(f.end(), {F_Num("Speed", 0, 99, 40),
                     {"StartPhase", kNum, aS8, 8, -36, 37, 0, "-36~36\t-180~180\t%+04.0f,v\n37\tRND"},
                     F_SNum("Shape", -99, 99), F_Ams("AMSSrcToShape"), F_SNum("AMSIntToShape", -99, 99),
                     F_SNum("Offset", -99, 99)});
  // The common LFO has a reset source where a voice LFO has key sync, delay and fade, and it has
  // one frequency modulator instead of two.
  if (common) {
    f.insert(f.end(), {F_Ams("ResetAMS"), F_Ams("AMSSrcToFreq"), F_SNum("AMSIntToFreq", -99, 99),
                       F_Ams("AMSSrcToAMSIntFreq"), F_SNum("AMSIntToAMSIntFreq", -99, 99)});
  } else {
    f.insert(f.end(), {F_Num("Delay", 0, 99), F_Num("Fade", 0, 99), F_Ams("AMSSrcToFreq1"),
                       F_SNum("AMSIntToFreq1", -99, 99), F_Ams("AMSSrcToAMSIntFreq1"),
                       F_SNum("AMSIntToAMSIntFreq1", -99, 99), F_Ams("AMSSrcToFreq2"),
                       F_SNum("AMSIntToFreq2", -99, 99)});
  }
  f.insert(f.end(), {F_Sw("MIDISync"), F_List("MIDISyncBaseNote", fmt::kBaseNote, 6), F_Num("MIDISyncTime", 1, 32, 1)});
  return f;
}

// Envelope of levels and times; `levelMods` AMS level modulators, `timeMods` time modulators
// each reaching attack, decay, slope (and release when `releaseMod`).
std::vector<Field> Envelope(bool sustain, bool releaseLevel, int levelMods, int timeMods, bool releaseMod) {
  // The flags and counts decide which fields exist, and LayOut places them one after another, so
  // each argument changes the offsets behind it. The pitch envelope gets 6 + 2 + 2 x 4 + 4 = 20
  // fields, the filter envelope 6 + 3 + 4 + 3 x 5 = 28, and the amplifier envelope 27 because it
  // has no release level.
  std::vector<Field> f = {F_SNum("Start Level", -99, 99), F_Num("Attack Time", 0, 99), F_SNum("Attack Level", -99, 99, 99),
                          F_Num("Decay Time", 0, 99, 40), F_SNum("Break Level", -99, 99, 70), F_Num("Slope Time", 0, 99, 40)};
  if (sustain) f.push_back(F_SNum("Sustain Level", -99, 99, 60));
  f.push_back(F_Num("Release Time", 0, 99, 30));
  if (releaseLevel) f.push_back(F_SNum("Release Level", -99, 99));
  // Repeated modulators reuse the same field names, so position is what tells the first from the
  // second.
  for (int m = 0; m < levelMods; ++m)
    f.insert(f.end(), {F_Ams("AMSSrc_To_Level"), F_SNum("LevelMod_To_Start", -99, 99),
                       F_SNum("LevelMod_To_Attack", -99, 99), F_SNum("LevelMod_To_Break", -99, 99)});
  for (int m = 0; m < timeMods; ++m) {
    f.insert(f.end(), {F_Ams("AMSSrc_To_Time"), F_SNum("TimeMod_To_Attack", -99, 99),
                       F_SNum("TimeMod_To_Decay", -99, 99), F_SNum("TimeMod_To_Slope", -99, 99)});
    if (releaseMod) f.push_back(F_SNum("TimeMod_To_Release", -99, 99));
  }
  return f;
}

// Adds four curves and then the reset pair to the 20 envelope fields, 26 in all. FilterOrAmpEg
// puts the reset pair before the curves, so the two endings cannot be merged without moving stored
// bytes.
std::vector<Field> PitchEg() {
  std::vector<Field> f = Envelope(false, true, 2, 1, false);
  for (const char* c : {"AttackTime_EGCurve", "DecayTime_EGCurve", "SlopeTime_EGCurve", "ReleaseTime_EGCurve"})
    f.push_back(F_List(c, CurveFormat()));
  f.insert(f.end(), {F_Ams("AMSSrcToReset"), F_Num("AMSIntToResetThreshold", 0, 127, 64)});
  return f;
}

// The filter variant has 34 fields and the amplifier variant 33. In the oscillator block each is
// followed 36 bytes later by the next group.
std::vector<Field> FilterOrAmpEg(bool filter) {
  std::vector<Field> f = Envelope(true, filter, 1, 3, true);
  f.insert(f.end(), {F_Ams("ResetSource"), F_Num("ResetThreshold", 0, 127, 64)});
  for (const char* c : {"AttackTime_EGCurve", "DecayTime_EGCurve", "SlopeTime_EGCurve", "ReleaseTime_EGCurve"})
    f.push_back(F_List(c, CurveFormat()));
  return f;
}

// These are 27 fields, and AddOscillator starts the two filters 27 bytes apart, at block + 205 and
// block + 232. There is no spare byte for another field.
std::vector<Field> FilterGroup() {
  return {F_List("Type", "0\tLPF\n1\tHPF\n2\tBPF\n3\tBRF"), F_Sw("Bypass"), F_Num("Trim", 0, 99, 99),
          F_Num("OutPutLevel", 0, 99, 99), F_Ams("AMSSrcToOutput"), F_SNum("AMSIntToOutput", -99, 99),
          F_Num("Cutoff", 0, 99, 99), F_Num("Resonance", 0, 99), F_Ams("AMSSrcToReso"),
          F_SNum("AMSIntToReso", -99, 99), F_SNum("KbdTrkToCutOff", -99, 99), F_Ams("AMSSrcToCutOff1"),
          F_SNum("AMSIntToCutOff1", -99, 99), F_Ams("AMSSrcToCutOff2"), F_SNum("AMSIntToCutOff2", -99, 99),
          F_SNum("EG_Intensity", -99, 99), F_SNum("VelToEGInt", -99, 99), F_SNum("LFO1Int", -99, 99),
          F_SNum("LFO2Int", -99, 99), F_SNum("LFOCmnInt", -99, 99), F_SNum("JSYMLFO1Int", -99, 99),
          F_SNum("JSYMLFO2Int", -99, 99), F_SNum("JSYMLFOCmnInt", -99, 99), F_SNum("EGIntModInt", -99, 99),
          F_SNum("LFO1IntModInt", -99, 99), F_SNum("LFO2IntModInt", -99, 99), F_SNum("LFOCmnIntModInt", -99, 99)};
}

// One set of fields serves the seven mixer types. The first mixer has 21 fields in the 19 bytes
// from block + 321 to block + 339, so some of them have to share a byte.
std::vector<Field> AmsMixer() {
  return {F_List("Type", "0\tA + B\n1\tAmt A x B\n2\tOffset\n3\tSmoothing\n4\tShape\n5\tQuantize\n6\tGate Control"),
          F_Ams("SourceA"), F_SNum("AmountA", -99, 99), F_Ams("SourceB"), F_SNum("AmountB", -99, 99),
          F_Num("OffsetA", 0, 99), F_SNum("OffsetAmount", -99, 99), F_Num("AttackA", 0, 99), F_Num("DecayA", 0, 99),
          F_SNum("Shape", -99, 99), F_List("TypeOfShape", "0\tSymmetric\n1\tAsymmetric", 0, 1),
          F_Num("NumOfSteps", 1, 64, 8), F_Ams("GateCtrlSource"), F_Sw("GateCtrlAtNoteOnOnly"),
          F_Num("GateCtrlThreshold", 0, 127, 64), F_List("GateOutputBelowThreshold", "0\tFixed Value\n1\tAMS", 0, 1),
          F_SNum("GateOutputBelowFixedValue", -99, 99), F_List("GateOutputAtAboveThreshold", "0\tFixed Value\n1\tAMS", 0, 1),
          F_SNum("GateOutputAtAboveFixedValue", -99, 99), F_Ams("GateOutputBelowAMSSrc"), F_Ams("GateOutputAtAboveAMSSrc")};
}

// One oscillator's 440-byte block; ids of oscillator 1 (oscillator 2 adds 0x1000).
void AddOscillator(TableBuilder& t, int osc, uint32_t block) {
  // One oscillator's id groups run from 0x0300 to 0x1200, sixteen of them, so the second
  // oscillator starts at 0x1300 just behind the first one's last. A further group at 0x1300 would
  // collide with it.
  const int32_t o = osc * 0x1000;
  const char* banks = "0\tMono\n1\tStereo\n2\tXL Mono\n3\tXL Stereo\n4\tOpt. Mono\n5\tOpt. Stereo";
  const char* starts = "Off\n1st\n2nd\n3rd\n4th\n5th\n6th\n7th\n8th\n";
  // Eight zones of eight bytes fill the first 64 bytes of the block, with six ids each. Zone 7 has
  // ids 0x032A to 0x032F, and the velocity rows go on at 0x0330.
  for (int z = 0; z < 8; ++z) {
    int32_t id = o + 0x0300 + 6 * z;
    uint32_t at = block + 8 * uint32_t(z);
    // Only the first zone is on by default.
    t.Switch(id, at, 0, z == 0 ? 1 : 0);
    t.List(id + 1, at + 1, banks, 0, aExBank);
    // Fourteen bits span the bytes at + 2 and at + 3. The first zone has an accessor of its own,
    // so keep the z == 0 choice when changing this row.
    t.Num(id + 2, at + 2, 0, 999, 0, "%03.0f:Multisample %03.0f,v,v", z == 0 ? aSampleNumDkit : aSampleNum, 0, 13);
    t.Num(id + 3, at + 4, 0, 127, 127, fmt::kPlain);
    t.List(id + 4, at + 5, starts, 0, aU8, 0, 3);
    t.Switch(id + 5, at + 5, 7);
  }
  for (int k = 0; k < 7; ++k) {
    int32_t id = o + 0x0330 + 3 * k;
    uint32_t at = block + 64 + 3 * uint32_t(k);
    // The defaults step down by 16 from 127 to 31, which keeps all seven above the minimum of 1.
    t.Num(id, at, 1, 127, 127 - 16 * k, fmt::kVelocity);
    t.Num(id + 1, at + 1, 0, 127, 0, fmt::kPlain);
    t.List(id + 2, at + 2, "0\tLinear\n1\tPower\n2\tLayer");
  }
  t.Num(o + 0x0345, block + 85, 0, 127, 0, "0~127\t0~5000\t%.0fms,v");
  t.Switch(o + 0x0346, block + 86, 0);
  t.Num(o + 0x0347, block + 87, 0, 127, 1, fmt::kPlain);
  t.Num(o + 0x0348, block + 88, 0, 127, 127, fmt::kPlain);
  // From here the groups follow the record's byte order while their id groups jump about. Both
  // numbers are fixed by hand, so moving a group means changing its offset without touching its
  // id.
  LayOut(t, o + 0x0B00, block + 89, KeyTrack());
  LayOut(t, o + 0x0400, block + 96, Lfo(false));
  LayOut(t, o + 0x0500, block + 124, Lfo(false));
  LayOut(t, o + 0x0E00, block + 152, KeyTrack());
  // Output: the pan shares its byte with "UseInstPan" (bit 7).
  t.Num(o + 0x0F00, block + 159, 0, 127, 64, fmt::kPan, aU8, 0, 6);
  t.List(o + 0x0F01, block + 160, AmsSourceList());
  t.Num(o + 0x0F02, block + 161, -99, 99, 0, Intensity99(), aS8);
  t.Num(o + 0x0F03, block + 162, 0, 127, 0, fmt::kPlain);
  t.Num(o + 0x0F04, block + 163, 0, 127, 0, fmt::kPlain);
  t.Switch(o + 0x0F05, block + 159, 7);
  // The octave default 2 is a position in the list, not a raw value: counting from -2, position 2
  // is raw 0, the 8' item. Slope and the Hz offset are stored in tenths, so the slope default 10
  // shows as "+1.0".
  LayOut(t, o + 0x0600, block + 168,
         {F_List("Octave", "-2\t32'\n-1\t16'\n0\t8'\n1\t4'", 2), F_SNum("Transpose", -60, 60),
          F_Wide("Tune", -1200, 1200, 0, fmt::kCentDetune, true), F_Ams("AMSSrcToPitch"),
          F_SNum("AMSIntToPitch", -60, 60), {"Slope", kNum, aS8, 8, -10, 20, 10, "-10~20\t-1~2\t%+.1f,v"},
          F_SNum("EGInt", -12, 12), F_Ams("AMSSrcToEGInt"), F_SNum("AMSIntToEGInt", -12, 12),
          F_SNum("LFO1Int", -99, 99), F_SNum("LFO2Int", -99, 99), F_Sw("PortaSW"), F_Sw("PortaFingered"),
          F_List("PortaTimeMode", "0\tRate\n1\tTime"), F_Num("PortaTime", 0, 99), F_SNum("BendJSPX", -60, 12, 2),
          F_SNum("BendJSMX", -60, 12, -2), F_SNum("RibbonX", -12, 12),
          F_Wide("OffsetInHz", -100, 100, 0, "-100~100\t-10~10\t%+.1f,v", true), F_SNum("JSYPlusToLFO1Int", -99, 99),
          F_SNum("JSYPlusToLFO2Int", -99, 99), F_Ams("AMSSrcToLFO1Int"), F_SNum("AMSIntToLFO1Int", -115, 115),
          F_Ams("AMSSrcToLFO2Int"), F_SNum("AMSIntToLFO2Int", -115, 115)});
  // The modulation sources stand here once for both filters, while each filter group ends with
  // intensities of its own for them.
  LayOut(t, o + 0x0700, block + 200,
         {F_List("Routing", "Single\nSerial\nParallel\n24dB(4Pole)"), F_Ams("AMSSrcToEGInt"),
          F_Ams("AMSSrcToLFO1Int"), F_Ams("AMSSrcToLFO2Int"), F_Ams("AMSSrcToLFOCmnInt")});
  LayOut(t, o + 0x0800, block + 205, FilterGroup());
  LayOut(t, o + 0x0900, block + 232, FilterGroup());
  LayOut(t, o + 0x1200, block + 259, KeyTrack());
  LayOut(t, o + 0x0A00, block + 268, FilterOrAmpEg(true));
  LayOut(t, o + 0x0C00, block + 304,
         {F_Num("Level", 0, 127, 100), F_Num("Drive", 0, 99), F_Sw("DriveSw"), F_Ams("AMSSrcToDrive"),
          F_SNum("AMSIntToDrive", -99, 99), F_Num("Drive_Boost", 0, 99), F_Ams("Drive_Boost_ModSrc"),
          F_SNum("Drive_Boost_ModInt", -99, 99), F_SNum("Velocity_Int", -99, 99, 30), F_Ams("AMSSrcToEG"),
          F_SNum("AMSIntToEG", -99, 99), F_SNum("LFO1Int", -99, 99), F_SNum("LFO2Int", -99, 99),
          F_Ams("AMSSrcToLFO1"), F_SNum("AMSIntToLFO1", -99, 99), F_Ams("AMSSrcToLFO2"),
          F_SNum("AMSIntToLFO2", -99, 99)});
  LayOut(t, o + 0x1000, block + 321, AmsMixer());
  LayOut(t, o + 0x0D00, block + 340, FilterOrAmpEg(false));
  LayOut(t, o + 0x1100, block + 376, AmsMixer());
}

}  // namespace

// The part is 1048 bytes long and ends with the record, as 836 + 1048 = 1884. Its 766 rows are 66
// common ones and 350 for each oscillator.
std::vector<Row> BuildProgEditPcm() {
  // Offsets count from record byte 836. Bytes the play table owns inside this part
  // (843, 846, 850 to 861, 864 to 935 and 836 bit 5) stay free here.
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Empty();
  // The name lives before this part of the record: the section points the row elsewhere.
  t.Text(int32_t(0xFFFF0000), 0, aStr24).flags = 0x10;
  // Byte 0 is packed around the play table's bit: the mode in bits 0 to 2, then single settings in
  // bits 3, 4, 6 and 7.
  t.List(0x0000, 0, "0\tSingle\n1\tDouble\n2\tDrums\n3\tDouble Drums", 0, aOscMode, 0, 2);
  t.Switch(0x0001, 0, 3);
  t.List(0x0002, 0, "0\tPoly\n1\tMono", 0, aU8, 4, 4);
  t.Switch(0x0003, 0, 6);
  t.Switch(0x0004, 0, 7);
  t.List(0x0005, 1, "0\tLow\n1\tHigh\n2\tLast", 2, aU8, 0, 1);
  t.Switch(0x0006, 1, 2);
  t.List(0x0007, 1, "0\tNormal\n1\tUse Legato Offset", 0, aU8, 3, 3);
  // The stored value is two less than the shown one: raw 3 shows as 5.
  t.Num(0x0008, 1, 0, 4, 0, "0~4\t2~6\t%.0f,v", aU8, 4, 6);
  t.Switch(0x0009, 1, 7);
  t.Num(0x000A, 2, 0, 99, 0, fmt::kPlain);
  t.Num(0x000B, 3, 0, 9, 0, "0\tOff\n1~9\t%.0f,v");
  t.Switch(0x000C, 4, 0);
  // Key ranges open fully by default, from note 0 at the bottom to note 127 at the top. Rows that
  // list NoteNames get flag 0x100.
  t.List(0x000D, 5, NoteNames(), 0).flags = 0x100;
  t.List(0x000E, 6, NoteNames(), 127).flags = 0x100;
  t.List(0x000F, 8, ScaleTypeList(), 0, aU8, 0, 4);
  t.List(0x0010, 9, fmt::kScaleKey, 0, aU8, 0, 3);
  t.Num(0x0011, 9, 0, 7, 0, fmt::kPlain, aU8, 4, 6);
  t.List(0x0012, 11, NoteNames(), 0).flags = 0x100;
  t.List(0x0013, 12, NoteNames(), 127).flags = 0x100;
  t.List(0x0014, 13, NoteNames(), 0).flags = 0x100;
  // The jump from 13 to 26 steps over record bytes 850 to 861, which are offsets 14 to 25 here.
  // The pitch envelope starts at 100, record byte 936, for the same reason: the play table's rows
  // end at 935.
  t.List(0x0015, 26, NoteNames(), 127).flags = 0x100;
  LayOut(t, 0x0100, 100, PitchEg());
  LayOut(t, 0x0200, 128, Lfo(true));
  // The blocks touch: 168 + 440 = 608, and 608 + 440 = 1048 is the end of the part.
  AddOscillator(t, 0, 168);
  AddOscillator(t, 1, 608);
  return rows;
}

}  // namespace Q52230::data
