#include "model/data/RawField.h"

#include <algorithm>
#include <cstring>

namespace Q52230::data {
namespace {

bool IsList(const Row& row) { return row.ptype >= kList && row.ptype <= kSwitch; }

int Width(int32_t atype) {
  switch (atype) {
    case aTAdjBank: case aSampleNum: case aKitSampleNum: case aTAdjSampleNum: case aSampleNumDkit:
    case aU16B: case aS16B: case aBankPgm: case aU16: case aS16:
      return 2;
    case aU24B: case aU24: case aS24:
      return 3;
    default:
      return 1;
  }
}

bool BigEndian(int32_t atype) { return atype == aU16B || atype == aS16B || atype == aU24B; }
bool Signed(int32_t atype) {
  return atype == aS8 || atype == aTAdjBank || atype == aTAdjSampleNum || atype == aS16B || atype == aS16 ||
         atype == aS24;
}

uint32_t Mask(const Row& row) {
  uint32_t bits = uint32_t(row.lastBit - row.firstBit + 1);
  uint32_t m = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
  return m << row.firstBit;
}

uint32_t Assemble(const uint8_t* p, int width, bool big) {
  uint32_t v = 0;
  for (int i = 0; i < width; ++i) v |= uint32_t(p[big ? width - 1 - i : i]) << (8 * i);
  return v;
}

int32_t ReadTranslate(int32_t atype, int32_t f) {
  switch (atype) {
    case aCmbSts: return f <= 2 ? f : f - 1;
    case aOscMode: return f <= 2 ? f : 3;
    case aBus1: return f ? 1 : 0;
    case aBus2: return std::min(f, 6);
    case aBus3: return std::min(f, 7);
    case aClkSrc: return std::min(f, 3);
    case aFootPedal: return f <= 27 ? f : 0;
    case aFootSw:
      if (f <= 14) return f;
      if (f == 17) return 15;
      if (f >= 20 && f <= 37) return f - 4;
      if (f >= 50 && f <= 53) return f - 16;
      return 0;
    case aTAdjPcm: {
      int32_t r = (f & 0x80) ? (f - 128) + 20 : f;
      return r <= 34 ? r : r - 13;
    }
    default: return f;
  }
}

int32_t WriteTranslate(int32_t atype, int32_t r) {
  switch (atype) {
    case aCmbSts: return r <= 1 ? r : r + 1;
    case aOscMode: return r <= 2 ? r : 5;
    case aBus1: return r ? 7 : 0;
    case aBus2: return r <= 5 ? r : 12;
    case aBus3: return r <= 6 ? r : 13;
    case aClkSrc: return r <= 2 ? r : 4;
    case aFootSw: return r <= 14 ? r : r == 15 ? 17 : r <= 33 ? r + 4 : r + 16;
    case aTAdjPcm: return r <= 34 ? r : r <= 57 ? r + 13 : ((r - 7) | 128);
    default: return r;
  }
}

}  // namespace

bool IsTextKind(const Row& row) { return row.ptype == kText; }

bool HasValue(const Row& row) { return row.ptype >= kText && row.ptype <= 10 && row.atype != 0; }

uint32_t FieldBytes(const Row& row) {
  switch (row.atype) {
    case aStr16: return 16;
    case aStr24: return 24;
    case aStr32Z: return 32;
    case aStr256: return 256;
    default: return uint32_t(Width(row.atype));
  }
}

int32_t GetRawField(const uint8_t* record, const Row& row) {
  const uint8_t* p = record + row.offset;
  if (row.atype == aBankPgm) return (p[0] & 127) + 128 * p[1];
  const int width = Width(row.atype);
  const uint32_t mask = Mask(row);
  uint32_t f = (Assemble(p, width, BigEndian(row.atype)) & mask) >> row.firstBit;
  int32_t v = int32_t(f);
  if (Signed(row.atype)) {
    uint32_t sign = 1u << (row.lastBit - row.firstBit);
    v = int32_t(f ^ sign) - int32_t(sign);
  }
  return ReadTranslate(row.atype, v);
}

void PutRawField(uint8_t* record, const Row& row, int32_t raw) {
  uint8_t* p = record + row.offset;
  if (row.atype == aBankPgm) {
    p[0] = uint8_t(raw & 127);
    p[1] = uint8_t(raw >> 7);
    return;
  }
  const int width = Width(row.atype);
  const bool big = BigEndian(row.atype);
  const uint32_t mask = Mask(row);
  uint32_t code = (uint32_t(WriteTranslate(row.atype, raw)) << row.firstBit) & mask;
  uint32_t v = (Assemble(p, width, big) & ~mask) | code;
  for (int i = 0; i < width; ++i) p[big ? width - 1 - i : i] = uint8_t(v >> (8 * i));
}

int32_t GetValue(const uint8_t* record, const Row& row) {
  int32_t raw = GetRawField(record, row);
  if (!IsList(row)) return raw;
  const std::vector<int>& values = CachedItemValues(row.format);
  auto it = std::find(values.begin(), values.end(), raw);
  return it == values.end() ? 0 : int32_t(it - values.begin());
}

void PutValue(uint8_t* record, const Row& row, int32_t value) {
  if (!IsList(row)) return PutRawField(record, row, value);
  const std::vector<int>& values = CachedItemValues(row.format);
  PutRawField(record, row, value >= 0 && size_t(value) < values.size() ? values[size_t(value)] : 0);
}

void PutText(uint8_t* record, const Row& row, const std::string& text) {
  const uint32_t size = FieldBytes(row);
  uint8_t* p = record + row.offset;
  std::memset(p, row.atype == aStr32Z ? 0 : ' ', size);
  std::memcpy(p, text.data(), std::min<size_t>(text.size(), size));
}

}  // namespace Q52230::data
