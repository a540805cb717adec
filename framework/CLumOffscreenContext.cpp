#include "framework/CLumOffscreenContext.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/CLumBmp.h"
#include "framework/LumPixelBlend.h"
#include "framework/LumTextDrawObserver.h"
#include "framework/LumUtils.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// One clipped run of rows shared by the software copies: w x h pixels at dst / src with their strides (in
// pixels). Empty when w or h is not positive or a bitmap cannot be locked.
struct Span {
  uint32_t* dst = nullptr;
  const uint32_t* src = nullptr;
  size_t dstStride = 0;
  size_t srcStride = 0;
  int w = 0;
  int h = 0;
};

class ClippedCopy {
 public:
  ClippedCopy(CLumBmp* dst, CLumBmp* src, int x, int y, int w, int h, int sx, int sy) : dst_(dst), src_(src) {
    if (!dst || !src) return;
    if (x < 0) sx -= x, w += x, x = 0;
    if (y < 0) sy -= y, h += y, y = 0;
    if (sx < 0) x -= sx, w += sx, sx = 0;
    if (sy < 0) y -= sy, h += sy, sy = 0;
    if (x + w > dst->GetWidth()) w = dst->GetWidth() - x;
    if (w + sx > src->GetWidth()) w = src->GetWidth() - sx;
    if (y + h > dst->GetHeight()) h = dst->GetHeight() - y;
    if (h + sy > src->GetHeight()) h = src->GetHeight() - sy;
    auto* s = static_cast<uint8_t*>(src->LockPixels());
    if (!s) return;
    srcLocked_ = true;
    auto* d = static_cast<uint8_t*>(dst->LockPixels());
    if (!d) return;
    dstLocked_ = true;
    if (w <= 0 || h <= 0) return;
    span.dstStride = size_t(dst->GetRowBytes()) / 4;
    span.srcStride = size_t(src->GetRowBytes()) / 4;
    span.dst = reinterpret_cast<uint32_t*>(d) + size_t(y) * span.dstStride + size_t(x);
    span.src = reinterpret_cast<const uint32_t*>(s) + size_t(sy) * span.srcStride + size_t(sx);
    span.w = w;
    span.h = h;
  }
  ~ClippedCopy() {
    if (dstLocked_) dst_->UnlockPixels();
    if (srcLocked_) src_->UnlockPixels();
  }
  ClippedCopy(const ClippedCopy&) = delete;
  ClippedCopy& operator=(const ClippedCopy&) = delete;

  Span span;

 private:
  CLumBmp* dst_;
  CLumBmp* src_;
  bool srcLocked_ = false;
  bool dstLocked_ = false;
};

// Applies op(source, destination) -> new destination to every pixel of the span.
template <class Op>
void EachPixel(const Span& sp, Op op) {
  for (int row = 0; row < sp.h; ++row) {
    uint32_t* d = sp.dst + row * sp.dstStride;
    const uint32_t* s = sp.src + row * sp.srcStride;
    for (int i = 0; i < sp.w; ++i) d[i] = op(s[i], d[i]);
  }
}

inline uint32_t Wide(uint32_t byte) { return byte << 8 | 255; }

// The blend of one pixel with a widened alpha a16 for the colours; g16 weighs the source colours (a16 for a
// straight source). Sums stay below 2^32 for a straight source; a premultiplied one needs 64 bits. A source
// with alpha 0 leaves the destination as it was: the widened rule would still take one from each colour.
inline uint32_t BlendPixel(uint32_t s, uint32_t d, uint32_t a16, uint64_t g16) {
  if (!(s >> 24)) return d;
  const uint64_t na = 65535 - a16;
  auto ch = [&](int shift) {
    return uint32_t((g16 * Wide(s >> shift & 255) + na * Wide(d >> shift & 255)) >> 24) << shift;
  };
  const uint32_t alpha = std::min<uint32_t>(((a16 + Wide(d >> 24)) >> 8), 255);
  return alpha << 24 | ch(16) | ch(8) | ch(0);
}

void BlendRowScalar(uint32_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) {
    const uint32_t a16 = Wide(s[i] >> 24);
    d[i] = BlendPixel(s[i], d[i], a16, a16);
  }
}

#if defined(__x86_64__)
// Two pixels widened to 16-bit lanes: each byte c becomes c*256 + 255.
inline __m128i WidenLo(__m128i v) { return _mm_unpacklo_epi8(_mm_set1_epi8(char(0xFF)), v); }
inline __m128i WidenHi(__m128i v) { return _mm_unpackhi_epi8(_mm_set1_epi8(char(0xFF)), v); }

