// The effect editor against the simulated instrument: rebuilt from the slot's descriptions for every effect
// type, emptied behind a double-size type, and kept in step with the slot's type by the insert and master
// effect pages.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Source/Common/Layers/framework/EffectEditLayer.h"
#include "Source/Common/Layers/program/ProgInsertFXLayer.h"
#include "Source/Common/Layers/program/ProgMasterFXLayer.h"
#include "model/Tables.h"
#include "tests/layers/framework/PageSweep.h"
#include "tests/support/Wait.h"

using namespace pagetest;

namespace {

constexpr int kTypeIds = 0x0D00, kEffectTypes = 194;

class EffectEditTest : public PageSweepTest {
 protected:
  EffectEditLayer* Editor(int slot, int mode = 2) {
    auto* editor = new EffectEditLayer(model.get(), Q52230::eMode(mode), slot);
    pages.push_back(editor);
    EXPECT_TRUE(editor->Create(window));
    editor->Show(false);
    return editor;
  }
  // The slot's type as the model holds it, changed without reaching the instrument.
  void SetType(int typeId, int type) {
    Edit(typeId, 2)->PutParamIEx(typeId, type, Q52230::PUTFLAG_NOTIFY, Q52230::eChgEdit);
  }
  void Rebuild(EffectEditLayer* editor) {
    editor->OnEffectTypeChanged(-1);
    editor->Idle(16);
  }
  // Bound controls of the page, by parameter.
  std::map<int, int> BoundCount(EffectEditLayer* editor) {
    std::map<int, int> n;
    for (CLumControl* c : editor->GetControls())
      if (int pid = editor->GetParameterIdByControl(c).paramId; pid != -1) ++n[pid];
    return n;
  }
  static std::set<std::string> Labels(EffectEditLayer* editor) {
    std::set<std::string> texts;
    for (CLumControl* c : editor->GetControls())
      if (auto* t = dynamic_cast<XEStaticText*>(c)) texts.insert(t->GetText());
    return texts;
  }
  static bool Inside(const CLumControl* c, const CLumWindowLayer* page) {
    const tagLumRect& r = c->GetRect();
    return r.left >= 0 && r.top >= 0 && r.right <= page->GetWidth() && r.bottom <= page->GetHeight() && r.right > r.left;
  }
};

// Every parameter of every type gets one control (or, for a text row, its label) inside the page.
TEST_F(EffectEditTest, EveryTypePlacesEachParameterOnceInsideThePage) {
  EffectEditLayer* editor = Editor(0);
  for (int type = 0; type < kEffectTypes; ++type) {
    SCOPED_TRACE("effect type " + std::to_string(type));
    SetType(kTypeIds, type);
    Rebuild(editor);
    Q52230::ISection* fx = editor->GetFXSection(0);
    ASSERT_NE(fx, nullptr);
    const std::map<int, int> bound = BoundCount(editor);
    std::set<std::string> labels;
    for (CLumControl* c : editor->GetControls()) {
      if (auto* t = dynamic_cast<XEStaticText*>(c); t && Inside(c, editor)) labels.insert(t->GetText());
      if (editor->GetParameterIdByControl(c).paramId != -1) {
        const tagLumRect& r = c->GetRect();
        EXPECT_TRUE(Inside(c, editor)) << "parameter " << std::hex << editor->GetParameterIdByControl(c).paramId
                                       << std::dec << " at " << r.left << "," << r.top << "-" << r.right << ","
                                       << r.bottom << " off the page of " << editor->GetWidth() << " x "
                                       << editor->GetHeight();
      }
    }
    size_t parameters = 0;
    for (unsigned i = 0; i < fx->GetParamCount(); ++i) {
      Q52230::PARAMDESC d;
      ASSERT_TRUE(fx->GetParamDescByIndex(i, &d));
      const int pid = fx->GetParamIDByIndex(i);
      if (pid == -1) continue;
      ++parameters;
      const bool control = d.ptype >= Q52230::PTYPE_NUMBER && d.ptype <= Q52230::PTYPE_NUMBER3;
      const auto it = bound.find(pid);
      EXPECT_EQ(it == bound.end() ? 0 : it->second, control ? 1 : 0) << "row " << i << " " << d.caption;
      if (d.ptype == Q52230::PTYPE_TEXT) {
        EXPECT_TRUE(labels.count(d.caption)) << "text row " << i << " unlabelled";
      }
    }
    EXPECT_EQ(bound.size(), [&] {
      size_t n = 0;
      for (unsigned i = 0; i < fx->GetParamCount(); ++i) {
        Q52230::PARAMDESC d;
        fx->GetParamDescByIndex(i, &d);
        n += fx->GetParamIDByIndex(i) != -1 && d.ptype >= Q52230::PTYPE_NUMBER && d.ptype <= Q52230::PTYPE_NUMBER3;
      }
      return n;
    }()) << "no control is bound to anything but the type's parameters";
    if (type > 0) {
      EXPECT_GT(parameters, 0u);
    }
  }
}

TEST_F(EffectEditTest, ADoubleSizeTypeEmptiesTheNextSlotOnly) {
  struct Case {
    int slot, previousTypeId, previousType;
    bool empty;
  };
  const Case cases[] = {
      {1, 0x0D00, 172, true},  {1, 0x0D00, 171, false}, {4, 0x0D03, 193, true},
      {6, 0x1300, 180, true},  {6, 0x1300, 12, false},
      {0, 0x0D04, 193, false},  // insert effect 1 never gives way
      {5, 0x0D04, 193, false},  // nor master effect 1
      {7, 0x1301, 193, false},  // nor the total effect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slot " << c.slot << " after type " << c.previousType);
    SetType(c.previousTypeId, c.previousType);
    EffectEditLayer* editor = Editor(c.slot);
    SetType(editor->GetFXTypeParamId(c.slot), 3);
    Rebuild(editor);
    EXPECT_EQ(editor->GetControls().empty(), c.empty);
  }
}

TEST_F(EffectEditTest, LabelsColumnsAndRowsFollowTheDescriptions) {
  EffectEditLayer* editor = Editor(0);
  // The first type with a unit and a line break.
  for (int type = 1; type < kEffectTypes; ++type) {
    SetType(kTypeIds, type);
    Rebuild(editor);
    Q52230::ISection* fx = editor->GetFXSection(0);
    int column = 0, row = 0, unitRow = -1, afterBreak = -1, breakRow = 0;
    Q52230::PARAMDESC unit{};
    for (unsigned i = 0; i < fx->GetParamCount(); ++i) {
      Q52230::PARAMDESC d;
      fx->GetParamDescByIndex(i, &d);
      const int pid = fx->GetParamIDByIndex(i);
      if (unitRow < 0 && pid != -1 && d.unit[0] && d.ptype == Q52230::PTYPE_NUMBER) unitRow = int(i), unit = d;
      if (column == 1 && pid != -1 && d.ptype == Q52230::PTYPE_NUMBER && afterBreak < 0) afterBreak = pid, breakRow = row;
      if (d.ptype != Q52230::PTYPE_FRAME) ++row;
      if (d.ptype == Q52230::PTYPE_NONE && std::strcmp(d.caption, "\n") == 0) ++column, row = 0;
    }
    if (unitRow < 0 || afterBreak < 0) continue;
    SCOPED_TRACE("effect type " + std::to_string(type));
    std::set<std::string> labels;
    for (CLumControl* c : editor->GetControls())
      if (auto* t = dynamic_cast<XEStaticText*>(c)) labels.insert(t->GetText());
    EXPECT_TRUE(labels.count(std::string(unit.caption) + " [" + unit.unit + "]")) << unit.caption;
    CLumControl* next = editor->GetControlById(afterBreak, 0);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetRect().left, EffectEditLayer::kFirstColumn + EffectEditLayer::kColumnWidth +
                                             EffectEditLayer::kLabelWidth)
        << "a line break starts the next column";
    EXPECT_EQ(next->GetRect().top, 8 + 20 * breakRow) << "at the row its column's rows give, counted from 0";
    return;
  }
  FAIL() << "no effect type has a unit and a second column";
}

