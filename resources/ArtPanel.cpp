// The art of the main window and its dialogs: the panel and page backgrounds, the panel's switches and LEDs,
// the controller keyboard and wheel, the tab strips of every mode and dialog, and the small switches the
// pages and browsers share. Everything follows PanelStyle.h.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

// ---- backgrounds ------------------------------------------------------------------------------------------

enum Background { kPanelBase, kMainPage, kEasyPage, kSubPage, kContainer, kBrowserLarge, kBrowserSmall, kRedBrowser,
                  kParamBrowser, kBox };

void PanelFill(cairo_t* cr, const ArtImage& im, Rgb top, Rgb bottom) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, im.height * im.frames);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_rectangle(cr, 0, 0, im.width, im.height);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// The panel: the LCD window, the realtime-knob and mode-switch groups, the tab area and the controller row.
// Positions follow the controls the main window places on it.
void DrawPanelBase(cairo_t* cr, const ArtImage& im) {
  PanelFill(cr, im, FromHex(0x32353C), kPanel);
  RecessedField(cr, 340, 20, 230, 56, kBoxRadius, kPanelDeep);  // around the LCD
  RecessedField(cr, 344, 24, 222, 48, kFieldRadius, kLcd);
  RaisedBox(cr, 8, 16, 228, 70, kBoxRadius, kPanelRaised);  // realtime knobs with their set switches
  RaisedBox(cr, 242, 20, 92, 68, kBoxRadius, kPanelRaised);  // global, arpeggiator, drum track, browse, utility
  RaisedBox(cr, 592, 20, 92, 68, kBoxRadius, kPanelRaised);  // modes, each switch's name at its right
  const char* const modes[] = {"COMBI", "PROG", "MULTI"};
  for (int i = 0; i < 3; ++i) Text(cr, 636, 37 + i * 21, modes[i], 9, kTextOnPanel, true);
  RaisedBox(cr, 692, 20, 110, 68, kBoxRadius, kPanelRaised);  // tempo: its name, LED and knob
  Text(cr, 702, 37, "TEMPO", 9, kTextOnPanel, true);
  RecessedField(cr, 3, 123, im.width - 6, 405, kFieldRadius, kPanelDeep);  // under the pages
  RaisedBox(cr, 0, 526, im.width, im.height - 526, 0, FromHex(0x202227));  // controller row
}

void DrawBackground(cairo_t* cr, const ArtImage& im, int) {
  switch (im.arg) {
    case kPanelBase: DrawPanelBase(cr, im); return;
    case kMainPage:
    case kEasyPage:  // what the easy pages' boxes leave open is the page's surface: a recess there read as a panel
      PanelFill(cr, im, kPanelRaised, kPanel);
      return;
    case kSubPage:
      SetColour(cr, kPanelRaised);
      cairo_paint(cr);
      return;
    case kContainer:  // open at the right and bottom: a part of any size shows a clean top-left frame
      SetColour(cr, kPanelRaised);
      cairo_paint(cr);
      cairo_rectangle(cr, 0, 0, im.width, 1);
      cairo_rectangle(cr, 0, 0, 1, im.height);
      SetColour(cr, kHighlight);
      cairo_fill(cr);
      return;
    case kBox:  // inside as the sub-page, which the controls on it draw their backs from
      SetColour(cr, kPanelRaised);
      cairo_paint(cr);
      RecessedField(cr, 0.5, 0.5, im.width - 1, im.height - 1, kBoxRadius, kPanelRaised);
      return;
    default: {  // browser pages: a dark page framed in the scheme's colour
      const Rgb scheme = im.arg == kRedBrowser ? kSchemeRed : im.arg == kParamBrowser ? kSchemeGreen : kSchemeBlue;
      SetColour(cr, kPanelDeep);
      cairo_paint(cr);
      RoundedRect(cr, 0.5, 0.5, im.width - 1, im.height - 1, kBoxRadius);
      SetColour(cr, scheme, 0.8);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
}

// ---- switches and LEDs ------------------------------------------------------------------------------------

// A push button of the panel: frame 0 off, frame 1 on (lit amber LED at the left, pressed body).
void DrawPanelButton(cairo_t* cr, const ArtImage& im, int frame) {
  const bool on = frame == 1;
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised, on);
  const double r = std::min(im.height, 12) / 4.0;
  cairo_arc(cr, 3 + r + 1, im.height / 2.0 + (on ? 0.5 : 0), r, 0, 2 * M_PI);
  SetColour(cr, on ? kAccent : kAccentDim);
  cairo_fill(cr);
}

// A labelled panel button: no LED, the label lights amber when on. The label is the image's arg in the table.
const char* const kButtonLabels[] = {"TONE",  "USER",  "ARP", "UTIL",  "BROWSE", "OK",
                                     "Cancel", "ON",   "WRITE", "GLOBAL", "DRUM"};
void DrawLabelledButton(cairo_t* cr, const ArtImage& im, int frame) {
  const bool on = frame == 1;
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised, on);
  const double size = std::min(im.height >= 18 ? 8.0 : 7.0, im.height - 4.0);
  // A long label ("BROWSE" in 40 pixels) is set narrower, at its height, to keep clear of the outline and bevel.
  CentredTextWithin(cr, im.width / 2.0, im.height / 2.0 + size / 2 - 0.5 + (on ? 1 : 0), kButtonLabels[im.arg], size,
                    on ? kAccent : kTextOnPanel, true, im.width - 6);
}

