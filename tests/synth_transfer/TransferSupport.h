#pragma once
// The synth model connected to the simulated instrument, as the whole-memory transfer tests need it:
// the two memories compared record by record, the requests the instrument heard, and a cancel click
// in the progress window when the instrument hears a chosen request.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/support/KeptRestore.h"
#include "tests/support/Wait.h"

namespace transfertest {

using Bytes = std::vector<uint8_t>;
using Match = std::function<bool(const Q52230::SysEx::RxMessage&)>;

// One record of the image: its name and where it lies.
struct Record {
  std::string name;
  size_t offset, size;
};

// Every record a whole-memory transfer moves, in image order, songs last but one, then the
// current-state bytes the instrument keeps and the mode.
const std::vector<Record>& Records();
bool IsSong(const Record& r);

// Names of the records where `a` and `b` differ. Songs: both must agree on the empty flag, and a song in
// use on both sides must agree on its timbres and its track.
std::vector<std::string> Differences(const uint8_t* a, const uint8_t* b);

// What the instrument heard, in short: requests ("global", "prog 2", "combi 3", "cur prog", "songs",
// "cur song", "kits 0", "arp"), dumps ("global dump", "prog dump 2", "song set", "cur prog dump"...), mode
// changes ("mode 4") and song stores; one "songs" or "song set" for a run of song messages. Bank stores are
// left out.
std::string RequestName(const Q52230::SysEx::RxMessage& m);

// Matchers of one stage's request.
Match DumpRequestOf(uint8_t kind, int bank = -1);
Match CurrentRequestOf(uint8_t kind);

class TransferTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Connects without the start-up transfer; the instrument then holds the model's current sounds and mode.
  void Connect();
  const uint8_t* ImageBytes() const { return reinterpret_cast<const uint8_t*>(model->GetRawChunkPtr()); }
  Bytes ImageCopy() const { return Bytes(ImageBytes(), ImageBytes() + Q52230::SIZE_REMOTESYNTH); }
  std::vector<std::string> Heard();
  void ForgetHeard();
  // The progress window's cancel button is clicked once the instrument heard a request `m` accepts; the
  // instrument does not answer that request, so the click lands while the stage waits.
  void CancelAt(Match m);
  void NoFaults();
  // The instrument's bytes at `offset` once they equal `expected`, or as they are after a generous wait:
  // short messages reach it after the call that queued them returned.
  Bytes SimReadsSoon(size_t offset, const Bytes& expected);

  // The instrument answers every request; a case that waits for a time-out ends this first. First in, last
  // out, it covers the connect and the disconnection.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  synthtest::TempPreferences preferences;
  zemra::sim::SimInstrument sim{zemra::sim::SimInstrument::Options{.seed = 7, .globalChannel = 0, .portName = ""}};
  // A host's session for the tests of a restore (SetRestoreSession): it outlives the model.
  testsupport::KeptRestore restore;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr);
  std::mutex lock;
  std::vector<std::string> heard;
  std::atomic<bool> cancelNow{false};
  void* cancelTimer = nullptr;
};

}  // namespace transfertest
