#pragma once
// The plug-in connected to the simulated instrument with its editor open. The panel's images and fonts come
// from the bundle in the build tree; the plug-in in this process would look beside the test program.
#include <gtest/gtest.h>

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "framework/ResourceManager.h"
#include "plugin/Q95VstEditor.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/plugin/PluginFixture.h"

namespace plugintest {

class OpenEditorTest : public ConnectedPlugin {
 protected:
  using ConnectedPlugin::ConnectedPlugin;
  void SetUp() override {
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
    ConnectedPlugin::SetUp();
    if (HasFatalFailure()) return;
    editor = effect->GetVstEditor();
    int token = 0;
    ASSERT_TRUE(host.OpenEditor(&token));
    layer = editor->GetMainLayer();
    ASSERT_TRUE(layer);
  }
  void TearDown() override {
    if (editor) host.CloseEditor();
    ConnectedPlugin::TearDown();
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
  }

  Q95VstEditor* editor = nullptr;
  BackgroundLayer* layer = nullptr;
};

}  // namespace plugintest
