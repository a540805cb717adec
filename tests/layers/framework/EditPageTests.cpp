// The edit page base, its track blocks and control groups, and the tone-adjust control swapping, on pages
// bound to a synth model that is not connected (the sections work on its image alone).
#include <gtest/gtest.h>

#include <array>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Controls/XEControlCreater.h"
#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/framework/CToneAdjustTabPageLayer.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "Source/Common/Layers/framework/XEControlContainer.h"
#include "framework/CLumCtrlCharEditText.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/ResourceManager.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/layers/framework/PageDoubles.h"
#include "tests/framework/WindowFixture.h"
#include "tests/synth/SynthTestSupport.h"

namespace {

using pagetest::FilterStrip;
using pagetest::MainWindowStandIn;

// Drives edit pages directly and checks their sub-level tab strips, selector clicks, track blocks,
// container drawing and tone-adjust control swaps. A test builds its page with Make, fills it
// through Add, calls the page or ticks Idle, then reads back control state, recorded requests or
// pixels of the offscreen bitmap. The fixture owns what passes through Make: TearDown takes those
// pages off their window and deletes them while the model they were built on still exists. Windows
// and tabs that a test puts on its own stack must be detached by that test before it returns.
class EditPageTest : public zemra::test::WindowTest {
 protected:
  // The back image is looked up by name, so the resource manager and the bundle directory have to
  // be in place before it. A failed ASSERT_TRUE leaves SetUp at once, so no later step runs
  // without its manager.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
    factory.m_pBackImage = ResourceManager::GetInstance()->LoadImage("Container_SubTab_Base");
  }
  void TearDown() override {
    // A page without a parent window skips RemoveLayer. Destroy and delete still use the page
    // afterwards, so that call has to leave it alive.
    for (CTabPageLayer* p : pages) {
      if (CLumWindow* w = p->GetParentWindow()) w->RemoveLayer(p, false);
      p->Destroy();
      delete p;
    }
    // The pages were built on this raw pointer, so the model goes after them. The managers follow,
    // fonts before resources, in the reverse of their set-up.
    model.reset();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
    WindowTest::TearDown();
  }
  template <class Page>
  Page* Make(Page* page) {
    // Recorded before Create, so that a page whose creation fails is still deleted in TearDown.
    // The check is an EXPECT because an ASSERT cannot stand in a function that returns a value.
    pages.push_back(page);
    EXPECT_TRUE(page->Create({790, 236, nullptr}, window));
    page->Show(false);
    return page;
  }
  // The page becomes the control's listener as well as its parent. A pid of -1 leaves the control
  // bound to no parameter, and mode is then unused.
  CLumControl* Add(CTabPageLayer* page, CLumControl* c, int mode, int pid) {
    page->AddControl(c, false);
    c->Show(false);
    c->m_pListener = page;
    if (pid != -1) page->LinkControlWithParam(c, mode, pid);
    return c;
  }

  // Declared before the model, so it is constructed first and destroyed last.
  synthtest::TempPreferences preferences;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  XEControlCreater factory;
  // Raw pointers that the fixture owns; TearDown deletes them.
  std::vector<CTabPageLayer*> pages;
};

