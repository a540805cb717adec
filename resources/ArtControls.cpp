// The art of the editor's controls: knobs, sliders, value bars, scroll-bar switches, MIDI indicators, edit
// and dropdown frames, selector frames and the oscillator pictures. Everything follows PanelStyle.h.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <string>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

// Names built from a rule live as long as the table's users.
const char* Intern(const std::string& name) {
  static std::deque<std::string> names;
  return names.emplace_back(name).c_str();
}

// The knob's angles: the minimum at the lower left, the maximum at the lower right, clockwise through
// the top (radians counter-clockwise with y up, as the controls compute them).
constexpr double kKnobStart = 3.9880764;
constexpr double kKnobEnd = -0.82030463;
// Cairo's angles run clockwise with y down.
double CairoAngle(double a) { return -a; }

void Annulus(cairo_t* cr, double cx, double cy, double r0, double r1, double from, double to) {
  cairo_new_path(cr);
  cairo_arc(cr, cx, cy, r1, CairoAngle(from), CairoAngle(to));
  cairo_arc_negative(cr, cx, cy, r0, CairoAngle(to), CairoAngle(from));
  cairo_close_path(cr);
}

// A disc lit from above (`top` to `bottom` colour) on its shadow, `drop` pixels lower.
void RaisedDisc(cairo_t* cr, double c, double r, Rgb top, Rgb bottom, double drop) {
  cairo_arc(cr, c, c + drop, r + 1, 0, 2 * M_PI);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, c - r, 0, c + r);
  cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// ---- knobs ------------------------------------------------------------------------------------------------

// The lit ring over the knob's sweep; the knob clears what lies outside its value.
// The ring is thin so the cap inside it holds a signed value with a decimal ("-17.5") and a margin.
void DrawKnobMeter(cairo_t* cr, const ArtImage& im, int) {
  const double c = im.width / 2.0;
  Annulus(cr, c, c, c - 4.0, c - 1.0, kKnobStart, kKnobEnd);
  SetColour(cr, kAccent);
  cairo_fill(cr);
  Annulus(cr, c, c, c - 2.5, c - 1.0, kKnobStart, kKnobEnd);
  SetColour(cr, {1.0, 0.85, 0.55}, 0.45);
  cairo_fill(cr);
}

// The unlit ring over the knob's sweep, and the light cap the value is read from.
void DrawKnobMeterBack(cairo_t* cr, const ArtImage& im, int) {
  const double c = im.width / 2.0;
  Annulus(cr, c, c, c - 5.0, c, kKnobStart + 0.03, kKnobEnd - 0.03);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  Annulus(cr, c, c, c - 4.0, c - 1.0, kKnobStart, kKnobEnd);
  SetColour(cr, kAccentDim);
  cairo_fill(cr);
  // The cap: a raised light disc.
  RaisedDisc(cr, c, c - 5.5, {0.95, 0.96, 0.94}, kFieldShade, 0.5);
}

// A raised panel knob with a pointer, frame f of the strip at the fraction f / (frames - 1).
void DrawRealTimeKnob(cairo_t* cr, const ArtImage& im, int frame) {
  const double c = im.width / 2.0;
  const double t = im.frames > 1 ? double(frame) / (im.frames - 1) : 0.0;
  const double angle = kKnobStart + (kKnobEnd - kKnobStart) * t;
  Annulus(cr, c, c, c - 4, c - 1, kKnobStart, kKnobEnd);
  SetColour(cr, kAccentDim);
  cairo_fill(cr);
  if (t > 0) {
    Annulus(cr, c, c, c - 4, c - 1, kKnobStart, angle);
    SetColour(cr, kAccent);
    cairo_fill(cr);
  }
  RaisedDisc(cr, c, c - 6, kHighlight, {kPanelRaised.r * 0.8, kPanelRaised.g * 0.8, kPanelRaised.b * 0.8}, 1);
  cairo_set_line_width(cr, 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, c + std::cos(angle) * 4, c - std::sin(angle) * 4);
  cairo_line_to(cr, c + std::cos(angle) * (c - 8), c - std::sin(angle) * (c - 8));
  SetColour(cr, kTextOnPanel);
  cairo_stroke(cr);
}

// ---- sliders and bars -------------------------------------------------------------------------------------

constexpr int kSliderLeft = 14, kSliderRight = 20;  // the slider's margins

