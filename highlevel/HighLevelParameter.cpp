/*
 * Turning a macro knob recomputes the parameters linked to it: the knob keeps its position, and
 * each linked parameter collects the knobs that write to the same section, averages what their
 * chains make of the stored value, and writes the mean. Parameters are shared across the process
 * by id, while the sections come from the knob. Links exist on both sides, a plain pointer in the
 * parameter and an owned chain in the knob, so both sides must change together.
 */
#include "highlevel/HighLevelParameter.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "compat/Lasting.h"
#include "model/Section.h"

namespace Q52230 {

int AverageValueMixer::operator()(const SynthParameter& param, const KnobSet& knobs) const {
  if (knobs.empty()) return 0;
  // Read once, so all knobs start from the same stored value and their results do not build on one
  // another.
  const int stored = param.getOriginalValue();
  int64_t sum = 0;  // wide, so many large values cannot overflow
  int count = 0;
  for (const HighLevelParameter* knob : knobs) {
    sum += knob->getTranslatedValue(param, stored);
    ++count;
  }
  return int(sum / count);
}

SynthParameter& SynthParameter::getInstance(int pid) {
  // Never freed: knobs of any section may still point at these at exit.
  static std::mutex lock;
  static auto* instances = compat::Lasting(new std::vector<SynthParameter*>);
  std::lock_guard<std::mutex> hold(lock);
  for (SynthParameter* p : *instances)
    if (p->m_pid == pid) return *p;
  instances->push_back(new SynthParameter(pid));
  return *instances->back();
}

int SynthParameter::getOriginalValue() const { return m_stored ? m_stored->GetParamI(m_pid) : 0; }

void SynthParameter::valueChanged(ISection* write, ISection* stored) {
  m_write = write;
  // Must be set before the mixer runs, because getOriginalValue reads through it.
  m_stored = stored;
  KnobSet mine;
  for (HighLevelParameter* knob : m_knobs)
    if (knob->writesTo(write)) mine.insert(knob);
  if (!m_mixer) m_mixer = std::make_unique<AverageValueMixer>();
  const int value = (*m_mixer)(*this, mine);
  if (m_write) m_write->PutParamI(m_pid, value);
}

HighLevelParameter::~HighLevelParameter() {
  // Leave no dangling knob in a parameter that outlives this knob.
  for (auto& [param, chain] : m_targets) param->removeHighLevelParameter(this);
}

HighLevelParameter::Targets::const_iterator HighLevelParameter::find(int pid) const {
  for (auto it = m_targets.begin(); it != m_targets.end(); ++it)
    if (it->first->pid() == pid) return it;
  return m_targets.end();
}

void HighLevelParameter::addSynthParam(int pid, std::unique_ptr<ValueTranslator> chain, ISection* write,
                                       ISection* stored) {
  SynthParameter& param = SynthParameter::getInstance(pid);
  // Leaves before anything changes, so a repeated link keeps the earlier sections as well as the
  // earlier chain.
  if (m_targets.count(&param)) return;
  param.addHighLevelParameter(this);
  m_write = write;
  m_stored = stored;
  m_targets.emplace(&param, std::move(chain));
}

ValueTranslator* HighLevelParameter::getValueTranslator(int pid, int n) const {
  const auto it = find(pid);
  if (it == m_targets.end() || !it->second) return nullptr;
  return it->second->nthItem(n);
}

void HighLevelParameter::eraseSynthParambyPID(int pid) {
  const auto it = find(pid);
  if (it == m_targets.end()) return;
  // Goes before the erase, which invalidates the iterator that leads to the parameter.
  it->first->removeHighLevelParameter(this);
  m_targets.erase(it);
}

void HighLevelParameter::changeValue(int value) {
  m_value = value;
  for (auto& [param, chain] : m_targets) param->valueChanged(m_write, m_stored);
}

int HighLevelParameter::getTranslatedValue(const SynthParameter& param, int stored) const {
  const auto it = m_targets.find(const_cast<SynthParameter*>(&param));
  if (it == m_targets.end() || !it->second) return stored;
  return (*it->second)(stored, m_value);
}

}  // namespace Q52230
