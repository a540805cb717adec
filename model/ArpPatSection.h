#pragma once
// The arpeggio patterns: five preset patterns of the instrument, read-only, then the 1028 user
// patterns of the image. One pattern is selected at a time, always the global current pattern
// (0x7300), so selecting one here selects it on the instrument too. Parameter 0x16 chooses which
// arpeggiator (A or B) the pattern editor plays with.
#include <atomic>
#include <cstdint>

#include "model/SectionImpl.h"
#include "model/SectionLinks.h"
#include "model/Sound.h"

namespace Q52230 {

class CGlobalSectionImpl;

class CArpPatSectionImpl : public CSectionImplBaseT<CArpPatSectionImpl, IGlobalArraySection>,
                           public IArpPatSectionLink {
  using Base = CSectionImplBaseT<CArpPatSectionImpl, IGlobalArraySection>;

 public:
  static constexpr unsigned kPresets = 5;
  static constexpr unsigned kLastPattern = 1032;
  static constexpr int kLastStep = 47;
  static constexpr int kArpChoice = 0x16;

  // userPatterns: the image's 1028 user pattern records.
  bool Init(IHostProxy* host, void* userPatterns, CGlobalSectionImpl* global);

  std::pair<unsigned, unsigned> Select(unsigned index, unsigned second) override;
  std::pair<unsigned, unsigned> GetSelection() const override { return {selection.load(), 0}; }
  unsigned GetCurSel() const override { return selection; }
  unsigned PutCurSel(unsigned index) override { return Select(index, 0).first; }
  IBank* GetNames() override { return &names; }
  unsigned GetCurrentDataSize() override { return 0; }
  void* GetCurrentData() override { return nullptr; }
  int GetCurStep() const override { return currentStep; }
  void SetCurrentArpStep(int step);
  // The record of pattern `index` (0..4 preset, 5..1032 user); null outside.
  const void* GetArpPatData(unsigned index) const;
  void APATUpdateSel() override;

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);
  void SendMIDIParam(const PARAMDESC& d);
  // A pattern parameter the instrument reported; index = user pattern + 5, the step or note in
  // bits 8 and up of the id.
  void OnRcvMIDIGlobalArrayParam(int pid, unsigned index, int value, eChgSource source);

 private:
  bool IsPresetSelected() const { return selection < kPresets; }

  std::atomic<int> currentStep{0};
  std::atomic<unsigned> selection{0};
  CGlobalSectionImpl* global = nullptr;
  CBankImpl names;
  mutable uint8_t arpChoice = 0;
};

}  // namespace Q52230