void DrawSliderBack(cairo_t* cr, const ArtImage& im, int) {
  const double l = kSliderLeft - 3, r = im.width - kSliderRight + 3, cy = im.height / 2.0;
  RecessedField(cr, l, cy - 2.5, r - l, 5, 2, kPanelDeep);
  const double mid = std::round((kSliderLeft + im.width - kSliderRight) / 2.0) + 0.5;
  cairo_move_to(cr, mid, 1);
  cairo_line_to(cr, mid, 3);
  cairo_move_to(cr, mid, im.height - 3);
  cairo_line_to(cr, mid, im.height - 1);
  cairo_set_line_width(cr, 1);
  SetColour(cr, kHighlight);
  cairo_stroke(cr);
}

// Frames 1 to frames - 1 run the thumb from the left end to the right end (the bipolar slider asks for
// frames 1 to frames - 1, with the middle one at its centre); frame 0 shows the left end too. The lit
// fill runs from the centre to the thumb.
void DrawSliderFrame(cairo_t* cr, const ArtImage& im, int frame) {
  const double t = std::clamp(double(frame - 1) / (im.frames - 2), 0.0, 1.0);
  const double l = kSliderLeft, r = im.width - kSliderRight, cy = im.height / 2.0;
  const double x = std::round(l + (r - l) * t), mid = std::round((l + r) / 2);
  cairo_rectangle(cr, std::min(x, mid), cy - 1.5, std::abs(x - mid) + 1, 3);
  SetColour(cr, kAccent);
  cairo_fill(cr);
  RaisedBox(cr, x - 3, 1, 7, im.height - 2, 2, kPanelRaised);
  cairo_rectangle(cr, x, 3, 1, im.height - 6);
  SetColour(cr, kAccent);
  cairo_fill(cr);
}

void DrawRedArrow(cairo_t* cr, const ArtImage& im, int) { Arrow(cr, im.width / 2.0, im.height / 2.0 + 0.5, im.width, 0, kSchemeRed); }

void DrawTrack(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, std::min(2, im.height / 2), kPanelDeep);
}

// Value-bar backs: a track well for the bar at x 2 and, for those with a display, a light field at its x.
struct ValueBarBack {
  const char* name;
  int width, height, barWidth, displayX;
};
constexpr ValueBarBack kValueBarBacks[] = {
    {"HorizontalValueBarBack_96X13_4C", 96, 13, 63, 71},   {"HorizontalValueBarBack_88X13_5C", 88, 13, 47, 55},
    {"HorizontalValueBarBack_154X13_4C", 154, 13, 121, 129}, {"HorizontalValueBarBack_146X13_5C", 146, 13, 105, 113},
    {"HorizontalValueBarBack_103X13", 103, 13, 63, 71},    {"HorizontalValueBarBack_67X13_0C", 67, 13, 63, 0},
    {"HorizontalValueBarBack_30X10_0C", 30, 10, 26, 0},    {"HorizontalValueBarBack_39X4_0C", 39, 4, 35, 0},
    {"HorizontalValueBarBack_39X6_0C", 39, 6, 35, 0},      {"HorizontalValueBarBack_68X13_4C", 68, 13, 35, 43},
    {"HorizontalValueBarBack_51X13_0C", 51, 13, 47, 0},    {"HorizontalValueBarBack_65X13_5C", 65, 13, 24, 32},
};

void DrawValueBarBack(cairo_t* cr, const ArtImage& im, int) {
  const ValueBarBack& b = kValueBarBacks[im.arg];
  const double radius = im.height >= 8 ? 2 : 1;
  RecessedField(cr, 0, 0, b.barWidth + 4, im.height, radius, kPanelDeep);
  if (b.displayX) RecessedField(cr, b.displayX - 3, 0, im.width - b.displayX + 3, im.height, radius, kField);
}

void DrawValueBar(cairo_t* cr, const ArtImage& im, int) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, im.height);
  cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.78, 0.45);
  cairo_pattern_add_color_stop_rgb(g, 1, kAccent.r * 0.85, kAccent.g * 0.85, kAccent.b * 0.85);
  cairo_rectangle(cr, 0, 0, im.width, im.height);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// "Random": the bar's colour in diagonal stripes.
void DrawValueBarRandom(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kAccentDim);
  cairo_paint(cr);
  for (int x = -im.height; x < im.width; x += 6) {
    cairo_move_to(cr, x, im.height);
    cairo_line_to(cr, x + im.height, 0);
    cairo_line_to(cr, x + im.height + 3, 0);
    cairo_line_to(cr, x + 3, im.height);
    cairo_close_path(cr);
  }
  SetColour(cr, kAccent);
  cairo_fill(cr);
}

// ---- scroll-bar switches and indicators -------------------------------------------------------------------

