// The gallery of every control, saved as a PNG for a person to look at, and the generated images the
// controls load, each at a size that fits its use.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Source/Common/Controls/CTRZCtrlFlash.h"
#include "Source/Common/Controls/CXBCtrlFxRoutingGraph.h"
#include "Source/Common/Controls/XEStaticText.h"
#include "tests/controls/ControlsFixture.h"
#include "tools/ControlGallery.h"

namespace {

class GalleryTest : public zemra::test::WindowTest {};

TEST_F(GalleryTest, EveryControlDrawsItselfAndTheGalleryIsSaved) {
  struct Page {
    ControlGallery::Page page;
    const char* file;
    size_t atLeast;
  };
  const Page pages[] = {{ControlGallery::kControls, "controls-gallery.png", 60},
                        {ControlGallery::kGraphs, "graphs-gallery.png", 25},
                        {ControlGallery::kFactory, "factory-gallery.png", 100}};
  for (const Page& page : pages) {
    ControlGallery gallery;
    window->Resize(ControlGallery::WidthOf(page.page), ControlGallery::HeightOf(page.page), false);
    ASSERT_TRUE(gallery.Build(window, ZEMRA_BUNDLE_DIR, page.page)) << gallery.Error();
    gallery.DrawAll();
    EXPECT_GT(gallery.Controls().size(), page.atLeast) << page.file;
    CLumBmp* px = gallery.Layer()->GetOffscreen()->GetBitmap();
    for (CLumControl* c : gallery.Controls()) {
      const tagLumRect& r = c->GetRect();
      EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= gallery.Width() && r.bottom <= gallery.Height())
          << page.file << ": the control at " << r.left << "," << r.top << " lies off the page";
      const uint32_t first = px->GetPixel(r.left, r.top);
      bool varies = false;
      for (int y = r.top; y < r.bottom && !varies; ++y)
        for (int x = r.left; x < r.right && !varies; ++x) varies = px->GetPixel(x, y) != first;
      EXPECT_TRUE(varies) << page.file << ": the control at " << r.left << "," << r.top << " drew nothing";
      if (auto* text = dynamic_cast<XEStaticText*>(c)) {
        EXPECT_LE(LumGetBmpTextWidth(text->GetFont(), text->GetText().c_str()), text->GetWidth())
            << page.file << ": \"" << text->GetText() << "\" is clipped";
      }
    }
    // As the window shows it, opaque everywhere: no control leaves a hole where the panel should show.
    CLumBmp shown;
    ASSERT_TRUE(gallery.Compose(&shown));
    int holes = 0;
    std::string first;
    for (int y = 0; y < gallery.Height(); ++y)
      for (int x = 0; x < gallery.Width(); ++x)
        if (shown.GetPixel(x, y) >> 24 != 255 && holes++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    EXPECT_EQ(holes, 0) << page.file << ": the first at " << first;
    const char* folder = std::getenv("ZEMRA_TEST_OUTPUT");
    const std::string path =
        ((folder && *folder) ? std::filesystem::path(folder) : std::filesystem::temp_directory_path()) / page.file;
    ASSERT_TRUE(gallery.SavePNG(path));
    CLumBmp saved;
    ASSERT_TRUE(saved.LoadPNGFromFile(path.c_str(), nullptr, 0)) << path;
    EXPECT_EQ(saved.GetWidth(), gallery.Width());
    EXPECT_EQ(saved.GetHeight(), gallery.Height());
    std::printf("gallery: %s\n", path.c_str());
  }
}

// Probes of the saved graph page at points each graph must have painted.
TEST_F(GalleryTest, TheGraphPageShowsEachGraphsMarks) {
  window->Resize(ControlGallery::kGraphWidth, ControlGallery::kGraphHeight, false);
  ControlGallery gallery;
  ASSERT_TRUE(gallery.Build(window, ZEMRA_BUNDLE_DIR, ControlGallery::kGraphs)) << gallery.Error();
  gallery.DrawAll();
  CLumBmp* px = gallery.Layer()->GetOffscreen()->GetBitmap();
  struct Probe {
    const char* name;
    int x, y;
    bool (*test)(uint32_t);
  };
  const Probe probes[] = {
      // The plain triangle LFO: its peak at a quarter of 140 points, 35 pixels above the middle.
      {"LFO triangle's peak", 20 + 1 + 35, 266 + 77 / 2 - 35, +[](uint32_t p) { return ctltest::Blue(p) > 0xC0; }},
      // The arpeggiator assign: slot 0 lit in the upper row (first arpeggiator).
      {"assign slot 1 on A", 518 + 8, 268 + 10 + 6 + 6, +[](uint32_t p) { return ctltest::Red(p) > 0xC0; }},
      {"assign slot 1 not on B", 518 + 8, 268 + 10 + 6 + 15 + 6, +[](uint32_t p) { return ctltest::Red(p) < 0xC0; }},
      // The user pattern: step 0 has tone 0 lit (a square), at the bottom row.
      {"pattern step 1, tone 1", 20 + 14 + 3 + 3, 612 + 7 * 11 + 3, +[](uint32_t p) { return ctltest::Red(p) > 0xC0; }},
      // Routing: source 1 feeds slot 1 with a blue line down from the labels.
      {"routing source 1", 258 + 7, 420,
       +[](uint32_t p) { return (p & 0xFFFFFF) == (CXBCtrlFxRoutingGraph::kBlue & 0xFFFFFF); }},
  };
  for (const Probe& p : probes)
    EXPECT_TRUE(p.test(px->GetPixel(p.x, p.y))) << p.name << std::hex << " " << px->GetPixel(p.x, p.y);
}

class ArtTest : public ctltest::ControlsTest {};

// Names that carry a size ("EditText_96X13", "HorizontalValueBarBack_146X13_5C") are that size.
TEST_F(ArtTest, ImagesNamedWithASizeHaveIt) {
  int checked = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZEMRA_BUNDLE_RESOURCES)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() != ".png") continue;
    int width = 0, height = 0, used = 0;
    for (const char* family : {"EditText_", "DropdownList_", "SoundSelector_LCD_", "SoundSelector_Box_",
                               "HorizontalValueBarBack_"}) {
      const std::string prefix = family;
      if (name.rfind(prefix, 0) != 0) continue;
      // "<width>X<height>", then nothing or a cell count such as "_4C".
      const std::string size = name.substr(prefix.size());
      if (std::sscanf(size.c_str(), "%d%*[Xx]%d%n", &width, &height, &used) != 2) continue;
      const std::string rest = size.substr(size_t(used));
      if (!rest.empty() && !(rest.size() == 3 && rest[0] == '_' && rest[2] == 'C')) continue;
      CLumBmp* image = Image(name.c_str());
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->GetWidth(), width) << name;
      EXPECT_EQ(image->GetHeight(), height) << name;
      ++checked;
    }
  }
  EXPECT_GE(checked, 45);
}

