// The 194 effect tables. Each effect type is described by the family modules it is made
// of (compressor, EQ, filter, modulation, delay, reverb ...); a chained type takes two
// compact modules, and the tempo-synchronised delays place their tempo, note and
// "Time Over?>" rows at the sub-ids the effect section expects.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <utility>

#include "model/TimeOverTable.h"
#include "model/data/Formats.h"
#include "model/data/Tables.h"

namespace Q52230::data {
namespace {

struct P {
  const char* caption;
  const char* unit;
  int32_t ptype;
  int bytes;  // 0: one packed bit, 1, 2 or 3 bytes
  int32_t min, max, def;
  const char* format;
};

P Num(const char* caption, int32_t min, int32_t max, int32_t def, const char* format = "%.0f,v",
      const char* unit = "") {
  int bytes = (min < -128 || max > 255) ? 2 : 1;
  return {caption, unit, kNum, bytes, min, max, def, format};
}
P Scaled(const char* caption, const char* format, int32_t min, int32_t max, int32_t def, const char* unit = "") {
  P p = Num(caption, min, max, def, format, unit);
  p.ptype = kNumFx;
  return p;
}
P List(const char* caption, const char* format, int32_t def = 0) {
  return {caption, "", kList, 1, 0, ListItemCount(format) - 1, def, format};
}
P Sw(const char* caption, int32_t def = 0) { return {caption, "", kSwitch, 0, 0, 1, def, fmt::kOffOn}; }
P Source(const char* caption = "Source") { return {caption, "", kList7, 1, 0, ListItemCount(FxModSourceList()) - 1, 0, FxModSourceList()}; }
P Amount(const char* caption = "Amount") { return Num(caption, -100, 100, 0, "%+04.0f,v"); }
P Gain(const char* caption) { return Scaled(caption, "-30~30\t-15~15\t%+.1f,v", -30, 30, 0, "dB"); }
P Freq(const char* caption, int32_t def) { return Scaled(caption, "1~49\t20~980\t%.0f,v\n50~129\t1~4.95\t%.02fk,v\n130~200\t5~12\t%.02fk,v", 1, 200, def, "Hz"); }
P LfoFreq(const char* caption = "LFO Frequency") { return Scaled(caption, "0~200\t0.02~20\t%.2f,v", 0, 200, 40, "Hz"); }
P DelayMs(const char* caption, int32_t max, int32_t def) { return Num(caption, 0, max, def, "%.0f,v", "msec"); }
P Level(const char* caption, int32_t def = 100) { return Num(caption, 0, 100, def); }
P Depth(int32_t def = 30, const char* caption = "Depth") { return Num(caption, 0, 100, def); }
P Feedback(const char* caption = "Feedback") { return Num(caption, -100, 100, 20, "%+04.0f,v"); }
// A type with two delay lines names the second one's tempo apart.
P Bpm(bool second = false) { return Scaled(second ? "BPM 2" : "BPM", fmt::kBpm, 3999, 30000, 3999); }
P BaseNote(const char* caption) { return {caption, "", kList7, 1, 0, 9, 6, fmt::kBaseNote}; }
P Times(const char* caption) { return Num(caption, 1, 32, 1, "x%.0f,v"); }
P Adjust(const char* caption) { return Scaled(caption, "-250~250\t-2.5~2.5\t%+.2f,v", -250, 250, 0, "%"); }
// One indicator for all of a delay's taps, or one for each (tap numbers counted over the type's delays).
P Indicator(int tap = 0) {
  static const char* const kTap[6] = {"Tap1 Time Over?>", "Tap2 Time Over?>", "Tap3 Time Over?>",
                                      "Tap4 Time Over?>", "Tap5 Time Over?>", "Tap6 Time Over?>"};
  return {tap > 0 && tap <= 6 ? kTap[tap - 1] : "Time Over?>", "", kList, 0, 0, 1, 0, "----\nOVER!"};
}
P WetDry() { return Num("Wet/Dry", 0, 100, 50, "0\tDry\n1~99\t%2.0f:%2.0f,v,100-v\n100\tWet"); }

using Module = std::vector<P>;

Module Mod(Module body, bool withMix = true) {
  if (withMix) body.insert(body.end(), {WetDry(), Source(), Amount()});
  return body;
}

// Family descriptions; `full` adds the parameters a chained (compact) module leaves out.
Module Compressor(bool full) {
  Module m = {List("Envelope Select", "L/R Mix\nL/R Individually"), Num("Sensitivity", 1, 100, 50),
              Num("Attack", 1, 100, 20), Level("Output Level", 50)};
  if (full) m.insert(m.end(), {Level("EQ Trim"), List("Pre LEQ Fc", "Low\nHigh"), Gain("Pre LEQ Gain"),
                               List("Pre HEQ Fc", "Low\nHigh"), Gain("Pre HEQ Gain")});
  return m;
}
Module Limiter(bool full) {
  Module m = {List("Ratio", "1.0:1\n1.5:1\n2.0:1\n4.0:1\n10.0:1\n20.0:1\n50.0:1\nInf:1", 3),
              Scaled("Threshold", "-40~0\t-40~0\t%.0f,v", -40, 0, -10, "dB"), Num("Attack", 1, 100, 20),
              Num("Release", 1, 100, 40), Scaled("Gain Adjust", "-40~24\t-40~24\t%+.0f,v", -40, 24, 0, "dB")};
  if (full) m.insert(m.end(), {List("Envelope Select", "L/R Mix\nL/R Individually"), List("Side Chain", "Off\nOn")});
  return m;
}
Module Gate(bool full) {
  Module m = {List("Envelope Select", "L/R Mix\nL/R Individually\nEnvelope Source"), Num("Threshold", 0, 100, 30),
              List("Polarity", "+\n-"), Num("Attack", 1, 100, 5), Num("Release", 1, 100, 40)};
  if (full) m.insert(m.end(), {Source("Envelope Source")});
  return m;
}
Module ParametricEq(bool full) {
  Module m;
  for (int b = 1; b <= 4; ++b) {
    static const char* const fc[4] = {"Band1 Cutoff", "Band2 Cutoff", "Band3 Cutoff", "Band4 Cutoff"};
    static const char* const q[4] = {"Band1 Q", "Band2 Q", "Band3 Q", "Band4 Q"};
    static const char* const g[4] = {"Band1 Gain", "Band2 Gain", "Band3 Gain", "Band4 Gain"};
    m.push_back(Freq(fc[b - 1], 20 + 40 * b));
    if (full || b == 2 || b == 3) m.push_back(Scaled(q[b - 1], "5~100\t0.5~10\t%.1f,v", 5, 100, 10));
    m.push_back(Gain(g[b - 1]));
  }
  if (full) m.insert(m.end(), {List("Band1 Type", "Peaking\nShelving-Low"), List("Band4 Type", "Peaking\nShelving-High")});
  return m;
}
Module Exciter(bool full) {
  Module m = {Num("Exciter Blend", -100, 100, 50, "%+04.0f,v"), List("Emphatic Point", "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14", 6)};
  if (full) m.insert(m.end(), {Source("Blend Source"), Amount("Blend Amount"), Gain("Pre LEQ Gain"), Gain("Pre HEQ Gain")});
  return m;
}
Module Wah(bool full) {
  Module m = {Num("Frequency Bottom", 0, 100, 10), Num("Frequency Top", 0, 100, 90),
              List("Sweep Mode", "Auto\nSource\nLFO"), Num("Resonance", 0, 100, 60)};
  if (full) m.insert(m.end(), {Source("Sweep Source"), Num("Envelope Sens", 0, 100, 50), List("Envelope Shape", "-10\n0\n+10", 1),
                               LfoFreq(), Num("LFO Phase", -180, 180, 0, "%+04.0f,v", "deg"), Sw("Low Pass Filter")});
  return m;
}
Module Filter(bool full) {
  Module m = {List("Filter Type", "LPF\nHPF\nBPF\nBRF"), Num("Cutoff", 0, 100, 60), Num("Resonance", 0, 100, 20),
              LfoFreq(), Depth()};
  if (full) m.insert(m.end(), {List("LFO Waveform", "Triangle\nSaw Up\nSaw Down\nSquare\nRandom\nS&H"),
                               Num("LFO Phase", -180, 180, 0, "%+04.0f,v", "deg"), Source("Cutoff Source"), Amount("Cutoff Amount"),
                               Level("Trim")});
  return m;
}
Module Distortion(bool full) {
  Module m = {Num("Drive", 1, 100, 40), Level("Output Level", 30), Gain("Pre LEQ Gain"), Gain("Post HEQ Gain")};
  if (full) m.insert(m.end(), {List("Drive Mode", "Overdrive\nHi-Gain"), Freq("Pre Mid1 Fc", 60), Gain("Pre Mid1 Gain"),
                               Freq("Pre Mid2 Fc", 100), Gain("Pre Mid2 Gain"), Gain("Post LEQ Gain")});
  return m;
}
Module AmpSim(bool full) {
  Module m = {List("Amplifier Type", "SS\nEL84\n6L6", 1), Level("Output Level", 40)};
  if (full) m.insert(m.end(), {Num("Gain", 0, 100, 50), Gain("Bass"), Gain("Middle"), Gain("Treble"), Gain("Presence"),
                               List("Speaker Type", "1x10\n1x12\n2x12\n4x10\n4x12", 2)});
  return m;
}
Module Chorus(bool full) {
  Module m = {LfoFreq(), DelayMs("L Pre Delay", 500, 10), DelayMs("R Pre Delay", 500, 15), Depth()};
  if (full) m.insert(m.end(), {List("LFO Waveform", "Triangle\nSine"), Source("Depth Source"), Amount("Depth Amount"),
                               Gain("Pre LEQ Gain"), Gain("Pre HEQ Gain")});
  return m;
}
Module Flanger(bool full) {
  Module m = {DelayMs("Delay Time", 100, 3), LfoFreq(), Depth(), Feedback()};
  if (full) m.insert(m.end(), {List("LFO Waveform", "Triangle\nSine"), Num("LFO Shape", -100, 100, 0, "%+04.0f,v"),
                               Num("LFO Phase", -180, 180, 90, "%+04.0f,v", "deg"), Source("Depth Source"), Amount("Depth Amount"),
                               Gain("High Damp")});
  return m;
}
Module Phaser(bool full) {
  Module m = {Num("Manual", 0, 100, 50), LfoFreq(), Depth(), Num("Resonance", -100, 100, 50, "%+04.0f,v")};
  if (full) m.insert(m.end(), {List("LFO Waveform", "Triangle\nSine"), Num("LFO Shape", -100, 100, 0, "%+04.0f,v"),
                               Num("LFO Phase", -180, 180, 90, "%+04.0f,v", "deg"), Source("Depth Source"), Amount("Depth Amount"),
                               Num("High Damp", 0, 100, 0)});
  return m;
}
Module Tremolo(bool full) {
  Module m = {List("LFO Waveform", "Triangle\nSine\nVintage\nUp\nDown"), LfoFreq(), Depth(60)};
  if (full) m.insert(m.end(), {Num("LFO Shape", -100, 100, 0, "%+04.0f,v"), Num("LFO Phase", -180, 180, 180, "%+04.0f,v", "deg"),
                               Sw("MIDI Sync"), Source("Depth Source"), Amount("Depth Amount")});
  return m;
}
Module PitchShifter(bool full) {
  Module m = {List("Pitch Shifter Mode", "Slow\nMedium\nFast", 1), Num("Pitch Shift", -24, 24, 12, "%+03.0f,v", "1/2tone"),
              Num("Fine", -100, 100, 0, "%+04.0f,v", "cent"), Feedback()};
  if (full) m.insert(m.end(), {DelayMs("Delay Time", 2000, 0), Num("High Damp", 0, 100, 0), Source("Pitch Source"),
                               Amount("Pitch Amount")});
  return m;
}
Module Delay(bool full) {
  Module m = {DelayMs("L Delay Time", 1360, 250), DelayMs("R Delay Time", 1360, 500), Feedback(), Num("High Damp", 0, 100, 30)};
  if (full) m.insert(m.end(), {Num("Low Damp", 0, 100, 0), Num("Input Level Dmod", -100, 100, 0, "%+04.0f,v"),
                               Source("Input Level Source"), Num("Spread", -100, 100, 100, "%+04.0f,v")});
  return m;
}
Module Reverb(bool full) {
  Module m = {Scaled("Reverb Time", "1~100\t0.1~10\t%.1f,v", 1, 100, 25, "sec"), Num("High Damp", 0, 100, 30),
              DelayMs("Pre Delay", 200, 20)};
  if (full) m.insert(m.end(), {DelayMs("Pre Delay Thru", 100, 0), Level("ER Level", 40), Gain("EQ Low Gain"), Gain("EQ High Gain"),
                               Source("Reverb Source"), Amount("Reverb Amount")});
  return m;
}
Module Decimator(bool full) {
  Module m = {List("Pre LPF", "Off\nOn", 1), Scaled("Sampling Freq", "10~480\t1~48\t%.1fk,v", 10, 480, 480, "Hz"),
              Num("Resolution", 4, 24, 24, "%.0f,v", "bit"), Level("Output Level", 50)};
  if (full) m.insert(m.end(), {Source("Fs Mod Source"), Amount("Fs Mod Amount"), Num("High Damp", 0, 100, 0)});
  return m;
}
Module Rotary(bool full) {
  Module m = {List("Speed Control", "Manual\nSource"), List("Manual Speed", "Slow\nFast"), Num("Horn Acceleration", 1, 15, 8)};
  if (full) m.insert(m.end(), {Num("Rotor Acceleration", 1, 15, 4), Num("Horn Rate", 1, 100, 40), Num("Rotor Rate", 1, 100, 30),
                               Num("Mic Distance", 0, 10, 5), Num("Mic Spread", 0, 100, 60), Source("Speed Source"),
                               Level("Horn/Rotor Balance", 50)});
  return m;
}
Module Special(bool full) {
  Module m = {List("Mode", "Mode 1\nMode 2\nMode 3\nMode 4"), Num("Intensity", 0, 100, 50), Num("Speed", 0, 100, 30),
              Level("Output Level", 80)};
  if (full) m.insert(m.end(), {Num("Character", -100, 100, 0, "%+04.0f,v"), Source("Intensity Source"), Amount("Intensity Amount"),
                               Gain("Pre LEQ Gain"), Gain("Pre HEQ Gain")});
  return m;
}

// Family of a single type by its position in the type list.
Module SingleFamily(int type, bool full) {
  if (type <= 2) return Compressor(full);
  if (type <= 5) return Limiter(full);
  if (type == 6) return Gate(full);
  if (type == 7) return ParametricEq(full);
  if (type == 9) return Exciter(full);
  if (type == 10 || type == 14 || type == 15 || type == 17) return Filter(full);
  if (type <= 13) return Wah(full);
  if (type == 16 || type == 18 || type == 19) return Decimator(full);
  if (type == 20) return Distortion(full);
  if (type <= 28) return AmpSim(full);
  if (type <= 37) return Chorus(full);
  if (type <= 41) return Flanger(full);
  if (type <= 48) return Phaser(full);
  if (type <= 54) return Special(full);
  if (type <= 60) return Tremolo(full);
  if (type <= 64) return PitchShifter(full);
  if (type <= 67) return Rotary(full);
  if (type <= 83) return Delay(full);
  return Reverb(full);
}

// The double-size types take two slots' worth of processing: a full module, often with a
// second one in front of it.
Module DoubleFamily(int type) {
  auto join = [](Module a, const Module& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  switch (type) {
    case 172: return join(Limiter(true), ParametricEq(false));
    case 173: case 174: return Special(true);
    case 175: return join(Distortion(true), Wah(false));
    case 176: return join(AmpSim(true), ParametricEq(false));
    case 177: case 178: case 179: case 180: return join(AmpSim(true), Distortion(false));
    case 181: case 182: case 183: return join(AmpSim(true), Compressor(false));
    case 184: return join(Chorus(true), Delay(false));
    case 185: case 186: return PitchShifter(true);
    case 187: return join(Rotary(true), Distortion(false));
    case 193: return Reverb(true);
    default: return Delay(true);
  }
}

// Modules of a chained type, from the words of its name ("Comp - P4EQ", "Wah // Phaser").
Module ChainModule(const std::string& word, bool full) {
  // The first word found wins; a name with none of them is a delay.
  static constexpr std::pair<const char*, Module (*)(bool)> kWords[] = {
      {"P4EQ", ParametricEq}, {"Comp", Compressor}, {"Limiter", Limiter}, {"Exciter", Exciter}, {"Wah", Wah},
      {"OD", Distortion}, {"Amp Sim", AmpSim}, {"Decimator", Decimator}, {"Tremolo", Tremolo}, {"Phaser", Phaser},
      {"Cho", Flanger}, {"Reverb", Reverb}, {"Gate", Gate}};
  for (const auto& [part, module] : kWords)
    if (word.find(part) != std::string::npos) return module(full);
  return Delay(full);
}

std::string LongName(std::string word) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"P4EQ", "Parametric 4-Band EQ"}, {"Comp", "Compressor"}, {"OD/Hi Gain", "Overdrive/Hi-Gain"},
      {"Cho/Flanger", "Chorus/Flanger"}, {"Cho/Flange", "Chorus/Flanger"}, {"Mtap BPM Dly", "Multitap BPM Delay"},
      {"Mtap BPM Delay", "Multitap BPM Delay"}, {"MtapBPM Dly", "Multitap BPM Delay"}, {"Mt.BPM Dly", "Multitap BPM Delay"}};
  while (!word.empty() && word.back() == ' ') word.pop_back();
  while (!word.empty() && word.front() == ' ') word.erase(0, 1);
  for (auto& [shortName, longName] : kNames)
    if (word == shortName) return longName;
  return word;
}

