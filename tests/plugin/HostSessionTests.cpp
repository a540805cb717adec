// The orders real hosts reopen a saved session in, replayed against the simulated instrument: once the
// connection is over and every call the host queued has run, the instrument holds the saved state byte for
// byte and the 16 values read as saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "compat/toolbox/CarbonEvents.h"
#include "model/TimbreStdSection.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/plugin/HostSessionFixture.h"

namespace {

using plugintest::HostSessionTest;

struct Saved {
  std::string chunk;
  float values[16] = {};
  int program = 0;
  std::vector<uint8_t> memory;  // the instrument's
};

class HostOrders : public HostSessionTest {
 protected:
  // A session with the sound edited through all 16 values, saved as a host saves it.
  void Save(Saved& saved) {
    Start();
    ASSERT_TRUE(Settled());
    host.SetProgram(9);
    // The knobs anywhere on their scale, the effect switches on or off.
    for (int i = 0; i < 16; ++i) host.SetParameter(i, i < 8 ? float((i * 37 + 20) % 128) / 127.f : float(i % 2));
    ASSERT_TRUE(Quiet());
    for (int i = 0; i < 16; ++i) saved.values[i] = host.GetParameter(i);
    saved.program = host.GetProgram();
    saved.chunk = host.GetChunk(false);
    saved.memory = sim.ImageCopy();
    host.Close();
  }
  // Then another session moves everything elsewhere: another program, other values.
  void Move(const Saved& saved) {
    Start();
    ASSERT_TRUE(Settled());
    host.SetProgram((saved.program + 7) % 128);
    for (int i = 0; i < 16; ++i) host.SetParameter(i, 1.f - saved.values[i]);
    ASSERT_TRUE(Quiet());
    host.Close();
    ASSERT_NE(-1, DiffersAt(saved.memory));
  }
};

struct Order {
  const char* host;
  const char* product;
  int32_t version;
  // The host's calls, from the moment the plug-in is made.
  std::function<void(VstHost&, const Saved&)> calls;
};

void SetValues(VstHost& h, const Saved& s) {
  for (int i = 0; i < 16; ++i) h.SetParameter(i, s.values[i]);
}
void SetChunk(VstHost& h, const Saved& s) {
  ASSERT_EQ(1, h.SetChunk(s.chunk.data(), int32_t(s.chunk.size()), false));
}

TEST_F(HostOrders, AReopenedSessionEndsAsSavedInEveryHost) {
  const Order orders[] = {
      // Recorded (Ardour 7.3's session tool): effOpen, effMainsChanged, the program it read at the save
      // (<chunk program="N">), then the bank chunk; no values.
      {"Ardour 7's reopen", "Ardour", 7003,
       [](VstHost& h, const Saved& s) {
         h.SetProgram(s.program);
         SetChunk(h, s);
       }},
      // What its session file holds, in the order it lists it: the values, the chunk, the program.
      {"Ardour's session file in its order", "Ardour", 7003,
       [](VstHost& h, const Saved& s) {
         SetValues(h, s);
         SetChunk(h, s);
         h.SetProgram(s.program);
       }},
      // A program the host restores from elsewhere before the chunk: the chunk, given last, holds the state.
      {"another program, then the chunk", "Plain Host", 1,
       [](VstHost& h, const Saved& s) {
         h.SetProgram((s.program + 4) % 128);
         SetChunk(h, s);
       }},
      {"the project's vsthost", "Plain Host", 1, [](VstHost& h, const Saved& s) { SetChunk(h, s); }},
      // The Part's table: the program calls that follow a chunk in these hosts are no choice of the user's.
      {"Cubase VST 0x2008", "Cubase VST", 0x2008,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
         h.SetProgram((s.program + 2) % 128);
       }},
      {"Cubase VST 0x2007", "Cubase VST", 0x2007,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
       }},
      {"Live", "Live", 0,
       [](VstHost& h, const Saved& s) {
         SetChunk(h, s);
         h.SetProgram((s.program + 1) % 128);
         h.SetProgram((s.program + 2) % 128);
       }},
  };
  Saved saved;
  Save(saved);
  for (const Order& order : orders) {
    SCOPED_TRACE(order.host);
    Move(saved);
    Start(order.product, order.version);
    order.calls(host, saved);
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(-1, EndsAs(saved.memory)) << "the instrument's memory differs from the saved state";
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(saved.values[i], host.GetParameter(i)) << "value " << i;
    EXPECT_EQ(saved.program, host.GetProgram());
    host.Close();
  }
}

