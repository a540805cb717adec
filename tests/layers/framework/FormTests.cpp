// The compiled-in forms: the manager's look-ups, the item utilities, and the checker over every form, which
// must find a planted fault of each kind.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <vector>

#include "Source/Common/Controls/XEControlCreater.h"
#include "framework/CLumBmp.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/ResourceManager.h"
#include "Source/Common/Layers/framework/AMSValidList.h"
#include "Source/Common/Layers/framework/FormChecker.h"
#include "Source/Common/Layers/framework/FormGraphArgs.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/synth/SynthTestSupport.h"

namespace {

// Checks the compiled-in form tables and the code that reads them, from single look-ups up to a
// check of every form. The manager test counts its references down to none, and needs no instance
// to exist when it starts. The FormCheck tests read the global form and source arrays directly,
// without the manager, and resolve parameters through a page layer over a synth model. Planted
// faults go into copies of those arrays, so the shared tables stay as they were for the other
// tests. The last test covers the step from a graph item's class and pseudo id to its parameter
// lists.
TEST(UIFormManager, LooksFormsUpByIdAndIndexAndCountsReferences) {
  ASSERT_EQ(UIFormManager::GetInstance(), nullptr);
  ASSERT_TRUE(UIFormManager::Initialize());
  // A second call succeeds and takes a second reference, so the instance goes only at the second
  // Uninitialize below.
  ASSERT_TRUE(UIFormManager::Initialize());
  UIFormManager* m = UIFormManager::GetInstance();
  EXPECT_EQ(m->GetLayerFormInfoCount(), 74);
  // The ids have gaps: 0x411 and 0x400 belong to no form and must give null, not a neighbouring
  // form.
  EXPECT_EQ(m->GetLayerFormInfoById(0x411), nullptr);
  EXPECT_EQ(m->GetLayerFormInfoById(0x400), nullptr);
  ASSERT_NE(m->GetLayerFormInfoById(0x43F), nullptr);
  EXPECT_EQ(m->GetLayerFormInfoById(0x43F)->kind, 0x43F);
  EXPECT_EQ(m->GetLayerFormInfoByIndex(-1), nullptr);
  // With 74 forms the last valid index is 73, so 74 is the first one past the end.
  EXPECT_EQ(m->GetLayerFormInfoByIndex(74), nullptr);
  EXPECT_EQ(m->GetLayerFormInfoByIndex(2)->kind, 0x401) << "the storage order starts 0x402, 0x403, 0x401";
  UIFormManager::Uninitialize();
  EXPECT_EQ(UIFormManager::GetInstance(), m) << "one reference is left";
  UIFormManager::Uninitialize();
  EXPECT_EQ(UIFormManager::GetInstance(), nullptr);
  UIFormManager::Uninitialize();  // nothing left to drop
}

TEST(UIFormUtils, ClassesStylesAndFonts) {
  EXPECT_EQ(UI_FORM_Utils::GetItemClassInt("paramselAMS"), 37);
  EXPECT_EQ(UI_FORM_Utils::GetItemClassInt("arpassign"), 43);
  EXPECT_EQ(UI_FORM_Utils::GetItemClassInt("Layer"), -1);
  EXPECT_FALSE(UI_FORM_Utils::IsControlClass(0));
  EXPECT_TRUE(UI_FORM_Utils::IsControlClass(11));
  // Neighbouring widths pin the limits where the style changes: 154 gives style 0 and 153 style 1,
  // 96 gives 4 and 95 gives 5, 40 gives 7 and 39 gives 9. At 30 no style is left and the result is
  // -1.
  const std::pair<int, int> widths[] = {{154, 0}, {153, 1}, {128, 1}, {115, 2}, {96, 4}, {95, 5}, {80, 5},
                                        {65, 6}, {64, 7}, {40, 7}, {39, 9}, {31, 9}, {30, -1}};
  for (const auto& [width, style] : widths) EXPECT_EQ(UI_FORM_Utils::DropdownStyleForWidth(width), style) << width;
  EXPECT_EQ(UI_FORM_Utils::LabelStyleForFont("FontArialB12"), 1);
  EXPECT_EQ(UI_FORM_Utils::LabelStyleForFont("FontHelvB11"), 2);
  EXPECT_EQ(UI_FORM_Utils::LabelStyleForFont("FontGeneva10"), 0);
  // An item of this class gets no control even with a normal size and parameter id, so callers of
  // CreateControl must expect null.
  const UI_FORMINFO excluded{"exctrlsel", "", "", 1122, 0x100, 0, 0, 40, 13, 0, nullptr};
  XEControlCreater factory;
  EXPECT_EQ(UI_FORM_Utils::CreateControl(&factory, &excluded, nullptr), nullptr);
}

// A form's group box ("Container_" images) shows its whole frame at the group's size; any other picture is
// the part of its image the item covers. Both items are smaller than the image, so a plain part would end
// inside the box's fill.
TEST(UIFormUtils, GroupBoxesShowTheirWholeFrameAndPicturesTheirPart) {
  ASSERT_TRUE(ResourceManager::Initialize());
  drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
  // Runs on each way out, including the early return of a failed ASSERT. It is declared before the
  // factory and the controls, so they are destroyed while the resource manager still exists.
  struct Release {
    ~Release() {
      drawtest::SetFrameworkBundle("");
      ResourceManager::Uninitialize();
    }
  } release;
  XEControlCreater factory;
  CLumBmp* image = XEControlCreater::Image("Container_Horizontal_Sub1");
  ASSERT_NE(image, nullptr);
  const int w = image->GetWidth() - 60, h = image->GetHeight() - 20;
  // The image's own bottom edge, which the group box must show on its last row although the item
  // is 20 rows shorter than the image.
  const uint32_t frame = image->GetPixel(image->GetWidth() / 2, image->GetHeight() - 1);
  // What a plain crop would show on that row instead. The test proves something only while the two
  // colours differ, hence the ASSERT below.
  const uint32_t part = image->GetPixel(w / 2, h - 1);
  ASSERT_NE(frame, part) << "the fixture cannot tell the two apart";
  const UI_FORMINFO box{"bmp", "", "Container_Horizontal_Sub1", 0, -1, 0, 0, w, h, 0, nullptr};
  const UI_FORMINFO picture{"bmp", "", "Background_SubTab", 0, -1, 0, 0, w, h, 0, nullptr};
  // The 0 paired with the picture is never compared: the picture's expected pixel is read from its
  // own image at the same coordinates.
  for (const auto& [item, bottom] : {std::pair{&box, frame}, std::pair{&picture, uint32_t(0)}}) {
    std::unique_ptr<CLumControl> c(UI_FORM_Utils::CreateControl(&factory, item, nullptr));
    ASSERT_NE(c, nullptr) << item->fontOrImage;
    // The bitmap has exactly the item's size, so row h - 1 is the bottom edge of what the control
    // draws.
    CLumBmp drawn;
    drawn.Create(w, h);
    CLumOffscreenContext ctx(&drawn);
    c->Erase(&ctx);
    CLumBmp* source = XEControlCreater::Image(item->fontOrImage);
    EXPECT_EQ(drawn.GetPixel(w / 2, h - 1), item == &box ? bottom : source->GetPixel(w / 2, h - 1))
        << item->fontOrImage;
  }
}

TEST(AMSValidList, RecordsFollowTheirLists) {
  const AMSValidListRecord* r = GetAMSSRCList(3, 0x208);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->flags[0], 1);
  for (int v = 1; v <= 12; ++v) EXPECT_EQ(r->flags[v], 0) << v;
  EXPECT_EQ(r->flags[50], 1);
  // The same parameter has a record in mode 3 and none in mode 2, so the mode is part of the key.
  EXPECT_EQ(GetAMSSRCList(2, 0x208), nullptr) << "program edit only";
  EXPECT_EQ(GetAMSSRCList(3, 0x809), nullptr);
  int records = 0;
  // Entries without flags are left out of the count, so only records that carry a list must add up
  // to kAMSValidListCount.
  for (const AMSValidListRecord& rec : TABLE_ValidList()) records += rec.flags != nullptr;
  EXPECT_EQ(records, kAMSValidListCount);
}

