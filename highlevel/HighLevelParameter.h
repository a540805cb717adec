#pragma once
// The macro parameter graph: each macro knob (HighLevelParameter) drives program parameters
// (SynthParameter) through translator chains; a parameter driven by several knobs gets the mean of
// their results. Stored values are read from the program storage section and results written to the
// program edit section. Changed and evaluated only from the macro-knob section's change handler.
#include <map>
#include <memory>
#include <set>

#include "highlevel/ValueTranslator.h"

namespace Q52230 {

class ISection;
class HighLevelParameter;
class SynthParameter;

using KnobSet = std::set<HighLevelParameter*>;

class ValueMixer {
 public:
  virtual ~ValueMixer() = default;
  virtual int operator()(const SynthParameter& param, const KnobSet& knobs) const = 0;
};

// Mean of every knob's translated value, truncated toward zero; 0 with no knob.
class AverageValueMixer : public ValueMixer {
 public:
  int operator()(const SynthParameter& param, const KnobSet& knobs) const override;
};

class SynthParameter {
 public:
  // The one parameter of this id, created on first use; lives until the process ends.
  static SynthParameter& getInstance(int pid);

  int pid() const { return m_pid; }
  const KnobSet& knobs() const { return m_knobs; }
  void addHighLevelParameter(HighLevelParameter* knob) { m_knobs.insert(knob); }
  void removeHighLevelParameter(HighLevelParameter* knob) { m_knobs.erase(knob); }
  int getOriginalValue() const;
  // Recomputes the value from every knob that writes to `write` and writes it there. Knobs of
  // another section (another editor instance) drive their own program, never this one.
  void valueChanged(ISection* write, ISection* stored);

 private:
  explicit SynthParameter(int pid) : m_pid(pid) {}

  int m_pid;
  KnobSet m_knobs;
  std::unique_ptr<ValueMixer> m_mixer;
  ISection* m_write = nullptr;
  ISection* m_stored = nullptr;
};

class HighLevelParameter {
 public:
  HighLevelParameter() = default;
  ~HighLevelParameter();
  HighLevelParameter(const HighLevelParameter&) = delete;
  HighLevelParameter& operator=(const HighLevelParameter&) = delete;

  // Links the knob to pid through chain; when the knob already drives pid the chain is dropped.
  void addSynthParam(int pid, std::unique_ptr<ValueTranslator> chain, ISection* write, ISection* stored);
  ValueTranslator* getValueTranslator(int pid, int n) const;
  void eraseSynthParambyPID(int pid);
  void changeValue(int value);
  int getTranslatedValue(const SynthParameter& param, int stored) const;
  int value() const { return m_value; }
  bool writesTo(const ISection* section) const { return m_write == section; }
  bool drives(int pid) const { return find(pid) != m_targets.end(); }

 private:
  using Targets = std::map<SynthParameter*, std::unique_ptr<ValueTranslator>>;
  Targets::const_iterator find(int pid) const;

  Targets m_targets;
  int m_value = 0;
  ISection* m_write = nullptr;
  ISection* m_stored = nullptr;
};

}  // namespace Q52230