// Where the tempo rows of a tempo-synchronised type sit (sub-ids).
struct Tap { int base, times, adjust; };
struct TimedLayout {
  int bpm;
  std::vector<Tap> taps;
  std::vector<int> indicators;
};

bool TimedLayoutOf(int type, std::vector<TimedLayout>& out) {
  const TimeOverRule* rule = FindTimeOverRule(unsigned(type));
  if (!rule) return false;
  out.clear();
  for (const TimeOverDelay& d : std::span(rule->delays, rule->delayCount)) {
    TimedLayout t{d.bpm, {}, {}};
    for (const TimeOverTap& tap : std::span(d.taps, d.tapCount)) t.taps.push_back({tap.baseNote, tap.times, tap.adjust});
    t.indicators.assign(d.indicators, d.indicators + d.indicatorCount);
    out.push_back(t);
  }
  return true;
}

// Lays the parameters out: sub-ids in order (fixed ones where the timed layout says), bytes
// in order of sub-id (single bits packed), layout rows between groups.
class FxTable {
public:
  explicit FxTable(std::vector<Row>& rows) : t_(rows) {}

  void Frame(int a, int b, uint32_t flags = 0) {
    Row& r = t_.Add(-1, kFrame, 0, 0, 0, 0, 0, a, b, "", flags);
    r.caption = "";
  }
  void Title(const std::string& text, bool chained) {
    Row& r = t_.Add(-1, chained ? kTitle : kNone, 0, 0, 0, 0, 0, 0, 0, "");
    r.caption = Intern(text);
  }
  void Caption(const std::string& text) {
    Row& r = t_.Add(-1, kCaption, 0, 0, 0, 0, 0, 0, 0, "");
    r.caption = Intern(text);
  }
  void Spacing() { t_.Copy(PARAM_ENTRY_SPACING); }
  void NextLine() { t_.Copy(PARAM_ENTRY_NEXTLINE); }

