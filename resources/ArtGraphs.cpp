// The art of the graph controls: the light graph wells with their grids, point labels, the key-tracking
// and velocity-zone pictures, the routing arrows, sources and bus frames, the arpeggio cells and the zone
// and slope bars. Everything follows PanelStyle.h: graphs are light fields the blue curves are read on.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

constexpr Rgb kGrid = FromHex(0xC4C8C2);      // faint grid lines on a graph field
constexpr Rgb kAxis = FromHex(0x9EA39B);      // zero and middle lines
constexpr Rgb kCurveBlue = FromHex(0x0000FF);  // the graphs' own line colour, for the arrows and cells

void HLine(cairo_t* cr, double x0, double x1, double y, Rgb c, double alpha = 1.0) {
  cairo_move_to(cr, x0, y + 0.5);
  cairo_line_to(cr, x1, y + 0.5);
  cairo_set_line_width(cr, 1);
  SetColour(cr, c, alpha);
  cairo_stroke(cr);
}
void VLine(cairo_t* cr, double x, double y0, double y1, Rgb c, double alpha = 1.0) {
  cairo_move_to(cr, x + 0.5, y0);
  cairo_line_to(cr, x + 0.5, y1);
  cairo_set_line_width(cr, 1);
  SetColour(cr, c, alpha);
  cairo_stroke(cr);
}

// A graph well: a light recessed field with a quarter grid; `axis` 1 draws the middle line, 2 the bottom.
void GraphField(cairo_t* cr, double x, double y, double w, double h, int axis) {
  RecessedField(cr, x, y, w, h, kFieldRadius, kField);
  for (int q = 1; q < 4; ++q) {
    VLine(cr, std::floor(x + w * q / 4), y + 2, y + h - 1, kGrid);
    HLine(cr, x + 2, x + w - 1, std::floor(y + h * q / 4), kGrid);
  }
  if (axis == 1) HLine(cr, x + 2, x + w - 1, std::floor(y + h / 2), kAxis);
  if (axis == 2) HLine(cr, x + 2, x + w - 1, y + h - 3, kAxis);
}

// Envelope wells: arg 1 signed (middle line), 2 unsigned (bottom line). LFO well: the middle line.
void DrawGraphContainer(cairo_t* cr, const ArtImage& im, int) { GraphField(cr, 0, 0, im.width, im.height, im.arg); }

// The small filter well is drawn over the page's background: its inside stays half see-through.
void DrawSmallContainer(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  for (int q = 1; q < 4; ++q) VLine(cr, std::floor(im.width * q / 4.0), 2, im.height - 1, kGrid);
  HLine(cr, 2, im.width - 1, std::floor(im.height * 0.6), kAxis);
}

// Labels drawn inside the envelope's point squares: start, attack, decay, break, sustain, release.
void DrawPointNames(cairo_t* cr, const ArtImage& im, int frame) {
  static const char* const kNames[] = {"S", "A", "D", "B", "S", "R"};
  // The wider letters (A, D, R) are set narrower to stand whole in the five columns.
  CentredTextWithin(cr, im.width / 2.0, im.height - 1, kNames[frame % 6], 7, kTextOnPanel, true, im.width - 1);
}
void DrawPointNameFilter(cairo_t* cr, const ArtImage& im, int) {
  cairo_arc(cr, im.width / 2.0, im.height / 2.0, im.width / 2.0 - 0.5, 0, 2 * M_PI);
  SetColour(cr, kTextOnPanel);
  cairo_fill(cr);
}

// The key-tracking well: one pixel per key; lines at every C.
void DrawKeyTrk(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  for (int key = 12; key < 128; key += 12) VLine(cr, key + 1, 2, im.height - 1, kGrid);
  // Level 0 lies at 99 of 199 steps from the top.
  HLine(cr, 2, im.width - 1, std::floor(im.height * 99.0 / 199.0) + 1, kAxis);
}
// The keyboard under it: a pixel column per key, black keys dark and short.
void DrawKeyTrkKeys(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kField);
  cairo_rectangle(cr, 0, 0, im.width, im.height);
  cairo_fill(cr);
  for (int key = 0; key < 128; ++key) {
    const int n = key % 12;
    const bool black = n == 1 || n == 3 || n == 6 || n == 8 || n == 10;
    if (black) VLine(cr, key + 1, 0, im.height * 0.6, kShadow);
    if (n == 0 || n == 5) VLine(cr, key + 1, 0, im.height, kAxis);
  }
  HLine(cr, 0, im.width, im.height - 1, kShadow);
}