TEST_F(EditPageTest, SublevelStripsAndTheirActivePage) {
  auto* page = Make(new EditTabPageLayerBase(model.get(), Q52230::eModeProgEdit));
  page->SetActiveSublevelTabIndex(2, false);  // no strip: nothing happens
  EXPECT_TRUE(page->CreateSublevelTab("Tab_Low_Prog_Filter", 130, 76));
  CTabControl* strip = page->GetSublevelTab();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->GetRect().left, 7);
  for (int i = 0; i < 3; ++i) {
    auto* sub = new CTabPageLayer(model.get(), "");
    sub->Create({100, 50, nullptr}, nullptr);
    strip->AddTabPageLayer(window, sub);
  }
  page->SetActiveSublevelTabIndex(-3, false);
  strip->Idle(0);
  EXPECT_EQ(strip->GetActiveIndex(), 0) << "a negative index selects the first sub-page";
  page->SetActiveSublevelTabIndex(1, false);
  // Three sub-pages make 2 the last index. No tick runs between the two calls, so the refused 3
  // must not displace the request for 1 either.
  page->SetActiveSublevelTabIndex(3, false);
  strip->Idle(0);
  EXPECT_EQ(strip->GetActiveIndex(), 1) << "an index past the last leaves the active sub-page";

  auto* paged = Make(new EditTabPageLayerBase(model.get(), Q52230::eModeProgEdit));
  EXPECT_TRUE(paged->CreateSublevelTabWithPageSelect("Tab_Low_Prog_Filter", 130, 100, 8));
  EXPECT_EQ(paged->GetSublevelTab()->GetWidth(), 800) << "(100 + 3) x 8 + 64 = 888, at most 800";
  auto* missing = Make(new EditTabPageLayerBase(model.get(), Q52230::eModeProgEdit));
  EXPECT_TRUE(missing->CreateSublevelTab("No_Such_Strip", 130, 76)) << "a missing image still answers true";
}

