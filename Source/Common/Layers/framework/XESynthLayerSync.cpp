// The two directions of a binding: the parameter's value, range, text and state shown on its control, and
// what a control's report writes into its parameter. Both go by the control's exact class.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <typeinfo>

#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/CLumDrawContext.h"
#include "model/StringConverter.h"
#include "model/XEUtils.h"
#include "style/BmpFontMetrics.h"

using Q52230::ISection;

namespace {

template <class T>
bool Is(const CLumControl* c) {
  return typeid(*c) == typeid(T);
}

// A converter's text holds the long form, a zero byte and the short form.
std::string LongForm(const std::string& formatted) { return formatted.substr(0, formatted.find('\0')); }
std::string ShortForm(const std::string& formatted) {
  const size_t zero = formatted.find('\0');
  return zero == std::string::npos ? formatted : formatted.substr(zero + 1, formatted.find('\0', zero + 1) - zero - 1);
}

std::string FormatValue(const Q52230::PARAMDESC& d, int value) {
  return d.converter ? LongForm(d.converter->Format(value)) : std::to_string(value);
}

void SetText(CLumControl* c, const std::string& text, int value) {
  c->SetPtrValue(const_cast<char*>(text.c_str()), true);
  c->SetIntValue(value, true);
}

// A number and a colon read better apart: "12:Name" shows "12 : Name".
std::string SpaceColon(std::string text) {
  const size_t colon = text.find(':');
  if (colon != std::string::npos && colon > 0 && std::isdigit(static_cast<unsigned char>(text[colon - 1])))
    text.replace(colon, 1, " : ");
  return text;
}

}  // namespace

void XESynthLayer::SynchronizeControlWithParam(CLumControl* control, bool withProps) {
  const SParamIdInfo info = GetParameterIdByControl(control);
  if (info.section && info.paramId != -1) SynchronizeControlWithParam(control, info.section, info.paramId, withProps);
}

void XESynthLayer::SynchronizeAllControlWithParam(ISection*, bool withProps) {
  // A copy: a page's hook may bind or unbind while it runs.
  const auto bindings = m_bindings;
  for (const auto& [key, info] : bindings) {
    if (!info.section) continue;
    CLumControl* c = GetControlById(int(key >> 32), int(key & 0xFFFFFFFF));
    if (c && HasControl(c)) SynchronizeControlWithParam(c, info.section, info.paramId, withProps);
  }
}