// The order of the members matters: the temporary preferences are in place before the model is
// made, and the page, which is given the raw model pointer, is destroyed before the model.
class FormCheck : public testing::Test {
 protected:
  synthtest::TempPreferences preferences;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  XESynthLayer page{model.get()};
  // A section that finds the id must also describe it.
  FormParamResolver resolve = [this](int mode, int pid) {
    Q52230::PARAMDESC d;
    return page.GetParamDesc(&d, mode, pid);
  };
};

TEST_F(FormCheck, EveryFormPassesAndTheUnauthoredAreListed) {
  const FormCheckReport r = CheckForms(g_uiFormInfoBlock, g_uiFormSources, g_uiFormSourceCount, resolve);
  // A fault in any form fails the test, while a form still pending is only printed, unless it is
  // one of the built forms below.
  for (const std::string& f : r.faults) ADD_FAILURE() << f;
  for (const std::string& p : r.pending) std::printf("not yet authored: %s\n", p.c_str());
  // The forms of the pages built so far are authored.
  std::vector<int> built = {0x401, 0x402, 0x403, 0x404, 0x405, 0x407, 0x412, 0x413, 0x414, 0x415, 0x417,
                            0x418, 0x419, 0x42A, 0x42B, 0x42C, 0x42D, 0x42E, 0x42F, 0x430, 0x436, 0x437,
                            0x438, 0x445, 0x446, 0x447};
  for (int id = 0x41A; id <= 0x429; ++id) built.push_back(id);
  for (int id = 0x431; id <= 0x434; ++id) built.push_back(id);
  for (int id : built) {
    char name[16];
    // The trailing space ends the id, and rfind from position 0 matches only at the start of the
    // line, so an id mentioned later in a pending line does not count.
    std::snprintf(name, sizeof name, "form 0x%X ", id);
    for (const std::string& p : r.pending) EXPECT_NE(p.rfind(name, 0), 0u) << p;
  }
}

