// The about box names the host and the editor plug-in with their versions from their bundles' info,
// and is empty when any of the four is missing or unfit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "compat/audio/Components.h"
#include "compat/toolbox/Headless.h"
#include "platform/AsyncProgressUI.h"
#include "standalone/Alerts.h"
#include "standalone/PatinaApp.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A bundle folder whose info file holds `entries` (raw plist markup); none when `info` is false.
CFBundleRef MakeBundle(const fs::path& folder, const std::string& entries, bool info = true) {
  fs::create_directories(folder / "Contents");
  if (info) std::ofstream(folder / "Contents" / "Info.plist") << "<plist><dict>" << entries << "</dict></plist>";
  const std::string path = folder.string();
  CFURLRef url = CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                         CFIndex(path.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return bundle;
}

TEST(AboutBox, NamesHostAndPlugInWithTheirVersionsOrShowsNothing) {
  SetPatinaBundleInfo();
  const fs::path root = testsupport::MakeTempFolder("zemra-about");
  ASSERT_FALSE(root.empty());
  const std::string name = "<key>CFBundleName</key><string>Core</string>";
  const struct {
    const char* what;
    std::string entries;
    bool info;
    std::string text;
  } cases[] = {
      {"both bundles complete", name + "<key>CFBundleVersion</key><string>2.5.1</string>", true,
       "Host: Zemra Editor version " ZEMRA_VERSION "\nCore: Core version 2.5.1"},
      {"no version", name, true, ""},
      {"a version that is no string", name + "<key>CFBundleVersion</key><integer>3</integer>", true, ""},
      {"a name past 255 bytes",
       "<key>CFBundleName</key><string>" + std::string(256, 'n') + "</string><key>CFBundleVersion</key><string>1</string>",
       true, ""},
      {"a damaged info file", name + "<key>CFBundleVersion</key><string>1", true, ""},
      {"no info file", "", false, ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CFBundleRef core = MakeBundle(root / ("b" + std::to_string(n++) + ".vst"), c.entries, c.info);
    ASSERT_NE(nullptr, core);
    EXPECT_EQ(c.text, PatinaAboutText(CFBundleGetMainBundle(), core));
    CFRelease(core);
  }
  EXPECT_EQ("Host: Zemra Editor version " ZEMRA_VERSION "\nCore: Zemra Editor version " ZEMRA_VERSION,
            PatinaAboutText(CFBundleGetMainBundle(), nullptr))
      << "without the plug-in's bundle the application's stands in";

  // The bundle the build makes names itself by the identifier the about box looks for (read as a file:
  // made a bundle here, it would stand for the plug-in in every later test of this process).
  std::ifstream file(fs::path(ZEMRA_PLUGIN_FOLDER) / "Zemra Plug-In Editor.vst" / "Contents" / "Info.plist");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  compat::InfoDictionary built;
  ASSERT_TRUE(compat::ParseInfoPlist(text.data(), text.size(), &built, nullptr));
  EXPECT_EQ((compat::InfoValue{true, "Zemra Plug-In Editor"}), built["CFBundleName"]);
  EXPECT_EQ((compat::InfoValue{true, ZEMRA_VERSION}), built["CFBundleVersion"]);
  EXPECT_EQ((compat::InfoValue{true, kZemraPluginBundleIdentifier}), built["CFBundleIdentifier"]);
  fs::remove_all(root);
}

// The component's code loaded means its bundle is known by its identifier: the command shows its info.
TEST(AboutBox, TheCommandShowsTheOpenedPlugInsBundle) {
  SetPatinaBundleInfo();
  TMWAlert::SetTitleText(Patina_GetBundleName());
  compat::audio::SetComponentFolderForTest(std::string(ZEMRA_TEST_INSTALL) + "/lib/vst");
  const ComponentDescription synth{MakeOSType("aumu"), MakeOSType("VZMR"), MakeOSType("VAEL"), 0, 0};
  ASSERT_NE(nullptr, FindNextComponent(nullptr, &synth));
  compat::headless::ExpectAlert("Host: Zemra Editor version " ZEMRA_VERSION "\nCore: Zemra Test Component version 9.8.7",
                                1);
  EXPECT_TRUE(HandlePatinaCommand(MakeOSType("abou")));
  EXPECT_EQ(0u, compat::headless::PendingScriptEntries());
  compat::headless::ClearScript();
  compat::audio::SetComponentFolderForTest("");
}

}  // namespace
