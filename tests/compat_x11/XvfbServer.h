#pragma once
// A private X server for one test process: Xvfb picks a free display number itself (-displayfd), keeps
// running between clients (-noreset) and is stopped when the process ends. Tests that need it skip with the reason when it cannot start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace testsupport {

class XvfbServer {
 public:
  // The process-wide server; started on first use.
  static XvfbServer& Instance() {
    static XvfbServer server;
    return server;
  }
  bool Running() const { return !display_.empty(); }
  const std::string& Display() const { return display_; }
  const std::string& Error() const { return error_; }

 private:
  XvfbServer() { Start(); }
  ~XvfbServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }

  void Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
      error_ = "no pipe for Xvfb";
      return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps the write end under a fixed number, where -displayfd finds it.
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char arg0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-screen", a4[] = "0", a5[] = "1024x768x24",
         a6[] = "-nolisten", a7[] = "tcp", a8[] = "-noreset";
    char* argv[] = {arg0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
    int rc = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
      pid_ = -1;
      close(fds[0]);
      error_ = "Xvfb could not be started";
      return;
    }
    // Xvfb writes the display number once it accepts connections; the limit is generous, as a loaded machine
    // that starts it late must not skip the tests that need it.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 60000) > 0) {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      error_ = "Xvfb did not report a display within a minute";
      return;
    }
    display_ = ":" + number;
  }

  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace testsupport

#define ZEMRA_REQUIRE_XVFB()                                                     \
  do {                                                                           \
    if (!testsupport::XvfbServer::Instance().Running())                          \
      GTEST_SKIP() << "no X server: " << testsupport::XvfbServer::Instance().Error(); \
  } while (0)
