// The MIDI system's reader threads: woken only by what they read, and ended at once by Stop while they wait,
// so that a plug-in's last instance leaves none behind. The ALSA client's own reader where a sequencer exists.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "compat/midi/CoreMIDI.h"
#include "compat/midi/ReaderThread.h"
#include "compat/midi/VirtualMIDI.h"
#include "tests/support/Wait.h"

namespace {

size_t Threads() {
  size_t n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

TEST(ReaderThread, ReadsWhatArrivesAndStopsWhileItWaits) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  // A sanitizer's runtime may start a thread of its own at the process's first thread: that one first.
  std::thread([] {}).join();
  const size_t before = Threads();
  std::atomic<int> read{0};
  {
    compat::midi::ReaderThread reader({{fds[0], POLLIN, 0}}, [&] {
      char bytes[16];
      read += int(::read(fds[0], bytes, sizeof bytes));
    });
    ASSERT_TRUE(reader.Running());
    EXPECT_EQ(before + 1, Threads());
    ASSERT_EQ(3, write(fds[1], "abc", 3));
    EXPECT_TRUE(testsupport::WaitFor([&] { return read == 3; })) << read;
    // Waiting on an empty pipe, with no time-out: only Stop's signal ends the wait.
    reader.Stop();
    EXPECT_FALSE(reader.Running());
    EXPECT_EQ(before, Threads());
  }
  close(fds[0]);
  close(fds[1]);
}

TEST(MIDISystemAlsa, ClosingEndsTheReaderAndItsPortsThreadsAndAUseOpensItAgain) {
  struct stat st;
  if (stat("/dev/snd/seq", &st) != 0)
    GTEST_SKIP() << "no ALSA sequencer here (/dev/snd/seq is missing); the reader's stop is tested above";
  const size_t before = Threads();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    MIDIGetNumberOfSources();  // opens the sequencer client, again in the second round
    EXPECT_GT(Threads(), before) << "the sequencer's reader runs";
    compat::midi::CloseSystemPorts();
    EXPECT_EQ(before, Threads());
  }
}

}  // namespace
