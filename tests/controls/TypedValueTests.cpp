// Typed numbers read the same in every locale; what is not a number is refused.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "Source/Common/Controls/XETypedValue.h"

namespace {

// intValue counts only where isInt is true, and doubleValue only where isDouble is; in other rows
// they are fillers.
struct Case {
  const char* text;
  bool isInt;
  int intValue;
  bool isDouble;
  double doubleValue;
};

// The two readers may disagree: "120.5" and "99999999999", too big for a 32-bit int, are refused
// as integers but read as doubles. "1,5" must fail in both, so a comma locale cannot turn it into
// 1.5.
const Case kCases[] = {
    {"64", true, 64, true, 64.0},      {" -12 ", true, -12, true, -12.0},   {"+7", true, 7, true, 7.0},
    {"120.5", false, 0, true, 120.5},  {"1,5", false, 0, false, 0},        {"", false, 0, false, 0},
    {"  ", false, 0, false, 0},        {"12a", false, 0, false, 0},        {"abc", false, 0, false, 0},
    {"+-3", false, 0, false, 0},       {"1e3", false, 0, false, 0},        {"99999999999", false, 0, true, 99999999999.0},
    {"-0", true, 0, true, 0.0},        {".5", false, 0, true, 0.5},
};

void CheckAll(const char* where) {
  for (const Case& c : kCases) {
    // No row holds -777, so an integer still at -777 proves that the refusing parser wrote
    // nothing.
    int i = -777;
    double d = -777;
    EXPECT_EQ(XEParseTypedInt(c.text, &i), c.isInt) << where << ": '" << c.text << "'";
    EXPECT_EQ(i, c.isInt ? c.intValue : -777) << where << ": a refused text leaves the value alone";
    EXPECT_EQ(XEParseTypedDouble(c.text, &d), c.isDouble) << where << ": '" << c.text << "'";
    if (c.isDouble) {
      EXPECT_DOUBLE_EQ(d, c.doubleValue) << where << ": '" << c.text << "'";
    }
  }
}

TEST(TypedValue, NumbersAreReadTheSameInEveryLocale) {
  CheckAll("C locale");
  // A locale whose decimal point is a comma changes nothing, where the system has one.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // setlocale returns null and changes nothing for a name the system lacks, so the first installed
  // one is used.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C.UTF-8"}) {
    if (!std::setlocale(LC_ALL, name)) continue;
    CheckAll(name);
    break;
  }
  // The locale belongs to the whole process, so later tests would inherit it.
  std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
