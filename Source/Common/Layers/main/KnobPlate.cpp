/*
 * Breaks a label into at most two lines and draws them centred on the plate. DrawText asks Lines
 * for the split, and both measure with InkWidth, so the fit test and the centring agree.
 */
#include "Source/Common/Layers/main/KnobPlate.h"

#include <algorithm>
#include <cstdlib>

#include "framework/CLumDrawContext.h"
#include "style/BmpFontMetrics.h"

namespace {

// The spacing after the last letter is not ink, so it is taken off; the clamp keeps an empty text
// at 0.
int InkWidth(tagLumBmpFontInfo* font, const std::string& text) {
  return std::max(LumGetBmpTextWidth(font, text.c_str()) - kBmpLetterSpacing, 0);
}

}  // namespace

std::vector<std::string> KnobPlate::Lines() const {
  const std::string text = m_pText ? m_pText : "";
  if (!m_pFont || InkWidth(m_pFont, text) <= GetWidth() - 2 * kMargin) return {text};
  size_t cut = std::string::npos;
  // Distances count characters, not pixels, and a tie keeps the earlier blank. "LFO1 Pitch Depth"
  // has 16 characters and blanks at 4 and 10; 10 is nearer to 8, giving "LFO1 Pitch" and "Depth".
  for (size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1))
    if (cut == std::string::npos || std::abs(int(at) - int(text.size() / 2)) < std::abs(int(cut) - int(text.size() / 2)))
      cut = at;
  if (cut == std::string::npos) return {text};
  return {text.substr(0, cut), text.substr(cut + 1)};
}

void KnobPlate::DrawText(CLumDrawContext* ctx) {
  if (!ctx || !m_pText || !m_pFont) return;
  const std::vector<std::string> lines = Lines();
  const int th = m_pFont->textHeight, gap = 1;
  const int block = int(lines.size()) * th + (int(lines.size()) - 1) * gap;
  unsigned int colour = m_uColour;
  // Scales only the alpha in the top byte; the low 24 bits stay.
  if (!m_bEnabled)
    colour = (colour & 0x00FFFFFFu) | static_cast<unsigned int>(float(colour >> 24) * m_fDisabledAlpha) << 24;
  int y = m_rc.top + std::max((GetHeight() - block) / 2, 0);
  for (const std::string& line : lines) {
    const int x = std::max((GetWidth() - InkWidth(m_pFont, line)) / 2, 0);
    ctx->DrawBmpTextProportional(m_rc.left + x, y, line.c_str(), GetWidth() - x, m_pFont, colour, false);
    y += th + gap;
  }
}