// (a*s + ~a*d) >> 24 in 16-bit lanes: the high halves of both products, plus the carry of their low halves.
inline __m128i BlendLanes(__m128i s16, __m128i d16) {
  const __m128i a16 = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m128i na16 = _mm_xor_si128(a16, _mm_set1_epi16(-1));
  const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(a16, s16), _mm_mulhi_epu16(na16, d16));
  const __m128i lo1 = _mm_mullo_epi16(a16, s16);
  const __m128i lo2 = _mm_mullo_epi16(na16, d16);
  // The saturated and the wrapped sums agree exactly when there is no carry (then the mask is -1).
  const __m128i noCarry = _mm_cmpeq_epi16(_mm_adds_epu16(lo1, lo2), _mm_add_epi16(lo1, lo2));
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(hi, _mm_set1_epi16(1)), noCarry);
  return _mm_srli_epi16(sum, 8);
}

void BlendRowSse2(uint32_t* d, const uint32_t* s, int n) {
  const __m128i alphaMask = _mm_set1_epi32(int(0xFF000000u));
  const __m128i one = _mm_set1_epi32(0x01000000);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    // An opaque source blends to exactly itself.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), alphaMask)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
      continue;
    }
    const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), _mm_setzero_si128());
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i colour = _mm_packus_epi16(BlendLanes(WidenLo(sv), WidenLo(dv)), BlendLanes(WidenHi(sv), WidenHi(dv)));
    // min(A_S + A_D + 1, 255) with saturating byte adds.
    const __m128i alpha = _mm_and_si128(_mm_adds_epu8(_mm_adds_epu8(sv, dv), one), alphaMask);
    const __m128i out = _mm_or_si128(_mm_andnot_si128(alphaMask, colour), alpha);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(clear, dv), _mm_andnot_si128(clear, out)));
  }
  BlendRowScalar(d + i, s + i, n - i);
}

// The same lanes eight pixels at a time; unpack and pack both work within 128-bit halves, so they pair up.
__attribute__((target("avx2"))) inline __m256i BlendLanes8(__m256i s16, __m256i d16) {
  const __m256i a16 = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s16, 0xFF), 0xFF);
  const __m256i na16 = _mm256_xor_si256(a16, _mm256_set1_epi16(-1));
  const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(a16, s16), _mm256_mulhi_epu16(na16, d16));
  const __m256i lo1 = _mm256_mullo_epi16(a16, s16);
  const __m256i lo2 = _mm256_mullo_epi16(na16, d16);
  const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_adds_epu16(lo1, lo2), _mm256_add_epi16(lo1, lo2));
  const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_set1_epi16(1)), noCarry);
  return _mm256_srli_epi16(sum, 8);
}

// Lanes whose source alpha is 0, which leave the destination as it was.
__attribute__((target("avx2"))) inline __m256i Clear8(__m256i sv) {
  return _mm256_cmpeq_epi32(_mm256_and_si256(sv, _mm256_set1_epi32(int(0xFF000000u))), _mm256_setzero_si256());
}

__attribute__((target("avx2"))) inline bool AllClear8(__m256i sv) { return _mm256_movemask_epi8(Clear8(sv)) == -1; }

// Eight pixels blended: opaque sources as they are, fully transparent ones not at all, others through the
// widened lanes (which give an opaque source exactly as it is: a mix of the two kinds alone is a choice).
__attribute__((target("avx2"))) inline __m256i Blend8(__m256i sv, __m256i dv) {
  const __m256i ff = _mm256_set1_epi8(char(0xFF));
  const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
  const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(sv, alphaMask), alphaMask);
  if (_mm256_movemask_epi8(opaque) == -1) return sv;
  const __m256i clear = Clear8(sv);
  const int clearBits = _mm256_movemask_epi8(clear);
  if (clearBits == -1) return dv;
  if ((clearBits | _mm256_movemask_epi8(opaque)) == -1) return _mm256_blendv_epi8(sv, dv, clear);
  const __m256i lo = BlendLanes8(_mm256_unpacklo_epi8(ff, sv), _mm256_unpacklo_epi8(ff, dv));
  const __m256i hi = BlendLanes8(_mm256_unpackhi_epi8(ff, sv), _mm256_unpackhi_epi8(ff, dv));
  const __m256i colour = _mm256_packus_epi16(lo, hi);
  const __m256i alpha =
      _mm256_and_si256(_mm256_adds_epu8(_mm256_adds_epu8(sv, dv), _mm256_set1_epi32(0x01000000)), alphaMask);
  return _mm256_blendv_epi8(_mm256_or_si256(_mm256_andnot_si256(alphaMask, colour), alpha), dv, clear);
}

