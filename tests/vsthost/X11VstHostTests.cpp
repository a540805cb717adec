// The test host as a program on a private X server: it opens a framework editor (a plug-in fixture) in
// its window, and what the server shows is what the editor drew, after open, after a click and after the
// host's window was covered and uncovered.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/x11/X11Display.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/vsthost/HostProcess.h"
#include "tests/vsthost/plugin/EditorPluginLook.h"

namespace {

using testsupport::HostProcess;

using compat::x11::Display;
using compat::x11::NativeWindow;
namespace look = editorplugin;

// Polls until `done` holds, at most `virtualMs` of the test clock.
template <class Done>
bool WaitUntil(Done done, uint64_t virtualMs = 200000) {
  const uint64_t end = compat::NowMicros() + virtualMs * 1000;
  while (!done()) {
    if (compat::NowMicros() >= end) return false;
    compat::SleepMicros(20000);
  }
  return true;
}

// The first point where the editor's window differs from what the editor draws; empty when none does.
std::string Mismatch(Display& d, NativeWindow editor, bool on) {
  std::vector<uint32_t> shown;
  if (!d.ReadPixels(editor, 0, 0, look::kWidth, look::kHeight, &shown)) return "no pixels";
  for (int y = 0; y < look::kHeight; ++y)
    for (int x = 0; x < look::kWidth; ++x)
      if (shown[size_t(y * look::kWidth + x)] != look::Expected(x, y, on)) {
        char text[80];
        std::snprintf(text, sizeof text, "at %d,%d: 0x%06X", x, y, shown[size_t(y * look::kWidth + x)]);
        return text;
      }
  return {};
}

TEST(VstHostOnX11, TheEditorsWindowIsAChildOfTheHostsAndShowsWhatTheEditorDraws) {
  ZEMRA_REQUIRE_XVFB();
  const std::string name = testsupport::XvfbServer::Instance().Display();
  std::unique_ptr<Display> d = Display::Open(name.c_str());
  ASSERT_TRUE(d);
  HostProcess host(ZEMRA_VSTHOST, name, {ZEMRA_EDITOR_PLUGIN, "0"});
  unsigned long parent = 0;
  const std::string first = host.Line();
  ASSERT_EQ(std::sscanf(first.c_str(), "editor 200x120 in X window 0x%lx", &parent), 1) << first;

  std::vector<NativeWindow> children;
  ASSERT_TRUE(WaitUntil([&] { return (children = d->Children(parent)).size() == 1; })) << "the editor's window";
  const NativeWindow editor = children[0];
  ASSERT_TRUE(d->WaitMapped(editor, 5000));
  EXPECT_TRUE(WaitUntil([&] { return Mismatch(*d, editor, false).empty(); })) << Mismatch(*d, editor, false);

  // A click on the switch reaches the editor through its own window and turns it on.
  int x = 0, y = 0;
  ASSERT_TRUE(d->Geometry(editor, &x, &y, nullptr, nullptr));
  d->FakeMotion(x + look::kSwitchX + 10, y + look::kSwitchY + 10);
  d->FakeButton(1, true);
  d->FakeButton(1, false);
  EXPECT_TRUE(WaitUntil([&] { return Mismatch(*d, editor, true).empty(); })) << Mismatch(*d, editor, true);

  // Covered by another window and uncovered again, it is drawn anew.
  const int cw = look::kWidth + 20, ch = look::kHeight + 20;
  const NativeWindow cover = d->CreateTopLevel(x - 10, y - 10, cw, ch, "cover");
  d->Show(cover);
  ASSERT_TRUE(d->WaitMapped(cover, 5000));
  const std::vector<uint32_t> grey(size_t(cw * ch), 0xFF808080);
  d->Blit(cover, grey.data(), cw, ch, size_t(cw) * 4, 0, 0, cw, ch);
  d->Sync();
  EXPECT_FALSE(Mismatch(*d, editor, true).empty()) << "the cover hides the editor";
  d->Destroy(cover);
  d->Sync();
  EXPECT_TRUE(WaitUntil([&] { return Mismatch(*d, editor, true).empty(); })) << Mismatch(*d, editor, true);
  EXPECT_TRUE(host.Running());
}

// Sleeps that ended for the process's main thread so far (its voluntary context switches).
long MainThreadWakes(pid_t pid) {
  long wakes = -1;
  if (FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f))
      if (std::sscanf(line, "voluntary_ctxt_switches: %ld", &wakes) == 1) break;
    std::fclose(f);
  }
  return wakes;
}

// Run until its window is closed and left alone, the host stops idling at 60 Hz: a second after its window's
// last event its loop wakes twice a second.
TEST(VstHostOnX11, LeftAloneItsLoopRests) {
  ZEMRA_REQUIRE_XVFB();
  const std::string name = testsupport::XvfbServer::Instance().Display();
  HostProcess host(ZEMRA_VSTHOST, name, {ZEMRA_EDITOR_PLUGIN, "0"});
  ASSERT_NE(host.Line().find("editor 200x120 in X window"), std::string::npos);
  // Two real seconds at a time (60 Hz would be 120 wake-ups), until one is quiet or the limit passes: a
  // loaded machine only makes this slower.
  long fewest = -1;
  for (int window = 0; window < 15 && (fewest < 0 || fewest > 20); ++window) {
    const long before = MainThreadWakes(host.Pid());
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long wakes = MainThreadWakes(host.Pid()) - before;
    if (fewest < 0 || wakes < fewest) fewest = wakes;
  }
  EXPECT_LE(fewest, 20);
  EXPECT_TRUE(host.Running());
}

TEST(VstHostProgram, HelpPrintsTheUsage) {
  HostProcess host(ZEMRA_VSTHOST, "", {"--help"});
  EXPECT_NE(host.Line().find("usage: "), std::string::npos);
}

}  // namespace