TEST_F(EditPageTest, SelectorClicksAskForTheBrowserInThePagesMode) {
  MainWindowStandIn main;
  ASSERT_TRUE(main.Create(0, 0, 400, 300, nullptr, window));
  CTabControl tabs;
  ASSERT_TRUE(tabs.Create(FilterStrip(), -1, 0));
  main.AddControl(&tabs, false);
  auto* page = Make(new EditTabPageLayerBase(model.get(), Q52230::eModeProgEdit));
  tabs.AddTabPageLayer(nullptr, page);
  struct Case {
    const char* what;
    CLumControl* control;
    // The last two numbers are the mode and parameter id the control is linked with, 3 and 0x0B00
    // for the program selector.
    MainWindowStandIn::Request expected;
  };
  auto* program = static_cast<XESoundSelector*>(
      Add(page, factory.CreateSoundSelector(10, 10, XESoundSelector::kProgram, 7, 0x0B00, 0), 3, 0x0B00));
  // Set apart from the linked mode, 3: a request carrying 2 would show that this field had been
  // read.
  program->m_iMode = 2;  // not consulted by an edit page
  const Case cases[] = {
      {"program selector", program, {0, 0, 3, 0x0B00}},
      {"parameter selector", Add(page, factory.CreateSoundSelector(10, 30, 11, 3, 0x0801, 0), 3, 0x0801),
       {1, 12, 3, 0x0801}},
      {"AMS selector", Add(page, factory.CreateSoundSelector(10, 50, 12, 3, 0x0808, 0), 3, 0x0808), {1, 13, 3, 0x0808}},
      {"image selector", Add(page, factory.CreateImageSelector(10, 70, 1, "Image_Preset_", 0x0806, 0), 3, 0x0806),
       {0, 10, 3, 0x0806}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that a count of one means this click alone made the request.
    main.requests.clear();
    EXPECT_EQ(page->OnLumCtrlMouseLButtonDown(c.control, 0, 0, 0), 1);
    ASSERT_EQ(main.requests.size(), 1u);
    EXPECT_EQ(main.requests[0], c.expected);
  }
  main.requests.clear();
  // The control carries the id 0x7777 but is linked to nothing, so the page finds no parameter to
  // ask the browser for.
  CLumControl* unbound = Add(page, factory.CreateSoundSelector(10, 90, 11, 3, 0x7777, 0), 3, -1);
  EXPECT_EQ(page->OnLumCtrlMouseLButtonDown(unbound, 0, 0, 0), 1) << "handled, though nothing opens";
  EXPECT_TRUE(main.requests.empty());
  tabs.RemoveTabPageLayer(page);
  main.RemoveControl(&tabs, false);
  window->RemoveLayer(&main, false);
}

TEST_F(EditPageTest, TrackShiftSwapsTheBlocksAndRedrawsOnce) {
  auto* page = Make(new TrackShiftedEditTabPageLayer(model.get(), Q52230::eModeCombiEdit));
  std::array<CLumControl*, 2> controls{};
  std::array<XEControlContainer*, 2> groups{};
  for (int b = 0; b < 2; ++b) {
    controls[size_t(b)] = Add(page, factory.CreateCheckBox(10 + 20 * b, 10, 0x100 + b, 0), 1, -1);
    groups[size_t(b)] = new XEControlContainer(false);
    // Each group is entered twice: with the page as one of its containers, and below in the
    // block's list, which tells TrackShift what to show or hide.
    page->AddContainer(groups[size_t(b)]);
    page->m_trackControls[b].push_back(controls[size_t(b)]);
    page->m_trackContainers[b].push_back(groups[size_t(b)]);
  }
  // This tick uses up any refresh the set-up asked for, so the request seen after TrackShift comes
  // from the shift itself.
  page->Idle(0);
  page->TrackShift(1);
  EXPECT_FALSE(controls[0]->IsVisible());
  EXPECT_FALSE(groups[0]->m_bVisible);
  EXPECT_TRUE(controls[1]->IsVisible());
  EXPECT_TRUE(groups[1]->m_bVisible);
  EXPECT_TRUE(page->IsRefreshRequested());
  page->TrackShift(2);
  EXPECT_FALSE(controls[0]->IsVisible() || controls[1]->IsVisible()) << "another block number hides both";
}

TEST_F(EditPageTest, ContainersDrawTheirBackgroundAndTheActiveFrame) {
  auto* page = Make(new EditTabPageLayerBase(model.get(), Q52230::eModeProgEdit));
  struct Case {
    const char* what;
    unsigned fill;
    bool frame, active;
    unsigned centre, edge;  // 0: the page's own pixel
  };
  // The edge differs from the centre in the third row alone: the frame needs both a group built
  // with one and that group being active.
  const Case cases[] = {
      {"no image, no fill: nothing", 0, true, false, 0, 0},
      {"a fill", 0xFF102030u, false, false, 0xFF102030u, 0xFF102030u},
      {"the frame only while active", 0xFF102030u, true, true, 0xFF102030u, 0xFFFF0000u},
      {"no frame when built without one", 0xFF102030u, false, true, 0xFF102030u, 0xFF102030u},
  };
  CLumBmp* buffer = page->GetOffscreen()->GetBitmap();
  // Draws the page before any group exists. The pixel taken from this picture stands for the bare
  // page at both sampled points.
  page->RequestRefresh();
  page->Idle(0);
  const uint32_t plain = buffer->GetPixel(60, 60);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* group = new XEControlContainer(c.frame);
    group->m_pOwner = page;
    // The group covers x 50 to 89 and y 50 to 69, so (60, 60) lies well inside it and (50, 60) on
    // its leftmost column, where a frame would show.
    group->m_x = 50, group->m_y = 50, group->m_width = 40, group->m_height = 20;
    group->m_uFillColour = c.fill;
    page->AddContainer(group);
    // The newest group is the last in the page's list, which grows by one per case because earlier
    // groups are hidden, not removed; -1 makes none active.
    page->SetActiveContainerIndex(c.active ? page->GetContainerCount() - 1 : -1);
    page->Idle(0);
    EXPECT_EQ(buffer->GetPixel(60, 60), c.centre ? c.centre : plain);
    EXPECT_EQ(buffer->GetPixel(50, 60), c.edge ? c.edge : plain);
    group->m_bVisible = false;  // out of the next case's way
  }
}

TEST_F(EditPageTest, ContainerMembership) {
  XEControlContainer group(false);
  CLumControl* a = factory.CreateCheckBox(0, 0, 1, 0);
  group.AddControl(a);
  // Adding a control a second time is ignored. With a count of 1 the sole valid index is 0, and
  // the indexes on either side answer null.
  group.AddControl(a);
  EXPECT_EQ(group.GetCount(), 1);
  EXPECT_EQ(group.GetAt(-1), nullptr);
  EXPECT_EQ(group.GetAt(1), nullptr);
  EXPECT_EQ(group.FindControl(a), 0);
  // The group lists controls without owning them. It still holds this pointer when it goes out of
  // scope, so its destructor must not touch its controls.
  delete a;
}

