// Every request, dump, write, store and change: the bytes that reach the instrument, the result, and
// the loops, follow-ups and refusals around them.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <functional>
#include <memory>
#include <mutex>

#include "LinkTestSupport.h"
#include "compat/Thread.h"
#include "remote/RemoteResult.h"
#include "remote/SysExPack.h"

namespace {

using namespace Q52230;
using namespace linktest;

// "H" stands for the instrument header on channel 0.
Bytes Hex(const std::string& text) {
  Bytes out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == ' ') {
      ++i;
    } else if (text[i] == 'H') {
      out.insert(out.end(), {0xF0, 0x42, 0x30, 0x00, 0x01, 0x15});
      ++i;
    } else {
      out.push_back(uint8_t(std::strtoul(text.substr(i, 2).c_str(), nullptr, 16)));
      i += 2;
    }
  }
  return out;
}

struct Requests : ::testing::Test {
  // The instrument answers every request here.
  testsupport::GenerousTimeouts generous;
  std::unique_ptr<ScriptedDevice> synth = std::make_unique<ScriptedDevice>("Zemra", "VAEL INC.", "ZEMRA");
  MiniInstrument instrument{*synth};
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};

  void SetUp() override {
    ASSERT_TRUE(link->Connect(&model, true, "Zemra:MIDI", "Zemra:MIDI"));
    synth->ClearReceived();
  }
  void TearDown() override { link->Disconnect(); }
  // The messages that reached the instrument since the last call.
  std::vector<Bytes> Sent(size_t atLeast = 1) {
    WaitFor([&] { return synth->Received().size() >= atLeast; });
    auto r = synth->Received();
    synth->ClearReceived();
    return r;
  }
  // What reached the instrument before a marker the link sends now, once the marker is there: the link's one
  // wire delivers in order, so whatever it sent before has arrived.
  std::vector<Bytes> SentBeforeAMarker() {
    EXPECT_EQ(0, link->SendShortMsg((long long)compat::NowMicros(), &kMarker, 1));
    EXPECT_TRUE(WaitFor([&] {
      const auto r = synth->Received();
      return !r.empty() && r.back() == Bytes{kMarker};
    })) << "the marker never came";
    auto r = synth->Received();
    synth->ClearReceived();
    if (!r.empty()) r.pop_back();
    return r;
  }
};

