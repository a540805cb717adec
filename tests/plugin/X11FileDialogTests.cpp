// The main window's file dialogs on a real X display (a private Xvfb): a save and a load of the editor's
// whole-data file through the X11 file dialog, answered with keys from the server.
#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "compat/x11/X11Backend.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/x11_windows/X11Fixture.h"

using namespace Q52230;

namespace {

using zemra::test::ModalOpen;
using zemra::test::OnLoopSoon;
using zemra::test::Press;

void PressReturn() { Press(compat::x11::CurrentDisplay(), {XK_Return}); }

class X11FileDialogs : public plugintest::EditorWindow {
 protected:
  void SetUp() override {
    ZEMRA_REQUIRE_XVFB();
    ASSERT_TRUE(compat::x11::InstallX11Backend(testsupport::XvfbServer::Instance().Display().c_str()));
    installed = true;
    // The dialog starts in the home folder: one of the test's own, holding only what the test saves.
    home = folders.dir.path + "/home";
    ASSERT_EQ(0, ::mkdir(home.c_str(), 0700));
    setenv("HOME", home.c_str(), 1);
    EditorWindow::SetUp();
  }
  void TearDown() override {
    if (installed) {
      EditorWindow::TearDown();
      compat::x11::UninstallX11Backend();
    }
  }
  bool installed = false;
  std::string home;
};

TEST_F(X11FileDialogs, SaveThenLoadTheWholeDataThroughTheX11Dialog) {
  const size_t at = OffsetOf(Image()->prog[3][21]);
  auto* image = reinterpret_cast<uint8_t*>(Image());
  const std::vector<uint8_t> saved(image + at, image + at + 24);
  {
    // The save dialog proposes Untitled.ZMRall in the home folder: Return takes it, pressed once the
    // dialog's loop runs (a dialog still open long after fails the test instead of waiting for a person).
    OnLoopSoon keys(PressReturn, ModalOpen);
    menu->OpenFileDialog(1008);
  }
  std::ifstream file(home + "/Untitled.ZMRall", std::ios::binary);
  ASSERT_TRUE(file.good()) << "nothing saved";

  std::memcpy(image + at, "Changed Before Loading  ", 24);
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(m.ImageBytes() + at, image + at, 24); });
  {
    // The only file the open dialog lists is the saved one.
    OnLoopSoon keys(PressReturn, ModalOpen);
    menu->OpenFileDialog(1007);
  }
  EXPECT_EQ(saved, std::vector<uint8_t>(image + at, image + at + 24));
  EXPECT_TRUE(IdleUntil([&] { return sim.Read(at, 24) == saved; }));
}

}  // namespace
