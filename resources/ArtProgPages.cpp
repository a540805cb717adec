// The art of the program pages: the play page's overview boxes and their small switches, the basic page's
// keyboard and oscillator-mode switch, and the pictures of the program forms (mute and solo switches, the
// multisample numbers and the velocity scale). Everything follows PanelStyle.h.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <deque>
#include <iterator>
#include <string>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

constexpr double kSmall = 8;  // text size of the small switches

// A box of the overview: a slightly raised field with a light frame, the label drawn by the page.
void DrawOverviewBox(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kPanelRaised);
  cairo_paint(cr);
  RecessedField(cr, 0.5, 0.5, im.width - 1, im.height - 1, 3, kPanelRaised);
}

// A plain strip behind a row of controls, or a separator line (an image one pixel thick).
void DrawPlane(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, im.width == 1 || im.height == 1 ? kHighlight : kPanelRaised);
  cairo_paint(cr);
}

// A row of labelled states; the frame's state is lit.
const char* const kOscModes[] = {"Single", "Double", "Drums", "Dbl Drums"};
const char* const kRoutings[] = {"Single", "Serial", "Parallel", "24dB"};

void DrawStateLabel(cairo_t* cr, const ArtImage& im, int frame) {
  const char* const* names = im.arg == 0 ? kOscModes : kRoutings;
  RaisedBox(cr, 0, 0, im.width, im.height, 2, kPanelDeep, true);
  CentredText(cr, im.width / 2.0, im.height / 2.0 + 3, names[frame], kSmall, kAccent, true);
}

// The four-position slide switch: the lit row is the frame's position.
void DrawOscModeSlide(cairo_t* cr, const ArtImage& im, int frame) {
  RecessedField(cr, 0, 0, im.width, im.height, 3, kPanelDeep);
  // Single at the top; the page shows mode m as frame 3 - m (the switch's top position is its highest value).
  const double row = im.height / 4.0;
  for (int i = 0; i < 4; ++i) {
    const int mode = i;
    if (mode == 3 - frame) RaisedBox(cr, 2, 2 + i * row, im.width - 4, row - 4, 2, kPanelRaised);
    CentredText(cr, im.width / 2.0, i * row + row / 2 + 3.5, kOscModes[mode], 10, mode == 3 - frame ? kAccentText : kTextDim,
                mode == 3 - frame);
  }
}

