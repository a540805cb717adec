// The synth model against the simulated instrument on the virtual MIDI system.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include <unistd.h>

#include "compat/Clock.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/MacWindows.h"
#include "framework/CLumPreferences.h"
#include "platform/MIDIPorts.h"
#include "remote/ProgressWithUI.h"
#include "sim/SimInstrument.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/support/KeptRestore.h"
#include "tests/support/Wait.h"

using namespace Q52230;
using zemra::sim::SimInstrument;

namespace {

using Bytes = std::vector<uint8_t>;

struct Heard {
  uint64_t micros;
  Bytes message;
};

bool IsModeChange(const Bytes& m) { return m.size() == 9 && m[0] == 0xF0 && m[6] == SysEx::kFnModeChange; }
bool IsLocalControl(const Bytes& m) { return m.size() == 3 && (m[0] & 0xF0) == 0xB0 && m[1] == 0x7A; }

class ConnectTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    sim.SetMessageObserver([this](const Bytes& m) {
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back({compat::NowMicros(), m});
      if (react && react(m)) {
        react = nullptr;
        reacted.notify_all();
      }
    });
  }
  void TearDown() override {
    model.reset();
    sim.SetMessageObserver(nullptr);
    if (helper.joinable()) helper.join();
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u) << "a scripted question was not asked";
    compat::headless::ClearScript();
  }
  // Runs `action` on a thread of its own once the instrument heard a message that `when` accepts.
  void OnHeard(std::function<bool(const Bytes&)> when, std::function<void()> action) {
    {
      std::lock_guard<std::mutex> hold(lock);
      react = std::move(when);
    }
    helper = std::thread([this, action] {
      std::unique_lock<std::mutex> hold(lock);
      if (!reacted.wait_for(hold, std::chrono::seconds(60), [&] { return !react; })) return;
      hold.unlock();
      action();
    });
  }
  std::vector<Heard> HeardWhere(bool (*pred)(const Bytes&)) {
    std::lock_guard<std::mutex> hold(lock);
    std::vector<Heard> out;
    for (const Heard& h : heard)
      if (pred(h.message)) out.push_back(h);
    return out;
  }
  void NewModel() { model = std::make_unique<CRemoteSynthImpl>(nullptr); }
  // A new model whose stored ports are no longer there.
  void NewModelWithGonePorts() {
    {
      CLumPreferences p;
      ASSERT_TRUE(p.Open(kPreferencesId));
      p.WriteString("MIDIInName", "Gone Port");
      p.WriteString("MIDIOutName", "Gone Port");
      p.Synchronize();
    }
    model.reset();
    NewModel();
  }

  // The instrument answers every request here; the tests that wait for a time-out end this first.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  synthtest::TempPreferences preferences;
  synthtest::RecordingSink sink;
  SimInstrument sim;
  std::mutex lock;
  std::condition_variable reacted;
  std::function<bool(const Bytes&)> react;
  std::vector<Heard> heard;
  std::thread helper;
  testsupport::KeptRestore restore;  // outlives the model that asks it
  std::unique_ptr<CRemoteSynthImpl> model = std::make_unique<CRemoteSynthImpl>(nullptr);
};

std::string StoredPreference(const char* key) {
  CLumPreferences p;
  EXPECT_TRUE(p.Open(kPreferencesId));
  char text[64];
  return p.ReadString(key, text, sizeof text, "") == CLumPreferences::kReadStored ? text : "";
}

}  // namespace

TEST_F(ConnectTest, ASearchStoresThePortsFoundAndTheNextConnectUsesThem) {
  ASSERT_TRUE(model->Connect(false, false));
  EXPECT_TRUE(model->GetConnected());
  MIDIDevKey out, in;
  bool reported = false;
  model->GetMIDIConnectionState(&out, &in, nullptr, nullptr, &reported);
  EXPECT_TRUE(reported);
  EXPECT_EQ(StoredPreference("MIDIInName"), in.name);
  EXPECT_EQ(StoredPreference("MIDIOutName"), out.name);
  EXPECT_FALSE(in.name.empty());

  // A model built later finds them by name, without a question.
  model.reset();
  NewModel();
  ASSERT_TRUE(model->Connect(false, false));
}

