// Test host: loads a VST 2 plug-in and opens its editor in a window of its own: an X window when a display
// is there (the platform layer then shows itself on it too), else a headless window of the platform
// layer. It drives idle at 60 Hz, asks the editor to draw whenever its window is exposed, and closes
// after FRAMES frames. With FRAMES 0 it runs until the window is closed and, as it names itself to the
// plug-in (whose editor then runs its own idle timer), idles at 60 Hz only for a second after its window's
// last event and every half second otherwise. With --unload it loads, shows and unloads the plug-in again and
// again, as hosts that unload plug-ins do, and checks that nothing of it stays.
#include <dirent.h>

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
    "usage: zemra-vsthost PLUGIN.so [FRAMES] [--unload CYCLES [--second]] [--help]\n"
    "  opens the plug-in's editor in a window (X11 when DISPLAY is set, else headless), drives its idle at\n"
    "  60 Hz and redraws it on every expose; closes after FRAMES frames (default 120), or with FRAMES 0\n"
    "  when the window is closed (idling at 60 Hz then only for a second after the window's last event)\n"
    "  --unload CYCLES: CYCLES times loads the plug-in, shows its editor for FRAMES frames (0: none), closes it\n"
    "      with the editor open and unloads it (dlclose); --second also adds a second instance each time,\n"
    "      which must be the stand-in (it takes no chunk), and removes it. Then makes an X error on its own\n"
    "      connection (with a display), and says\n"
    "      whether its threads and open descriptors are back to what they were: status 1 when not\n";

// The entries of a /proc folder of this process: its threads or its open descriptors.
size_t Count(const char* folder) {
  size_t n = 0;
  if (DIR* d = opendir(folder)) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// One host run of the plug-in's editor in `handle`: `frames` frames of idle, events and draws, or until the
// window is closed with 0 and `untilClosed`.
void Run(VstHost& host, compat::x11::Display* display, long frames, bool untilClosed, int width, int height) {
  host.Draw();
  constexpr uint64_t kFrame = 1000000 / 60, kBusyAfterEvent = 1000000, kRest = 500000;
  uint64_t lastEvent = compat::NowMicros();
  for (long i = 0; (untilClosed && frames == 0) || i < frames; ++i) {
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
}

// The host's window for the editor: an X window on its own connection when there is a display, else a
// headless one. Its handle is what the plug-in's editor opens in.
struct HostWindow {
  HostWindow(int width, int height) : display(compat::x11::Display::Open()) {
    if (display) {
      parent = display->CreateTopLevel(50, 50, width, height, "zemra-vsthost");
      display->Show(parent);
      display->WaitMapped(parent, 2000);
      return;
    }
    const Rect bounds{50, 50, static_cast<short>(50 + height), static_cast<short>(50 + width)};
    CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &headless);
    ShowWindow(headless);
  }
  ~HostWindow() {
    if (headless) DisposeWindow(headless);
  }
  void* Handle() const { return display ? reinterpret_cast<void*>(uintptr_t(parent)) : static_cast<void*>(headless); }

  std::unique_ptr<compat::x11::Display> display;
  compat::x11::NativeWindow parent = 0;
  WindowRef headless = nullptr;
};

// --unload: the plug-in loaded, shown, closed with its editor open and unloaded `cycles` times.
int UnloadCycles(const char* plugin, long frames, long cycles, bool second) {
  HostWindow window(1000, 700);
  const size_t threads = Count("/proc/self/task"), descriptors = Count("/proc/self/fd");
  for (long c = 0; c < cycles; ++c) {
    VstHost host;
    host.SetUnloadOnClose(true);
    host.SetProduct("zemra-vsthost", 1);
    if (!host.Load(plugin)) {
      std::fprintf(stderr, "zemra-vsthost: cycle %ld: %s\n", c, host.Error().c_str());
      return 1;
    }
    int width = 0, height = 0;
    if (!host.EditorSize(&width, &height) || !host.OpenEditor(window.Handle())) {
      std::fprintf(stderr, "zemra-vsthost: cycle %ld: the editor did not open\n", c);
      return 1;
    }
    Run(host, window.display.get(), frames, false, width, height);
    if (second) {
      VstHost other;
      other.SetUnloadOnClose(true);
      other.SetProduct("zemra-vsthost", 1);
      const std::string chunk = host.GetChunk(false);
      if (!other.Load(plugin) || other.SetChunk(chunk.data(), int32_t(chunk.size()), false) != 0) {
        std::fprintf(stderr, "zemra-vsthost: cycle %ld: a second instance was not the stand-in\n", c);
        return 1;
      }
      other.Close(false);
    }
    host.Close(false);
  }
  // A request on a window that does not exist: the server's error goes to the handler installed now, which
  // must be ours again, not one in code that is gone.
  if (window.display) {
    window.display->Geometry(0x1FFFFF, nullptr, nullptr, nullptr, nullptr);
    window.display->Sync();
  }
  const size_t threadsAfter = Count("/proc/self/task"), descriptorsAfter = Count("/proc/self/fd");
  std::printf("%ld cycles: threads %zu -> %zu, descriptors %zu -> %zu\n", cycles, threads, threadsAfter, descriptors,
              descriptorsAfter);
  return threadsAfter == threads && descriptorsAfter == descriptors ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  using zemra::tools::RefuseArgument;
  const char* plugin = nullptr;
  long frames = 120;
  long cycles = 0;
  bool second = false;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    if (a == "--unload") {
      cycles = zemra::tools::ParseNumber(
          "zemra-vsthost", "--unload", zemra::tools::OptionValue("zemra-vsthost", argc, argv, i, "a number", kUsage), 1,
          100000, kUsage);
      continue;
    }
    if (a == "--second") {
      second = true;
      continue;
    }
    // A plug-in path that starts with a dash can be given as ./-name.
    if (a.size() > 1 && a[0] == '-') zemra::tools::RefuseUnknownOption("zemra-vsthost", a, kUsage);
    if (positional == 0) plugin = argv[i];
    else if (positional == 1) frames = zemra::tools::ParseNumber("zemra-vsthost", "FRAMES", argv[i], 0, 100000000, kUsage);
    else RefuseArgument("zemra-vsthost", "unexpected argument " + compat::QuotedPath(a), kUsage);
    ++positional;
  }
  if (!plugin) RefuseArgument("zemra-vsthost", "no plug-in given", kUsage);
  if (second && cycles == 0) RefuseArgument("zemra-vsthost", "--second goes with --unload", kUsage);
  // The host's own toolbox calls show on the display too.
  compat::x11::InstallBackendForEnvironment();
  if (cycles > 0) return UnloadCycles(plugin, frames, cycles, second);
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
  HostWindow window(width, height);
  compat::x11::Display* display = window.display.get();
  void* handle = window.Handle();
  if (!host.OpenEditor(handle)) {
    std::fprintf(stderr, "zemra-vsthost: the editor of %s did not open\n", compat::QuotedPath(plugin).c_str());
    return 1;
  }
  if (display)
    std::printf("editor %dx%d in X window 0x%lx\n", width, height, window.parent);
  else
    std::printf("editor %dx%d in a headless window\n", width, height);
  std::fflush(stdout);
  Run(host, display, frames, true, width, height);
  host.CloseEditor();
  host.Close();
  std::printf("%zu calls from the plug-in\n", host.Calls().size());
  return 0;
}
