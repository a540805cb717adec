/*
 * Converts between inner values and gapless outer numbers by counting enabled items. The wrapping
 * accessor applies this on both sides of another accessor, so callers handle outer numbers alone.
 */
#include "model/SparseMapping.h"

namespace Q52230 {

void SparseMapping::EnableItem(int inner, bool enable) {
  if (inner < 0 || static_cast<size_t>(inner) >= enabled.size()) return;
  enabled[inner] = enable;
}

unsigned int SparseMapping::OuterCount() const {
  unsigned n = 0;
  for (bool on : enabled) n += on;
  return n;
}

int SparseMapping::vo2vi(int outer) const {
  if (outer < 0) return 0;
  int seen = 0;
  // With 0, 2 and 5 enabled, outer 2 gives inner 5; an outer number past the end gives 0.
  for (size_t i = 0; i < enabled.size(); ++i)
    if (enabled[i] && seen++ == outer) return static_cast<int>(i);
  return 0;
}

int SparseMapping::vi2vo(int inner) const {
  // A disabled or out-of-range value also reads as 0, the first choice.
  if (inner < 0 || static_cast<size_t>(inner) >= enabled.size() || !enabled[inner]) return 0;
  int below = 0;
  for (int i = 0; i < inner; ++i) below += enabled[i];
  return below;
}

int CAccessorSparseWrap::Get(const void* data, unsigned int offset) const {
  return mapping->vi2vo(inner->Get(data, offset));
}

int CAccessorSparseWrap::Put(void* data, unsigned int offset, int value) const {
  // Maps back what the inner accessor reports as stored, which may differ from the request.
  return mapping->vi2vo(inner->Put(data, offset, mapping->vo2vi(value)));
}

}  // namespace Q52230