// The velocity-zone well: the lane field (6..84 across, 8..171 down) with a tick every 16 velocities and
// the slot of the velocity window bar at the right.
void DrawVeloZone(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kField);
  const double top = 8, bottom = im.height - 4;
  for (int v = 0; v <= 128; v += 16) {
    const double y = std::floor(bottom - (bottom - top) * v / 128.0);
    HLine(cr, 4, 86, y, kGrid);
  }
  RecessedField(cr, 92, top - 2, 9, bottom - top + 4, 1, kFieldShade);
}

void DrawLfoWell(cairo_t* cr, const ArtImage& im, int) { GraphField(cr, 0, 0, im.width, im.height, 1); }

// Routing arrows, four frames of four pixels: 0 the head along a line (its lower edge on the line), 1 the
// chain arrow back into a slot, 2 unused, 3 the junction mark.
void DrawFxArrow(cairo_t* cr, const ArtImage& im, int frame) {
  static const Rgb kColours[] = {kRouteLine, FromHex(0x58626F), FromHex(0xE8E8E8)};
  SetColour(cr, kColours[im.arg]);
  const double w = im.width, h = im.height;
  if (frame == 0) {
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
  } else if (frame == 1) {
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    cairo_line_to(cr, w, h);
  } else if (frame == 3) {
    cairo_arc(cr, w / 2, h / 2, h / 2, 0, 2 * M_PI);
  }
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The bus an effect's output goes to, eight frames.
void DrawFxBusSelect(cairo_t* cr, const ArtImage& im, int frame) {
  static const char* const kBuses[] = {"L/R", "1", "2", "3", "4", "5", "6", "Off"};
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, frame == 7 ? kFieldShade : kField);
  Text(cr, 2, im.height - 2, kBuses[frame], 7, kTextOnField, true);
}

// Source labels: sixteen timbres 19 pixels apart from x 7, or the program and its drum track.
void DrawFxSources(cairo_t* cr, const ArtImage& im, int) {
  if (im.arg == 0) {
    for (int e = 0; e < 16; ++e) {
      char n[12];  // room for any int
      std::snprintf(n, sizeof n, "%d", e + 1);
      Text(cr, 7 + 19 * e - (e < 9 ? 2 : 4), im.height - 2, n, 8, kTextOnPanel, true);
    }
  } else {
    // Drawn 12 pixels left of the control: the labels sit over x 7 and x 70.
    Text(cr, 12 + 7 - 6, im.height - 2, "Prog", 8, kTextOnPanel, true);
    // Its last column would fall past the image: it ends a pixel inside.
    Text(cr, std::min(12 + 70 - 6.0, im.width - 1 - TextInkWidth(cr, "Drum", 8, true)), im.height - 2, "Drum", 8,
         kTextOnPanel, true);
  }
}

// Tone labels of the arpeggio grid: tone 12 at the top, 7 pixels a row.
void DrawArpTone(cairo_t* cr, const ArtImage&, int) {
  for (int t = 0; t < 12; ++t) {
    char n[12];  // room for any int
    std::snprintf(n, sizeof n, "%d", t + 1);
    Text(cr, t < 9 ? 5 : 1, 7 * (11 - t) + 7, n, 7, kTextOnPanel);
  }
}

// Arpeggio cells, two frames: dark above, lit below. arg: bit 0 framed, bit 1 square, bit 2 dimmed.
void DrawArpCell(cairo_t* cr, const ArtImage& im, int frame) {
  const bool framed = im.arg & 1, square = im.arg & 2, dimmed = im.arg & 4;
  const double s = im.width, c = s / 2;
  // Unlit cells stay readable on the panel; steps past the pattern's length are dimmer but keep the grid.
  const Rgb lit = dimmed ? kAccentDim : kAccent;
  const Rgb dark = dimmed ? kHighlight : FromHex(0x767D89);
  if (square)
    cairo_rectangle(cr, 0.5, 0.5, s - 1, s - 1);
  else
    cairo_arc(cr, c, c, c - 0.5, 0, 2 * M_PI);
  SetColour(cr, frame ? lit : dark);
  if (framed) {
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
}

void DrawArpAssign(cairo_t* cr, const ArtImage& im, int frame) {
  RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, frame ? kAccent : kPanelRaised, false);
}

