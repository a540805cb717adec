// The instrument changes program and the editor follows: from the program change leaving the instrument's
// port until the shown page has taken the new sound (the link's receipt, the model's reinitialised sections,
// the events they post to the main thread, their dispatch, and the page's idle tick that resynchronises and
// redraws its controls). A burst of changes, as when the instrument's dial is turned fast, queues the
// events of all of them before the main thread gets to them.
//
// Baseline in the same run ("x_arrival"): the same bytes from a port of the virtual MIDI system to a bare
// input that parses them and wakes the waiting main thread, which is all it takes to learn of the change.
// Each figure also in the whole process's CPU time ("_cpu"), which other processes on the core do not
// move; "delivered" is the part until the main thread has been told of the new sound, before the page's
// idle tick.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "compat/midi/CoreMIDI.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumWindow.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/support/TempFolder.h"
#include "tools/PageGallery.h"

namespace {

using Q52230::IRemoteSynth;
using Q52230::SSoundIndex;

// Preferences and data of the benchmark's own, so that the user's options play no part; gone at exit.
void OwnFolders() {
  static bool done = false;
  if (done) return;
  const std::string& folder = testsupport::ProcessTempFolder("zemra-bench-events");
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  done = true;
}

// What the main thread was last told the current sound is.
class CurSoundSink : public Q52230::IRemoteSynthSink {
 public:
  int number = -1;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth*, const SSoundIndex& sound) override { number = sound.number; }
  void OnRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) override {}
  void OnRemoteSynthExtCtlStateChanged(IRemoteSynth*, const Q52230::SExtCtlState&) override {}
  void OnRemoteSynthMasterVolumeChanged(IRemoteSynth*, unsigned int) override {}
  void OnRemoteSynthModeChanged(IRemoteSynth*, int) override {}
  void OnRemoteSynthBankListChanged(IRemoteSynth*, Q52230::eMode, const SSoundIndex&) override {}
  void OnRemoteSynthAuditionStateChanged(IRemoteSynth*, bool) override {}
  void OnRemoteSynthProgramModeChanged(IRemoteSynth*, int) override {}
  void OnRemoteSynthBeginUIUtility(IRemoteSynth*) override {}
  void OnRemoteSynthEndUIUtility(IRemoteSynth*, bool) override {}
  void OnRemoteSynthSeqStateChanged(IRemoteSynth*, bool) override {}
};

// A port of its own on the virtual MIDI system and a bare input on it that takes program changes.
class BareArrival {
 public:
  BareArrival() {
    device = compat::midi::RegisterVirtualDevice({"Bench", "Bench", "Bench", {"Bench"}},
                                                 [](unsigned, const Byte*, size_t) {});
    CFStringRef name = CFStringCreateWithCString(nullptr, "bench", kCFStringEncodingUTF8);
    MIDIClientCreate(name, nullptr, nullptr, &client);
    MIDIInputPortCreate(client, name, &BareArrival::Read, this, &port);
    CFRelease(name);
    MIDIPortConnectSource(port, compat::midi::VirtualSource(device, 0), nullptr);
  }
  ~BareArrival() {
    MIDIPortDispose(port);
    MIDIClientDispose(client);
    compat::midi::UnregisterVirtualDevice(device);
  }

  // Sends the changes and waits until the last one has been parsed.
  void Run(const std::vector<Byte>& bytes, int last) {
    compat::midi::VirtualDeviceSend(device, 0, bytes.data(), bytes.size());
    std::unique_lock<std::mutex> hold(lock);
    arrived.wait(hold, [&] { return number == last; });
    number = -1;
  }

 private:
  static void Read(const MIDIPacketList* list, void* self, void*) {
    auto* me = static_cast<BareArrival*>(self);
    const MIDIPacket* p = &list->packet[0];
    int found = -1;
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
      for (uint16_t at = 0; at + 1 < p->length; ++at) {
        if ((p->data[at] & 0xF0) == 0xC0) found = p->data[at + 1];
      }
    }
    if (found < 0) return;
    std::lock_guard<std::mutex> hold(me->lock);
    me->number = found;
    me->arrived.notify_one();
  }

  MIDIDeviceRef device = 0;
  MIDIClientRef client = 0;
  MIDIPortRef port = 0;
  std::mutex lock;
  std::condition_variable arrived;
  int number = -1;
};

// Wall-clock time and the CPU time of the whole process (the MIDI threads' work included; time given to
// other processes excluded).
struct Stamp {
  Stamp() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    cpu = double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  double wall, cpu;
};

