#include "tests/plugin/ArtWordsRule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "compat/draw/GrafPort.h"
#include "framework/CLumBmp.h"
#include "framework/LumTextDrawObserver.h"
#include "framework/LumWindowLayer.h"
#include "framework/ResourceManager.h"
#include "resources/ArtTable.h"

namespace layoutcheck {
namespace {

double Channel(uint32_t c) {
  const double v = double(c & 0xFF) / 255.0;
  return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t argb) {
  return 0.2126 * Channel(argb >> 16) + 0.7152 * Channel(argb >> 8) + 0.0722 * Channel(argb);
}

}  // namespace

ArtWordsRule::ArtWordsRule(const std::string& resources) {
  std::ifstream in(resources + "/" + kArtWordsFile);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    Words w;
    std::string x, y, width, height;
    if (std::getline(fields, w.image, '\t') && std::getline(fields, x, '\t') && std::getline(fields, y, '\t') &&
        std::getline(fields, width, '\t') && std::getline(fields, height, '\t') && std::getline(fields, w.text)) {
      w.x = std::stoi(x), w.y = std::stoi(y), w.width = std::stoi(width), w.height = std::stoi(height);
      m_words.push_back(w);
    }
  }
  for (const Words& w : m_words) m_byName[w.image].push_back(&w);
}

// The images are the image cache's: each name is looked up once, when the first copy is seen.
const std::vector<const ArtWordsRule::Words*>* ArtWordsRule::WordsOf(const CLumBmp* image) {
  if (m_byImage.empty() && ResourceManager::GetInstance()) {
    for (const auto& [name, words] : m_byName)
      if (CLumBmp* loaded = ResourceManager::GetInstance()->LoadImage(name)) m_byImage[loaded] = words;
    m_byImage[nullptr] = {};
  }
  auto it = m_byImage.find(image);
  return it == m_byImage.end() ? nullptr : &it->second;
}

void ArtWordsRule::Observe(const LumImageDraw& d, CLumWindowLayer* layer) {
  // A disabled control's faded copy is not read as its words.
  if (!layer || d.ctx != layer->GetDrawContext() || d.alpha < 1.0f) return;
  const std::vector<const Words*>* words = WordsOf(d.src);
  if (!words) return;
  // A word counts where the copy takes all of its box.
  for (const Words* w : *words)
    if (w->x >= d.sx && w->y >= d.sy && w->x + w->width <= d.sx + d.w && w->y + w->height <= d.sy + d.h)
      m_shown.push_back({layer, w, d.x + w->x - d.sx, d.y + w->y - d.sy});
}

// The face is what lies in a ring two pixels wide around the word's box; the ink is the box's pixel that stands
// furthest from the face but for the furthest fiftieth (the strokes' cores, not a stray pixel).
std::string ArtWordsRule::Faults(const std::string& where, CLumWindowLayer* layer, const GrafPort* port,
                                 const std::function<bool(int, int)>& covered,
                                 const std::function<bool(int, int)>& disabled) const {
  if (!port) return "";
  std::ostringstream out;
  const tagLumRect& lr = layer->GetRect();
  const std::set<Shown> shown(m_shown.begin(), m_shown.end());
  for (const Shown& s : shown) {
    if (s.layer != layer) continue;
    const Words& w = *s.words;
    if (disabled(s.x + w.width / 2, s.y + w.height / 2)) continue;
    std::vector<double> face, box;
    for (int y = s.y - 2; y < s.y + w.height + 2; ++y)
      for (int x = s.x - 2; x < s.x + w.width + 2; ++x) {
        const int wx = x + lr.left, wy = y + lr.top;
        if (wx < 0 || wy < 0 || wx >= port->width || wy >= port->height || covered(wx, wy)) continue;
        const bool inside = x >= s.x && x < s.x + w.width && y >= s.y && y < s.y + w.height;
        (inside ? box : face).push_back(Luminance(port->Row(wy)[wx]));
      }
    if (face.empty() || box.empty()) continue;
    std::nth_element(face.begin(), face.begin() + long(face.size() / 2), face.end());
    const double back = face[face.size() / 2];
    std::sort(box.begin(), box.end(), [back](double a, double b) { return std::abs(a - back) < std::abs(b - back); });
    const double ink = box[box.size() * 49 / 50];
    const double ratio = (std::max(ink, back) + 0.05) / (std::min(ink, back) + 0.05);
    if (ratio >= 4.5) continue;
    out << where << ": the art " << w.image << " words \"" << w.text << "\" at (" << s.x << ", " << s.y << ") stand "
        << std::round(ratio * 100) / 100 << ":1 against their face\n";
  }
  return out.str();
}

}  // namespace layoutcheck
