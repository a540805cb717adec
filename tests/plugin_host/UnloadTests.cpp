// The built plug-in in a host that unloads it as some hosts do: dlclose after the last effClose, and load it
// again, many times in one process. Nothing of the plug-in may outlive the unload: no thread, no descriptor,
// no X error handler pointing into code that is gone, nothing on the heap for the leak check at the end.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "compat/x11/X11Display.h"
#include "tests/compat_x11/XvfbServer.h"
#include "tests/plugin_host/NoIdleHost.h"
#include "tests/vsthost/HostProcess.h"

namespace {

using pluginhost::NoIdleHost;
using pluginhost::ScopedEnvironment;

// The names in a /proc folder of this process.
std::vector<std::string> Entries(const char* folder) {
  std::vector<std::string> names;
  if (DIR* d = opendir(folder)) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Each thread's name or each descriptor's target, for a failure's message.
std::string Describe(const char* folder, bool threads) {
  std::string text;
  for (const std::string& name : Entries(folder)) {
    const std::string path = std::string(folder) + "/" + name;
    std::string what = "?";
    if (threads) {
      std::ifstream comm(path + "/comm");
      std::getline(comm, what);
    } else {
      char target[512] = {};
      const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
      if (n > 0) what.assign(target, size_t(n));
    }
    text += " " + name + ":" + what;
  }
  return text;
}

bool Mapped(const std::string& path) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(path) != std::string::npos) return true;
  return false;
}

// The process's threads and open descriptors at one moment.
struct Census {
  size_t threads = Entries("/proc/self/task").size();
  size_t descriptors = Entries("/proc/self/fd").size();
};

class UnloadingHost : public NoIdleHost {
 public:
  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "loading and unloading the plug-in again and again is checked in the other sanitizer build: "
                    "here each load takes seconds, and the last instance's end runs in the close-order tests";
#endif
    NoIdleHost::SetUp();
  }
  bool LoadUnloading(VstHost& h) {
    h.SetUnloadOnClose(true);
    return Load(h);
  }
  // The instrument's receive-all has begun: the connection turned its local control off for it.
  bool Receiving(std::streamoff since) {
    return testsupport::WaitFor([&] { return CountSince(since, " b0 7a 00") > 0; });
  }
  // The plug-in is gone from the process, and all it started with it.
  void ExpectBackTo(const Census& start) {
    const Census now;
    EXPECT_EQ(start.threads, now.threads) << "threads:" << Describe("/proc/self/task", true);
    EXPECT_EQ(start.descriptors, now.descriptors) << "descriptors:" << Describe("/proc/self/fd", false);
    EXPECT_FALSE(Mapped(ZEMRA_PLUGIN_SO)) << "the plug-in's code is still loaded";
  }
};

// The test host program's own unloading mode, in a process that checks itself: its threads and descriptors
// back where they were, an X error after the last unload survived (a handler left in unloaded code would end
// it with a signal), and the leak check at its end passed.
void ExpectTheTestHostEndsClean(const std::string& display, const std::vector<std::string>& args) {
  testsupport::HostProcess host(ZEMRA_VSTHOST, display, args);
  const std::string said = host.Line();
  unsigned long cycles = 0, threads[2] = {}, descriptors[2] = {};
  EXPECT_EQ(5, std::sscanf(said.c_str(), "%lu cycles: threads %lu -> %lu, descriptors %lu -> %lu", &cycles,
                           &threads[0], &threads[1], &descriptors[0], &descriptors[1]))
      << said;
  EXPECT_EQ(threads[0], threads[1]) << said;
  EXPECT_EQ(descriptors[0], descriptors[1]) << said;
  EXPECT_EQ(0, host.Wait()) << said;
}

TEST_F(UnloadingHost, TheTestHostProgramOnX11UnloadsTwentyTimesAndKeepsRunning) {
  ZEMRA_REQUIRE_XVFB();
  ExpectTheTestHostEndsClean(testsupport::XvfbServer::Instance().Display(),
                             {ZEMRA_PLUGIN_SO, "2", "--unload", "20"});
}

TEST_F(UnloadingHost, TheTestHostProgramUnloadsAfterASecondInstanceCameAndWent) {
  ExpectTheTestHostEndsClean("", {ZEMRA_PLUGIN_SO, "10", "--unload", "5", "--second"});
}

// Closes with the editor open as often as after closing it: a host may do either.
void OpenAndClose(VstHost& h, void* parent, bool editorFirst) {
  ASSERT_TRUE(h.OpenEditor(parent));
  h.Draw();
  h.Close(editorFirst);
}

// A few times in each state a host may close in; twenty times by the test host program below.
TEST_F(UnloadingHost, LoadedAndUnloadedAgainLeavesNothing) {
  const Census start;
  for (int i = 0; i < 6 && !HasFailure(); ++i) {
    SCOPED_TRACE(i);
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(LoadUnloading(h)) << h.Error();
    // Once connected, to close the editor before effClose; else at once, still connecting.
    if (i % 2 == 0) {
      ASSERT_TRUE(Connected(since)) << HeardSoFar();
    }
    OpenAndClose(h, &parentToken, i % 2 == 0);
    ExpectBackTo(start);
  }
}

