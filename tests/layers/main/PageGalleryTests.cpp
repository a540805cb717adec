// The page gallery (zemra-gallery --page, zemra-pagesweep) builds a page after the model holds the
// instrument's memory, as a main window opened on a connected instrument does.
#include <gtest/gtest.h>

#include "Source/Common/Layers/program/ProgLFOsLayer.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "tools/PageGallery.h"

namespace {

class GalleryWindow : public CLumWindow {};

// The LFO graphs are drawn from the memory the model holds, not left at their first waveform.
TEST(PageGallery, APageBuiltAfterTheMemoryCameDrawsItsGraphsFromIt) {
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  auto* window = new GalleryWindow;
  char title[] = "gallery";
  ASSERT_TRUE(window->Create(title, 0, 0, PageGallery::kWidth, PageGallery::kHeight, 0, nullptr, nullptr, nullptr));
  window->Show();
  {
    PageGallery gallery;
    ASSERT_TRUE(gallery.Open(window, ZEMRA_BUNDLE_DIR, false)) << gallery.Error();
    ASSERT_TRUE(gallery.ShowPage("ProgLFOsLayer")) << gallery.Error();
    auto* lfos = dynamic_cast<ProgLFOsLayer*>(gallery.Page());
    ASSERT_TRUE(lfos);
    for (int g = 0; g < ProgLFOsLayer::kGraphs; ++g) EXPECT_LE(1, lfos->GetCalcCount(g)) << "graph " << g;
  }
  window->Destroy();
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
}

}  // namespace
