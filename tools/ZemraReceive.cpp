// Finds the instrument by search, receives its whole memory with a progress line, and says what came in
// and how long it took. Without --hardware the simulated instrument is switched on first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "compat/Clock.h"
#include "platform/MIDIPorts.h"
#include "framework/Trace.h"
#include "remote/IRemoteMIDI.h"
#include "remote/RemoteResult.h"
#include "remote/SysExProtocol.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

namespace {

using namespace Q52230;

// Bytes of the image the whole-memory steps fill, songs counted as if all existed.
constexpr uint64_t kPlannedBytes = uint64_t(SIZE_GLOBAL) + NUM_DRUMKITS * SIZE_DRUMKIT +
                                   NUM_ARPPATTERNS * SIZE_ARPPATTERN + NUM_PROGBANKS * SIZE_PROGBANK +
                                   NUM_COMBIBANKS * SIZE_COMBIBANK + NUM_SONGS * SIZE_SEQTIMBRE + SIZE_PROG +
                                   SIZE_COMBI + SIZE_SEQTIMBRE;

struct Options {
  bool hardware = false;
  bool din = false;
};

double Seconds(uint64_t since) { return double(compat::NowMicros() - since) / 1e6; }

class ProgressLine {
 public:
  // `planned` is the whole when known; empty songs make the whole smaller than planned up front.
  void Show(const std::string& what, uint64_t done, uint64_t since, uint64_t planned = kPlannedBytes) {
    std::lock_guard<std::mutex> hold(lock);
    const unsigned percent = planned ? unsigned(std::min<uint64_t>(done * 100 / planned, 100)) : 100;
    char bar[31];
    const unsigned filled = percent * 30 / 100;
    for (unsigned i = 0; i < 30; ++i) bar[i] = i < filled ? '#' : '.';
    bar[30] = 0;
    std::printf("\r[%s] %3u%%  %9llu bytes  %6.2f s  %-30.30s", bar, percent, (unsigned long long)done,
                Seconds(since), what.c_str());
    std::fflush(stdout);
  }

 private:
  std::mutex lock;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--hardware") == 0) {
      options.hardware = true;
    } else if (std::strcmp(argv[i], "--din") == 0) {
      options.din = true;
    } else if (std::strcmp(argv[i], "--trace") == 0) {
      g_enabletrace = 1;
    } else {
      std::fprintf(stderr,
                   "usage: %s [--hardware] [--din] [--trace]\n"
                   "  --hardware  search the MIDI ports only; do not switch on the simulated instrument\n"
                   "  --din       let the simulated instrument send at MIDI cable speed (3,125 bytes/s)\n"
                   "  --trace     print the link's debug trace\n",
                   argv[0]);
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) return 2;

  zemra::sim::SimInstrument* sim = nullptr;
  if (!options.hardware) {
    setenv("ZEMRA_SIMULATOR", "1", 1);
    sim = zemra::sim::RegisterSimulatorFromEnvironment();
    if (sim && options.din) {
      compat::midi::LinkShape din;
      din.bytesPerSecond = compat::midi::kDinBytesPerSecond;
      sim->SetLinkShape(din, din);
    }
    std::printf("Simulated instrument switched on%s.\n", options.din ? " (MIDI cable speed)" : "");
  }

  zemra::tools::ImageReceiver receiver;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  std::printf("Searching for the instrument...\n");
  const uint64_t searchStart = compat::NowMicros();
  if (!link->Connect(&receiver, true)) {
    std::printf("No instrument answered (%.1f s).\n", Seconds(searchStart));
    return 1;
  }
  MIDIDevKey in, out;
  DEVICEINQUIRYDATA identity;
  link->GetConnectionState(&out, &in, &identity, nullptr);
  const uint32_t version = SysEx::SystemVersion(identity);
  std::printf("Connected in %.1f s: out \"%s\", in \"%s\", global channel %d, system version %u.%u.%u\n",
              Seconds(searchStart), out.name.c_str(), in.name.c_str(), link->GetGlobalChannel() + 1,
              unsigned(version >> 16), unsigned((version >> 8) & 0xFF), unsigned(version & 0xFF));

  ProgressLine line;
  const uint64_t start = compat::NowMicros();
  receiver.SetListener([&](const std::string& what, uint32_t) { line.Show(what, receiver.BytesReceived(), start); });
  int32_t failure = 0;
  const char* failedStep = nullptr;
  for (const zemra::tools::ReceiveStep& step : zemra::tools::WholeMemorySteps()) {
    line.Show(step.what, receiver.BytesReceived(), start);
    const int32_t r = step.run(*link);
    if (r < 0) {
      failure = r;
      failedStep = step.what;
      break;
    }
  }
  const double seconds = Seconds(start);
  if (!failedStep) line.Show("done", receiver.BytesReceived(), start, receiver.BytesReceived());
  std::printf("\n");
  link->Disconnect();

  if (failedStep) std::printf("Stopped at %s: result 0x%08X.\n", failedStep, unsigned(failure));
  const uint64_t bytes = receiver.BytesReceived();
  std::printf("Received %u dumps, %llu bytes of memory, in %.2f s (%.0f KB/s).\n", receiver.DumpsReceived(),
              (unsigned long long)bytes, seconds, seconds > 0 ? double(bytes) / 1024.0 / seconds : 0.0);
  if (sim && !failedStep) {
    const std::vector<std::string> differ =
        receiver.Differences([&](size_t offset, size_t size) { return sim->Read(offset, size); });
    for (const std::string& area : differ) std::printf("  %s differ from the instrument's memory.\n", area.c_str());
    std::printf("%s\n", differ.empty() ? "Everything received matches the instrument's memory byte for byte."
                                        : "The received memory does not match the instrument's.");
    return differ.empty() ? 0 : 1;
  }
  return failedStep ? 1 : 0;
}
