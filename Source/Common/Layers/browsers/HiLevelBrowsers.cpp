/*
 * Fills the lists from which macro presets and macro targets are picked. The fill clears the list,
 * reads what the program's knobs or slots hold at that moment, and adds the candidates through
 * Add. A choice already taken elsewhere keeps a hidden row instead of being left out, and a row
 * that is hidden or disabled carries kNoValue in place of its value. The rows are a snapshot: they
 * change only when the list is filled again.
 */
#include "Source/Common/Layers/browsers/HiLevelBrowsers.h"

#include <algorithm>
#include <cstdio>

#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "framework/CLumCtrlListItem.h"
#include "highlevel/HiLevelStorage.h"
#include "highlevel/HighLevelIds.h"
#include "model/EnumConverters.h"
#include "model/XEUtils.h"

namespace {

constexpr int kNoValue = -1;

// Decides both the wording of the presets in FillPresets and the half of the store that
// HiLevelParamIdBrowser reads, so the two stay in step.
bool SingleOscillator(int oscMode) { return oscMode == 0 || oscMode == 2; }

CLumCtrlListItem* Add(CTRZCtrlList* list, const std::string& caption, int value, bool visible, bool enabled) {
  CLumCtrlListItem* item = list->AddItem();
  item->SetCaption(caption.c_str());
  item->SetVisible(visible);
  item->SetEnabled(enabled);
  item->m_iIndex = visible && enabled ? value : kNoValue;
  return item;
}

// The bar's range is the number of rows that do not fit: 40 items in 10 rows give 0 to 30, and a
// list shorter than the window gives 0 instead of a negative maximum.
void ScrollRange(CTRZCtrlList* list, CTRZCtrlScrollBar* bar, int rows) {
  if (bar) {
    bar->SetMaxIntValue(std::max(0, list->GetNumItems() - rows), false);
    bar->SetIntValue(0, false);
  }
  list->SetCurrentLine(0);
}

}  // namespace

// ---- macro presets ------------------------------------------------------------------------------------------

void HiLevelPresetBrowser::FillPresets(bool knobPresets, const std::function<bool(int)>& hide) {
  if (!m_pList) return;
  m_pList->ClearItems();
  PARAMDESC desc{};
  if (GetParamDesc(&desc, GetTargetMode(), m_iParamId)) {
    // The converter words its names by oscillator mode, so Init has to come before the Format
    // calls below. A converter of another type is used as it is.
    const bool single = SingleOscillator(GetParamValue(Q52230::eModeProgEdit, 0));
    if (knobPresets) {
      if (auto* names = dynamic_cast<Q52230::CStringConverterEnumHiLevelParam2*>(desc.converter)) names->Init(single);
    } else if (auto* names = dynamic_cast<Q52230::CStringConverterEnumHiLevelParam*>(desc.converter)) {
      names->Init(single);
    }
    for (int v = desc.minValue; v <= desc.maxValue; ++v) {
      std::string text = desc.converter ? desc.converter->Format(v) : std::to_string(v);
      // Cuts the text at an embedded NUL; without one, find gives npos and the whole text stays.
      text = text.substr(0, text.find('\0'));
      // Only the first colon becomes two blanks, so "12:Name" turns into "12  Name". A colon at
      // the very start is kept.
      const size_t colon = text.find(':');
      if (colon != std::string::npos && colon > 0) text.replace(colon, 1, "  ");
      const bool hidden = hide(v);
      Add(m_pList, text, v, !hidden, true);
    }
  }
  ScrollRange(m_pList, m_pScrollBar, m_iRows);
}

void HiLevelPresetBrowser::InitListControl() {
  FillPresets(false, [](int) { return false; });
}

// The names were chosen for the oscillator mode at filling time, so a new program mode cancels the
// browser instead of leaving them in the list.
void HiLevelPresetBrowser::OnIdleRemoteSynthProgramModeChanged(IRemoteSynth*, int) { OnCancel(); }

