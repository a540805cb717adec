#pragma once
// The real plug-in, connected to the simulated instrument, with the X11 backend on a private Xvfb and a
// connection of the host's own to that display; the editor is opened by each test.
#include <gtest/gtest.h>

#include <memory>

#include "Source/Common/FontManager/FontManager.h"
#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Display.h"
#include "framework/ResourceManager.h"
#include "plugin/Q95VstEditor.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/PluginFixture.h"

namespace plugintest {

class X11ConnectedPlugin : public ConnectedPlugin {
 protected:
  void SetUp() override {
    ZEMRA_REQUIRE_XVFB();
    const char* name = testsupport::XvfbServer::Instance().Display().c_str();
    ASSERT_TRUE(compat::x11::InstallX11Backend(name));
    installed = true;
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
    ConnectedPlugin::SetUp();
    if (HasFatalFailure()) return;
    hostDisplay = compat::x11::Display::Open(name);
    ASSERT_TRUE(hostDisplay);
    editor = effect->GetVstEditor();
  }
  void TearDown() override {
    if (!installed) return;
    if (editor) host.CloseEditor();
    ConnectedPlugin::TearDown();
    hostDisplay.reset();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    compat::x11::UninstallX11Backend();
  }

  bool installed = false;
  std::unique_ptr<compat::x11::Display> hostDisplay;
  Q95VstEditor* editor = nullptr;
};

}  // namespace plugintest