TEST_F(Requests, EachRequestSendsItsBytesAndEndsWithTheReply) {
  struct Case {
    const char* name;
    std::function<int(IRemoteMIDI&)> call;
    const char* bytes;
  } cases[] = {
      {"mode and state", [](IRemoteMIDI& l) { return l.SendModeAndStateReq(); }, "H 12 F7"},
      {"current program", [](IRemoteMIDI& l) { return l.SendCurProgDumpReq(); }, "H 74 00 F7"},
      {"one program", [](IRemoteMIDI& l) { return l.SendProgDumpReq(eBankID(2), 5); }, "H 72 00 02 00 05 F7"},
      {"program bank", [](IRemoteMIDI& l) { return l.SendProgDumpReq(eBankID(3), -1); }, "H 72 0F 03 00 00 F7"},
      {"current combination", [](IRemoteMIDI& l) { return l.SendCurCombiDumpReq(); }, "H 74 01 F7"},
      {"one combination", [](IRemoteMIDI& l) { return l.SendCombiDumpReq(eBankID(1), 7); }, "H 72 01 01 00 07 F7"},
      {"combination bank", [](IRemoteMIDI& l) { return l.SendCombiDumpReq(eBankID(2), -1); }, "H 72 11 02 00 00 F7"},
      {"current song", [](IRemoteMIDI& l) { return l.SendCurSongTimbreDumpReq(); }, "H 74 02 F7"},
      {"song timbres", [](IRemoteMIDI& l) { return l.SendSongTimbreDumpReq(100); }, "H 72 02 00 00 64 F7"},
      {"global", [](IRemoteMIDI& l) { return l.SendGlobalDumpReq(); }, "H 72 03 00 00 00 F7"},
      {"kit 40", [](IRemoteMIDI& l) { return l.SendDrumkitDumpReq(eBankID(0), 40); }, "H 72 04 40 00 08 F7"},
      {"kit 10 of bank 1", [](IRemoteMIDI& l) { return l.SendDrumkitDumpReq(eBankID(1), 10); }, "H 72 04 40 00 0A F7"},
      {"kit bank 1", [](IRemoteMIDI& l) { return l.SendDrumkitDumpReq(eBankID(1), -1); }, "H 72 12 40 00 00 F7"},
      {"pattern 1000", [](IRemoteMIDI& l) { return l.SendArpPatternDumpReq(1000); }, "H 72 16 00 07 68 F7"},
      {"all patterns", [](IRemoteMIDI& l) { return l.SendArpPatternDumpReq(-1); }, "H 72 17 00 00 00 F7"},
      {"song control", [](IRemoteMIDI& l) { return l.SendSongControlDumpReq(5); }, "H 72 08 00 00 05 F7"},
      {"song events", [](IRemoteMIDI& l) { return l.SendSongEventDumpReq(5); }, "H 72 09 00 00 05 F7"},
      {"sample banks present", [](IRemoteMIDI& l) { return l.SendLocalBankExistReq(); }, "H 72 13 00 00 00 F7"},
      {"program write", [](IRemoteMIDI& l) { return l.SendProgWriteReq(eBankID(1), 9); }, "H 77 00 01 00 09 F7"},
      {"combination write", [](IRemoteMIDI& l) { return l.SendCombiWriteReq(eBankID(2), 3); }, "H 77 01 02 00 03 F7"},
      {"program bank store", [](IRemoteMIDI& l) { return l.SendProgBankStoreReq(eBankID(4)); }, "H 76 00 04 F7"},
      {"combination bank store", [](IRemoteMIDI& l) { return l.SendCombiBankStoreReq(eBankID(3)); }, "H 76 01 03 F7"},
      {"song store", [](IRemoteMIDI& l) { return l.SendCurSongTimbreStoreReq(); }, "H 76 02 00 F7"},
      {"kit store", [](IRemoteMIDI& l) { return l.SendDrumKitStoreBankReq(); }, "H 76 04 00 F7"},
      {"pattern store", [](IRemoteMIDI& l) { return l.SendArpPatStoreBankReq(); }, "H 76 17 00 F7"},
      {"mode change", [](IRemoteMIDI& l) { return l.SendModeChange(3); }, "H 4E 03 F7"},
      {"parameter", [](IRemoteMIDI& l) { return l.SendParamChange(3, 0x1234, -1); },
       "H 41 03 00 12 00 34 0F 7F 7F 7F 7F F7"},
      {"master volume", [](IRemoteMIDI& l) { return l.SendMasterVolumeChange(0x45); }, "F0 7F 00 04 01 45 45 F7"},
      {"GM on", [](IRemoteMIDI& l) { return l.SendGMSystemOn(); }, "F0 7E 7F 09 01 F7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.call(*link), 0) << c.name;
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0], Hex(c.bytes)) << c.name;
  }
  EXPECT_EQ(model.Dumps().size(), 16u) << "every dump reply reached the model";
}

TEST_F(Requests, DumpsCarryTheirHeadAndThePackedBody) {
  struct Case {
    const char* name;
    uint32_t size;
    std::function<int(IRemoteMIDI&, const Bytes&)> call;
    const char* head;
    size_t message;
  } cases[] = {
      {"current program", 1884, [](IRemoteMIDI& l, const Bytes& b) { return l.SendCurProgDump(b.data(), 1884); },
       "H 75 00 00", 2164},
      {"program", 1884, [](IRemoteMIDI& l, const Bytes& b) { return l.SendProgDump(eBankID(1), 5, b.data(), 1884, false); },
       "H 73 00 01 00 05 00", 2167},
      {"combination bank 7", 336384,
       [](IRemoteMIDI& l, const Bytes& b) { return l.SendCombiDump(eBankID(7), -1, b.data(), 336384, false); },
       "H 73 11 40 00 00 00", 384452},
      {"current song", 2628, [](IRemoteMIDI& l, const Bytes& b) { return l.SendCurSongTimbreDump(b.data(), 2628); },
       "H 75 02 30", 3014},
      {"song timbres", 2628, [](IRemoteMIDI& l, const Bytes& b) { return l.SendSongTimbreDump(5, b.data(), 2628); },
       "H 73 02 00 00 05 30", 3017},
      {"song control", 5924, [](IRemoteMIDI& l, const Bytes& b) { return l.SendSongControlDump(5, b.data(), 5924); },
       "H 73 08 00 00 05 30", 6784},
      {"song events", 16, [](IRemoteMIDI& l, const Bytes& b) { return l.SendSongEventDump(5, b.data(), 16); },
       "H 73 09 00 00 05 00", 12 + 19 + 1},
      {"global", 17344, [](IRemoteMIDI& l, const Bytes& b) { return l.SendGlobalDump(b.data(), 17344); },
       "H 73 03 00 00 00 30", 19835},
      {"kit 40", 25112, [](IRemoteMIDI& l, const Bytes& b) { return l.SendDrumkitDump(eBankID(0), 40, b.data(), 25112, false); },
       "H 73 04 40 00 08 00", 28713},
      {"pattern 1000", 424, [](IRemoteMIDI& l, const Bytes& b) { return l.SendArpPatternDump(1000, b.data(), 424, false); },
       "H 73 16 00 07 68 00", 498},
  };
  for (const Case& c : cases) {
    const Bytes body = MiniInstrument::Body(c.size, 9);
    EXPECT_EQ(c.call(*link, body), 0) << c.name;
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << c.name;
    const Bytes head = Hex(c.head);
    ASSERT_EQ(sent[0].size(), c.message) << c.name;
    EXPECT_TRUE(std::equal(head.begin(), head.end(), sent[0].begin())) << c.name;
    EXPECT_EQ(SysEx::Unpack7(sent[0].data() + head.size(), sent[0].size() - head.size() - 1), body) << c.name;
  }
}

