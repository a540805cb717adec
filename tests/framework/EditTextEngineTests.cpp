/*
 * Drives the text engine directly with keys, characters, mouse positions and idle calls, then
 * compares its text, cursor and selection, its notifications, or the pixels it draws. The Engine
 * fixture first brings a field into a given state and clears the log, so what is logged afterwards
 * comes from the calls under test. Positions are byte offsets between characters, from 0 to the
 * text length, and a selection excludes its end. Glyph strips stack 128 cells of equal height, one
 * for each character code.
 */
#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/CLumEditTextEngine.h"
#include "framework/CLumOffscreenContext.h"
#include "tests/framework/DrawTestUtil.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

// Writes each notification as one letter: M modified, C cursor, S selection, R redraw, T return, E esc.
struct Log : CLumEditTextEngineListener {
  std::string s;
  void OnLumEditTextEngineBufferIsModified(CLumEditTextEngine*) override { s += 'M'; }
  void OnLumEditTextEngineCursorPositionIsChanged(CLumEditTextEngine*, int) override { s += 'C'; }
  void OnLumEditTextEngineSelectionIsChanged(CLumEditTextEngine*, int, int) override { s += 'S'; }
  void OnLumEditTextEngineNeedRedrawn(CLumEditTextEngine*) override { s += 'R'; }
  void OnLumEditTextEngineReturn(CLumEditTextEngine*) override { s += 'T'; }
  void OnLumEditTextEngineEsc(CLumEditTextEngine*) override { s += 'E'; }
};

struct Engine {
  // The log must be declared before the engine: members are built in order and destroyed in
  // reverse, so the listener outlives the engine that points to it.
  Log log;
  CLumEditTextEngine e{&log, 16};
  // A negative selStart means no selection. Otherwise the cursor is placed first and the selection
  // set apart from it, so a case can put the cursor at either end, which decides whether Shift
  // with an arrow grows or shrinks the range.
  Engine(const char* text, int cursor, int selStart = -1, int selEnd = -1) {
    e.SetText(text);
    e.SetCursorPosition(cursor);
    if (selStart >= 0) {
      e.SetSelection(selStart, selEnd);
    } else {
      // Walk there with the arrows so that the empty selection sits at the cursor too.
      e.KeyDown(30, 0);
      for (int i = 0; i < cursor; ++i) e.KeyDown(29, 0);
    }
    log.s.clear();
  }
  std::string State() const {
    return std::string(e.GetText()) + " c" + std::to_string(e.GetCursor()) + " [" +
           std::to_string(e.GetSelectionStart()) + "," + std::to_string(e.GetSelectionEnd()) + ")";
  }
};

// One row of the key table: the starting state, the key with its modifiers, and the exact state
// and notifications expected. Keys 28 and 29 step left and right, 30 and 31 jump to the start and
// end, and modifier 1 is Shift.
struct KeyCase {
  const char* text;
  int cursor, selStart, selEnd;
  int key, modifiers;
  const char* state;
  const char* log;
};

