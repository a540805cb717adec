#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/CLumBmp.h"
#include "resources/ArtTable.h"

namespace {

// Every row of the table was drawn into the bundle at its size, frames stacked vertically.
TEST(ArtTable, EveryImageIsInTheBundleAtItsSize) {
  std::set<std::string> names;
  for (const ArtImage& image : ArtTable()) {
    EXPECT_TRUE(names.insert(image.name).second) << image.name << " twice in the table";
    const std::string path = std::string(ZEMRA_BUNDLE_RESOURCES) + "/" + image.name + ".png";
    CLumBmp bmp;
    ASSERT_TRUE(bmp.LoadPNGFromFile(path.c_str(), nullptr, 0)) << path;
    EXPECT_EQ(bmp.GetWidth(), image.width) << image.name;
    EXPECT_EQ(bmp.GetHeight(), image.height * image.frames) << image.name;
  }
  EXPECT_GE(names.size(), 9u);
}

}  // namespace
