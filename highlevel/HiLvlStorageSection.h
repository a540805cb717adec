#pragma once
// The macro preset store as pages and dialogs list it: the 64 presets of the half that fits the
// current program's oscillator mode, and which of them is selected. It has no parameters and never
// notifies; the store itself is read and written directly by the macro-knob section.
#include <utility>

#include "model/SectionImpl.h"
#include "model/Sound.h"

namespace Q52230 {

class CHiLvlStorageSectionImpl : public CSectionImplBaseT<CHiLvlStorageSectionImpl, IGlobalArraySection> {
 public:
  CHiLvlStorageSectionImpl();

  // The edit section's oscillator mode (its parameter 0) chooses the half; the play section is not needed.
  void Init(IHostProxy* host, ISection* playSection, ISection* editSection);
  void* GetCurBuffer(unsigned) { return nullptr; }

  // An index above 63 selects 63; the second value is kept as given.
  std::pair<unsigned, unsigned> Select(unsigned index, unsigned second) override;
  std::pair<unsigned, unsigned> GetSelection() const override { return {index, second}; }
  unsigned GetCurSel() const override { return index; }
  unsigned PutCurSel(unsigned i) override { return Select(i, 0).first; }
  // The "Double" bank for a double or double-drums program, else the "Single" bank.
  IBank* GetNames() override;
  unsigned GetCurrentDataSize() override { return 0; }
  void* GetCurrentData() override { return nullptr; }
  int GetCurStep() const override { return 0; }

  // Hooks of the framework: the section never notifies.
  void OnReinitialized(SModeChangeInfo*) {}
  void OnParamChanged(int, eChgSource) {}

 private:
  ISection* edit = nullptr;
  unsigned index = 0;
  unsigned second = 0;
  CBankImpl single;
  CBankImpl dual;
};

}  // namespace Q52230
