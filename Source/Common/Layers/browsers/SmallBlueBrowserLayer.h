#pragma once
// The compact sound browser: the category and bank filters as two dropdown lists above a one-column list
// of every sound. It shares its filters and the auditioned sound with every other open browser.
#include "Source/Common/Layers/browsers/BlueBrowserBase.h"

class XEDropdownList;

class SmallBlueBrowserLayer : public BlueBrowserBase {
 public:
  static constexpr int kRows = 22;

  SmallBlueBrowserLayer(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption);

  int OnCreate() override;
  void UpdateBrowser(bool full) override;
  void UpdateCategorySwitch() override;
  void UpdateBankSwitch() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;

  XEDropdownList* GetCategoryList() const { return mCategory; }
  XEDropdownList* GetBankList() const { return mBank; }

 private:
  XEDropdownList* mCategory = nullptr;
  XEDropdownList* mBank = nullptr;
};