TEST(EditTextEngine, KeysFollowTheCursorTable) {
  CLumBmp strip;
  strip.Create(6, 128 * 8);
  // Without Shift an arrow drops the selection and goes to its edge: from [1,3), left ends at 1
  // and right at 3, wherever the cursor was. The log strings fix the order and number of
  // notifications, so even one extra redraw fails a row.
  const KeyCase cases[] = {
      {"abc", 2, -1, -1, 28, 0, "abc c1 [1,1)", "R"},
      {"abc", 0, -1, -1, 28, 1, "abc c0 [0,0)", "R"},  // Shift+left at 0 does nothing
      {"abc", 2, -1, -1, 28, 1, "abc c1 [1,2)", "SRR"},
      {"abc", 1, 1, 3, 28, 0, "abc c1 [1,1)", "SRR"},
      {"abc", 1, 1, 3, 28, 1, "abc c0 [0,3)", "SRR"},  // cursor at the start grows to the left
      {"abc", 3, 1, 3, 28, 1, "abc c2 [1,2)", "SRR"},  // cursor at the end shrinks
      {"abc", 3, -1, -1, 29, 0, "abc c3 [3,3)", ""},  // right at the end changes nothing, not even a redraw
      {"abc", 0, -1, -1, 29, 1, "abc c1 [0,1)", "SRR"},
      {"abc", 1, 0, 1, 29, 1, "abc c2 [0,2)", "SRR"},
      {"abc", 1, 1, 3, 29, 1, "abc c2 [2,3)", "SRR"},
      {"abc", 1, 1, 3, 29, 0, "abc c3 [3,3)", "SRR"},
      {"abc", 2, -1, -1, 30, 0, "abc c0 [0,0)", "R"},
      {"abc", 2, -1, -1, 30, 1, "abc c0 [0,2)", "SRR"},
      {"abc", 2, 1, 2, 30, 1, "abc c0 [0,2)", "SRR"},
      {"abc", 1, -1, -1, 31, 1, "abc c3 [1,3)", "SRR"},
      {"abc", 1, 0, 2, 31, 0, "abc c3 [3,3)", "SRR"},
      {"abc", 0, -1, -1, 8, 0, "abc c0 [0,0)", "R"},  // backspace at 0
      {"abc", 2, -1, -1, 8, 0, "ac c1 [1,1)", "MRRR"},
      {"abc", 3, -1, -1, 127, 0, "abc c3 [3,3)", "MRR"},  // delete at the end still reports modified
      {"abc", 0, 0, 2, 127, 0, "c c0 [0,0)", "RMRSRR"},
      {"abc", 0, -1, -1, 13, 0, "abc c0 [0,0)", "TR"},
      {"abc", 0, -1, -1, 27, 0, "abc c0 [0,0)", "ER"},
      {"abc", 0, -1, -1, 99, 0, "abc c0 [0,0)", ""},
  };
  for (const auto& k : cases) {
    Engine t(k.text, k.cursor, k.selStart, k.selEnd);
    // This runs after the log was cleared, so it must not notify by itself: the rows that expect
    // an empty log depend on that.
    t.e.SetDrawParameters(&strip, 0, 0, 6, 8, 10);
    t.e.KeyDown(k.key, k.modifiers);
    EXPECT_EQ(t.State(), k.state) << "key " << k.key << " mods " << k.modifiers << " from " << k.cursor;
    EXPECT_EQ(t.log.s, k.log) << "key " << k.key << " mods " << k.modifiers << " from " << k.cursor;
  }
}

TEST(EditTextEngine, ShiftRightTwiceSelectsTwoBytes) {
  Engine t("abc", 0);
  t.e.KeyDown(29, 1);
  // The second press has to extend [0,1) to [0,2), not start a new selection at the cursor.
  t.e.KeyDown(29, 1);
  EXPECT_EQ(t.State(), "abc c2 [0,2)");
}

TEST(EditTextEngine, TypingReplacesTheSelectionAndHonoursTheFilter) {
  Engine t("abc", 0, 0, 2);
  // The selected "ab" is replaced by the typed character, and the cursor ends just behind it.
  t.e.Input('x');
  EXPECT_EQ(t.State(), "xc c1 [1,1)");

  t.log.s.clear();
  // Code 31 is a control character and is refused even before a filter is set; 'y' is then refused
  // because the filter holds digits only.
  t.e.Input(31);
  t.e.SetInputFilter("0123456789");
  t.e.Input('y');
  EXPECT_EQ(t.State(), "xc c1 [1,1)");
  EXPECT_EQ(t.log.s, "") << "a refused character reports nothing";
  t.e.Input('7');
  EXPECT_EQ(t.State(), "x7c c2 [2,2)");
  t.e.SetInputFilter("");
  t.e.Input('y');
  EXPECT_EQ(t.State(), "x7yc c3 [3,3)");
}

// The heap's bytes in use: the sanitizer's count in sanitized builds, the C library's otherwise.
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // A sanitizer puts its own allocator in place of the C library's, so the library's statistics
  // would not describe this heap.
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// A page holds hundreds of fields that are never typed in: a field takes its buffer at its first text, and
// until then reads as empty and takes input as any other.
TEST(EditTextEngine, AFieldTakesItsBufferAtItsFirstText) {
  std::vector<std::unique_ptr<CLumEditTextEngine>> fields;
  const size_t before = HeapBytes();
  for (int i = 0; i < 1000; ++i) fields.push_back(std::make_unique<CLumEditTextEngine>(nullptr, 1024));
  // Buffers taken at once would need 1000 times 1024 bytes, twice this limit. The difference also
  // includes the engine objects and the vector's own storage, which is why the bound is loose.
  EXPECT_LT(HeapBytes() - before, 1000u * 512u) << "not a kilobyte each";
  CLumEditTextEngine& e = *fields[0];
  EXPECT_STREQ(e.GetText(), "");
  EXPECT_EQ(e.GetLength(), 0);
  // The capacity reads 1024 even though no buffer has been taken yet, so it cannot be used to tell
  // whether one exists.
  EXPECT_EQ(e.GetCapacity(), 1024u);
  e.SetText("");
  EXPECT_STREQ(e.GetText(), "");
  e.Input('a');
  EXPECT_STREQ(e.GetText(), "a");
  fields[1]->SetText("name");
  EXPECT_STREQ(fields[1]->GetText(), "name");
}