// Lanes below n (0 to 8) selected, for the masked loads and stores of a row's last pixels.
__attribute__((target("avx2"))) inline __m256i TailMask(int n) {
  return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}

// Each byte scaled by the matching byte of the colour, (p * c) >> 8.
__attribute__((target("avx2"))) inline __m256i Tint8(__m256i sv, __m256i colour16) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(sv, zero), colour16), 8);
  const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(sv, zero), colour16), 8);
  return _mm256_packus_epi16(lo, hi);
}

// The row's last pixels are loaded and stored under a mask: a short row (a glyph) is one step.
template <bool kTint>
__attribute__((target("avx2"))) inline void BlendRowAvx2Impl(uint32_t* d, const uint32_t* s, int n,
                                                             __m256i colour16) {
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    if constexpr (kTint) sv = Tint8(sv, colour16);
    if (AllClear8(sv)) continue;
    const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Blend8(sv, dv));
  }
  if (i == n) return;
  const __m256i mask = TailMask(n - i);
  __m256i sv = _mm256_maskload_epi32(reinterpret_cast<const int*>(s + i), mask);
  if constexpr (kTint) sv = Tint8(sv, colour16);
  if (AllClear8(sv)) return;  // the lanes outside the row load as zero
  // Lanes outside the row: opaque, so that they never take the slow path; they are not stored.
  sv = _mm256_blendv_epi8(_mm256_set1_epi32(-1), sv, mask);
  const __m256i dv = _mm256_maskload_epi32(reinterpret_cast<const int*>(d + i), mask);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, Blend8(sv, dv));
}

__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* d, const uint32_t* s, int n) {
  BlendRowAvx2Impl<false>(d, s, n, _mm256_setzero_si256());
}

// What a clear leaves of eight pixels: zero where the alpha is not, the pixel itself where it is.
__attribute__((target("avx2"))) inline __m256i Cleared8(__m256i dv) {
  const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
  return _mm256_and_si256(dv, _mm256_cmpeq_epi32(_mm256_and_si256(dv, alphaMask), _mm256_setzero_si256()));
}

__attribute__((target("avx2"))) inline bool Opaque8(__m256i v) {
  const __m256i alphaMask = _mm256_set1_epi32(int(0xFF000000u));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(v, alphaMask), alphaMask)) == -1;
}

__attribute__((target("avx2"))) inline __m256i Load8(const uint32_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// The last pixels of a row under `mask`, the lanes outside it opaque (they never take the slow path and
// are not stored).
__attribute__((target("avx2"))) inline __m256i LoadTail(const uint32_t* p, __m256i mask) {
  return _mm256_blendv_epi8(_mm256_set1_epi32(-1), _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask), mask);
}

// A clear, then the source blended, in one pass; under an opaque source the destination is not read.
__attribute__((target("avx2"))) inline __m256i ClearBlend8(__m256i sv, const uint32_t* d, __m256i mask, bool tail) {
  if (Opaque8(sv)) return sv;
  return Blend8(sv, Cleared8(tail ? LoadTail(d, mask) : Load8(d)));
}

__attribute__((target("avx2"))) void ClearBlendRowAvx2(uint32_t* d, const uint32_t* s, int n) {
  const __m256i none = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), ClearBlend8(Load8(s + i), d + i, none, false));
  if (i == n) return;
  const __m256i mask = TailMask(n - i);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask, ClearBlend8(LoadTail(s + i, mask), d + i, mask, true));
}

// `under` blended, then `over`, in one pass; under an opaque `over` nothing else is read.
__attribute__((target("avx2"))) inline __m256i Stack8(__m256i ov, const uint32_t* under, const uint32_t* d,
                                                      __m256i mask, bool tail) {
  if (Opaque8(ov)) return ov;
  return tail ? Blend8(ov, Blend8(LoadTail(under, mask), LoadTail(d, mask))) : Blend8(ov, Blend8(Load8(under), Load8(d)));
}

__attribute__((target("avx2"))) void StackRowAvx2(uint32_t* d, const uint32_t* under, const uint32_t* over, int n) {
  const __m256i none = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= n; i += 8)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Stack8(Load8(over + i), under + i, d + i, none, false));
  if (i == n) return;
  const __m256i mask = TailMask(n - i);
  _mm256_maskstore_epi32(reinterpret_cast<int*>(d + i), mask,
                         Stack8(LoadTail(over + i, mask), under + i, d + i, mask, true));
}

__attribute__((target("avx2"))) void TintBlendRowAvx2(uint32_t* d, const uint32_t* s, int n, uint32_t colour) {
  const __m256i bytes = _mm256_set1_epi32(int(colour));
  BlendRowAvx2Impl<true>(d, s, n, _mm256_unpacklo_epi8(bytes, _mm256_setzero_si256()));
}

