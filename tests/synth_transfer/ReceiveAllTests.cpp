// Receiving the instrument's whole memory into the synth model's image, against the simulated instrument.
#include <gtest/gtest.h>

#include <cstring>

#include "compat/Clock.h"
#include "sim/SimMemory.h"
#include "tests/synth_transfer/TransferSupport.h"

using namespace Q52230;
using namespace transfertest;
using Names = std::vector<std::string>;

namespace {

const Names kEveryRequest = {"global",  "prog 0",    "prog 1", "prog 2",   "prog 3", "prog 4", "prog 5",
                             "cur prog", "combi 0",  "combi 1", "combi 2", "combi 3", "cur combi", "songs",
                             "cur song", "kits 0",   "kits 1", "arp"};

}  // namespace

TEST_F(TransferTest, AReceiveAllLeavesTheImageEqualToTheInstrumentsMemory) {
  // A song the image holds and the instrument does not ends empty.
  model->GetRawChunkPtr()->song[10].trailer[0] = 0;
  Connect();
  ForgetHeard();
  int step = 0;
  EXPECT_EQ(model->HandleReceiveAll("Receiving...", &step, false), kRemoteOK) << model->GetStatusText();
  EXPECT_EQ(step, 0);
  EXPECT_EQ(Heard(), kEveryRequest);
  const Bytes theirs = sim.ImageCopy();
  EXPECT_EQ(Differences(ImageBytes(), theirs.data()), Names{});
  EXPECT_NE(model->GetRawChunkPtr()->song[10].trailer[0], 0) << "song 10 is still in use";
  EXPECT_TRUE(model->GetStatusText().empty()) << model->GetStatusText();
}

// With the setup's switches honoured, only the switched-on groups and banks are asked for; without,
// everything is.
TEST_F(TransferTest, ASelectiveReceiveFollowsTheTransferSwitches) {
  Connect();
  ISection* setup = model->GetSetup();
  setup->PutParamI(SETUP_ALLSW, 0);
  setup->PutParamI(SETUP_PROGSW, 1);
  for (int b = 0; b < 6; ++b) setup->PutParamI(SETUP_PROGASW + 0x100 * b, b != 1);
  setup->PutParamI(SETUP_COMBISW, 0);
  setup->PutParamI(SETUP_MULTISW, 1);
  setup->PutParamI(SETUP_DRUMKITSW, 0);
  setup->PutParamI(SETUP_ARPPATSW, 1);
  struct Case {
    bool selective;
    Names heard;
  } cases[] = {
      {true, {"global", "prog 0", "prog 2", "prog 3", "prog 4", "prog 5", "cur prog", "songs", "cur song", "arp"}},
      {false, kEveryRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selective ? "selective" : "everything");
    ForgetHeard();
    int step = 0;
    EXPECT_EQ(model->HandleReceiveAll("Synchronizing...", &step, c.selective), kRemoteOK);
    EXPECT_EQ(Heard(), c.heard);
  }
}

