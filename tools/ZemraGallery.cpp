// The controls' gallery: one of each editor control in a few states. With DISPLAY set it opens a window
// to play with them (values are taken back as they are proposed); --save writes the gallery as a PNG.
// zemra-gallery [--graphs | --factory | --form ID] [--save FILE.png] [--zoom N] [--bundle DIR]; --graphs shows the
// graphs' page, --factory one control of every style the control factory builds and the tab strips of the modes,
// --form a compiled-in page form built and bound to a synth model that is not connected.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compat/toolbox/EventLoop.h"
#include "compat/x11/X11Backend.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "tools/ControlGallery.h"
#include "tools/FormGallery.h"

namespace {

constexpr int kTickMs = 20;

class GalleryWindow : public CLumWindow {
 public:
  int OnClose() override {
    closed = true;
    return 1;
  }
  int OnTimer() override {
    if (gallery) gallery->Idle(kTickMs);
    if (form) form->Idle(kTickMs);
    return 1;
  }
  ControlGallery* gallery = nullptr;
  FormGallery* form = nullptr;
  bool closed = false;
};

}  // namespace

int main(int argc, char** argv) {
  std::string save, bundle = ZEMRA_BUNDLE_DIR;
  int zoom = 1, formId = -1;
  ControlGallery::Page page = ControlGallery::kControls;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--save") && i + 1 < argc) save = argv[++i];
    else if (!std::strcmp(argv[i], "--zoom") && i + 1 < argc) zoom = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--bundle") && i + 1 < argc) bundle = argv[++i];
    else if (!std::strcmp(argv[i], "--graphs")) page = ControlGallery::kGraphs;
    else if (!std::strcmp(argv[i], "--factory")) page = ControlGallery::kFactory;
    else if (!std::strcmp(argv[i], "--form") && i + 1 < argc) formId = int(std::strtol(argv[++i], nullptr, 0));
    else {
      std::fprintf(stderr, "usage: %s [--graphs | --factory | --form ID] [--save FILE.png] [--zoom N] [--bundle DIR]\n", argv[0]);
      return 2;
    }
  }
  const bool onScreen = save.empty() && compat::x11::InstallBackendForEnvironment();
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  int status = 0;
  {
    auto* window = new GalleryWindow;
    char title[] = "Zemra controls";
    const bool forms = formId >= 0;
    const int width = forms ? FormGallery::kWidth : ControlGallery::WidthOf(page);
    const int height = forms ? FormGallery::kHeight : ControlGallery::HeightOf(page);
    if (!window->Create(title, 60, 60, width, height, 0, nullptr, nullptr, nullptr)) {
      std::fprintf(stderr, "no window\n");
      return 1;
    }
    std::unique_ptr<ControlGallery> gallery;
    std::unique_ptr<FormGallery> form;
    bool built = false;
    std::string error;
    if (forms) {
      form = std::make_unique<FormGallery>();
      built = form->Build(window, bundle, formId);
      error = form->Error();
    } else {
      gallery = std::make_unique<ControlGallery>();
      built = gallery->Build(window, bundle, page);
      error = gallery->Error();
    }
    if (!built) {
      std::fprintf(stderr, "%s\n", error.c_str());
      status = 1;
    }
    window->gallery = gallery.get();
    window->form = form.get();
    window->Show();
    window->Activate();
    if (gallery) gallery->DrawAll();
    if (!save.empty()) {
      if (!(gallery ? gallery->SavePNG(save, zoom) : form->SavePNG(save, zoom))) {
        std::fprintf(stderr, "cannot write %s\n", save.c_str());
        status = 1;
      }
    } else if (onScreen) {
      window->SetTimer(kTickMs);
      while (!window->closed) compat::PumpEventsUntil([&] { return window->closed; }, 200);
      window->KillTimer();
    } else {
      std::fprintf(stderr, "no display: give --save FILE.png to write the gallery\n");
    }
    window->gallery = nullptr;
    window->form = nullptr;
    gallery.reset();  // its controls and layer go before the window
    form.reset();
    window->Destroy();  // deletes it
  }
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
  return status;
}
