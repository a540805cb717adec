// Linked into the plug-in's shared object only: the plug-in's own copy of the virtual MIDI system gets
// the simulated instrument when ZEMRA_SIMULATOR=1, so a host process (the standalone editor, the test
// host) can run the plug-in against it. A test in such a host cannot reach that copy: with
// ZEMRA_SIMULATOR_LOG naming a file, the instrument writes there every channel message it hears, one line
// each: the plug-in's clock in microseconds, the time the sender stamped it to go out (same clock; 0 when
// unstamped), then the bytes in hexadecimal.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "sim/SimInstrument.h"

namespace {
std::mutex lock;
FILE* file = nullptr;
std::string path;
}  // namespace

void RegisterPluginSimulator() {
  zemra::sim::SimInstrument* instrument = zemra::sim::RegisterSimulatorFromEnvironment();
  const char* log = std::getenv("ZEMRA_SIMULATOR_LOG");
  if (!instrument || !log || !*log) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    // The plug-in stays loaded in a test's process: a later test names a file of its own.
    if (file && path == log) return;
    if (file) std::fclose(file);
    path = log;
    file = std::fopen(log, "a");
    if (!file) return;
  }
  // Set outside the log's lock: the instrument calls the observer under its own lock, which then takes the log's.
  instrument->SetMessageObserver([](const std::vector<uint8_t>& message) {
    if (message.empty() || message[0] < 0x80 || message[0] >= 0xF0) return;
    std::lock_guard<std::mutex> hold(lock);
    if (!file) return;
    std::fprintf(file, "%llu %llu", static_cast<unsigned long long>(compat::NowMicros()),
                 static_cast<unsigned long long>(compat::midi::DeliveredPacketStamp() / 1000));
    for (uint8_t b : message) std::fprintf(file, " %02x", b);
    std::fputc('\n', file);
    std::fflush(file);
  });
}

void UnregisterPluginSimulator() {
  zemra::sim::UnregisterSimulator();
  std::lock_guard<std::mutex> guard(lock);
  if (file) std::fclose(file);
  file = nullptr;
  path.clear();
}