  // Emits the rows of sub-ids [from, to) from `slots`, with a spacing row after every
  // third parameter and a line break after every ninth.
  void Params(const std::vector<P>& slots, size_t from, size_t to) {
    int n = 0;
    for (size_t s = from; s < to; ++s) {
      Param(int32_t(s), slots[s]);
      if (++n % 9 == 0 && s + 1 < to) NextLine();
      else if (n % 3 == 0 && s + 1 < to) Spacing();
    }
  }

  // Lays out one module, sub-ids [from, to): its caption followed by two empty cells, then lines
  // of at most `width` parameters, each line framed and split into framed knob clusters of at most
  // four, an empty cell between clusters.
  void Module(const std::vector<P>& slots, size_t from, size_t to, const std::string& caption, size_t width,
              uint32_t lineFlags) {
    constexpr size_t kCluster = 4;
    Caption(caption);
    Spacing();
    Spacing();
    for (size_t line = from; line < to; line += width) {
      const size_t end = std::min(line + width, to);
      Frame(1, int(end - line), lineFlags);
      for (size_t c = line; c < end; c += kCluster) {
        if (c != line) Spacing();
        const size_t stop = std::min(c + kCluster, end);
        Frame(1, int(stop - c));
        for (size_t s = c; s < stop; ++s) Param(int32_t(s), slots[s]);
      }
      NextLine();
    }
  }

