#pragma once
// Wire bytes written out by hand, so that tests pin the protocol independently of its builders.
#include <cstdint>
#include <vector>

namespace sysex_test {

using Bytes = std::vector<uint8_t>;

// The instrument header on channel g followed by `rest`.
inline Bytes H(unsigned g, Bytes rest) {
  Bytes b{0xF0, 0x42, static_cast<uint8_t>(0x30 + g), 0x00, 0x01, 0x15};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

}  // namespace sysex_test
