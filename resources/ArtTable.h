#pragma once
// The one table of the editor's images: name, frame size, frame count and how to draw a frame. Frames are
// stacked vertically in one PNG "<name>.png". Later images join by adding rows in ArtTable.cpp.
#include <vector>

// Cairo's context, declared here so that readers of the table need no Cairo header.
using cairo_t = struct _cairo;

#include "resources/PanelDraw.h"

// The look shared by every image is the style sheet PanelStyle.h; these short names follow it.
namespace artstyle {
constexpr double kPanel[3] = {panelstyle::kPanel.r, panelstyle::kPanel.g, panelstyle::kPanel.b};
constexpr double kPanelEdge[3] = {panelstyle::kHighlight.r, panelstyle::kHighlight.g, panelstyle::kHighlight.b};
constexpr double kText[3] = {panelstyle::kTextOnPanel.r, panelstyle::kTextOnPanel.g, panelstyle::kTextOnPanel.b};
constexpr double kAccent[3] = {panelstyle::kAccent.r, panelstyle::kAccent.g, panelstyle::kAccent.b};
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
// The controls' knobs, bars, frames, indicators and pictures.
void AddControlArt(std::vector<ArtImage>& table);
// The graphs' wells, labels, routing arrows, arpeggio cells and zone bars.
void AddGraphArt(std::vector<ArtImage>& table);
// The main window's panel, pages, switches, keyboard, wheel and tab strips.
void AddPanelArt(std::vector<ArtImage>& table);
// The program pages' overview boxes, small switches, keyboard and form pictures.
void AddProgPageArt(std::vector<ArtImage>& table);
// The pictures of the program filter, AMS mixer and effect pages.
void AddProgEffectPageArt(std::vector<ArtImage>& table);
// The global pages' dump switch, octave keyboards, key arrow and A/B switch.
void AddGlobalPageArt(std::vector<ArtImage>& table);
// Draws every frame of an image and encodes it as PNG bytes; `words` (optional) gets where it drew words.
bool ArtRenderPNG(const ArtImage& image, std::vector<unsigned char>* png,
                  std::vector<panelstyle::DrawnWords>* words = nullptr);
// Beside the images in the Resources folder: a line for each word box of the art, "IMAGE X Y WIDTH HEIGHT TEXT"
// with tabs between, in the image's pixels (frames stacked).
constexpr const char* kArtWordsFile = "ArtWords.txt";
// The same image with its rows stored unfiltered. Filtered, our flat art is runs of zero bytes, which inflate
// copies a byte at a time from one byte back, the decoder's slowest case; unfiltered, the runs repeat a pixel
// or a row back, decode about twice as fast with nothing to unfilter, and the files come out smaller.
bool ArtUnfilteredPNG(const std::vector<unsigned char>& in, std::vector<unsigned char>* out);
// Releases Cairo's and fontconfig's caches, so leak checkers see a clean exit; draw nothing afterwards.
void ArtReleaseCaches();
