#pragma once
// The look of the platform layer's own windows on every backend (standard controls, alerts, menus, file
// dialogs): the editor's dark panel, light text, clear states; and a painter that draws it into a port
// in top-down coordinates with UTF-8 text.
#include <cstdint>
#include <string>

#include "compat/draw/CoreGraphics.h"
#include "compat/draw/QuickDraw.h"
#include "style/PanelStyle.h"

namespace compat::look {

constexpr uint32_t Hex(panelstyle::Rgb c) {
  return uint32_t(c.r * 255 + 0.5) << 16 | uint32_t(c.g * 255 + 0.5) << 8 | uint32_t(c.b * 255 + 0.5);
}
// 0xRRGGBB, from the panel's style sheet: wells and tracks cut into the panel, raised buttons, the amber
// accent for what is lit, light text (dimmed where disabled).
constexpr uint32_t kPanel = Hex(panelstyle::kPanel), kPanelEdge = Hex(panelstyle::kHighlight),
                   kText = Hex(panelstyle::kTextOnPanel), kDimText = 0x7E8188, kHighlight = Hex(panelstyle::kAccent),
                   kHighlightText = Hex(panelstyle::kPanelDeep), kField = Hex(panelstyle::kPanelDeep),
                   kButton = Hex(panelstyle::kPanelRaised);
constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kBoldFont = "DejaVu Sans Bold";
constexpr double kTextSize = 12;
constexpr int kLineHeight = 15;  // from one line of text to the next

// Draws into a port (a window's or an offscreen one) with y growing downward; nothing happens when the
// port has no context.
class Painter {
 public:
  explicit Painter(CGrafPtr port);
  ~Painter();
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  void Fill(int x, int y, int w, int h, uint32_t rgb);
  void Frame(int x, int y, int w, int h, uint32_t rgb);
  // Text with its baseline at y, clipped to the rectangle when one is given (w > 0).
  void Text(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb);
  void ClippedText(int x, int baseline, const std::string& utf8, double size, bool bold, uint32_t rgb, int clipX,
                   int clipY, int clipW, int clipH);
  int TextWidth(const std::string& utf8, double size, bool bold);

 private:
  CGContextRef context_ = nullptr;
  int height_ = 0;
};

}  // namespace compat::look
