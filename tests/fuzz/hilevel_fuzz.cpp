// Macro preset file loader on arbitrary bytes: only a whole store replaces the store, byte for byte;
// anything else leaves it as it was. Each input also goes in tiled to a whole store's size, so that the
// store's readers meet every kind of content, not only the few inputs of exactly the right size.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "highlevel/HiLevelStorage.h"

namespace {

uint8_t* Store() { return reinterpret_cast<uint8_t*>(Q52230::theHiLevelParamStorage.data()); }

void Check(const uint8_t* data, size_t size) {
  using namespace Q52230;
  for (size_t i = 0; i < kHiLevelFileSize; ++i) Store()[i] = uint8_t(i);
  const std::vector<uint8_t> before(Store(), Store() + kHiLevelFileSize);
  const bool loaded = LoadHiLevelImage(data, size);
  if (loaded != (size == kHiLevelFileSize)) std::abort();
  if (loaded ? std::memcmp(Store(), data, size) != 0 : std::memcmp(Store(), before.data(), kHiLevelFileSize) != 0)
    std::abort();
  for (const SHilevelParamSet& set : theHiLevelParamStorage) {
    if (set.GetName().size() > sizeof set.name) std::abort();
    for (const STranslatorSet& slot : set.slot)
      if (slot.HasTarget() && (slot.GetTarget() < 1 || slot.GetTarget() > kHiLevelTargetLast)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Check(data, size);
  if (size == 0 || size == Q52230::kHiLevelFileSize) return 0;
  std::vector<uint8_t> whole(Q52230::kHiLevelFileSize);
  for (size_t i = 0; i < whole.size(); ++i) whole[i] = data[i % size];
  Check(whole.data(), whole.size());
  return 0;
}