void XESynthLayer::SynchronizeControlWithParam(CLumControl* control, ISection* section, int paramId,
                                               bool withProps) {
  if (!control || !section || paramId == -1) return;
  PARAMDESC d;
  int value = 0;
  // Without the properties' pass no control code runs between reading the description and the value, so
  // one preparation of the description serves both.
  const bool valueRead = !withProps;
  if (!(valueRead ? section->GetParamDescAndI(paramId, &d, &value) : section->GetParamDesc(paramId, &d))) return;
  if (withProps) {
    if (d.flags & 3) control->Disable(true);
    else control->Enable(true);
    CLumControl* label = GetControlById(paramId + kLabelIdOffset, 0);
    if (d.flags & Q52230::PFLAG_HIDDEN) {
      control->Hide(true);
      if (label) label->Hide(true);
      RequestRefresh();
    } else {
      control->Show(true);
      if (label) label->Show(true);
    }
  }
  if (d.ptype == Q52230::PTYPE_TEXT) {
    const std::string text = section->GetParamS(paramId);
    control->SetPtrValue(const_cast<char*>(text.c_str()), true);
  } else {
    if (control->GetMinIntValue() != d.minValue || control->GetMaxIntValue() != d.maxValue) withProps = true;
    if (!valueRead) value = section->GetParamI(paramId);
    control->SetMinIntValue(d.minValue, true);
    control->SetMaxIntValue(d.maxValue, true);
    if (Is<CLumCtrlCharEditText>(control) || Is<CLumCtrlTextSwitch>(control)) {
      SetText(control, FormatValue(d, value), value);
    } else if (Is<CXBCtrlHorizontalValueBar>(control)) {
      if (withProps) {
        auto* bar = static_cast<CXBCtrlHorizontalValueBar*>(control);
        bar->SetDirty();
        bar->SetDefaultIntValue(d.defaultValue);
        bar->SetSigned(d.atype == Q52230::ATYPE_SBF8 || d.atype == Q52230::ATYPE_SBF16L);
      }
      SetText(control, FormatValue(d, value), value);
    } else if (Is<CLumCtrlSlideSwitch>(control) || Is<CLumCtrlHorizontalSlideSwitch>(control)) {
      control->SetIntValue(d.maxValue - value, true);
    } else if (auto* sel = dynamic_cast<XESoundSelector*>(control); sel && Is<XESoundSelector>(control)) {
      std::string text = SpaceColon(FormatValue(d, value));
      // A list's short form, where it has one, for a selector too narrow for the whole name.
      const std::string formatted = d.converter ? d.converter->Format(value) : std::string();
      const bool listed = sel->GetKind() == XESoundSelector::kAmsSource || sel->GetKind() == XESoundSelector::kParameter;
      sel->SetShortText(listed && ShortForm(formatted) != LongForm(formatted) ? SpaceColon(ShortForm(formatted)) : "");
      Q52230::eBankID bank{};
      int prog = 0;
      switch (sel->GetKind()) {
        case XESoundSelector::kSound:
        case XESoundSelector::kProgram:
        case XESoundSelector::kDrumProgram:
          if (XEUtils::Int2BankProg(value, &bank, &prog, Q52230::eModeProgPlay))
            text = XEUtils::GetProgramName(m_pSynth, Q52230::eModeProgPlay, bank, prog,
                                           sel->GetKind() != XESoundSelector::kSound, false);
          break;
        case XESoundSelector::kArpPattern: text = XEUtils::GetArpeggioPatternName(m_pSynth, value); break;
        case XESoundSelector::kMacroPreset: text = XEUtils::GetHiLevelPresetName(m_pSynth, value); break;
        case XESoundSelector::kMacroPresetOff: text = XEUtils::GetHiLevelPresetName2(m_pSynth, value); break;
        case XESoundSelector::kMacroParameter:
        case XESoundSelector::kEasyEditTarget: text = XEUtils::GetHiLevelPidName(m_pSynth, value); break;
        default: break;
      }
      SetText(control, text, value);
    } else if (auto* image = dynamic_cast<XEImageSelector*>(control); image && Is<XEImageSelector>(control)) {
      SetText(control, image->GetKind() == 1 ? XEUtils::GetHiLevelPresetName2(m_pSynth, value) : FormatValue(d, value),
              value);
    } else if (Is<XEDropdownList>(control)) {
      if (withProps) InitDropdownList(static_cast<XEDropdownList*>(control), d);
      control->SetIntValue(value, true);
    } else if (Is<XEKnob>(control)) {
      if (withProps) SetKnobDisplay(control, d);
      SetText(control, FormatValue(d, value), value);
    } else {
      control->SetIntValue(value, true);
    }
  }
  OfferToGraphManagers(control, paramId);
  OnPostSynchronizeControlWithParam(control, section, paramId);
}

void XESynthLayer::OfferToGraphManagers(CLumControl* control, int paramId) {
  const auto untilTaken = [&](XEGraphKind kind) {
    for (XEGraphManager* m : m_graphManagers[kind])
      if (m->ParamToControl(control, paramId, m_iTargetMode)) return;
  };
  const auto all = [&](XEGraphKind kind) {
    for (XEGraphManager* m : m_graphManagers[kind]) m->ParamToControl(control, paramId, m_iTargetMode);
  };
  untilTaken(kGraphEnvelope);
  untilTaken(kGraphKeyTrk);
  all(kGraphVeloZone);
  all(kGraphFxRouting);
  all(kGraphOscImage);
  untilTaken(kGraphArpPat);
  untilTaken(kGraphArpAssign);
}

// The display holds the widest text of the parameter's whole range: in the plain face where that fits the
// knob's cap with a column to spare at each side, else in the small fixed face. Both sit on the cap's middle
// rows, where it is widest.
void XESynthLayer::SetKnobDisplay(CLumControl* control, const PARAMDESC& d) {
  constexpr int kCapRoom = 22;  // the cap is 26 px across its middle rows
  auto* knob = static_cast<XEKnob*>(control);
  FontManager* fonts = FontManager::mInstance;
  tagLumBmpFontInfo* plain = fonts ? fonts->GetBmpFontInfo(FontManager::FontName_Geneva9_for_Controls) : nullptr;
  int length = 0, width = 0;
  for (int v = d.minValue; v <= d.maxValue; ++v) {
    const std::string text = FormatValue(d, v);
    length = std::max(length, int(text.size()));
    if (plain) width = std::max(width, LumGetBmpTextWidth(plain, text.c_str()) - kBmpLetterSpacing);
  }
  const bool plainFits = plain && width <= kCapRoom;
  knob->SetDispInfo((4 - length) * 3 + 7, 13, length);
  knob->SetDirty();
  tagLumBmpFontInfo* font = plainFits ? plain : fonts ? fonts->GetBmpFontInfo(FontManager::FontName_W4H9) : nullptr;
  if (font) knob->SetFontInfo(true, font, font->image);
}

