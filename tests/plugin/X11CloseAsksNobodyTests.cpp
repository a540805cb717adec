// A host's close while the plug-in's editor waits for a person on a real X display (a private Xvfb): with the open
// dialog or the utility menu's popup up on the plug-in's thread, effClose and effEditClose come back, the dialog
// cancelled and the menu dismissed, as the plug-in's thread itself reports: the command that opened it ends there.
#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <atomic>
#include <ostream>
#include <string>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/BackgroundLayerMenu.h"
#include "compat/x11/X11Session.h"
#include "framework/MessageThread.h"
#include "tests/plugin/X11PluginFixture.h"

namespace {

namespace mt = zemra::message_thread;

struct Case {
  const char* modal;  // "open dialog" or "popup menu"
  bool wholePlugIn;   // effClose; else effEditClose
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.modal << (c.wholePlugIn ? ", effClose" : ", effEditClose"); }

class X11CloseWithAModalUp : public plugintest::X11ConnectedPlugin, public testing::WithParamInterface<Case> {
 protected:
  X11CloseWithAModalUp() { entry = &plugintest::OnMessageThread; }
  void SetUp() override {
    X11ConnectedPlugin::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // A handle that names no window: the editor opens in a top-level window of its own.
    ASSERT_TRUE(host.OpenEditor(&token));
    mt::Call([&] { menu = dynamic_cast<BackgroundLayerMenu*>(effect->GetVstEditor()->GetMainLayer()->GetMenu()); });
    ASSERT_TRUE(menu);
  }
  // Whether a modal of the X11 backend has the input now, asked on the plug-in's thread (inside the modal's loop).
  bool ModalUp() {
    bool up = false;
    mt::Call([&] { up = compat::x11::TheSession() && compat::x11::TheSession()->InModal(); });
    return up;
  }
  // What a user does to a modal left open: Escape, from the host's own connection to the display.
  void PressEscape() {
    hostDisplay->FakeKey(XK_Escape, true);
    hostDisplay->FakeKey(XK_Escape, false);
    hostDisplay->Sync();
  }

  int token = 0;
  BackgroundLayerMenu* menu = nullptr;
  std::atomic<bool> commandEnded{false};  // the command that opened the modal came back, on the plug-in's thread
};

TEST_P(X11CloseWithAModalUp, TheCloseEndsItAndComesBack) {
  const Case c = GetParam();
  mt::Post([this, dialog = std::string(c.modal) == "open dialog"] {
    if (dialog) menu->OpenFileDialog(1007);
    else menu->OnUtilitySwitch();
    commandEnded = true;
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return ModalUp(); })) << "the " << c.modal << " never came up";

  EXPECT_TRUE(plugintest::ComesBackByItself([&] { c.wholePlugIn ? host.Close(false) : host.CloseEditor(); },
                                            [&] { PressEscape(); }))
      << "the close waited for a person";
  // The plug-in's close runs once the command has ended; the editor's lets it end in its own time.
  if (c.wholePlugIn) {
    EXPECT_TRUE(commandEnded.load()) << "the close ran before the command's end";
  }
  EXPECT_TRUE(testsupport::WaitFor([&] { return commandEnded.load(); })) << "the " << c.modal << " stayed up";
  testsupport::WaitFor([&] {
    if (!commandEnded.load()) PressEscape();
    return commandEnded.load();
  });
  if (!c.wholePlugIn) {
    EXPECT_FALSE(ModalUp());
  }
}

INSTANTIATE_TEST_SUITE_P(EachModalAndClose, X11CloseWithAModalUp,
                         testing::Values(Case{"open dialog", true}, Case{"popup menu", true},
                                         Case{"open dialog", false}, Case{"popup menu", false}),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.modal[0] == 'o' ? "OpenDialog" : "PopupMenu") +
                                  (info.param.wholePlugIn ? "EffClose" : "EffEditClose");
                         });

}  // namespace
