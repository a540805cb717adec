// The link's own CPU time for a received dump: reassembly of the pieces the MIDI input hands over,
// classification, early recognition and unpacking as the bytes arrive. Baseline: unpacking the same
// bytes in one call, measured in the same run.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

#include "remote/RemoteMIDIImpl.h"
#include "remote/SysExPack.h"
#include "remote/SysExProtocol.h"

namespace {

using namespace Q52230;

// The port hands a long message on in pieces of just over 4096 bytes.
constexpr size_t kPiece = 4097;

const std::vector<uint8_t>& DumpMessage() {
  static const std::vector<uint8_t> message = [] {
    std::vector<uint8_t> body(SysEx::kDrumKitBank0Size);
    for (size_t i = 0; i < body.size(); ++i) body[i] = uint8_t(i * 131 + (i >> 9));
    return SysEx::DumpMessage(SysEx::DumpHead(0, SysEx::kDumpDrumKitBank, {SysEx::kKitCodeBank0, 0, 0}),
                              body.data(), body.size());
  }();
  return message;
}

double ThreadSeconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double UnpackSeconds(const std::vector<uint8_t>& message, int rounds) {
  std::vector<uint8_t> out(SysEx::kDrumKitBank0Size);
  const double start = ThreadSeconds();
  for (int i = 0; i < rounds; ++i) {
    benchmark::DoNotOptimize(SysEx::Unpack7(message.data() + 12, message.size() - 13, out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  return (ThreadSeconds() - start) / rounds;
}

void BM_UnpackDump(benchmark::State& state) {
  const auto& message = DumpMessage();
  std::vector<uint8_t> out(SysEx::kDrumKitBank0Size);
  for (auto _ : state) {
    benchmark::DoNotOptimize(SysEx::Unpack7(message.data() + 12, message.size() - 13, out.data(), out.size()));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * message.size()));
}

void BM_LinkReceiveDump(benchmark::State& state) {
  const auto& message = DumpMessage();
  auto link = std::make_unique<CRemoteMIDIImpl>();
  // Not connected, the link has no input and takes the pieces handed to it with none, so the bytes go
  // straight through its receive path without a port in between.
  auto receive = [&] {
    for (size_t at = 0; at < message.size(); at += kPiece) {
      link->OnMIDILong(nullptr, 0, message.data() + at, unsigned(std::min(kPiece, message.size() - at)));
    }
  };
  receive();
  const double start = ThreadSeconds();
  for (auto _ : state) receive();
  const double perDump = (ThreadSeconds() - start) / double(state.iterations());
  const double unpack = UnpackSeconds(message, 50);
  state.SetBytesProcessed(int64_t(state.iterations() * message.size()));
  state.counters["cpu_ms_per_MB"] = perDump * 1e3 / (double(message.size()) / 1048576.0);
  state.counters["x_unpack"] = perDump / unpack;
}

BENCHMARK(BM_UnpackDump)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LinkReceiveDump)->Unit(benchmark::kMicrosecond);

}  // namespace
