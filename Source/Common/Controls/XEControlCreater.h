#pragma once
// The one place where the editor's look is configured: a caller names a control kind and a style, size or
// kind code plus a position, and the factory fills the control's creation record with the bundle images,
// fonts, colours, ranges and layout numbers of that style, creates the control and returns it (created, not
// in a layer, without a listener, hidden). The caller owns what it gets.
//
// Positions are in the coordinates of the background image, whose top-left corner lies at (origin x, origin
// y) of the caller's layer. Each *Param method returns the record its Create* method passes to the control,
// so the records can be read on their own.
//
// Images are checked: a missing one is reported on stderr and leaves the control uncreated (no size, draws
// nothing, never hit) instead of handing the control a null image whose size it would read.
#include <cstdint>
#include <string>

#include "Source/Common/Controls/CLumCtrlHorizontalSlider.h"
#include "Source/Common/Controls/CLumCtrlLFOGraph.h"
#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CTRZCtrlList.h"
#include "Source/Common/Controls/CTRZCtrlScrollBar.h"
#include "Source/Common/Controls/CXBCtrlArpAssign.h"
#include "Source/Common/Controls/CXBCtrlArpPat.h"
#include "Source/Common/Controls/CXBCtrlEnvelopeGraph.h"
#include "Source/Common/Controls/CXBCtrlFilterGraph.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/CXBCtrlKeyTrkGraph.h"
#include "Source/Common/Controls/CXBCtrlOscImage.h"
#include "Source/Common/Controls/CXBCtrlVeloZoneGraph.h"
#include "Source/Common/Controls/Q95ZoneSlopeBar.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/Controls/XEDropdownListSwitch.h"
#include "Source/Common/Controls/XEKnob.h"
#include "Source/Common/Controls/XESelector.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"

// The text edit's record and what the factory sets after creating it.
struct XETextEditSpec {
  tagLumCtrlCharEditTextParamEx2 param;
  int alignment;          // the edit engine's: 0 left, 1 centred, 2 right
  int fieldX, fieldY;     // the control's place inside the frame image's 2-pixel outline
  int fieldWidth, fieldHeight;
};

class XEControlCreater {
 public:
  virtual ~XEControlCreater() = default;

  // Colour schemes of the browsers' controls.
  enum { kSchemeBlue = 0, kSchemeRed = 1, kSchemeParam = 2 };
  static constexpr uint32_t kSchemeColour[3] = {0xFF6178C2u, 0xFFC0543Eu, 0xFF89AD51u};
  static constexpr float kDisabledAlpha = 0.25f;
  static constexpr int kRoutingGraphHeight = 98;

  // Set by the caller before it builds; read at every call.
  CLumBmp* m_pBackImage = nullptr;
  int m_iOriginX = 0, m_iOriginY = 0;

  // ---- switches ----
  tagLumCtrlSwitchParamEx SwitchParam(int x, int y, const std::string& image, int states) const;
  CLumCtrlSwitch* CreateSwitch(int x, int y, const std::string& image, int states, int id, int userValue) const;
  CLumCtrlSwitch* CreateCheckBox(int x, int y, int id, int userValue) const;
  CLumCtrlSwitch* CreateSwitch(int x, int y, int id, int userValue) const { return CreateCheckBox(x, y, id, userValue); }
  tagLumCtrlTextSwitchParam TextSwitchParam(int x, int y, const std::string& image, int states, const char* font,
                                            uint32_t colour, int hMargin, int vMargin, int hAlign) const;
  CLumCtrlTextSwitch* CreateTextSwitch(int x, int y, const std::string& image, int states, const char* font,
                                       uint32_t colour, int id, int hMargin, int vMargin, int hAlign) const;
  // The same, built into a text switch of the caller's kind.
  CLumCtrlTextSwitch* CreateTextSwitch(CLumCtrlTextSwitch* into, int x, int y, const std::string& image, int states,
                                       const char* font, uint32_t colour, int id, int hMargin, int vMargin,
                                       int hAlign) const;
  CLumCtrlTextSwitch* CreateTextSwitch(int x, int y, const std::string& image, int states, uint32_t colour, int id,
                                       int vMargin) const;
  tagLumCtrlSlideSwitchParam SlideSwitchParam(int x, int y, const std::string& image, int frames) const;
  CLumCtrlSlideSwitch* CreateSlideSwitch(int x, int y, const std::string& image, int frames, int id) const;
  CLumCtrlHorizontalSlideSwitch* CreateHorizontalSlideSwitch(int x, int y, const std::string& image, int frames,
                                                             int id) const;