struct ScrollSwitches {
  const char* name;
  Rgb scheme;
  bool vertical;
};
const ScrollSwitches kScrollSwitches[] = {
    {"Scrollbar_Blue_Horizontal_IncDec", kSchemeBlue, false},
    {"Scrollbar_Blue_Vertical_IncDec", kSchemeBlue, true},
    {"Scrollbar_Red_Vertical_IncDec", kSchemeRed, true},
    {"Scrollbar_Param_Vertical_IncDec", kSchemeGreen, true},
};

// Frames: decrement, decrement pressed, increment, increment pressed.
void DrawScrollSwitch(cairo_t* cr, const ArtImage& im, int frame) {
  const ScrollSwitches& s = kScrollSwitches[im.arg];
  const bool pressed = frame % 2 == 1, increment = frame >= 2;
  RaisedBox(cr, 0, 0, im.width, im.height, 2, pressed ? s.scheme : kPanelRaised, pressed);
  const int direction = s.vertical ? (increment ? 2 : 0) : (increment ? 1 : 3);
  Arrow(cr, im.width / 2.0, im.height / 2.0 + (pressed ? 1 : 0), 7, direction, pressed ? kTextOnPanel : s.scheme);
}

// MIDI activity: frame 0 at rest, 1 to 4 ever brighter, 5 the disabled look; the port number beside it.
void DrawMidiIndicator(cairo_t* cr, const ArtImage& im, int frame) {
  const int port = im.arg % 100;
  const bool small = im.arg >= 100;
  const double r = small ? 3 : 4, cx = r + 2, cy = im.height / 2.0;
  RecessedField(cr, 0, 0, im.width, im.height, 2, kPanelDeep);
  char number[4];
  std::snprintf(number, sizeof number, "%02d", port);
  if (small) {  // a track number in a cell that lights up
    if (frame >= 1 && frame <= 4) {
      cairo_rectangle(cr, 1, 1, im.width - 2, im.height - 2);
      SetColour(cr, kAccent, 0.25 + 0.75 * frame / 4.0);
      cairo_fill(cr);
    }
    CentredText(cr, im.width / 2.0, cy + 3, number, 8, frame == 5 ? kHighlight : kTextOnPanel, false);
    return;
  }
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  SetColour(cr, kShadow);
  cairo_fill(cr);
  if (frame >= 1 && frame <= 4) {
    const double level = frame / 4.0;
    cairo_arc(cr, cx, cy, r + 1.5, 0, 2 * M_PI);
    SetColour(cr, kAccent, 0.35 * level);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    SetColour(cr, {kAccentDim.r + (kAccent.r - kAccentDim.r) * level, kAccentDim.g + (kAccent.g - kAccentDim.g) * level,
                   kAccentDim.b + (kAccent.b - kAccentDim.b) * level});
  } else {
    cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
    SetColour(cr, frame == 5 ? kPanel : kAccentDim);
  }
  cairo_fill(cr);
  const Rgb text = frame == 5 ? kHighlight : kTextOnPanel;
  Text(cr, 2 * r + 6, cy + (small ? 3 : 3.5), number, small ? 8 : 10, text, !small);
}

// ---- fields, dropdowns and selectors ----------------------------------------------------------------------

void DrawEditFrame(cairo_t* cr, const ArtImage& im, int) { RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField); }

// The panel's dropdowns: a light field with the drop arrow in the margin at its left.
void DrawDropdownList(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  DropArrow(cr, 6.5, im.height / 2.0 + 0.5, 6, kTextOnField);
}

constexpr Rgb kSchemes[] = {kSchemeBlue, kSchemeRed, kSchemeGreen};

// The browsers' dropdowns: a dark box outlined in the scheme's colour with the drop area at the right
// (22 pixels). Frame 1 of a switch is "on": filled with the scheme's colour for white text.
void DrawBrowserDropdown(cairo_t* cr, const ArtImage& im, int frame) {
  const Rgb scheme = kSchemes[im.arg];
  OutlinedBox(cr, im.width, im.height, frame == 1 ? scheme : kPanelDeep, scheme);
  const double split = im.width - 22 + 0.5;
  cairo_move_to(cr, split, 2);
  cairo_line_to(cr, split, im.height - 2);
  SetColour(cr, frame == 1 ? kPanelDeep : scheme, 0.8);
  cairo_stroke(cr);
  DropArrow(cr, im.width - 11, im.height / 2.0 + 0.5, 8, frame == 1 ? kTextOnPanel : scheme);
}