  uint32_t bytesUsed() const { return next_; }

private:
  void Param(int32_t sub, const P& p) {
    uint32_t at;
    int first = 0, last;
    if (p.bytes == 0) {
      if (packByte_ < 0 || packBit_ == 8) {
        packByte_ = int(next_++);
        packBit_ = 0;
      }
      at = uint32_t(packByte_);
      first = last = packBit_++;
    } else {
      at = next_;
      next_ += uint32_t(p.bytes);
      last = 8 * p.bytes - 1;
    }
    int32_t atype = p.bytes == 2 ? (p.min < 0 ? aS16 : aU16) : (p.min < 0 ? aS8 : aU8);
    if (p.ptype == kList || p.ptype == kList7 || p.ptype == kSwitch) {
      atype = aU8;
      for (int v : ListItemValues(p.format)) atype = v < 0 ? aS8 : atype;
    }
    Row& r = t_.Add(sub, p.ptype, atype, at, first, last, p.def, p.min, p.max, p.format);
    r.caption = Intern(p.caption);
    r.unit = Intern(p.unit);
  }

  TableBuilder t_;
  uint32_t next_ = 0;
  int packByte_ = -1;
  int packBit_ = 0;
};

// Parameters of a type in sub-id order, with the modules' boundaries (for frames).
struct Plan {
  std::string title;
  bool chained = false;
  std::vector<P> slots;
  std::vector<std::pair<size_t, std::string>> groups;  // first sub-id and caption of each module
};

