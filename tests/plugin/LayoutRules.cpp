// The layout checker's rules on what a control shows: a switch seen in each of its values, a table's value bar
// with its value, a row clear of its box's frame, and the even letter gaps of a word or a number.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Layers/framework/XELayerBase.h"
#include "compat/draw/GrafPort.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumCtrlTextSwitch.h"
#include "framework/LumControl.h"
#include "framework/LumWindowLayer.h"
#include "tests/plugin/LayoutChecker.h"

namespace layoutcheck {
namespace {

bool Shown(const CLumControl* c) {
  return c->IsVisible() && c->GetWidth() > 0 && c->GetHeight() > 0 && c->GetRect().left < 1000 &&
         c->GetRect().top < 1000;
}

double Lum(uint32_t argb) {
  auto channel = [](uint32_t c) {
    const double v = double(c & 0xFF) / 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(argb >> 16) + 0.7152 * channel(argb >> 8) + 0.0722 * channel(argb);
}

// Two pixels a reader tells apart: their luminances stand 1.25:1 or more.
bool Apart(uint32_t a, uint32_t b) {
  const double la = Lum(a), lb = Lum(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= 1.25;
}

std::vector<uint32_t> Pixels(const GrafPort* port, const tagLumRect& r) {
  std::vector<uint32_t> out;
  for (int y = std::max(0, r.top); y < std::min(port->height, r.bottom); ++y)
    for (int x = std::max(0, r.left); x < std::min(port->width, r.right); ++x) out.push_back(port->Row(y)[x]);
  return out;
}

}  // namespace

std::string LayoutChecker::StateFaults(const std::string& where, CLumWindowLayer* layer) const {
  auto* page = dynamic_cast<XELayerBase*>(layer);
  CLumDrawContext* ctx = layer->GetDrawContext();
  const GrafPort* port = ctx ? ctx->GetPort() : nullptr;
  if (!page || !port) return "";
  std::vector<CLumCtrlSwitch*> switches;
  for (CLumControl* c : layer->GetControls())
    // A text switch (a drop-down) shows its state as its text, which the text rules read.
    if (auto* s = dynamic_cast<CLumCtrlSwitch*>(c); s && !dynamic_cast<CLumCtrlTextSwitch*>(c) && Shown(s) &&
                                                    s->GetMaxIntValue() > s->GetMinIntValue())
      switches.push_back(s);
  if (switches.empty()) return "";
  // The faces under the switches: the page's background and its other controls, drawn as its refresh draws them
  // (a page's own refresh may build its controls anew).
  page->OnDrawBackground(ctx);
  page->OnPostDrawBackground(ctx);
  for (CLumControl* c : layer->GetControls())
    if (c->IsVisible() && !dynamic_cast<CLumCtrlSwitch*>(c)) c->Draw(ctx);
  std::vector<std::vector<uint32_t>> faces;
  for (CLumCtrlSwitch* s : switches) faces.push_back(Pixels(port, s->GetRect()));
  std::ostringstream out;
  for (size_t i = 0; i < switches.size(); ++i) {
    CLumCtrlSwitch* s = switches[i];
    const int value = s->GetIntValue();
    for (int v = s->GetMinIntValue(); v <= std::min(s->GetMaxIntValue(), s->GetMinIntValue() + 15); ++v) {
      s->SetIntValue(v, false);
      s->Draw(ctx);
      const std::vector<uint32_t> drawn = Pixels(port, s->GetRect());
      int marked = 0;
      for (size_t p = 0; p < drawn.size() && p < faces[i].size(); ++p) marked += Apart(drawn[p], faces[i][p]);
      // A mark a reader finds: a fiftieth of the control's pixels and six at least (a waveform picture's thin
      // stroke is a few dozen; a check box's well is most of them).
      if (marked < std::max(6, int(drawn.size()) / 50))
        out << where << ": " << Describe(s) << " at value " << v << " leaves " << marked << " of " << drawn.size()
            << " pixels apart from its face\n";
    }
    s->SetIntValue(value, false);
  }
  return out.str();
}

std::string LayoutChecker::ValueFaults(const std::string& where, CLumWindowLayer* layer) const {
  std::ostringstream out;
  for (CLumControl* c : layer->GetControls()) {
    auto* bar = dynamic_cast<CXBCtrlHorizontalValueBar*>(c);
    // The thin bars and the play strip's short ones (51 wide) are meters of values their page's tables show.
    if (!bar || !Shown(bar) || bar->GetHeight() < 13 || bar->GetWidth() < 60) continue;
    const bool shown = std::any_of(m_texts.begin(), m_texts.end(), [&](const Text& t) {
      return t.layer == layer && t.control == bar && !t.ink.empty();
    });
    if (!shown) out << where << ": " << Describe(bar) << " shows no value\n";
  }
  return out.str();
}

std::string LayoutChecker::FrameFaults(const std::string& where, CLumWindowLayer* layer) {
  // A framed box's line and its shade: what stands within this many pixels of its edge sits on the frame.
  constexpr int kFrame = 2;
  std::vector<const XEStaticBmp*> boxes;
  for (CLumControl* c : layer->GetControls())
    if (auto* box = dynamic_cast<const XEStaticBmp*>(c); box && Shown(box) && box->GetFrameEdge() > 0)
      boxes.push_back(box);
  std::ostringstream out;
  for (CLumControl* c : layer->GetControls()) {
    if (!Shown(c) || dynamic_cast<const XEStaticBmp*>(c)) continue;
    const tagLumRect& r = c->GetRect();
    for (const XEStaticBmp* box : boxes) {
      const tagLumRect& b = box->GetRect();
      const bool inside = r.left >= b.left && r.top >= b.top && r.right <= b.right && r.bottom <= b.bottom;
      if (!inside) continue;
      // A field's frame is drawn round its text's rectangle, in its focus margin.
      const int m = c->GetFocusMargin();
      const int clear = std::min({r.left - m - b.left, r.top - m - b.top, b.right - r.right - m, b.bottom - r.bottom - m});
      if (clear < kFrame)
        out << where << ": " << Describe(c) << " stands on the frame of " << Describe(box) << " (" << clear
            << " px clear)\n";
    }
  }
  return out.str();
}

std::string LayoutChecker::GapFaults(const std::string& name, const Text& t) {
  // The runs of one word (letters) or one number (digits), each character's ink columns in order.
  std::vector<std::vector<std::pair<int, int>>> runs;
  int kind = 0;  // 1: letters, 2: digits
  for (size_t i = 0; i < t.text.size() && i < t.letters.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(t.text[i]);
    const int k = std::isalpha(c) ? 1 : std::isdigit(c) ? 2 : 0;
    if (k == 0 || t.letters[i].first < 0) {
      kind = 0;
      continue;
    }
    if (k != kind) runs.emplace_back();
    kind = k;
    runs.back().push_back(t.letters[i]);
  }
  std::ostringstream out;
  for (const auto& run : runs) {
    if (run.size() < 3) continue;
    std::vector<int> gaps;
    for (size_t i = 1; i < run.size(); ++i) gaps.push_back(run[i].first - run[i - 1].second - 1);
    std::vector<int> sorted = gaps;
    std::sort(sorted.begin(), sorted.end());
    const int usual = sorted[sorted.size() / 2];
    // A gap two columns wider than the usual one (and at least three) reads as a space.
    for (size_t i = 0; i < gaps.size(); ++i)
      if (gaps[i] >= 3 && gaps[i] >= usual + 2) {
        out << name << " sets letters apart: " << gaps[i] << " px between its ink at x " << run[i].second
            << " and x " << run[i + 1].first << ", " << usual << " px between the others\n";
        break;
      }
  }
  return out.str();
}

}  // namespace layoutcheck
