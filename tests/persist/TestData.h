#pragma once
// Deterministic inputs for the file tests: word text, random bytes, record-like data.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace persist_test {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(gen());
  return b;
}

inline Bytes WordText(size_t n, uint32_t seed) {
  static const char* words[] = {"program ", "combination ", "drum ",   "kit ",    "pattern ", "global ",
                                "filter ",  "envelope ",    "tempo ",  "bank ",   "zone ",    "timbre ",
                                "effect ",  "reverb ",      "chorus ", "delay\n", "key ",     "velocity "};
  std::mt19937 gen(seed);
  Bytes b;
  while (b.size() < n) {
    const std::string w = words[gen() % std::size(words)];
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

// Records of a sound bank: repeated structure with a few varied bytes each, as real banks look.
inline Bytes RecordLike(size_t recordSize, size_t count, uint32_t seed) {
  std::mt19937 gen(seed);
  Bytes b(recordSize * count);
  for (size_t r = 0; r < count; ++r) {
    uint8_t* rec = &b[r * recordSize];
    for (size_t k = 0; k < recordSize; k += 5) rec[k] = uint8_t((k * 7 + r) & 0x7F);
    for (int k = 0; k < 40; ++k) rec[gen() % recordSize] = uint8_t(gen());
  }
  return b;
}

}  // namespace persist_test
