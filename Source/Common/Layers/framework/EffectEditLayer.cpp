#include "Source/Common/Layers/framework/EffectEditLayer.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XESelector.h"
#include "framework/CLumBmp.h"
#include "framework/CLumDrawContext.h"
#include "Source/Common/FontManager/FontManager.h"
#include "style/BmpFontMetrics.h"

namespace {

// The type ids of insert effect 1, master effect 1 and the total effect, by mode.
constexpr int s_kaiProgFXTypeIdBase[3] = {0x0D00, 0x1300, 0x1600};
constexpr int s_kaiCombiFXTypeIdBase[3] = {0x2C00, 0x3200, 0x3500};
constexpr int s_kaiSeqFXTypeIdBase[3] = {0x6500, 0x6B00, 0x6E00};

// A title's plate ends two pixels inside the narrowest box of its column (196 - 3 wide, from x - 5).
constexpr int kSwitchLabelWidth = 120, kTitleWidth = 186, kWideTitleWidth = 376, kRowTop = 8;
constexpr int kSelectorStyle = 3;  // "SoundSelector_LCD_96X13"

bool IsNextLine(const Q52230::PARAMDESC& d) { return d.ptype == Q52230::PTYPE_NONE && std::strcmp(d.caption, "\n") == 0; }

struct BoxShape {
  const char* image;
  int top, widthLess, heightLess;
  bool offRowOne;  // two pixels lower, and shorter, outside row 1
};
// By box kind; the width is 196 per column less `widthLess`, the height 20 per row less `heightLess`.
constexpr BoxShape kBoxes[] = {
    {"Container_Horizontal_Sub1", 4, 3, 1, false}, {"Container_Horizontal_Sub1", 5, 1, 2, false},
    {"Container_SubTab_Base", 5, 3, 1, true},      {"Container_SubTab_Base", 5, 1, 1, true},
    {"Container_SubTab_Base", 5, 3, 1, false},     {"Container_SubTab_Base", 5, 1, 1, false},
    {"Container_SubTab_Base", 5, 0, 1, false},     {"Container_SubTab_Base", 5, 3, 3, false},
    {"Container_SubTab_Base", 5, 0, 3, false},
};

}  // namespace

EffectEditLayer::EffectEditLayer(IRemoteSynth* synth, Q52230::eMode mode, int slot)
    : EditTabPageLayerBase(synth, mode), m_iSlot(slot) {}

int EffectEditLayer::Create(CLumWindow* window) {
  CLumBmp* back = XEControlCreater::Image(kDefaultBackground);
  const CTabPageLayerCreateParam param{back ? back->GetWidth() : 0, back ? back->GetHeight() : 0, back};
  {
    CLumAutoLock hold(m_lock);
    m_bRebuild = false;
  }
  // Held for the page's life: a reinitialisation of the slot (a new type) must reach the page even while
  // no control of it is bound.
  LinkWithParameter(GetFXSection(m_iSlot));
  return CTabPageLayer::Create(param, window);
}

void EffectEditLayer::OnEffectTypeChanged(int) {
  CLumAutoLock hold(m_lock);
  RequestRefresh();
  m_bRebuild = true;
}

int EffectEditLayer::GetFXTypeParamId(int slot) const {
  const int* base = nullptr;
  switch (GetTargetMode()) {
    case Q52230::eModeProgPlay: base = s_kaiProgFXTypeIdBase; break;
    case Q52230::eModeCombiPlay: base = s_kaiCombiFXTypeIdBase; break;
    case Q52230::eModeMulti: base = s_kaiSeqFXTypeIdBase; break;
    default: return 0;
  }
  if (slot >= 0 && slot < 5) return base[0] + slot;
  if (slot == 5 || slot == 6) return base[1] + slot - 5;
  return slot == 7 ? base[2] : 0;
}

