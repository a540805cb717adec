#pragma once
// The controls' tests: a window with one layer, an owner that writes down the reports (and, when asked,
// sets values back as a page would), and the generated images and fonts of the build's bundle.
#include <gtest/gtest.h>

#include <string>

#include "Source/Common/Controls/XEDropdownList.h"
#include "Source/Common/FontManager/FontManager.h"
#include "compat/Clock.h"
#include "framework/CLumBmp.h"
#include "framework/CLumCtrlList.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/ResourceManager.h"
#include "tests/framework/ControlTestUtil.h"

namespace ctltest {

struct PageOwner : ctrltest::Owner {
  bool setsBack = false;
  // Values as they are; only a switch's press carries the pressed bit.
  void OnLumCtrlIntValueChanged(CLumControl* c, int v) override {
    const bool press = v < 0 && dynamic_cast<CLumCtrlSwitch*>(c) && !dynamic_cast<XEDropdownList*>(c);
    log.push_back(press ? "press " + std::to_string(v & 0x7FFFFFFF) : std::to_string(v));
    if (setsBack) c->SetIntValue(v, true);
  }
  // Lists ask their owner to change the selected flags.
  int OnLumCtrlEvent(CLumControl* c, int code, int value, void* data) override {
    if (dynamic_cast<CLumCtrlList*>(c)) {
      if (code == CLumCtrlList::kEvSelect && data) static_cast<CLumCtrlListItem*>(data)->SetSelected(value != 0);
      if (code == CLumCtrlList::kEvSelect || code == CLumCtrlList::kEvSelectFinish) return 0;
    }
    return Owner::OnLumCtrlEvent(c, code, value, data);
  }
};

class ControlsTest : public zemra::test::WindowTest {
 protected:
  // The drag rules measure pauses between mouse steps: the tests say how long each pause is, so the
  // clock stands still unless a test moves it (a 10 s lead keeps "ago" readings clear of zero).
  void SetUp() override {
    compat::HoldClock(true);
    compat::AdvanceHeldClock(10'000'000);
    WindowTest::SetUp();
    ASSERT_TRUE(ResourceManager::Initialize());
    drawtest::SetFrameworkBundle(ZEMRA_BUNDLE_DIR);
    ASSERT_TRUE(FontManager::Initialize());
    layer = AddLayer("page", 0, 0, 400, 300);
  }
  void TearDown() override {
    FontManager::Uninitialize();
    ResourceManager::Uninitialize();
    drawtest::SetFrameworkBundle("");
    WindowTest::TearDown();
    compat::HoldClock(false);
  }
  static void Wait(uint32_t ms) { compat::AdvanceHeldClock(uint64_t(ms) * 1000); }
  void Add(CLumControl& c) {
    c.Show(false);
    layer->AddControl(&c, false);
    c.m_pListener = &owner;
  }
  static CLumBmp* Image(const char* name) {
    CLumBmp* image = ResourceManager::GetInstance()->LoadImage(name);
    EXPECT_NE(image, nullptr) << name << " is not in the bundle";
    return image;
  }
  static tagLumBmpFontInfo* Font(const char* name) { return FontManager::mInstance->GetBmpFontInfo(name); }
  // The layer's pixel at a layer point after drawing `c` on a clear layer.
  uint32_t DrawnPixel(CLumControl& c, int x, int y) {
    Redraw(c);
    return layer->GetOffscreen()->GetBitmap()->GetPixel(x, y);
  }
  void Redraw(CLumControl& c) {
    CLumDrawContext* ctx = layer->GetDrawContext();
    ctx->ClearRect(0, 0, 400, 300);
    c.Draw(ctx);
  }

  zemra::test::RecordingLayer* layer = nullptr;
  PageOwner owner;
};

inline int Alpha(uint32_t pixel) { return int(pixel >> 24); }
// Copies onto a cleared layer leave an alpha of 1 where nothing was drawn.
inline bool Blank(uint32_t pixel) { return Alpha(pixel) <= 1; }
// Each channel within `tolerance` of the expected colour's (blends round the last bit).
inline bool Near(uint32_t pixel, uint32_t expected, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int(pixel >> shift & 255), b = int(expected >> shift & 255);
    if (a - b > tolerance || b - a > tolerance) return false;
  }
  return true;
}
inline int Red(uint32_t pixel) { return int(pixel >> 16 & 0xFF); }
inline int Blue(uint32_t pixel) { return int(pixel & 0xFF); }

}  // namespace ctltest
