#pragma once
// Every bitmap text, every straight line and every image copy a draw context is asked to draw, handed to one
// observer each (a layout checker).
#include "framework/CLumDrawContext.h"

// A bitmap text as a context was asked to draw it, for a layout checker: the whole text at (x, y) in the
// context, the columns its ink takes and the room it was given (a fixed-cell text: its cells and the cells
// drawn), and what its ink is made of.
struct LumTextDraw {
  const CLumDrawContext* ctx;
  int x, y;
  const char* text;
  int width, room;
  tagLumBmpFontInfo* font;  // proportional glyphs tinted with `colour`; null for fixed cells
  unsigned int colour;
  bool expandTabs;  // byte 13 steps to the next 40 pixels
  CLumBmp* strip;  // fixed cells: the strip, with its cell size
  int cellWidth, cellHeight;
};
// One observer at a time; null stops observing. Draws on any thread call it, so set it only while one thread draws.
using LumTextDrawObserver = void (*)(const LumTextDraw& draw, void* user);
void LumSetTextDrawObserver(LumTextDrawObserver observer, void* user);

// A straight line as a context was asked to stroke it (MoveTo, then LineTo), before it is stroked: from
// (x0, y0) to (x1, y1) in the context, in the pen's colour and width.
struct LumLineDraw {
  const CLumDrawContext* ctx;
  float x0, y0, x1, y1;
  unsigned int colour;
  float width;
};
using LumLineDrawObserver = void (*)(const LumLineDraw& draw, void* user);
void LumSetLineDrawObserver(LumLineDrawObserver observer, void* user);

// An image copied into a context (CopyBmp, CopyBmpAlpha): the source's (sx, sy, w, h) to (x, y) in the context,
// at `alpha` (below 1: a disabled control's faded look).
struct LumImageDraw {
  const CLumDrawContext* ctx;
  int x, y, w, h;
  const CLumBmp* src;
  int sx, sy;
  float alpha = 1.0f;
};
using LumImageDrawObserver = void (*)(const LumImageDraw& draw, void* user);
void LumSetImageDrawObserver(LumImageDrawObserver observer, void* user);
// Hands a copy to the observer; every context's copy calls it.
void LumNoteImageDraw(const LumImageDraw& draw);