// Filter types: low, high, band pass, band reject, as small curves.
void DrawFilterType(cairo_t* cr, const ArtImage& im, int frame) {
  RaisedBox(cr, 0, 0, im.width, im.height, 1, kPanelDeep, true);
  const double w = im.width, h = im.height, top = 2, bottom = h - 2;
  switch (frame) {
    case 0: cairo_move_to(cr, 2, top), cairo_line_to(cr, w * 0.6, top), cairo_line_to(cr, w - 2, bottom); break;
    case 1: cairo_move_to(cr, 2, bottom), cairo_line_to(cr, w * 0.4, top), cairo_line_to(cr, w - 2, top); break;
    case 2:
      cairo_move_to(cr, 2, bottom), cairo_line_to(cr, w / 2, top), cairo_line_to(cr, w - 2, bottom);
      break;
    default:
      cairo_move_to(cr, 2, top), cairo_line_to(cr, w / 2 - 2, top), cairo_line_to(cr, w / 2, bottom);
      cairo_line_to(cr, w / 2 + 2, top), cairo_line_to(cr, w - 2, top);
  }
  SetColour(cr, kAccent);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// LFO waveforms 0..17: a few periodic shapes, each in a few variants.
void DrawLFO(cairo_t* cr, const ArtImage& im, int frame) {
  RaisedBox(cr, 0, 0, im.width, im.height, 2, kPanelDeep, true);
  const double x0 = 3, w = im.width - 6, mid = im.height / 2.0, a = im.height / 2.0 - 3;
  const int shape = frame % 6;
  const double skew = 0.25 + 0.25 * (frame / 6);
  for (int i = 0; i <= 40; ++i) {
    const double t = i / 40.0, x = x0 + t * w;
    double y = 0;
    switch (shape) {
      case 0: y = t < 0.5 ? 4 * t - 1 : 3 - 4 * t; break;          // triangle
      case 1: y = 1 - 2 * t; break;                                  // saw
      case 2: y = t < skew ? 1 : -1; break;                          // square
      case 3: y = std::sin(2 * M_PI * t); break;                     // sine
      case 4: y = ((int(t * 6) * 7 + frame) % 5) / 2.0 - 1; break;   // steps
      default: y = std::exp(-4 * t) * 2 - 1; break;                  // exponential
    }
    i == 0 ? cairo_move_to(cr, x, mid - a * y) : cairo_line_to(cr, x, mid - a * y);
  }
  SetColour(cr, kAccent);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
}

// Mute ("PLAY" lit when playing) and solo switches: frame 1 is on.
void DrawPushSwitch(cairo_t* cr, const ArtImage& im, int frame) {
  const bool on = frame == 1;
  RaisedBox(cr, 0, 0, im.width, im.height, 2, kPanelRaised, on);
  CentredText(cr, im.width / 2.0, im.height / 2.0 + 3, im.arg == 0 ? "PLAY" : "SOLO", kSmall,
              on ? kAccent : kTextDim, true);
}

// 75 white keys over 128 notes, 7 pixels each; black keys after C, D, F, G and A.
void DrawKeyboard(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kShadow);
  cairo_paint(cr);
  const double key = im.width / 75.0;
  for (int k = 0; k < 75; ++k) {
    cairo_rectangle(cr, k * key + 0.5, 0, key - 1, im.height - 1);
    SetColour(cr, kField);
    cairo_fill(cr);
  }
  static constexpr bool kBlackAfter[7] = {true, true, false, true, true, true, false};
  for (int k = 0; k < 74; ++k) {
    if (!kBlackAfter[k % 7]) continue;
    cairo_rectangle(cr, (k + 1) * key - key * 0.3, 0, key * 0.6, im.height * 0.6);
    SetColour(cr, kShadow);
    cairo_fill(cr);
  }
}

// The numbers 1 to 8 of the multisample rows, 18 pixels apart; the split marks between them.
void DrawPCMNumbers(cairo_t* cr, const ArtImage& im, int) {
  for (int k = 0; k < 8; ++k) {
    const std::string n = std::to_string(k + 1);
    if (im.arg == 0) {
      CentredText(cr, im.width / 2.0, 18 * k + 10, n.c_str(), 9, kTextOnPanel, true);
    } else if (k < 7) {  // a bracket from row k to row k + 1, its point between them
      cairo_move_to(cr, 1, 18 * k + 6.5);
      cairo_line_to(cr, im.width - 2, 18 * k + 15.5);
      cairo_line_to(cr, 1, 18 * k + 24.5);
      SetColour(cr, kHighlight);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
    }
  }
}

// The velocity scale beside the zone graph: 127 at the top, 1 at the bottom.
void DrawVeloScale(cairo_t* cr, const ArtImage& im, int) {
  for (int v : {127, 96, 64, 32, 1}) {
    const double y = 4 + (127 - v) * (im.height - 8) / 126.0;
    cairo_rectangle(cr, im.width - 4, y - 0.5, 4, 1);
    SetColour(cr, kHighlight);
    cairo_fill(cr);
    const std::string n = std::to_string(v);
    Text(cr, 1, y + 3, n.c_str(), kSmall, kTextOnPanel);
  }
}

// The basic page's key-range bars, as wide as its keyboard: a well with a mark at every C, the zone in the
// accent colour, the slopes paler and hatched.
void DrawKeyZone(cairo_t* cr, const ArtImage& im, int) {
  const double key = im.width / 128.0;
  switch (im.arg) {
    case 0:
      RecessedField(cr, 0, 0, im.width, im.height, 2, kPanelDeep);
      for (int note = 12; note < 128; note += 12) {
        cairo_rectangle(cr, std::floor(note * key), 2, 1, 3);
        SetColour(cr, kHighlight);
        cairo_fill(cr);
      }
      return;
    case 1:
      cairo_rectangle(cr, 0, 1, im.width, im.height - 2);
      SetColour(cr, kAccent);
      cairo_fill(cr);
      return;
    default:
      cairo_rectangle(cr, 0, 1, im.width, im.height - 2);
      SetColour(cr, kField, 0.6);
      cairo_fill(cr);
      for (int x = -im.height; x < im.width; x += 4) {
        cairo_move_to(cr, x, im.height);
        cairo_line_to(cr, x + im.height, 0);
      }
      SetColour(cr, kAccent, 0.9);
      cairo_set_line_width(cr, 1);
      cairo_stroke(cr);
  }
}