// The browsers' blue switches: dark boxes outlined in the scheme colour that fill with it when on; a labelled one
// fills with a deep shade of it, its label light on both (the scheme colours stand near 3:1 against light words).
// arg: the label (below 16, -1 none) plus 16 for the red and 32 for the parameter browsers' scheme.
void DrawBlueSwitch(cairo_t* cr, const ArtImage& im, int frame) {
  const int label = im.arg < 0 ? -1 : im.arg % 16;
  const Rgb scheme = im.arg >= 32 ? kSchemeGreen : im.arg >= 16 ? kSchemeRed : kSchemeBlue;
  const Rgb deep{scheme.r * 0.55, scheme.g * 0.55, scheme.b * 0.55};
  // Unlabelled ones carry a text of their own control's, dark on the scheme colour.
  OutlinedBox(cr, im.width, im.height, frame == 1 ? (label >= 0 ? deep : scheme) : kPanelRaised, scheme);
  if (label >= 0) CentredText(cr, im.width / 2.0, im.height / 2.0 + 3.5, kButtonLabels[label], 10, kTextOnPanel, true);
}

// The about box's picture: a framed plate with the product's name; the version lines are drawn over it.
void DrawAbout(cairo_t* cr, const ArtImage& im, int) {
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised);
  CentredText(cr, im.width / 2.0, 130, "ZEMRA", 40, kAccentText, true);
  CentredText(cr, im.width / 2.0, 165, "Plug-In Editor", 15, kTextOnPanel, true);
}

void DrawArrowSwitch(cairo_t* cr, const ArtImage& im, int) {
  RaisedBox(cr, 0, 0, im.width, im.height, 2, kPanelRaised);
  Arrow(cr, im.width / 2.0, im.height / 2.0, 7, im.arg, kTextOnPanel);
}

void DrawCheckBox(cairo_t* cr, const ArtImage& im, int frame) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  if (frame == 1) {
    cairo_move_to(cr, 3, im.height / 2.0);
    cairo_line_to(cr, im.width / 2.5, im.height - 3.5);
    cairo_line_to(cr, im.width - 3, 3);
    cairo_set_line_width(cr, 2);
    SetColour(cr, kTextOnField);
    cairo_stroke(cr);
  }
}

void DrawLed(cairo_t* cr, const ArtImage& im, int frame) {
  const double c = im.width / 2.0;
  cairo_arc(cr, c, c, c - 0.5, 0, 2 * M_PI);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  cairo_arc(cr, c, c, c - 1.5, 0, 2 * M_PI);
  SetColour(cr, frame == 1 ? kAccent : kAccentDim);
  cairo_fill(cr);
}