TEST_F(FormCheck, TheTwinRepeatsItsFormWithEveryIdMoved) {
  const UI_FORMINFO* a = nullptr;
  const UI_FORMINFO* b = nullptr;
  for (int i = 0; i < g_uiFormInfoBlock.count; ++i) {
    if (g_uiFormInfoBlock.forms[i].kind == 0x41A) a = &g_uiFormInfoBlock.forms[i];
    if (g_uiFormInfoBlock.forms[i].kind == 0x41E) b = &g_uiFormInfoBlock.forms[i];
  }
  ASSERT_TRUE(a && b);
  // Must hold before the loop, which indexes both child arrays by the first form's count. An item
  // with id 0x806 in the first form has to be 0x1806 in the second, while -1 stays -1.
  ASSERT_EQ(a->childCount, b->childCount);
  for (int i = 0; i < a->childCount; ++i)
    EXPECT_EQ(b->children[i].paramId, a->children[i].paramId == -1 ? -1 : a->children[i].paramId + 0x1000) << i;
}

// A signed value of three digits ("-094%") is shown whole: every form's value bar whose parameter reaches
// past ±99 has a cell for each character of such a value at either end of its range.
TEST_F(FormCheck, SignedThreeDigitValuesHaveACellForEachCharacter) {
  XEControlCreater factory;
  for (int f = 0; f < g_uiFormInfoBlock.count; ++f) {
    const UI_FORMINFO& form = g_uiFormInfoBlock.forms[f];
    // Forms and sources run in parallel by index. A form without a source entry, or not yet
    // authored, has no items to judge.
    if (f >= g_uiFormSourceCount || !g_uiFormSources[f].authored) continue;
    for (int i = 0; i < form.childCount; ++i) {
      const UI_FORMINFO& item = form.children[i];
      if (UI_FORM_Utils::GetItemClassInt(&item) != kFormClassValueBar || item.x >= kFormOffpage) continue;
      // The two bind kinds fix the mode at 2 or 3 for that item alone; other items take the mode
      // of their form.
      const int mode = item.kind == kFormKindBindProgPlay ? 2 : item.kind == kFormKindBindProgEdit ? 3 : g_uiFormSources[f].mode;
      Q52230::PARAMDESC d;
      // A range inside ±99 cannot produce three digits: -99 to 99 is skipped, -100 to 100 goes on.
      if (!page.GetParamDesc(&d, mode, item.paramId) || !d.converter || (d.minValue > -100 && d.maxValue < 100)) continue;
      const int cells = factory.HorizontalValueBarParam(0, 0, item.width, d.minValue, d.maxValue, 0, false).cells;
      if (cells == 0) continue;
      for (int v : {d.minValue, d.maxValue}) {
        std::string text = d.converter->Format(v);
        // Cuts the text at its first NUL, so that the size counts only shown characters. Without a
        // NUL, find gives npos and the whole text stays.
        text = text.substr(0, text.find('\0'));
        // The size is tested first, which keeps the indexing in range. "-094%" qualifies and needs
        // five cells, since the suffix counts too; "+12%" has no third digit and is passed over.
        const bool signedThree = text.size() >= 4 && (text[0] == '+' || text[0] == '-') &&
                                 std::isdigit(static_cast<unsigned char>(text[1])) &&
                                 std::isdigit(static_cast<unsigned char>(text[2])) &&
                                 std::isdigit(static_cast<unsigned char>(text[3]));
        if (!signedThree) continue;
        EXPECT_LE(text.size(), size_t(cells)) << "form 0x" << std::hex << form.kind << " item " << std::dec << i
                                              << ": \"" << text << "\" in " << cells << " cells";
      }
    }
  }
}

