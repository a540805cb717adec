#pragma once
// The one table of the editor's images: name, frame size, frame count and how to draw a frame. Frames are
// stacked vertically in one PNG "<name>.png". Later images join by adding rows in ArtTable.cpp.
#include <vector>

// Cairo's context, declared here so that readers of the table need no Cairo header.
using cairo_t = struct _cairo;

// Look shared by every image: dark panel, light text.
namespace artstyle {
constexpr double kPanel[3] = {0.12, 0.13, 0.15};
constexpr double kPanelEdge[3] = {0.24, 0.26, 0.29};
constexpr double kText[3] = {0.92, 0.93, 0.95};
constexpr double kAccent[3] = {0.95, 0.62, 0.20};
}  // namespace artstyle

struct ArtImage;
// Draws one frame into a context whose origin is the frame's top-left corner and whose clip is the frame.
using ArtDrawFn = void (*)(cairo_t* cr, const ArtImage& image, int frame);

struct ArtImage {
  const char* name;
  int width;
  int height;  // of one frame
  int frames;
  ArtDrawFn draw;
  int arg;  // for the drawing function (for a font strip: its index)
};

std::vector<ArtImage> ArtTable();
// The nine glyph strips (one frame per character code).
void AddFontStrips(std::vector<ArtImage>& table);
