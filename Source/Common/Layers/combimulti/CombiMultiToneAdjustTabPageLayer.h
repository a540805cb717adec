#pragma once
// The tone-adjust tab of the combination and multi play pages: the sixteen slots of one timbre (track) at a
// time, moved to the timbre the timbre-select parameter names, with each slot's assign kind as text and each
// value slot given the control its assign needs. The two leaves differ only in their ids.
#include "Source/Common/Layers/framework/CToneAdjustTabPageLayer.h"

struct CombiMultiToneAdjustIds {
  int blockBase;      // id >> 8 of timbre 0's block
  int groupBase;      // the group of timbre 0 as GetParameterId takes it
  int timbreSelect;   // the timbre-select parameter
  int typeTextBase;   // type-text control id of assign sub-id 0
};

class CCombiMultiToneAdjustTabPageLayer : public CToneAdjustTabPageLayer {
 public:
  CCombiMultiToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name, const CombiMultiToneAdjustIds& ids);

  int GetOscMode(int timbre) override;
  virtual int GetCurTimbre(int paramId) { return (paramId >> 8) - m_ids.blockBase; }
  int GetCurrentTimbre() const { return m_iCurTimbre; }

  void OnRefresh() override;
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;

  void InitAllControls();
  void InitAssignTypeControls(int timbre);
  void UpdateAssignTypeText(int assign, int subId, int timbre);

 protected:
  int GroupOf(int timbre) const { return m_ids.groupBase + timbre; }
  void SetTypeText(int subId, int assign, int oscMode);

  CombiMultiToneAdjustIds m_ids;
  int m_iCurTimbre = 0;
};

class CCombiToneAdjustTabPageLayer : public CCombiMultiToneAdjustTabPageLayer {
 public:
  CCombiToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name);
};

class CSeqToneAdjustTabPageLayer : public CCombiMultiToneAdjustTabPageLayer {
 public:
  CSeqToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name);
  int GetParameterId(int group, int subId) override { return ((group - 117) << 8) + subId; }
};
