// The instrument's side of the wire on arbitrary bytes: they leave the simulated instrument's port on the
// virtual MIDI system and pass the port's byte parser, the link's reassembly, classification and receive
// dispatch into the synth model's handlers (dumps, parameter changes, modes, notices, sample names). The
// model connects once; each input goes out whole and everything it set off ends before the next one.
#include <cstdlib>
#include <memory>
#include <sched.h>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/EventLoop.h"
#include "remote/RemoteMIDIImpl.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"

namespace {

// An undefined system common status: ends a message the input left open without delivering anything.
constexpr uint8_t kEndOpenMessage = 0xF5;

struct Connected {
  Connected() {
    // Preferences and data of this run only.
    static char dir[] = "/tmp/zemra-fuzz-link-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    setenv("XDG_CONFIG_HOME", dir, 1);
    setenv("XDG_DATA_HOME", dir, 1);
    compat::SetTimeScale(20);
    // Questions the bytes raise (a sample bank changed, ...) are answered as a user who cancels.
    compat::headless::SetUnscriptedModalHandler([](const std::string&) {});
    if (!sim.Register()) std::abort();
    link = new Q52230::CRemoteMIDIImpl;
    model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr, link);
    if (!model->Connect(false, false)) std::abort();
  }

  // Until the port has delivered everything, the instrument has answered what the model asked, the
  // notices are handled and the main thread has run every event posted meanwhile. A fault is then charged
  // to the input that caused it, not to the next one, and libFuzzer's leak check (a scan of the whole
  // heap after any input that ends with more allocations than it freed) runs only where something stayed.
  void Settle() {
    for (int round = 0; round < 100000; ++round) {
      // The source again after the destination: the instrument answers on it while it reads.
      if (!compat::midi::WaitEndpointIdle(sim.Source(), 60'000'000) ||
          !compat::midi::WaitEndpointIdle(sim.Destination(), 60'000'000) ||
          !compat::midi::WaitEndpointIdle(sim.Source(), 60'000'000))
        std::abort();
      if (!link->NoticesHandled()) {
        sched_yield();
        continue;
      }
      compat::PumpPendingEvents();
      if (GetNumEventsInQueue(GetMainEventQueue()) == 0 && link->NoticesHandled()) return;
    }
    std::abort();  // the link never came to rest
  }

  zemra::sim::SimInstrument sim{zemra::sim::SimInstrument::Options{.seed = 7, .globalChannel = 0, .portName = ""}};
  Q52230::CRemoteMIDIImpl* link = nullptr;  // the model's
  std::unique_ptr<Q52230::CRemoteSynthImpl> model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* world = new Connected;
  if (size == 0) return 0;
  // Each input stands alone: nothing it leaves unfinished runs on into the next.
  std::vector<uint8_t> bytes(data, data + size);
  bytes.push_back(kEndOpenMessage);
  compat::midi::VirtualDeviceSend(world->sim.Device(), 0, bytes.data(), bytes.size());
  world->Settle();
  return 0;
}
