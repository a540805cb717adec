#pragma once
// Words the art carries (tab captions, button labels): the generator notes beside the images where it drew
// each word; wherever a control copies that part of an image into a page, the word's ink must stand at 4.5:1 or
// better against the face around it on the composed window.
#include <functional>
#include <map>
#include <string>
#include <vector>

class CLumBmp;
class CLumWindowLayer;
struct GrafPort;
struct LumImageDraw;

namespace layoutcheck {

class ArtWordsRule {
 public:
  struct Words {
    std::string image, text;
    int x, y, width, height;
  };

  // Reads the word boxes of the images in `resources` (the bundle's Resources folder).
  explicit ArtWordsRule(const std::string& resources);
  const std::vector<Words>& AllWords() const { return m_words; }

  // Forgets what was drawn.
  void Start() { m_shown.clear(); }
  // An image copied into `layer`'s own context.
  void Observe(const LumImageDraw& draw, CLumWindowLayer* layer);
  // The faults of the words shown on `layer`, each line starting with `where`; `covered` says whether a window
  // pixel lies under a layer above, `disabled` whether a point of the layer is a disabled control's (its faded
  // look is not read).
  std::string Faults(const std::string& where, CLumWindowLayer* layer, const GrafPort* port,
                     const std::function<bool(int, int)>& covered, const std::function<bool(int, int)>& disabled) const;

 private:
  struct Shown {
    CLumWindowLayer* layer;
    const Words* words;
    int x, y;  // in the layer
    bool operator<(const Shown& o) const {
      return layer != o.layer ? layer < o.layer : words != o.words ? words < o.words : x != o.x ? x < o.x : y < o.y;
    }
  };
  const std::vector<const Words*>* WordsOf(const CLumBmp* image);

  std::vector<Words> m_words;
  std::map<const CLumBmp*, std::vector<const Words*>> m_byImage;  // filled as images are first seen
  std::map<std::string, std::vector<const Words*>> m_byName;
  std::vector<Shown> m_shown;
};

}  // namespace layoutcheck