// One well-formed form, changed by each case to carry one fault.
TEST_F(FormCheck, APlantedFaultOfEachKindIsFound) {
  struct Case {
    const char* what;
    std::function<void(std::vector<UI_FORMINFO>&)> plant;
    const char* expected;
  };
  // Each plant must cause one fault and no side effects. The unknown id is therefore given to the
  // label too, plus 0x17F00, so that the pair still agrees. For the overlap, the label covers x 10
  // to 100, and a bar moved to 95 runs into it.
  const Case cases[] = {
      {"unknown class", [](auto& items) { items[1].className = "slider"; }, "unknown class"},
      {"id no section knows", [](auto& items) { items[1].paramId = 0x7F7F; items[0].paramId = 0x7F7F + 0x17F00; },
       "knows the id"},
      {"graph pseudo id off the list", [](auto& items) { items.push_back({"keytrk", "", "", 1121, 0x12506, 10, 150, 100, 50, 0, nullptr}); },
       "pseudo id"},
      {"value bar width without an image", [](auto& items) { items[1].width = 97; }, "no value bar"},
      {"edit field size without an image", [](auto& items) { items.push_back({"edittext", "", "", 1125, 0xB00, 10, 100, 41, 13, 0, nullptr}); },
       "no edit field"},
      {"popup too narrow", [](auto& items) { items.push_back({"popupmenu", "", "", 1122, 0xA1E, 10, 120, 30, 13, 0, nullptr}); },
       "no drop-down"},
      {"item off the page", [](auto& items) { items[1].x = 500; }, "outside the page"},
      {"items overlapping", [](auto& items) { items[1].x = 95; }, "overlaps item 0"},
      {"label id not the parameter's", [](auto& items) { items[0].paramId = 0x806 + 0x17F10; }, "a label whose id"},
      {"knob without a caption", [](auto& items) { items.push_back({"knob", "", "", 1124, 0x807, 10, 40, 40, 40, 0, nullptr}); },
       "no caption under it"},
      {"AMS selector without a list", [](auto& items) { items.push_back({"paramselAMS", "", "", 1122, 0x809, 10, 80, 96, 13, 0, nullptr}); },
       "valid-source list"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The clean form: the label ends at x 100 and the bar starts at 104, and the label's id is the
    // bar's 0x806 plus 0x17F00.
    std::vector<UI_FORMINFO> items = {
        {"text", "Frequency", "FontGeneva10", 1121, 0x806 + 0x17F00, 10, 10, 90, 13, 0, nullptr},
        {"valuebar", "", "", 1124, 0x806, 104, 10, 96, 13, 0, nullptr},
        {"valuebar", "", "", 1124, 0x807, 1000, 1000, 96, 13, 0, nullptr},  // off the page on purpose
    };
    std::vector<UI_FORMINFO> forms(g_uiFormInfoBlock.forms, g_uiFormInfoBlock.forms + g_uiFormInfoBlock.count);
    std::vector<UI_FORMSOURCE> sources(g_uiFormSources, g_uiFormSources + g_uiFormSourceCount);
    // Holds a pointer into the copied forms, so the edits made through `at` show in both checks.
    // The vector must not be resized after this.
    const UI_FORMINFOBLOCK clean{int(forms.size()), forms.data()};
    auto at = std::find_if(forms.begin(), forms.end(), [](const UI_FORMINFO& f) { return f.kind == 0x41B; });
    // Marks the form as authored, whatever its own source entry says, before its items are
    // replaced.
    sources[size_t(at - forms.begin())].authored = 1;
    at->childCount = int(items.size());
    at->children = items.data();
    // The form has to pass before the plant, otherwise a fault found afterwards could not be put
    // down to it.
    ASSERT_TRUE(CheckForms(clean, sources.data(), int(sources.size()), resolve).faults.empty());
    c.plant(items);
    // A plant may append an item, which changes the count and can move the vector's storage, so
    // both are set again.
    at->childCount = int(items.size());
    at->children = items.data();
    const FormCheckReport r = CheckForms(clean, sources.data(), int(sources.size()), resolve);
    std::string all;
    for (const std::string& f : r.faults) all += f + "; ";
    ASSERT_EQ(r.faults.size(), 1u) << all;
    EXPECT_NE(r.faults[0].find(c.expected), std::string::npos) << r.faults[0];
  }
  // Drops the last form, and the source count falls by one with it to keep the arrays parallel.
  // The first fault must then name the expected total.
  std::vector<UI_FORMINFO> missing(g_uiFormInfoBlock.forms, g_uiFormInfoBlock.forms + g_uiFormInfoBlock.count - 1);
  const FormCheckReport r = CheckForms({int(missing.size()), missing.data()}, g_uiFormSources, g_uiFormSourceCount - 1,
                                       resolve);
  ASSERT_FALSE(r.faults.empty());
  EXPECT_NE(r.faults[0].find("74"), std::string::npos) << "a form missing from the 74 is found";
}

}  // namespace