// A stored port that is gone asks once whether to search; Cancel leaves the model disconnected.
TEST_F(ConnectTest, AStoredPortThatIsGoneAsksOnceWhetherToSearch) {
  struct Case {
    int answer;
    bool connected;
  } cases[] = {{2, false}, {1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE("answer " + std::to_string(c.answer));
    ASSERT_NO_FATAL_FAILURE(NewModelWithGonePorts());
    compat::headless::ExpectAlert("Zemra Hardware not found.\nRescan all the MIDI devices?", c.answer);
    EXPECT_EQ(model->Connect(false, false), c.connected);
    EXPECT_EQ(model->GetConnected(), c.connected);
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
    EXPECT_EQ(model->GetStatusText().empty(), c.connected);
  }
}

// The question stands alone: no empty progress window behind it, and none left after it.
TEST_F(ConnectTest, TheRescanQuestionStandsWithoutAProgressWindowBehindIt) {
  ASSERT_NO_FATAL_FAILURE(NewModelWithGonePorts());
  std::vector<size_t> windowsBehind;
  compat::headless::SetUnscriptedModalHandler([&](const std::string& what) {
    if (what.find("Rescan all the MIDI devices?") != std::string::npos)
      windowsBehind.push_back(compat::headless::VisibleWindows().size());
  });
  const bool connected = model->Connect(false, false);
  compat::headless::SetUnscriptedModalHandler(nullptr);
  EXPECT_FALSE(connected) << "the unanswered question counts as Cancel";
  ASSERT_EQ(windowsBehind.size(), 1u);
  EXPECT_EQ(windowsBehind[0], 0u) << "a window stood behind the question";
  EXPECT_TRUE(compat::headless::VisibleWindows().empty());
}

// The instrument hears the modes 4, 2, 0 and then the image's own, with the pauses between them, and
// its own program changes and current dumps meanwhile do not reach the image.
TEST_F(ConnectTest, StartUpBringsTheInstrumentInLineBehindTheDumpGuard) {
  // Sent from the instrument's receiving thread before it answers the mode change, so they arrive
  // while the model waits for that answer.
  const std::vector<uint8_t> ownDump =
      SysEx::DumpMessage(SysEx::CurDumpHead(0, SysEx::kCurProgram), std::vector<uint8_t>(SIZE_PROG, 0x33).data(), SIZE_PROG);
  bool sent = false;
  sim.SetMessageObserver([&](const Bytes& m) {
    {
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back({compat::NowMicros(), m});
    }
    if (sent || !IsModeChange(m) || m[7] != eModeProgPlay) return;
    sent = true;
    const uint8_t programChange[2] = {0xC0, 0x05};
    sim.SendRaw(programChange, 2);
    sim.SendRaw(ownDump.data(), ownDump.size());
  });
  const std::vector<uint8_t> initialEdit(model->GetRawChunkPtr()->progEdit.b,
                                         model->GetRawChunkPtr()->progEdit.b + SIZE_PROG);
  ASSERT_TRUE(model->Connect(false, false));
  sim.SetMessageObserver(nullptr);
  EXPECT_TRUE(sent);

  const std::vector<Heard> modes = HeardWhere(IsModeChange);
  ASSERT_EQ(modes.size(), 4u);
  const int expected[4] = {eModeMulti, eModeProgPlay, eModeCombiPlay, model->GetMode()};
  // Scaled milliseconds of pause before the next mode change, at least.
  const uint64_t pauses[3] = {2000 + 100, 200 + 500, 200 + 100};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(modes[i].message[7], expected[i]) << "mode change " << i;
    if (i < 3) {
      EXPECT_GE(modes[i + 1].micros - modes[i].micros + 20000, pauses[i] * 1000) << "pause " << i;
    }
  }
  const CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  EXPECT_EQ(image.curState.b[1], 0) << "the instrument's program change reached the image";
  EXPECT_TRUE(std::equal(initialEdit.begin(), initialEdit.end(), image.progEdit.b))
      << "the instrument's current dump reached the image";
  EXPECT_EQ(model->GetDumpProgramChangeProtect(), 0);
}