void XESynthLayer::InitDropdownList(XEDropdownList* list, const PARAMDESC& d) {
  list->DeleteAllItems();
  for (int v = d.minValue; d.converter && v <= d.maxValue; ++v) {
    const std::string formatted = d.converter->Format(v);
    list->AddItem(LongForm(formatted).c_str(), ShortForm(formatted).c_str(), false);
  }
  list->SetMinIntValue(d.minValue, false);
  list->SetMaxIntValue(d.maxValue, false);
}

// ---- controls to model ------------------------------------------------------------------------------------

// A switch reports a press as its state with bit 31 set and its release as the plain, unchanged state: the
// press moves a check box on to its next state (0 and 1 alternate), the release writes nothing. A parameter with
// more values than the box has states (Key Sync: Off, Timbre, Voice) shows its upper ones as the last state, so
// a press there goes back to the first.
bool XESynthLayer::MapReportedValue(CLumControl* control, int reported, int* value) const {
  if (Is<CLumCtrlSwitch>(control)) {
    if (reported >= 0) return false;
    const int state = reported & 0x7FFFFFFF;
    const int states = static_cast<CLumCtrlSwitch*>(control)->GetStateCount();
    const int last = states >= 2 ? std::min(control->GetMaxIntValue(), control->GetMinIntValue() + states - 1)
                                 : control->GetMaxIntValue();
    *value = state >= last ? control->GetMinIntValue() : state + 1;
    return true;
  }
  if (Is<CLumCtrlSlideSwitch>(control) || Is<CLumCtrlHorizontalSlideSwitch>(control)) {
    *value = control->GetMaxIntValue() - reported;
    return true;
  }
  *value = reported;
  return true;
}

void XESynthLayer::OnLumCtrlIntValueChanged(CLumControl* control, int reported) {
  const SParamIdInfo info = GetParameterIdByControl(control);
  int value = 0;
  if (!info.section || info.paramId == -1 || !MapReportedValue(control, reported, &value)) return;
  info.section->PutParamI(info.paramId, value);
}

int XESynthLayer::ParseTextValue(const PARAMDESC& d, const char* text) const {
  const auto parse = [&] { return d.converter ? d.converter->Parse(text) : std::atoi(text); };
  if (!(d.flags & Q52230::PFLAG_NUMERIC_TEXT)) return parse();
  int value = 0;
  if (std::string(text) != "0") {
    const int number = std::atoi(text);
    value = number == 0 ? d.minValue - 2 : std::clamp(number, d.minValue, d.maxValue);
  }
  if (d.flags & 0x200) ++value;
  return value < d.minValue || value > d.maxValue ? parse() : value;
}

void XESynthLayer::OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) {
  const SParamIdInfo info = GetParameterIdByControl(control);
  if (info.section && info.paramId != -1) {
    PARAMDESC d;
    if (!info.section->GetParamDesc(info.paramId, &d)) return;
    const char* text = pointer ? static_cast<const char*>(pointer) : "";
    if (d.ptype == Q52230::PTYPE_TEXT) info.section->PutParamS(info.paramId, text);
    else info.section->PutParamI(info.paramId, ParseTextValue(d, text));
  }
  XEGraphKind kind = kGraphKindCount;
  if (Is<CXBCtrlEnvelopeGraph>(control)) kind = kGraphEnvelope;
  else if (Is<CXBCtrlKeyTrkGraph>(control)) kind = kGraphKeyTrk;
  else if (Is<CXBCtrlVeloZoneGraph>(control)) kind = kGraphVeloZone;
  else if (Is<CXBCtrlFxRoutingGraph>(control)) kind = kGraphFxRouting;
  else if (Is<CXBCtrlOscImage>(control)) kind = kGraphOscImage;
  else if (Is<CXBCtrlArpPat>(control)) kind = kGraphArpPat;
  else if (Is<CXBCtrlArpAssign>(control)) kind = kGraphArpAssign;
  if (kind == kGraphKindCount) return;
  for (XEGraphManager* m : m_graphManagers[kind])
    if (m->ControlToParam(control, pointer)) return;
}

void XESynthLayer::OnLumCtrlKeyLostFocus(CLumControl* control) { SynchronizeControlWithParam(control, true); }
