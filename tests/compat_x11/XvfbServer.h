#pragma once
// A private X server for one test process: Xvfb picks a free display number itself (-displayfd), keeps
// running between clients (-noreset) and ends with the process, however that ends. Tests that need it skip
// with the reason when it cannot start.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
    char arg0[] = "Xvfb", a1[] = "-displayfd", a2[] = "3", a3[] = "-screen", a4[] = "0", a5[] = "1024x768x24",
         a6[] = "-nolisten", a7[] = "tcp", a8[] = "-noreset";
    char* argv[] = {arg0, a1, a2, a3, a4, a5, a6, a7, a8, nullptr};
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
      // The server ends with the test process however that ends (an abort, a time-out's kill): one left
      // behind would outlive every later run on the machine.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      // The child keeps the write end under a fixed number, where -displayfd finds it.
      if (fds[1] == 3 ? fcntl(3, F_SETFD, 0) < 0 : dup2(fds[1], 3) < 0) _exit(127);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, 2);
      execvp(arg0, argv);
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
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
