// The controls' gallery: one of each editor control in a few states. With DISPLAY set it opens a window
// to play with them (values are taken back as they are proposed); --save writes the gallery as a PNG.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compat/OutputFile.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/x11/X11Backend.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "framework/ToolArgs.h"
#include "tools/ControlGallery.h"
#include "tools/FormGallery.h"
#include "tools/PageGallery.h"

namespace {

// Both the timer's period and the elapsed time each Idle is told, so the two stay in step.
constexpr int kTickMs = 20;

const char kUsage[] =
    "usage: zemra-gallery [--graphs | --factory | --form ID | --page NAME] [--save FILE.png] [--zoom N] [--bundle DIR] [--help]\n"
    "  shows one of each editor control in a window on the X display, or writes them to a PNG file\n"
    "  --graphs      the page of graph controls\n"
    "  --factory     one control of every style the control factory builds, and each mode's tab strip\n"
    "  --form ID     a compiled-in page form (e.g. 0x41A) built and bound to a synth model that is not connected\n"
    "  --page NAME   a page of the main window (its class name, e.g. ProgPlayLayer) built as the main window\n"
    "                builds it, bound to a synth model connected to the simulated instrument; --page list names them\n"
    "  --save FILE   writes the page to FILE as a PNG instead of showing it\n"
    "  --zoom N      enlarges the PNG N times (1 to 8; not with --page)\n"
    "  --bundle DIR  takes the images from the plug-in bundle DIR (default: the build's)\n";

// The three pointers are borrowed from main, which owns the galleries and sets one at most;
// OnTimer ticks whichever is there.
class GalleryWindow : public CLumWindow {
 public:
  int OnClose() override {
    // Only raises a flag for main's loop. The window has to outlive this call because the gallery
    // built in it must be taken down first.
    closed = true;
    return 1;
  }
  int OnTimer() override {
    if (gallery) gallery->Idle(kTickMs);
    if (form) form->Idle(kTickMs);
    if (page) page->Idle(kTickMs);
    return 1;
  }
  ControlGallery* gallery = nullptr;
  FormGallery* form = nullptr;
  PageGallery* page = nullptr;
  bool closed = false;
};

}  // namespace

