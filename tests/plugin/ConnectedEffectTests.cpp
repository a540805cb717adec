// The effect as a host drives it, connected to the simulated instrument: parameters, MIDI both ways and
// the state in chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "model/Section.h"
#include "model/SetupSection.h"
#include "model/TimbreStdSection.h"
#include "tests/plugin/PluginFixture.h"

using namespace Q52230;

namespace {

using plugintest::ConnectedPlugin;
using Bytes = std::vector<uint8_t>;

class ConnectedEffect : public ConnectedPlugin {
 protected:
  // Every short message the instrument hears from now on.
  void Listen() {
    sim.SetMessageObserver([this](const Bytes& m) {
      if (m.empty() || m[0] == 0xF0) return;
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back(m);
    });
  }
  bool Heard(const Bytes& message) {
    std::lock_guard<std::mutex> hold(lock);
    for (const Bytes& m : heard)
      if (m == message) return true;
    return false;
  }
  void SetMidiOutToHost(bool on) { effect->GetSynth()->GetSetup()->PutParamI(SETUP_PLUGINMIDIOUT, on ? 1 : 0); }

  std::mutex lock;
  std::vector<Bytes> heard;
};

TEST_F(ConnectedEffect, AutomationReachesTheInstrumentAndComesBackFromTheModel) {
  const int cutoffCC = rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
  host.SetParameter(0, 1.0f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 127; }))
      << "the filter cutoff knob at the instrument: " << sim.ControllerValue(uint8_t(cutoffCC));
  EXPECT_FLOAT_EQ(1.0f, host.GetParameter(0));
  EXPECT_EQ("127", host.ParameterDisplay(0));

  host.SetParameter(0, 0.0f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 0; }));
  EXPECT_FLOAT_EQ(0.0f, host.GetParameter(0));

  // A value that maps onto the one held sends nothing.
  Listen();
  host.SetParameter(0, 0.001f);
  host.SetParameter(0, 64.f / 127.f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 64; }));
  EXPECT_FALSE(Heard(Bytes{0xB0, uint8_t(cutoffCC), 0})) << "an unchanged value was sent again";

  EXPECT_FLOAT_EQ(0.f, host.GetParameter(16)) << "no row 16";
  EXPECT_EQ("", host.ParameterName(16));
}

TEST_F(ConnectedEffect, HostNotesReachTheInstrumentAndItsNotesReachTheHostOnlyWhileMidiOutIsOn) {
  Listen();
  host.Process(512, {{.deltaFrames = 10, .flags = 0, .bytes = {0x90, 60, 100}}, {.deltaFrames = 20, .flags = 0, .bytes = {0x80, 60, 0}}});
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0x80, 60, 0}); }));
  EXPECT_TRUE(Heard({0x90, 60, 100}));
  for (float v : host.Output(0)) ASSERT_EQ(0.f, v) << "the outputs are silent";

  SetMidiOutToHost(false);
  const uint8_t noteOff[3] = {0x90, 64, 90};
  sim.SendRaw(noteOff, 3);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetNoteInfo(64, 1) == 1; }));
  host.Process(256);
  EXPECT_TRUE(host.EventsReceived().empty()) << "MIDI out to the host is off";

  SetMidiOutToHost(true);
  const uint8_t clock = 0xF8, noteOn[3] = {0x90, 65, 80};
  sim.SendRaw(&clock, 1);
  sim.SendRaw(noteOn, 3);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetNoteInfo(65, 1) == 1; }));
  host.Process(256);
  const std::vector<VstHost::MidiEvent> back = host.EventsReceived();
  ASSERT_EQ(1u, back.size()) << "the instrument's clock is not sent on";
  EXPECT_EQ(0, back[0].deltaFrames);
  EXPECT_EQ(kVstMidiEventIsRealtime, back[0].flags);
  EXPECT_EQ((std::array<uint8_t, 3>{0x90, 65, 80}), (std::array<uint8_t, 3>{back[0].bytes[0], back[0].bytes[1], back[0].bytes[2]}));
}

// Bank selects and program changes on the global channel select sounds and are not sent on; others are.
TEST_F(ConnectedEffect, HostProgramChangesOnTheGlobalChannelSelectSounds) {
  ASSERT_EQ(eModeProgPlay, effect->GetSynth()->GetMode());
  Listen();
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 0, 0}}});
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 32, 2}}});
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xC0, 10, 0}}});
  const SSoundIndex now = effect->GetSynth()->GetCurSound(true);
  EXPECT_EQ(2, now.bank);
  EXPECT_EQ(10, now.number);
  EXPECT_EQ(10, host.GetProgram());
  EXPECT_EQ(0, effect->GetBankSelect(0, 0));
  EXPECT_EQ(2, effect->GetBankSelect(0, 1));

  // On another channel nothing is selected, and the message goes to the instrument as it came.
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xC5, 3, 0}}});
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0xC5, 3}); }));
  EXPECT_EQ(10, effect->GetSynth()->GetCurSound(true).number);

  // The host's transport stays with the host; what follows it in the block waits for the next one.
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xFA, 0, 0}}, {.deltaFrames = 1, .flags = 0, .bytes = {0x90, 61, 1}}});
  EXPECT_EQ(0, effect->GetNoteInfo(61, 1)) << "the note went with the start";
  host.Process(64);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0x90, 61, 1}); }));
  EXPECT_EQ(1, effect->GetNoteInfo(61, 1));
  EXPECT_FALSE(Heard({0xFA}));
}