// The realtime knobs' label plate; the knob sets write the text.
void DrawLabelPlate(cairo_t* cr, const ArtImage& im, int) {
  RoundedRect(cr, 0, 0, im.width, im.height, kFieldRadius);
  SetColour(cr, kPanelDeep);
  cairo_fill(cr);
}

// The maker's plate: frame 1 (connected) lights the name.
void DrawLogo(cairo_t* cr, const ArtImage& im, int frame) {
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised);
  CentredText(cr, im.width / 2.0, im.height / 2.0 + 4.5, "ZEMRA", 12, frame == 1 ? kAccentText : kTextDim, true);
}

// The application's icon, which the window manager shows for the editor's windows: a raised panel with an
// amber envelope in its display and a few keys below, readable down to 16 pixels.
void DrawAppIcon(cairo_t* cr, const ArtImage& im, int) {
  const double w = im.width, h = im.height;
  RoundedRect(cr, 1, 1, w - 2, h - 2, w / 6);
  SetColour(cr, kPanelRaised);
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 2);
  SetColour(cr, kShadow);
  cairo_stroke(cr);
  RecessedField(cr, w * 0.12, h * 0.12, w * 0.76, h * 0.42, 3, kPanelDeep);
  // Attack, decay, sustain, release.
  const double left = w * 0.18, right = w * 0.82, top = h * 0.19, bottom = h * 0.47;
  cairo_move_to(cr, left, bottom);
  cairo_line_to(cr, left + (right - left) * 0.22, top);
  cairo_line_to(cr, left + (right - left) * 0.45, top + (bottom - top) * 0.45);
  cairo_line_to(cr, left + (right - left) * 0.75, top + (bottom - top) * 0.45);
  cairo_line_to(cr, right, bottom);
  cairo_set_line_width(cr, w / 16);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  SetColour(cr, kAccent);
  cairo_stroke(cr);
  const int keys = 5;
  const double keyTop = h * 0.62, keyBottom = h * 0.88, keyLeft = w * 0.12, keyWidth = w * 0.76 / keys;
  for (int k = 0; k < keys; ++k) {
    cairo_rectangle(cr, keyLeft + k * keyWidth + 0.5, keyTop, keyWidth - 1.5, keyBottom - keyTop);
    SetColour(cr, FromHex(0xF2F2EE));
    cairo_fill(cr);
  }
  for (int k : {1, 2, 4}) {
    cairo_rectangle(cr, keyLeft + k * keyWidth - keyWidth * 0.3, keyTop, keyWidth * 0.55, (keyBottom - keyTop) * 0.6);
    SetColour(cr, FromHex(0x141518));
    cairo_fill(cr);
  }
}

// Previous (x 0) and next (x 24) page switches of a paged tab strip.
void DrawTabPageSwitches(cairo_t* cr, const ArtImage&, int) {
  for (int i = 0; i < 2; ++i) {
    RaisedBox(cr, i * 24 + 1, 1, 22, 22, kBoxRadius, kPanelRaised);
    Arrow(cr, i * 24 + 12, 12, 9, i == 0 ? 3 : 1, kTextOnPanel);
  }
}

// ---- keyboard and wheel -----------------------------------------------------------------------------------

constexpr int kWhiteKeys = 52, kWhiteWidth = 13, kBlackWidth = 8, kBlackRows = 47;

// Frame f shows the even white keys down when bit 2 is set, the odd ones with bit 1 and the black keys with
// bit 4: within a segment these are distinct keys, so the keyboard copies each segment from its state's frame.
void DrawKeyboard(cairo_t* cr, const ArtImage& im, int frame) {
  SetColour(cr, kShadow);
  cairo_paint(cr);
  for (int w = 0; w < kWhiteKeys; ++w) {
    const bool down = frame & (w % 2 == 0 ? 2 : 1);
    RoundedRect(cr, w * kWhiteWidth, 0, kWhiteWidth - 1, im.height - 1, 2);
    SetColour(cr, down ? FromHex(0xF6C98A) : FromHex(0xF2F2EE));
    cairo_fill(cr);
    cairo_rectangle(cr, w * kWhiteWidth, im.height - (down ? 2 : 4), kWhiteWidth - 1, down ? 1 : 3);
    SetColour(cr, kFieldShade);
    cairo_fill(cr);
  }
  auto black = [&](int x) {
    const bool down = frame & 4;
    RoundedRect(cr, x, 0, kBlackWidth, kBlackRows, 1.5);
    SetColour(cr, down ? kAccentDim : FromHex(0x141518));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1.5, 1, kBlackWidth - 3, kBlackRows - (down ? 3 : 6));
    SetColour(cr, down ? kAccent : FromHex(0x34373D), down ? 0.7 : 1.0);
    cairo_fill(cr);
  };
  black(11);
  for (int o = 0; o < 7; ++o)
    for (int d : {8, 23, 46, 61, 76}) black(26 + 91 * o + d);
}