int main(int argc, char** argv) {
  // An empty save means show on screen, and an empty pageName or a formId of -1 means that option
  // was not given.
  std::string save, bundle = ZEMRA_BUNDLE_DIR, pageName;
  int zoom = 1, formId = -1;
  ControlGallery::Page page = ControlGallery::kControls;
  using zemra::tools::RefuseArgument;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const auto value = [&](const char* needs) { return zemra::tools::OptionValue("zemra-gallery", argc, argv, i, needs, kUsage); };
    if (a == "--save") save = value("a file name");
    else if (a == "--zoom") zoom = int(zemra::tools::ParseNumber("zemra-gallery", "--zoom", value("a number"), 1, 8, kUsage));
    else if (a == "--bundle") bundle = value("a folder");
    else if (a == "--graphs") page = ControlGallery::kGraphs;
    else if (a == "--factory") page = ControlGallery::kFactory;
    else if (a == "--form") formId = int(zemra::tools::ParseNumber("zemra-gallery", "--form", value("a form id"), 0, 0xFFFF, kUsage));
    else if (a == "--page") pageName = value("a page name (--page list names them)");
    else if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    else zemra::tools::RefuseUnknownOption("zemra-gallery", a, kUsage);
  }
  // Handled before the display is looked for, so the names can be listed without one.
  if (pageName == "list") {
    std::printf("%s", PageGallery::Names().c_str());
    return 0;
  }
  // With --save the backend is not installed even when DISPLAY is set, because the second test is
  // skipped; writing a file needs no display.
  const bool onScreen = save.empty() && compat::x11::InstallBackendForEnvironment();
  // Without a display and without a file there is nothing to show the gallery on.
  if (save.empty() && !onScreen)
    RefuseArgument("zemra-gallery", "no X display to show the gallery on (DISPLAY is not set or cannot be opened); "
                   "give --save FILE.png to write it to a file", kUsage);
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  int status = 0;
  {
    auto* window = new GalleryWindow;
    char title[] = "Zemra controls";
    // A page wins over a form when both are given, and a form over the control pages. The sizes
    // here and the choice of gallery below follow the same order, so the window fits what is built
    // in it.
    const bool forms = formId >= 0, pages = !pageName.empty();
    const int width = pages ? PageGallery::kWidth : forms ? FormGallery::kWidth : ControlGallery::WidthOf(page);
    const int height = pages ? PageGallery::kHeight : forms ? FormGallery::kHeight : ControlGallery::HeightOf(page);
    if (!window->Create(title, 60, 60, width, height, 0, nullptr, nullptr, nullptr)) {
      std::fprintf(stderr, "zemra-gallery: no window could be made\n");
      return 1;
    }
    // Just one of these is made, and the later steps tell by the non-null one which kind is shown.
    std::unique_ptr<ControlGallery> gallery;
    std::unique_ptr<FormGallery> form;
    std::unique_ptr<PageGallery> mainPage;
    bool built = false;
    std::string error;
    if (pages) {
      mainPage = std::make_unique<PageGallery>();
      built = mainPage->Build(window, bundle, pageName);
      error = mainPage->Error();
    } else if (forms) {
      form = std::make_unique<FormGallery>();
      built = form->Build(window, bundle, formId);
      error = form->Error();
    } else {
      gallery = std::make_unique<ControlGallery>();
      built = gallery->Build(window, bundle, page);
      error = gallery->Error();
    }
    // A failed build does not end the run. On screen the window still opens, and a form or control
    // page is still saved as far as it was built; only a main window page is not. The exit status
    // is 1 in each case.
    if (!built) {
      std::fprintf(stderr, "zemra-gallery: %s\n", error.c_str());
      status = 1;
    }
    window->gallery = gallery.get();
    window->form = form.get();
    window->page = mainPage.get();
    window->Show();
    window->Activate();
    if (gallery) gallery->DrawAll();
    if (!save.empty() && mainPage && !built) {
      // Nothing to save: the error says why.
    } else if (!save.empty()) {
      // The timer runs only on screen, so a page to be saved gets one tick by hand, which also
      // flushes what its layers drew.
      if (mainPage) mainPage->Idle(kTickMs);
      // Cleared so that the message below can tell a failed write, which leaves a code in errno,
      // from a picture that could not be encoded, which leaves 0. Without this an older error
      // could be named as the cause.
      errno = 0;
      // A main window page takes no zoom. When neither mainPage nor gallery is set, form is, so
      // the last branch has an object to call.
      const bool saved = mainPage ? mainPage->SavePNG(save)
                         : gallery ? gallery->SavePNG(save, zoom) : form->SavePNG(save, zoom);
      if (!saved) {
        std::fprintf(stderr, "zemra-gallery: cannot write %s: %s\n", compat::QuotedPath(save).c_str(),
                     errno ? compat::OutputFailure(errno).c_str() : "the picture could not be encoded");
        status = 1;
      }
    } else if (onScreen) {
      // Started only once the gallery is built and its pointer is set, and stopped before the
      // pointers are cleared. Closing the window ends the loop but does not destroy it.
      window->SetTimer(kTickMs);
      while (!window->closed) compat::PumpEventsUntil([&] { return window->closed; }, 200);
      window->KillTimer();
    }
    // Cleared before the objects go, so that OnTimer cannot reach a deleted gallery.
    window->gallery = nullptr;
    window->form = nullptr;
    window->page = nullptr;
    mainPage.reset();
    gallery.reset();  // its controls and layer go before the window
    form.reset();
    window->Destroy();  // deletes it
  }
  // Taken down in the reverse of the order they were set up, after the window that used them is
  // gone.
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
  return status;
}
