// The macro preset file is written by the store-preset dialog's close alone: the main window's other modal
// browsers share its frame and its close, and must leave the file alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "tests/plugin/EditorWindowFixture.h"

namespace {

using StorePresetClose = plugintest::EditorWindow;

bool Exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

TEST_F(StorePresetClose, OnlyTheStoreDialogsCloseSavesThePresetFile) {
  const std::string file = folders.dir.path + "/zemra-editor/macro-presets.bin";
  struct Case {
    const char* name;
    std::function<void()> open;
    bool saves;
  };
  const Case cases[] = {
      {"Copy Oscillator", [&] { menu->OpenFamilyBrowser(1001); }, false},
      {"Copy Insert Effect", [&] { menu->OpenFamilyBrowser(1031); }, false},
      {"Copy Scale", [&] { menu->OpenFamilyBrowser(1067); }, false},
      {"the write browser", [&] { menu->OpenWriteBrowser(); }, false},
      {"the browser", [&] { menu->OpenBlueBrowser(); }, false},
      {"Store Preset data", [&] { menu->OpenStoreHiLevelParamBrowser(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(file.c_str());
    c.open();
    CTabPageLayer* page = menu->GetModalPage();
    ASSERT_TRUE(page) << "the browser did not open";
    // Cancel, OK and a click beside the frame all end the page's modal state so.
    page->EndModal();
    Idle();
    ASSERT_EQ(nullptr, menu->GetModalPage()) << "the browser did not close";
    EXPECT_EQ(c.saves, Exists(file)) << (c.saves ? "the store dialog's close saved no preset file"
                                                 : "a browser's close saved the preset file");
  }
}

}  // namespace
