#pragma once
// The fields a control's creation record adds when its value text may be drawn with a proportional font.
#include <cstdint>

struct tagLumBmpFontInfo;

struct tagLumPropTextParam {
  int proportional;
  tagLumBmpFontInfo* propFont;
  uint32_t textColour;
};