TEST_F(Requests, WriteAndStoreFollowAcceptedDumpsOnly) {
  const Bytes program = MiniInstrument::Body(1884, 1);
  EXPECT_EQ(link->SendProgDump(eBankID(1), 5, program.data(), 1884, true), 0);
  auto sent = Sent(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1], Hex("H 77 00 01 00 05 F7"));

  instrument.report = 0x02;
  EXPECT_EQ(link->SendProgDump(eBankID(1), 5, program.data(), 1884, true), kRemoteProtected);
  EXPECT_EQ(Sent().size(), 1u) << "no write after a refused dump";
  instrument.report = 0;

  const Bytes kits = MiniInstrument::Body(SysEx::kDrumKitBank0Size + SysEx::kDrumKitBank1Size, 2);
  EXPECT_EQ(link->SendDrumkitDump(eBankID(-1), -1, kits.data(), unsigned(kits.size()), true), 0);
  sent = Sent(3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].size(), 918395u);
  EXPECT_EQ(sent[1].size(), 459204u);
  EXPECT_EQ(sent[2], Hex("H 76 04 00 F7"));
}

TEST_F(Requests, AllBanksLoopsAndTheirRefusals) {
  const Bytes banks = MiniInstrument::Body(6 * SysEx::kProgramBankSize, 3);
  EXPECT_EQ(link->SendProgDump(eBankID(-1), 0, banks.data(), unsigned(banks.size()), false), 0);
  const auto sent = Sent(6);
  ASSERT_EQ(sent.size(), 6u);
  for (int b = 0; b < 6; ++b) {
    EXPECT_EQ(sent[b][8], b);
    EXPECT_EQ(SysEx::Unpack7(sent[b].data() + 12, sent[b].size() - 13),
              Bytes(banks.begin() + b * SysEx::kProgramBankSize, banks.begin() + (b + 1) * SysEx::kProgramBankSize));
  }
  // Mended: a buffer smaller than the six banks is refused, never read past.
  EXPECT_EQ(link->SendProgDump(eBankID(-1), 0, banks.data(), unsigned(banks.size() - 1), false), kRemoteFailed);
  EXPECT_EQ(link->SendProgDump(eBankID(6), 0, banks.data(), 1884, false), kRemoteCancelled);
  EXPECT_EQ(link->SendProgDump(eBankID(1), 0, banks.data(), 1000, false), kRemoteFailed);
  const Bytes kits(SysEx::kDrumKitBank0Size);
  EXPECT_EQ(link->SendDrumkitDump(eBankID(-1), -1, kits.data(), unsigned(kits.size()), false), kRemoteFailed);
  EXPECT_EQ(link->SendSongTimbreDump(-1, kits.data(), 127 * 2628), kRemoteFailed);
  EXPECT_EQ(link->SendCombiDump(eBankID(-1), 0, kits.data(), 4 * 336384 - 1, false), kRemoteFailed);
  EXPECT_TRUE(SentBeforeAMarker().empty()) << "a refused dump was sent";
}

TEST_F(Requests, SongLoopsSkipSongsThatDoNotExist) {
  instrument.refuseSong = 3;
  EXPECT_EQ(link->SendSongTimbreDumpReq(-1), 0);
  EXPECT_EQ(Sent(128).size(), 128u);
  EXPECT_EQ(model.Dumps().size(), 3u);
  EXPECT_EQ(link->SendSongTimbreCtrlDumpReq(-1), 0);
  EXPECT_EQ(Sent(131).size(), 131u) << "128 timbre requests and 3 control requests";
  EXPECT_EQ(link->SendSongControlDumpReq(-1), 1);
  EXPECT_EQ(link->SendSongEventDumpReq(-1), 1);
}