// Every way a stage can fail, with the cursor it returns and, where given, the requests of a retry from
// there. After each failure the image differs from before only in records that arrived whole, and the
// songs are as they were unless their own stage completed.
TEST_F(TransferTest, AFailedReceiveKeepsWhatItHeldAndResumesAtTheFailedStage) {
  using namespace SysEx;
  enum Fault { kRefuse, kSilent, kShort, kCancel };
  struct Case {
    const char* what;
    Match at;
    Fault fault;
    int resumeFrom;  // the cursor the failing call starts with
    int step;        // the cursor it returns
    int32_t result;
    Names retry;     // requests of the retry, when one is made
  };
  const Names afterCombiC = {"global", "combi 2", "combi 3", "cur combi", "songs", "cur song", "kits 0", "kits 1", "arp"};
  const Case cases[] = {
      {"refusal in combination bank C", DumpRequestOf(kDumpCombinationBank, 2), kRefuse, 0, 9, kRemoteWrongMode,
       afterCombiC},
      {"time-out in combination bank C", DumpRequestOf(kDumpCombinationBank, 2), kSilent, 0, 9, kRemoteTimeout,
       afterCombiC},
      {"failure at the current song", CurrentRequestOf(kCurSongTimbres), kRefuse, 0, 13, kRemoteWrongMode,
       {"global", "cur song", "kits 0", "kits 1", "arp"}},
      {"short dump in program bank B", DumpRequestOf(kDumpProgramBank, 1), kShort, 0, 1, kRemoteFailed, {}},
      {"cancel in the global data", DumpRequestOf(kDumpGlobal), kCancel, 0, 0, kRemoteCancelled, {}},
      {"cancel in program bank A", DumpRequestOf(kDumpProgramBank, 0), kCancel, 0, 0, kRemoteCancelled, {}},
      {"cancel in program bank D", DumpRequestOf(kDumpProgramBank, 3), kCancel, 3, 3, kRemoteCancelled, {}},
      {"cancel in program bank F", DumpRequestOf(kDumpProgramBank, 5), kCancel, 5, 5, kRemoteCancelled, {}},
      {"cancel in the current program", CurrentRequestOf(kCurProgram), kCancel, 6, 6, kRemoteCancelled, {}},
      {"cancel in combination bank A", DumpRequestOf(kDumpCombinationBank, 0), kCancel, 7, 7, kRemoteCancelled, {}},
      {"cancel in combination bank D", DumpRequestOf(kDumpCombinationBank, 3), kCancel, 10, 10, kRemoteCancelled, {}},
      {"cancel in the current combination", CurrentRequestOf(kCurCombination), kCancel, 11, 11, kRemoteCancelled, {}},
      {"cancel in the songs", DumpRequestOf(kDumpSongTimbres), kCancel, 12, 12, kRemoteCancelled, {}},
      {"cancel in the second song", DumpRequestOf(kDumpSongControl), kCancel, 12, 12, kRemoteCancelled, {}},
      {"cancel in the current song", CurrentRequestOf(kCurSongTimbres), kCancel, 13, 13, kRemoteCancelled, {}},
      {"cancel in the internal drum kits", DumpRequestOf(kDumpDrumKitBank, 0), kCancel, 14, 14, kRemoteCancelled, {}},
      {"cancel in the user drum kits", DumpRequestOf(kDumpDrumKitBank, 1), kCancel, 15, 15, kRemoteCancelled, {}},
      {"cancel in the arpeggio patterns", DumpRequestOf(kDumpAllArpPatterns), kCancel, 16, 16, kRemoteCancelled, {}},
  };
  Connect();
  // Silence and a cut dump end in a time-out, and a cancelled request leaves a reply window that the next
  // case waits out: these cases keep the usual windows.
  generous.reset();
  uint32_t seed = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The instrument's memory differs from the image everywhere again.
    sim.WithMemory([&](zemra::sim::SimMemory& m) {
      const uint8_t mode = m.image.mode;
      zemra::sim::SeedMemory(m, ++seed, 0);
      m.image.mode = mode;
    });
    zemra::sim::SimFaults faults;
    if (c.fault == kCancel) {
      CancelAt(c.at);
    } else {
      faults.only = c.at;
      faults.refuseReport = c.fault == kRefuse ? 0x04 : -1;
      faults.noReply = c.fault == kSilent;
      faults.shortDumpBytes = c.fault == kShort ? 1000 : 0;
      sim.SetFaults(faults);
    }
    const Bytes before = ImageCopy();
    int step = c.resumeFrom;
    EXPECT_EQ(model->HandleReceiveAll("Receiving...", &step, false), c.result);
    EXPECT_EQ(step, c.step);
    EXPECT_FALSE(model->GetStatusText().empty());
    NoFaults();

    const Bytes theirs = sim.ImageCopy();
    const uint8_t* now = ImageBytes();
    for (const Record& r : Records()) {
      const bool kept = std::memcmp(now + r.offset, before.data() + r.offset, r.size) == 0;
      if (IsSong(r) && c.step <= 12) {
        EXPECT_TRUE(kept) << r.name << " changed although the songs did not all arrive";
      } else if (!kept && !IsSong(r)) {
        EXPECT_EQ(std::memcmp(now + r.offset, theirs.data() + r.offset, r.size), 0)
            << r.name << " changed without arriving whole";
      }
    }
    if (c.retry.empty()) continue;
    ForgetHeard();
    EXPECT_EQ(model->HandleReceiveAll("Receiving...", &step, false), kRemoteOK) << model->GetStatusText();
    EXPECT_EQ(step, 0);
    EXPECT_EQ(Heard(), c.retry);
    EXPECT_EQ(Differences(ImageBytes(), theirs.data()), Names{});
  }
}

// At the MIDI cable's 3,125 bytes/s one program bank takes about 90 s to arrive; it must arrive whole,
// without a time-out on the way. Long: it runs in real time.
TEST_F(TransferTest, LongReceiveOfOneProgramBankAtTheCablesRate) {
  Connect();
  generous.reset();  // the usual window, which bytes that keep coming must keep open
  compat::midi::LinkShape din;
  din.bytesPerSecond = compat::midi::kDinBytesPerSecond;
  sim.SetLinkShape(compat::midi::LinkShape{}, din);
  ISection* setup = model->GetSetup();
  setup->PutParamI(SETUP_ALLSW, 0);
  setup->PutParamI(SETUP_PROGSW, 1);
  for (int b = 0; b < 6; ++b) setup->PutParamI(SETUP_PROGASW + 0x100 * b, b == 0);
  for (int pid : {SETUP_COMBISW, SETUP_MULTISW, SETUP_DRUMKITSW, SETUP_ARPPATSW}) setup->PutParamI(pid, 0);
  ForgetHeard();
  int step = 0;
  EXPECT_EQ(model->HandleReceiveAll("Receiving...", &step, true), kRemoteOK) << model->GetStatusText();
  EXPECT_EQ(Heard(), (Names{"global", "prog 0", "cur prog"}));
  const Bytes bank = sim.Read(OFS_PROG, SIZE_PROGBANK);
  EXPECT_EQ(std::memcmp(ImageBytes() + OFS_PROG, bank.data(), SIZE_PROGBANK), 0);
}
