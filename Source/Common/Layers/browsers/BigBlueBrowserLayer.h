#pragma once
// The large sound browser the browse switch opens: a column of category switches, columns of bank switches,
// a three-column list of every sound, and labels naming the selected one.
#include <vector>

#include "Source/Common/Layers/browsers/BlueBrowserBase.h"

class CLumCtrlTextSwitch;

class BigBlueBrowserLayer : public BlueBrowserBase {
 public:
  static constexpr int kCategorySwitches = 19, kBankSwitches = 25, kBankRows = 19;

  BigBlueBrowserLayer(IRemoteSynth* synth, BlueBrowserData* data, const std::string& caption);

  int OnCreate() override;
  void UpdateBrowser(bool full) override;
  void OnUpdateSelection() override;
  void UpdateCategorySwitch() override;
  void UpdateBankSwitch() override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  CLumCtrlTextSwitch* GetCategorySwitch(int i) const { return mCategory[size_t(i)]; }
  CLumCtrlTextSwitch* GetBankSwitch(int i) const { return mBank[size_t(i)]; }

 private:
  // Phase 1 asks for the list rebuild, phase 2 does it (at the next idle tick).
  void DelayedUpdate(int phase);
  void SetSwitchValues();

  std::vector<CLumCtrlTextSwitch*> mCategory;
  std::vector<CLumCtrlTextSwitch*> mBank;
};