// The process's threads that run first in, first out at the timing threads' priority.
int TimingThreads() {
  int count = 0;
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return -1;
  while (dirent* entry = readdir(tasks)) {
    if (entry->d_name[0] == '.') continue;
    std::ifstream stat(std::string("/proc/self/task/") + entry->d_name + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // After the name in parentheses come the fields from the third on: rt_priority and policy are the 40th and 41st.
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()};
    if (f.size() > 38 && std::stoi(f[38]) == SCHED_FIFO && std::stoi(f[37]) == compat::kTimingThreadPriority) ++count;
  }
  closedir(tasks);
  return count;
}

// The link's sender, which ends the pauses the instrument gets, takes its processor as its pause ends where
// the system allows it; no other thread of the link does.
TEST_F(Requests, TheSenderAloneRunsAsATimingThread) {
  bool allowed = false;
  std::thread([&] { allowed = compat::RunAsTimingThread(); }).join();
  EXPECT_EQ(TimingThreads(), allowed ? 1 : 0);
  link->Disconnect();
  EXPECT_EQ(TimingThreads(), 0);
}

// The rest before a request the progress window follows (5 ms) and the waits a caller asks for are gaps the
// instrument sees: between the last byte of its answer and the first of the next request, never shorter
// than the pauses between them add up to. They count from that last byte, so the editor's own work after
// it lies inside them instead of adding to them.
TEST_F(Requests, PausesCountFromTheLastByteOnTheWireAndAreNeverShorter) {
  // At real speed, where the editor's lateness is small beside a 5 ms rest. A program bank's answer spends
  // about 20 ms on the wire.
  testsupport::ScopedTimeScale realTime(1);
  constexpr uint64_t kBytesPerSecond = 4000000;
  compat::midi::LinkShape shape;
  shape.bytesPerSecond = uint32_t(kBytesPerSecond);
  synth->Shape(shape);
  std::mutex lock;
  std::vector<uint64_t> heardAt, answerEnds;
  synth->SetResponder([&](const Bytes& message) {
    const uint64_t now = compat::NowMicros();
    const Bytes answer = instrument.Answer(message);
    std::lock_guard<std::mutex> hold(lock);
    heardAt.push_back(now);
    // Its last byte leaves no earlier than this.
    answerEnds.push_back(now + answer.size() * 1000000 / kBytesPerSecond);
    return answer;
  });
  auto bank = [&](int b) { return [&, b] { return link->SendProgDumpReq(eBankID(b), -1); }; };
  auto waitThen = [&](std::vector<unsigned> waits, std::function<int()> request) {
    return [&, waits, request] {
      for (unsigned ms : waits) link->UIWait(ms);
      return request();
    };
  };
  struct Step {
    const char* what;
    std::function<int()> call;
    uint64_t gap;  // the least the instrument must see before this request
  } steps[] = {
      {"first bank", bank(0), 0},
      {"next bank", bank(1), 5000},
      {"a wait, then a bank", waitThen({100}, bank(2)), 105000},
      {"a wait, then the current program", waitThen({100}, [&] { return link->SendCurProgDumpReq(); }), 100000},
      {"two waits, then a bank", waitThen({30, 20}, bank(3)), 55000},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    ASSERT_EQ(steps[i].call(), 0);
    std::lock_guard<std::mutex> hold(lock);
    ASSERT_EQ(heardAt.size(), i + 1);
    if (i > 0) {
      EXPECT_GE(heardAt[i] - answerEnds[i - 1], steps[i].gap);
    }
  }

  // The editor busy for longer than the wait and the rest after the answer: the request follows at once. The
  // clock moves only by the editor's work and by the link's sleeps, so any pause taken shows, however late the
  // machine runs; the answer comes unpaced, since pacing waits for a clock that stands still.
  ASSERT_EQ(link->SendCurProgDumpReq(), 0);
  synth->Shape({});
  std::future<int> asking;  // made before the clock is held, so a failure lets go of the clock first
  const testsupport::HeldClock clock;
  compat::SleepMicros(200000);
  const uint64_t busyUntil = compat::NowMicros();
  asking = std::async(std::launch::async, [&] {
    link->UIWait(100);
    return link->SendProgDumpReq(eBankID(4), -1);
  });
  // A wait that did not sleep but waited on the clock would never end here.
  ASSERT_EQ(asking.wait_for(std::chrono::minutes(1)), std::future_status::ready) << "it waited on the held clock";
  ASSERT_EQ(asking.get(), 0);
  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(heardAt.back() - busyUntil, 0u) << "the wait and the rest ran while the editor was busy";
}