// Whole spans, row after row in one call: a glyph is a few rows of a few pixels.
__attribute__((target("avx2"))) void BlendSpanAvx2(const Span& sp) {
  for (int r = 0; r < sp.h; ++r)
    BlendRowAvx2Impl<false>(sp.dst + r * sp.dstStride, sp.src + r * sp.srcStride, sp.w, _mm256_setzero_si256());
}

__attribute__((target("avx2"))) void TintBlendSpanAvx2(const Span& sp, uint32_t colour) {
  const __m256i bytes = _mm256_set1_epi32(int(colour));
  const __m256i colour16 = _mm256_unpacklo_epi8(bytes, _mm256_setzero_si256());
  for (int r = 0; r < sp.h; ++r)
    BlendRowAvx2Impl<true>(sp.dst + r * sp.dstStride, sp.src + r * sp.srcStride, sp.w, colour16);
}

// The same with the row's last pixels under a mask register, where the processor has them: a glyph's rows
// are all last pixels, and these masked loads and stores are much cheaper than the wide-register ones.
template <bool kTint>
__attribute__((target("avx2,avx512f,avx512vl"))) void BlendSpanMasked(const Span& sp, __m256i colour16) {
  const __m256i ones = _mm256_set1_epi32(-1);
  const int whole = sp.w & ~7;
  const __mmask8 k = __mmask8((1u << (sp.w & 7)) - 1);
  for (int r = 0; r < sp.h; ++r) {
    uint32_t* d = sp.dst + r * sp.dstStride;
    const uint32_t* s = sp.src + r * sp.srcStride;
    for (int i = 0; i < whole; i += 8) {
      __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
      if constexpr (kTint) sv = Tint8(sv, colour16);
      if (AllClear8(sv)) continue;
      const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), Blend8(sv, dv));
    }
    if (!k) continue;
    __m256i sv = _mm256_maskz_loadu_epi32(k, s + whole);
    if constexpr (kTint) sv = Tint8(sv, colour16);
    if (AllClear8(sv)) continue;  // the lanes outside the row load as zero
    // Lanes outside the row: opaque, so that they never take the slow path; they are not stored.
    sv = _mm256_mask_blend_epi32(k, ones, sv);
    const __m256i dv = _mm256_maskz_loadu_epi32(k, d + whole);
    _mm256_mask_storeu_epi32(d + whole, k, Blend8(sv, dv));
  }
}

__attribute__((target("avx2,avx512f,avx512vl"))) void BlendSpanAvx512(const Span& sp) {
  BlendSpanMasked<false>(sp, _mm256_setzero_si256());
}

__attribute__((target("avx2,avx512f,avx512vl"))) void TintBlendSpanAvx512(const Span& sp, uint32_t colour) {
  const __m256i bytes = _mm256_set1_epi32(int(colour));
  BlendSpanMasked<true>(sp, _mm256_unpacklo_epi8(bytes, _mm256_setzero_si256()));
}

// Tints into a short buffer and blends that: the form without wide registers.
void TintBlendRowBuffered(uint32_t* d, const uint32_t* s, int n, uint32_t colour);

using BlendRowFn = void (*)(uint32_t*, const uint32_t*, int);
using TintBlendRowFn = void (*)(uint32_t*, const uint32_t*, int, uint32_t);
using StackRowFn = void (*)(uint32_t*, const uint32_t*, const uint32_t*, int);
const bool kHasAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
const BlendRowFn BlendRow = kHasAvx2 ? BlendRowAvx2 : BlendRowSse2;
const TintBlendRowFn TintBlendRow = kHasAvx2 ? TintBlendRowAvx2 : TintBlendRowBuffered;
void ClearRowNarrow(uint32_t* d, const uint32_t* s, int n);
void StackRowNarrow(uint32_t* d, const uint32_t* under, const uint32_t* over, int n);
const BlendRowFn ClearBlendRow = kHasAvx2 ? ClearBlendRowAvx2 : ClearRowNarrow;
void BlendSpanNarrow(const Span& sp);
void TintBlendSpanNarrow(const Span& sp, uint32_t colour);
const bool kHasAvx512 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}();
const auto BlendSpan = kHasAvx512 ? BlendSpanAvx512 : kHasAvx2 ? BlendSpanAvx2 : BlendSpanNarrow;
const auto TintBlendSpan = kHasAvx512 ? TintBlendSpanAvx512 : kHasAvx2 ? TintBlendSpanAvx2 : TintBlendSpanNarrow;
const StackRowFn StackRow = kHasAvx2 ? StackRowAvx2 : StackRowNarrow;
#else
void BlendRow(uint32_t* d, const uint32_t* s, int n) { BlendRowScalar(d, s, n); }
void TintBlendRowBuffered(uint32_t* d, const uint32_t* s, int n, uint32_t colour);
void TintBlendRow(uint32_t* d, const uint32_t* s, int n, uint32_t colour) { TintBlendRowBuffered(d, s, n, colour); }
void ClearRowNarrow(uint32_t* d, const uint32_t* s, int n);
void StackRowNarrow(uint32_t* d, const uint32_t* under, const uint32_t* over, int n);
void ClearBlendRow(uint32_t* d, const uint32_t* s, int n) { ClearRowNarrow(d, s, n); }
void BlendSpanNarrow(const Span& sp);
void TintBlendSpanNarrow(const Span& sp, uint32_t colour);
void BlendSpan(const Span& sp) { BlendSpanNarrow(sp); }
void TintBlendSpan(const Span& sp, uint32_t colour) { TintBlendSpanNarrow(sp, colour); }
void StackRow(uint32_t* d, const uint32_t* under, const uint32_t* over, int n) { StackRowNarrow(d, under, over, n); }
#endif

