#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "framework/CLumBmp.h"
#include "framework/Trace.h"
#include "framework/ResourceManager.h"
#include "tests/framework/DrawTestUtil.h"

namespace {

struct CacheFixture : testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    char tmpl[] = "/tmp/zemra-res-XXXXXX";
    dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir / "Contents/Resources");
  }
  // The instance points the bundle at the plug-in's own; the test then points it at its folder.
  void Start() {
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(dir.string());
  }
  void TearDown() override {
    while (ResourceManager::mRefCounter > 0) ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
    std::filesystem::remove_all(dir);
  }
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
  EXPECT_EQ(first->GetPixel(1, 1), 0xFF123456u);
  std::filesystem::remove(dir / "Contents/Resources/Knob.png");
  EXPECT_EQ(rm->LoadImage("Knob"), first) << "the second call does not read the file";
  EXPECT_EQ(rm->LoadImage(""), nullptr);

  rm->UnloadImage("Other");
  EXPECT_EQ(rm->LoadImage("Knob"), first);
  rm->UnloadImage("Knob");
  EXPECT_EQ(rm->LoadImage("Knob"), nullptr) << "gone from the cache and from the disk";
}

TEST_F(CacheFixture, AFailedNameIsTriedAgain) {
  Start();
  ResourceManager* rm = ResourceManager::GetInstance();
  EXPECT_EQ(rm->LoadImage("Late"), nullptr);
  WriteImage("Late", 0xFF000000);
  EXPECT_NE(rm->LoadImage("Late"), nullptr);
}

TEST_F(CacheFixture, ReferencesCountInstances) {
  WriteImage("Knob", 0xFF123456);
  Start();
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
  g_enabletrace = 1;
  TRACE("value %d\n", 2);
  g_enabletrace = 0;
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "value 2\n");
}

}  // namespace
