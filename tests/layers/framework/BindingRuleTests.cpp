// The rules a binding applies between a control's report and its parameter, by the control's class and the
// parameter's flags, checked on their own.
#include <gtest/gtest.h>

#include <memory>

#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "framework/CLumCtrlSlideSwitch.h"
#include "framework/CLumCtrlSwitch.h"
#include "model/StringConverter.h"
#include "tests/framework/DrawTestUtil.h"

namespace {

// A converter whose own parsing is recognisable.
class MarkerConverter : public Q52230::IStringConverter {
 public:
  std::string Format(int value) const override { return std::to_string(value); }
  int Parse(const char*) const override { return 77; }
  std::pair<int, int> Range() const override { return {0, 127}; }
};

class Rules : public XESynthLayer {
 public:
  Rules() : XESynthLayer(nullptr) {}
  using XESynthLayer::MapReportedValue;
  using XESynthLayer::ParseTextValue;
};

TEST(BindingRules, NumericTextWithTheIncreaseFlag) {
  MarkerConverter parse;
  Q52230::PARAMDESC d;
  d.minValue = 1;
  d.maxValue = 16;
  d.flags = Q52230::PFLAG_NUMERIC_TEXT | 0x200;
  d.converter = &parse;
  const std::pair<const char*, int> cases[] = {
      {"5", 6},     // one more than typed
      {"0", 1},     // "0" is 0, then one more
      {"abc", 77},  // no number: minimum - 2, one more is 0, out of range: the converter decides
      {"40", 77},   // clamped to 16, one more is 17, out of range: the converter decides
  };
  Rules rules;
  for (const auto& [text, value] : cases) EXPECT_EQ(rules.ParseTextValue(d, text), value) << text;
  d.flags = 0;
  EXPECT_EQ(rules.ParseTextValue(d, "5"), 77) << "without the flag the converter parses";
}

TEST(BindingRules, ReportedValuesByControlClass) {
  Rules rules;
  CLumCtrlSwitch box;
  box.SetMinIntValue(0, false);
  box.SetMaxIntValue(1, false);
  CLumCtrlSlideSwitch slide;
  slide.SetMinIntValue(0, false);
  slide.SetMaxIntValue(3, false);
  CLumControl plain;
  struct Case {
    const char* what;
    CLumControl* control;
    int reported;
    bool writes;
    int value;
  };
  const Case cases[] = {
      {"a check box pressed at 0 turns on", &box, 0 | CLumCtrlSwitch::kPressed, true, 1},
      {"a check box pressed at 1 turns off", &box, 1 | CLumCtrlSwitch::kPressed, true, 0},
      {"a switch's release writes nothing", &box, 1, false, 0},
      {"a switch reporting -1 writes 0", &box, -1, true, 0},
      {"a slide switch of 0..3 reporting 1 writes 2", &slide, 1, true, 2},
      {"any other control writes what it reports", &plain, 5, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int value = -99;
    EXPECT_EQ(rules.MapReportedValue(c.control, c.reported, &value), c.writes);
    if (c.writes) {
      EXPECT_EQ(value, c.value);
    }
  }
}

// Typed numbers at each end of a parameter of 1..16, with and without the numeric-text flag and its increase
// flag: the value written, or the converter's own parse (77) where the number leaves the range.
TEST(BindingRules, TypedNumbersAtTheEndsOfTheRange) {
  MarkerConverter parse;
  Q52230::PARAMDESC d;
  d.minValue = 1;
  d.maxValue = 16;
  d.converter = &parse;
  struct Case {
    int flags;
    const char* text;
    int value;
  };
  const int numeric = Q52230::PFLAG_NUMERIC_TEXT, increase = Q52230::PFLAG_NUMERIC_TEXT | 0x200;
  const Case cases[] = {
      {increase, "14", 15}, {increase, "15", 16}, {increase, "16", 77}, {increase, "1", 2},
      {increase, "0", 1},   {increase, "-5", 2},  {numeric, "16", 16},  {numeric, "17", 16},
      {numeric, "1", 1},    {numeric, "0", 77},   {numeric, "-5", 1},   {numeric, "x", 77},
      {0, "16", 77},        {0x200, "15", 77},
  };
  Rules rules;
  for (const Case& c : cases) {
    d.flags = c.flags;
    EXPECT_EQ(rules.ParseTextValue(d, c.text), c.value) << "flags " << c.flags << ", \"" << c.text << "\"";
  }
}

// A switch of three states steps through them and wraps at its last; a check box whose parameter has more
// values than it has states goes back to the first from any value it shows as on; a slide switch writes its
// ends reversed.
TEST(BindingRules, SwitchesAtTheirLastState) {
  Rules rules;
  CLumCtrlSwitch three;
  three.SetMinIntValue(0, false);
  three.SetMaxIntValue(2, false);
  // A check box of two states over a parameter of three (Key Sync: Off, Timbre, Voice).
  const std::unique_ptr<CLumBmp> strip = drawtest::MakeFilled(13, 26, 0xFF000000u);
  CLumCtrlSwitch box;
  tagLumCtrlSwitchParam p{0, 0, 13, 13, strip.get(), nullptr, 0, 0, 2};
  ASSERT_TRUE(box.Create(&p, 1, 0));
  box.SetMinIntValue(0, false);
  box.SetMaxIntValue(2, false);
  CLumCtrlSlideSwitch slide;
  slide.SetMinIntValue(0, false);
  slide.SetMaxIntValue(3, false);
  const struct {
    CLumControl* control;
    int reported, value;
  } cases[] = {
      {&three, 0 | CLumCtrlSwitch::kPressed, 1}, {&three, 1 | CLumCtrlSwitch::kPressed, 2},
      {&three, 2 | CLumCtrlSwitch::kPressed, 0}, {&box, 0 | CLumCtrlSwitch::kPressed, 1},
      {&box, 1 | CLumCtrlSwitch::kPressed, 0},   {&box, 2 | CLumCtrlSwitch::kPressed, 0},
      {&slide, 0, 3},
      {&slide, 3, 0},
  };
  for (const auto& c : cases) {
    int value = -99;
    EXPECT_TRUE(rules.MapReportedValue(c.control, c.reported, &value));
    EXPECT_EQ(value, c.value) << "reported " << (c.reported & 0x7FFFFFFF);
  }
}

}  // namespace