TEST_F(Requests, NewSongGetsTempoLowByteFirstAndTheCallersBufferIsRespected) {
  Bytes record(2632, 0x11), control(5924, 0x22), events(16, 0x33);
  EXPECT_EQ(link->SendSongSetDump(5, record.data(), 2628, control.data(), 5924, events.data(), 16, true), 0);
  const auto sent = Sent(3);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(record[792], 0xE0);
  EXPECT_EQ(record[793], 0x2E);
  const Bytes controlSent = SysEx::Unpack7(sent[0].data() + 12, sent[0].size() - 13);
  ASSERT_EQ(controlSent.size(), 5924u);
  EXPECT_EQ(controlSent[1], 0);
  EXPECT_EQ(controlSent[4], 0xE0);
  EXPECT_EQ(controlSent[5], 0x2E);
  EXPECT_EQ(sent[1][7], 0x02);
  EXPECT_EQ(sent[2][7], 0x09);

  // Mended: a control buffer too small for the bytes the operation fills is refused untouched.
  Bytes small(4, 0x44);
  EXPECT_EQ(link->SendSongSetDump(5, record.data(), 2632, small.data(), 4, events.data(), 16, false), kRemoteFailed);
  EXPECT_EQ(small, Bytes(4, 0x44));

  // An empty song goes out as a one-byte control dump, which deletes it.
  record[2628] = 1;
  EXPECT_EQ(link->SendSongSetDump(5, record.data(), 2632, control.data(), 5924, events.data(), 16, false), 0);
  EXPECT_EQ(Sent(3)[0].size(), 12u + 2 + 1);
}

TEST_F(Requests, KitAndPatternChangesNeedGlobalMode) {
  EXPECT_EQ(link->GetMode(), 2);
  EXPECT_EQ(link->SendDrumkitParamChange(40, 3, 0x102, 5), kRemoteWrongMode);
  EXPECT_EQ(link->SendArpPatternParamChange(1000, 5, 3, 7, 1), kRemoteWrongMode);
  EXPECT_TRUE(SentBeforeAMarker().empty()) << "refused, and sent all the same";
  ASSERT_EQ(link->SendModeChange(6), 0);
  Sent();
  EXPECT_EQ(link->SendDrumkitParamChange(40, 3, 0x102, 5), 0);
  EXPECT_EQ(link->SendArpPatternParamChange(1000, 5, 3, 7, 1), 0);
  const auto sent = Sent(2);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], Hex("H 53 03 40 08 02 02 00 00 00 00 05 F7"));
  EXPECT_EQ(sent[1], Hex("H 54 01 07 68 00 03 00 05 00 00 00 00 07 F7"));
}

TEST_F(Requests, ProgramChangeBanksAndSongSelect) {
  EXPECT_EQ(link->SendProgramChange(eBankID(7), 10), 0);
  EXPECT_EQ(Sent(3), std::vector<Bytes>({{0xB0, 0x00, 0x79}, {0xB0, 0x20, 0x01}, {0xC0, 0x0A}}));
  EXPECT_EQ(link->GetBnkPgmPair().bank, 7);
  EXPECT_EQ(link->GetBnkPgmPair().number, 10);
  EXPECT_EQ(link->SendProgramChange(eBankID(17), 1), kRemoteFailed);
  ASSERT_EQ(link->SendModeChange(4), 0);
  Sent();
  EXPECT_EQ(link->SendProgramChange(eBankID(0), 42), 0);
  EXPECT_EQ(Sent(), std::vector<Bytes>({{0xF3, 42}}));
  EXPECT_EQ(link->GetBnkPgmPair().number, 42);
}

TEST_F(Requests, NothingIsSentWhileDisconnected) {
  link->Disconnect();
  const Bytes data(2632);
  EXPECT_EQ(link->SendGlobalDumpReq(), kRemoteFailed);
  EXPECT_EQ(link->SendParamChange(2, 1, 1), kRemoteFailed);
  EXPECT_EQ(link->SendProgDump(eBankID(1), 0, data.data(), 1884, false), kRemoteFailed);
  EXPECT_EQ(link->SendSongSelect(1), kRemoteFailed);
  EXPECT_EQ(link->SendShortMsg(0, data.data(), 2), kRemoteFailed);
  EXPECT_EQ(link->SendProgDump(eBankID(6), 0, data.data(), 1884, false), kRemoteCancelled);
  EXPECT_EQ(link->SendSongControlDumpReq(-1), 1);
  EXPECT_EQ(link->SendDrumkitDumpReq(eBankID(2), -1), 1);
  EXPECT_TRUE(synth->Received().empty());
}

}  // namespace
