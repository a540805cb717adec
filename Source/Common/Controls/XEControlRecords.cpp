/*
 * Builds parameter records by value and creates no control itself. Each call looks its bitmaps and
 * fonts up again by name, through helpers that turn an absent manager into a null pointer. A
 * failed lookup therefore shows up as a null image or font field, and as zero meter sizes in the
 * knob record, and it is not reported here.
 */
#include "Source/Common/Controls/XEControlRecords.h"

#include "Source/Common/FontManager/FontManager.h"
#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"

namespace {
CLumBmp* Image(const char* name) {
  ResourceManager* images = ResourceManager::GetInstance();
  return images ? images->LoadImage(name) : nullptr;
}
tagLumBmpFontInfo* Font(const char* name) {
  return FontManager::mInstance ? FontManager::mInstance->GetBmpFontInfo(name) : nullptr;
}
}  // namespace

tagQ95lKnobParamEx XEEditKnobParam(int x, int y, int min, int max, int origin, int digits, CLumBmp* pageBack) {
  CLumBmp* meter = Image("Knob_Meter");
  tagLumBmpFontInfo* font = Font(FontManager::FontName_Geneva9_for_Controls);
  tagQ95lKnobParamEx p{};
  // The base part is filled by position, so the order must follow the struct's fields. The
  // display's offset moves 3 pixels left for each further digit: (4 - 3) * 3 + 7 = 10 for three
  // digits, 7 for four.
  static_cast<tagQ95lKnobParam&>(p) = {
      x, y, meter ? meter->GetWidth() : 0, meter ? meter->GetHeight() : 0, x, y, pageBack, min, max, origin, 0,
      18.0f, 18.0f, 18.0f, 3.9880764f, -0.82030463f, 0.05f, 0, 0xFFFFFFFFu, 0xFF00FFFFu, 0xFFFFFF00u, meter,
      Image("Knob_MeterBack"), 0, 0, 0, 0, font ? font->image : nullptr, (4 - digits) * 3 + 7, 15, digits};
  p.dragSensitivity = 1.0f;
  p.fineSensitivity = 0.1f;
  p.keyStep = 1;
  p.proportional = 1;
  p.propFont = font;
  p.textColour = 0xFF1E1F22u;
  return p;
}

tagXBCtrlHorizontalValueBarParamEx2 XEValueBarParam(int x, int y, int min, int max, int origin, CLumBmp* pageBack,
                                                    const char* backName, int barWidth, int dispX, int cells) {
  tagLumBmpFontInfo* font = Font(FontManager::FontName_Geneva9);
  tagXBCtrlHorizontalValueBarParamEx2 p{};
  // The page picture is sampled at the control's own position, which lines up only if `pageBack`
  // shares the page's origin.
  p.x = p.backX = x;
  p.y = p.backY = y;
  p.backgroundImage = pageBack;
  p.barX = 2;
  p.barY = 1;
  p.barWidth = barWidth;
  p.barImage = Image("HorizontalValueBar");
  p.dispX = dispX;
  p.dispY = 2;
  p.cells = cells;
  p.font = font ? font->image : nullptr;
  p.min = min;
  p.max = max;
  p.origin = origin;
  p.displayScale = 1.0f;
  p.pixelsPerUnit = 10.0f;
  p.fineStep = 1.0f;
  p.proportional = 1;
  p.propFont = font;
  p.textColour = 0xFF1E1F22u;
  // Passing 0 cells gives a bar without a value display.
  p.showsValue = cells > 0;
  p.backImage = Image(backName);
  return p;
}
