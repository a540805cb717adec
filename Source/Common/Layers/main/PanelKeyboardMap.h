#pragma once
// The on-screen keyboard's tables, made from the picture's rules rather than written out: 52 white keys 13
// pixels wide, 36 black keys 8 pixels wide over the top 47 rows. A segment is a vertical strip in which the
// picture changes only with the keys it holds: the end of one white key, the black key after it and the
// start of the next white key, each with a bit of its own (white keys alternate bits 2 and 1, black is 4).
#include "framework/CLumCtrlKeyboard.h"

struct PanelKeyboardMap {
  static constexpr int kWidth = 676, kHeight = 70, kKeys = 88, kSegments = 52, kWhiteKeys = 52;
  static constexpr int kWhiteWidth = 13, kBlackWidth = 8, kBlackRows = 47, kLowestNote = 21;

  tagLumRect segments[kSegments];
  tagLumCtrlKeyboardNote keys[kKeys];
  unsigned char pixels[kWidth * kHeight];  // the key under each pixel, row after row

  static const PanelKeyboardMap& Get();
};
