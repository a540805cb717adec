#include "tests/plugin/LayoutChecker.h"

#include "tests/plugin/LayoutGraphRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <typeinfo>

#include <cxxabi.h>

#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "compat/draw/GrafPort.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowToolbox.h"
#include "framework/CLumBmp.h"
#include "style/BmpFontMetrics.h"
#include "framework/LumControl.h"
#include "framework/LumTextDrawObserver.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

namespace layoutcheck {
namespace {

struct Box {
  int left, top, right, bottom;
  bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
  bool Holds(const Box& o) const { return left <= o.left && top <= o.top && right >= o.right && bottom >= o.bottom; }
  bool operator==(const Box& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};

Box BoxOf(const CLumControl* c) { return {c->GetRect().left, c->GetRect().top, c->GetRect().right, c->GetRect().bottom}; }

// Shown on the page: hidden controls and the ones parked off the page on purpose (at 1000 and beyond) are not.
bool OnPage(const CLumControl* c) {
  return c->IsVisible() && c->GetWidth() > 0 && c->GetHeight() > 0 && c->GetRect().left < 1000 &&
         c->GetRect().top < 1000;
}

std::string TypeName(const void* object, const std::type_info& type) {
  (void)object;
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = status == 0 && name ? name : type.name();
  std::free(name);
  return out;
}

double Channel(uint32_t c) {
  const double v = double(c & 0xFF) / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t argb) {
  return 0.2126 * Channel(argb >> 16) + 0.7152 * Channel(argb >> 8) + 0.0722 * Channel(argb);
}

// The middle one of the values' luminances: a few stray pixels (a shadow, a frame's edge) move it little.
double MedianLuminance(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + long(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// A glyph pixel as a tinted text draws it: each channel scaled by the colour's.
uint32_t Tinted(uint32_t pixel, uint32_t colour) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8)
    out |= ((pixel >> shift & 0xFF) * (colour >> shift & 0xFF) / 255) << shift;
  return out;
}

}  // namespace

std::set<std::string> Lines(const std::string& text) {
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.insert(line);
  return lines;
}

double LayoutChecker::Contrast(uint32_t a, uint32_t b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::string LayoutChecker::Describe(const CLumControl* c) {
  if (!c) return "the page's background";
  std::ostringstream out;
  out << TypeName(c, typeid(*c)) << " " << c->m_iId;
  if (c->m_iUserValue) out << "/" << c->m_iUserValue;
  const Box b = BoxOf(c);
  out << " at (" << b.left << ", " << b.top << " " << b.right - b.left << "x" << b.bottom - b.top << ")";
  if (auto* label = dynamic_cast<const XEStaticText*>(c)) out << " \"" << label->GetText() << "\"";
  return out.str();
}

void LayoutChecker::Observe(const LumTextDraw& d, void* self) {
  auto* me = static_cast<LayoutChecker*>(self);
  Text t{me->m_layer, me->m_control, d.x, d.y, d.width, d.room, d.text, d.font, {}, {}, {}, {}, false};
  t.inPage = me->m_layer && d.ctx == me->m_layer->GetDrawContext();
  // The glyphs' pixels where the context draws them: ink is what stands out of its cell (a bright glyph over
  // its dark shadow, or a cell's pixels unlike its corner), clipped to the room as the drawing is.
  t.letters.assign(std::strlen(d.text), {-1, -1});
  size_t letter = 0;  // the character being added
  auto add = [&](CLumBmp* image, int sx, int sy, int w, int h, int at) {
    const uint32_t corner = image->GetPixel(sx, sy);
    for (int gy = 0; gy < h; ++gy)
      for (int gx = 0; gx < w; ++gx) {
        const uint32_t p = image->GetPixel(sx + gx, sy + gy);
        if ((p >> 24) < 0x20) continue;
        t.glyph.emplace_back(at + gx, d.y + gy);
        // The letter's columns as its font measures them (a thin stroke counts, as in the advances).
        if (d.font ? IsBmpGlyphInk(p) : p != corner && (p >> 24) >= kBmpInkAlpha) {
          auto& [first, last] = t.letters[letter];
          first = first < 0 ? at + gx : std::min(first, at + gx);
          last = std::max(last, at + gx);
        }
        // The glyph's body (its smoothed edges blend into the background and say little of the colour).
        const bool ink = d.font ? (p >> 24) >= 0xC0 && Luminance(p) >= 0.5 : p != corner && (p >> 24) >= 0xC0;
        if (!ink) continue;
        t.ink.emplace_back(at + gx, d.y + gy);
        t.inkLum.push_back(Luminance(d.font ? Tinted(p, d.colour) : p));
      }
  };
  if (d.font && d.font->image) {
    int pen = d.x, remaining = d.room;
    for (const char* p = d.text; *p && remaining >= 1; ++p) {
      const int c = static_cast<unsigned char>(*p) & 0x7F;
      if (c == 13) {
        const int step = d.expandTabs ? 40 - pen % 40 : 0;
        pen += step;
        remaining -= step;
        continue;
      }
      const int w = std::min({d.font->glyphWidth[c], remaining, d.font->image->GetWidth()});
      letter = size_t(p - d.text);
      if (w > 0) add(d.font->image, 0, c * d.font->cellHeight, w, d.font->cellHeight, pen);
      pen += d.font->advance[c];
      remaining -= d.font->advance[c];
    }
  } else if (d.strip) {
    for (int i = 0; i * d.cellWidth < d.room && d.text[i]; ++i) {
      const int code = static_cast<signed char>(d.text[i]);
      letter = size_t(i);
      if (code > 32) add(d.strip, 0, code * d.cellHeight, d.cellWidth, d.cellHeight, d.x + i * d.cellWidth);
    }
  }
  me->m_texts.push_back(std::move(t));
}

// A line in the page's own buffer, taken down with the pixels it is about to cover: the pen's colour blended
// over each, and each as it was. A pen well below opaque shades an area line by line (a graph's fill under its
// curve): that is no line to read.
void LayoutChecker::ObserveLine(const LumLineDraw& d, void* self) {
  auto* me = static_cast<LayoutChecker*>(self);
  if (!me->m_layer || d.ctx != me->m_layer->GetDrawContext() || (d.colour >> 24) < 0x80) return;
  const GrafPort* port = d.ctx->GetPort();
  if (!port) return;
  const int x0 = int(d.x0), y0 = int(d.y0), x1 = int(d.x1), y1 = int(d.y1);
  Line l{me->m_layer, me->m_control, (x0 + x1) / 2, (y0 + y1) / 2, d.colour, 1, {}, {}};
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const double alpha = double(d.colour >> 24) / 255.0;
  for (int i = 0; i <= steps; ++i) {
    const int x = steps ? x0 + (x1 - x0) * i / steps : x0, y = steps ? y0 + (y1 - y0) * i / steps : y0;
    if (x < 0 || y < 0 || x >= port->width || y >= port->height) continue;
    const uint32_t p = port->Row(y)[x];
    if ((p >> 24) != 0xFF) continue;  // a clear pixel shows what lies below the layer
    // A line drawn again over itself (zone borders that meet) stands against what it was first drawn over.
    if (!me->m_traced.insert(uint64_t(d.colour) << 32 | uint64_t(y) << 16 | uint64_t(x)).second) continue;
    uint32_t ink = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      ink |= uint32_t(std::lround(alpha * (d.colour >> shift & 0xFF) + (1 - alpha) * (p >> shift & 0xFF))) << shift;
    l.ink.push_back(Luminance(ink));
    l.under.push_back(Luminance(p));
  }
  if (!l.ink.empty()) me->m_lines.push_back(std::move(l));
}

void LayoutChecker::ObserveImage(const LumImageDraw& d, void* self) {
  auto* me = static_cast<LayoutChecker*>(self);
  me->m_artWords.Observe(d, me->m_layer);
}

// The layer drawn again as its refresh draws it, each text taken down with the control that drew it: a page
// refreshes itself (its texts are the controls' under them, or its background's), other layers draw their
// controls one by one.
void LayoutChecker::Capture(CLumWindowLayer* layer) {
  m_layer = layer;
  m_control = nullptr;
  m_traced.clear();
  CLumDrawContext* ctx = layer->GetDrawContext();
  if (!ctx) return;
  const size_t first = m_texts.size(), firstLine = m_lines.size();
  if (auto* page = dynamic_cast<XELayerBase*>(layer)) {
    page->OnRefresh();
    auto owner = [&](int x, int y, const CLumControl*& control) {
      const Box at{x, y, x + 1, y + 1};
      for (CLumControl* c : layer->GetControls())
        if (OnPage(c) && BoxOf(c).Meets(at) && (!control || !dynamic_cast<const XEStaticBmp*>(c))) control = c;
    };
    for (size_t i = first; i < m_texts.size(); ++i)
      if (m_texts[i].inPage) owner(m_texts[i].x, m_texts[i].y, m_texts[i].control);
    for (size_t i = firstLine; i < m_lines.size(); ++i) owner(m_lines[i].x, m_lines[i].y, m_lines[i].control);
  } else {
    for (CLumControl* c : layer->GetControls()) {
      if (!c->IsVisible()) continue;
      m_control = c;
      c->SetDirty(false);
      c->Draw(ctx);
    }
  }
  m_control = nullptr;
}

std::string LayoutChecker::PlaceFaults(const std::string& where, CLumWindowLayer* layer) const {
  std::ostringstream out;
  std::vector<const CLumControl*> shown;
  for (CLumControl* c : layer->GetControls())
    if (OnPage(c)) shown.push_back(c);
  const Box page{0, 0, layer->GetWidth(), layer->GetHeight()};
  auto flat = [](const CLumControl* c) { return dynamic_cast<const XEStaticBmp*>(c) != nullptr; };
  for (size_t i = 0; i < shown.size(); ++i) {
    const Box a = BoxOf(shown[i]);
    const tagLumRect& lr = layer->GetRect();
    const Box inWindow{a.left + lr.left, a.top + lr.top, a.right + lr.left, a.bottom + lr.top};
    if (!page.Holds(a))
      out << where << ": " << Describe(shown[i]) << " runs past its page (" << page.right << "x" << page.bottom << ")\n";
    else if (!Box{0, 0, m_window->GetWidth(), m_window->GetHeight()}.Holds(inWindow))
      out << where << ": " << Describe(shown[i]) << " runs past the window's edge\n";
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Box b = BoxOf(shown[j]);
      // Buttons stacked on a shared frame line (one pixel) do not cover each other.
      const int across = std::min(a.right, b.right) - std::max(a.left, b.left);
      const int down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
      if (a == b || !a.Meets(b) || across <= 1 || down <= 1) continue;
      // A picture (a group's box, a plate) holds the controls drawn on it; a group box the other half crosses
      // is cut.
      if ((flat(shown[i]) && a.Holds(b)) || (flat(shown[j]) && b.Holds(a))) continue;
      const char* what = flat(shown[i]) || flat(shown[j]) ? " crosses " : " overlaps ";
      out << where << ": " << Describe(shown[j]) << what << Describe(shown[i]) << "\n";
    }
  }
  return out.str();
}

std::string LayoutChecker::TextFaults(const std::string& where, const Text& t) const {
  std::ostringstream out;
  const std::string name = where + ": " + Describe(t.control) + " text \"" + t.text + "\"";
  if (t.width > t.room) out << name << " is " << t.width << " px wide in a room of " << t.room << "\n";
  out << FaceFaults(name, t) << GapFaults(name, t);
  if (!t.inPage || t.ink.empty()) return out.str();
  Box ink{t.ink[0].first, t.ink[0].second, t.ink[0].first + 1, t.ink[0].second + 1};
  for (const auto& [x, y] : t.ink)
    ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
  if (t.control && !BoxOf(t.control).Holds(ink))
    out << name << " runs out of its box: ink (" << ink.left << ", " << ink.top << ")-(" << ink.right << ", "
        << ink.bottom << ")\n";
  // Contrast on the composed window: the ink's pixels against the other pixels of the text's box, a pixel
  // around it. A text hidden under a layer above is not seen and not measured.
  const tagLumRect& lr = t.layer->GetRect();
  GrafPort* port = GetWindowPort(m_window->GetWindowRef());
  if (!port) return out.str();
  std::set<std::pair<int, int>> glyph(t.glyph.begin(), t.glyph.end());
  std::vector<double> inkLum, backLum;
  int hidden = 0;
  for (const auto& [x, y] : t.ink) {
    const int wx = x + lr.left, wy = y + lr.top;
    if (wx < 0 || wy < 0 || wx >= port->width || wy >= port->height || Covered(t.layer, wx, wy)) {
      ++hidden;
      continue;
    }
    inkLum.push_back(Luminance(port->Row(wy)[wx]));
  }
  if (inkLum.empty()) return out.str();
  if (hidden) out << name << " is partly hidden under another layer (" << hidden << " of " << t.ink.size() << " pixels)\n";
  for (int y = ink.top - 1; y <= ink.bottom; ++y)
    for (int x = ink.left - 1; x <= ink.right; ++x) {
      const int wx = x + lr.left, wy = y + lr.top;
      if (glyph.count({x, y}) || wx < 0 || wy < 0 || wx >= port->width || wy >= port->height) continue;
      backLum.push_back(Luminance(port->Row(wy)[wx]));
    }
  const double li = MedianLuminance(inkLum), lb = MedianLuminance(backLum);
  const double ratio = (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05);
  if (!backLum.empty() && ratio < kMinContrast)
    out << name << " stands " << std::round(ratio * 100) / 100 << ":1 against the pixels around it\n";
  if (!backLum.empty()) out << CutFaults(name, t, lb);
  return out.str();
}

// Each ink pixel of a readable text shows the colour it was drawn in on the composed window; one nearer the
// background than its own colour was drawn over (a frame, a neighbour) or never drawn (a clip): its letter is
// cut.
std::string LayoutChecker::CutFaults(const std::string& name, const Text& t, double backLum) const {
  if (t.ink.empty()) return "";
  const tagLumRect& lr = t.layer->GetRect();
  GrafPort* port = GetWindowPort(m_window->GetWindowRef());
  // Where two glyphs of the text meet (a letter's shadow over its neighbour), the text covers itself.
  std::map<std::pair<int, int>, int> touched;
  for (const auto& p : t.glyph) ++touched[p];
  int cut = 0, shown = 0, first = 0;
  for (size_t i = 0; i < t.ink.size(); ++i) {
    const auto [x, y] = t.ink[i];
    if (touched[{x, y}] > 1) continue;
    const int wx = x + lr.left, wy = y + lr.top;
    const double drawn = t.inkLum[i], apart = std::abs(drawn - backLum);
    if (apart < 0.1 || (wx >= 0 && wy >= 0 && wx < port->width && wy < port->height && Covered(t.layer, wx, wy)))
      continue;
    ++shown;
    const bool on = wx >= 0 && wy >= 0 && wx < port->width && wy < port->height;
    if ((!on || std::abs(Luminance(port->Row(wy)[wx]) - drawn) > apart / 2) && !cut++) first = x;
  }
  std::ostringstream out;
  if (cut)
    out << name << " is cut where it shows: " << cut << " of " << shown << " ink pixels do not show, the first at x "
        << first << "\n";
  // The column beside the ink at either end is the field's face; a frame there meets the letter and cuts it.
  int left = t.ink[0].first, right = left, top = t.ink[0].second, bottom = top;
  double inkLum = 0;
  for (size_t i = 0; i < t.ink.size(); ++i) {
    left = std::min(left, t.ink[i].first), right = std::max(right, t.ink[i].first);
    top = std::min(top, t.ink[i].second), bottom = std::max(bottom, t.ink[i].second);
    inkLum += t.inkLum[i] / double(t.ink.size());
  }
  const double apart = std::abs(inkLum - backLum);
  // The column's pixels a glyph's smoothed edge takes are the glyph's, not the field's.
  auto edge = [&](int x) {
    int unlike = 0, seen = 0;
    for (int y = top; y <= bottom; ++y) {
      const int wx = x + lr.left, wy = y + lr.top;
      if (wx < 0 || wy < 0 || wx >= port->width || wy >= port->height || Covered(t.layer, wx, wy)) return false;
      if (touched.count({x, y})) continue;
      ++seen;
      if (std::abs(Luminance(port->Row(wy)[wx]) - backLum) > apart / 2) ++unlike;
    }
    return seen * 2 >= bottom - top + 1 && unlike * 4 >= seen * 3;
  };
  if (apart >= 0.1 && (edge(left - 1) || edge(right + 1)))
    out << name << " meets the edge of its field: ink (" << left << ", " << top << ")-(" << right + 1 << ", "
        << bottom + 1 << ")\n";
  return out.str();
}

// The plain face squeezed to fit a long name cannot be read at the pages' size: a name needs its room.
std::string LayoutChecker::FaceFaults(const std::string& name, const Text& t) {
  FontManager* fonts = FontManager::mInstance;
  if (!t.font || !fonts || t.font != fonts->GetBmpFontInfo(FontManager::FontName_Geneva9_Narrow)) return "";
  return name + " is in the condensed face, below the readable size\n";
}

// A text or line at (wx, wy) on the window under a shown layer above its own is not seen.
bool LayoutChecker::Covered(const CLumWindowLayer* layer, int wx, int wy) const {
  bool above = false;
  for (CLumWindowLayer* l : m_shown) {
    if (above) {
      const tagLumRect& r = l->GetRect();
      if (wx >= r.left && wx < r.right && wy >= r.top && wy < r.bottom) return true;
    }
    above = above || l == layer;
  }
  return false;
}

// A control's lines of one colour (a curve is many short ones) are measured together.
std::string LayoutChecker::LineFaults(const std::string& where, CLumWindowLayer* layer) const {
  std::vector<Line> drawn;
  const tagLumRect& lr = layer->GetRect();
  for (const Line& l : m_lines) {
    if (l.layer != layer || Covered(layer, lr.left + l.x, lr.top + l.y)) continue;
    auto same = std::find_if(drawn.begin(), drawn.end(),
                             [&](const Line& d) { return d.control == l.control && d.colour == l.colour; });
    if (same == drawn.end()) {
      drawn.push_back(l);
      continue;
    }
    ++same->segments;
    same->ink.insert(same->ink.end(), l.ink.begin(), l.ink.end());
    same->under.insert(same->under.end(), l.under.begin(), l.under.end());
  }
  std::ostringstream out;
  for (const Line& l : drawn) {
    const double li = MedianLuminance(l.ink), lb = MedianLuminance(l.under);
    const double ratio = (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05);
    if (ratio >= kMinContrast) continue;
    char colour[16];
    std::snprintf(colour, sizeof colour, "#%08X", l.colour);
    out << where << ": " << Describe(l.control) << " " << l.segments << (l.segments == 1 ? " line" : " lines")
        << " in " << colour << " stand " << std::round(ratio * 100) / 100 << ":1 against the pixels under them\n";
  }
  return out.str();
}

std::string LayoutChecker::Check(const std::string& where, int firstLayer) {
  return Check(where, firstLayer, [](CLumWindowLayer*) { return true; });
}

std::string LayoutChecker::Check(const std::string& where, int firstLayer,
                                 const std::function<bool(CLumWindowLayer*)>& which) {
  m_texts.clear();
  m_lines.clear();
  m_shown.clear();
  for (int i = 0; i < m_window->GetLayerCount(); ++i) {
    CLumWindowLayer* layer = m_window->GetLayerByIndex(i);
    if (layer && layer->IsVisible() && layer->GetDrawContext()) m_shown.push_back(layer);
  }
  // Drawn a value at a time before the texts are taken down, each page left as its refresh draws it.
  std::map<CLumWindowLayer*, std::string> states;
  for (int i = firstLayer; i < m_window->GetLayerCount(); ++i) {
    CLumWindowLayer* layer = m_window->GetLayerByIndex(i);
    if (layer && layer->IsVisible() && which(layer))
      states[layer] = StateFaults(where + " [" + TypeName(layer, typeid(*layer)) + "]", layer);
  }
  m_artWords.Start();
  LumSetTextDrawObserver(&LayoutChecker::Observe, this);
  LumSetLineDrawObserver(&LayoutChecker::ObserveLine, this);
  LumSetImageDrawObserver(&LayoutChecker::ObserveImage, this);
  for (int i = firstLayer; i < m_window->GetLayerCount(); ++i) {
    CLumWindowLayer* layer = m_window->GetLayerByIndex(i);
    if (layer && layer->IsVisible()) Capture(layer);
  }
  LumSetTextDrawObserver(nullptr, nullptr);
  LumSetLineDrawObserver(nullptr, nullptr);
  LumSetImageDrawObserver(nullptr, nullptr);
  m_layer = nullptr;
  m_window->DrawLayers(true);
  if (m_show) m_show();
  // For looking them over: ZEMRA_LAYOUT_PICTURES names a folder that gets each checked view as a PNG.
  if (const char* folder = std::getenv("ZEMRA_LAYOUT_PICTURES")) {
    std::string file = std::string(folder) + "/" + where + ".png";
    for (size_t i = std::strlen(folder) + 1; i < file.size() - 4; ++i)
      if (file[i] == ' ' || file[i] == '/') file[i] = '-';
    compat::headless::SaveWindowAsPNG(m_window->GetWindowRef(), file.c_str());
  }
  std::string faults;
  for (int i = firstLayer; i < m_window->GetLayerCount(); ++i) {
    CLumWindowLayer* layer = m_window->GetLayerByIndex(i);
    if (!layer || !layer->IsVisible() || !which(layer)) continue;
    const std::string place = where + " [" + TypeName(layer, typeid(*layer)) + "]";
    faults += PlaceFaults(place, layer) + FrameFaults(place, layer) + states[layer] + ValueFaults(place, layer);
    for (const Text& t : m_texts)
      if (t.layer == layer) faults += TextFaults(place, t);
    faults += LineFaults(place, layer);
    faults += RoutingLineFaults(place, layer, GetWindowPort(m_window->GetWindowRef()),
                                [&](int x, int y) { return Covered(layer, x, y); });
    faults += m_artWords.Faults(
        place, layer, GetWindowPort(m_window->GetWindowRef()), [&](int x, int y) { return Covered(layer, x, y); },
        [&](int x, int y) {
          const Box at{x, y, x + 1, y + 1};
          for (CLumControl* c : layer->GetControls())
            if (OnPage(c) && !c->IsEnabled() && BoxOf(c).Meets(at)) return true;
          return false;
        });
  }
  return faults;
}

}  // namespace layoutcheck