// The forms without wide registers: the row cleared as the context clears whole pixels, or blended twice.
void ClearRowNarrow(uint32_t* d, const uint32_t* s, int n) {
  for (int i = 0; i < n; ++i) d[i] = d[i] >> 24 ? 0 : d[i];
  BlendRow(d, s, n);
}

void StackRowNarrow(uint32_t* d, const uint32_t* under, const uint32_t* over, int n) {
  BlendRow(d, under, n);
  BlendRow(d, over, n);
}

void BlendSpanNarrow(const Span& sp) {
  for (int r = 0; r < sp.h; ++r) BlendRow(sp.dst + r * sp.dstStride, sp.src + r * sp.srcStride, sp.w);
}

void TintBlendSpanNarrow(const Span& sp, uint32_t colour) {
  for (int r = 0; r < sp.h; ++r) TintBlendRow(sp.dst + r * sp.dstStride, sp.src + r * sp.srcStride, sp.w, colour);
}

void TintBlendRowBuffered(uint32_t* d, const uint32_t* s, int n, uint32_t colour) {
  const uint32_t ca = colour >> 24, cr = colour >> 16 & 255, cg = colour >> 8 & 255, cb = colour & 255;
  constexpr int kChunk = 64;
  uint32_t row[kChunk];
  for (int i = 0; i < n; i += kChunk) {
    const int m = std::min(kChunk, n - i);
    for (int k = 0; k < m; ++k) {
      const uint32_t p = s[i + k];
      row[k] = ((p >> 24) * ca >> 8) << 24 | ((p >> 16 & 255) * cr >> 8) << 16 | ((p >> 8 & 255) * cg >> 8) << 8 |
               ((p & 255) * cb >> 8);
    }
    BlendRow(d + i, row, m);
  }
}

#if defined(__x86_64__)
// A glyph tinted and blended over one plain colour gives the same pixels every time: the blend is a function
// of the source pixel, the destination pixel and the colour alone. The thread keeps the last results and
// copies them where the destination under the glyph is all that colour and the source holds the same
// pixels as when the result was made (so a bitmap changed or freed since can never be taken for it).
class TintMemo {
 public:
  static constexpr int kWidth = 8, kRows = 16, kWays = 2, kIndexBits = 7;

  // True when the span was drawn.
  __attribute__((target("avx2"))) bool Draw(const Span& sp, uint32_t colour) {
    if (!kHasAvx2 || sp.w <= 0 || sp.w > kWidth || sp.h <= 0 || sp.h > kRows) return false;
    const __m256i mask = TailMask(sp.w);
    const uint32_t under = sp.dst[0];
    const __m256i plain = _mm256_set1_epi32(int(under));
    __m256i differs = _mm256_setzero_si256();
    for (int r = 0; r < sp.h; ++r)
      differs = _mm256_or_si256(differs, _mm256_xor_si256(Row(sp.dst + size_t(r) * sp.dstStride, mask), plain));
    if (!_mm256_testz_si256(differs, mask)) return false;
    const uint64_t key = (reinterpret_cast<uintptr_t>(sp.src) >> 2) ^ uint64_t(sp.w) << 40 ^ uint64_t(sp.h) << 48;
    Set& set = sets_[((key ^ colour ^ uint64_t(under) << 16) * 0x9E3779B97F4A7C15u) >> (64 - kIndexBits)];
    int way = 0;
    while (way < kWays && !set.ways[way].Holds(sp, colour, under)) ++way;
    if (way < kWays) {
      const Entry& e = set.ways[way];
      for (int r = 0; r < sp.h; ++r)
        differs = _mm256_or_si256(differs, _mm256_xor_si256(Row(sp.src + size_t(r) * sp.srcStride, mask), Load8(e.source[r])));
      if (!_mm256_testz_si256(differs, mask)) Make(set.ways[way], sp, colour, under, mask);
    } else {
      way = set.last ^ 1;
      Make(set.ways[way], sp, colour, under, mask);
    }
    set.last = way;
    const Entry& e = set.ways[way];
    for (int r = 0; r < sp.h; ++r)
      _mm256_maskstore_epi32(reinterpret_cast<int*>(sp.dst + size_t(r) * sp.dstStride), mask, Load8(e.result[r]));
    return true;
  }