  // ---- static controls ----
  SXEStaticBmp StaticBmpParam(int x, int y, int width, int height, const std::string& image) const;
  XEStaticBmp* CreateStaticBmp(int x, int y, int width, int height, const std::string& image, int id) const;
  SXEStaticText StaticTextParam(int x, int y, int width, int height, const char* text, tagLumBmpFontInfo* font,
                                uint32_t colour, int hAlign, int vAlign, CLumBmp* back) const;
  XEStaticText* CreateStaticText(int x, int y, int width, int height, const char* text, tagLumBmpFontInfo* font,
                                 uint32_t colour, int hAlign, int vAlign, int id, CLumBmp* back) const;
  // Null (nothing built) when the font is unknown.
  XEStaticText* CreateStaticText(int x, int y, int width, int height, const char* text, const char* font,
                                 uint32_t colour, int hAlign, int vAlign, int id, CLumBmp* back) const;
  // Label kinds 0-6 pick the font; null for another kind.
  static const char* LabelFont(int kind);
  XEStaticText* CreateLabel(int x, int y, const char* text, int width, int height, int kind, int hAlign, int vAlign,
                            int id, CLumBmp* back) const;

  // ---- text edit ----
  XETextEditSpec TextEditParam(int x, int y, int width, int height, int maxLength, int alignment) const;
  CLumCtrlCharEditText* CreateTextEdit(int x, int y, int width, int height, int maxLength, int id, bool readOnly,
                                       int alignment, int userValue) const;
  CLumCtrlCharEditText* CreateTextEdit(int x, int y, int width, int height, int id, bool readOnly) const;
  // The maximum length the short form gives each frame size (1 for an unknown size).
  static int TextEditLength(int width, int height);
  // Whether the factory has a frame image for the size (what the form checker asks).
  static bool HasTextEditSize(int width, int height);

  // ---- knob and slider ----
  tagQ95lKnobParamEx KnobParam(int x, int y, int min, int max, int origin, int digits) const;
  XEKnob* CreateKnob(int x, int y, int min, int max, int origin, bool unused, int digits, int id) const;
  tagLumCtrlHozSliderParam HorizontalSliderParam(int x, int y, int min, int max, const std::string& back,
                                                 int frames) const;
  CLumCtrlHorizontalSlider* CreateHorizontalSlider(int x, int y, int min, int max, const std::string& back, int frames,
                                                   int id) const;

  // ---- value bar ----
  static int ValueBarOrigin(int min, int max, int zero);
  static bool HasValueBarSize(int size);
  tagXBCtrlHorizontalValueBarParamEx2 HorizontalValueBarParam(int x, int y, int size, int min, int max, int zero,
                                                              bool random) const;
  CXBCtrlHorizontalValueBar* CreateHorizontalValueBar(int x, int y, int size, int min, int max, int zero, int id,
                                                      bool random) const;
  CXBCtrlHorizontalValueBar* CreateHorizontalValueBar(int x, int y, int min, int max, int zero, int id,
                                                      bool random) const {
    return CreateHorizontalValueBar(x, y, 96, min, max, zero, id, random);
  }

  // ---- dropdowns and selectors ----
  SXEDropdownListParam DropdownListParam(int x, int y, int style) const;
  XEDropdownList* CreateDropdownList(int x, int y, int style, int id) const;
  SXEDropdownListSwitchParam DropdownListSwitchParam(int x, int y, int scheme, int hAlign) const;
  XEDropdownListSwitch* CreateDropdownListSwitch(int x, int y, int scheme, int hAlign, int id) const;
  SXESoundSelector SoundSelectorParam(int x, int y, int kind, int style) const;
  XESoundSelector* CreateSoundSelector(int x, int y, int kind, int style, int id, int userValue) const;
  SXEImageSelector ImageSelectorParam(int x, int y, int kind, const char* prefix) const;
  XEImageSelector* CreateImageSelector(int x, int y, int kind, const char* prefix, int id, int userValue) const;

