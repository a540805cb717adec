// Linked into the plug-in's shared object only: the plug-in's own copy of the virtual MIDI system gets
// the simulated instrument when ZEMRA_SIMULATOR=1, so a host process (the standalone editor, the test
// host) can run the plug-in against it. A test in such a host cannot reach that copy: with
// ZEMRA_SIMULATOR_LOG naming a file, the instrument writes there every channel message, dump request and
// dump it hears, one line each: the plug-in's clock in microseconds, the time the sender stamped it to go out
// (same clock; 0 when unstamped), then the bytes in hexadecimal; of a dump request or a dump only "f0", its
// function and kind. A host's call that waited for the plug-in's thread asleep or in a modal loop writes
// "call waited", the sleeps' scaled microseconds and 1 when a modal loop held it back, else 0. With
// ZEMRA_SIMULATOR_MEMORY naming a file, the instrument's memory image is written there as it goes away (the
// plug-in's last instance closed): what a host's session left it holding.
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "framework/MessageThread.h"
#include "remote/SysExProtocol.h"
#include "sim/SimInstrument.h"

namespace {
constexpr uint64_t kTimeoutRealMinimumMicros = 30000000;
std::mutex lock;
FILE* file = nullptr;
std::string path;
zemra::sim::SimInstrument* registered = nullptr;  // the plug-in's thread's own

void WriteMemory() {
  const char* memory = std::getenv("ZEMRA_SIMULATOR_MEMORY");
  if (!registered || !memory || !*memory) return;
  const std::vector<uint8_t> image = registered->ImageCopy();
  if (FILE* out = std::fopen(memory, "wb")) {
    std::fwrite(image.data(), 1, image.size(), out);
    std::fclose(out);
  }
}
}  // namespace

void RegisterPluginSimulator() {
  zemra::sim::SimInstrument* instrument = zemra::sim::RegisterSimulatorFromEnvironment();
  registered = instrument;
  // The simulated instrument answers every request: a time-out can only be a machine too busy to run its
  // threads, and on a loaded one the search for it then found nothing at all. Each lasts half a minute at least.
  if (instrument) compat::SetTimeoutRealMinimum(kTimeoutRealMinimumMicros);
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
    if (message.empty() || message[0] < 0x80) return;
    // Of the system-exclusive messages, dump requests and dumps as "f0", function and kind: whether the
    // editor received the memory or sent it.
    const bool sysex = message[0] == 0xF0;
    const bool dump = sysex && message.size() > 7 &&
                      (message[6] == Q52230::SysEx::kFnDumpRequest || message[6] == Q52230::SysEx::kFnDump);
    if (message[0] >= 0xF0 && !dump) return;
    std::lock_guard<std::mutex> hold(lock);
    if (!file) return;
    std::fprintf(file, "%llu %llu", static_cast<unsigned long long>(compat::NowMicros()),
                 static_cast<unsigned long long>(compat::midi::DeliveredPacketStamp() / 1000));
    if (dump) std::fprintf(file, " f0 %02x %02x", message[6], message[7]);
    else
      for (uint8_t b : message) std::fprintf(file, " %02x", b);
    std::fputc('\n', file);
    std::fflush(file);
  });
  zemra::message_thread::SetCallWaitObserver([](uint64_t sleptMicros, bool heldBack) {
    std::lock_guard<std::mutex> hold(lock);
    if (!file) return;
    std::fprintf(file, "%llu 0 call waited %llu %d\n", static_cast<unsigned long long>(compat::NowMicros()),
                 static_cast<unsigned long long>(sleptMicros), heldBack ? 1 : 0);
    std::fflush(file);
  });
}

void UnregisterPluginSimulator() {
  WriteMemory();
  registered = nullptr;
  zemra::sim::UnregisterSimulator();
  compat::SetTimeoutRealMinimum(0);
  std::lock_guard<std::mutex> guard(lock);
  if (file) std::fclose(file);
  file = nullptr;
  path.clear();
}
