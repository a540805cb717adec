// The pictures of the program filter, AMS mixer and effect pages: the effect slot and level boxes, the
// master effects' chain lines, the filter routing strips and the AMS mixer type pictures.
#include <cairo.h>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

void Line(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width = 1.5) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_line_width(cr, width);
  SetColour(cr, c);
  cairo_stroke(cr);
}

void DrawBox(cairo_t* cr, const ArtImage& im, int) { RaisedBox(cr, 0, 0, im.width, im.height, kBoxRadius, kPanelRaised); }

// The master effects' routing as it stands behind the boxes: the effects' outputs to their level knobs and
// the program's path to the total effect. Positions follow the page's boxes (this picture lies at (49, 17)).
void DrawMasterRouting(cairo_t* cr, const ArtImage&, int) {
  Line(cr, 0, 14, 44, 14, kRouteLine);     // into MFX1
  Line(cr, 0, 43, 44, 43, kRouteLine);     // into MFX2
  Line(cr, 244, 14, 290, 14, kRouteLine);  // MFX1 to the top of its return's plate
  Line(cr, 290, 14, 290, 45, kRouteLine);
  Line(cr, 244, 43, 341, 43, kRouteLine);  // MFX2 to its return
  Line(cr, 341, 43, 341, 45, kRouteLine);
  Line(cr, 0, 100, 389, 100, kRouteLine);  // the program's L/R to the total effect, under the returns' plates
  Line(cr, 389, 100, 389, 50, kRouteLine);
  Arrow(cr, 389, 54, 6, 0, kRouteLine);
}

// A double-size master effect 1: a bracket joining its box with the row of master effect 2.
void DrawMFX2Line(cairo_t* cr, const ArtImage& im, int) {
  Line(cr, 4, 0, 4, im.height - 1, kAccent, 2);
  Line(cr, 4, im.height - 1, im.width, im.height - 1, kAccent, 2);
}

// The chain between the two master effects: arg 0 down (MFX1 into MFX2), 1 up.
void DrawChainArrow(cairo_t* cr, const ArtImage& im, int) {
  Line(cr, im.width / 2.0, 0, im.width / 2.0, im.height, kAccent, 2);
  Arrow(cr, im.width / 2.0, im.arg == 0 ? im.height - 4 : 4, 8, im.arg == 0 ? 2 : 0, kAccent);
}

// The filter routing beside filters A (top) and B (bottom): 0 A alone, 1 A into B, 2 A and B side by side,
// 3 A alone as one 24 dB filter.
void DrawFilterRouting(cairo_t* cr, const ArtImage& im, int frame) {
  const double x = 3, a = 17, b = 75, end = im.width;
  Line(cr, x, 4, x, a, kRouteLine);
  Line(cr, x, a, end, a, kRouteLine, frame == 3 ? 3 : 1.5);
  if (frame == 1) Line(cr, end - 3, a, end - 3, b, kRouteLine);
  if (frame == 2) Line(cr, x, a, x, b, kRouteLine);
  if (frame == 1 || frame == 2) Line(cr, frame == 1 ? end - 3 : x, b, end, b, kRouteLine);
}

// One picture per AMS mixer type: sources A and B into a box named after the type.
void DrawMixerType(cairo_t* cr, const ArtImage& im, int frame) {
  static const char* const kNames[] = {"A + B", "A x B", "Offset", "Smooth", "Shape", "Quantize", "Gate"};
  const double w = im.width, h = im.height, bx = 44, bw = w - 88;
  RecessedField(cr, bx, 12, bw, h - 24, kFieldRadius, kField);
  CentredText(cr, w / 2, h / 2 + 4, kNames[frame], 11, kTextOnField, true);
  Text(cr, 2, 26, "A", 10, kTextOnPanel, true);
  Line(cr, 12, 22, bx, 22, kRouteLine);
  if (frame <= 1 || frame == 6) {
    Text(cr, 2, h - 14, "B", 10, kTextOnPanel, true);
    Line(cr, 12, h - 18, bx, h - 18, kRouteLine);
  }
  Line(cr, bx + bw, h / 2, w - 6, h / 2, kRouteLine);
  Arrow(cr, w - 4, h / 2, 6, 1, kRouteLine);
}

}  // namespace

void AddProgEffectPageArt(std::vector<ArtImage>& table) {
  table.push_back({"Container_FxSel", 200, 17, 1, DrawBox, 0});
  table.push_back({"Container_FxKnob", 50, 52, 1, DrawBox, 0});
  table.push_back({"Container_MasterFX_Routing", 400, 104, 1, DrawMasterRouting, 0});
  table.push_back({"Image_MFX2_Line", 44, 14, 1, DrawMFX2Line, 0});
  table.push_back({"Image_MFX_Routing_MFX1ToMFX2", 10, 17, 1, DrawChainArrow, 0});
  table.push_back({"Image_MFX_Routing_MFX2ToMFX1", 10, 17, 1, DrawChainArrow, 1});
  table.push_back({"Image_FilterRouting", 14, 121, 4, DrawFilterRouting, 0});
  table.push_back({"Image_AMSMixerType", 140, 72, 7, DrawMixerType, 0});
}