 private:
  struct Entry {
    bool Holds(const Span& sp, uint32_t c, uint32_t u) const {
      return src == sp.src && colour == c && under == u && w == sp.w && h == sp.h;
    }
    const uint32_t* src = nullptr;
    uint32_t colour = 0, under = 0;
    int w = 0, h = 0;
    uint32_t source[kRows][kWidth];
    uint32_t result[kRows][kWidth];
  };
  // Two places for each index, the one used last kept.
  struct Set {
    Entry ways[kWays];
    int last = 0;
  };

  __attribute__((target("avx2"))) static __m256i Row(const uint32_t* p, __m256i mask) {
    return _mm256_maskload_epi32(reinterpret_cast<const int*>(p), mask);
  }

  // The result made the way every other tinted copy is made, over a block of the plain colour.
  __attribute__((target("avx2"))) static void Make(Entry& e, const Span& sp, uint32_t colour, uint32_t under,
                                                   __m256i mask) {
    for (int r = 0; r < sp.h; ++r) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(e.source[r]), Row(sp.src + size_t(r) * sp.srcStride, mask));
      std::fill_n(e.result[r], kWidth, under);
    }
    Span blend;
    blend.dst = &e.result[0][0];
    blend.src = &e.source[0][0];
    blend.dstStride = blend.srcStride = kWidth;
    blend.w = sp.w;
    blend.h = sp.h;
    TintBlendSpan(blend, colour);
    e.src = sp.src;
    e.colour = colour;
    e.under = under;
    e.w = sp.w;
    e.h = sp.h;
  }

  std::vector<Set> sets_ = std::vector<Set>(size_t(1) << kIndexBits);
};

bool DrawTintedFromMemo(const Span& sp, uint32_t colour) {
  static thread_local TintMemo memo;
  return memo.Draw(sp, colour);
}
#else
bool DrawTintedFromMemo(const Span&, uint32_t) { return false; }
#endif

}  // namespace

CLumOffscreenContext::CLumOffscreenContext(int width, int height) : CLumDrawContext(static_cast<CGrafPtr>(nullptr)) {
  m_bitmap = new CLumBmp;
  m_ownsBitmap = 1;
  m_bitmap->Create(width, height);
  Attach();
}

CLumOffscreenContext::CLumOffscreenContext(CLumBmp* bitmap) : CLumDrawContext(static_cast<CGrafPtr>(nullptr)) {
  m_bitmap = bitmap;
  Attach();
}

void CLumOffscreenContext::Attach() {
  m_port = m_bitmap ? m_bitmap->GetGWorld() : nullptr;
  if (!m_port || CreateCGContextForPort(m_port, &m_context) != noErr) {
    m_context = nullptr;
    return;
  }
  CGContextSetRenderingIntent(m_context, kCGRenderingIntentAbsoluteColorimetric);
}

CLumOffscreenContext::~CLumOffscreenContext() {
  if (m_context) CGContextRelease(m_context);
  m_context = nullptr;
  m_port = nullptr;
  if (m_ownsBitmap && m_bitmap) {
    m_bitmap->Destroy();
    delete m_bitmap;
  }
}

bool CLumOffscreenContext::Resize(int width, int height) {
  // The old world is gone once the bitmap resizes, so the context over it goes first.
  if (m_context) CGContextRelease(m_context);
  m_context = nullptr;
  m_port = nullptr;
  if (!m_bitmap || !m_bitmap->Resize(width, height)) {
    LumDebugPrintf("Failed to resize.");
    return false;
  }
  m_port = m_bitmap->GetGWorld();
  if (CreateCGContextForPort(m_port, &m_context) != noErr) {
    m_context = nullptr;
    LumDebugPrintf("Failed to create CGContextRef.");
    return false;
  }
  return true;
}

