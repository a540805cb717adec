#pragma once
// The list browsers of the macro knobs: a macro preset for the preset selector or a knob, one of a knob's
// preset targets, and an easy-edit target. Values already in use elsewhere are hidden (or greyed), so the
// same choice cannot be made twice.
#include <functional>
#include <string>

#include "Source/Common/Layers/browsers/ListBrowser.h"

// What the four share: the pick is written into the browsed parameter at once, there is nothing else to undo,
// and there is no Cancel switch.
template <class Base>
class HiLevelListBrowser : public Base {
 public:
  HiLevelListBrowser(Q52230::IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : Base(synth, mode, paramId, title, false) {}
  int OnCreate() override {
    const int created = Base::OnCreate();
    if (this->m_pCancelSwitch) this->m_pCancelSwitch->Hide(false);
    return created;
  }
  void DoIt(int value) override { this->PutParamValue(this->GetTargetMode(), this->m_iParamId, value); }
  void Undo() override {}
};

class HiLevelPresetBrowser : public HiLevelListBrowser<RedBrowserBase> {
 public:
  using HiLevelListBrowser::HiLevelListBrowser;
  void InitListControl() override;
  // The preset half follows the program: a change of its oscillator mode makes the list wrong.
  void OnIdleRemoteSynthProgramModeChanged(IRemoteSynth* synth, int mode) override;

 protected:
  // One item per value with the converter's text, its first ':' (unless it leads) made two blanks; `hide`
  // says which values are listed hidden, without a value.
  void FillPresets(bool knobPresets, const std::function<bool(int)>& hide);
};

class HiLevelPresetBrowser2 : public HiLevelPresetBrowser {
 public:
  using HiLevelPresetBrowser::HiLevelPresetBrowser;
  void InitListControl() override;
};

class HiLevelParamIdBrowser : public HiLevelListBrowser<RedBrowserBase> {
 public:
  using HiLevelListBrowser::HiLevelListBrowser;
  void InitListControl() override;
};

class ParamBrowserForEasyEditPID : public HiLevelListBrowser<ParamBrowserBase> {
 public:
  // Targets the easy-edit slots may not take; offered greyed.
  static constexpr int kExcludePid[] = {1,   81,  87,  93,  99,  105, 111, 117, 123, 424, 430, 436,
                                        442, 448, 454, 460, 466, 194, 537, 385, 386, 385, 386};

  using HiLevelListBrowser::HiLevelListBrowser;
  void InitListControl() override;
  // Escape keeps the target picked last: the dialog only ends.
  void DoCancel() override { EndModal(); }
};
