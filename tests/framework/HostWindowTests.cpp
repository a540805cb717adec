/*
 * Checks how compat::AdoptHostWindow and ReleaseHostWindow treat the two kinds of handle a host
 * can pass: a window made by this toolbox, and a foreign pointer that an installed adopter must
 * wrap. The fixture makes one window and leaves the adopter unset; a test then installs the fake
 * pair, which logs its calls in two global vectors. Vectors and adopter outlive a single test, so
 * SetUp clears the logs and TearDown removes the adopter.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compat/window/HostWindow.h"

namespace zemra::test {
namespace {

// A backend that wraps "native" handles in windows of its own and records what it is asked.
std::vector<void*> g_adopted;
std::vector<WindowRef> g_released;

WindowRef FakeAdopt(void* handle, int width, int height) {
  g_adopted.push_back(handle);
  // Rect is ordered top, left, bottom, right, so height comes before width: 200 by 100 gives {0,
  // 0, 100, 200}.
  Rect bounds{0, 0, static_cast<short>(height), static_cast<short>(width)};
  WindowRef child = nullptr;
  CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &child);
  return child;
}

void FakeRelease(WindowRef window) {
  g_released.push_back(window);
  DisposeWindow(window);
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_adopted.clear();
    g_released.clear();
    Rect bounds{50, 50, 350, 450};
    ASSERT_EQ(noErr, CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &own));
  }
  void TearDown() override {
    compat::SetHostWindowAdopter({nullptr, nullptr});
    DisposeWindow(own);
  }
  WindowRef own = nullptr;
};

TEST_F(HostWindowTest, OwnWindowsAreTakenAsTheyAreAndNeverReleased) {
  compat::SetHostWindowAdopter({&FakeAdopt, &FakeRelease});
  EXPECT_EQ(own, compat::AdoptHostWindow(own, 200, 100));
  compat::ReleaseHostWindow(own);
  EXPECT_TRUE(g_adopted.empty()) << "a window of ours needs no child";
  EXPECT_TRUE(g_released.empty()) << "the host's own window must survive the editor";
  Rect bounds{};
  EXPECT_EQ(noErr, GetWindowBounds(own, kWindowContentRgn, &bounds));
}

TEST_F(HostWindowTest, ForeignHandlesNeedABackendThatWrapsThem) {
  int nativeWindow = 0;
  EXPECT_EQ(nullptr, compat::AdoptHostWindow(nullptr, 200, 100));
  EXPECT_EQ(nullptr, compat::AdoptHostWindow(&nativeWindow, 200, 100)) << "headless has no native windows";

  compat::SetHostWindowAdopter({&FakeAdopt, &FakeRelease});
  WindowRef child = compat::AdoptHostWindow(&nativeWindow, 200, 100);
  ASSERT_NE(nullptr, child);
  EXPECT_EQ(std::vector<void*>{&nativeWindow}, g_adopted);
  Rect content{};
  GetWindowBounds(child, kWindowContentRgn, &content);
  EXPECT_EQ(200, content.right - content.left);
  EXPECT_EQ(100, content.bottom - content.top);

  compat::ReleaseHostWindow(child);
  // The second release no longer finds the child among the adopted windows, so FakeRelease is not
  // called again and the window is disposed of once.
  compat::ReleaseHostWindow(child);
  EXPECT_EQ(std::vector<WindowRef>{child}, g_released) << "released once, by the backend that made it";
}

}  // namespace
}  // namespace zemra::test
