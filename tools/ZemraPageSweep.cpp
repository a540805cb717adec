// zemra-pagesweep: every page of the main window and each of its sub-level tabs, built as the main window
// builds them against the simulated instrument whose whole memory the model has read, saved as PNGs
// (PAGE.png, PAGE-tabN.png) for looking the pages over.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "Source/Common/Layers/main/PageRegistry.h"
#include "compat/Clock.h"
#include "compat/OutputFile.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "tools/PageGallery.h"
#include "framework/ToolArgs.h"

namespace {

const char* const kUsage =
    "usage: zemra-pagesweep [--bundle DIR] [--page NAME] [--seed N] [--longest-names] OUTDIR\n"
    "  writes OUTDIR/PAGE.png and OUTDIR/PAGE-tabN.png for every page of the main window (or the one named),\n"
    "  read from the simulated instrument's memory; OUTDIR is made when it is not there\n"
    "  --seed N          the memory varied from seed N (default 1)\n"
    "  --longest-names   every name in that memory as long as its list allows\n";

// Needs no handlers of its own: main runs no timer and no event loop, and draws each page by
// direct calls.
class SweepWindow : public CLumWindow {};

}  // namespace

int main(int argc, char** argv) {
  // An empty `only` stands for every registered page.
  std::string bundle = ZEMRA_BUNDLE_DIR, out, only;
  uint32_t seed = 1;
  bool longestNames = false;
  // The empty name is tested before the OUTDIR cases: it does not start with a dash, so it would
  // pass as a folder and leave `out` empty. A name that does start with a dash is refused as an
  // option, and a second folder is refused rather than replacing the first.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bundle") bundle = zemra::tools::OptionValue("zemra-pagesweep", argc, argv, i, "a folder", kUsage);
    else if (a == "--page") only = zemra::tools::OptionValue("zemra-pagesweep", argc, argv, i, "a page name", kUsage);
    else if (a == "--seed")
      seed = uint32_t(zemra::tools::ParseNumber(
          "zemra-pagesweep", "--seed", zemra::tools::OptionValue("zemra-pagesweep", argc, argv, i, "a number", kUsage),
          0, 0xFFFFFFFF, kUsage));
    else if (a == "--longest-names") longestNames = true;
    else if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    else if (a.empty()) zemra::tools::RefuseArgument("zemra-pagesweep", "OUTDIR is an empty name", kUsage);
    else if (out.empty() && a[0] != '-') out = a;
    else if (a[0] != '-') zemra::tools::RefuseArgument("zemra-pagesweep", "give one OUTDIR only", kUsage);
    else zemra::tools::RefuseUnknownOption("zemra-pagesweep", a, kUsage);
  }
  if (out.empty()) zemra::tools::RefuseArgument("zemra-pagesweep", "no OUTDIR given", kUsage);
  // Without this check a mistyped name would match nothing in the loop below and the run would end
  // with status 0 and no pictures. It comes before the folder is made, so a refused name leaves
  // nothing behind.
  if (!only.empty() && std::none_of(RegisteredPages().begin(), RegisteredPages().end(),
                                    [&](const PageRegistryEntry& e) { return only == e.name; }))
    zemra::tools::RefuseArgument("zemra-pagesweep", "no page is named " + compat::QuotedPath(only) + " (zemra-gallery --page list names them)",
                                 kUsage);
  std::error_code made;
  // Makes missing parent folders too, and a folder that is already there is no error. The
  // error_code form reports a failure here instead of throwing.
  std::filesystem::create_directories(out, made);
  if (made) {
    std::fprintf(stderr, "zemra-pagesweep: cannot make the folder %s: %s\n", compat::QuotedPath(out).c_str(),
                 made.message().c_str());
    return 1;
  }
  compat::SetTimeScale(20);  // the instrument's mandated pauses of a receive-all, twenty times faster
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  int status = 0;
  {
    auto* window = new SweepWindow;
    char title[] = "Zemra pages";
    if (!window->Create(title, 0, 0, PageGallery::kWidth, PageGallery::kHeight, 0, nullptr, nullptr, nullptr)) {
      std::fprintf(stderr, "zemra-pagesweep: no window could be made\n");
      return 1;
    }
    window->Show();
    auto gallery = std::make_unique<PageGallery>(seed, longestNames);
    // The whole memory is read once here, and the pages that follow share the model and window. On
    // failure the status is set and the loop below skips every page, so the cleanup at the end
    // still runs.
    if (!gallery->Open(window, bundle, true)) {
      std::fprintf(stderr, "zemra-pagesweep: %s\n", gallery->Error().c_str());
      status = 1;
    }
    for (const PageRegistryEntry& e : RegisteredPages()) {
      // The first failure also ends the sweep, as a non-zero status skips the pages that remain.
      if (status || (!only.empty() && only != e.name)) continue;
      if (!gallery->ShowPage(e.name)) {
        std::fprintf(stderr, "zemra-pagesweep: %s\n", gallery->Error().c_str());
        status = 1;
        continue;
      }
      const std::string base = out + "/" + e.name;
      // The page is saved as it first appears, then once for each tab: 3 tabs add -tab0, -tab1 and
      // -tab2. In the loop `saved` stands last, so an earlier failure is remembered but the other
      // tabs are still tried; a tab that cannot be shown is not saved.
      bool saved = gallery->SavePNG(base + ".png");
      for (int t = 0; t < gallery->TabCount(); ++t)
        saved = gallery->ShowTab(t) && gallery->SavePNG(base + "-tab" + std::to_string(t) + ".png") && saved;
      if (!saved) {
        std::fprintf(stderr, "zemra-pagesweep: cannot write the pictures %s: %s\n",
                     compat::QuotedPath(base + "*.png").c_str(), compat::OutputFailure(errno).c_str());
        status = 1;
      }
      // Printed for a page that was shown, even when one of its pictures could not be written; a
      // page without tabs gives 0.
      std::printf("%s: %d tabs\n", e.name, gallery->TabCount());
    }
    // The gallery's page was built in this window, so it goes before the window is destroyed.
    gallery.reset();
    window->Destroy();
  }
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
  return status;
}
