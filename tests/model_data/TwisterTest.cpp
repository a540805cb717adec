// The simulated instrument's memory is made from a seed: the twister must draw what the library's engine does,
// through the distributions the varier uses, or every simulated memory would change.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "model/data/Twister.h"

namespace {

using Q52230::data::Twister;

TEST(Twister, DrawsWhatTheLibrarysEngineDrawsThroughEveryDistributionTheVarierUses) {
  for (uint32_t seed : {0u, 1u, 5489u, 20061u, 0xFFFFFFFFu}) {
    std::mt19937 library(seed);
    Twister ours(seed);
    // Past several blocks, so each refill and its seams are crossed.
    for (int i = 0; i < 4 * 624 + 7; ++i) ASSERT_EQ(library(), ours()) << "seed " << seed << " draw " << i;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::uniform_int_distribution<int32_t> value(-64, 63), type(0, 171), wide(INT32_MIN, INT32_MAX);
    for (int i = 0; i < 200000; ++i) {
      ASSERT_EQ(share(library), ours.Canonical()) << "seed " << seed << " draw " << i;
      ASSERT_EQ(value(library), value(ours));
      ASSERT_EQ(type(library), type(ours));
      ASSERT_EQ(wide(library), wide(ours));
    }
  }
}

// The varier compares each draw's 64-bit fraction with a threshold found once, in place of the double.
TEST(Twister, AThresholdSplitsTheFractionsAsTheirDoublesSplitAtTheShare) {
  std::mt19937_64 fractions(7);
  for (double share : {-1.0, 0.0, 1e-12, 0.1, 0.25, 1.0 / 3, 0.5, 0.999999, 0x1.fffffffffffffp-1, 1.0, 1.5}) {
    const Twister::Threshold threshold = Twister::ThresholdOf(share);
    std::vector<uint64_t> probes = {0, 1, UINT64_MAX, UINT64_MAX - 1, uint64_t(1) << 63};
    if (!threshold.none)
      for (uint64_t around : {threshold.least - 1, threshold.least, threshold.least + 1}) probes.push_back(around);
    for (int i = 0; i < 10000; ++i) probes.push_back(fractions());
    for (uint64_t f : probes)
      ASSERT_EQ(Twister::CanonicalOf(f) < share, threshold.Below(f)) << "share " << share << " fraction " << f;
  }
}

// The varier skips the rows it leaves as they are in runs: each run must take the draws that testing every
// fraction in turn takes, at any place in a block, for runs that end early, at their limit or across a refill,
// with other draws between the runs.
TEST(Twister, SkippingToAFractionBelowDrawsWhatTestingEachInTurnDraws) {
  std::mt19937 plan(11);
  for (double share : {0.0, 0.01, 0.25, 0.9, 1.0}) {
    const Twister::Threshold threshold = Twister::ThresholdOf(share);
    Twister skipping(share == 0.25 ? 5489u : 77u), stepping(share == 0.25 ? 5489u : 77u);
    for (int run = 0; run < 20000; ++run) {
      const uint32_t most = std::uniform_int_distribution<uint32_t>(0, run % 7 == 0 ? 900 : 40)(plan);
      uint32_t expected = 0;
      while (expected < most && !threshold.Below(stepping.Fraction())) ++expected;
      ASSERT_EQ(expected, skipping.SkipNotBelow(threshold, most)) << "share " << share << " run " << run;
      // A chosen row's value takes one draw or more: the next run starts at either parity.
      for (uint32_t extra = plan() % 3; extra > 0; --extra) ASSERT_EQ(stepping(), skipping());
    }
  }
}

}  // namespace