// The 128 notes spread over the image's width, as the zone bars above it count them.
void DrawKeyRange(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kShadow);
  cairo_paint(cr);
  const double key = im.width / 128.0;
  const auto isBlack = [](int n) { const int k = n % 12; return k == 1 || k == 3 || k == 6 || k == 8 || k == 10; };
  for (int n = 0; n < 128; ++n) {
    if (isBlack(n)) continue;
    const double from = n * key - (n > 0 && isBlack(n - 1) ? key / 2 : 0);
    const double to = (n + 1) * key + (n < 127 && isBlack(n + 1) ? key / 2 : 0);
    cairo_rectangle(cr, from + 0.5, 0, to - from - 1, im.height - 1);
    SetColour(cr, n % 12 == 0 ? FromHex(0xF6E3C4) : FromHex(0xF2F2EE));
    cairo_fill(cr);
  }
  for (int n = 0; n < 128; ++n) {
    if (!isBlack(n)) continue;
    cairo_rectangle(cr, n * key, 0, key, im.height * 0.6);
    SetColour(cr, FromHex(0x141518));
    cairo_fill(cr);
  }
}

// Velocities 1 to 127 as a ramp with a tick every 16.
void DrawVelocityScale(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kPanelDeep);
  cairo_move_to(cr, 2, im.height - 2);
  cairo_line_to(cr, im.width - 2, 2);
  cairo_line_to(cr, im.width - 2, im.height - 2);
  cairo_close_path(cr);
  SetColour(cr, kAccentDim);
  cairo_fill(cr);
  for (int v = 16; v < 128; v += 16) {
    cairo_rectangle(cr, std::floor(v * im.width / 128.0), im.height - 4, 1, 3);
    SetColour(cr, kTextOnPanel);
    cairo_fill(cr);
  }
}

// The wheel turning through its frames: ribs that run past, lit at the centre.
void DrawWheel(cairo_t* cr, const ArtImage& im, int frame) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kPanelDeep);
  const double top = 3, bottom = im.height - 3, span = bottom - top;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.12, 0.13, 0.15);
  cairo_pattern_add_color_stop_rgb(g, 0.5, 0.35, 0.37, 0.42);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.12, 0.13, 0.15);
  cairo_rectangle(cr, 3, top, im.width - 6, span);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
  // Frame 0 is the lowest value; the ribs move up as the value grows.
  const double shift = std::fmod((im.frames - 1 - frame) * 0.75, 6.0);
  for (double y = top + shift; y < bottom; y += 6) {
    cairo_rectangle(cr, 4, std::floor(y), im.width - 8, 1);
    SetColour(cr, kShadow, 0.6);
    cairo_fill(cr);
  }
  const double mark = top + span * (1.0 - double(frame) / (im.frames - 1));
  cairo_rectangle(cr, 4, std::round(mark) - 1, im.width - 8, 2);
  SetColour(cr, kAccent);
  cairo_fill(cr);
}

// ---- tab strips -------------------------------------------------------------------------------------------