// `split`: a chained type's second module, after tempo rows, takes a heading of its own.
Plan PlanFor(int type, bool split) {
  Plan plan;
  std::string name = kEffectTypeNames[type];
  size_t serial = name.find(" - "), parallel = name.find(" // ");
  plan.chained = type >= 95 && type <= 171 && (serial != std::string::npos || parallel != std::string::npos);
  std::vector<Module> modules;
  std::vector<std::string> captions;
  if (plan.chained) {
    size_t cut = serial != std::string::npos ? serial : parallel;
    size_t skip = serial != std::string::npos ? 3 : 4;
    std::string a = name.substr(0, cut), b = name.substr(cut + skip);
    plan.title = LongName(a) + (serial != std::string::npos ? " - " : " // ") + LongName(b);
    bool isParallel = parallel != std::string::npos;
    modules = {Mod(ChainModule(a, true), isParallel), Mod(ChainModule(b, true), true)};
    captions = {LongName(a), LongName(b)};
  } else {
    plan.title = name;
    modules = {Mod(type >= 172 ? DoubleFamily(type) : SingleFamily(type, true), true)};
    captions = {name};
  }

  std::vector<TimedLayout> timed;
  if (!TimedLayoutOf(type, timed)) {
    for (size_t m = 0; m < modules.size(); ++m) {
      plan.groups.push_back({plan.slots.size(), captions[m]});
      plan.slots.insert(plan.slots.end(), modules[m].begin(), modules[m].end());
    }
    return plan;
  }
  // Fixed sub-ids first, then the modules' parameters fill the free sub-ids in order.
  std::vector<P> fixed;
  std::vector<int> at;
  int tap = 0;
  for (const TimedLayout& t : timed) {
    const int firstTap = tap + 1;
    fixed.push_back(Bpm(firstTap > 1));
    at.push_back(t.bpm);
    for (const Tap& p : t.taps) {
      ++tap;
      static const char* const kBase[6] = {"Tap1 Base Note", "Tap2 Base Note", "Tap3 Base Note", "Tap4 Base Note", "Tap5 Base Note", "Tap6 Base Note"};
      static const char* const kTimes[6] = {"Tap1 Times", "Tap2 Times", "Tap3 Times", "Tap4 Times", "Tap5 Times", "Tap6 Times"};
      static const char* const kAdjust[6] = {"Tap1 Adjust", "Tap2 Adjust", "Tap3 Adjust", "Tap4 Adjust", "Tap5 Adjust", "Tap6 Adjust"};
      fixed.push_back(BaseNote(kBase[tap - 1]));
      at.push_back(p.base);
      fixed.push_back(Times(kTimes[tap - 1]));
      at.push_back(p.times);
      if (p.adjust >= 0) {
        fixed.push_back(Adjust(kAdjust[tap - 1]));
        at.push_back(p.adjust);
      }
    }
    const bool perTap = t.indicators.size() > 1 || timed.size() > 1;
    for (size_t i = 0; i < t.indicators.size(); ++i) {
      fixed.push_back(Indicator(perTap ? firstTap + int(i) : 0));
      at.push_back(t.indicators[i]);
    }
  }
  // The modules' parameters fill the free sub-ids in order: a caption the first module already has takes a
  // number.
  std::vector<P> fill;
  std::vector<size_t> fillModule;  // the module each of `fill` comes from
  for (size_t mi = 0; mi < modules.size(); ++mi)
    for (P p : modules[mi]) {
      if (std::string(p.caption).find("Delay Time") != std::string::npos) continue;
      for (const P& q : fill)
        if (std::string(q.caption) == p.caption) p.caption = Intern(std::string(p.caption) + " 2");
      fill.push_back(p);
      fillModule.push_back(mi);
    }
  size_t secondFrom = 0;  // the first sub-id of the second module's parameters
  auto take = [&](size_t s, size_t from) {
    if (fillModule[from] == 1 && secondFrom == 0) secondFrom = s;
    return fill[from];
  };
  int top = *std::max_element(at.begin(), at.end());
  std::vector<bool> taken(size_t(top) + 1, false);
  plan.slots.resize(size_t(top) + 1, fill.front());
  for (size_t i = 0; i < fixed.size(); ++i) {
    plan.slots[size_t(at[i])] = fixed[i];
    taken[size_t(at[i])] = true;
  }
  // Sub-ids the modules leave free take levels and pans of their own, each named apart from every other row.
  std::vector<const char*> spare;
  static const char* const kTapLevel[6] = {"Tap1 Level", "Tap2 Level", "Tap3 Level", "Tap4 Level", "Tap5 Level", "Tap6 Level"};
  static const char* const kTapPan[6] = {"Tap1 Pan", "Tap2 Pan", "Tap3 Pan", "Tap4 Pan", "Tap5 Pan", "Tap6 Pan"};
  for (int k = 0; k < std::min(tap, 6); ++k) spare.push_back(kTapLevel[k]);
  for (int k = 0; k < std::min(tap, 6); ++k) spare.push_back(kTapPan[k]);
  for (const char* c : {"Input Level", "Direct Level", "Delay Level", "Feedback Level", "Spread", "Width", "Balance",
                        "Output Trim", "Input Trim", "Tail Level", "Echo Level", "Dry Level"})
    spare.push_back(c);
  auto used = [&](const char* caption) {
    for (const P& p : fill)
      if (std::string(p.caption) == caption) return true;
    return false;
  };
  size_t f = 0, n = 0;
  int extra = 0;
  for (size_t s = 0; s < taken.size(); ++s) {
    if (taken[s]) continue;
    if (f < fill.size()) {
      plan.slots[s] = take(s, f++);
      continue;
    }
    while (n < spare.size() && used(spare[n])) ++n;
    if (n < spare.size()) {
      plan.slots[s] = Level(spare[n++], 50);
      continue;
    }
    plan.slots[s] = Level(Intern("Level " + std::to_string(++extra)), 50);
  }
  while (f < fill.size()) {
    plan.slots.push_back(take(plan.slots.size(), f));
    ++f;
  }
  // A chained type's modules each have their heading, the second's from its first parameter on (the tempo
  // rows at fixed sub-ids before it stay under the first).
  plan.groups.push_back({0, captions.front()});
  if (split && plan.chained && secondFrom > 0) plan.groups.push_back({secondFrom, captions.back()});
  return plan;
}

