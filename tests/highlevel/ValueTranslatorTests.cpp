/*
 * Checks the curves that turn a stored value and a knob position into a result, first one at a
 * time against a table, then for clamping, chaining and changes to their options. Translators are
 * built through MakeValueTranslator, whose last argument is the next link or null, and are called
 * with the input and the knob.
 */
#include <gtest/gtest.h>

#include "highlevel/ValueTranslator.h"

using namespace Q52230;

namespace {

// The knob runs from -100 to 100. An amount of 10 gives the full effect and 5 half of it, and a
// negative amount turns the direction round.
struct Case {
  int type;
  int amount;
  int input;
  int knob;
  int expected;
};

// Bounds 0..127 throughout; the hand-worked values of each curve, truncations and clamps.
const Case kCases[] = {
    {eTRANS_LinearA, 10, 64, -50, 32},   {eTRANS_LinearA, 10, 64, 10, 70},
    {eTRANS_LinearA, 10, 64, 100, 127},  {eTRANS_LinearA, 5, 64, 100, 95},
    {eTRANS_LinearB, 10, 64, 50, 95},    {eTRANS_LinearB, -10, 64, 100, 0},
    {eTRANS_ACurveA, 10, 64, -50, 4},    {eTRANS_ACurveA, 10, 64, 10, 97},
    {eTRANS_ACurveB, 10, 64, -10, 30},   {eTRANS_ACurveB, 10, 64, 50, 123},
    {eTRANS_CCurveA, 10, 64, 50, 69},    {eTRANS_CCurveA, 10, 64, -50, 58},
    {eTRANS_CCurveA, 10, 64, 100, 127},  {eTRANS_CCurveA, 10, 64, 0, 64},
    {eTRANS_CCurveB, 10, 64, 50, 69},    {eTRANS_CCurveB, 10, 64, -50, 58},
    {eTRANS_CCurveB, 10, 64, 100, 127},  {eTRANS_CCurveB, 10, 64, 0, 64},
    {eTRANS_LinearA, 10, 100, 50, 113},  {eTRANS_LinearB, 10, 100, 50, 127},
    {eTRANS_LinearB, 10, 100, -100, 36}, {eTRANS_ACurveA, 10, 100, 20, 120},
    {eTRANS_ACurveB, 10, 100, -20, 52},  {eTRANS_CCurveA, 10, 100, 20, 100},
    {eTRANS_CCurveB, 10, 100, -20, 98},  {eTRANS_Relative, 10, 100, 50, 150},
    {eTRANS_Default, 10, 100, -100, 100}, {eTRANS_Default, 10, 100, 0, 100},
    {eTRANS_Default, 10, 100, 100, 100}, {99, 10, 100, 77, 100},  // unknown types pass through
};

// LinearA covers a share of the distance to the bound: from 64 at knob 10 that is a tenth of 63,
// and 70.3 is cut to 70. LinearB fits a share of half the range whatever the input: 100 at knob
// -100 gives 100 - 63.5, cut to 36. Relative just adds and may pass 127.
TEST(ValueTranslator, CurvesGiveTheirTableValues) {
  for (const Case& c : kCases) {
    const auto t = MakeValueTranslator(c.type, 0, 127, c.amount, nullptr);
    EXPECT_EQ((*t)(c.input, c.knob), c.expected)
        << "type " << c.type << " amount " << c.amount << " input " << c.input << " knob " << c.knob;
  }
}

TEST(ValueTranslator, CurvesStayWithinTheirBoundsEvenWhenReversed) {
  // The loop relies on the curve types being consecutive from LinearA to CCurveB. The amount of
  // -100 is ten times full strength, to push results well past both bounds.
  for (int type = eTRANS_LinearA; type <= eTRANS_CCurveB; ++type) {
    for (int knob = -100; knob <= 100; knob += 5) {
      const auto t = MakeValueTranslator(type, 10, 50, -100, nullptr);
      const int r = (*t)(30, knob);
      EXPECT_TRUE(r >= 10 && r <= 50) << "type " << type << " knob " << knob << " gave " << r;
      // lo above hi: results above hi give hi, all others lo.
      const auto reversed = MakeValueTranslator(type, 50, 10, 10, nullptr);
      // With lo 50 and hi 10, a result of 30 is above hi and gives 10, while a result of 5 gives
      // 50; nothing in between can come out.
      const int q = (*reversed)(30, knob);
      EXPECT_TRUE(q == 10 || q == 50) << "reversed type " << type << " knob " << knob << " gave " << q;
    }
  }
}

TEST(ValueTranslator, ChainsRunEachLinkOnThePreviousResult) {
  auto chain = MakeValueTranslator(eTRANS_LinearA, 0, 127, 10, MakeValueTranslator(eTRANS_Relative, 0, 0, 0, nullptr));
  // LinearA turns 64 into 70, then Relative adds the same knob value of 10. Its bounds of 0 and 0
  // do not clamp the 80.
  EXPECT_EQ((*chain)(64, 10), 80);
  EXPECT_EQ(chain->nthItem(0), chain.get());
  ASSERT_NE(chain->nthItem(1), nullptr);
  EXPECT_EQ(chain->nthItem(1)->translate(1, 2), 3);
  EXPECT_EQ(chain->nthItem(2), nullptr);
}

// The changes add up on one object: amount 5 still applies after setHi, so 64 plus half of the
// remaining 36 gives 82.
TEST(ValueTranslator, OptionsChangeInPlace) {
  auto t = std::make_unique<LinearA_ValueTranslator>(0, 127, 10, nullptr);
  t->setAmount(5);
  EXPECT_EQ((*t)(64, 100), 95);
  t->setHi(100);
  EXPECT_EQ((*t)(64, 100), 82);
  t->setLo(70);
  EXPECT_EQ((*t)(64, 0), 70);  // below the new lower bound
}

}  // namespace