struct TabStrip {
  const char* name;
  int tabWidth, tabHeight, gap, firstExtra, lastExtra;
  std::initializer_list<const char*> labels;  // empty strings for single-tab strips, which show page names
};
// The mode strips' geometry is the main window's (76 x 33, gap 5, extras 2 and 9); the dialogs' (gap 2,
// extras 2 and 5) hold one page each.
const TabStrip kTabStrips[] = {
    {"Tab_Prog_Main", 76, 33, 5, 2, 9,
     {"Play", "Basic", "Pitch", "Filter", "Amp", "LFOs", "AMS/Mix", "Insert FX", "Master FX"}},
    {"Tab_Prog_EasyEdit", 76, 33, 5, 2, 9, {"Easy Play", "Easy Edit"}},
    {"Tab_Combi_Main", 76, 33, 5, 2, 9,
     {"Play", "EQ", "Arp", "Common", "Timbres", "Key/Vel", "Insert FX", "Master FX"}},
    {"Tab_Seq_Main", 76, 33, 5, 2, 9, {"Play", "EQ", "Arp", "Common", "Tracks", "Key/Vel", "Insert FX", "Master FX"}},
    {"Tab_Global_Main", 76, 33, 5, 2, 9, {"Setup", "System", "Scale", "Category", "Drum Kit", "Arp Pat"}},
    {"Tab_RedBrowser", 154, 31, 2, 2, 5, {""}},
    {"Tab_ParamBrowser", 154, 31, 2, 2, 5, {""}},
    {"Tab_BlueBrowser", 154, 31, 2, 2, 5, {""}},
    {"Tab_BlueBrowser_Browser", 76, 31, 2, 2, 5, {""}},
    // The edit pages' sub-level strips: tabs 76 x 34 with a gap of 5 and extras 2 and 4, one per sub-page.
    {"Tab_Low_Prog_Play", 76, 34, 5, 2, 4, {"Main", "Arp", "Tone Adj"}},
    {"Tab_Low_Prog_Basic", 76, 34, 5, 2, 4, {"Basic", "Note On", "SW/Knob", "Arp", "Drum Trk"}},
    {"Tab_Low_Prog_Pitch", 76, 34, 5, 2, 4, {"OSC1", "Pitch 1", "OSC2", "Pitch 2", "Pitch EG"}},
    {"Tab_Low_Prog_Filter", 76, 34, 5, 2, 4,
     {"F1 Basic", "F1 Mod", "F1 LFO", "F1 EG", "F2 Basic", "F2 Mod", "F2 LFO", "F2 EG"}},
    {"Tab_Low_Prog_Amp", 76, 34, 5, 2, 4, {"Amp1", "Amp1 Mod", "Amp1 EG", "Amp2", "Amp2 Mod", "Amp2 EG", "EQ"}},
    {"Tab_Low_Prog_LFOs", 76, 34, 5, 2, 4, {"OSC1 LFO1", "OSC1 LFO2", "OSC2 LFO1", "OSC2 LFO2", "Common"}},
    {"Tab_Low_Prog_AMS", 76, 34, 5, 2, 4, {"OSC1 AMS", "OSC2 AMS", "Key Track"}},
    {"Tab_Low_Prog_HiLvlEdit", 76, 34, 5, 2, 4, {"Edit 1", "Edit 2", "Edit 3", "Edit 4"}},
    {"Tab_Low_InsertFX", 76, 34, 5, 2, 4, {"Routing", "Setup", "IFX1", "IFX2", "IFX3", "IFX4", "IFX5"}},
    {"Tab_Low_MasterFX", 76, 34, 5, 2, 4, {"Chain", "MFX1", "MFX2", "TFX", "FX LFO"}},
    {"Tab_Low_Combi_Play", 76, 34, 5, 2, 4, {"Mixer", "Arp", "Tone Adj"}},
    {"Tab_Low_Seq_Play", 76, 34, 5, 2, 4, {"Mixer", "Arp", "Tone Adj"}},
    {"Tab_Low_Combi_TimbreParam", 76, 34, 5, 2, 4, {"MIDI/OSC", "Pitch", "Filter 1", "Filter 2"}},
    {"Tab_Low_Combi_ARP", 76, 34, 5, 2, 4, {"Arp A", "Arp B"}},
    {"Tab_Low_Global_DrumKit", 76, 34, 5, 2, 4, {"Sample", "Param", "Drive/EQ", "Mixer"}},
};

int StripWidth(const TabStrip& s) {
  const int n = int(s.labels.size());
  return s.firstExtra + n * s.tabWidth + (n - 1) * s.gap + s.lastExtra;
}

