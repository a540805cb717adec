/*
 * Exercises a reference-counted image cache against PNG files written into a temporary bundle
 * folder, and the switch that turns trace output on. A test writes its files, starts the manager,
 * points the bundle at its folder and then loads images by name. Loading reads the size, while the
 * pixels come from the file at their first use, so several tests change or delete a file between
 * the two. The instance, its counter, the bundle path and the trace switch are global, so each
 * test has to put them back.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "framework/CLumBmp.h"
#include "framework/Trace.h"
#include "framework/ResourceManager.h"
#include "tests/framework/DrawTestUtil.h"
#include "tests/support/TempFolder.h"

namespace {

// Gives each test its own folder and a manager without references left from the test before.
struct CacheFixture : testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    dir = testsupport::MakeTempFolder("zemra-res");
    // With an empty path the folders would be created relative to the working directory.
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir / "Contents/Resources");
  }
  // The instance points the bundle at the plug-in's own; the test then points it at its folder.
  void Start() {
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(dir.string());
  }
  // Runs even when a test stops at a failed assertion, so it drops however many references remain.
  // The folder goes last, after the manager and the bundle path have let go of it.
  void TearDown() override {
    while (ResourceManager::mRefCounter > 0) ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
    std::filesystem::remove_all(dir);
  }
  // Takes the name without its extension, as LoadImage does, and replaces a file already there.
  void WriteImage(const char* name, uint32_t pixel) {
    auto bmp = drawtest::MakeFilled(2, 2, pixel);
    ASSERT_TRUE(LumSaveBmpAsPNG(bmp.get(), (dir / "Contents/Resources" / (std::string(name) + ".png")).c_str()));
  }
};

TEST_F(CacheFixture, LoadsOnceAndSharesTheImage) {
  WriteImage("Knob", 0xFF123456);
  Start();
  ResourceManager* rm = ResourceManager::GetInstance();
  CLumBmp* first = rm->LoadImage("Knob");
  ASSERT_NE(first, nullptr);
  // This read has to come before the file is removed, since it is what brings the pixels in.
  EXPECT_EQ(first->GetPixel(1, 1), 0xFF123456u);
  std::filesystem::remove(dir / "Contents/Resources/Knob.png");
  EXPECT_EQ(rm->LoadImage("Knob"), first) << "the second call does not read the file";
  EXPECT_EQ(rm->LoadImage(""), nullptr);

  // Unloading a name that was never loaded must leave the other entries alone.
  rm->UnloadImage("Other");
  EXPECT_EQ(rm->LoadImage("Knob"), first);
  rm->UnloadImage("Knob");
  EXPECT_EQ(rm->LoadImage("Knob"), nullptr) << "gone from the cache and from the disk";
}

// A failed load is not remembered, so a file that appears later is found under the same name.
TEST_F(CacheFixture, AFailedNameIsTriedAgain) {
  Start();
  ResourceManager* rm = ResourceManager::GetInstance();
  EXPECT_EQ(rm->LoadImage("Late"), nullptr);
  WriteImage("Late", 0xFF000000);
  EXPECT_NE(rm->LoadImage("Late"), nullptr);
}

// An image's size is known at its load and its pixels at their first use, whichever way that use reaches
// them; a file whose pixels do not decode then stays transparent at its size, one without a header is refused.
TEST_F(CacheFixture, AnImageIsDecodedAtItsFirstUse) {
  // The two rows differ, so a wrong row order or row length shows in the pixel read.
  const uint32_t top = 0xFF102030, bottom = 0xFF405060;
  auto bmp = drawtest::MakeBmp(3, 2, {top, top, top, bottom, bottom, bottom});
  const std::filesystem::path folder = dir / "Contents/Resources";
  ASSERT_TRUE(LumSaveBmpAsPNG(bmp.get(), (folder / "Good.png").c_str()));
  std::string bytes;
  {
    std::FILE* f = std::fopen((folder / "Good.png").c_str(), "rb");
    ASSERT_TRUE(f);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) bytes.append(buf, n);
    std::fclose(f);
  }
  auto write = [&](const char* name, const std::string& content) {
    std::FILE* f = std::fopen((folder / name).c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  };
  // A PNG has 8 bytes of signature and 25 of header chunk, 33 together. 40 bytes keep the size but
  // cut the pixel data; 20 bytes end inside the header, right after the width.
  write("Cut.png", bytes.substr(0, 40));
  write("NoHeader.png", bytes.substr(0, 20));
  // Longer than those 33 bytes, so it is refused for its content and not for its length.
  write("Text.png", "not a picture at all, not a picture at all");
  Start();
  ResourceManager* rm = ResourceManager::GetInstance();
  const struct {
    const char* name;
    bool loads;
    uint32_t top, bottom;
  } cases[] = {{"Good", true, top, bottom}, {"Cut", true, 0, 0}, {"NoHeader", false, 0, 0}, {"Text", false, 0, 0}};
  // Three ways to reach the pixels first: a direct read, the locked memory and the drawing world.
  // Each returns column 2 of row 1. The value 0xDEAD stands for a null pointer and equals no
  // expected colour.
  const std::function<uint32_t(CLumBmp*)> firstUses[] = {
      [](CLumBmp* b) { return b->GetPixel(2, 1); },
      [](CLumBmp* b) {
        const size_t stride = size_t(b->GetRowBytes());
        auto* base = static_cast<const uint8_t*>(b->LockPixels());
        const uint32_t p = base ? reinterpret_cast<const uint32_t*>(base + stride)[2] : 0xDEADu;
        b->UnlockPixels();
        return p;
      },
      [](CLumBmp* b) {
        GWorldPtr world = b->GetGWorld();
        return world ? b->GetPixel(2, 1) : 0xDEADu;
      }};
  for (const auto& c : cases)
    for (size_t use = 0; use < std::size(firstUses); ++use) {
      SCOPED_TRACE(std::string(c.name) + ", first use " + std::to_string(use));
      // Dropped before each use, or the second and third way would meet an image that the first
      // had already decoded.
      rm->UnloadImage(c.name);
      CLumBmp* image = rm->LoadImage(c.name);
      ASSERT_EQ(image != nullptr, c.loads);
      if (!image) continue;
      // The size is checked before any pixel is touched, so it must come from the load alone.
      EXPECT_EQ(image->GetWidth(), 3);
      EXPECT_EQ(image->GetHeight(), 2);
      EXPECT_EQ(firstUses[use](image), c.bottom);
      EXPECT_EQ(image->GetPixel(0, 0), c.top);
    }
}

// Loading reads a picture's header only: its file is read at the pixels' first use, so pages never shown cost
// no file reading and no bytes held. A file gone by then leaves the picture transparent at its size.
TEST_F(CacheFixture, AnImagesFileIsReadAtItsFirstUse) {
  WriteImage("Changed", 0xFF0000FF);
  WriteImage("Gone", 0xFF00FF00);
  Start();
  ResourceManager* rm = ResourceManager::GetInstance();
  CLumBmp* changed = rm->LoadImage("Changed");
  CLumBmp* gone = rm->LoadImage("Gone");
  ASSERT_NE(changed, nullptr);
  ASSERT_NE(gone, nullptr);
  // Both files change after the load but before any pixel is read, so the old blue must not
  // appear.
  WriteImage("Changed", 0xFFFF0000);
  std::filesystem::remove(dir / "Contents/Resources/Gone.png");
  EXPECT_EQ(changed->GetPixel(1, 1), 0xFFFF0000u) << "the file as it is at the first use";
  EXPECT_EQ(gone->GetWidth(), 2);
  EXPECT_EQ(gone->GetPixel(1, 1), 0u);
}

TEST_F(CacheFixture, ReferencesCountInstances) {
  WriteImage("Knob", 0xFF123456);
  Start();
  // Start took the first reference and this takes a second, so the instance has to survive one
  // release and go with the next.
  ASSERT_TRUE(ResourceManager::Initialize());
  ResourceManager* rm = ResourceManager::GetInstance();
  ASSERT_NE(rm->LoadImage("Knob"), nullptr);
  ResourceManager::Uninitialize();
  EXPECT_EQ(ResourceManager::GetInstance(), rm) << "one reference left";
  ResourceManager::Uninitialize();
  EXPECT_EQ(ResourceManager::GetInstance(), nullptr);
  ResourceManager::Uninitialize();  // extra calls do nothing
  EXPECT_EQ(ResourceManager::mRefCounter, 0);
}

TEST(TRACE, SilentUnlessSwitchedOn) {
  testing::internal::CaptureStdout();
  TRACE("value %d\n", 1);
  // The switch is global and is set back to 0 at once, so later tests stay silent. Only the second
  // call's text may be captured.
  g_enabletrace = 1;
  TRACE("value %d\n", 2);
  g_enabletrace = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 2\n");
}

}  // namespace
