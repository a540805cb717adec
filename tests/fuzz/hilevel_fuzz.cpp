// Macro preset file loader on arbitrary bytes: only a whole store replaces the store, byte for byte;
// anything else leaves it as it was.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "highlevel/HiLevelStorage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Q52230;
  for (size_t i = 0; i < kHiLevelFileSize; ++i) reinterpret_cast<uint8_t*>(theHiLevelParamStorage.data())[i] = uint8_t(i);
  const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(theHiLevelParamStorage.data()),
                                    reinterpret_cast<const uint8_t*>(theHiLevelParamStorage.data()) + kHiLevelFileSize);
  const bool loaded = LoadHiLevelImage(data, size);
  const uint8_t* now = reinterpret_cast<const uint8_t*>(theHiLevelParamStorage.data());
  if (loaded != (size == kHiLevelFileSize)) std::abort();
  if (loaded ? std::memcmp(now, data, size) != 0 : std::memcmp(now, before.data(), kHiLevelFileSize) != 0) std::abort();
  for (const SHilevelParamSet& set : theHiLevelParamStorage) {
    if (set.GetName().size() > sizeof set.name) std::abort();
    for (const STranslatorSet& slot : set.slot)
      if (slot.HasTarget() && (slot.GetTarget() < 1 || slot.GetTarget() > kHiLevelTargetLast)) std::abort();
  }
  return 0;
}
