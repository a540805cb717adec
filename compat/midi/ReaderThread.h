#pragma once
// A thread that waits on descriptors and calls `ready` whenever one of them can be read, until Stop. Nothing
// but the descriptors wakes it, and Stop ends and joins it at once, also while it waits: a plug-in's last
// instance leaves no reader behind. Internal to the MIDI system.
#include <poll.h>

#include <functional>
#include <thread>
#include <vector>

namespace compat::midi {

class ReaderThread {
 public:
  // `fds` with the events to wait for; `ready` runs on the thread and reads until nothing is left.
  ReaderThread(std::vector<pollfd> fds, std::function<void()> ready);
  ~ReaderThread() { Stop(); }
  ReaderThread(const ReaderThread&) = delete;
  ReaderThread& operator=(const ReaderThread&) = delete;

  // False when the thread could not start.
  bool Running() const { return thread.joinable(); }
  void Stop();

 private:
  void Run();

  std::vector<pollfd> fds;  // the last one is the stop signal
  std::function<void()> ready;
  int stopFd = -1;
  std::thread thread;
};

}  // namespace compat::midi
