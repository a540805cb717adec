#pragma once
// The list browsers of the macro knobs: a macro preset for the preset selector or a knob, one of a knob's
// preset targets, and an easy-edit target. Values already in use elsewhere are hidden (or greyed), so the
// same choice cannot be made twice.
#include <functional>
#include <string>

#include "Source/Common/Layers/ListBrowser.h"

class HiLevelPresetBrowser : public RedBrowserBase {
 public:
  HiLevelPresetBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : RedBrowserBase(synth, mode, paramId, title, false) {}
  void InitListControl() override;
  int OnCreate() override;
  void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }
  void Undo() override {}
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

class HiLevelParamIdBrowser : public RedBrowserBase {
 public:
  HiLevelParamIdBrowser(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : RedBrowserBase(synth, mode, paramId, title, false) {}
  void InitListControl() override;
  int OnCreate() override;
  void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }
  void Undo() override {}
};

class ParamBrowserForEasyEditPID : public ParamBrowserBase {
 public:
  // Targets the easy-edit slots may not take; offered greyed.
  static constexpr int kExcludePid[] = {1,   81,  87,  93,  99,  105, 111, 117, 123, 424, 430, 436,
                                        442, 448, 454, 460, 466, 194, 537, 385, 386, 385, 386};

  ParamBrowserForEasyEditPID(IRemoteSynth* synth, Q52230::eMode mode, int paramId, const std::string& title)
      : ParamBrowserBase(synth, mode, paramId, title, false) {}
  void InitListControl() override;
  int OnCreate() override;
  void DoIt(int value) override { PutParamValue(GetTargetMode(), m_iParamId, value); }
  void Undo() override {}
  // Escape keeps the target picked last: the dialog only ends.
  void DoCancel() override { EndModal(); }
};
