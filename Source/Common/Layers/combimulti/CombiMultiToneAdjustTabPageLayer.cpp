/*
 * Keeps the tone-adjust widgets in step with the synth's parameters, with m_iCurTimbre holding the
 * timbre on show. A refresh goes through InitAllControls, which moves the widgets to the selected
 * timbre and then sets up the assigns of all sixteen. A parameter change enters through
 * OnIdleSectionParamChanged, which updates the slot or timbre concerned. Both need the timbre's
 * oscillator mode, since an assign's kind and its value control depend on it.
 */
#include "Source/Common/Layers/combimulti/CombiMultiToneAdjustTabPageLayer.h"

#include "Source/Common/Controls/XEStaticText.h"

namespace {
constexpr CombiMultiToneAdjustIds kCombiIds = {28, 28, 0x111, 0x19B00};
// The two bases must lead to the same block: this leaf's GetParameterId subtracts 117 from the
// group, so group 160 gives block 43, the 43 that GetCurTimbre subtracts again.
constexpr CombiMultiToneAdjustIds kSeqIds = {43, 160, 0x0E, 0x1AA00};
constexpr int kLastSubId = 38;
}  // namespace

CCombiMultiToneAdjustTabPageLayer::CCombiMultiToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name,
                                                                     const CombiMultiToneAdjustIds& ids)
    : CToneAdjustTabPageLayer(synth, std::move(name)), m_ids(ids) {}

CCombiToneAdjustTabPageLayer::CCombiToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name)
    : CCombiMultiToneAdjustTabPageLayer(synth, std::move(name), kCombiIds) {}

CSeqToneAdjustTabPageLayer::CSeqToneAdjustTabPageLayer(IRemoteSynth* synth, std::string name)
    : CCombiMultiToneAdjustTabPageLayer(synth, std::move(name), kSeqIds) {}

int CCombiMultiToneAdjustTabPageLayer::GetOscMode(int timbre) {
  ISection* s = GetParamSection(GetTargetMode(), (timbre + m_ids.blockBase) << 8);
  return s ? s->GetOSCMode() : -1;
}

void CCombiMultiToneAdjustTabPageLayer::SetTypeText(int subId, int assign, int oscMode) {
  auto* text = dynamic_cast<XEStaticText*>(GetControlById(m_ids.typeTextBase + subId, 0));
  if (!text) return;
  const char* kind = CToneAdjustUtil::GetAssignTypeStr(CToneAdjustUtil::GetAssignType(assign, oscMode));
  text->SetPtrValue(const_cast<char*>(kind), true);
}

void CCombiMultiToneAdjustTabPageLayer::UpdateAssignTypeText(int assign, int subId, int timbre) {
  if (timbre == m_iCurTimbre) SetTypeText(subId, assign, GetOscMode(m_iCurTimbre));
}

void CCombiMultiToneAdjustTabPageLayer::InitAssignTypeControls(int timbre) {
  const int osc = GetOscMode(timbre);
  for (int s : CToneAdjustUtil::sm_aiToneAdjustAssignSId) {
    const int assign = GetParamValue(GetTargetMode(), GetParameterId(GroupOf(timbre), s));
    if (timbre == m_iCurTimbre) SetTypeText(s, assign, osc);
    CToneAdjustUtil::SetValueWidgetByAssign(
        this, osc, GetParameterId(GroupOf(timbre), CToneAdjustUtil::GetValueSIdFromAssignSId(s)), assign, -1);
  }
}

void CCombiMultiToneAdjustTabPageLayer::InitAllControls() {
  const int t = GetParamValue(GetTargetMode(), m_ids.timbreSelect);
  // A selection outside 0..15 leaves the widgets and m_iCurTimbre as they were.
  if (t < 0 || t >= 16) return;
  // The call needs both the old and the new timbre, so m_iCurTimbre changes after it.
  // InitAssignTypeControls compares with m_iCurTimbre and must come later still.
  CToneAdjustUtil::SetAllWidgetByTimbre(this, m_ids.blockBase, m_iCurTimbre, t, GetOscMode(t));
  m_iCurTimbre = t;
  for (int timbre = 0; timbre < 16; ++timbre) InitAssignTypeControls(timbre);
}

void CCombiMultiToneAdjustTabPageLayer::OnRefresh() {
  InitAllControls();
  XESynthLayer::OnRefresh();
}

void CCombiMultiToneAdjustTabPageLayer::OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  XESynthLayer::OnIdleRemoteSynthAuditionStateChanged(synth, running);
  if (!running && IsVisible()) XELayerBase::RequestRefresh();
}

void CCombiMultiToneAdjustTabPageLayer::OnIdleSectionParamChanged(ISection* section, int paramId) {
  CTabPageLayer::OnIdleSectionParamChanged(section, paramId);
  const int v = GetParamValue(GetTargetMode(), paramId);
  const int t = GetCurTimbre(paramId);
  // The timbre-select id lies below timbre 0's block, so t is negative for it (0x111 gives 1 - 28
  // = -27) and the range test below ends the call after the move.
  if (paramId == m_ids.timbreSelect && v >= 0 && v < 16) {
    CToneAdjustUtil::SetAllWidgetByTimbre(this, m_ids.blockBase, m_iCurTimbre, v, GetOscMode(v));
    m_iCurTimbre = v;
    InitAssignTypeControls(v);
  }
  const int s = paramId & 0xFF;
  if (t < 0 || t >= 16 || s > kLastSubId) return;
  const int osc = GetOscMode(t);
  const int group = GroupOf(t);
  // A sub-id is an assign slot when mapping it to its index and back returns the same sub-id.
  const bool isAssign = CToneAdjustUtil::GetAssignSId(CToneAdjustUtil::GetAssignIndexFromSubId(s)) == s;
  if (isAssign) {
    UpdateAssignTypeText(v, s, t);
    const int valueId = GetParameterId(group, CToneAdjustUtil::GetValueSIdFromAssignSId(s));
    CToneAdjustUtil::SetValueWidgetByAssign(this, osc, valueId, v, -1);
  } else if (CToneAdjustUtil::IsSwitchSlot(s) && s % 3 == 1) {
    // With a two-state assign, a change at switch sub-id s is also put at s + 1.
    if (CToneAdjustUtil::IsTwoStateAssign(GetAssign(group, s), osc)) PutForceValue(GetParameterId(group, s + 1), v);
  }
}
