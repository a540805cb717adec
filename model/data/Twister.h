#pragma once
// The 32-bit Mersenne twister: the same numbers as std::mt19937 from the same seed, made a block at a time and
// tempered in bulk, with branch-free steps the compiler can vectorise. A simulated instrument draws millions of
// them each time it is switched on, and its memory must stay what the library's engine made of the seed.
#include <cstdint>

namespace Q52230::data {

class Twister {
public:
  using result_type = uint_fast32_t;  // as std::mt19937's: the distributions take the same paths
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return 0xFFFFFFFFu; }

  explicit Twister(uint32_t seed) {
    state_[0] = seed;
    for (uint32_t i = 1; i < kN; ++i) state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + i;
  }

  result_type operator()() {
    if (next_ == kN) Refill();
    return out_[next_++];
  }

  // A double in [0, 1) from two draws, equal to std::generate_canonical<double, 53> over this engine: the
  // first draw is the low word and the second the high word of a 64-bit fraction, rounded once to a double.
  double Canonical() { return CanonicalOf(Fraction()); }

  // The two draws of Canonical as their 64-bit fraction.
  uint64_t Fraction() {
    const uint64_t low = (*this)();
    return uint64_t((*this)()) << 32 | low;
  }

  static double CanonicalOf(uint64_t fraction) {
    const double value = double(fraction) * 0x1p-64;
    return value < 1.0 ? value : 0x1.fffffffffffffp-1;
  }

  // The least fraction whose Canonical is at least `share`, found once so that each draw is compared as an
  // integer (Canonical only grows with the fraction); above every fraction when none is.
  struct Threshold {
    uint64_t least = 0;
    bool none = false;
    bool Below(uint64_t fraction) const { return none || fraction < least; }
  };
  static Threshold ThresholdOf(double share) {
    if (!(CanonicalOf(UINT64_MAX) >= share)) return {0, true};
    uint64_t low = 0, high = UINT64_MAX;  // the answer lies in [low, high]
    while (low < high) {
      const uint64_t middle = low + (high - low) / 2;
      if (CanonicalOf(middle) >= share) high = middle;
      else low = middle + 1;
    }
    return {low, false};
  }

  // Draws fractions until one is below `t`, at most `most` of them, and says how many were not below: the same
  // draws as calling Fraction() and testing each in turn. The one found below is drawn and not counted; with
  // none found, `most` is returned. Eight fractions are tested at a time without a branch each: a walk that
  // stops at a random quarter of them otherwise mispredicts at nearly every stop.
  uint32_t SkipNotBelow(const Threshold& t, uint32_t most) {
    uint32_t skipped = 0;
    while (skipped < most) {
      if (t.none || next_ + 1 >= kN) {  // a fraction whose two draws straddle a refill goes alone
        if (t.Below(Fraction())) return skipped;
        ++skipped;
        continue;
      }
      const uint32_t whole = (kN - next_) / 2;  // fractions lying wholly in this block
      const uint32_t room = whole < most - skipped ? whole : most - skipped;
      uint32_t j = 0;
      for (; j + 8 <= room; j += 8) {
        uint32_t below = 0;
        for (uint32_t k = 0; k < 8; ++k) below |= uint32_t(FractionAt(next_ + 2 * (j + k)) < t.least) << k;
        if (below) {
          j += uint32_t(__builtin_ctz(below));
          next_ += 2 * (j + 1);
          return skipped + j;
        }
      }
      for (; j < room; ++j)
        if (FractionAt(next_ + 2 * j) < t.least) {
          next_ += 2 * (j + 1);
          return skipped + j;
        }
      next_ += 2 * room;
      skipped += room;
    }
    return skipped;
  }

private:
  static constexpr uint32_t kN = 624, kM = 397;

  // The fraction of the draws at i and i + 1 of this block: the low word first, as Fraction() takes them.
  uint64_t FractionAt(uint32_t i) const {
    return uint64_t(out_[i + 1]) << 32 | out_[i];
  }

  static uint32_t Twist(uint32_t self, uint32_t next, uint32_t far) {
    const uint32_t y = (self & 0x80000000u) | (next & 0x7FFFFFFFu);
    return far ^ (y >> 1) ^ (0x9908B0DFu & (0u - (y & 1u)));
  }

  void Refill() {
    uint32_t i = 0;
    for (; i < kN - kM; ++i) state_[i] = Twist(state_[i], state_[i + 1], state_[i + kM]);
    for (; i < kN - 1; ++i) state_[i] = Twist(state_[i], state_[i + 1], state_[i + kM - kN]);
    state_[kN - 1] = Twist(state_[kN - 1], state_[0], state_[kM - 1]);
    for (i = 0; i < kN; ++i) {
      uint32_t y = state_[i];
      y ^= y >> 11;
      y ^= (y << 7) & 0x9D2C5680u;
      y ^= (y << 15) & 0xEFC60000u;
      y ^= y >> 18;
      out_[i] = y;
    }
    next_ = 0;
  }

  uint32_t state_[kN];
  uint32_t out_[kN];
  uint32_t next_ = kN;
};

}  // namespace Q52230::data
