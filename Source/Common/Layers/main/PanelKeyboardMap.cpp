#include "Source/Common/Layers/main/PanelKeyboardMap.h"

namespace {

bool IsBlack(int note) {
  const int pc = note % 12;
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// How far a black key stands into the white key left of it, by pitch class (C#, D#, F#, G#, A#): the two
// and three black keys of an octave lean toward each other's middle.
int BlackOffset(int pc) {
  switch (pc) {
    case 1: return 8;
    case 3: return 10;
    case 6: return 7;
    case 8: return 9;
    default: return 11;
  }
}

PanelKeyboardMap Build() {
  using M = PanelKeyboardMap;
  PanelKeyboardMap m{};
  int blackLeft[M::kWhiteKeys] = {};  // by the white key right of the black key; -1 none
  int blackKey[M::kWhiteKeys] = {};
  int whiteKey[M::kWhiteKeys] = {};
  for (int& x : blackLeft) x = -1;
  int w = 0;  // white keys so far
  for (int key = 0; key < M::kKeys; ++key) {
    const int note = key + M::kLowestNote;
    if (IsBlack(note)) {
      blackLeft[w] = (w - 1) * M::kWhiteWidth + BlackOffset(note % 12);
      blackKey[w] = key;
      m.keys[key] = {w, -1, 4, 0};
    } else {
      whiteKey[w] = key;
      m.keys[key] = {w, w + 1 < M::kSegments ? w + 1 : -1, w % 2 == 0 ? 2 : 1, 0};
      ++w;
    }
  }
  for (int s = 0; s < M::kSegments; ++s) {
    const int left = s == 0 ? 0 : blackLeft[s] >= 0 ? blackLeft[s] : s * M::kWhiteWidth;
    const int right = s + 1 == M::kSegments ? M::kWidth
                      : blackLeft[s + 1] >= 0 ? blackLeft[s + 1]
                                              : (s + 1) * M::kWhiteWidth;
    m.segments[s] = {left, 0, right, M::kHeight};
  }
  for (int y = 0; y < M::kHeight; ++y) {
    for (int x = 0; x < M::kWidth; ++x) {
      int key = whiteKey[x / M::kWhiteWidth];
      if (y < M::kBlackRows)
        for (int b = 1; b < M::kWhiteKeys; ++b)
          if (blackLeft[b] >= 0 && x >= blackLeft[b] && x < blackLeft[b] + M::kBlackWidth) key = blackKey[b];
      m.pixels[y * M::kWidth + x] = static_cast<unsigned char>(key);
    }
  }
  return m;
}

}  // namespace

const PanelKeyboardMap& PanelKeyboardMap::Get() {
  static const PanelKeyboardMap map = Build();
  return map;
}