  // ---- list, scroll bar, MIDI indicator ----
  tagTRZCtrlListParamEx ListControlParam(int x, int y, int width, int height, int scheme, int columns, int rows,
                                         bool verticalOrder) const;
  CTRZCtrlList* CreateListControl(int x, int y, int width, int height, int scheme, int columns, int rows,
                                  bool verticalOrder, int id) const;
  tagTRZCtrlScrollBarParam ScrollBarParam(int x, int y, int length, int orientation, int scheme) const;
  CTRZCtrlScrollBar* CreateScrollBar(int x, int y, int length, int orientation, int scheme, int id) const;
  static std::string MIDIIndicatorImage(int port, bool small);
  tagTRZCtrlFlashParam MIDIIndicatorParam(int x, int y, int port, bool small) const;
  CTRZCtrlFlash* CreateMIDIIndicator(int x, int y, int port, int id, bool small) const;

  // ---- graphs, displays and the zone slope bar ----
  tagP8CtrlZoneSlopeBarParam ZoneSlopeBarParam(int x, int y, int width) const;
  Q95ZoneSlopeBar* CreateZoneSlopeBar(int x, int y, int id, int width) const;
  tagXBCtrlKeyTrkGraphParam KeyTrkGraphParam(int x, int y, int rampScaleMode) const;
  CXBCtrlKeyTrkGraph* CreateKeyTrkGraph(int x, int y, int rampScaleMode, int id) const;
  tagXBCtrlVeloZoneGraphParam VeloZoneGraphParam(int x, int y, bool wide) const;
  CXBCtrlVeloZoneGraph* CreateVeloZoneGraph(int x, int y, int id, bool wide) const;
  tagXBCtrlFxRoutingGraphParam FxRoutingGraphParam(int x, int y, int width, int kind) const;
  CXBCtrlFxRoutingGraph* CreateFxRoutingGraph(int x, int y, int width, int kind, int id) const;
  tagLumCtrlLFOGraphParam LFOGraphParam(int x, int y) const;
  CLumCtrlLFOGraph* CreateLFOGraph(int x, int y, int id) const;
  tagXBCtrlOscImageParam OscImageParam(int x, int y) const;
  CXBCtrlOscImage* CreateOscImage(int x, int y, int id) const;
  tagXBCtrlArpPatParam ArpPatParam(int x, int y) const;
  CXBCtrlArpPat* CreateArpPat(int x, int y, int id) const;
  tagXBCtrlArpAssignParam ArpAssignParam(int x, int y) const;
  CXBCtrlArpAssign* CreateArpAssign(int x, int y, int id) const;
  tagXBCtrlEnvelopeGraphParam EnvelopeGraphParam(int x, int y, int kind) const;
  CXBCtrlEnvelopeGraph* CreateEnvelopeGraph(int x, int y, int kind, int id) const;
  tagXBCtrlEnvelopeGraphParam MiniEnvelopeGraphParam(int x, int y, int kind) const;
  CXBCtrlEnvelopeGraph* CreateMiniEnvelopeGraph(int x, int y, int kind, int id) const;
  tagXBCtrlFilterGraphParam TG01FilterGraphParam(int x, int y, uint32_t colour) const;
  CXBCtrlTG01FilterGraph* CreateTG01FilterGraph(int x, int y, uint32_t colour, int id) const;
  tagXBCtrlFilterGraphParam MiniTG01FilterGraphParam(int x, int y) const;
  CXBCtrlTG01FilterGraph* CreateMiniTG01FilterGraph(int x, int y, int id) const;
  tagXBCtrlFilterGraphParam MiniFilterGraphParam(int x, int y) const;
  CXBCtrlFilterGraph* CreateMiniFilterGraph(int x, int y, int id) const;

  // The checked loads: null, and a line on stderr naming what is missing, when the bundle lacks it.
  static CLumBmp* Image(const std::string& name);
  static tagLumBmpFontInfo* Font(const char* name);

 private:
  // A control whose image or code is missing stays uncreated: it has no size, draws nothing and is never hit.
  static void Unbuilt(const char* what, int code);
  template <class C>
  static C* Finish(C* control) {
    control->SetDisabledAlpha(kDisabledAlpha);
    return control;
  }
  // A control made from a copy of `p` where `built` holds, else left empty; finished either way.
  template <class C, class P>
  static C* Made(P p, bool built, int id, int userValue) {
    auto* c = new C();
    if (built) c->Create(&p, id, userValue);
    return Finish(c);
  }
  int X(int x) const { return x + m_iOriginX; }
  int Y(int y) const { return y + m_iOriginY; }
};
