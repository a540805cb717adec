#pragma once
// The helpers every generated image draws with, in the look of the panel's style sheet.
#include <string>
#include <vector>

#include "style/PanelStyle.h"

using cairo_t = struct _cairo;

namespace panelstyle {

// The source colour of the next fill or stroke.
void SetColour(cairo_t* cr, Rgb c, double alpha = 1.0);
// A rounded rectangle path on whole pixels.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A raised part: body, light top-left and dark bottom-right bevel, outline. `pressed` darkens it and
// moves the bevel's light to the bottom (the part looks pushed in).
void RaisedBox(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb body, bool pressed = false);
// The browsers' box over a whole w x h image: rounded, filled with `fill`, a one-pixel `outline`.
void OutlinedBox(cairo_t* cr, double w, double h, Rgb fill, Rgb outline);
// A well cut into the panel: dark outline, inner shadow at the top left, `fill` inside.
void RecessedField(cairo_t* cr, double x, double y, double w, double h, double radius, Rgb fill);
// A small down-pointing triangle (the drop arrow of dropdowns) centred at (cx, cy).
void DropArrow(cairo_t* cr, double cx, double cy, double size, Rgb colour);
// A triangle pointing in direction 0 up, 1 right, 2 down, 3 left, centred at (cx, cy).
void Arrow(cairo_t* cr, double cx, double cy, double size, int direction, Rgb colour);
// Text in the panel's sans face, size in pixels, baseline at y; returns the advance.
double Text(cairo_t* cr, double x, double y, const char* text, double size, Rgb colour, bool bold = false);
// The width of the text's ink.
double TextInkWidth(cairo_t* cr, const char* text, double size, bool bold = false);
// The same text centred on cx.
void CentredText(cairo_t* cr, double cx, double y, const char* text, double size, Rgb colour, bool bold = false);
// Centred on cx, and set narrower (at its height) where its ink would be wider than `room`.
void CentredTextWithin(cairo_t* cr, double cx, double y, const char* text, double size, Rgb colour, bool bold,
                       double room);

// Where the art draws words: the box of each text's ink on the image (all frames, stacked), so that a checker
// finds the words in the art where it shows.
struct DrawnWords {
  std::string text;
  int x, y, width, height;
};
// Texts drawn from now on are noted in `words`; null stops it.
void NoteDrawnWords(std::vector<DrawnWords>* words);

}  // namespace panelstyle