// The stereo compressor as the editor shows it (24 rows).
std::vector<Row> StereoCompressor() {
  std::vector<Row> rows;
  FxTable t(rows);
  t.Frame(3, 1);
  t.Title("Stereo Compressor", false);
  t.Frame(1, 10, 0x5);
  std::vector<P> s = {List("Envelope Select", "L/R Mix\nL/R Individually"), Num("Sensitivity", 1, 100, 50),
                      Num("Attack", 1, 100, 20), Level("EQ Trim"), List("Pre LEQ Fc", "Low\nHigh"),
                      Gain("Pre LEQ Gain"), List("Pre HEQ Fc", "Low\nHigh"), Gain("Pre HEQ Gain"),
                      Level("Output Level", 50), WetDry(), Source(), Amount()};
  s[1].bytes = s[2].bytes = 2;
  t.Params(s, 0, 3);
  t.Spacing();
  t.Spacing();
  t.Frame(1, 6);
  t.Params(s, 3, 9);
  t.NextLine();
  t.Frame(1, 3);
  t.Caption("Output");
  t.Spacing();
  t.Spacing();
  t.Params(s, 9, 12);
  return rows;
}

// The effect page lays rows out in columns of 20-pixel rows, at most four columns of eleven rows. Keeps the
// table's rows (its parameters in order, its title and module captions, as many layout rows as it had) but
// flows them so that every column fits: the title, then each module's caption and parameters, a framed box
// per column, a line break when a column is full; the layout rows left over go at the end as empty rows,
// where they place nothing.
constexpr int kPageRows = 11, kPageColumns = 4;