TEST_F(ConnectTest, LocalControlIsTurnedAsTheHostNeedsAndBackOnDisconnect) {
  struct Case {
    const char* what;
    bool standalone;
    bool instrumentLocal;
    int autoLocal;
    std::vector<int> heard;  // local-control values: on connect, then on disconnect
  } cases[] = {
      {"standalone, local off", true, false, 1, {0x7F, 0x00}},
      {"plug-in, local on", false, true, 1, {0x00, 0x7F}},
      {"plug-in, automatic local control off", false, true, 0, {}},
      {"standalone, local on", true, true, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim.WithMemory([&](zemra::sim::SimMemory& m) {
      uint8_t& ctrl = m.image.global.b[OFS_GLOBAL_CTRL];
      ctrl = uint8_t(c.instrumentLocal ? ctrl | 1 : ctrl & ~1);
    });
    model.reset();
    NewModel();
    model->GetSetup()->PutParamI(SETUP_AUTOLOCALCTRL, c.autoLocal);
    {
      std::lock_guard<std::mutex> hold(lock);
      heard.clear();
    }
    ASSERT_TRUE(model->Connect(c.standalone, false));
    model->Disconnect();
    // The message that disconnecting sends may still be on its way: wait for it before comparing.
    testsupport::WaitFor([&] { return HeardWhere(IsLocalControl).size() >= c.heard.size(); });
    std::vector<int> values;
    for (const Heard& h : HeardWhere(IsLocalControl)) values.push_back(h.message[2]);
    EXPECT_EQ(values, c.heard);
  }
}

// With no instrument there, the status tells a machine without MIDI ports from an instrument that is silent.
TEST_F(ConnectTest, AFailedSearchSaysWhetherThereWasAnyMIDIPort) {
  generous.reset();
  sim.Unregister();
  EXPECT_FALSE(model->Connect(false, false));
  const bool sequencer = access("/dev/snd/seq", R_OK | W_OK) == 0;
  if (MIDIGetNumberOfSources() > 0 && MIDIGetNumberOfDestinations() > 0)
    EXPECT_EQ(model->GetStatusText(), "No Zemra answered on the MIDI ports.");
  else if (!sequencer)
    EXPECT_NE(model->GetStatusText().find("no ALSA sequencer"), std::string::npos) << model->GetStatusText();
  else
    EXPECT_NE(model->GetStatusText().find("No MIDI ports were found"), std::string::npos) << model->GetStatusText();
  // A port that answers nothing is a silent instrument, not a missing MIDI system.
  zemra::sim::SimInstrument silent;
  zemra::sim::SimFaults faults;
  faults.noReply = true;
  silent.SetFaults(faults);
  ASSERT_TRUE(silent.Register());
  EXPECT_FALSE(model->Connect(false, false));
  EXPECT_EQ(model->GetStatusText(), "No Zemra answered on the MIDI ports.");
}

// The instrument is unplugged while its memory comes in: the model ends disconnected with a status
// that says why, without a question, and keeps what it had outside the records that arrived whole.
TEST_F(ConnectTest, AnInstrumentRemovedMidReceiveLeavesADisconnectedModel) {
  generous.reset();
  // The instrument never answers that request, so the combinations cannot arrive however late the
  // unplugging comes on a loaded machine.
  zemra::sim::SimFaults silentOnCombinations;
  silentOnCombinations.noReply = true;
  silentOnCombinations.only = [](const SysEx::RxMessage& r) {
    return r.type == SysEx::RxType::kDumpRequest && r.kind == SysEx::kDumpCombinationBank;
  };
  sim.SetFaults(silentOnCombinations);
  OnHeard([](const Bytes& m) { return m.size() > 7 && m[6] == SysEx::kFnDumpRequest && m[7] == SysEx::kDumpCombinationBank; },
          [this] { sim.Unregister(); });
  const CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  std::vector<uint8_t> combisBefore(image.combi[0][0].b, image.combi[0][0].b + 4 * SIZE_COMBIBANK);
  const uint64_t start = compat::NowMicros();
  EXPECT_FALSE(model->Connect(false, true));
  // Generous: a minute of real time, however fast the test's clock runs.
  EXPECT_LT(double(compat::NowMicros() - start) / compat::TimeScale(), 60e6) << "the model hung";
  EXPECT_FALSE(model->GetConnected());
  EXPECT_NE(model->GetStatusText().find("Disconnected"), std::string::npos) << model->GetStatusText();

  const auto* bytes = reinterpret_cast<const uint8_t*>(&image);
  EXPECT_EQ(sim.Read(OFS_PROG, NUM_PROGBANKS * SIZE_PROGBANK),
            std::vector<uint8_t>(bytes + OFS_PROG, bytes + OFS_PROG + NUM_PROGBANKS * SIZE_PROGBANK))
      << "the program banks that arrived whole are in the image";
  EXPECT_TRUE(std::equal(combisBefore.begin(), combisBefore.end(), image.combi[0][0].b))
      << "the combinations that did not arrive changed";
}

// Kit and pattern edits made in Program mode reach the instrument inside Global mode, which then
// returns to the program; what it sends on its own around the switch does not reach the image.
TEST_F(ConnectTest, KitAndPatternEditsOutsideGlobalModeReachTheInstrument) {
  ASSERT_TRUE(model->Connect(false, false));
  model->PutMode(eModeProgPlay);
  ASSERT_EQ(model->GetMode(), eModeProgPlay);
  ASSERT_EQ(sim.Mode(), eModeProgPlay);
  IGlobalArraySection* kits = model->GetDrumKits();
  IGlobalArraySection* patterns = model->GetArpPatterns();
  kits->Select(3, 4);
  patterns->Select(7, 0);  // the program plays the pattern from now on
  const CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  const std::vector<uint8_t> editBefore(image.progEdit.b, image.progEdit.b + SIZE_PROG);
  const uint8_t programBefore = image.curState.b[1];
  const Bytes kitBefore = sim.Read(OFS_DRUMKIT + 3 * SIZE_DRUMKIT, SIZE_DRUMKIT);
  const Bytes patternBefore = sim.Read(OFS_ARPPATTERN + 2 * SIZE_ARPPATTERN, SIZE_ARPPATTERN);
  const Bytes imageKitBefore(image.drumkit[3].b, image.drumkit[3].b + SIZE_DRUMKIT);
  const Bytes imagePatternBefore(image.arppattern[2].b, image.arppattern[2].b + SIZE_ARPPATTERN);
  const std::vector<uint8_t> ownDump =
      SysEx::DumpMessage(SysEx::CurDumpHead(0, SysEx::kCurProgram), std::vector<uint8_t>(SIZE_PROG, 0x44).data(), SIZE_PROG);
  std::vector<std::string> order;
  sim.SetMessageObserver([&](const Bytes& m) {
    if (m.size() < 8 || m[0] != 0xF0) return;
    std::lock_guard<std::mutex> hold(lock);
    if (IsModeChange(m)) {
      order.push_back("mode " + std::to_string(m[7]));
      if (m[7] != eModeGlobal) return;
      const uint8_t programChange[2] = {0xC0, 0x05};
      sim.SendRaw(programChange, 2);
      sim.SendRaw(ownDump.data(), ownDump.size());
    } else if (m[6] == SysEx::kFnDrumKitParamChange) {
      order.push_back("kit");
    } else if (m[6] == SysEx::kFnArpPatternParamChange) {
      order.push_back("pattern");
    }
  });

  EXPECT_EQ(kits->PutParamI(4 << 8 | 8, 99), 99);
  EXPECT_EQ(patterns->PutParamI(0x0208, 100), 100);  // user pattern 2, step 3 velocity
  // Every send waits for the instrument's answer to the switch back, so all has arrived.
  sim.SetMessageObserver(nullptr);

  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(order, (std::vector<std::string>{"mode 6", "kit", "mode 2", "mode 6", "pattern", "mode 2"}));
  // Each edit changed the same bytes of the instrument's kit 3 and pattern 2, to the same values, as it
  // changed in the image.
  const auto changedAlike = [&](size_t offset, size_t size, const Bytes& simBefore, const Bytes& imageBefore) {
    const Bytes simAfter = sim.Read(offset, size);
    const auto* imageAfter = reinterpret_cast<const uint8_t*>(&image) + offset;
    int changed = 0;
    for (size_t i = 0; i < size; ++i) {
      const bool inImage = imageAfter[i] != imageBefore[i], inSim = simAfter[i] != simBefore[i];
      if (inImage != inSim || (inImage && simAfter[i] != imageAfter[i])) return -1;
      changed += inImage;
    }
    return changed;
  };
  EXPECT_GT(changedAlike(OFS_DRUMKIT + 3 * SIZE_DRUMKIT, SIZE_DRUMKIT, kitBefore, imageKitBefore), 0);
  EXPECT_GT(changedAlike(OFS_ARPPATTERN + 2 * SIZE_ARPPATTERN, SIZE_ARPPATTERN, patternBefore, imagePatternBefore),
            0);
  EXPECT_EQ(sim.Mode(), eModeProgPlay);
  EXPECT_EQ(model->GetMode(), eModeProgPlay);
  EXPECT_EQ(model->GetDumpProgramChangeProtect(), 0);
  EXPECT_EQ(image.curState.b[1], programBefore) << "the instrument's program change reached the image";
  EXPECT_TRUE(std::equal(editBefore.begin(), editBefore.end(), image.progEdit.b))
      << "the instrument's current dump reached the image";
}

// The global dump of the connect phase moves the progress window with its bytes: it runs on a scale of its
// own, not on the search's, where every byte before the last showed 0 %.
TEST_F(ConnectTest, TheConnectPhasesGlobalDumpShowsItsBytesOnTheProgressScale) {
  struct Report {
    std::string title;
    unsigned bytes, total;
  };
  std::mutex reportsLock;
  std::vector<Report> reports;
  ProgressWithUI::SetByteObserver([&](const std::string& title, unsigned bytes, unsigned total) {
    std::lock_guard<std::mutex> hold(reportsLock);
    reports.push_back({title, bytes, total});
  });
  ASSERT_TRUE(model->Connect(false, false));
  ProgressWithUI::SetByteObserver(nullptr);
  std::lock_guard<std::mutex> hold(reportsLock);
  size_t during = 0;
  for (const Report& r : reports) {
    if (r.total < SIZE_GLOBAL || r.bytes == 0 || r.bytes >= r.total) continue;
    ++during;
    EXPECT_EQ(r.title, "Receiving...") << r.bytes << " of " << r.total;
  }
  EXPECT_GT(during, 0u) << "the dump reported its bytes on the way";
}

// A model about to be closed stops the start's transfers from another thread: the stage running ends, no
// later one starts, and nothing is asked (the headless backend aborts on a question nobody scripted).
TEST_F(ConnectTest, AModelAboutToCloseStopsTheStartsTransfersAndAsksNothing) {
  struct Case {
    const char* name;
    bool recall;  // the start sends the state saved with the song instead of receiving the instrument's
    uint8_t function, kind;  // the message on which the host closes
  };
  const Case cases[] = {{"receive", false, SysEx::kFnDumpRequest, SysEx::kDumpProgramBank},
                        {"recall", true, SysEx::kFnDump, SysEx::kDumpProgramBank}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model.reset();
    NewModel();
    model->SetRestoreSession(&restore);
    restore.pending = c.recall;
    OnHeard([c](const Bytes& m) { return m.size() > 7 && m[6] == c.function && m[7] == c.kind; },
            [this] { model->StopTransfers(true); });
    {
      std::lock_guard<std::mutex> hold(lock);
      heard.clear();
    }
    model->Connect(false, true);
    helper.join();
    EXPECT_TRUE(HeardWhere([](const Bytes& m) {
                  return m.size() > 7 && (m[6] == SysEx::kFnDumpRequest || m[6] == SysEx::kFnDump) &&
                         m[7] == SysEx::kDumpCombinationBank;
                }).empty())
        << "a later stage started after the stop";
    EXPECT_EQ(restore.pending.load(), c.recall) << "a recall cut short stays pending";
    EXPECT_FALSE(model->TransferRunning());
  }
}