void DrawLcdSelector(cairo_t* cr, const ArtImage& im, int) { RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kLcd); }

// Box selectors open a browser: a light raised box with a small browse mark at the right.
void DrawBoxSelector(cairo_t* cr, const ArtImage& im, int) {
  RaisedBox(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  Arrow(cr, im.width - 5, im.height / 2.0, 5, 1, kTextOnField);
}

// The macro-preset picture frame: a raised box with a dark well for the picture and a light label below.
void DrawFlavorFrame(cairo_t* cr, const ArtImage& im, int) {
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised);
  RecessedField(cr, 3, 3, im.width - 6, 38, kFieldRadius, kPanelDeep);
  RecessedField(cr, 3, 43, im.width - 6, im.height - 45, kFieldRadius, kField);
}

void DrawUpdownSelector(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  RaisedBox(cr, im.width - 16, 1, 15, im.height / 2.0 - 1, 2, kPanelRaised);
  RaisedBox(cr, im.width - 16, im.height / 2.0, 15, im.height / 2.0 - 1, 2, kPanelRaised);
  Arrow(cr, im.width - 8.5, im.height / 4.0 + 0.5, 5, 0, kTextOnPanel);
  Arrow(cr, im.width - 8.5, im.height * 3 / 4.0, 5, 2, kTextOnPanel);
}

// ---- oscillator pictures ----------------------------------------------------------------------------------

constexpr int kOscPictures = 54;  // the program's picture numbers, 0 to 53

// One period of picture n's wave at phase p (0..1), in -1..1: five families, ten variations each.
double OscWave(int n, double p) {
  const int family = n % 5, v = n / 5;
  switch (family) {
    case 0: {  // saw with fewer harmonics as v grows
      double s = 0;
      for (int k = 1; k <= 16 - v; ++k) s += std::sin(2 * M_PI * k * p) / k;
      return -s * 0.6;
    }
    case 1: return p < 0.1 + v * 0.04 ? 0.8 : -0.8;  // pulse of growing width
    case 2: {  // triangle folding into harmonics
      const double tri = 1 - 4 * std::abs(p - 0.5);
      return std::sin(M_PI / 2 * tri * (1 + v * 0.3)) * 0.85;
    }
    case 3: {  // organ-like sums
      double s = std::sin(2 * M_PI * p);
      for (int k = 2; k <= 2 + v % 5; ++k) s += std::sin(2 * M_PI * k * p + v) / (k * (1 + v / 5));
      return s * 0.55;
    }
    default: {  // decaying bells: a partial that fades across the picture
      const double env = std::exp(-p * (1 + v * 0.4));
      return std::sin(2 * M_PI * (3 + v) * p) * env * 0.9;
    }
  }
}

void DrawOscPicture(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kPanelDeep);
  const double mid = im.height / 2.0, amp = mid - 4;
  cairo_move_to(cr, 3, mid + 0.5);
  cairo_line_to(cr, im.width - 3, mid + 0.5);
  cairo_set_line_width(cr, 1);
  SetColour(cr, kPanelRaised);
  cairo_stroke(cr);
  // Picture 0 is no picture: what a program without one shows (a drum program, a converted sound whose sample
  // has none), and the face every picture is drawn on. A wave there claimed a sound the program does not make.
  if (im.arg == 0) return;
  const int periods = im.arg % 5 == 4 ? 1 : 2;
  for (int x = 3; x <= im.width - 3; ++x) {
    const double p = std::fmod(double(x - 3) / (im.width - 6) * periods, 1.0);
    const double y = mid - OscWave(im.arg, p) * amp;
    if (x == 3) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
  }
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  SetColour(cr, kAccent);
  cairo_stroke(cr);
}

// Sizes are read from names like "EditText_96X13".
void AddSized(std::vector<ArtImage>& table, const char* prefix, std::initializer_list<const char*> sizes, ArtDrawFn draw) {
  for (const char* size : sizes) {
    int w = 0, h = 0;
    std::sscanf(size, "%d%*[Xx]%d", &w, &h);
    table.push_back({Intern(std::string(prefix) + size), w, h, 1, draw, 0});
  }
}

}  // namespace

