// The art of the global pages: the dump switch, the user scale page's octave keyboards (twelve keys, or the
// eight of the last octave), the drum kit page's arrow over the current key and the A/B slide switch.
#include <cairo.h>

#include "resources/ArtTable.h"
#include "resources/PanelDraw.h"

namespace {

using namespace panelstyle;

void DrawDumpSwitch(cairo_t* cr, const ArtImage& im, int) {
  RaisedBox(cr, 0, 0, im.width, im.height, 3, kPanelRaised);
  CentredText(cr, im.width / 2.0, im.height / 2.0 + 3.5, "DUMP", 9, kAccentText, true);
}

// One octave as key slots: seven white keys on the lower row and five black keys above, 59 pixels apart,
// each a slot under its label and edit field. The last octave (arg 1) stops after G.
void DrawOctaveKeyboard(cairo_t* cr, const ArtImage& im, int) {
  SetColour(cr, kPanel);
  cairo_paint(cr);
  const int whites = im.arg == 1 ? 5 : 7;
  for (int k = 0; k < whites; ++k) RaisedBox(cr, 2 + 59 * k, 62, 54, 40, 3, kPanelRaised);
  static constexpr int kBlackX[5] = {38, 97, 215, 274, 333};
  const int blacks = im.arg == 1 ? 3 : 5;
  for (int k = 0; k < blacks; ++k) RecessedField(cr, kBlackX[k] - 6, 6, 52, 42, 3, kPanelDeep);
}

void DrawArrowDown(cairo_t* cr, const ArtImage& im, int) {
  Arrow(cr, im.width / 2.0, im.height / 2.0, im.width, 2, kSchemeRed);
}

// Two positions, A on the left and B on the right. A slide switch shows frame (highest value - value), and its
// highest frame sits on the left: frame 1 is A.
void DrawABSwitch(cairo_t* cr, const ArtImage& im, int frame) {
  RecessedField(cr, 0, 0, im.width, im.height, 3, kPanelDeep);
  const double half = im.width / 2.0;
  RaisedBox(cr, 2 + (1 - frame) * half, 2, half - 4, im.height - 4, 2, kPanelRaised);
  CentredText(cr, half / 2, im.height / 2.0 + 3.5, "A", 9, frame == 1 ? kAccent : kTextDim, true);
  CentredText(cr, half * 1.5, im.height / 2.0 + 3.5, "B", 9, frame == 0 ? kAccent : kTextDim, true);
}

}  // namespace

void AddGlobalPageArt(std::vector<ArtImage>& table) {
  table.push_back({"Switch_GlobalDump", 80, 14, 1, DrawDumpSwitch, 0});
  table.push_back({"Container_UserScale_Octave", 413, 106, 1, DrawOctaveKeyboard, 0});
  table.push_back({"Container_UserScale_Octave10", 413, 106, 1, DrawOctaveKeyboard, 1});
  table.push_back({"Image_RedArrow_Down", 7, 6, 1, DrawArrowDown, 0});
  table.push_back({"Switch_AB", 40, 13, 2, DrawABSwitch, 0});
}
