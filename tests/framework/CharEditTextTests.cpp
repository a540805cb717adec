/*
 * Checks an editable text field that also carries a number: creation from three kinds of record,
 * drawing, text editing, and stepping the number by keys and drags. A field is created first, then
 * given text and value, then driven by direct calls to its key, mouse and idle handlers. The field
 * asks and its owner decides: drags, arrow keys and finished edits arrive in owner.log, while the
 * committed text and value are normally left for the owner to set. Drawing is judged by reading
 * pixels from an offscreen context.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumOffscreenContext.h"
#include "tests/framework/ControlTestUtil.h"
#include "tests/framework/WindowFixture.h"

namespace {

constexpr int kCell = 6, kRow = 8;
// Key codes the handlers take. They all lie below 32, clear of the printable characters.
constexpr int kLeft = 28, kRight = 29, kUp = 30, kDown = 31, kReturn = 13, kEsc = 27;

// A fixed-cell strip whose glyph c is filled with 0xFF000000 + c, so a pixel tells which glyph was drawn.
std::unique_ptr<CLumBmp> GlyphStrip() {
  std::vector<uint32_t> px;
  // The glyphs are stacked in one column, so appending 48 pixels a glyph puts glyph c at row 8c:
  // 'A', 65, starts at row 520 in 0xFF000041.
  for (uint32_t c = 0; c < 128; ++c) px.insert(px.end(), size_t(kCell * kRow), 0xFF000000u + c);
  return drawtest::MakeBmp(kCell, 128 * kRow, px);
}

class CharEditTest : public ctrltest::ControlTest {
 protected:
  void SetUp() override {
    ControlTest::SetUp();
    strip = GlyphStrip();
  }
  void TearDown() override {
    // Destroyed while the base's window and owner still exist, because Destroy hands back focus
    // and mouse capture.
    field.Destroy();
    ControlTest::TearDown();
  }
  // A record with the range 0 to 20 and a key step of 5, the numbers the key and drag cases below
  // are worked out from.
  tagLumCtrlCharEditTextParamEx Record(int columns = 4) {
    tagLumCtrlCharEditTextParamEx p{};
    p.x = 10;
    p.y = 20;
    p.strip = strip.get();
    p.rows = 1;
    p.columns = columns;
    p.minValue = 0;
    p.maxValue = 20;
    p.keyStep = 5;
    p.cursorColour = 0xFFFFFFFF;
    p.selectionColour = 0xFF3F3F7F;
    p.dragRatio = 1.0;
    p.fineDragRatio = 0.5;
    return p;
  }
  // The field on the layer with `text` committed and `value` set, reporting to `owner`.
  void Place(bool extended, const char* text = "AB", int value = 7) {
    auto p = Record();
    ASSERT_TRUE(extended ? field.CreateEx(&p, 3, 0) : field.Create(&p, 3, 0));
    Add(field);
    field.SetPtrValue(const_cast<char*>(text), false);
    field.SetIntValue(value, false);
  }
  // The glyph drawn in each cell of the field.
  std::string Shown() {
    CLumOffscreenContext ctx(200, 200);
    field.Draw(&ctx);
    std::string s;
    for (int c = 0; c < 4; ++c) {
      // Two pixels into the cell and two below the field's top, off the edges. A pixel that is not
      // opaque, or glyph 0, becomes a dot.
      const uint32_t px = ctx.GetBitmap()->GetPixel(10 + c * kCell + 2, 22);
      s += (px >> 24) == 0xFF && (px & 0x7F) ? char(px & 0x7F) : '.';
    }
    return s;
  }

  std::unique_ptr<CLumBmp> strip;
  CLumCtrlCharEditText field;
};

struct DragCase {
  const char* name;
  int modifiers, value;
  std::vector<int> ys;  // press, then moves
  const char* reports;
};

// Presses, moves and releases the field along the case's path.
void Drag(CLumCtrlCharEditText& field, const DragCase& c) {
  field.OnLumMouseLButtonDown(nullptr, 1, c.ys[0], c.modifiers);
  for (size_t i = 1; i < c.ys.size(); ++i) field.OnLumMouseMove(nullptr, 1, c.ys[i], c.modifiers);
  // The release comes at y = 0, far above the last move. No report may come of it, or the value
  // would jump to the maximum.
  field.OnLumMouseLButtonUp(nullptr, 1, 0, 0);
}

TEST(CharEditCreate, SizesFromTheFontAndTheRecordKind) {
  auto strip = GlyphStrip();
  tagLumBmpFontInfo font{};
  font.advance['W'] = 7;
  // Worked for five columns: the plain field is 5 x 6 = 30 wide, a fixed-cell extended one 1 more,
  // and a proportional one 5 x 7 - 1 = 34, with the advance of 'W' as its cell. The height is the
  // strip's 1024 rows over 128 glyphs, 8.
  struct Case {
    const char* name;
    int kind;  // 0 Create, 1 CreateEx, 2 CreateEx2
    int proportional;
    int width, height, cellWidth, margin;
  } cases[] = {
      {"plain", 0, 0, 30, 8, 6, 0},
      {"extended", 1, 0, 31, 8, 6, 3},
      {"extended 2, fixed", 2, 0, 31, 8, 6, 3},
      {"extended 2, proportional", 2, 1, 34, 8, 7, 3},
  };
  for (const auto& c : cases) {
    CLumCtrlCharEditText field;
    tagLumCtrlCharEditTextParamEx2 p{};
    p.strip = strip.get();
    p.rows = 1;
    p.columns = 5;
    p.proportional = c.proportional;
    p.font = &font;
    const bool ok = c.kind == 0 ? field.Create(&p, 1, 0) : c.kind == 1 ? field.CreateEx(&p, 1, 0)
                                                                      : field.CreateEx2(&p, 1, 0);
    ASSERT_TRUE(ok) << c.name;
    EXPECT_EQ(field.GetWidth(), c.width) << c.name;
    EXPECT_EQ(field.GetHeight(), c.height) << c.name;
    EXPECT_EQ(field.GetCellWidth(), c.cellWidth) << c.name;
    EXPECT_EQ(field.GetFocusRect().left, -c.margin) << c.name;
    EXPECT_TRUE(field.IsEnabled()) << c.name;
    EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "") << c.name;
  }
  EXPECT_EQ(font.image, strip.get()) << "the font record draws from the cell strip";
}

TEST(CharEditCreate, RefusesBadRecordsAndKeepsAWorkingField) {
  auto strip = GlyphStrip();
  CLumCtrlCharEditText field;
  EXPECT_FALSE(field.Create(nullptr, 1, 0));
  tagLumCtrlCharEditTextParamEx2 p{};
  p.strip = strip.get();
  p.rows = 1;
  EXPECT_FALSE(field.CreateEx2(&p, 1, 0)) << "zero columns";
  EXPECT_FALSE(field.IsCreated());

  p.columns = 3;
  ASSERT_TRUE(field.CreateEx2(&p, 1, 0));
  field.SetPtrValue(const_cast<char*>("abc"), false);
  const struct {
    // Each row spoils one member of a good record. The fault must be noticed before the old field
    // is torn down, or the text "abc" would be lost.
    const char* name;
    CLumBmp* strip;
    int rows, columns;
  } bad[] = {{"no strip", nullptr, 1, 3}, {"no rows", strip.get(), 0, 3}, {"negative columns", strip.get(), 1, -2}};
  for (const auto& b : bad) {
    tagLumCtrlCharEditTextParamEx2 q = p;
    q.strip = b.strip;
    q.rows = b.rows;
    q.columns = b.columns;
    EXPECT_FALSE(field.CreateEx2(&q, 2, 0)) << b.name;
    EXPECT_TRUE(field.IsCreated()) << b.name;
    EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "abc") << b.name;
  }
}

TEST_F(CharEditTest, CommittedTextIsCutToTheColumnsAndDrawnCellByCell) {
  Place(false);
  EXPECT_EQ(Shown(), "AB..") << "cells past the text show glyph 0";
  // The field keeps its own copy: the literal is longer than four columns and cannot be cut in
  // place.
  field.SetPtrValue(const_cast<char*>("WXYZ-tail"), true);
  EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "WXYZ") << "at most the columns, terminated";
  EXPECT_EQ(Shown(), "WXYZ");
  field.SetPtrValue(nullptr, true);
  EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "WXYZ");

  field.Disable(false);
  CLumOffscreenContext ctx(200, 200);
  field.Draw(&ctx);
  EXPECT_NEAR(int(ctx.GetBitmap()->GetPixel(12, 22) >> 24), 0x80, 1) << "disabled glyphs at the disabled alpha";
}

// Five columns of a proportional font whose glyphs are white cells, tinted as they are drawn.
class CharEditDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    // Advance equals glyph width for each glyph, so a text is 6 pixels times its length and the
    // expected columns can be counted by hand.
    for (int c = 0; c < 128; ++c) font.advance[c] = font.glyphWidth[c] = kCell;
    font.cellHeight = font.textHeight = kRow;
  }
  tagLumCtrlCharEditTextParamEx2 Record(uint32_t textColour) {
    tagLumCtrlCharEditTextParamEx2 p{};
    p.strip = white.get();
    p.rows = 1;
    p.columns = 5;
    p.proportional = 1;
    p.font = &font;
    p.textColour = textColour;
    return p;
  }
  // The record holds bare pointers to the strip and the font, so both live in the fixture, longer
  // than the fields the tests make.
  std::unique_ptr<CLumBmp> white = drawtest::MakeFilled(kCell, 128 * kRow, 0xFFFFFFFF);
  tagLumBmpFontInfo font{};
};

TEST_F(CharEditDraw, ProportionalTextFollowsTheAlignment) {
  // Five columns of 'W' make a field 29 pixels wide; "ab" is 12. Set against an end, the text keeps a column clear
  // of it.
  const struct {
    // The free space is 29 - 12 = 17: from the left 1, centred 17 / 2 = 8 rounded down, from the
    // right 17 - 1 = 16.
    int alignment, firstColumn;
  } cases[] = {{0, 1}, {1, 8}, {2, 16}};
  for (const auto& c : cases) {
    CLumCtrlCharEditText field;
    tagLumCtrlCharEditTextParamEx2 p = Record(0xFFFF0000);
    ASSERT_TRUE(field.CreateEx2(&p, 1, 0));
    ASSERT_EQ(field.GetWidth(), 29);
    field.GetEngine()->m_iAlignment = c.alignment;
    field.SetPtrValue(const_cast<char*>("ab"), false);
    field.Show(false);
    CLumOffscreenContext ctx(40, 10);
    field.Draw(&ctx);
    std::string row;
    for (int x = 0; x < 32; ++x) row += (ctx.GetBitmap()->GetPixel(x, 4) >> 16 & 0xFF) > 0x80 ? '#' : '.';
    EXPECT_EQ(row.find('#'), size_t(c.firstColumn)) << "alignment " << c.alignment << ": " << row;
    EXPECT_EQ(row.rfind('#'), size_t(c.firstColumn + 11)) << "alignment " << c.alignment << ": " << row;
  }
}

// A field faded deep into the page (the pages' quarter) goes on to a dark well under light text, which reads;
// one faded by a half keeps its look at that alpha.
TEST_F(CharEditDraw, AFieldFadedDeepTurnsADarkWellUnderLightText) {
  auto light = drawtest::MakeFilled(29, kRow, 0xFFDCDFDA);
  const struct {
    const char* name;
    bool enabled;
    // The enabled case carries the same 0.25 as the well, to show that this alpha has no effect
    // until the field is disabled.
    float alpha;
    // The half case expects premultiplied colour: 0xDC halves to 0x6E at alpha 0x80. A text of 0
    // means that the text is not compared.
    uint32_t field, text;
  } cases[] = {{"enabled", true, 0.25f, 0xFFDCDFDA, 0xFF4B4B4B},
               {"a quarter: a well", false, 0.25f, 0xFF161717, 0xFFEDEEF2},
               {"a half: faded", false, 0.5f, 0x806E6F6D, 0}};
  // Channel by channel, within a rounding step or two.
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2) return false;
    return true;
  };
  for (const auto& c : cases) {
    CLumCtrlCharEditText field;
    tagLumCtrlCharEditTextParamEx2 p = Record(0xFF4B4B4B);
    p.overlayImage = light.get();
    ASSERT_TRUE(field.CreateEx2(&p, 1, 0));
    field.SetPtrValue(const_cast<char*>("a"), false);
    field.SetDisabledAlpha(c.alpha);
    field.Show(false);
    if (!c.enabled) field.Disable(false);
    CLumOffscreenContext ctx(40, 10);
    field.Draw(&ctx);
    // Column 20 is clear of the single six-pixel 'a', while column 2 is inside it.
    EXPECT_PRED2(near, ctx.GetBitmap()->GetPixel(20, 4), c.field) << c.name << ": the field";
    if (c.text) {
      EXPECT_PRED2(near, ctx.GetBitmap()->GetPixel(2, 4), c.text) << c.name << ": the text";
    }
  }
}

TEST_F(CharEditTest, DoubleClickEditsTheWholeTextAndReturnReportsIt) {
  Place(true);
  field.OnLumMouseLButtonDoubleClick(nullptr, 1, 1, 0);
  ASSERT_TRUE(field.IsEditing());
  EXPECT_TRUE(field.IsFocused());
  CLumEditTextEngine* engine = field.GetEngine();
  EXPECT_EQ(engine->GetSelectionStart(), 0);
  EXPECT_EQ(engine->GetSelectionEnd(), 2);

  EXPECT_EQ(field.OnKeyDown('x', 0, 0), 0) << "printable keys are left to the character handler";
  EXPECT_EQ(field.OnKeyChar('x'), 1);
  EXPECT_EQ(field.OnKeyDown(kLeft, 0, 0), 1);
  field.OnKeyChar('y');
  EXPECT_STREQ(engine->GetText(), "yx") << "typing replaced the selection, then the caret moved left";
  EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "AB") << "nothing is committed while editing";

  // Return reports the text and ends the edit without storing it, so the field shows "AB" again
  // until the owner sets the new text.
  field.OnKeyDown(kReturn, 0, 0);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"text yx"}));
  EXPECT_FALSE(field.IsEditing());
  EXPECT_FALSE(field.IsFocused());
  EXPECT_STREQ(static_cast<char*>(field.GetPtrValue()), "AB") << "the page commits the text, not the field";
  EXPECT_EQ(Shown(), "AB..");
}

TEST_F(CharEditTest, EscAndFocusLossEndTheEdit) {
  struct Case {
    const char* name;
    int discard;
    bool esc;
    std::vector<std::string> log;
  } cases[] = {
      {"esc drops", 0, true, {}},
      {"focus loss drops", 1, false, {}},
      {"focus loss reports", 0, false, {"text ABz"}},
  };
  for (const auto& c : cases) {
    Place(true);
    owner.log.clear();
    owner.lostFocus = 0;
    field.m_bDiscardOnFocusLoss = c.discard;
    // Entered this way nothing is selected and the caret is at the end, so 'z' gives "ABz"; after
    // a double-click the 'z' would have replaced the selected "AB".
    ASSERT_TRUE(field.EnterEdit(nullptr));
    EXPECT_FALSE(field.EnterEdit("again")) << c.name;
    field.OnKeyChar('z');
    if (c.esc) field.OnKeyDown(kEsc, 0, 0);
    else window->ReleaseFocus(nullptr);
    EXPECT_EQ(owner.log, c.log) << c.name;
    EXPECT_EQ(owner.lostFocus, 1) << c.name << ": the page hears of the focus loss once";
    EXPECT_FALSE(field.IsEditing()) << c.name;
    EXPECT_EQ(Shown(), "AB..") << c.name;
    field.Destroy();
  }
}

TEST_F(CharEditTest, ArrowKeysAskForValuesByTheKeyStep) {
  struct Case {
    const char* name;
    int value, key;
    const char* reports;
  } cases[] = {
      {"up", 7, kUp, "12"},          {"right", 7, kRight, "12"},  {"down", 7, kDown, "2"},
      {"left", 7, kLeft, "2"},       {"up clamps", 18, kUp, "20"}, {"down clamps", 3, kDown, "0"},
      {"up at the maximum", 20, kUp, ""}, {"other key", 7, 'a', ""},
  };
  for (const auto& c : cases) {
    Place(false, "AB", c.value);
    owner.log.clear();
    field.OnKeyDown(c.key, 0, 0);
    // The field's value does not move between the two calls, so the repeat asks for the same value
    // again: 7 + 5 = 12 both times. At the maximum neither call reports.
    field.OnKeyRepeat(c.key, 0, 0);
    const std::string once = owner.Reports();
    EXPECT_EQ(once, c.reports[0] ? std::string(c.reports) + " " + c.reports : "") << c.name;
    EXPECT_EQ(field.GetIntValue(), c.value) << c.name << ": the field reports, the owner sets";
    field.Destroy();
  }

  Place(false);
  field.SetReadOnly(true);
  owner.log.clear();
  for (int key : {kUp, kDown, kLeft, kRight}) EXPECT_EQ(field.OnKeyDown(key, 0, 0), 0) << "left to the page";
  EXPECT_TRUE(owner.log.empty()) << "a read-only field asks for no value";
  field.SetReadOnly(false);
  field.Destroy();

  Place(false);
  owner.log.clear();
  field.OnLumMouseLButtonDown(nullptr, 1, 1, 0);
  // The press has taken the mouse; what it reported itself is cleared, so the log shows just what
  // the keys bring.
  owner.log.clear();
  field.OnKeyDown(kUp, 0, 0);
  field.EnterEdit(nullptr);
  EXPECT_EQ(field.OnKeyChar('q'), 0);
  EXPECT_TRUE(owner.log.empty()) << "keys are ignored while the field holds the mouse";
}

TEST_F(CharEditTest, PlainDragStepsOnTheKeyStepGrid) {
  // A step goes to the next multiple of 5, not by 5: 7 goes up to 10 or down to 5; with shift it
  // goes by 1. Steps count from the press, so in the last case y = 40 is cut to 20, y = 48 is two
  // steps up and still 20, and y = 49 is one step, 15.
  const DragCase cases[] = {
      {"one up", 0, 7, {50, 49}, "begin 10"},
      {"one down", 0, 7, {50, 51}, "begin 5"},
      {"shift one up", 1, 7, {50, 49}, "begin 8"},
      {"three up", 0, 0, {50, 47}, "begin 15"},
      {"past the maximum and back", 0, 10, {50, 40, 48, 49}, "begin 20 15"},
  };
  for (const auto& c : cases) {
    Place(false, "AB", c.value);
    owner.log.clear();
    Drag(field, c);
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    EXPECT_EQ(owner.log.back(), "end") << c.name;
    EXPECT_EQ(field.GetIntValue(), c.value) << c.name;
    field.Destroy();
  }

  Place(false, "AB", 3);
  owner.log.clear();
  owner.defaultValue = 11;
  // The command press sets the field itself to 11, unlike the drags above, which leave its value
  // alone. From 11 the next multiple up is 15, where from 3 it would have been 5.
  field.OnLumMouseLButtonDown(nullptr, 1, 50, kLumModCommand);
  field.OnLumMouseMove(nullptr, 1, 49, 0);
  EXPECT_EQ(owner.Reports(), "begin 15") << "command-click starts from the owner's default";
  EXPECT_EQ(field.GetIntValue(), 11);

  owner.log.clear();
  field.OnLumMouseLButtonDoubleClick(nullptr, 1, 1, 0);
  EXPECT_FALSE(field.IsEditing()) << "the plain field edits only when its page asks";
}

TEST_F(CharEditTest, ExtendedDragAddsPixelsTimesTheRatio) {
  // The drag ratio is slowed after 100 ms between moves; keep real time so the test never gets there.
  struct RealTime {
    // On a clock running twentyfold, 100 ms pass in 5 real ones. The destructor puts that scale
    // back however the test is left.
    RealTime() { compat::SetTimeScale(1.0); }
    ~RealTime() { compat::SetTimeScale(20.0); }
  } realTime;
  // Here the value moves by pixels, not along a grid: ten up from 5 is 15, and four with shift at
  // the fine ratio 0.5 add 2. The overshoot is remembered: 15 + 20 is cut to 20, y = 45 is still
  // 15 + 5 = 20, and y = 47 gives 18.
  const DragCase cases[] = {
      {"up 10", 0, 5, {50, 40}, "15"},
      {"up 10 then down 3", 0, 5, {50, 40, 43}, "15 12"},
      {"fine with shift", 1, 5, {50, 46}, "7"},
      {"past the maximum and back", 0, 15, {50, 30, 45, 47}, "20 18"},
  };
  for (const auto& c : cases) {
    Place(true, "AB", c.value);
    owner.log.clear();
    Drag(field, c);
    EXPECT_EQ(owner.Reports(), c.reports) << c.name;
    field.Destroy();
  }
}

TEST_F(CharEditTest, EditorDrawsTheCaretAfterTheLastCharacter) {
  Place(true, "ABC");
  field.EnterEdit(nullptr);
  // The last pixel column of the third cell, x = 27, where the caret covers the glyph in the
  // record's cursor colour.
  const int caretX = 10 + 3 * kCell - 1;
  auto pixel = [&](int x) {
    CLumOffscreenContext ctx(200, 200);
    field.Draw(&ctx);
    return ctx.GetBitmap()->GetPixel(x, 22);
  };
  EXPECT_NE(pixel(caretX), 0xFFFFFFFFu) << "the caret starts hidden";
  field.OnIdle(20);
  EXPECT_EQ(pixel(caretX), 0xFFFFFFFFu) << "one idle tick shows it";
  EXPECT_EQ(pixel(10 + 2), 0xFF000000u + 'A') << "the engine's text, cell by cell";

  field.OnLumMouseLButtonDown(nullptr, 2, 2, 0);  // inside the first cell, nearer its left edge
  EXPECT_EQ(field.GetEngine()->GetCursor(), 0);
  // x = 13 is nearer to the boundary at 12 than to the one at 18, so the selection ends after two
  // characters.
  field.OnLumMouseMove(nullptr, 2 * kCell + 1, 2, 0);
  EXPECT_EQ(field.GetEngine()->GetSelectionEnd(), 2) << "dragging selects up to the nearest boundary";
  field.OnLumMouseLButtonUp(nullptr, 0, 0, 0);
}

TEST_F(CharEditTest, DestroyGivesUpFocusAndMouse) {
  // The focus is held in two ways: by an open edit, and by a mere press.
  for (bool editing : {true, false}) {
    Place(true);
    owner.log.clear();
    if (editing) field.OnLumMouseLButtonDoubleClick(nullptr, 1, 1, 0);
    field.OnLumMouseLButtonDown(nullptr, 1, 1, 0);
    ASSERT_TRUE(field.IsFocused()) << "editing " << editing;
    ASSERT_EQ(CLumMouse::GetInstance()->GetCapture(), static_cast<CLumMouseListener*>(&field));
    field.Destroy();
    EXPECT_FALSE(field.IsCreated());
    EXPECT_EQ(window->IsFocused(&field), 0) << "editing " << editing << ": no focus left on a destroyed field";
    EXPECT_EQ(CLumMouse::GetInstance()->GetCapture(), nullptr) << "editing " << editing;
    EXPECT_EQ(field.GetPtrValue(), nullptr);
    EXPECT_TRUE(owner.log.empty()) << "an edit ended by Destroy is dropped";
  }
}

}  // namespace
