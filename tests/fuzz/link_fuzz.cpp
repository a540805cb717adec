// The instrument's side of the wire on arbitrary bytes: they leave the simulated instrument's port on the
// virtual MIDI system and pass the port's byte parser, the link's reassembly, classification and receive
// dispatch into the synth model's handlers (dumps, parameter changes, modes, notices, sample names). The
// model connects once; each input goes out whole and is waited for at the port.
#include <cstdlib>
#include <memory>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/EventLoop.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"

namespace {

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
    model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
    if (!model->Connect(false, false)) std::abort();
  }
  zemra::sim::SimInstrument sim{zemra::sim::SimInstrument::Options{.seed = 7, .globalChannel = 0, .portName = ""}};
  std::unique_ptr<Q52230::CRemoteSynthImpl> model;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* world = new Connected;
  if (size == 0) return 0;
  compat::midi::VirtualDeviceSend(world->sim.Device(), 0, data, size);
  if (!compat::midi::WaitEndpointIdle(world->sim.Source(), 60'000'000)) std::abort();
  compat::PumpPendingEvents();
  return 0;
}