void CLumOffscreenContext::CopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  LumNoteImageDraw({this, x, y, w, h, src, sx, sy});
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  BlendSpan(copy.span);
}

void CLumOffscreenContext::CopyBmpTinted(int x, int y, int w, int h, CLumBmp* src, int sx, int sy,
                                         unsigned int colour) {
  // Only a box inside the source: pixels outside it blend as transparent black, which the base does.
  if (!src || sx < 0 || sy < 0 || sx + w > src->GetWidth() || sy + h > src->GetHeight()) {
    CLumDrawContext::CopyBmpTinted(x, y, w, h, src, sx, sy, colour);
    return;
  }
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  if (!DrawTintedFromMemo(copy.span, colour)) TintBlendSpan(copy.span, colour);
}

void CLumOffscreenContext::ClearAndCopyBmp(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  // The box the clear reaches; the copy must reach the same pixels, no fewer.
  const int right = m_bitmap ? std::min(x + w, m_bitmap->GetWidth()) : 0;
  const int bottom = m_bitmap ? std::min(y + h, m_bitmap->GetHeight()) : 0;
  if (!src || !ZemraCGContextOnWholePixels(m_context) || PortHeight() != m_bitmap->GetHeight() || sx < 0 || sy < 0 ||
      sx + (right - x) > src->GetWidth() || sy + (bottom - y) > src->GetHeight()) {
    CLumDrawContext::ClearAndCopyBmp(x, y, w, h, src, sx, sy);
    return;
  }
  CGContextBeginPath(m_context);  // as ClearRect leaves it
  LumNoteImageDraw({this, x, y, w, h, src, sx, sy});
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  const Span& sp = copy.span;
  for (int row = 0; row < sp.h; ++row) ClearBlendRow(sp.dst + row * sp.dstStride, sp.src + row * sp.srcStride, sp.w);
}

void CLumOffscreenContext::CopyBmpStacked(int x, int y, int w, int h, CLumBmp* under, int ux, int uy, CLumBmp* over,
                                          int ox, int oy) {
  ClippedCopy first(m_bitmap, under, x, y, w, h, ux, uy);
  ClippedCopy second(m_bitmap, over, x, y, w, h, ox, oy);
  const Span &a = first.span, &b = second.span;
  if (a.dst != b.dst || a.w != b.w || a.h != b.h || !a.dst) {
    CLumDrawContext::CopyBmpStacked(x, y, w, h, under, ux, uy, over, ox, oy);
    return;
  }
  LumNoteImageDraw({this, x, y, w, h, under, ux, uy});
  LumNoteImageDraw({this, x, y, w, h, over, ox, oy});
  for (int row = 0; row < a.h; ++row)
    StackRow(a.dst + row * a.dstStride, a.src + row * a.srcStride, b.src + row * b.srcStride, a.w);
}

void CLumOffscreenContext::CopyBmpAlpha(int x, int y, int w, int h, CLumBmp* src, float alpha, int sx, int sy) {
  if (!m_bitmap || !src) return;
  LumNoteImageDraw({this, x, y, w, h, src, sx, sy, alpha});
  if (m_bitmap->IsPreMultiplied()) {
    if (src->IsPreMultiplied()) {
      LumDebugPrintf("CLumOffscreenContext::CopyBmp() - premultiplied * premultiplied is not supported yet...");
    } else {
      LumDebugPrintf("CLumBmp::CopyBmp() - nonmultiplied * premultiplied is not supported yet...");
    }
    return;
  }
  alpha = std::clamp(alpha, 0.0f, 1.0f);
  // The float product depends only on the source alpha byte, so it is formed once per value.
  uint32_t a16[256];
  for (int k = 0; k < 256; ++k) a16[k] = uint32_t(int(float(k) * alpha)) << 8 | 255;
  const bool premultiplied = src->IsPreMultiplied();
  const uint64_t g16 = uint64_t(int(alpha * 65535.0f));
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  EachPixel(copy.span, [&](uint32_t s, uint32_t d) {
    const uint32_t a = a16[s >> 24];
    return BlendPixel(s, d, a, premultiplied ? g16 : a);
  });
}

void CLumOffscreenContext::CopyBmpMax(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  EachPixel(copy.span, [](uint32_t s, uint32_t d) {
    if (!(s >> 24)) return d;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= std::max(s >> shift & 255, d >> shift & 255) << shift;
    return out;
  });
}

void CLumOffscreenContext::CopyBmpSubUsingAlpha(int x, int y, int w, int h, CLumBmp* src, int sx, int sy) {
  ClippedCopy copy(m_bitmap, src, x, y, w, h, sx, sy);
  EachPixel(copy.span, [](uint32_t s, uint32_t d) {
    const int a = int(s >> 24);
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) out |= uint32_t(std::max(0, int(d >> shift & 255) - a)) << shift;
    return out;
  });
}

