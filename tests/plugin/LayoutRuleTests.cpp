// The layout checker's rules on what a control shows, each broken once on the Program play page's sub-page and
// named with the page, the control and the measure: a switch that leaves no mark in one state, a value bar
// without its value, a row on its box's frame, and a word whose letters stand apart.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/CXBCtrlHorizontalValueBar.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEStaticBmp.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumCtrlSwitch.h"
#include "framework/CLumDrawContext.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/plugin/LayoutChecker.h"

using namespace Q52230;
using layoutcheck::LayoutChecker;

namespace {

using layoutcheck::Lines;

class LayoutRule : public plugintest::EditorWindow {
 protected:
  void SetUp() override {
    EditorWindow::SetUp();
    if (HasFatalFailure()) return;
    checker = std::make_unique<LayoutChecker>(editor, [this] { host.Draw(); });
    ShowPage(eModeProgPlay, 0);
    auto* page = dynamic_cast<CTabPageLayer*>(layer->GetMainTab(GuiModeOf(eModeProgPlay))->GetTabPageLayer(0));
    ASSERT_TRUE(page && page->GetSublevelTab());
    sub = dynamic_cast<CTabPageLayer*>(page->GetSublevelTab()->GetActivePage());
    ASSERT_TRUE(sub);
    before = checker->Check("Program play");
  }
  // The lines the checker adds to what it found on the page as it was.
  std::string Added() {
    std::string added;
    for (const std::string& line : Lines(checker->Check("Program play")))
      if (!Lines(before).count(line)) added += line + "\n";
    std::printf("%s", added.c_str());
    return added;
  }
  template <typename T>
  std::vector<T*> Shown() {
    std::vector<T*> found;
    for (CLumControl* c : sub->GetControls())
      if (auto* t = dynamic_cast<T*>(c); t && t->IsVisible() && t->GetRect().left < 1000 && t->GetRect().top < 1000)
        found.push_back(t);
    return found;
  }