void HiLevelPresetBrowser2::InitListControl() {
  int knobs[4] = {};
  XEUtils::GetHiLevelOtherKnobValue(m_pSynth, &knobs[0], &knobs[1], &knobs[2], &knobs[3]);
  // Presets held by the other knobs are hidden, except 0, which several knobs may hold at once:
  // with 5, 0, 0 and 9 only 5 and 9 disappear.
  FillPresets(true, [&](int v) { return v != 0 && std::find(std::begin(knobs), std::end(knobs), v) != std::end(knobs); });
}

// ---- a knob's preset targets -------------------------------------------------------------------------------

void HiLevelParamIdBrowser::InitListControl() {
  if (!m_pList) return;
  m_pList->ClearItems();
  Add(m_pList, "off", 0, true, true);
  const int oscMode = GetParamValue(Q52230::eModeProgEdit, 0);
  // Clearing the low four bits gives the first parameter of the knob's block of 16, which holds
  // its preset number: 0x123 leads to 0x120.
  const int base = m_iParamId & ~0xF;
  int slots[4] = {};
  XEUtils::GetHiLevelOtherKnobPid(m_pSynth, base, &slots[0], &slots[1], &slots[2], &slots[3]);
  const int preset = GetParamValue(Q52230::eModeProgEdit, base);
  // The knob's preset number is an index into one half of the store only from 1 to 64 (the number is a byte):
  // any other names no stored preset, and the list offers "off" alone rather than read past the store.
  if (preset < 1 || preset > Q52230::kHiLevelSetsPerHalf) return;
  // Presets count from 1 and records from 0. Preset 3 is record 2 for a single oscillator and 64 +
  // 2 = 66 otherwise.
  const size_t half = SingleOscillator(oscMode) ? 0 : size_t(Q52230::kHiLevelSetsPerHalf);
  const Q52230::SHilevelParamSet& record = Q52230::theHiLevelParamStorage[half + size_t(preset - 1)];
  for (const Q52230::STranslatorSet& entry : record.slot) {
    if (!entry.HasTarget()) continue;
    const int index = int(entry.GetTarget());
    const bool used = std::find(std::begin(slots), std::end(slots), index) != std::end(slots);
    Add(m_pList, used ? "" : XEUtils::GetHiLevelPidName(m_pSynth, index), index, !used, true);
  }
}

// ---- easy-edit targets -------------------------------------------------------------------------------------

void ParamBrowserForEasyEditPID::InitListControl() {
  if (!m_pList) return;
  m_pList->ClearItems();
  // The zeros matter: without a synth or its macro section they stay, and as 0 never counts as
  // used below, no row is hidden.
  int slots[Q52230::hlid::kSlots] = {};
  if (Q52230::ISection* macro = m_pSynth ? m_pSynth->GetHighLevelParams() : nullptr)
    for (int j = 0; j < Q52230::hlid::kSlots; ++j) slots[j] = macro->GetParamI(Q52230::hlid::TargetPID(0, j));
  PARAMDESC desc{};
  if (GetParamDesc(&desc, GetTargetMode(), m_iParamId)) {
    for (int v = desc.minValue; v <= desc.maxValue; ++v) {
      // Room for any 32-bit value with colon, blank and terminator; 7 is written as "007: ".
      char number[16];
      std::snprintf(number, sizeof number, "%03d: ", v);
      // The row's own text is the bare index: the assign list names the parameter.
      const std::string caption = number + XEUtils::GetHiLevelPidName(m_pSynth, v);
      const bool used = v != 0 && std::find(std::begin(slots), std::end(slots), v) != std::end(slots);
      // Excluded parameters stay visible but disabled, while those already assigned to a slot are
      // hidden.
      const bool excluded = std::find(std::begin(kExcludePid), std::end(kExcludePid), v) != std::end(kExcludePid);
      Add(m_pList, caption, v, !used, !excluded);
    }
  }
  ScrollRange(m_pList, m_pScrollBar, m_iRows);
}
