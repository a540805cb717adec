#pragma once
// A record under conversion: every access is bounds-tested (std::out_of_range past the end).
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Q52230 {

class R17Record {
 public:
  explicit R17Record(size_t size) : bytes(size, 0) {}

  uint8_t& at(int i) { return bytes.at(size_t(i)); }
  // Copies length bytes of src from `from` to `to`.
  void copy(const std::vector<unsigned char>& src, int from, int to, int length) {
    for (int i = 0; i < length; ++i) at(to + i) = src.at(size_t(from + i));
  }
  void swap(int i) { std::swap(at(i), at(i + 1)); }
  int readBE16(int i) { return at(i) << 8 | at(i + 1); }
  void writeLE16(int i, unsigned v) {
    at(i) = uint8_t(v);
    at(i + 1) = uint8_t(v >> 8);
  }
  // The whole byte through a map.
  template <class F>
  void map(int i, F f) {
    at(i) = uint8_t(f(at(i)));
  }
  // The bits of mask through a map, the others kept.
  template <class F>
  void keepHigh(int i, int mask, F f) {
    at(i) = uint8_t((at(i) & ~mask) | (f(at(i) & mask) & mask));
  }
  std::vector<unsigned char> take() { return std::move(bytes); }

 private:
  std::vector<unsigned char> bytes;
};

}  // namespace Q52230
