/*
 * Feeds short expressions in one variable v to mathexp::eval and checks the value, the return flag
 * and the traced text. One table of valid expressions runs through both the double and the float
 * overload; a second pairs each rejected expression with the exact message. A rejected expression
 * must leave the caller's result variable as it was.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

#include "model/MathExp.h"
#include "TraceCapture.h"

namespace {

struct Good {
  const char* expr;
  double v;
  double result;
};

// Operators have no precedence: 1+2*3 is (1+2)*3 = 9. Comparisons and logic give 1 or 0, so 0|2 is
// 1 and not a bitwise 2.
const Good kGood[] = {
    {"100-v", 30, 70},   {"-1*v", -12, 12},  {"-v*2+100", 10, 80}, {"(100+v)", -20, 80}, {"2*(v+1)", 3, 8},
    {"((v))", 4.5, 4.5}, {"1+2*3", 0, 9},    {"v<0", -1, 1},       {"v<0", 0, 0},        {"!v", 0, 1},
    {"v=3", 3, 1},       {"1&0", 0, 0},      {"0|2", 0, 1},        {"  v + 1  ", 1, 2},  {"v<=2", 2, 1},
    {"v>=3", 2, 0},      {"v!=2", 2, 0},     {"2.5e1", 0, 25},     {"v/4", 2, 0.5},      {"-(v)", 3, -3},
    {"v", 7.25, 7.25},   {" v\t", -3, -3},
};

struct Bad {
  const char* expr;
  const char* message;
};

// Blank input and empty parentheses fail without a message. A sign may be a single minus but not a
// plus, and inf and nan are refused although strtod would accept them as numbers.
const Bad kBad[] = {
    {"", ""},
    {"   ", ""},
    {"()", ""},
    {"(1", "mathexp: parenthesis missmatch\n"},
    {"V", "mathexp: invalid token\n"},
    {"x", "mathexp: invalid token\n"},
    {"inf", "mathexp: invalid token\n"},
    {"nan", "mathexp: invalid token\n"},
    {"+1", "mathexp: invalid token sequence\n"},
    {"1+", "mathexp: invalid token sequence\n"},
    {"v v", "mathexp: invalid token sequence\n"},
    {"vv", "mathexp: invalid token sequence\n"},
    {"v)", "mathexp: invalid token\n"},
    {"1==1", "mathexp: invalid token sequence\n"},
    {"1!2", "mathexp: invalid token sequence\n"},
    {"--1", "mathexp: invalid token sequence\n"},
};

}  // namespace

TEST(MathExp, EvaluatesLeftToRightInBothPrecisions) {
  for (const Good& c : kGood) {
    double d = -99;
    float f = -99;
    EXPECT_TRUE(mathexp::eval(c.expr, c.v, &d)) << c.expr;
    EXPECT_DOUBLE_EQ(d, c.result) << c.expr;
    EXPECT_TRUE(mathexp::eval(c.expr, static_cast<float>(c.v), &f)) << c.expr;
    EXPECT_FLOAT_EQ(f, static_cast<float>(c.result)) << c.expr;
  }
}

TEST(MathExp, FailuresLeaveTheResultAndSayWhy) {
  for (const Bad& c : kBad) {
    TraceCapture trace;
    double d = 42;
    EXPECT_FALSE(mathexp::eval(c.expr, 1.0, &d)) << c.expr;
    EXPECT_EQ(d, 42) << c.expr;
    EXPECT_EQ(TraceCapture::Text(), c.message) << c.expr;
  }
  double d = 0;
  EXPECT_FALSE(mathexp::eval(nullptr, 1.0, &d));
}

TEST(MathExp, DivisionByZeroIsInfinite) {
  double d = 0;
  EXPECT_TRUE(mathexp::eval("1/0", 0.0, &d));
  EXPECT_TRUE(std::isinf(d));
}

TEST(MathExp, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // The string setlocale returns may be overwritten by the next call, so it is copied before the
  // locale changes. If both attempts fail, the locale is still the old one and the skip needs no
  // restore.
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  double d = 0;
  EXPECT_TRUE(mathexp::eval("v*0.5", 3.0, &d));
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_DOUBLE_EQ(d, 1.5);
}
