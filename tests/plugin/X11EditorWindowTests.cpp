// The window the plug-in's editor opens in on a real X display (a private Xvfb) when the host's handle names
// no window there: a top-level window of its own, gone again when the editor closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Source/Common/FontManager/FontManager.h"
#include "framework/ResourceManager.h"
#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Display.h"
#include "plugin/Q95VstEditor.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/X11PluginFixture.h"

namespace {

class X11EditorWindow : public plugintest::X11ConnectedPlugin {
 protected:
  bool Exists(compat::x11::NativeWindow window) { return hostDisplay->Geometry(window, nullptr, nullptr, nullptr, nullptr); }
};

TEST_F(X11EditorWindow, AHandleThatNamesNoWindowOpensTheEditorInAWindowOfItsOwn) {
  // An id the server gave out and has taken back.
  const compat::x11::NativeWindow gone = hostDisplay->CreateTopLevel(40, 30, 100, 100, "gone");
  hostDisplay->Destroy(gone);
  hostDisplay->Sync();
  ASSERT_FALSE(Exists(gone));

  ASSERT_TRUE(host.OpenEditor(reinterpret_cast<void*>(uintptr_t(gone))));
  ASSERT_NE(nullptr, editor->GetWindowRef()) << "the editor opened in no window";
  const compat::x11::NativeWindow own = compat::x11::NativeWindowOf(editor->GetWindowRef());
  ASSERT_NE(0u, own);
  EXPECT_TRUE(hostDisplay->WaitMapped(own, 5000));
  const std::vector<compat::x11::NativeWindow> top = hostDisplay->Children(hostDisplay->Root());
  EXPECT_NE(top.end(), std::find(top.begin(), top.end(), own)) << "not a top-level window";
  int w = 0, h = 0;
  ASSERT_TRUE(hostDisplay->Geometry(own, nullptr, nullptr, &w, &h));
  EXPECT_EQ(810, w);
  EXPECT_EQ(600, h);
  EXPECT_TRUE(editor->GetMainLayer());
  // It shows the plug-in's icon, as its dialogs do.
  std::vector<uint32_t> icon;
  int iconWidth = 0, iconHeight = 0;
  EXPECT_TRUE(hostDisplay->Icon(own, &icon, &iconWidth, &iconHeight));
  EXPECT_EQ(64, iconWidth);
  EXPECT_EQ(64, iconHeight);

  host.CloseEditor();
  EXPECT_TRUE(testsupport::WaitFor([&] { return !Exists(own); })) << "the editor's own window outlived it";

  // A window of the host's afterwards takes the editor as its child, as ever.
  const compat::x11::NativeWindow hostWindow = hostDisplay->CreateTopLevel(40, 30, 820, 610, "host");
  hostDisplay->Show(hostWindow);
  ASSERT_TRUE(hostDisplay->WaitMapped(hostWindow, 5000));
  ASSERT_TRUE(host.OpenEditor(reinterpret_cast<void*>(uintptr_t(hostWindow))));
  const compat::x11::NativeWindow child = compat::x11::NativeWindowOf(editor->GetWindowRef());
  EXPECT_EQ((std::vector<compat::x11::NativeWindow>{child}), hostDisplay->Children(hostWindow));
}

}  // namespace
