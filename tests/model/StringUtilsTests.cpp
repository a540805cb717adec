/*
 * Pins down the string helpers by exact results, mostly at the edges: null, empty, trailing
 * separators and overlong text. Texts with embedded NULs are compared as std::string, since a C
 * string comparison would stop at the first NUL. The tests are independent and share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/StringUtils.h"

using namespace Q52230;
using namespace std::string_literals;

// A null or empty second text repeats the first. Both halves end in a NUL, and the s suffix keeps
// those NULs in the expected length, 8 in the first case.
TEST(StringUtils, MakeMultiSzBuildsTheTextPair) {
  EXPECT_EQ(makemultisz("Off", nullptr), "Off\0Off\0"s);
  EXPECT_EQ(makemultisz("Off", ""), "Off\0Off\0"s);
  EXPECT_EQ(makemultisz("C064", "Center"), "C064\0Center\0"s);
  EXPECT_EQ(makemultisz("", nullptr), std::string(2, '\0'));
}

// An empty piece between separators counts, but a separator at the end opens no further piece:
// "a,,b," gives three pieces, not four.
TEST(StringUtils, BreakStringPieces) {
  struct Case {
    const char* text;
    std::vector<std::string> pieces;
  } cases[] = {
      {"a,,b,", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"", {}},
      {"abc", {"abc"}},
  };
  for (const Case& c : cases) EXPECT_EQ(breakstring(c.text, ','), c.pieces) << c.text;
  EXPECT_TRUE(breakstring(nullptr, ',').empty());
}

TEST(StringUtils, ExtractSubstringByIndex) {
  EXPECT_EQ(extractsubstring("a|b|c", 2, '|'), "c");
  EXPECT_EQ(extractsubstring("a|b|", 2, '|'), "");
  EXPECT_EQ(extractsubstring("a|b", 5, '|'), "");
  EXPECT_EQ(extractsubstring("a||c", 1, '|'), "");
  EXPECT_EQ(extractsubstring("a||c", 2, '|'), "c");
  EXPECT_EQ(extractsubstring(nullptr, 0, '|'), "");
}

TEST(StringUtils, BreakEnumStringValuesAndTexts) {
  std::vector<int> values;
  std::vector<std::string> shorts, longs;
  breakenumstring("5\tA\nB|Bee\n-1\tC", &values, &shorts, &longs);
  EXPECT_EQ(values, (std::vector<int>{5, 6, -1}));
  EXPECT_EQ(shorts, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(longs, (std::vector<std::string>{"A", "Bee", "C"}));

  // An item without a number takes the previous value plus one, so z follows 0x10 (16) as 17. Null
  // output lists are accepted.
  breakenumstring("010\tx\n0x10\ty\nz\n", &values, nullptr, nullptr);
  EXPECT_EQ(values, (std::vector<int>{8, 16, 17})) << "octal, hex, and no item for the final line feed";

  breakenumstring("Off\nOn", &values, &shorts, nullptr);
  EXPECT_EQ(values, (std::vector<int>{0, 1}));
  EXPECT_EQ(shorts, (std::vector<std::string>{"Off", "On"}));
}

TEST(StringUtils, FormatStringCutsAt255) {
  std::string text = formatstring("%s", std::string(300, 'x').c_str());
  EXPECT_EQ(text, std::string(255, 'x'));
}

// 5 is an exact match, 4 equal but for case, 3 an exact prefix, 2 a prefix but for case. Empty
// text ranks as a prefix.
TEST(StringUtils, RankAndDecimal) {
  EXPECT_EQ(strcmprank("On", "On"), 5);
  EXPECT_EQ(strcmprank("On", "ON"), 4);
  EXPECT_EQ(strcmprank("Off", "O"), 3);
  EXPECT_EQ(strcmprank("Off", "o"), 2);
  EXPECT_EQ(strcmprank("Off", "x"), 0);
  EXPECT_EQ(strcmprank("Off", ""), 3);

  struct Case {
    const char* text;
    size_t used;
    double value;
  } cases[] = {{"2.5k", 3, 2.5}, {" -0.6", 5, -0.6}, {"+1e2x", 4, 100}, {"inf", 0, 0},
               {"nan", 0, 0},    {"0x10", 1, 0},    {".", 0, 0},        {"1e", 1, 1}};
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(parsedecimal(c.text, &v), c.used) << c.text;
    if (c.used) {
      EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
  }
}