// A program call after the chunk is the host's own when it names another program, or comes after a value.
TEST_F(HostOrders, AProgramCallAfterAChunkIsTheHostsOwnUnlessItEchoesIt) {
  Saved saved;
  Save(saved);
  Start();
  ASSERT_TRUE(Settled());
  struct Case {
    const char* what;
    std::function<void()> calls;
    int program;
  } cases[] = {
      {"another program", [&] { host.SetProgram((saved.program + 3) % 128); }, (saved.program + 3) % 128},
      {"the chunk's program after a value",
       [&] {
         host.SetParameter(0, 0.f);
         host.SetProgram(saved.program);
       },
       saved.program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetChunk(host, saved);
    c.calls();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(c.program, host.GetProgram());
    // The stored program reloaded: its edits are gone.
    EXPECT_TRUE(testsupport::WaitFor([&] { return DiffersAt(saved.memory) != -1; }, kSettleMicros));
  }
}

// A host that gives its chunk once the connection has begun receiving: the receive stops, the restore goes out
// in its place, and the instrument ends with it, not with what the receive was still bringing.
TEST_F(HostOrders, AChunkGivenWhileTheConnectionReceivesGoesOutInItsPlace) {
  Saved saved;
  Save(saved);
  Move(saved);
  compat::midi::LinkShape slow;
  slow.bytesPerSecond = 1000000;
  sim.SetLinkShape(slow, slow);
  requests = 0;
  Start();
  ASSERT_TRUE(testsupport::WaitFor([&] { return requests.load() >= 2; }));
  ASSERT_EQ(zemra::plugin::SessionState::Receiving, State());
  SetChunk(host, saved);
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(-1, EndsAs(saved.memory)) << "the instrument's memory differs from the saved state";
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(saved.values[i], host.GetParameter(i)) << "value " << i;
}

// A timer of the plug-in's thread that holds it until the test lets it go: the host's calls meanwhile meet
// a loop that runs timers and queued jobs in an order of its own.
struct HeldTimer {
  std::promise<void> in;
  std::shared_future<void> go;
  static void Fire(EventLoopTimerRef, void* self) {
    auto* held = static_cast<HeldTimer*>(self);
    held->in.set_value();
    held->go.wait();
  }
};

class HostCallOrder : public HostSessionTest {};

TEST_F(HostCallOrder, AValueAfterAProgramChangeWinsWhileATimerHoldsTheThread) {
  namespace mt = zemra::message_thread;
  Start();
  ASSERT_TRUE(Quiet());
  const int program = (host.GetProgram() + 5) % 100;
  HeldTimer held;
  std::promise<void> go;
  held.go = go.get_future().share();
  EventLoopTimerRef timer = nullptr;
  mt::Call([&] { InstallEventLoopTimer(GetCurrentEventLoop(), 0, 0, &HeldTimer::Fire, &held, &timer); });
  held.in.get_future().wait();
  host.SetParameter(0, 40 / 127.f);
  host.SetProgram(program);
  host.SetParameter(0, 90 / 127.f);
  go.set_value();
  ASSERT_TRUE(Quiet());
  mt::Call([&] { RemoveEventLoopTimer(timer); });
  EXPECT_EQ(program, host.GetProgram());
  EXPECT_EQ("090", host.ParameterDisplay(0)) << "the value set after the program change was undone";
  // The value's controller may still be on its way through the link's queue once the plug-in is quiet; one
  // undone by the program change never comes.
  const uint8_t cc = uint8_t(Q52230::rtcknob::RTCKNOBTABLE_PAGEA_CC[0]);
  EXPECT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(cc) == 90; })) << sim.ControllerValue(cc);
}

// A restore the host gives while the user's receive-all runs: the receive stops, and nothing it still gets
// lands over the restored state, which is what the instrument ends with.
TEST_F(HostCallOrder, ARestoreDuringTheUsersReceiveEndsItAndTheInstrumentEndsWithTheRestore) {
  namespace mt = zemra::message_thread;
  compat::midi::LinkShape slow;
  slow.bytesPerSecond = 1000000;
  sim.SetLinkShape(slow, slow);
  Start();
  ASSERT_TRUE(Quiet());
  const std::string saved = host.GetChunk(false);
  const std::vector<uint8_t> memory = sim.ImageCopy();
  // Changed at the instrument since: the last program of each bank, as a user's edits there.
  sim.WithMemory([](zemra::sim::SimMemory& m) {
    for (auto& bank : m.image.prog) std::memcpy(bank[127].b, "Changed Since", 13);
  });
  requests = 0;
  mt::Post([this] {
    uint32_t status = 0;
    effect->GetSynth()->ExecCommand(Q52230::RSCMD_RECEIVEALL, 0, 0, 0, 0, &status);
  });
  ASSERT_TRUE(testsupport::WaitFor([&] { return requests.load() >= 2; }));
  ASSERT_EQ(1, host.SetChunk(saved.data(), int32_t(saved.size()), false));
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(-1, EndsAs(memory)) << "the instrument does not hold the restore";
}

}  // namespace