TEST_F(EffectEditTest, RebuildsFollowTypesAuditionsAndModes) {
  EffectEditLayer* editor = Editor(0);
  SetType(kTypeIds, 12);
  Rebuild(editor);
  const size_t built = editor->GetControls().size();
  ASSERT_GT(built, 0u);
  EXPECT_FALSE(editor->IsRebuildPending());
  editor->OnRemoteSynthAuditionStateChanged(model.get(), true);
  EXPECT_FALSE(editor->IsRebuildPending()) << "the start of an audition changes nothing";
  editor->OnRemoteSynthAuditionStateChanged(model.get(), false);
  EXPECT_TRUE(editor->IsRebuildPending()) << "its end rebuilds";
  editor->Idle(16);
  EXPECT_FALSE(editor->IsRebuildPending());
  EXPECT_EQ(editor->GetControls().size(), built);

  EffectEditLayer* global = Editor(0, Q52230::eModeGlobal);
  EXPECT_EQ(global->GetFXTypeParamId(0), 0);
  EXPECT_EQ(global->GetFXSection(0), nullptr);
  Rebuild(global);
  EXPECT_TRUE(global->GetControls().empty()) << "no edit buffer, no controls";
  EffectEditLayer* combi = Editor(7, Q52230::eModeCombiPlay);
  EXPECT_EQ(combi->GetFXTypeParamId(7), 0x3500);
  EXPECT_EQ(combi->GetFXTypeParamId(6), 0x3201);
}