Q52230::ISection* EffectEditLayer::GetFXSection(int slot) const {
  Q52230::ISoundSection* sound = m_pSynth ? m_pSynth->GetEditBuffer(GetTargetMode()) : nullptr;
  if (!sound) return nullptr;
  switch (slot) {
    case 0: return sound->GetIFX1();
    case 1: return sound->GetIFX2();
    case 2: return sound->GetIFX3();
    case 3: return sound->GetIFX4();
    case 4: return sound->GetIFX5();
    case 5: return sound->GetMFX1();
    case 6: return sound->GetMFX2();
    case 7: return sound->GetTFX();
    default: return nullptr;
  }
}

int EffectEditLayer::OnDestroy() {
  if (ISection* section = GetFXSection(m_iSlot)) UnlinkWithParameter(section);
  return CTabPageLayer::OnDestroy();
}

void EffectEditLayer::OnIdleSectionReinitialized(ISection* section) {
  if (section) OnEffectTypeChanged(-1);
}

void EffectEditLayer::OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) {
  if (!running && synth) OnEffectTypeChanged(-1);
}

bool EffectEditLayer::TakenByPreviousSlot() const {
  const bool follower = (m_iSlot >= 1 && m_iSlot <= 4) || m_iSlot == 6;
  return follower && GetParamValue(GetTargetMode(), GetFXTypeParamId(m_iSlot - 1)) >= kDoubleSizeType;
}

void EffectEditLayer::OnRefresh() {
  CLumAutoLock hold(m_lock);
  if (m_bRebuild) Rebuild();
  else EditTabPageLayerBase::OnRefresh();
}

void EffectEditLayer::Rebuild() {
  UnlinkAllControlsWithParam();
  RemoveAllControls(true);
  ISection* section = GetFXSection(m_iSlot);
  m_bRebuild = false;
  if (!section) return;
  const bool build = !TakenByPreviousSlot();
  PARAMDESC first;
  const bool boxed = section->GetParamCount() > 0 && section->GetParamDescByIndex(0, &first) &&
                     first.ptype == Q52230::PTYPE_FRAME;
  XEControlCreater factory;
  factory.m_pBackImage = boxed ? XEControlCreater::Image(kDefaultContainer) : GetBackground();
  m_pTitleBack = XEControlCreater::Image("SoundSelector_Box_94x11");
  int x = kFirstColumn, row = 0;
  for (unsigned i = 0; build && i < section->GetParamCount(); ++i) {
    PARAMDESC d;
    if (!section->GetParamDescByIndex(i, &d)) continue;
    AddRow(factory, d, section->GetParamIDByIndex(i), x, row);
    if (d.ptype != Q52230::PTYPE_FRAME) ++row;
    if (IsNextLine(d)) {
      x += kColumnWidth;
      row = 0;
    }
  }
  EditTabPageLayerBase::OnRefresh();
}