TEST_F(EditPageTest, ToneAdjustValueControlsFollowTheAssign) {
  // Neighbouring assign numbers can need different widgets, 40 a selector and 41 a list, so the
  // samples sit on both sides of such steps.
  const std::pair<int, CToneAdjustUtil::ValueWidget> kinds[] = {
      {0, CToneAdjustUtil::kText},      {19, CToneAdjustUtil::kText},    {31, CToneAdjustUtil::kList},
      {25, CToneAdjustUtil::kList},     {41, CToneAdjustUtil::kList},    {61, CToneAdjustUtil::kList},
      {40, CToneAdjustUtil::kSelector}, {60, CToneAdjustUtil::kSelector}, {63, CToneAdjustUtil::kSelector},
      {45, CToneAdjustUtil::kBar},      {1, CToneAdjustUtil::kBar},      {38, CToneAdjustUtil::kBar}};
  for (const auto& [assign, widget] : kinds) EXPECT_EQ(CToneAdjustUtil::ValueWidgetFor(assign), widget) << assign;

  auto* page = Make(new CToneAdjustTabPageLayer(model.get(), ""));
  page->SetTargetMode(Q52230::eModeProgPlay);
  // The low byte of 0x103 is 3, so the 0x100 in the answer comes from the first argument and not
  // from the sub-id.
  EXPECT_EQ(page->GetParameterId(1, 0x103), 0x103) << "the sub-id is cut to its low byte";
  // The program's tone adjust: slot 0's value at 0x102, slot 9's (sub-id 26) at 0x11B.
  Add(page, factory.CreateHorizontalValueBar(0, 0, 146, 0, 100, 0, 0x102, false), 2, 0x102);
  // Assign 31 calls for a list, so the bar placed above is replaced. The swap puts a new object
  // behind the id, which is why the control is fetched again by id after each one.
  CToneAdjustUtil::SetValueWidgetByAssign(page, 0, 0x102, 31, -1);
  CLumControl* list = page->GetControlById(0x102, 0);
  ASSERT_NE(list, nullptr);
  // typeid asks for exactly this class; a dynamic_cast would also accept a class derived from it.
  EXPECT_EQ(typeid(*list), typeid(XEDropdownList));
  EXPECT_EQ(page->GetParameterIdByControl(list).paramId, 0x102) << "bound to the parameter of the control's id";
  // The bar was created at (0, 0), so this position comes from the slot and is not taken over from
  // the old control.
  EXPECT_EQ(list->GetRect().left, CToneAdjustUtil::kValueX[0]);
  EXPECT_EQ(list->GetRect().top, 64);
  CToneAdjustUtil::SetValueWidgetByAssign(page, 0, 0x102, 0, -1);
  CLumControl* text = page->GetControlById(0x102, 0);
  EXPECT_EQ(typeid(*text), typeid(CLumCtrlCharEditText));
  EXPECT_EQ(text->GetWidth(), factory.TextEditParam(CToneAdjustUtil::kValueX[0], 64, 154, 13, 25, 2).fieldWidth) << "the 154 x 13 field";
  Add(page, factory.CreateHorizontalValueBar(0, 0, 146, 0, 100, 0, 0x11B, false), 2, 0x11B);
  // Assign 45 calls for a bar where a bar already stands, and the control must still end up at its
  // slot's place. For slot 9 the top is 82, just 18 below slot 0's 64.
  CToneAdjustUtil::SetValueWidgetByAssign(page, 0, 0x11B, 45, -1);
  CLumControl* bar = page->GetControlById(0x11B, 0);
  EXPECT_EQ(bar->GetRect().left, 591);
  EXPECT_EQ(bar->GetRect().top, 82);
}

}  // namespace
