/*
 * Checks the converters that turn a parameter's integer into display text and back. Format returns
 * a short and a long text in one string, each ended by a zero, and Short keeps the first. A
 * description is a list of lines with tab-separated fields: a raw range, optionally a shown range,
 * then a label or a printf format with its expressions. Parse searches those entries and has a
 * fallback when none accepts the text. The last test covers the pool, which hands out one shared
 * converter per distinct description.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "model/StringConverter.h"
#include "model/StringUtils.h"
#include "TraceCapture.h"

using namespace Q52230;
using namespace std::string_literals;

namespace {

std::string Short(const IStringConverter& c, int v) { return shorttext(c.Format(v)); }

}  // namespace

TEST(ContConverter, PlainNumbers) {
  CStringConverterCont c(0, 0, 127, "%.0f,v");
  // The literal is split because "\064" would be read as the octal escape for the digit 4.
  EXPECT_EQ(c.Format(64), "64\0" "64\0"s);
  EXPECT_EQ(Short(c, 200), "200") << "outside every entry: plain decimal";
  EXPECT_EQ(c.Parse("12.6"), 13);
  EXPECT_EQ(c.Range(), std::make_pair(0, 127));
  CStringConverterCont s(0, -64, 63, "%.0f,v");
  EXPECT_EQ(s.Parse("-0.6"), -1) << "half away from zero";
  EXPECT_EQ(s.Parse("1e30"), 1) << "refused by the entry, leading integer of the text";
}

TEST(ContConverter, ShiftedScale) {
  // Raw 0 to 8 is shown as 1 to 9, so the shown value is raw plus one and "5" parses to 4.
  CStringConverterCont c(0, 0, 8, "0~8\t1~9\t%.0f,v");
  EXPECT_EQ(Short(c, 0), "1");
  EXPECT_EQ(Short(c, 8), "9");
  EXPECT_EQ(c.Parse("5"), 4);
  EXPECT_EQ(c.Parse("10"), 10) << "maps to 9, outside the entry: fallback";
}

TEST(ContConverter, LabelsAndOpenRange) {
  // The second line has an empty range field, so it serves the values that the -1 label does not
  // take.
  CStringConverterCont c(0, -1, 119, "-1\tOff\n\tCC#%03.0f,v");
  EXPECT_EQ(c.Format(-1), "Off\0Off\0"s);
  EXPECT_EQ(Short(c, 7), "CC#007");
  // Labels match by their beginning and without regard to case; the empty text also ends at the
  // label.
  for (const char* text : {"off", "O", ""}) EXPECT_EQ(c.Parse(text), -1) << text;
  EXPECT_EQ(c.Parse("12"), 12);
  EXPECT_EQ(c.Range(), std::make_pair(-1, 119));
}

TEST(ContConverter, TwoExpressionsAndLongLabels) {
  // Each expression feeds one conversion in turn: 30 gives 30 and 100 - 30. In a label, the bar
  // separates the short text from the long one.
  CStringConverterCont c(0, 0, 100, "0\tDry\n1~99\t%2.0f:%2.0f,v,100-v\n100\tWet|Wet Only");
  EXPECT_EQ(Short(c, 30), "30:70");
  EXPECT_EQ(c.Format(100), "Wet\0Wet Only\0"s);
  EXPECT_EQ(c.Parse("Wet"), 100);
}

TEST(ContConverter, MultiScale) {
  // Every line is its own linear scale. In the second, 79 raw steps cover 1 to 4.95, or 0.05 a
  // step, so "2.5k" is 30 steps above 50 and parses to 80.
  CStringConverterCont c(0, 1, 200, "1~49\t20~980\t%.0f,v\n50~129\t1~4.95\t%.02fk,v\n130~200\t5~12\t%.02fk,v");
  EXPECT_EQ(Short(c, 1), "20");
  EXPECT_EQ(Short(c, 49), "980");
  EXPECT_EQ(Short(c, 50), "1.00k");
  EXPECT_EQ(c.Parse("2.5k"), 80);
  EXPECT_EQ(c.Range(), std::make_pair(1, 200));
}

TEST(ContConverter, SingleShownValueFormatsEmptyAndAcceptsNothing) {
  CStringConverterCont c(0, 0, 10, "0~10\t5\t%.0f,v");
  EXPECT_EQ(c.Format(3), std::string(2, '\0'));
  EXPECT_EQ(c.Parse("5"), 5) << "refused by the entry, leading integer";
}

TEST(ContConverter, FormatsArePrintedOnlyWhenTheyReadOneDoublePerExpression) {
  struct Case {
    const char* format;
    bool valid;
  } cases[] = {{"%.0f,v", true},   {"%2.0f:%2.0f,v,100-v", true}, {"%d,v", false},     {"%s,v", false},
               {"%f%f,v", false},  {"%.0f,v,v", false},           {"%*f,v", false},    {"%n,v", false},
               {"100%%,v", false}, {"%+03.0f%%,v", true},         {"%Lf,v", false},    {"%e,v", true}};
  for (const Case& c : cases) {
    // Must exist before the converter, since a bad format is reported while the converter is being
    // constructed.
    TraceCapture trace;
    CStringConverterCont conv(0, 0, 10, c.format);
    EXPECT_EQ(TraceCapture::Text().empty(), c.valid) << c.format;
    if (!c.valid) {
      EXPECT_EQ(conv.Format(3), std::string(2, '\0')) << c.format;
    }
  }
}

// Fixed formats are printed without printf: the same text as printf's for flags, widths, precisions,
// halves that round to even, negative zero and the text around the number.
TEST(ContConverter, FixedFormatsPrintAsPrintfDoes) {
  const char* formats[] = {"%.0f",  "%+04.0f", "%03.0f", "%+.1f",   "%.2f",       "%2.0f",  "%-6.1f|",
                           "% .1f", "%+03.0f%%", "%.02fk", "x=%08.3f!", "%-+07.2f|", "%0-5.0f|", "%f"};
  for (const char* format : formats) {
    for (const char* expression : {"v", "-v", "v*1000.5"}) {
      // Values 0 to 40 land on quarters from -5 to 5, each exact in a float.
      CStringConverterCont c(0, 0, 40, ("0~40\t-5~5\t"s + format + "," + expression).c_str());
      // 41 raw values over a shown span of 10 make steps of 0.25. At v = 18 the value is -0.5,
      // which "%.0f" prints as "-0".
      for (int v = 0; v <= 40; ++v) {
        const double x = -5 + v / 4.0;
        // Repeats the expression in double. With the product, v = 40 gives 5002.5, a half that
        // "%.0f" rounds to the even 5002.
        const double shown = std::string(expression) == "v" ? x : std::string(expression) == "-v" ? -x : x * 1000.5;
        char expected[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        std::snprintf(expected, sizeof expected, format, shown);
#pragma GCC diagnostic pop
        ASSERT_EQ(Short(c, v), expected) << format << " with " << expression << " at " << v;
      }
    }
  }
}

TEST(EnumConverter, ItemsAndRanking) {
  CStringConverterEnum c(0, 0, 0, "0\tOff\n1\tOn");
  EXPECT_EQ(c.Range(), std::make_pair(0, 1));
  EXPECT_EQ(c.Parse("ON"), 1);
  EXPECT_EQ(c.Parse("o"), 0) << "both score 2, first wins";
  // No match and null both answer 0, which cannot be told apart from choosing the first item.
  EXPECT_EQ(c.Parse("zzz"), 0);
  EXPECT_EQ(c.Parse(nullptr), 0);
  EXPECT_EQ(c.Format(2), std::string(2, '\0'));
  EXPECT_EQ(c.Format(-1), std::string(2, '\0'));
  CStringConverterEnum l(0, 0, 0, "L|Left\nR|Right");
  EXPECT_EQ(l.Format(1), "R\0Right\0"s);
}

TEST(StrConverter, LeadingNumber) {
  CStringConverterStr c(0, 0, 0, nullptr);
  EXPECT_EQ(c.Format(-3), "-3\0-3\0"s);
  // A hexadecimal prefix is honoured, and the text after the number is ignored.
  EXPECT_EQ(c.Parse("0x1F name"), 31);
  EXPECT_EQ(c.Parse("name"), 0);
  EXPECT_EQ(c.Parse(nullptr), 0);
  EXPECT_EQ(c.Range(), std::make_pair(0, 0));
}

TEST(ConverterPool, SharesByDescription) {
  IStringConverter* a = CStringConverterPool::Get(0, PTYPE_NUMBER, 0, 127, "%.0f,v");
  EXPECT_EQ(CStringConverterPool::Get(0, PTYPE_NUMBER, 0, 127, "%.0f,v"), a);
  // A different limit or type gives a different converter even when the format text is the same.
  EXPECT_NE(CStringConverterPool::Get(0, PTYPE_NUMBER, 0, 126, "%.0f,v"), a);
  EXPECT_NE(CStringConverterPool::Get(0, PTYPE_NUMBER2, 0, 127, "%.0f,v"), a);
  EXPECT_NE(dynamic_cast<CStringConverterEnum*>(CStringConverterPool::Get(0, PTYPE_SWITCH, 0, 1, "Off\nOn")), nullptr);
  EXPECT_NE(dynamic_cast<CStringConverterStr*>(CStringConverterPool::Get(0, PTYPE_TEXT, 0, 0, "")), nullptr);
  // These types get no converter at all, so a caller has to be ready for null.
  for (PTYPE none : {PTYPE_NONE, PTYPE_CAPTION, PTYPE_TITLE, PTYPE_FRAME, static_cast<PTYPE>(11)})
    EXPECT_EQ(CStringConverterPool::Get(0, none, 0, 1, "x"), nullptr) << none;
}