  CTabPageLayer* sub = nullptr;
  std::unique_ptr<LayoutChecker> checker;
  std::string before;
};

// A check box that draws its well only when on: off, nothing of it shows.
struct HalfSwitch : CLumCtrlSwitch {
  void Place(int x, int y) {
    m_rc = {x, y, x + 13, y + 13};
    m_bCreated = 1;
    m_iStates = 2;
    SetMinIntValue(0, false);
    SetMaxIntValue(1, false);
  }
  void Draw(CLumDrawContext* ctx) override {
    if (GetIntValue() == 0) return;
    ctx->SetBrushColor(0xFFEDEEF2u);
    ctx->FillRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  }
};

TEST_F(LayoutRule, ASwitchUnseenInOneStateIsNamedWithThatValue) {
  // Inside the page's first box, clear of its controls: under the box's title row, at its right end.
  const std::vector<XEStaticBmp*> boxes = Shown<XEStaticBmp>();
  ASSERT_FALSE(boxes.empty());
  const tagLumRect box = boxes[0]->GetRect();
  HalfSwitch half;
  half.Place(box.right - 20, box.top + 4);
  sub->AddControl(&half, false);
  half.Show(false);
  const std::string added = Added();
  sub->RemoveControl(&half, false);
  EXPECT_NE(added.find("HalfSwitch"), std::string::npos) << added;
  EXPECT_NE(added.find(" at value 0 leaves 0 of 169 pixels apart from its face"), std::string::npos) << added;
  EXPECT_EQ(added.find(" at value 1 "), std::string::npos) << added;
  EXPECT_EQ(checker->Check("Program play"), before);
}

// In a bar's place, the short bar without a display the drum kit's tables once had.
TEST_F(LayoutRule, AValueBarWithoutItsValueIsNamed) {
  const std::vector<CXBCtrlHorizontalValueBar*> bars = Shown<CXBCtrlHorizontalValueBar>();
  ASSERT_FALSE(bars.empty());
  CXBCtrlHorizontalValueBar* shown = bars[0];
  XEControlCreater factory;
  factory.m_pBackImage = sub->GetBackground();
  std::unique_ptr<CXBCtrlHorizontalValueBar> bare(
      factory.CreateHorizontalValueBar(shown->GetRect().left, shown->GetRect().top, 67, 0, 127, 0, -1, false));
  ASSERT_TRUE(bare && bare->IsCreated());
  bare->SetPtrValue(const_cast<char*>("64"), false);
  shown->Hide(false);
  sub->AddControl(bare.get(), false);
  bare->Show(false);
  const std::string added = Added();
  sub->RemoveControl(bare.get(), false);
  shown->Show(false);
  EXPECT_NE(added.find(LayoutChecker::Describe(bare.get()) + " shows no value"), std::string::npos) << added;
  EXPECT_EQ(checker->Check("Program play"), before);
}

TEST_F(LayoutRule, ARowOnItsBoxsFrameIsNamed) {
  // The last control of the first framed box moved down onto the box's bottom edge.
  XEStaticBmp* box = nullptr;
  for (XEStaticBmp* b : Shown<XEStaticBmp>())
    if (b->GetFrameEdge() > 0) {
      box = b;
      break;
    }
  ASSERT_TRUE(box);
  CLumControl* row = nullptr;
  for (CLumControl* c : sub->GetControls()) {
    const tagLumRect& r = c->GetRect();
    const tagLumRect& b = box->GetRect();
    if (c != box && c->IsVisible() && !dynamic_cast<XEStaticBmp*>(c) && r.left >= b.left && r.right <= b.right &&
        r.top >= b.top && r.bottom <= b.bottom && (!row || r.bottom > row->GetRect().bottom))
      row = c;
  }
  ASSERT_TRUE(row);
  const tagLumRect at = row->GetRect();
  const int down = box->GetRect().bottom - 1 - at.bottom;
  row->Move(at.left, at.top + down, false);
  const std::string added = Added();
  row->Move(at.left, at.top, false);
  EXPECT_NE(added.find(LayoutChecker::Describe(row).substr(0, 20)), std::string::npos) << added;
  EXPECT_NE(added.find(" stands on the frame of "), std::string::npos) << added;
  EXPECT_NE(added.find("(1 px clear)"), std::string::npos) << added;
  EXPECT_EQ(checker->Check("Program play"), before);

  // A text field whose text ends two columns inside the box: its own frame, drawn round the text, meets the box's.
  XEControlCreater factory;
  factory.m_pBackImage = sub->GetBackground();
  const tagLumRect& b = box->GetRect();
  std::unique_ptr<CLumCtrlCharEditText> field(factory.CreateTextEdit(b.right - 40, b.top + 20, 40, 13, -1, false));
  ASSERT_TRUE(field && field->IsCreated());
  ASSERT_EQ(field->GetRect().right, b.right - field->GetFocusMargin()) << "the text lies inside the field's frame";
  sub->AddControl(field.get(), false);
  field->Show(false);
  const std::string onFrame = Added();
  sub->RemoveControl(field.get(), false);
  EXPECT_NE(onFrame.find(LayoutChecker::Describe(field.get()) + " stands on the frame of "), std::string::npos) << onFrame;
  EXPECT_EQ(checker->Check("Program play"), before);
}

TEST_F(LayoutRule, LettersOfOneWordSetApartAreNamed) {
  // A caption's font steps three columns too far after one of its letters, as a measured advance once did.
  XEStaticText* caption = nullptr;
  for (XEStaticText* t : Shown<XEStaticText>())
    if (t->GetText().size() >= 5 && std::isalpha(static_cast<unsigned char>(t->GetText()[1])) &&
        std::isalpha(static_cast<unsigned char>(t->GetText()[2])) && std::isalpha(static_cast<unsigned char>(t->GetText()[3]))) {
      caption = t;
      break;
    }
  ASSERT_TRUE(caption);
  tagLumBmpFontInfo* font = caption->GetFont();
  ASSERT_TRUE(font);
  const int c = static_cast<unsigned char>(caption->GetText()[1]);
  const int advance = font->advance[c];
  font->advance[c] = advance + 3;
  const std::string added = Added();
  font->advance[c] = advance;
  EXPECT_NE(added.find("\"" + caption->GetText() + "\" text \"" + caption->GetText() + "\" sets letters apart: "),
            std::string::npos)
      << added;
  EXPECT_EQ(checker->Check("Program play"), before);
}

}  // namespace
