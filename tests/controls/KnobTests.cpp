// The edit pages' knob: drags in both modes, arrow keys, typed entry, and the lit arc it draws.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Source/Common/Controls/XEControlRecords.h"
#include "Source/Common/Controls/XETypedValue.h"
#include "tests/controls/ControlsFixture.h"

namespace {

// Drives a knob through its mouse and key handlers and compares what its owner was told, then
// reads layer pixels to check the arc, the text and the modulation marker. The knob only proposes:
// the owner here does not write values back, so the number stays as Make set it while a drag goes
// on counting by itself. Typed entry runs from a double click through characters to return or
// escape, and its report is text for the owner to parse. Number and shown text are separate
// values, and Make sets both.
constexpr float kStart = 3.9880764f, kEnd = -0.82030463f;

// Lets a test say how long ago the last drag step was.
struct TestKnob : XEKnob {
  // Read after the release, when it must be back at 0; any other value would mean that a gesture
  // is still open.
  int DragState() const { return m_iDragState; }
};

class KnobTest : public ctltest::ControlsTest {
 protected:
  // A knob as the factory makes it (sensitivity mode, 3 digits) at (20, 20) over `meter`.
  TestKnob& Make(int min, int max, int origin, int value, CLumBmp* meter = nullptr, bool stepMode = false,
                 int keyStep = 1, int fineDivisor = 10) {
    knob = std::make_unique<TestKnob>();
    tagQ95lKnobParamEx p = XEEditKnobParam(20, 20, min, max, origin, 3, nullptr);
    p.fineDivisor = fineDivisor;
    p.keyStep = keyStep;
    // The arc test takes a blank pixel as proof that the ring was cleared there, so nothing may be
    // painted behind the meter.
    p.meterBack = nullptr;
    if (meter) p.meter = meter;
    // The creating call picks the drag mode: Create gives a value per pixel, CreateEx the mode
    // that depends on speed and honours the key step.
    EXPECT_TRUE(stepMode ? knob->Create(&p, 7, 0) : knob->CreateEx(&p, 7, 0));
    knob->SetIntValue(value, false);
    // The text does not come from the number set above. It is what the display shows and what an
    // edit starts from.
    knob->SetPtrValue(const_cast<char*>(std::to_string(value).c_str()), false);
    Add(*knob);
    // Drops whatever the set-up reported, so a test sees just its own gestures.
    owner.log.clear();
    return *knob;
  }
  std::unique_ptr<TestKnob> knob;
};

struct DragCase {
  const char* name;
  int min, max, value;
  bool stepMode;
  int modifiers;
  uint32_t pauseMs;  // before the first move
  std::vector<int> ys;  // pointer heights of the moves after a press at y 18
  // The owner's log joined with spaces; an empty string means that nothing was reported.
  const char* reports;
  // Last and with a default, so that rows which do not test the divisor can leave it out.
  int fineDivisor = 10;
};

TEST_F(KnobTest, DragsProposeValuesByModeSpeedAndShift) {
  // Heights grow downwards, so 8 after a press at 18 is 10 px up. The two 400 ms rows fix the gain
  // between 1 and 2: 20 becomes 21, and -5 becomes -3 because a sum such as -3.8 is cut toward
  // zero. In the overshoot row 20 px take the count to 140, reported as 127, and 5 px back leave
  // 135, which is still 127. In step mode with Shift, 5 px fill the half step that is left and
  // give 8, and 10 px are still on 8.
  const DragCase cases[] = {
      {"10 px up at speed", 0, 127, 20, false, 0, 0, {8}, "30"},
      {"10 px up with Shift", 0, 127, 20, false, kLumModShift, 0, {8}, "21"},
      {"10 px up 400 ms after the press", 0, 127, 20, false, 0, 400, {8}, "21"},
      {"slow from -5 truncates toward zero", -64, 63, -5, false, 0, 400, {8}, "-3"},
      {"down lowers", 0, 127, 20, false, 0, 0, {21}, "17"},
      // The accumulator is not clamped: coming back over the overshoot reports nothing.
      {"past the maximum and back", 0, 127, 120, false, 0, 0, {-2, 3}, "127"},
      {"step mode: a value per pixel", 0, 127, 7, true, 0, 0, {15}, "10"},
      {"step mode with Shift: a value per ten pixels", 0, 127, 7, true, kLumModShift, 0, {13, 8}, "8"},
      // The press starts in the middle of its step: a pixel either way stays on the value.
      {"step mode with Shift: a pixel down", 0, 127, 7, true, kLumModShift, 0, {19}, ""},
      // However slow, a drag moves at least a 32nd of its speed: 32 px make one value.
      {"very slow", 0, 127, 20, false, 0, 3200, {-14}, "21"},
      {"step mode with no divisor: a value per pixel", 0, 127, 7, true, kLumModShift, 0, {15}, "10", 0},
  };
  for (const auto& c : cases) {
    TestKnob& k = Make(c.min, c.max, 0, c.value, nullptr, c.stepMode, 1, c.fineDivisor);
    ASSERT_EQ(k.OnLumMouseLButtonDown(nullptr, 18, 18, 0), 1) << c.name;
    // The pause lies between the press and the first move, because the time since the last step
    // decides how fast the drag counts.
    Wait(c.pauseMs);
    for (int y : c.ys) k.OnLumMouseMove(nullptr, 18, y, c.modifiers);
    // Released at height 0, away from the last move: a release that turned the knob would add a
    // report.
    k.OnLumMouseLButtonUp(nullptr, 18, 0, 0);
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    EXPECT_EQ(k.GetIntValue(), c.value) << c.name << ": the knob proposes, the owner sets";
    EXPECT_EQ(k.DragState(), 0) << c.name << ": the release ends the gesture";
  }
}

TEST_F(KnobTest, ArrowKeysStepInsideTheRangeAndNotWhileDragging) {
  // Keys 28 to 31 are left, right, up and down. An arrow at the end of the range is still handled,
  // though it reports nothing, while a key the knob does not use returns 0.
  struct Case {
    const char* name;
    int value, key, handled;
    const char* reports;
    int keyStep = 1;
    bool stepMode = false;
  } cases[] = {
      {"up at the maximum", 127, 30, 1, ""},
      {"right", 5, 29, 1, "6"},
      {"down at the minimum", 0, 31, 1, ""},
      {"left", 10, 28, 1, "9"},
      {"a letter", 10, 'a', 0, ""},
      {"right by the key step", 10, 29, 1, "15", 5},
      {"down by the key step", 10, 31, 1, "5", 5},
      {"up by the key step, held at the maximum", 125, 30, 1, "127", 5},
      {"step mode steps by one whatever the key step", 10, 29, 1, "11", 5, true},
  };
  for (const auto& c : cases) {
    TestKnob& k = Make(0, 127, 0, c.value, nullptr, c.stepMode, c.keyStep);
    EXPECT_EQ(k.OnKeyDown(c.key, 0, 0), c.handled) << c.name;
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
  }
  TestKnob& k = Make(0, 127, 0, 10);
  k.OnLumMouseLButtonDown(nullptr, 18, 18, 0);
  EXPECT_EQ(k.OnKeyDown(30, 0, 0), 0) << "keys wait while the knob is dragged";
  EXPECT_EQ(owner.Reports(), "");
}

TEST_F(KnobTest, TypedEntryReportsTheTextWithItsSignsAndEscapeReportsNothing) {
  struct Case {
    // The glyph codes are split from the digit in the table because a hex escape takes in every
    // hex digit after it: "\x045" would be the single character 0x45.
    const char* shown;
    const char* typed;  // replaces the selected text; null keeps it
    int endKey;
    const char* reports;
  } cases[] = {
      {"64", "-12", 13, "text -12"},
      {"\x04" "5", nullptr, 13, "text -5"},  // the value font's minus glyph
      {"\x02" "7", nullptr, 13, "text +7"},  // and its plus
      {"64", "99", 27, ""},
  };
  for (const auto& c : cases) {
    TestKnob& k = Make(-64, 63, 0, 0);
    k.SetPtrValue(const_cast<char*>(c.shown), false);
    // The double click opens the entry with the shown text selected, so the first typed character
    // replaces it and return alone reports it as it stands.
    k.OnLumMouseLButtonDoubleClick(nullptr, 18, 18, 0);
    ASSERT_TRUE(k.IsEditing()) << c.shown;
    if (c.typed)
      for (const char* t = c.typed; *t; ++t) k.OnKeyChar(*t);
    k.OnKeyDown(c.endKey, 0, 0);
    EXPECT_EQ(owner.Reports(), c.reports) << c.shown;
    EXPECT_FALSE(k.IsEditing()) << c.shown;
  }
}

TEST_F(KnobTest, TextThatDoesNotParseLeavesTheOldValueShown) {
  TestKnob& k = Make(0, 127, 0, 64);
  k.OnLumMouseLButtonDoubleClick(nullptr, 18, 18, 0);
  for (char ch : std::string("1,5")) k.OnKeyChar(ch);
  k.OnKeyDown(13, 0, 0);
  ASSERT_EQ(owner.Reports(), "text 1,5");
  int parsed = 0;
  // The 5 skips "text ", the prefix the owner's log puts before a typed report. The knob passes on
  // text it cannot judge, and it is the parser that refuses it.
  EXPECT_FALSE(XEParseTypedInt(owner.log.back().substr(5), &parsed)) << "a comma is no decimal point";
  EXPECT_EQ(k.GetIntValue(), 64);
  EXPECT_STREQ(k.GetValueText(), "64");
}

TEST_F(KnobTest, APressWhileTypingEndsTheEntryOnTheKnobButNotOnTheDisplay) {
  TestKnob& k = Make(0, 127, 0, 64);
  k.OnLumMouseLButtonDoubleClick(nullptr, 18, 18, 0);
  k.OnKeyChar('9');
  // The same handler serves the display and the ring, and the point decides: (12, 17) is on the
  // text, (18, 5) above it.
  k.OnLumMouseLButtonDown(nullptr, 12, 17, 0);  // the value display
  EXPECT_TRUE(k.IsEditing());
  k.OnLumMouseMove(nullptr, 12, 5, 0);
  EXPECT_EQ(owner.Reports(), "") << "moving over the display selects text, it does not turn the knob";
  k.OnLumMouseLButtonUp(nullptr, 12, 5, 0);
  k.OnLumMouseLButtonDown(nullptr, 18, 5, 0);  // the ring, above the display
  EXPECT_FALSE(k.IsEditing());
  // 5 px up from the press at height 5 turn 64 into 69, so the drag counts from the old number and
  // the typed 9 is dropped.
  k.OnLumMouseMove(nullptr, 18, 0, 0);
  EXPECT_EQ(owner.Reports(), "69") << "no text report, and the press started a drag";
}

// Probes on the ring at radius 14 around the meter's centre, for a meter that is red all over: the knob
// clears what lies outside the arc from the origin to the value.
struct ArcCase {
  const char* name;
  int min, max, origin, value;
  std::vector<float> lit, cleared;
};

TEST_F(KnobTest, TheLitArcRunsFromTheOriginToTheValue) {
  auto meter = drawtest::MakeFilled(37, 37, 0xFFFF0000u);
  // Angles are in radians, counterclockwise from the right, and fall as the value rises: from the
  // lower left over the top to the lower right. With min equal to max this would divide by zero,
  // so the row without a range uses fixed angles.
  auto angle = [](int min, int max, int v) { return kStart + (kEnd - kStart) * float(v - min) / float(max - min); };
  // 64 / 127 of the sweep gives about 1.565, almost the top. The mark there is 0.1 rad wide, so
  // probes 0.15 to either side must miss it.
  const float origin64 = angle(0, 127, 64);
  const ArcCase cases[] = {
      {"value at the origin: a 0.1 rad mark", 0, 127, 64, 64, {origin64}, {origin64 - 0.15f, origin64 + 0.15f}},
      {"origin 64, maximum: top to lower right", 0, 127, 64, 127, {1.0f, 0.0f, -0.6f}, {2.5f, 3.5f}},
      {"minimum", 0, 127, 0, 0, {}, {3.5f, 1.5f, -0.5f}},
      {"middle", 0, 127, 0, 64, {3.5f, 2.5f}, {1.0f, 0.0f}},
      {"bipolar below the origin", -64, 63, 0, -30, {2.1f}, {1.0f, 3.5f}},
      {"no range: the whole ring", 5, 5, 5, 5, {3.0f, 0.0f}, {}},
  };
  for (const auto& c : cases) {
    TestKnob& k = Make(c.min, c.max, c.origin, c.value, meter.get());
    Redraw(k);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    // The centre of 37 pixels is at 18.5, and taking off 0.5 turns a coordinate into a pixel
    // index. The sine is subtracted because rows grow downwards: angle 0 is pixel (52, 38).
    auto at = [&](float a) {
      return px->GetPixel(20 + int(std::lround(18.5 + 14 * std::cos(a) - 0.5)),
                          20 + int(std::lround(18.5 - 14 * std::sin(a) - 0.5)));
    };
    for (float a : c.lit) EXPECT_EQ(at(a), 0xFFFF0000u) << c.name << " at " << a;
    for (float a : c.cleared) EXPECT_TRUE(ctltest::Blank(at(a))) << c.name << " at " << a;
  }
}

// Knobs keep the rings they drew; one whose image changed in place draws from the new pixels.
TEST_F(KnobTest, ARingImageChangedInPlaceIsDrawnAgain) {
  auto meter = drawtest::MakeFilled(37, 37, 0xFFFF0000u);
  // At the maximum the whole arc is lit, so the probe 14 pixels left of the centre falls on the
  // ring.
  TestKnob& k = Make(0, 127, 0, 127, meter.get());
  auto lit = [&] {
    Redraw(k);
    return layer->GetOffscreen()->GetBitmap()->GetPixel(20 + 4, 20 + 18);
  };
  EXPECT_EQ(lit(), 0xFFFF0000u);
  drawtest::Fill(*meter, 0xFF0000FFu);
  EXPECT_EQ(lit(), 0xFF0000FFu);
}

TEST_F(KnobTest, TheValueTextIsCentredWhateverTheDisplayPosition) {
  // A transparent meter leaves the text as the one source of ink in the rows scanned.
  auto clear = drawtest::MakeFilled(37, 37, 0);
  TestKnob& k = Make(0, 127, 0, 100, clear.get());
  auto inkSpan = [&](int* left, int* right) {
    Redraw(k);
    CLumBmp* px = layer->GetOffscreen()->GetBitmap();
    *left = 100, *right = -1;
    for (int y = 35; y < 45; ++y)
      for (int x = 20; x < 57; ++x)
        if (ctltest::Alpha(px->GetPixel(x, y)) > 0) *left = std::min(*left, x), *right = std::max(*right, x);
  };
  int l1, r1, l2, r2;
  inkSpan(&l1, &r1);
  k.SetDispInfo(0, 15, 3);  // far to the left
  k.SetPtrValue(const_cast<char*>("100"), false);
  inkSpan(&l2, &r2);
  // Without ink the span stays at 100 and -1, which this check catches before the two spans could
  // agree on nothing.
  ASSERT_GT(r1, l1) << "the text is drawn";
  EXPECT_EQ(l1, l2);
  EXPECT_EQ(r1, r2);
  EXPECT_LE(std::abs((l1 + r1) / 2 - 38), 2) << "centred on the knob";
}

// The TRZ knob itself paints the mask over what lies outside the value, on its face image.
TEST_F(KnobTest, TheBaseKnobMasksOutsideTheValueAndDrawsNoModulationAtTheValue) {
  auto face = drawtest::MakeFilled(37, 37, 0xFFFF0000u);
  auto cap = drawtest::MakeFilled(37, 37, 0x00000000u);
  CTRZCtrlKnob base;
  tagTRZCtrlKnobParam p{40, 40, 0, 0, 0, 127, 0, 10, 18, 18, 18, kStart, kEnd, 0.05f, 0xFF000000u, 0,
                        0xFF00FF00u, 0xFF0000FFu, face.get(), 0, 0, 0, 0, nullptr, 0, 0, 0, cap.get()};
  ASSERT_TRUE(base.Create(&p, 1, 0));
  base.Show(false);
  base.SetIntValue(64, false);
  // Equal to the value, so at first no modulation shows and the mask is seen alone.
  base.SetModValue(64, false);
  layer->AddControl(&base, false);
  auto at = [&](float a) {
    Redraw(base);
    return layer->GetOffscreen()->GetBitmap()->GetPixel(40 + int(18 + 14 * std::cos(a)), 40 + int(18 - 14 * std::sin(a)));
  };
  EXPECT_TRUE(ctltest::Near(at(3.0f), 0xFFFF0000u)) << "between the origin and the value: the face";
  EXPECT_TRUE(ctltest::Near(at(0.0f), 0xFF000000u)) << "past the value: the mask";
  base.SetModValue(100, false);
  // The middle of the step from 100 to 101, about 0.18 rad, well past the value's 1.565 and so on
  // masked ground once the marker is gone.
  const float mid = kStart + (kEnd - kStart) * 100.5f / 127.0f;
  EXPECT_TRUE(ctltest::Near(at(mid), 0xFF0000FFu)) << "the modulation marker";
  base.SetModValue(64, false);
  EXPECT_TRUE(ctltest::Near(at(mid), 0xFF000000u)) << "no modulation sectors at the value";
  base.Destroy();
}

TEST(KnobCreate, RefusesWhatItCannotDraw) {
  CTRZCtrlKnob base;
  EXPECT_EQ(base.Create(nullptr, 1, 0), 0);
  tagTRZCtrlKnobParam p{};
  EXPECT_EQ(base.Create(&p, 1, 0), 0) << "no foreground image";
  XEKnob knob;
  EXPECT_EQ(knob.Create(nullptr, 1, 0), 0);
  tagQ95lKnobParam q{};
  // A zeroed record has no images, no font and an empty range, and the knob must still be created.
  EXPECT_EQ(knob.Create(&q, 1, 0), 1) << "an edit-page knob needs no foreground";
  EXPECT_EQ(knob.GetValueText(), nullptr) << "no font, no value text";
  knob.SetPtrValue(const_cast<char*>("12"), true);  // ignored, no crash
}

}  // namespace