// Each moment of the start-up transfer that once left the plug-in's threads running into the unload.
TEST_F(UnloadingHost, UnloadedDuringTheStartUpReceiveLeavesNothing) {
  struct Case {
    const char* name;
    // What the host does while the first instance receives, before it closes it.
    std::function<void(UnloadingHost&)> meanwhile;
  };
  const Case cases[] = {
      {"effClose", [](UnloadingHost&) {}},
      {"a second instance, the stand-in, added and removed",
       [](UnloadingHost& t) {
         VstHost second;
         ASSERT_TRUE(t.LoadUnloading(second)) << second.Error();
         EXPECT_EQ(0, second.Dispatch(effSetChunk, 0, 1, const_cast<char*>("x"))) << "one instance runs at a time";
         second.Close(false);
       }},
  };
  // The instrument's whole memory takes minutes at this rate: the receive still runs at the close, and the
  // instrument's link is still sending, in its thread's paced wait.
  const ScopedEnvironment rate("ZEMRA_SIMULATOR_RATE", "31250");
  const Census start;
  for (const Case& c : cases) {
    for (int i = 0; i < 3 && !HasFailure(); ++i) {
      SCOPED_TRACE(c.name + std::string(" ") + std::to_string(i));
      VstHost h;
      const std::streamoff since = LogEnd();
      ASSERT_TRUE(LoadUnloading(h)) << h.Error();
      ASSERT_TRUE(h.OpenEditor(&parentToken));
      ASSERT_TRUE(Receiving(since)) << HeardSoFar();
      c.meanwhile(*this);
      h.Close(false);
      ExpectBackTo(start);
    }
  }
}

// On a display: the editor's own X connection closes with the last instance, and the X error handler the
// host had is its again. An X error after the unload reaches the host's handler, not code that is gone.
TEST_F(UnloadingHost, OnX11TheHostsErrorHandlerOutlivesTheUnloads) {
  ZEMRA_REQUIRE_XVFB();
  const std::string name = testsupport::XvfbServer::Instance().Display();
  // The host's own connection (its copy of our X code installs a handler that passes over errors on it).
  std::unique_ptr<compat::x11::Display> display = compat::x11::Display::Open(name.c_str());
  ASSERT_TRUE(display);
  const compat::x11::NativeWindow parent = display->CreateTopLevel(0, 0, 400, 300, "unloading host");
  display->Show(parent);
  ASSERT_TRUE(display->WaitMapped(parent, 5000));
  // The plug-in takes the display as an application does: from the environment, outside a test run.
  const ScopedEnvironment onDisplay("DISPLAY", name.c_str());
  const char* test = std::getenv("ZEMRA_TEST");
  const std::string testValue = test ? test : "";
  unsetenv("ZEMRA_TEST");
  void* handle = reinterpret_cast<void*>(uintptr_t(parent));

  const Census start;
  for (int i = 0; i < 5 && !HasFailure(); ++i) {
    SCOPED_TRACE(i);
    VstHost h;
    ASSERT_TRUE(LoadUnloading(h)) << h.Error();
    OpenAndClose(h, handle, false);
    ExpectBackTo(start);
  }
  if (!testValue.empty()) setenv("ZEMRA_TEST", testValue.c_str(), 1);
  // A request on a window that does not exist: the server answers with an error, which Xlib hands to the
  // handler installed now.
  EXPECT_FALSE(display->Geometry(0x1FFFFF, nullptr, nullptr, nullptr, nullptr));
  display->Sync();
  EXPECT_TRUE(display->WaitMapped(parent, 5000)) << "the host's connection still works";
}

// The host may name the plug-in by any path to its file: the plug-in still finds its bundle, and in it the
// images its editor shows (each one it misses it says on the standard error).
TEST_F(UnloadingHost, FindsItsBundleWhateverPathTheHostNamesItBy) {
  const std::string so = ZEMRA_PLUGIN_SO;
  const std::string inBundle = "Zemra Plug-In Editor.vst/Contents/x86_64-linux/Zemra Plug-In Editor.so";
  const std::string vstFolder = so.substr(0, so.size() - inBundle.size() - 1);
  const std::string link = dir.path + "/zemra.so";
  ASSERT_EQ(0, symlink(so.c_str(), link.c_str()));
  struct Case {
    const char* name;
    std::string folder;  // the host's working folder
    std::string path;
  };
  const Case cases[] = {{"a path relative to the working folder", vstFolder, inBundle},
                        {"a symbolic link in another folder", dir.path, link}};
  char here[4096];
  ASSERT_TRUE(getcwd(here, sizeof here));
  const std::string errors = dir.path + "/stderr.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(0, chdir(c.folder.c_str()));
    // What the plug-in says on the standard error while it loads and shows its editor goes to a file.
    std::fflush(stderr);
    const int saved = dup(2);
    const int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(file, 2);
    close(file);
    bool shown = false;
    {
      VstHost h;
      h.SetUnloadOnClose(true);
      h.SetProduct("Plain Host", 1);
      shown = h.Load(c.path) && h.OpenEditor(&parentToken);
      if (shown) h.Draw();
      h.Close(false);
    }
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    ASSERT_EQ(0, chdir(here));
    std::ifstream in(errors);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(shown) << said.substr(0, 600);
    EXPECT_EQ(said.find("is missing"), std::string::npos) << said.substr(0, 600);
  }
}

}  // namespace
