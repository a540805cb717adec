#pragma once
// The look of the platform layer's own windows on every backend (standard controls, alerts, menus, file
// dialogs): the editor's dark panel, light text, clear states; and a painter that draws it into a port
// in top-down coordinates with UTF-8 text.
#include <cstdint>
#include <string>

#include "compat/draw/CoreGraphics.h"
#include "compat/draw/QuickDraw.h"

namespace compat::look {

// 0xRRGGBB.
constexpr uint32_t kPanel = 0x2B2E33, kPanelEdge = 0x5A6069, kText = 0xE8EAED, kDimText = 0x8A9099,
                   kHighlight = 0x3D7BD9, kHighlightText = 0xFFFFFF, kField = 0x1C1E22, kButton = 0x40444B;
constexpr const char* kFont = "DejaVu Sans";
constexpr const char* kBoldFont = "DejaVu Sans Bold";
constexpr double kTextSize = 12;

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
