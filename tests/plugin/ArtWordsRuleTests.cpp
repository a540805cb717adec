// The layout checker's rule for words in the art: a tab caption faded into its face on the panel's tab strip is
// named with the image, the words and the measure; put back, the panel is clean again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "framework/CLumBmp.h"
#include "framework/ResourceManager.h"
#include "tests/plugin/EditorWindowFixture.h"
#include "tests/plugin/LayoutChecker.h"

using namespace Q52230;
using layoutcheck::LayoutChecker;

namespace {

class ArtWordsCheck : public plugintest::EditorWindow {};

TEST_F(ArtWordsCheck, ATabCaptionFadedIntoItsFaceIsNamed) {
  ShowPage(eModeProgPlay, 0);
  LayoutChecker checker(editor, [this] { host.Draw(); });
  // The inactive "Basic" tab of the program strip: the lower row of the strip's image.
  const auto& words = checker.ArtWords().AllWords();
  auto basic = std::find_if(words.begin(), words.end(),
                            [](const auto& w) { return w.image == "Tab_Prog_Main" && w.text == "Basic" && w.y >= 33; });
  ASSERT_NE(basic, words.end());
  const std::string before = checker.Check("Program play");
  EXPECT_EQ(before.find("the art "), std::string::npos) << before;

  // Its ink taken halfway to the face left of it.
  CLumBmp* strip = ResourceManager::GetInstance()->LoadImage("Tab_Prog_Main");
  ASSERT_TRUE(strip);
  auto* pixels = static_cast<uint8_t*>(strip->LockPixels());
  ASSERT_TRUE(pixels);
  std::vector<uint32_t> kept;
  for (int y = basic->y; y < basic->y + basic->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(strip->GetRowBytes()));
    const uint32_t face = row[basic->x - 2];
    for (int x = basic->x; x < basic->x + basic->width; ++x) {
      kept.push_back(row[x]);
      uint32_t faded = 0;
      for (int shift = 0; shift < 32; shift += 8) faded |= (((row[x] >> shift & 0xFF) + 3 * (face >> shift & 0xFF)) / 4) << shift;
      row[x] = faded;
    }
  }
  const std::string faded = checker.Check("Program play");
  size_t k = 0;
  for (int y = basic->y; y < basic->y + basic->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + size_t(y) * size_t(strip->GetRowBytes()));
    for (int x = basic->x; x < basic->x + basic->width; ++x) row[x] = kept[k++];
  }
  strip->UnlockPixels();
  std::printf("%s", faded.c_str());
  EXPECT_NE(faded.find("Program play ["), std::string::npos) << faded;
  EXPECT_NE(faded.find("the art Tab_Prog_Main words \"Basic\" at ("), std::string::npos) << faded;
  EXPECT_NE(faded.find(":1 against their face"), std::string::npos) << faded;
  EXPECT_EQ(checker.Check("Program play"), before);
}

}  // namespace
