/*
 * Runs a poll loop on its own thread, woken for shutdown through an eventfd kept as the last
 * watched descriptor.
 */
#include "compat/midi/ReaderThread.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "compat/Thread.h"

namespace compat::midi {

ReaderThread::ReaderThread(std::vector<pollfd> watch, std::function<void()> onReady)
    : fds(std::move(watch)), ready(std::move(onReady)), stopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (stopFd < 0) return;
  fds.push_back({stopFd, POLLIN, 0});
  // If the thread can't start, the descriptor is closed here, because Stop returns early when
  // there is nothing to join.
  try {
    thread = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    close(stopFd);
    stopFd = -1;
  }
}

void ReaderThread::Stop() {
  if (!thread.joinable()) return;
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(stopFd, &one, sizeof one);
  thread.join();
  close(stopFd);
  stopFd = -1;
}

void ReaderThread::Run() {
  NameThisThread("zemra-midi-read");
  for (;;) {
    for (pollfd& p : fds) p.revents = 0;
    const int n = poll(fds.data(), fds.size(), -1);
    if (n < 0 && errno != EINTR) return;
    if (n <= 0) continue;
    // The stop signal is checked before ready runs, so pending input can't delay the end.
    if (fds.back().revents) return;
    ready();
  }
}

}  // namespace compat::midi