void DrawZoneSlopeBack(cairo_t* cr, const ArtImage& im, int) {
  RecessedField(cr, 0, 0, im.width, im.height, kFieldRadius, kPanelDeep);
  for (int v = 12; v < 128; v += 12) VLine(cr, v, 2, 4, kHighlight);
}
void DrawZoneBar(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kAccent);
  cairo_rectangle(cr, 0, 1, im.width, im.height - 2);
  cairo_fill(cr);
  HLine(cr, 0, im.width, 1, {1.0, 0.85, 0.55}, 0.8);
}
// Copied over the zone bar at 0.7: the slopes show paler, with a hatch.
void DrawSlopeBar(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kField, 0.6);
  cairo_rectangle(cr, 0, 1, im.width, im.height - 2);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1);
  for (int x = -im.height; x < im.width; x += 4) {
    cairo_move_to(cr, x, im.height);
    cairo_line_to(cr, x + im.height, 0);
  }
  SetColour(cr, kAccent, 0.9);
  cairo_stroke(cr);
}

}  // namespace

void AddGraphArt(std::vector<ArtImage>& table) {
  // Envelope wells: the 140 x 65 (69) graph areas with their 2-pixel margins and the 4 pixels past them.
  table.push_back({"Container_Graph_Large", 146, 71, 1, DrawGraphContainer, 1});
  table.push_back({"Container_Graph_Unsigned_Large", 146, 75, 1, DrawGraphContainer, 2});
  table.push_back({"Container_Graph_Small", 68, 45, 1, DrawSmallContainer, 0});
  table.push_back({"PointNameFilterAmpEg", 5, 7, 6, DrawPointNames, 0});
  table.push_back({"PointNameFilter", 5, 5, 1, DrawPointNameFilter, 0});
  table.push_back({"Image_KeyTrk", 131, 52, 1, DrawKeyTrk, 0});
  table.push_back({"Image_KeyTrk_Key", 131, 11, 1, DrawKeyTrkKeys, 0});
  table.push_back({"Image_VeloZone2", 102, 175, 1, DrawVeloZone, 0});
  table.push_back({"Container_Graph_LFOwave", 142, 77, 1, DrawLfoWell, 0});
  table.push_back({"FxArrowB", 8, 4, 4, DrawFxArrow, 0});
  table.push_back({"FxArrowE", 8, 4, 4, DrawFxArrow, 1});
  table.push_back({"FxArrowDr", 8, 4, 4, DrawFxArrow, 2});
  table.push_back({"FxBusSelect", 16, 9, 8, DrawFxBusSelect, 0});
  table.push_back({"FxSrc", 304, 10, 1, DrawFxSources, 0});
  table.push_back({"FxSrc_Prog", 100, 10, 1, DrawFxSources, 1});
  table.push_back({"Image_Arp_Tone", 14, 84, 1, DrawArpTone, 0});
  static const char* const kCells[] = {"Switch_Arp_SolidCircle", "Switch_Arp_FrameCircle", "Switch_Arp_SolidSquare",
                                       "Switch_Arp_FrameSquare"};
  static const char* const kDimmedCells[] = {"Switch_Arp_SolidCircle_D", "Switch_Arp_FrameCircle_D",
                                             "Switch_Arp_SolidSquare_D", "Switch_Arp_FrameSquare_D"};
  for (int k = 0; k < 4; ++k) {
    table.push_back({kCells[k], 6, 6, 2, DrawArpCell, k});
    table.push_back({kDimmedCells[k], 6, 6, 2, DrawArpCell, k | 4});
  }
  table.push_back({"Image_ArpAssign", 17, 12, 2, DrawArpAssign, 0});
  table.push_back({"ZoneSlopeBarBack", 128, 10, 1, DrawZoneSlopeBack, 0});
  table.push_back({"ZoneBar", 128, 10, 1, DrawZoneBar, 0});
  table.push_back({"SlopeBar", 128, 10, 1, DrawSlopeBar, 0});
  // The key and velocity zone page's bars: sixteen of them stacked over its keyboard picture.
  table.push_back({"ZoneSlopeBarBack_Timbres", 736, 5, 1, DrawZoneSlopeBack, 0});
  table.push_back({"ZoneBar_Timbres", 736, 5, 1, DrawZoneBar, 0});
  table.push_back({"SlopeBar_Timbres", 736, 5, 1, DrawSlopeBar, 0});
}
