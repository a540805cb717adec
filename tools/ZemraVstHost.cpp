// Test host: loads a VST 2 plug-in, opens its editor in a window of its own (X11 when a display is there,
// else a headless window of the platform layer), drives idle at 60 Hz and one click in the middle, then
// closes.
// zemra-vsthost PLUGIN.so [FRAMES]
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"
#include "compat/x11/X11Display.h"
#include "tools/VstHost.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN.so [FRAMES]\n", argv[0]);
    return 2;
  }
  const int frames = argc > 2 ? std::atoi(argv[2]) : 120;
  VstHost host;
  if (!host.Load(argv[1])) {
    std::fprintf(stderr, "%s\n", host.Error().c_str());
    return 1;
  }
  int width = 0, height = 0;
  if (!host.EditorSize(&width, &height)) {
    std::fprintf(stderr, "the plug-in has no editor\n");
    return 1;
  }
  std::unique_ptr<compat::x11::Display> display = compat::x11::Display::Open();
  compat::x11::NativeWindow parent = 0;
  if (display) {
    parent = display->CreateTopLevel(50, 50, width, height, "zemra-vsthost");
    display->Show(parent);
    display->WaitMapped(parent, 2000);
  }
  WindowRef headless = nullptr;
  if (!display) {
    const Rect bounds{50, 50, static_cast<short>(50 + height), static_cast<short>(50 + width)};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &headless);
    ShowWindow(headless);
  }
  std::printf("editor %dx%d in %s\n", width, height, display ? "an X11 window" : "a headless window");
  void* handle = display ? reinterpret_cast<void*>(uintptr_t(parent)) : static_cast<void*>(headless);
  if (!host.OpenEditor(handle)) {
    std::fprintf(stderr, "the editor did not open\n");
    return 1;
  }
  for (int i = 0; i < frames; ++i) {
    host.Idle();
    if (i == frames / 2) host.Mouse(width / 2, height / 2);
    if (display) {
      compat::x11::InputEvent e;
      while (display->NextEvent(&e)) {
        if (e.kind == compat::x11::InputEvent::kClose) i = frames;
      }
    }
    // The editor's own timers run on the event loop.
    compat::PumpEventsFor(1000 / 60);
  }
  host.CloseEditor();
  host.Close();
  if (headless) DisposeWindow(headless);
  std::printf("%zu calls from the plug-in\n", host.Calls().size());
  return 0;
}
