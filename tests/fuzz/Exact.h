#pragma once
// Bytes handed to a reader in an allocation of exactly their size: a read past their end meets ASan's
// redzone instead of whatever the larger buffer they were cut from holds next.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace fuzz {

class Exact {
 public:
  // A null `data` stays null: the reader's own answer to it is what is tested.
  Exact(const void* data, size_t size) : n(size) {
    if (!data) return;
    bytes.reset(new uint8_t[size]);
    if (size) std::memcpy(bytes.get(), data, size);
  }
  const uint8_t* data() const { return bytes.get(); }
  size_t size() const { return n; }

 private:
  std::unique_ptr<uint8_t[]> bytes;
  size_t n;
};

}  // namespace fuzz