void EffectEditLayer::AddRow(XEControlCreater& factory, const PARAMDESC& d, int pid, int x, int row) {
  const int y = kRowHeight * row;
  auto add = [&](CLumControl* c, bool bound) {
    if (!c) return;
    AddControl(c, false);
    c->Show(false);
    if (!bound) return;
    c->m_pListener = this;
    LinkControlWithParam(c, GetTargetMode(), pid);
    SynchronizeControlWithParam(c, true);
  };
  auto title = [&](int width) {
    // The title's plate lies at its own top-left corner; it is light, its text dark as on the selectors' boxes.
    constexpr uint32_t kTitleText = 0xFF000000u;
    XEControlCreater plate = factory;
    plate.m_iOriginX = x;
    plate.m_iOriginY = y + kRowTop;
    XEStaticText* label = plate.CreateStaticText(0, 0, width, 13, d.caption, FontManager::FontName_HelvB11, kTitleText, 0,
                                                 1, -1, m_pTitleBack);
    if (label) label->DrawBackAsPlate();
    add(label, false);
  };
  if (d.ptype > Q52230::PTYPE_TITLE && d.caption[0] != '\0') {
    const bool check = d.ptype == Q52230::PTYPE_SWITCH;
    std::string text = d.caption;
    // The instrument's indicator rows end in "?>", its arrow to the light beside them: here the light is the
    // value's field itself.
    if (text.size() > 2 && text.ends_with("?>")) text.resize(text.size() - 2);
    if (d.unit && d.unit[0] != '\0') {
      // The blank goes where it alone would push the caption against its control ("Reverse Time[x10ms]").
      text += std::string(" [") + d.unit + "]";
      tagLumBmpFontInfo* font = FontManager::mInstance->GetBmpFontInfo(XEControlCreater::LabelFont(0));
      const auto tooWide = [&] {
        return !check && LumGetBmpTextWidth(font, text.c_str()) - kBmpLetterSpacing > kLabelWidth - kGapToControl;
      };
      if (tooWide()) text = std::string(d.caption) + "[" + d.unit + "]";
      // Where even that runs under its control, the caption stands alone: a cut caption reads as neither.
      if (tooWide()) text = d.caption;
    }
    add(factory.CreateLabel(check ? x + 18 : x, y + kRowTop, text.c_str(), check ? kSwitchLabelWidth : kLabelWidth, 13,
                            0, 0, 1, -1, nullptr),
        false);
  }
  const int cx = x + kLabelWidth, cy = y + kRowTop;
  switch (d.ptype) {
    case Q52230::PTYPE_NONE:
      if (d.caption[0] != '\0' && !IsNextLine(d)) title(kTitleWidth);
      break;
    case Q52230::PTYPE_CAPTION: {
      // In the last column the box ends at the page's edge: its heading ends inside the frame.
      const int width = GetWidth() > 0 ? std::min(kTitleWidth, GetWidth() - x - 4) : kTitleWidth;
      add(factory.CreateLabel(x, cy, d.caption, width, 13, 2, 0, 1, -1, nullptr), false);
      break;
    }
    case Q52230::PTYPE_TITLE: title(kWideTitleWidth); break;
    case Q52230::PTYPE_FRAME: AddBox(factory, d, x, row); break;
    case Q52230::PTYPE_NUMBER:
      add(factory.CreateHorizontalValueBar(cx, cy, 96, d.minValue, d.maxValue, d.defaultValue, pid, false), true);
      break;
    case Q52230::PTYPE_LIST: add(factory.CreateDropdownList(cx, cy, 4, pid), true); break;
    case Q52230::PTYPE_LIST2:
      // As wide as a value bar, so that it ends inside its column; the longest source name still fits. Its
      // values are modulation sources or note values: a click opens their own list, not the multisamples'.
      add(factory.CreateSoundSelector(cx, cy, XESoundSelector::kParameter, kSelectorStyle, pid, 0), true);
      break;
    case Q52230::PTYPE_SWITCH: add(factory.CreateCheckBox(x, cy, pid, 0), true); break;
    case Q52230::PTYPE_NUMBER2:
      add(factory.CreateHorizontalValueBar(cx, cy, 88, d.minValue, d.maxValue, d.defaultValue, pid, false), true);
      break;
    case Q52230::PTYPE_NUMBER3: add(factory.CreateTextEdit(cx, cy, 40, 13, pid, false), true); break;
    default: break;  // a text row: its label only
  }
}

void EffectEditLayer::AddBox(XEControlCreater& factory, const PARAMDESC& d, int x, int row) {
  if (d.flags >= std::size(kBoxes)) return;
  const BoxShape& s = kBoxes[d.flags];
  const int lower = s.offRowOne && row != 1 ? 2 : 0;
  const int top = kRowHeight * row + s.top + lower;
  int width = kColumnWidth * d.minValue - s.widthLess;
  const int height = kRowHeight * d.maxValue - s.heightLess - lower;
  // Four columns of boxes are a few pixels wider than the page: the last one ends at the page's edge.
  if (GetWidth() > 0) width = std::min(width, GetWidth() - (x - 5));
  XEStaticBmp* box = factory.CreateStaticBmp(x - 5, top, width, height, s.image, -1);
  if (!box) return;
  // The whole frame at any size: a plain part of the image would show its top and left edges only.
  box->SetFrameEdge(XEStaticBmp::kBoxEdge);
  AddControl(box, false);
  box->Show(false);
}