// The framed groups of the program forms, each drawn whole at its group's size.
void DrawFormBox(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kPanelRaised);
  cairo_paint(cr);
  RecessedField(cr, 0.5, 0.5, im.width - 1, im.height - 1, kBoxRadius, kPanelRaised);
}

constexpr const char* kFormBoxSizes[] = {
    "110X107", "132X118", "136X222", "177X222", "179X82", "180X75", "180X82", "180X144", "181X107", "184X67",
    "184X74", "184X75", "186X184", "221X184", "260X46", "260X70", "260X72", "272X56", "272X85", "272X89",
    "272X107", "272X110", "272X112", "272X130", "272X148", "272X222", "277X118", "410X35", "436X107",
    "165X112", "380X112", "380X130", "549X89", "549X107", "416X222", "132X222"};

}  // namespace

void AddProgPageArt(std::vector<ArtImage>& table) {
  struct Box {
    const char* name;
    int width, height;
  };
  static constexpr Box kBoxes[] = {
      {"Container_ProgPlay_Overview_Basic", 70, 30}, {"Container_ProgPlay_Overview_EG", 70, 56},
      {"Container_ProgPlay_Overview_FLT", 92, 58},   {"Container_ProgPlay_Overview_FEG", 70, 58},
      {"Container_ProgPlay_Overview_AEG", 70, 58},   {"Container_ProgPlay_Overview_LFO2", 104, 58},
      {"Container_CombiPlay_FX", 146, 119},
  };
  for (const Box& b : kBoxes) table.push_back({b.name, b.width, b.height, 1, DrawOverviewBox, 0});
  static std::deque<std::string> names;  // the table keeps pointers to them
  for (const char* size : kFormBoxSizes) {
    int w = 0, h = 0;
    std::sscanf(size, "%dX%d", &w, &h);
    table.push_back({names.emplace_back(std::string("Container_Prog_") + size).c_str(), w, h, 1, DrawFormBox, 0});
  }
  table.push_back({"Container_Plane_260X21", 260, 21, 1, DrawPlane, 0});
  table.push_back({"Container_Plane_Horiz", 594, 1, 1, DrawPlane, 0});
  table.push_back({"Container_Plane_Vert", 1, 119, 1, DrawPlane, 0});
  table.push_back({"Switch_OscillatorMode_s", 62, 12, 4, DrawStateLabel, 0});
  table.push_back({"Image_FilterRouting_mini", 40, 12, 4, DrawStateLabel, 1});
  table.push_back({"Switch_OscillatorMode", 78, 72, 4, DrawOscModeSlide, 0});
  table.push_back({"Image_FilterType", 18, 8, 4, DrawFilterType, 0});
  table.push_back({"Image_LFO", 44, 20, 18, DrawLFO, 0});
  table.push_back({"Switch_Mute", 30, 13, 2, DrawPushSwitch, 0});
  table.push_back({"Switch_Solo", 30, 13, 2, DrawPushSwitch, 1});
  table.push_back({"Image_Keyboard", 525, 28, 1, DrawKeyboard, 0});
  table.push_back({"ZoneSlopeBarBack_Keys", 525, 10, 1, DrawKeyZone, 0});
  table.push_back({"ZoneBar_Keys", 525, 10, 1, DrawKeyZone, 1});
  table.push_back({"SlopeBar_Keys", 525, 10, 1, DrawKeyZone, 2});
  table.push_back({"Image_PCM_No", 14, 142, 1, DrawPCMNumbers, 0});
  table.push_back({"Image_PCM_No_Line", 10, 142, 1, DrawPCMNumbers, 1});
  table.push_back({"Image_VeloZone_Scale2", 22, 175, 1, DrawVeloScale, 0});
}
