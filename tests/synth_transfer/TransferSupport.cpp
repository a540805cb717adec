/*
 * Compares two memory images record by record and turns the messages the simulated instrument
 * receives into a list of short names. Records lays out the regions and Differences walks them.
 * SetUp installs an observer that classifies incoming system exclusive messages, names them with
 * RequestName and appends them to heard, which tests read with Heard and clear with ForgetHeard.
 * Cancelling takes two steps: the predicate set by CancelAt raises cancelNow, and a timer on the
 * main event loop turns that flag into a click. The mutex guards heard; cancelNow is atomic.
 */
#include "tests/synth_transfer/TransferSupport.h"

#include <cstring>

#include "compat/Clock.h"

#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/MacWindows.h"
#include "tests/support/ProgressClicks.h"

using namespace Q52230;

namespace transfertest {

// The table is built on the first call and kept for the life of the process, so the returned
// reference stays valid.
const std::vector<Record>& Records() {
  static const std::vector<Record> records = [] {
    std::vector<Record> r;
    r.push_back({"global", OFS_GLOBAL, SIZE_GLOBAL});
    for (unsigned k = 0; k < NUM_DRUMKITS; ++k)
      r.push_back({"kit " + std::to_string(k), OFS_DRUMKIT + size_t(k) * SIZE_DRUMKIT, SIZE_DRUMKIT});
    for (unsigned p = 0; p < NUM_ARPPATTERNS; ++p)
      r.push_back({"pattern " + std::to_string(p), OFS_ARPPATTERN + size_t(p) * SIZE_ARPPATTERN, SIZE_ARPPATTERN});
    // Bank and number give both name and offset: b = 2, n = 5 becomes "program C5" at OFS_PROG +
    // (2 * NUM_PER_BANK + 5) * SIZE_PROG.
    for (unsigned b = 0; b < NUM_PROGBANKS; ++b)
      for (unsigned n = 0; n < NUM_PER_BANK; ++n)
        r.push_back({"program " + std::string(1, char('A' + b)) + std::to_string(n),
                     OFS_PROG + (size_t(b) * NUM_PER_BANK + n) * SIZE_PROG, SIZE_PROG});
    for (unsigned b = 0; b < NUM_COMBIBANKS; ++b)
      for (unsigned n = 0; n < NUM_PER_BANK; ++n)
        r.push_back({"combination " + std::string(1, char('A' + b)) + std::to_string(n),
                     OFS_COMBI + (size_t(b) * NUM_PER_BANK + n) * SIZE_COMBI, SIZE_COMBI});
    r.push_back({"program edit buffer", OFS_PROGEDIT, SIZE_PROG});
    r.push_back({"combination edit buffer", OFS_COMBIEDIT, SIZE_COMBI});
    r.push_back({"song edit buffer", OFS_SEQEDIT, SIZE_SEQTIMBRE});
    for (unsigned s = 0; s < NUM_SONGS; ++s)
      r.push_back({"song " + std::to_string(s), OFS_SONG + size_t(s) * SIZE_SONG, SIZE_SONG});
    // The sound selections the instrument keeps: program, combination and song.
    for (size_t at : {0, 1, 8, 9, 16, 17}) r.push_back({"current state " + std::to_string(at), OFS_CURSTATE + at, 1});
    r.push_back({"mode", OFS_MODE, 1});
    return r;
  }();
  return records;
}

bool IsSong(const Record& r) { return r.name.rfind("song ", 0) == 0; }

std::vector<std::string> Differences(const uint8_t* a, const uint8_t* b) {
  std::vector<std::string> differ;
  for (const Record& r : Records()) {
    const uint8_t* x = a + r.offset;
    const uint8_t* y = b + r.offset;
    if (IsSong(r)) {
      const unsigned empty = OFS_SONG_EMPTY, track = OFS_SONG_TRACK;
      // Only zero against non-zero counts, so flags 1 and 255 agree. Two empty songs match
      // whatever else they hold, and of the track byte only the low four bits are compared: 0x13
      // and 0x03 both give 3.
      if ((x[empty] != 0) != (y[empty] != 0)) {
        differ.push_back(r.name + " (empty flag)");
      } else if (x[empty] == 0 && (std::memcmp(x, y, SIZE_SEQTIMBRE) != 0 || (x[track] & 15) != (y[track] & 15))) {
        differ.push_back(r.name);
      }
    } else if (std::memcmp(x, y, r.size) != 0) {
      differ.push_back(r.name);
    }
  }
  return differ;
}

std::string RequestName(const SysEx::RxMessage& m) {
  using namespace SysEx;
  if (m.type == RxType::kCurDumpRequest) {
    switch (m.kind) {
      case kCurProgram: return "cur prog";
      case kCurCombination: return "cur combi";
      default: return "cur song";
    }
  }
  if (m.type == RxType::kModeChange) return "mode " + std::to_string(m.mode);
  if (m.type == RxType::kMasterVolume) return "volume " + std::to_string(m.volume);
  if (m.type == RxType::kCurDump) {
    switch (m.kind) {
      case kCurProgram: return "cur prog dump";
      case kCurCombination: return "cur combi dump";
      default: return "cur song dump";
    }
  }
  // The observer drops the plain "store", so only song stores reach the heard list.
  if (m.type == RxType::kStoreRequest) return m.kind == kStoreSongTimbres ? "store song" : "store";
  if (m.type == RxType::kDump) {
    switch (m.kind) {
      case kDumpGlobal: return "global dump";
      case kDumpProgramBank: return "prog dump " + std::to_string(m.bank);
      case kDumpCombinationBank: return "combi dump " + std::to_string(m.bank);
      // These kinds share one name so that the observer can fold a run of them into a single
      // entry.
      case kDumpSongTimbres:
      case kDumpSongControl:
      case kDumpSongEvents: return "song set";
      case kDumpDrumKitBank: return "kit dump " + std::to_string(m.bank);
      case kDumpAllArpPatterns: return "arp dump";
      case kDumpArpPattern: return "pattern dump " + std::to_string(m.pattern);
      case kDumpDrumKit: return "kit dump";
      default: return "dump " + std::to_string(m.kind);
    }
  }
  // An empty name tells the observer to leave the message out.
  if (m.type != RxType::kDumpRequest) return "";
  switch (m.kind) {
    case kDumpGlobal: return "global";
    case kDumpProgramBank: return "prog " + std::to_string(m.bank);
    case kDumpCombinationBank: return "combi " + std::to_string(m.bank);
    case kDumpSongTimbres:
    case kDumpSongControl: return "songs";
    case kDumpDrumKitBank: return "kits " + std::to_string(m.bank);
    case kDumpAllArpPatterns: return "arp";
    default: return "other " + std::to_string(m.kind);
  }
}

// A negative bank matches every bank. The arguments are captured by value, so the matcher may
// outlive this call.
Match DumpRequestOf(uint8_t kind, int bank) {
  return [kind, bank](const SysEx::RxMessage& m) {
    return m.type == SysEx::RxType::kDumpRequest && m.kind == kind && (bank < 0 || m.bank == bank);
  };
}

Match CurrentRequestOf(uint8_t kind) {
  return [kind](const SysEx::RxMessage& m) { return m.type == SysEx::RxType::kCurDumpRequest && m.kind == kind; };
}

void TransferTest::SetUp() {
  ASSERT_TRUE(sim.Register());
  sim.SetMessageObserver([this](const Bytes& bytes) {
    if (bytes.size() < 8 || bytes[0] != 0xF0) return;
    const SysEx::RxMessage m = SysEx::ClassifyToInstrument(bytes.data(), bytes.size(), 0);
    const std::string name = RequestName(m);
    std::lock_guard<std::mutex> hold(lock);
    if (name.empty() || name == "store") return;
    // Only neighbouring song entries are merged. Other repeats stay, so two mode changes in a row
    // appear as "mode 2", "mode 2".
    if (heard.empty() || heard.back() != name || (name != "songs" && name != "song set")) heard.push_back(name);
  });
  EventLoopTimerRef timer = nullptr;
  InstallEventLoopTimer(
      GetMainEventLoop(), 0.001, 0.001,
      [](EventLoopTimerRef, void* self) {
        auto* test = static_cast<TransferTest*>(self);
        // The exchange reads and clears the flag in one step, so a raised flag gives one click and
        // not one at every tick.
        if (test->cancelNow.exchange(false)) linktest::ClickProgressCancel();
      },
      this, &timer);
  cancelTimer = timer;
}

void TransferTest::TearDown() {
  // The timer goes first because its callback holds a pointer to this fixture. The model is
  // destroyed while the observer is still installed, so messages sent during its destruction can
  // still be recorded.
  if (cancelTimer) RemoveEventLoopTimer(static_cast<EventLoopTimerRef>(cancelTimer));
  model.reset();
  sim.SetMessageObserver(nullptr);
  compat::headless::ClearScript();
}

// A failed ASSERT here returns from this helper only; the calling test carries on with the failure
// recorded.
void TransferTest::Connect() { ASSERT_TRUE(model->Connect(false, false)); }

// Returns a copy made under the lock, so messages arriving later don't change what the caller
// compares.
std::vector<std::string> TransferTest::Heard() {
  std::lock_guard<std::mutex> hold(lock);
  return heard;
}

void TransferTest::ForgetHeard() {
  std::lock_guard<std::mutex> hold(lock);
  heard.clear();
}

// Replaces whatever faults were set before, and stays in force until NoFaults or another SetFaults
// call.
void TransferTest::CancelAt(Match match) {
  zemra::sim::SimFaults faults;
  faults.noReply = true;
  faults.only = [this, match](const SysEx::RxMessage& m) {
    if (!match(m)) return false;
    cancelNow = true;
    return true;
  };
  sim.SetFaults(faults);
}

Bytes TransferTest::SimReadsSoon(size_t offset, const Bytes& expected) {
  const uint64_t start = compat::NowMicros();
  // The last bytes read are returned even on a time-out, so the caller must compare them itself.
  // Dividing by the time scale turns clock time into real time: at a scale of 10, the loop ends
  // after 300e6 clock microseconds, which are 30 real seconds.
  Bytes now = sim.Read(offset, expected.size());
  // Thirty seconds of real time, however fast the test's clock runs.
  while (now != expected && double(compat::NowMicros() - start) / compat::TimeScale() < 30e6) {
    compat::SleepMicros(1000);
    now = sim.Read(offset, expected.size());
  }
  return now;
}

void TransferTest::NoFaults() { sim.SetFaults(zemra::sim::SimFaults{}); }

}  // namespace transfertest