struct Totals {
  void Add(const Stamp& from, const Stamp& to) {
    wall += to.wall - from.wall;
    cpu += to.cpu - from.cpu;
  }
  double wall = 0, cpu = 0;
};

// Program changes on the global channel, numbers `first` .. `first + count - 1` (mod 128), in one send.
std::vector<Byte> ProgramChanges(int first, int count) {
  std::vector<Byte> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(0xC0);
    bytes.push_back(Byte((first + i) % 128));
  }
  return bytes;
}

void FollowProgramChanges(benchmark::State& state, const char* pageName) {
  OwnFolders();
  const int burst = int(state.range(0));
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  CLumDrag::Initialize();
  auto* window = new CLumWindow();
  char title[] = "bench";
  window->Create(title, 0, 0, PageGallery::kWidth, PageGallery::kHeight, 0, nullptr, nullptr, nullptr);
  window->Show();
  {
    PageGallery gallery;
    if (!gallery.Build(window, ZEMRA_BUNDLE_DIR, pageName)) {
      state.SkipWithError(gallery.Error().c_str());
    } else {
      Q52230::CRemoteSynthImpl* model = gallery.Model();
      CurSoundSink sink;
      model->AdviseSink(&sink);
      BareArrival bare;
      std::vector<Byte> bytes;
      int last = 0;
      uint64_t events = 0;
      // Each round starts past the last round's sound, so that every change is one.
      const auto prepare = [&](int round) {
        const int first = (round * burst) % 128;
        bytes = ProgramChanges(first, burst);
        last = (first + burst - 1) % 128;
      };
      {
        // Untimed: how many events one round leaves in the main queue.
        prepare(0);
        compat::midi::VirtualDeviceSend(gallery.Sim().Device(), 0, bytes.data(), bytes.size());
        compat::midi::WaitEndpointIdle(gallery.Sim().Source(), 1000000);
        events = GetNumEventsInQueue(GetMainEventQueue());
        compat::PumpEventsUntil([&] { return sink.number == last; }, 10000);
        gallery.Idle(16);
      }
      Totals delivered, followed, arrival;
      int round = 0;
      for (auto _ : state) {
        prepare(++round);
        const Stamp start;
        compat::midi::VirtualDeviceSend(gallery.Sim().Device(), 0, bytes.data(), bytes.size());
        if (!compat::PumpEventsUntil([&] { return sink.number == last; }, 10000)) {
          state.SkipWithError("the model did not take the program change");
          break;
        }
        const Stamp told;
        gallery.Idle(16);
        const Stamp shown;
        bare.Run(bytes, last);
        const Stamp parsed;
        delivered.Add(start, told);
        followed.Add(start, shown);
        arrival.Add(shown, parsed);
        state.SetIterationTime(shown.wall - start.wall);
      }
      const double n = double(state.iterations());
      state.counters["baseline_us"] = arrival.wall * 1e6 / n;
      state.counters["baseline_cpu_us"] = arrival.cpu * 1e6 / n;
      state.counters["cpu_us"] = followed.cpu * 1e6 / n;
      state.counters["x_arrival"] = followed.wall / arrival.wall;
      state.counters["x_arrival_cpu"] = followed.cpu / arrival.cpu;
      state.counters["delivered_us"] = delivered.wall * 1e6 / n;
      state.counters["delivered_x_arrival"] = delivered.wall / arrival.wall;
      state.counters["delivered_x_arrival_cpu"] = delivered.cpu / arrival.cpu;
      model->UnadviseSink(&sink);
      state.counters["burst"] = burst;
      state.counters["posted"] = double(events);
    }
  }
  window->Destroy();
  CLumDrag::Uninitialize();
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
}

void BM_ProgramPageFollowsProgramChange(benchmark::State& state) {
  FollowProgramChanges(state, "ProgPlayLayer");
}
void BM_CombiPageFollowsProgramChange(benchmark::State& state) {
  FollowProgramChanges(state, "CombiPlayLayer");
}
// A fixed number of rounds: the pages' hidden tabs keep every notification until they are shown, so what
// a round costs may depend on how many came before it.
void OneChange(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Iterations(400)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
void BurstOf16(benchmark::internal::Benchmark* b) {
  b->Arg(16)->Iterations(100)->UseManualTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_ProgramPageFollowsProgramChange)->Apply(OneChange);
BENCHMARK(BM_ProgramPageFollowsProgramChange)->Apply(BurstOf16);
BENCHMARK(BM_CombiPageFollowsProgramChange)->Apply(OneChange);
BENCHMARK(BM_CombiPageFollowsProgramChange)->Apply(BurstOf16);

}  // namespace