std::vector<Row> BuildEffectRows(int type, bool split);

// Flows `rows` into the page's columns and pads them to `size` rows; the rows as they are when they do not fit.
std::vector<Row> FitToPage(const std::vector<Row>& rows, size_t size) {
  if (rows.size() < 2) return rows;
  struct Cell {
    const Row* row;
    int column;
  };
  std::vector<Cell> cells;  // captions and parameters in order, with their column
  // The title takes the first row of column 0, a chained type's wide title that of column 1 as well; the
  // header box around it spans the first row of as many columns as its frame row says, whose boxes so start
  // below it.
  const int headed = std::max(rows[1].ptype == kTitle ? 2 : 1, rows[0].ptype == kFrame ? rows[0].minValue : 1);
  int column = 0, used = 1;
  const bool chained = rows[0].minValue == 2;
  const Row* heading = nullptr;  // the caption of the module being laid out
  for (size_t i = 2; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (r.pid == -1 && r.ptype != kCaption) continue;
    // A caption does not end its column alone: it starts the next one when no parameter would follow it.
    const int needed = r.ptype == kCaption ? 2 : 1;
    if (used + needed > kPageRows) {
      ++column, used = column < headed ? 1 : 0;
      // Beside a chained type's other module, a column that goes on with one (its wet/dry and the rest) is
      // headed with its name again.
      if (chained && heading && r.ptype != kCaption) {
        cells.push_back({heading, column});
        ++used;
      }
    }
    if (r.ptype == kCaption) heading = &r;
    cells.push_back({&r, column});
    ++used;
  }
  if (column >= kPageColumns) return rows;
  const uint32_t boxFlags = rows[0].minValue == 2 ? 0x1 : 0x5;  // chained types run their boxes edge to edge
  std::vector<Row> out = {rows[0], rows[1]};
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c == 0 || cells[c].column != cells[c - 1].column) {
      if (c != 0) out.push_back(PARAM_ENTRY_NEXTLINE);
      if (c != 0 && cells[c].column < headed) out.push_back(PARAM_ENTRY_SPACING);
      int height = 0;
      for (size_t k = c; k < cells.size() && cells[k].column == cells[c].column; ++k) ++height;
      Row box = rows[0];
      box.minValue = 1;
      box.maxValue = height;
      box.flags = boxFlags;
      out.push_back(box);
    }
    out.push_back(*cells[c].row);
  }
  while (out.size() < size) out.push_back(PARAM_ENTRY_SPACING);
  if (out.size() > size) return rows;
  return out;
}

}  // namespace