void AddControlArt(std::vector<ArtImage>& table) {
  table.push_back({"Knob_Meter", 37, 37, 1, DrawKnobMeter, 0});
  table.push_back({"Knob_MeterBack", 37, 37, 1, DrawKnobMeterBack, 0});
  table.push_back({"Knob_RealTimeKnob", 40, 40, 127, DrawRealTimeKnob, 0});
  // 128 frames: the bipolar slider's top value asks for frame 127.
  table.push_back({"FlValSlider", 100, 14, 128, DrawSliderFrame, 0});
  table.push_back({"FlValSlider_Back", 100, 14, 1, DrawSliderBack, 0});
  table.push_back({"Image_RedArrow_Up_W6", 6, 5, 1, DrawRedArrow, 0});
  table.push_back({"HorizontalValueBar_ArpLength_Back", 130, 8, 1, DrawTrack, 0});
  for (int i = 0; i < int(std::size(kValueBarBacks)); ++i) {
    const ValueBarBack& b = kValueBarBacks[i];
    table.push_back({b.name, b.width, b.height, 1, DrawValueBarBack, i});
  }
  table.push_back({"HorizontalValueBar", 121, 9, 1, DrawValueBar, 0});
  table.push_back({"HorizontalValueBar_RND", 121, 9, 1, DrawValueBarRandom, 0});
  table.push_back({"HorizontalValueBar_30X10", 26, 8, 1, DrawValueBar, 0});
  table.push_back({"HorizontalValueBar_39X4", 35, 4, 1, DrawValueBar, 0});
  for (int i = 0; i < int(std::size(kScrollSwitches)); ++i)
    table.push_back({kScrollSwitches[i].name, 13, 13, 4, DrawScrollSwitch, i});
  for (int small = 0; small < 2; ++small)
    for (int port = 1; port <= 16; ++port) {
      char name[32];
      std::snprintf(name, sizeof name, "MidiIndicatorNum%02dSw%s", port, small ? "_s" : "");
      table.push_back({Intern(name), small ? 14 : 42, small ? 12 : 14, 6, DrawMidiIndicator, small * 100 + port});
    }
  AddSized(table, "EditText_",
           {"13X13", "23X13", "37X13", "40X13", "48X13", "53X13", "64X13", "70X14", "96X13", "114X13", "154X13",
            "164X16", "180X16", "210X16"},
           DrawEditFrame);
  AddSized(table, "DropdownList_",
           {"154X13", "129X13", "115X13", "108X13", "96X13", "80X13", "65X13", "40X13", "37X13", "31X13"},
           DrawDropdownList);
  table.push_back({"DropdownList_Cat_137X13", 137, 13, 1, DrawDropdownList, 0});
  table.push_back({"DropdownList_Bank_25X13", 25, 13, 1, DrawDropdownList, 0});
  table.push_back({"DropdownList_BlueBrowser", 160, 18, 1, DrawBrowserDropdown, 0});
  table.push_back({"DropdownSwitch_BlueBrowser", 150, 18, 2, DrawBrowserDropdown, 0});
  table.push_back({"DropdownSwitch_RedBrowser", 150, 18, 2, DrawBrowserDropdown, 1});
  // Narrower switches where two stand side by side, or one stands after a label, in a browser's 232 px.
  table.push_back({"DropdownSwitch_BlueBrowser_110X18", 110, 18, 2, DrawBrowserDropdown, 0});
  table.push_back({"DropdownSwitch_RedBrowser_105X18", 105, 18, 2, DrawBrowserDropdown, 1});
  table.push_back({"DropdownSwitch_ParamBrowser", 150, 18, 2, DrawBrowserDropdown, 2});
  AddSized(table, "SoundSelector_LCD_",
           {"40X13", "65X13", "79X13", "96X13", "108X13", "118X13", "129X13", "139X13", "154X13", "180X13", "200X13"},
           DrawLcdSelector);
  AddSized(table, "SoundSelector_Box_", {"108X13", "120X13", "96X13", "79X13", "46X13", "94x11", "207X13"}, DrawBoxSelector);
  // The play pages' overview: a pattern's longest name, and the widest effect name, beside the arrow.
  table.push_back({"SoundSelector_Box_Tiny", 120, 13, 1, DrawBoxSelector, 0});
  table.push_back({"SoundSelector_Box_Fx", 130, 13, 1, DrawBoxSelector, 0});
  table.push_back({"SoundSelector_Box_Elements", 140, 13, 1, DrawBoxSelector, 0});
  table.push_back({"Container_FlavorSel", 104, 62, 1, DrawFlavorFrame, 0});
  table.push_back({"UpdownSelector", 96, 17, 1, DrawUpdownSelector, 0});
  for (int n = 0; n < kOscPictures; ++n) {
    char name[20];  // room for any int
    std::snprintf(name, sizeof name, "OscImage%03d", n);
    table.push_back({Intern(name), 96, 36, 1, DrawOscPicture, n});
  }
}