// Two rows of the same tabs: the active look at y 0, the inactive look at y = tab height. Each tab's area runs
// from its pitch to the next; the gap between tabs is panel.
void DrawTabStrip(cairo_t* cr, const ArtImage& im, int) {
  const TabStrip& s = kTabStrips[im.arg];
  const int n = int(s.labels.size());
  SetColour(cr, kPanel);
  cairo_paint(cr);
  for (int row = 0; row < 2; ++row) {
    const bool active = row == 0;
    const double top = row * s.tabHeight;
    int i = 0;
    for (const char* label : s.labels) {
      const double x = i == 0 ? 0 : s.firstExtra + i * (s.tabWidth + s.gap);
      const double w = s.tabWidth + (i == 0 ? s.firstExtra : 0) + (i == n - 1 ? s.lastExtra - 1 : 0);
      // A tab: rounded at the top, open at the bottom where it joins its page when active.
      cairo_save(cr);
      cairo_rectangle(cr, x, top, w, s.tabHeight);
      cairo_clip(cr);
      RaisedBox(cr, x, top + (active ? 2 : 5), w, s.tabHeight + 4, kBoxRadius, active ? kPanelRaised : kPanelDeep);
      if (active) {
        cairo_rectangle(cr, x + 4, top + 3, w - 8, 2);
        SetColour(cr, kAccent);
        cairo_fill(cr);
      }
      cairo_restore(cr);
      if (*label)
        CentredText(cr, x + w / 2.0, top + s.tabHeight / 2.0 + (active ? 6 : 7.5), label, 10,
                    active ? kTextOnPanel : kTextDim, true);
      ++i;
    }
    if (!active) {  // the inactive row's bottom line, which the active tab's page joins
      cairo_rectangle(cr, 0, top + s.tabHeight - 1, im.width, 1);
      SetColour(cr, kHighlight);
      cairo_fill(cr);
    }
  }
}

}  // namespace

