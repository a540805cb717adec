#pragma once
// What a musician would trip over on the window as it stands: a text wider than its box by its font's own
// metrics, a text cut where it shows (part of its ink not on the window, or its ink meeting its field's edge), a
// text in a face too small to read, a control past its page or across a group box, two controls over each
// other, a text whose ink stands below 4.5:1 against the pixels around it on the composed window, a line that
// stands below 4.5:1 against the pixels it is drawn over, and words in the art (tab captions) below 4.5:1
// against their face; a control that leaves no mark against its face in one of its states, a table's value bar
// that shows no value, a row or field on or across its box's frame, and letters of a word or digits of a number
// set apart (LayoutRules.cpp); and a routing picture's line that ends on nothing or runs on through a control
// (LayoutGraphRules). Each fault is a line naming the place, the control (or the image) and the measure. Beside
// the checker, LayoutGraphRules names a graph that draws the same at every value of a parameter it is given.
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "tests/plugin/ArtWordsRule.h"

class CLumControl;
class CLumWindow;
class CLumWindowLayer;
struct LumTextDraw;
struct LumLineDraw;
struct tagLumBmpFontInfo;

namespace layoutcheck {

class LayoutChecker {
 public:
  static constexpr double kMinContrast = 4.5;

  // `show` puts what the window's layers hold on its port (a host's draw call for an editor in a view).
  LayoutChecker(CLumWindow* window, std::function<void()> show) : m_window(window), m_show(std::move(show)) {}
  // Redraws the window's shown layers from `firstLayer` up and returns their faults, each line starting with
  // `where`. Layers below `firstLayer` (a dimmed panel under a dialog) still cover nothing but are not checked.
  std::string Check(const std::string& where, int firstLayer = 0);
  // The same for the shown layers `which` takes (from `firstLayer` up); the others are drawn, not checked.
  std::string Check(const std::string& where, int firstLayer, const std::function<bool(CLumWindowLayer*)>& which);

  // The contrast ratio of two colours (0xAARRGGBB, alpha ignored) by their relative luminance.
  static double Contrast(uint32_t a, uint32_t b);
  static std::string Describe(const CLumControl* c);
  const ArtWordsRule& ArtWords() const { return m_artWords; }

 private:
  struct Text {
    CLumWindowLayer* layer;
    const CLumControl* control;  // null: the page's own background
    int x, y, width, room;
    std::string text;
    const tagLumBmpFontInfo* font;  // null: fixed cells
    std::vector<std::pair<int, int>> ink, glyph;  // the ink, and every pixel a glyph touches, in the context
    std::vector<double> inkLum;                   // the luminance each ink pixel was drawn in
    std::vector<std::pair<int, int>> letters;     // each character's ink columns (first, last; -1, -1: none)
    bool inPage;                                  // drawn in the page's own buffer (not a list's cell)
  };
  struct Line {
    CLumWindowLayer* layer;
    const CLumControl* control;  // null: the page's own background
    int x, y;                    // the middle of the first line, for finding its control
    unsigned int colour;
    int segments;
    std::vector<double> ink, under;  // luminances along the lines: the pen over each pixel, and the pixel
  };
  static void Observe(const LumTextDraw& draw, void* self);
  static void ObserveLine(const LumLineDraw& draw, void* self);
  static void ObserveImage(const LumImageDraw& draw, void* self);
  bool Covered(const CLumWindowLayer* layer, int wx, int wy) const;
  std::string LineFaults(const std::string& where, CLumWindowLayer* layer) const;
  void Capture(CLumWindowLayer* layer);
  std::string PlaceFaults(const std::string& where, CLumWindowLayer* layer) const;
  std::string TextFaults(const std::string& where, const Text& t) const;
  // A text whose ink the window does not show where it was drawn (a field's frame, a clip or a neighbour cuts
  // it), or whose ink meets its field's edge.
  std::string CutFaults(const std::string& name, const Text& t, double backLum) const;
  // A text in a face too small to read (the plain face squeezed).
  static std::string FaceFaults(const std::string& name, const Text& t);
  // LayoutRules.cpp. A switch that draws nothing against its face in one of its values: each is drawn on the
  // page in turn, the page's face under it taken with the switches hidden.
  std::string StateFaults(const std::string& where, CLumWindowLayer* layer) const;
  // A value bar a row tall that shows no value beside it.
  std::string ValueFaults(const std::string& where, CLumWindowLayer* layer) const;
  // A control on a framed box's frame or closer to it than the frame's width.
  static std::string FrameFaults(const std::string& where, CLumWindowLayer* layer);
  // Letters of one word, or digits of one number, with a gap wider than the text's others.
  static std::string GapFaults(const std::string& name, const Text& t);

  CLumWindow* m_window;
  std::function<void()> m_show;
  CLumWindowLayer* m_layer = nullptr;
  const CLumControl* m_control = nullptr;
  std::vector<Text> m_texts;
  std::vector<Line> m_lines;
  std::unordered_set<uint64_t> m_traced;  // the pixels each line colour has drawn on the layer being captured
  std::vector<CLumWindowLayer*> m_shown;
  ArtWordsRule m_artWords{ZEMRA_BUNDLE_RESOURCES};
};

// The non-empty lines of a checker's report.
std::set<std::string> Lines(const std::string& text);

}  // namespace layoutcheck