// The capacity includes the terminating zero. 1023 characters need exactly 1024 bytes and fit; one
// more needs 1025 and doubles the buffer to 2048. 5000 characters need 5001, so doubling goes on
// through 4096 to 8192. A requested capacity of 0 gives 1024.
TEST(EditTextEngine, BufferGrowsByDoubling) {
  Log log;
  CLumEditTextEngine e(&log, 0);
  EXPECT_EQ(e.GetCapacity(), 1024u);
  e.SetText(std::string(1023, 'a').c_str());
  EXPECT_EQ(e.GetCapacity(), 1024u);
  e.Input('b');
  EXPECT_EQ(e.GetCapacity(), 2048u);
  EXPECT_EQ(e.GetLength(), 1024);
  EXPECT_EQ(e.GetText()[1023], 'b');
  e.SetText(std::string(5000, 'z').c_str());
  EXPECT_EQ(e.GetCapacity(), 8192u);
  EXPECT_EQ(e.GetLength(), 5000);
}

TEST(EditTextEngine, SetTextAndOutOfRangeRequests) {
  Engine t("hello", 5);
  // For five characters the valid cursor positions are 0 to 5. An empty range, an end beyond the
  // text and a reversed range are all refused as selections, and the old state stays.
  t.e.SetCursorPosition(6);
  t.e.SetCursorPosition(-1);
  t.e.SetSelection(2, 2);
  t.e.SetSelection(5, 6);
  t.e.SetSelection(3, 1);
  EXPECT_EQ(t.log.s, "") << "out-of-range positions and selections are ignored silently";
  t.e.SetSelection(1, 3);
  t.log.s.clear();
  // The old selection [1,3) would reach beyond the new two-byte text; it collapses to the new end
  // together with the cursor.
  t.e.SetText("hi");
  EXPECT_EQ(t.State(), "hi c2 [2,2)");
  EXPECT_EQ(t.log.s, "MRSR");
}

TEST(EditTextEngine, FixedCellHitTestRoundsToTheNearestBoundary) {
  CLumBmp strip;
  strip.Create(6, 128 * 8);
  Engine t("abcd", 0);
  // With cell sizes of 0 the engine takes them from the strip: 6 pixels wide, and 1024 / 128 = 8
  // high.
  t.e.SetDrawParameters(&strip, 0, 0, 0, 0, 10);
  EXPECT_EQ(t.e.GetCellWidth(), 6);
  EXPECT_EQ(t.e.GetCellHeight(), 8);
  // A click counts for the nearer side of a 6-pixel cell: x 2 stays at 0, x 3 goes to 1, x 9 to 2.
  // Positions outside the text are held to 0 and 4.
  const int cases[][2] = {{-5, 0}, {2, 0}, {3, 1}, {8, 1}, {9, 2}, {23, 4}, {100, 4}};
  for (auto [x, p] : cases) EXPECT_EQ(t.e.MousePositionToCursorPosition(x), p) << "x " << x;
}

TEST(EditTextEngine, ProportionalHitTestFollowsTheAdvances) {
  CLumBmp strip;
  strip.Create(8, 128 * 8);
  tagLumBmpFontInfo font{};
  for (int c = 0; c < 128; ++c) font.advance[c] = 4;
  font.advance['W'] = 8, font.advance['i'] = 2;
  font.image = &strip;
  Engine t("Wii", 0);  // boundaries at 8, 10, 12
  t.e.SetDrawParameters(&strip, 0, 0, 8, 8, 4);
  t.e.m_bProportional = 1;
  t.e.m_pFont = &font;
  // Unlike the fixed cells, this does not round to the nearest boundary: x 7 still gives 0,
  // although 8 is close. Reaching 8 or 10 moves on to the next position, but the last boundary
  // must be passed, so 12 gives 2 and 13 gives 3.
  const int left[][2] = {{0, 0}, {7, 0}, {8, 1}, {9, 1}, {10, 2}, {11, 2}, {12, 2}, {13, 3}};
  for (auto [x, p] : left) EXPECT_EQ(t.e.MousePositionToCursorPosition(x), p) << "left, x " << x;
  // Alignment moves the text, so the shift comes off before the lookup: 18 - 10 and 28 - 20 both
  // give 8, the boundary after the W.
  t.e.m_iAlignment = 1;  // field 32 wide, text 12: shifted right by 10
  EXPECT_EQ(t.e.MousePositionToCursorPosition(10), 0);
  EXPECT_EQ(t.e.MousePositionToCursorPosition(18), 1);
  t.e.m_iAlignment = 2;  // shifted right by 20
  EXPECT_EQ(t.e.MousePositionToCursorPosition(28), 1);
}

