#pragma once
// The creation records of the edit pages' knob and value bar as the pages get them: the generated images,
// the value fonts, the meter geometry and the drag scales. Read the image and font caches, which must be
// open.
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XEKnob.h"

// A knob at (x, y) on `pageBack` with a value display of `digits` characters.
tagQ95lKnobParamEx XEEditKnobParam(int x, int y, int min, int max, int origin, int digits, CLumBmp* pageBack);

// A value bar at (x, y) on `pageBack`: by default the 96-pixel one (bar 63 wide, four cells at x 71).
tagXBCtrlHorizontalValueBarParamEx2 XEValueBarParam(int x, int y, int min, int max, int origin, CLumBmp* pageBack,
                                                    const char* backName = "HorizontalValueBarBack_96X13_4C",
                                                    int barWidth = 63, int dispX = 71, int cells = 4);