// The insert page keeps its editors in step: a type chosen on the page rebuilds the slot's editor (and the
// next, which a double-size type takes), an edit on the new controls reaches the instrument, and a type
// changed at the instrument rebuilds the editor at the next idle tick.
TEST_F(EffectEditTest, TheInsertPageRebuildsItsEditorsWithTheSlotsTypes) {
  auto* page = MainPage<ProgInsertFXLayer>(true);
  EffectEditLayer* third = page->GetEffectEditLayer(2);
  EffectEditLayer* fourth = page->GetEffectEditLayer(3);
  EffectEditLayer* fifth = page->GetEffectEditLayer(4);
  for (EffectEditLayer* e : {third, fourth, fifth}) e->Idle(16);
  page->PutParamValue(2, kTypeIds + 2, 173);  // as a browser choosing it
  EXPECT_TRUE(third->IsRebuildPending());
  EXPECT_TRUE(fourth->IsRebuildPending()) << "a double-size type takes the next slot";
  EXPECT_FALSE(fifth->IsRebuildPending());
  third->Idle(16);
  fourth->Idle(16);
  EXPECT_TRUE(fourth->GetControls().empty());
  ASSERT_EQ(ShowTab(page, 4), third);
  EXPECT_GT(Sweep(third), 0) << "the rebuilt editor's controls reach the instrument";

  const std::set<std::string> before = Labels(third);
  ASSERT_TRUE(Notified(page, kTypeIds + 2));
  page->Idle(16);
  third->Idle(16);
  const int other = Edit(kTypeIds + 2, 2)->GetParamI(kTypeIds + 2) == 12 ? 13 : 12;
  sim.SendParamChange(2, kTypeIds + 2, other);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return Edit(kTypeIds + 2, 2)->GetParamI(kTypeIds + 2) == other; },
                                      testsupport::kGenerousMillis));
  ASSERT_TRUE(Notified(page, kTypeIds + 2));
  EXPECT_TRUE(third->IsRebuildPending());
  EXPECT_EQ(Labels(third), before) << "nothing is rebuilt inside the notification";
  // The section takes the new type's descriptions when the model's own notice of it is handled, which may
  // come a tick after the page's: the editor shows the new type at an idle tick once it has.
  EXPECT_TRUE(compat::PumpEventsUntil(
      [&] {
        third->Idle(16);
        return Labels(third) != before;
      },
      testsupport::kGenerousMillis))
      << "the new type's editor";
  fourth->Idle(16);
  EXPECT_FALSE(fourth->GetControls().empty()) << "the slot after a smaller type has its own controls again";
}

// The stereo compressor's boxes (a header across three columns, a box per column, each far from its image's
// size) stand out from the page on all four sides, while inside them the page's colour goes on, so that the
// controls' backs match. The page's own background image is the reference.
TEST_F(EffectEditTest, BoxesShowTheirWholeFrameAgainstThePage) {
  EffectEditLayer* editor = Editor(0);
  SetType(kTypeIds, 1);
  Rebuild(editor);
  CLumBmp* drawn = editor->GetOffscreen()->GetBitmap();
  CLumBmp* page = XEControlCreater::Image("Background_SubTab");
  ASSERT_TRUE(drawn && page);
  int boxes = 0;
  for (CLumControl* c : editor->GetControls()) {
    if (typeid(*c) != typeid(XEStaticBmp)) continue;
    ++boxes;
    const tagLumRect& r = c->GetRect();
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const struct {
      const char* side;
      int x, y;
    } edges[] = {{"top", mx, r.top}, {"bottom", mx, r.bottom - 1}, {"left", r.left, my}, {"right", r.right - 1, my}};
    for (const auto& e : edges)
      EXPECT_NE(drawn->GetPixel(e.x, e.y), page->GetPixel(e.x, e.y))
          << "the " << e.side << " edge of the box at " << r.left << "," << r.top << " is not seen";
    // Inside, wherever no control lies (a caption's descender may reach a pixel below its own box).
    int differ = 0, free = 0;
    for (int y = r.top + XEStaticBmp::kBoxEdge; y < r.bottom - XEStaticBmp::kBoxEdge; ++y)
      for (int x = r.left + XEStaticBmp::kBoxEdge; x < r.right - XEStaticBmp::kBoxEdge; ++x) {
        bool covered = false;
        for (CLumControl* o : editor->GetControls()) {
          const tagLumRect& q = o->GetRect();
          covered = covered || (typeid(*o) != typeid(XEStaticBmp) && x >= q.left && x < q.right && y >= q.top &&
                                y < q.bottom + 2);
        }
        if (covered) continue;
        ++free;
        differ += drawn->GetPixel(x, y) != page->GetPixel(x, y);
      }
    EXPECT_GT(free, 0);
    EXPECT_EQ(differ, 0) << "of " << free << " pixels inside the box at " << r.left << "," << r.top;
  }
  EXPECT_EQ(boxes, 3);
  window->Update(nullptr);
  window->FlushUpdateRect();
  std::printf("stereo compressor: %s\n", zemra::test::SaveWindowPNG(window, "stereo-compressor").c_str());
}

}  // namespace