TEST(EditTextEngine, MouseDragSelectsFromTheAnchor) {
  CLumBmp strip;
  strip.Create(6, 128 * 8);
  Engine t("abcdef", 0);
  t.e.SetDrawParameters(&strip, 0, 0, 6, 8, 10);
  // With 6-pixel cells, x 24 sets the anchor at 4. Moving to x 12 puts the cursor at 2 and selects
  // the bytes between, with the start before the end although the drag ran left.
  t.e.MouseLButtonDown(nullptr, 24, 0, 0);
  t.e.MouseMove(nullptr, 12, 0, 0);
  EXPECT_EQ(t.State(), "abcdef c2 [2,4)");
  t.e.MouseMove(nullptr, 24, 0, 0);
  EXPECT_EQ(t.State(), "abcdef c4 [2,4)") << "back on the anchor keeps the last selection";
  t.e.MouseLostCapture(nullptr);
  t.e.MouseMove(nullptr, 36, 0, 0);
  EXPECT_EQ(t.State(), "abcdef c4 [2,4)") << "no drag after the capture is lost";
}

TEST(EditTextEngine, CursorBlinks) {
  Engine t("a", 1);
  t.e.Idle(0);
  EXPECT_EQ(t.e.GetBlinkCounter(), 480);
  EXPECT_EQ(t.log.s, "R");
  // Twelve more calls take the counter from 480 to 240, 20 a call on average, with just one
  // further redraw on the way.
  for (int i = 1; i < 13; ++i) t.e.Idle(0);
  EXPECT_EQ(t.e.GetBlinkCounter(), 240);
  EXPECT_EQ(t.log.s, "RR");
}

// Columns of row y whose pixel equals `colour`.
std::string Row(CLumBmp* bmp, int y, uint32_t colour) {
  std::string s;
  for (int x = 0; x < bmp->GetWidth(); ++x) s += bmp->GetPixel(x, y) == colour ? '#' : '.';
  return s;
}

TEST(EditTextEngine, DrawsCellsSelectionAndCursorAtTheCellOffsets) {
  // Glyph rows are opaque white 4 x 2 cells; the field is 14 pixels wide, so "abc" shows a, b and no c.
  auto strip = drawtest::MakeFilled(4, 128 * 2, 0xFFFFFFFF);
  Engine t("abc", 0);
  t.e.SetDrawParameters(strip.get(), 0xFF0000FF, 0xFF00FF00, 4, 2, 4);
  t.e.SetSelection(1, 2);
  {
    CLumOffscreenContext ctx(20, 2);
    // Drawing starts at x 1 with 4-pixel cells: a fills columns 1 to 4, b fills 5 to 8, and c
    // would begin at 9.
    t.e.Draw(&ctx, 1, 0, 9, 2);
    EXPECT_EQ(Row(ctx.GetBitmap(), 0, 0xFFFFFFFF), ".########...........") << "third cell is cut below half";
  }
  {
    CLumOffscreenContext ctx(20, 2);
    // Selection [1,2) covers the second cell alone, from 1 + 4 = 5 to column 8.
    t.e.DrawSelection(&ctx, t.e.GetText(), 1, 0, 9, 2, 0);
    EXPECT_EQ(Row(ctx.GetBitmap(), 1, 0xFF0000FF), ".....####...........");
  }
  t.e.SetCursorPosition(2);
  // The click at x 8 falls on the boundary between the second and third cells, so the cursor stays
  // at 2.
  t.e.MouseLButtonDown(nullptr, 8, 0, 0);
  t.e.Idle(0);
  {
    CLumOffscreenContext ctx(20, 2);
    // Position 2 lies at 1 + 2 * 4 = 9, and the cursor is a single column just left of it, at 8.
    t.e.DrawCursor(&ctx, t.e.GetText(), 1, 0, 9, 2, 0);
    EXPECT_EQ(Row(ctx.GetBitmap(), 1, 0xFF00FF00), "........#...........");
  }
}

}  // namespace