TEST_F(ConnectedEffect, AChunkGivenToAFreshInstanceMakesTheInstrumentEqualTheFirstImage) {
  const std::string chunk = host.GetChunk(false);
  ASSERT_GT(chunk.size(), 1000u);
  const Bytes first = sim.ImageCopy();
  host.Close();

  // The instrument changes while no editor runs.
  sim.WithMemory([](zemra::sim::SimMemory& m) {
    std::memcpy(m.image.prog[1][7].b, "Changed Meanwhile       ", 24);
    m.image.combi[0][3].b[40] ^= 0x55;
  });
  ASSERT_NE(-1, sim.FirstDifference(first.data(), first.size()));

  VstHost fresh;
  fresh.SetProduct("Plain Host", 1);
  ASSERT_TRUE(fresh.Start(&ZemraEditorCreateEffectInstance)) << fresh.Error();
  ASSERT_TRUE(plugintest::WaitConnected(fresh));
  EXPECT_EQ(1, fresh.SetChunk(chunk.data(), int32_t(chunk.size()), false));
  for (int i = 0; i < 10; ++i) fresh.EffectIdle();
  EXPECT_EQ(-1, sim.FirstDifference(first.data(), first.size())) << "first difference at this byte";
  fresh.Close();
}

TEST_F(ConnectedEffect, BadChunksAreRefusedAndChangeNothing) {
  const std::string good = host.GetChunk(false);
  ASSERT_GT(good.size(), 64u);
  std::string lying = good;
  // The stream's own length claims more than the chunk holds.
  lying[4] = lying[5] = lying[6] = char(0x7F);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t size;  // what the host says; -1: the bytes' own
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), -1},
      {"garbage", std::string(5000, '\x5A'), -1},
      {"header only", good.substr(0, 32), -1},
      {"oversized", good, int32_t(64 * 1024 * 1024)},
      {"negative size", good, -5},
      {"lying length", lying, -1},
  };
  CHUNK_REMOTESYNTH& image = *effect->GetSynth()->GetRawChunkPtr();
  const auto before = std::make_unique<CHUNK_REMOTESYNTH>(image);
  const Bytes atInstrument = sim.ImageCopy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host's bytes in a block of exactly their size, so a read past them is seen.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    const int32_t size = c.size == -1 ? int32_t(exact.size()) : c.size;
    EXPECT_EQ(0, host.SetChunk(exact.data(), size, false));
    EXPECT_EQ(0, std::memcmp(before.get(), &image, sizeof image)) << "the image changed";
  }
  EXPECT_EQ(0, host.SetChunk(nullptr, 100, false));
  EXPECT_EQ(-1, sim.FirstDifference(atInstrument.data(), atInstrument.size())) << "the instrument changed";
  EXPECT_EQ(1, host.SetChunk(good.data(), int32_t(good.size()), false)) << "a good chunk after them";
}

// The host opens a song while the instrument's sequencer plays: the chunk waits for the song to stop.
TEST_F(ConnectedEffect, AChunkThatComesWhileASongPlaysIsTakenWhenItStops) {
  const std::string chunk = host.GetChunk(false);
  CHUNK_REMOTESYNTH& image = *effect->GetSynth()->GetRawChunkPtr();
  const std::string name(reinterpret_cast<const char*>(image.prog[1][7].b), 24);
  std::memcpy(image.prog[1][7].b, "Changed Meanwhile       ", 24);
  effect->GetSynth()->PutMode(eModeMulti);
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return sim.Mode() == eModeMulti && effect->GetSynth()->GetMode() == eModeMulti;
  }));
  const uint8_t start = 0xFA, stop = 0xFC;
  sim.SendRaw(&start, 1);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetSynth()->GetSongRunning(); }));

  EXPECT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false)) << "kept, not refused";
  EXPECT_TRUE(effect->HasPendingChunk());
  EXPECT_EQ(0, std::memcmp(image.prog[1][7].b, "Changed Meanwhile", 17)) << "taken while the song plays";

  sim.SendRaw(&stop, 1);
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return !effect->HasPendingChunk();
  }));
  EXPECT_EQ(name, std::string(reinterpret_cast<const char*>(image.prog[1][7].b), 24));
}

}  // namespace