namespace {

// The parameter ids a graph item's pseudo id gives its manager.
TEST(FormGraphArgs, PseudoIdsSelectTheManagersParameters) {
  struct Case {
    int cls, pseudo;
    std::vector<std::vector<int>> lists;
    std::vector<int> values;
  };
  // The ids follow fixed steps that show a slip: the second key track set is the first plus
  // 0x1000, the velocity zone lists step by 6 and by 3, and the drum lists step by 0x14, as in
  // 0x0D, 0x21, 0x35.
  const Case cases[] = {
      {kFormClassKeyTrk, 0x12502, {{0xB00, 0xB01, 0xB02}, {0xB03, 0xB04, 0xB05, 0xB06}}, {-1}},
      {kFormClassKeyTrk, 0x12503, {{0x1B00, 0x1B01, 0x1B02}, {0x1B03, 0x1B04, 0x1B05, 0x1B06}}, {0}},
      {kFormClassVeloZone, 0x12601,
       {{0x1300, 0x1306, 0x130C, 0x1312, 0x1318, 0x131E, 0x1324, 0x132A},
        {0x1330, 0x1333, 0x1336, 0x1339, 0x133C, 0x133F, 0x1342},
        {0x1331, 0x1334, 0x1337, 0x133A, 0x133D, 0x1340, 0x1343},
        {0x1332, 0x1335, 0x1338, 0x133B, 0x133E, 0x1341, 0x1344}},
       {0x1348, 0x1347, 0}},
      {kFormClassVeloZoneDr, 0x12602,
       {{0x0D, 0x21, 0x35, 0x49, 0x5D, 0x71, 0x85, 0x99},
        {0x1E, 0x32, 0x46, 0x5A, 0x6E, 0x82, 0x96},
        {0x20, 0x34, 0x48, 0x5C, 0x70, 0x84, 0x98},
        {0x1F, 0x33, 0x47, 0x5B, 0x6F, 0x83, 0x97}},
       {-1, -1, -1}},
      {kFormClassOscImg, 0x12701, {}, {0x19, 0}},
      {kFormClassArpPtSw, 0x12404, {}, {0x900}},
      {kFormClassArpPtSw, 0x12403, {}, {0x800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.pseudo);
    // Fresh for each case, so no list or value of the previous case can satisfy the comparison.
    FormGraphArgs args;
    ASSERT_TRUE(GetFormGraphArgs(c.cls, c.pseudo, &args));
    EXPECT_EQ(args.lists, c.lists);
    EXPECT_EQ(args.values, c.values);
  }
  FormGraphArgs args;
  ASSERT_TRUE(GetFormGraphArgs(kFormClassArpAssign, 0x12901, &args));
  ASSERT_EQ(args.lists.size(), 1u);
  EXPECT_EQ(args.lists[0].front(), 0x0B09);
  EXPECT_EQ(args.lists[0].back(), 0x1A09);
  EXPECT_FALSE(GetFormGraphArgs(kFormClassVeloZone, 0x12602, &args)) << "the drum pseudo id is the drum graph's";
  // The same class and pseudo id that the checker test plants as being off the list.
  EXPECT_FALSE(GetFormGraphArgs(kFormClassKeyTrk, 0x12506, &args));
}

}  // namespace
