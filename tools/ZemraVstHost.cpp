// Test host: loads a VST 2 plug-in and opens its editor in a window of its own: an X window when a display
// is there (the platform layer then shows itself on it too), else a headless window of the platform
// layer. It drives idle at 60 Hz, asks the editor to draw whenever its window is exposed, and closes
// after FRAMES frames. With FRAMES 0 it runs until the window is closed and, as it names itself to the
// plug-in (whose editor then runs its own idle timer), idles at 60 Hz only for a second after its window's
// last event and every half second otherwise.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "compat/Clock.h"
#include "compat/OutputFile.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/MacWindows.h"
#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Display.h"
#include "framework/ToolArgs.h"
#include "tools/VstHost.h"

namespace {

const char kUsage[] =
    "usage: zemra-vsthost PLUGIN.so [FRAMES] [--help]\n"
    "  opens the plug-in's editor in a window (X11 when DISPLAY is set, else headless), drives its idle at\n"
    "  60 Hz and redraws it on every expose; closes after FRAMES frames (default 120), or with FRAMES 0\n"
    "  when the window is closed (idling at 60 Hz then only for a second after the window's last event)\n";

}  // namespace

int main(int argc, char** argv) {
  using zemra::tools::RefuseArgument;
  const char* plugin = nullptr;
  long frames = 120;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    // A plug-in path that starts with a dash can be given as ./-name.
    if (a.size() > 1 && a[0] == '-') RefuseArgument("zemra-vsthost", "unknown option '" + a + "'", kUsage);
    if (positional == 0) plugin = argv[i];
    else if (positional == 1) frames = zemra::tools::ParseNumber("zemra-vsthost", "FRAMES", argv[i], 0, 100000000, kUsage);
    else RefuseArgument("zemra-vsthost", "unexpected argument '" + a + "'", kUsage);
    ++positional;
  }
  if (!plugin) RefuseArgument("zemra-vsthost", "no plug-in given", kUsage);
  // The host's own toolbox calls show on the display too.
  compat::x11::InstallBackendForEnvironment();
  VstHost host;
  // A host that names itself: the plug-in's editor then runs its own idle timer, which rests while nothing
  // changes, rather than doing its whole idle at every one of our frames.
  host.SetProduct("zemra-vsthost", 1);
  if (!host.Load(plugin)) {
    std::fprintf(stderr, "zemra-vsthost: %s\n", host.Error().c_str());
    return 1;
  }
  int width = 0, height = 0;
  if (!host.EditorSize(&width, &height)) {
    std::fprintf(stderr, "zemra-vsthost: the plug-in %s has no editor to show\n", compat::QuotedPath(plugin).c_str());
    return 1;
  }
  // The parent is a plain X window of the host's own connection, as hosts make it; its XID is the handle.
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
  void* handle = display ? reinterpret_cast<void*>(uintptr_t(parent)) : static_cast<void*>(headless);
  if (!host.OpenEditor(handle)) {
    std::fprintf(stderr, "zemra-vsthost: the editor of %s did not open\n", compat::QuotedPath(plugin).c_str());
    return 1;
  }
  if (display)
    std::printf("editor %dx%d in X window 0x%lx\n", width, height, parent);
  else
    std::printf("editor %dx%d in a headless window\n", width, height);
  std::fflush(stdout);
  host.Draw();
  constexpr uint64_t kFrame = 1000000 / 60, kBusyAfterEvent = 1000000, kRest = 500000;
  uint64_t lastEvent = compat::NowMicros();
  for (long i = 0; frames == 0 || i < frames; ++i) {
    host.Idle();
    if (!display && i == frames / 2) host.Mouse(width / 2, height / 2);
    if (display) {
      bool exposed = false, closed = false;
      compat::x11::InputEvent e;
      while (display->NextEvent(&e)) {
        exposed |= e.kind == compat::x11::InputEvent::kExpose;
        closed |= e.kind == compat::x11::InputEvent::kClose;
        lastEvent = compat::NowMicros();
      }
      if (closed) break;
      if (exposed) host.Draw();
      const bool resting = frames == 0 && compat::NowMicros() - lastEvent > kBusyAfterEvent;
      display->WaitForEvent(int64_t(compat::RealMicros(resting ? kRest : kFrame)));
    }
    // The host's own timers run on its event loop.
    compat::PumpEventsFor(display ? 0 : 1000 / 60);
  }
  host.CloseEditor();
  host.Close();
  if (headless) DisposeWindow(headless);
  std::printf("%zu calls from the plug-in\n", host.Calls().size());
  return 0;
}
