/*
 * Checks how the framework finds its own bundle and looks up others by identifier. The first test
 * derives the expected folders from the path of the running test binary; the second builds a small
 * bundle on disk and searches it. References returned by the Create, Copy and LumMac calls belong
 * to the test, which releases each one.
 */
#include "framework/LumBundle.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>

#include "compat/toolbox/CFUtil.h"
#include "tests/support/TempFolder.h"

namespace {

std::string Parent(std::string p, int steps) {
  for (int i = 0; i < steps; ++i) p = p.substr(0, p.find_last_of('/'));
  return p;
}

std::string ExePath() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the string is built from the returned length; a failure
  // gives an empty path.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  return std::string(buf, size_t(n > 0 ? n : 0));
}

std::string PathOf(CFURLRef url) {
  char buf[PATH_MAX];
  if (!url || !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buf), sizeof buf)) return "";
  return buf;
}

}  // namespace

TEST(LumBundle, FoldersComeFromTheCodeImagePath) {
  const std::string exe = ExePath();  // the framework is linked into this test binary
  char buf[PATH_MAX];
  ASSERT_EQ(LumMacGetBundleDirectory(buf, sizeof buf), 1);
  // The code image is taken to lie two folders deep inside a bundle, as in Contents/MacOS. So two
  // steps up is Contents, three the bundle and four the folder that holds it.
  EXPECT_EQ(std::string(buf), Parent(exe, 4));
  ASSERT_EQ(LumMacGetBundleResourceDirectory(buf, sizeof buf), 1);
  EXPECT_EQ(std::string(buf), Parent(exe, 2) + "/Resources");
  EXPECT_EQ(LumMacGetBundleDirectory(buf, 2), 0) << "a path that does not fit fails";

  CFBundleRef bundle = LumMacBundleCreateForPlugin();
  ASSERT_NE(bundle, nullptr);
  CFURLRef url = CFBundleCopyBundleURL(bundle);
  EXPECT_EQ(PathOf(url), Parent(exe, 3));
  CFRelease(url);

  LumMacSetBundle(bundle);
  // Dropping the creation reference leaves the framework's own one, so LumMacGetBundle can still
  // return the bundle.
  CFRelease(bundle);
  CFBundleRef got = LumMacGetBundle();
  EXPECT_EQ(got, bundle) << "the framework keeps its own reference";
  CFRelease(got);
  LumMacSetBundle(nullptr);
  EXPECT_EQ(LumMacGetBundle(), nullptr);
}

TEST(LumBundle, BundleByIdentifierAndResources) {
  const std::string root = testsupport::MakeTempFolder("zemra-bundle"), bundlePath = root + "/Test.vst";
  // Checked before any shell command: an empty root would make the later paths start at the top of
  // the file system.
  ASSERT_FALSE(root.empty());
  ASSERT_EQ(system(("mkdir -p '" + bundlePath + "/Contents/Resources'").c_str()), 0);
  // The stream is a temporary, closed at the end of the statement, so the property list is on disk
  // before CFBundleCreate reads it.
  std::ofstream(bundlePath + "/Contents/Info.plist")
      << "<plist><dict><key>CFBundleIdentifier</key><string>com.zemra.test.bundle</string></dict></plist>";
  std::ofstream(bundlePath + "/Contents/Resources/Knob.png") << "x";

  CFURLRef url = CFURLCreateFromFileSystemRepresentation(
      nullptr, reinterpret_cast<const UInt8*>(bundlePath.c_str()), CFIndex(bundlePath.size()), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  ASSERT_NE(bundle, nullptr);

  CFURLRef res = CFBundleCopyResourceURL(bundle, CFSTR("Knob"), CFSTR("png"), nullptr);
  EXPECT_EQ(PathOf(res), bundlePath + "/Contents/Resources/Knob.png");
  CFRelease(res);
  EXPECT_EQ(CFBundleCopyResourceURL(bundle, CFSTR("Missing"), CFSTR("png"), nullptr), nullptr);

  CFURLRef byId = LumMacGetBundleURLByID("com.zemra.test.bundle");
  EXPECT_EQ(PathOf(byId), bundlePath);
  CFRelease(byId);
  CFURLRef dir = LumMacGetBundleDirectoryURLByID("com.zemra.test.bundle");
  EXPECT_EQ(PathOf(dir), root);
  CFRelease(dir);
  EXPECT_EQ(LumMacGetBundleURLByID("com.zemra.none"), nullptr);
  // Held until here so that the bundle still exists while it is looked up by its identifier.
  CFRelease(bundle);
  ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0);
}