void CLumOffscreenContext::MoveRect(tagLumRect* rc, int dx, int dy) {
  if (!m_bitmap || !rc) return;
  const int width = m_bitmap->GetWidth(), height = m_bitmap->GetHeight();
  int x = rc->left, y = rc->top, w = rc->right - rc->left, h = rc->bottom - rc->top;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  w = std::min(w, width - x);
  h = std::min(h, height - y);
  int tx = x + dx, ty = y + dy;
  if (dy < 0) {
    if (ty < 0) h += ty, y -= ty, ty = 0;
  } else if (ty + h > height) {
    h = height - ty;
  }
  if (dx < 0) {
    if (tx < 0) w += tx, x -= tx, tx = 0;
  } else if (tx + w > width) {
    w = width - tx;
  }
  if (w <= 0 || h <= 0) return;
  auto* base = static_cast<uint8_t*>(m_bitmap->LockPixels());
  if (!base) return;
  const size_t stride = size_t(m_bitmap->GetRowBytes());
  auto rowAt = [&](int row) { return reinterpret_cast<uint32_t*>(base + size_t(row) * stride); };
  // Rows go in the order that reads each source row before it is overwritten; memmove does the same
  // within a row.
  for (int i = 0; i < h; ++i) {
    const int r = dy < 0 ? i : h - 1 - i;
    std::memmove(rowAt(ty + r) + tx, rowAt(y + r) + x, size_t(w) * 4);
  }
  m_bitmap->UnlockPixels();
}

void CLumOffscreenContext::CopyToContext(CLumDrawContext* target) {
  if (target && m_bitmap) CopyToContext(target, 0, 0, m_bitmap->GetWidth(), m_bitmap->GetHeight(), 0, 0);
}

void CLumOffscreenContext::CopyToContext(CLumDrawContext* target, int x, int y, int w, int h, int sx, int sy) {
  if (target) target->CopyBmp(x, y, w, h, m_bitmap, sx, sy);
}

void CLumOffscreenContext::CharTextOut(tagLumCharTextParam* param, int x, int y, char* text, int count) {
  if (!param || !text) return;
  if (count == 0) count = int(std::strlen(text));
  for (int i = 0; i < count; ++i) {
    const int b = static_cast<signed char>(text[i]);
    CopyBmp(x + i * param->cellWidth, y, param->cellWidth, param->cellHeight, param->image, 0, b * param->cellHeight);
  }
}

void LumBlendBmpOntoPixels(void* pixels, int width, int height, size_t rowBytes, CLumBmp* src, int x, int y, int w,
                           int h, int sx, int sy) {
  if (!pixels || !src) return;
  if (x < 0) sx -= x, w += x, x = 0;
  if (y < 0) sy -= y, h += y, y = 0;
  if (sx < 0) x -= sx, w += sx, sx = 0;
  if (sy < 0) y -= sy, h += sy, sy = 0;
  w = std::min({w, width - x, src->GetWidth() - sx});
  h = std::min({h, height - y, src->GetHeight() - sy});
  if (w <= 0 || h <= 0) return;
  auto* s = static_cast<const uint8_t*>(src->LockPixels());
  if (!s) return;
  const size_t srcRowBytes = size_t(src->GetRowBytes());
  auto target = [&](int row) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y + row) * rowBytes) + x;
  };
  auto source = [&](int row) { return reinterpret_cast<const uint32_t*>(s + size_t(sy + row) * srcRowBytes) + sx; };
  // An opaque source blends to exactly itself (a page usually is): a plain copy. The tests run without an
  // early exit, which the compiler turns into wide instructions.
  auto opaque = [&](int row) {
    uint32_t all = 0xFFFFFFFFu;
    for (const uint32_t *p = source(row), *end = p + w; p != end; ++p) all &= *p;
    return all >= 0xFF000000u;
  };
  const bool whole = x == 0 && sx == 0 && w == width && rowBytes == srcRowBytes && size_t(w) * 4 == rowBytes;
  bool allOpaque = whole;
  for (int row = 0; row < h && allOpaque; ++row) allOpaque = opaque(row);
  if (allOpaque) {
    std::memcpy(target(0), source(0), size_t(h) * rowBytes);  // one block: the fastest copy there is
  } else {
    for (int row = 0; row < h; ++row) {
      if (opaque(row))
        std::memcpy(target(row), source(row), size_t(w) * 4);
      else
        BlendRow(target(row), source(row), w);
    }
  }
  src->UnlockPixels();
}
