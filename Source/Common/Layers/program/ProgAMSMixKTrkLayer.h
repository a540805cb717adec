#pragma once
// The program's AMS mixers and common key tracks (program edit): each oscillator's two mixers with their
// type as a dropdown and a picture above the sub-level tabs; the tabs retitle a mixer's group after its
// type and show the gate group only for the gate type.
#include "Source/Common/Layers/program/ProgEditLayer.h"

class ProgAMSMixKTrkLayer : public ProgEditLayer {
 public:
  static constexpr int kTypeIds[4] = {0x1000, 0x1100, 0x2000, 0x2100};  // oscillator 1's two, oscillator 2's two
  static constexpr int kPictureId = 0x10840;

  explicit ProgAMSMixKTrkLayer(IRemoteSynth* synth);

  int OnCreate() override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  int GetCurEditOSC() override;
  void UpdateControlStatus() override;
  void OnSectionParamChanged(ISection* section, int paramId) override;

 private:
  void CraeteControls();
  void UpdateMixerType(int id);
};

// A sub-level tab of one oscillator's mixers: the group titles follow the mixers' types at the idle tick.
class CProgAMSMixerTabPageLayer : public CTabPageLayer {
 public:
  enum eAMSMixerType { kAPlusB, kAmtAxB, kOffset, kSmoothing, kShape, kQuantize, kGateControl };
  static const char* TitleOfType(int type);

  using CTabPageLayer::CTabPageLayer;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  void UpdateAMSMixerType(int index, int type);
  void UpdateAMSMixerTypeAll();
};
