// The orders real hosts reopen a saved session in, replayed against the simulated instrument: once the
// connection is over and every call the host queued has run, the instrument holds the saved state byte for
// byte and the 16 values read as saved.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "compat/toolbox/CarbonEvents.h"
#include "model/TimbreStdSection.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/plugin/HostOrders.h"
#include "tests/plugin/HostSessionFixture.h"

namespace {

using plugintest::HostSessionTest;

struct Saved : hostorders::SavedSession {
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

// A reopen as a host was recorded doing it (tests/plugin/HostOrders.h).
template <size_t N>
std::function<void(VstHost&, const Saved&)> Recorded(const hostorders::Step (&steps)[N]) {
  return [&steps](VstHost& h, const Saved& s) { EXPECT_TRUE(hostorders::Replay(h, steps, s)); };
}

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
      // As recorded: the saved values that differ from the fresh plug-in's, the program, the chunk, audio.
      {"Ardour 7's recorded reopen", "Ardour", 7003, Recorded(hostorders::kArdourReopen)},
      // As recorded, twice alike: the saved values before the chunk and the knobs again from the audio
      // thread once it is in; no program call.
      {"MusE 4's recorded reopen", "MusE", 1, Recorded(hostorders::kMuseReopen)},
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
      // The chunk alone, as the project's test host gives it. The zemra-vsthost program itself, recorded,
      // neither saves nor restores: open, sample rate, on, its editor, off, close.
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

// A program call the host makes before the connection has run waits for it, and reaches the instrument only
// where it is the host's own choice: alone, once the connection is over; after a chunk, once the restore is
// sent; before a chunk, never, for the restore the host gave later holds the whole state.
TEST_F(HostOrders, AProgramCallBeforeTheConnectionWaitsForIt) {
  Saved saved;
  Save(saved);
  const int program = (saved.program + 3) % 128;
  auto progs = [](const std::vector<uint8_t>& memory) {
    const size_t from = offsetof(Q52230::CHUNK_REMOTESYNTH, prog), to = offsetof(Q52230::CHUNK_REMOTESYNTH, combi);
    return std::vector<uint8_t>(memory.begin() + long(from), memory.begin() + long(to));
  };
  struct Case {
    const char* what;
    std::function<void()> calls;
    bool restored;  // the stored programs are the saved session's
    int program;    // the instrument's and the plug-in's current program at the end
  } cases[] = {
      // The editor's size asked next, as hosts do: the plug-in's thread may then run the program call before
      // its connection starts, where it must wait for the connection.
      {"the program alone",
       [&] {
         host.SetProgram(program);
         int width = 0, height = 0;
         host.EditorSize(&width, &height);
       },
       false, program},
      {"the chunk, then another program",
       [&] {
         SetChunk(host, saved);
         host.SetProgram(program);
       },
       true, program},
      {"another program, then the chunk",
       [&] {
         host.SetProgram(program);
         SetChunk(host, saved);
       },
       true, saved.program},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Move(saved);
    // Stored programs changed at the instrument since: only a restore puts the saved ones back.
    sim.WithMemory([](zemra::sim::SimMemory& m) {
      for (auto& bank : m.image.prog) std::memcpy(bank[127].b, "Changed Since", 13);
    });
    Start();
    c.calls();
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(c.program, host.GetProgram());
    int current = -1;
    std::vector<uint8_t> held;
    const auto look = [&] {
      sim.WithMemory([&](zemra::sim::SimMemory& m) { current = m.image.curState.b[Q52230::OFS_CUR_PROGNUMBER] & 0x7F; });
      held = progs(sim.ImageCopy());
      return current == c.program && (held == progs(saved.memory)) == c.restored;
    };
    testsupport::WaitFor(look, kSettleMicros);
    EXPECT_EQ(c.program, current) << "the instrument's current program";
    EXPECT_EQ(c.restored, held == progs(saved.memory)) << "the instrument's stored programs";
    host.Close();
  }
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

// A newer restore given while an older one is being sent: the older send stops, and what it kept of itself
// for the image (the song it sent as the current one, the instrument's protect byte) lands nowhere, for the
// image is the newer restore's. The instrument ends with the newer restore, byte for byte.
TEST_F(HostCallOrder, AnOlderRestoresSendKeepsNothingOverANewerRestore) {
  // Two saved sessions that differ in a song that is current in the first and not in the second.
  constexpr unsigned kSongOfA = 2, kSongOfB = 1;
  auto session = [&](unsigned song, uint8_t fill, std::string& chunk, std::vector<uint8_t>* memory) {
    sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memset(m.image.song[kSongOfA].timbre.b + 16, fill, 64); });
    Start();
    ASSERT_TRUE(Quiet());
    // The song chosen in the editor's song mode: the session's current song.
    zemra::message_thread::Call([&] {
      effect->GetSynth()->PutMode(Q52230::eModeMulti);
      effect->GetSynth()->PutCurSound(Q52230::SSoundIndex{0, uint8_t(song)});
    });
    ASSERT_TRUE(Quiet());
    chunk = host.GetChunk(false);
    if (memory) *memory = sim.ImageCopy();
    host.Close();
  };
  std::string older, newer;
  std::vector<uint8_t> memory;
  session(kSongOfA, 0x11, older, nullptr);
  session(kSongOfB, 0x22, newer, &memory);

  compat::midi::LinkShape slow;
  slow.bytesPerSecond = 1000000;
  sim.SetLinkShape(slow, slow);
  Start();
  ASSERT_TRUE(Quiet());
  dumps = 0;
  ASSERT_EQ(1, host.SetChunk(older.data(), int32_t(older.size()), false));
  ASSERT_TRUE(testsupport::WaitFor([&] { return dumps.load() >= 1; })) << "the older restore's send never began";
  ASSERT_EQ(1, host.SetChunk(newer.data(), int32_t(newer.size()), false));
  ASSERT_TRUE(Quiet());
  EXPECT_EQ(-1, EndsAs(memory)) << "the instrument does not hold the newer restore";
  std::vector<uint8_t> song(sizeof(Q52230::CHUNK_SEQTIMBRE));
  sim.WithMemory([&](zemra::sim::SimMemory& m) { std::memcpy(song.data(), m.image.song[kSongOfA].timbre.b, song.size()); });
  EXPECT_EQ(0x22, song[16]) << "the older restore's song was sent over the newer one's";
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