// A table keeps the instrument's count of rows: the second module's own heading stands in layout rows the page
// does not show, and where they do not hold it the modules share one.
std::vector<Row> BuildEffect(int type) {
  const std::vector<Row> shared = BuildEffectRows(type, false);
  const std::vector<Row> fitted = FitToPage(BuildEffectRows(type, true), shared.size());
  return fitted.size() == shared.size() ? fitted : FitToPage(shared, shared.size());
}

namespace {

std::vector<Row> BuildEffectRows(int type, bool split) {
  std::vector<Row> rows;
  if (type <= 0 || type >= kNumEffectTypes) {
    FxTable t(rows);
    t.Frame(1, 1);
    t.Title(kEffectTypeNames[0], false);
    return rows;
  }
  if (type == 1) return StereoCompressor();
  FxTable t(rows);
  Plan plan;
  if (type == 8) {
    static const char* layouts = "1:Wide 1\n2:Wide 2\n3:Wide 3\n4:Half Wide 1\n5:Half Wide 2\n6:Half Wide 3\n7:Low\n"
                                 "8:Wide Low\n9:Mid\n10:Wide Mid\n11:High\n12:Wide High";
    plan.title = kEffectTypeNames[8];
    plan.slots = {List("Band Layout", layouts), Level("Trim")};
    for (const char* band : {"Band1", "Band2", "Band3", "Band4", "Band5", "Band6", "Band7"})
      plan.slots.push_back(Scaled(band, "-36~36\t-18~18\t%+.1f,v", -36, 36, 0, "dB"));
    plan.slots.insert(plan.slots.end(), {Gain("Output Gain"), WetDry(), Source(), Amount()});
    plan.groups = {{0, plan.title}};
  } else if (type == 76) {
    plan.title = kEffectTypeNames[76];
    plan.slots = {List("Rec Mode", "Single\nMulti"), List("Reverse Mode", "Forward\nReverse", 1), Source("Trigger Source"),
                  Num("Trigger Threshold", 0, 100, 30), List("Trigger Polarity", "+\n-"), Level("Input Level"),
                  Gain("High Damp"), Gain("Low Damp"), Num("Reverse Time", 20, 354, 200, "%.0f,v", "x10ms"),
                  WetDry(), Source(), Amount()};
    plan.groups = {{0, plan.title}};
  } else {
    plan = PlanFor(type, split);
  }
  // Every generated type ends with a trim of its output level.
  plan.slots.push_back(Level("Effect Trim"));
  // A single effect's page has room for lines of two clusters; a chained type's lines run across
  // both of its modules' columns.
  const size_t width = plan.chained ? 11 : 8;
  t.Frame(plan.chained ? 2 : 3, 1);
  t.Title(plan.title, plan.chained);
  for (size_t g = 0; g < plan.groups.size(); ++g) {
    size_t from = plan.groups[g].first;
    size_t to = g + 1 < plan.groups.size() ? plan.groups[g + 1].first : plan.slots.size();
    t.Module(plan.slots, from, to, plan.groups[g].second, width, plan.chained ? 0x1 : 0x5);
  }
  return rows;
}

}  // namespace

}  // namespace Q52230::data
