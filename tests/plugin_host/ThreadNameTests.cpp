// Every thread the plug-in starts carries the name of its role: a host's crash report and a look at the
// process's threads tell the plug-in's apart, and each of its own from the others.
#include <dirent.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "tests/plugin_host/NoIdleHost.h"

namespace {

using pluginhost::NoIdleHost;

// The process's threads: id and name.
std::map<std::string, std::string> Threads() {
  std::map<std::string, std::string> threads;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
      std::getline(comm, threads[e->d_name]);
    }
    closedir(d);
  }
  return threads;
}

TEST_F(NoIdleHost, EveryThreadThePlugInStartsIsNamedForItsRole) {
#if defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "ThreadSanitizer starts a thread of its own with the first one, under the process's name";
#endif
  const std::map<std::string, std::string> before = Threads();
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(host.OpenEditor(&parentToken));
  ASSERT_TRUE(Connected(logStart)) << HeardSoFar();
  // A chunk codes the state's blocks on helper threads of their own.
  EXPECT_FALSE(host.GetChunk(false).empty());

  std::string unnamed, started;
  for (const auto& [id, name] : Threads()) {
    if (before.count(id)) continue;
    started += " " + name;
    if (name.rfind("zemra-", 0) != 0) unnamed += " " + id + ":" + name;
  }
  EXPECT_EQ(unnamed, "") << "threads the plug-in started without a name of their role; all it started:" << started;
  // A thread left unnamed takes its starter's name: each role must show under its own.
  for (const char* role : {"zemra-messages", "zemra-midi-strm", "zemra-midi-fwd", "zemra-archives", "zemra-link-send",
                           "zemra-notify", "zemra-midi-out", "zemra-panel-tmr"})
    EXPECT_NE(started.find(role), std::string::npos) << role << " is missing from:" << started;
}

}  // namespace
