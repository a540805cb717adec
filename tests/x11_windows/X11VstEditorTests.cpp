// A framework editor opened into a foreign X window, as a host on another connection hands it over.
#include "tests/framework/VstEditorFixture.h"
#include "tests/x11_windows/X11Fixture.h"

namespace zemra::test {
namespace {

using compat::x11::NativeWindow;

class X11VstEditorTest : public VstEditorTest, protected ForeignHost {
 protected:
  void SetUp() override {
    ZEMRA_REQUIRE_XVFB();
    ASSERT_NO_FATAL_FAILURE(OpenHost());
    VstEditorTest::SetUp();
    ready = true;
  }
  void TearDown() override {
    if (ready) VstEditorTest::TearDown();
  }

  bool ready = false;
};

TEST_F(X11VstEditorTest, OpensInsideTheHostsWindowShowsItsViewTakesClicksAndLeavesNothingOnClose) {
  HostedEditor* editor = NewEditor(true);
  ASSERT_TRUE(editor->open(reinterpret_cast<void*>(uintptr_t(hostWindow))));
  ASSERT_TRUE(editor->IsEditorOpen());
  WindowRef w = editor->GetWindowRef();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(editor->GetView(), nullptr) << "the editor draws and takes clicks through its own view";
  const NativeWindow child = compat::x11::NativeWindowOf(w);
  ASSERT_TRUE(display->WaitMapped(child, 3000));
  EXPECT_EQ(std::vector<NativeWindow>{child}, host->Children(hostWindow));

  // What the host's connection reads back is what the editor composed.
  editor->draw(nullptr);
  EXPECT_TRUE(PumpUntil([&] { return PixelAt(w, 199, 99) == kPanel && FirstDifference(*host, w).empty(); }))
      << FirstDifference(*host, w);
  EXPECT_EQ(kPanel, PixelAt(w, 0, 0));

  // A press and release by the server at the knob's point reach the knob.
  int cx = 0, cy = 0;
  ASSERT_TRUE(host->Geometry(child, &cx, &cy, nullptr, nullptr));
  host->FakeMotion(cx + 45, cy + 35);
  EXPECT_TRUE(PumpUntil([&] { return !log.empty(); })) << "the move over the knob";
  log.clear();
  host->FakeButton(1, true);
  host->FakeButton(1, false);
  EXPECT_TRUE(PumpUntil([&] { return std::find(log.begin(), log.end(), Call("knob", "up", 5, 5)) != log.end(); }));
  EXPECT_EQ((CallLog{Call("knob", "down", 5, 5), Call("knob", "up", 5, 5)}), log);

  // Close gives the adopted window back: its X window is gone from the host's, the view and timer with it.
  editor->close();
  EXPECT_EQ(compat::x11::NativeWindowOf(w), 0u);
  EXPECT_EQ(nullptr, editor->GetView());
  host->Sync();
  EXPECT_EQ(std::vector<NativeWindow>{}, host->Children(hostWindow));
  PumpUntil([] { return false; }, 100);  // a timer or listener left behind would run into freed memory here
}

}  // namespace
}  // namespace zemra::test