TEST_F(ArtTest, StripsHaveTheFramesTheirControlsAskFor) {
  struct Case {
    std::string name;
    int frames;
  };
  std::vector<Case> cases = {{"Knob_RealTimeKnob", 127}, {"FlValSlider", 128},
                             {"Scrollbar_Blue_Horizontal_IncDec", 4}, {"Scrollbar_Blue_Vertical_IncDec", 4},
                             {"Scrollbar_Red_Vertical_IncDec", 4}, {"Scrollbar_Param_Vertical_IncDec", 4},
                             {"DropdownSwitch_BlueBrowser", 2}, {"DropdownSwitch_RedBrowser", 2},
                             {"DropdownSwitch_ParamBrowser", 2}};
  for (int port = 1; port <= 16; ++port) {
    char name[32];
    std::snprintf(name, sizeof name, "MidiIndicatorNum%02dSw", port);
    cases.push_back({name, 6});
    cases.push_back({std::string(name) + "_s", 6});
  }
  for (const auto& c : cases) {
    CLumBmp* image = Image(c.name.c_str());
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->GetHeight() % c.frames, 0) << c.name;
  }
  // The page gives the slider 127 frames: the frame height it computes is the strip's own.
  CLumBmp* slider = Image("FlValSlider");
  EXPECT_EQ(slider->GetHeight() / 127, slider->GetHeight() / 128);
  EXPECT_GE(slider->GetWidth(), 14 + 20 + 2) << "room for the slider's margins";
  // The meter's centre and radius (18, 18, 18) fit inside it.
  EXPECT_GE(Image("Knob_Meter")->GetWidth(), 37);
  EXPECT_EQ(Image("Knob_MeterBack")->GetWidth(), Image("Knob_Meter")->GetWidth());
  // Bars at least as wide as the widest bar that uses them.
  EXPECT_GE(Image("HorizontalValueBar")->GetWidth(), 121);
  EXPECT_EQ(Image("HorizontalValueBar_RND")->GetHeight(), Image("HorizontalValueBar")->GetHeight());
  EXPECT_GE(Image("HorizontalValueBar_39X4")->GetWidth(), 35);
  EXPECT_GE(Image("HorizontalValueBar_39X4")->GetHeight(), 4);
  // Every oscillator picture is the size of the first, which sizes the control; the preset frame holds one.
  CLumBmp* first = Image("OscImage000");
  for (int n = 1; n < 54; ++n) {
    const std::string name = "OscImage" + std::string(n < 10 ? "00" : "0") + std::to_string(n);
    CLumBmp* picture = Image(name.c_str());
    ASSERT_NE(picture, nullptr) << name;
    EXPECT_EQ(picture->GetWidth(), first->GetWidth()) << name;
    EXPECT_EQ(picture->GetHeight(), first->GetHeight()) << name;
  }
  EXPECT_GT(Image("Container_FlavorSel")->GetWidth(), first->GetWidth());
  // Picture 0 is no picture, what a drum program shows and the face the others are drawn on: no trace of a wave.
  auto traced = [](CLumBmp* p) {
    const uint32_t wave = panelstyle::ArgbOf(panelstyle::kAccent);
    int n = 0;
    for (int y = 0; y < p->GetHeight(); ++y)
      for (int x = 0; x < p->GetWidth(); ++x) {
        const uint32_t c = p->GetPixel(x, y);
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(int((c >> shift) & 0xFF) - int((wave >> shift) & 0xFF));
        n += d < 90;
      }
    return n;
  };
  EXPECT_EQ(traced(first), 0);
  EXPECT_GT(traced(Image("OscImage001")), 20);
  EXPECT_GT(traced(Image("OscImage053")), 20);
}

}  // namespace
