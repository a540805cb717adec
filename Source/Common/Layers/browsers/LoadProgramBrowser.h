#pragma once
// The red browser of a program-select parameter: every program of every program bank by bank, number and
// name, narrowed by a category and a bank selector; the value written is bank x 128 + number.
#include <string>

#include "Source/Common/Layers/browsers/ListBrowser.h"

namespace Q52230 {
class ISound;
}
class XEDropdownList;

class LoadProgramBrowser : public RedBrowserBase {
 public:
  enum SelectorId { kIdCategorySelector = 256, kIdBankSelector = 257 };
  static constexpr int kDrumCategory = 15;
  static constexpr int kBankSelectorItems = 18;  // "ALL" and one per bank

  // `drum`: only drum programs (category 15) can be picked.
  LoadProgramBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title, bool drum)
      : RedBrowserBase(synth, mode, paramId, title, true), m_bDrum(drum) {}

  int OnCreate() override;
  void InitListControl() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }
  void Undo() override {}

  // A stored program's category; -1 outside programs and combinations.
  static int GetCategory(int mode, const Q52230::ISound* sound);
  bool IsDrum() const { return m_bDrum; }

 private:
  int m_iCategoryFilter = -1;
  int m_iBankFilter = -1;
  bool m_bDrum;
  XEDropdownList* m_pCategorySelector = nullptr;
  XEDropdownList* m_pBankSelector = nullptr;
  bool m_abBankEnabled[kBankSelectorItems] = {};
};