void AddPanelArt(std::vector<ArtImage>& table) {
  struct Back {
    const char* name;
    int width, height, kind;
  };
  // The panel fills the editor window; pages sit under the mode strips at (3, 123) down to the keyboard row.
  const Back backs[] = {
      {"Background_Base", 810, 600, kPanelBase},           {"Background_MainTab_Large", 804, 403, kMainPage},
      {"Background_EasyEdit", 804, 403, kEasyPage},        {"Background_SubTab", 790, 236, kSubPage},
      {"Background_SubTab_Small", 790, 230, kSubPage},      {"Background_SubTab_Middle", 790, 300, kSubPage},
      {"Background_BlueBrowser_Large", 802, 414, kBrowserLarge}, {"Background_BlueBrowser_Small", 232, 414, kBrowserSmall},
      {"Background_RedBrowser", 232, 414, kRedBrowser},    {"Background_ParamBrowser", 232, 414, kParamBrowser},
  };
  for (const Back& b : backs) table.push_back({b.name, b.width, b.height, 1, DrawBackground, b.kind});

  // Group panels. The wide ones are shown in part (their top-left corner at the group's size), so they carry
  // their frame at the top and left edges only; the sub-group boxes of the forms are drawn whole.
  const Back panels[] = {
      {"Container_Base", 798, 236, kContainer},          {"Container_Horizontal_1", 798, 20, kContainer},
      // The sub-pages' boxes, and what controls on a sub-page draw their backs from at their own place: larger
      // than any sub-page, so that no control there meets its right or bottom edge.
      {"Container_SubTab_Base", 800, 310, kBox},
      {"Container_Horizontal_Sub1", 260, 72, kBox},  {"Container_Horizontal_Sub2", 272, 222, kBox},
      {"Container_Horizontal_Sub4", 260, 72, kBox},
      // A macro knob's panel on the easy play page: four fill the page, two by two.
      {"Container_Flavor", 332, 186, kBox},
      // The combination and multi pages' groups.
      {"Container_HorizontalBar", 798, 18, kContainer},  {"Container_KeyZone_Timbre", 44, 22, kBox},
      {"Container_EQ_Timbre", 45, 395, kBox},            {"Container_ProgPlay_Overview_ARP", 147, 58, kBox},
  };
  for (const Back& b : panels) table.push_back({b.name, b.width, b.height, 1, DrawBackground, b.kind});

  table.push_back({"Switch_ModeSelect", 30, 18, 2, DrawPanelButton, 0});
  table.push_back({"Switch_Select_TONE", 30, 12, 2, DrawLabelledButton, 0});
  table.push_back({"Switch_Select_USER", 30, 12, 2, DrawLabelledButton, 1});
  table.push_back({"Switch_Select_ARP", 30, 12, 2, DrawLabelledButton, 2});
  table.push_back({"Switch_Utility", 40, 18, 2, DrawLabelledButton, 3});
  table.push_back({"Switch_Browse", 40, 18, 2, DrawLabelledButton, 4});
  table.push_back({"Switch_Arp", 40, 18, 2, DrawLabelledButton, 2});
  table.push_back({"Switch_DrumTrack", 40, 18, 2, DrawLabelledButton, 10});
  table.push_back({"Switch_Global", 40, 18, 2, DrawLabelledButton, 9});
  table.push_back({"Switch_ON_L", 30, 13, 2, DrawLabelledButton, 7});
  table.push_back({"EasyEditWriteButton", 90, 22, 2, DrawLabelledButton, 8});
  table.push_back({"Switch_Arrow_Up", 14, 12, 1, DrawArrowSwitch, 0});
  table.push_back({"Switch_Arrow_Down", 14, 12, 1, DrawArrowSwitch, 2});
  table.push_back({"Switch_CheckBox", 13, 13, 2, DrawCheckBox, 0});
  table.push_back({"Switch_CheckBox_Medium", 12, 12, 2, DrawCheckBox, 0});
  table.push_back({"Image_Keyboard_Big", 736, 28, 1, DrawKeyRange, 0});
  table.push_back({"Image_VelocityScale", 736, 18, 1, DrawVelocityScale, 0});
  table.push_back({"Image_VelocityScale_mini", 527, 12, 1, DrawVelocityScale, 0});
  table.push_back({"Switch_TabSw", 48, 24, 1, DrawTabPageSwitches, 0});
  table.push_back({"Switch_Blue_106X17", 106, 17, 2, DrawBlueSwitch, -1});
  table.push_back({"Switch_Blue_52X17", 52, 17, 2, DrawBlueSwitch, -1});
  table.push_back({"Switch_Blue_OK", 80, 20, 2, DrawBlueSwitch, 5});
  table.push_back({"Switch_Blue_Cancel", 80, 20, 2, DrawBlueSwitch, 6});
  table.push_back({"Switch_Red_OK", 80, 20, 2, DrawBlueSwitch, 16 + 5});
  table.push_back({"Switch_Red_Cancel", 80, 20, 2, DrawBlueSwitch, 16 + 6});
  table.push_back({"Switch_Param_OK", 80, 20, 2, DrawBlueSwitch, 32 + 5});
  table.push_back({"Switch_Param_Cancel", 80, 20, 2, DrawBlueSwitch, 32 + 6});
  table.push_back({"Image_About", 420, 360, 1, DrawAbout, 0});
  table.push_back({"Image_Tempo_LED", 8, 8, 2, DrawLed, 0});
  table.push_back({"Image_Logo_VAEL", 64, 24, 2, DrawLogo, 0});
  table.push_back({"Image_AppIcon", 64, 64, 1, DrawAppIcon, 0});
  table.push_back({"TextSwitch_RTC", 44, 19, 1, DrawLabelPlate, 0});  // two lines of a long name
  table.push_back({"ControllerKeyboard", kWhiteKeys * kWhiteWidth, 70, 8, DrawKeyboard, 0});
  table.push_back({"ControllerWheel", 20, 64, 128, DrawWheel, 0});
  for (int i = 0; i < int(std::size(kTabStrips)); ++i)
    table.push_back({kTabStrips[i].name, StripWidth(kTabStrips[i]), 2 * kTabStrips[i].tabHeight, 1, DrawTabStrip, i});
}
