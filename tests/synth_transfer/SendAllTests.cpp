// Sending an image to the simulated instrument, whole or in the parts a setup or a load selects.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <sstream>

#include "persist/DirtyFlagSet.h"
#include "sim/SimMemory.h"
#include "tests/synth_transfer/TransferSupport.h"

using namespace Q52230;
using namespace transfertest;
using Names = std::vector<std::string>;

namespace {

// An image unlike the instrument's in every region; the global channel stays the link's.
void FillFrom(CHUNK_REMOTESYNTH& image, uint32_t seed) {
  auto source = std::make_unique<zemra::sim::SimMemory>();
  zemra::sim::SeedMemory(*source, seed, 0);
  image = source->image;
  image.song[2].trailer[0] = 1;  // the instrument holds it: deleted there
  image.song[5] = image.song[1];  // the instrument does not: created there
  image.song[5].trailer[1] = 9;
  image.seqEdit = image.song[1].timbre;
  std::memset(&image.curState, 0, sizeof image.curState);
  image.curState.b[0] = 2, image.curState.b[1] = 5;  // program C005
  image.curState.b[8] = 1, image.curState.b[9] = 3;  // combination B003
  image.curState.b[17] = 1;                          // song 1
  image.mode = eModeCombiPlay;
}

// Of the transfer switches only the global data's is on.
void OnlyTheGlobalSwitch(ISection* setup) {
  for (int pid : {SETUP_ALLSW, SETUP_PROGSW, SETUP_COMBISW, SETUP_MULTISW, SETUP_DRUMKITSW, SETUP_ARPPATSW})
    setup->PutParamI(pid, 0);
  setup->PutParamI(SETUP_GLOBALSW, 1);
}

}  // namespace

TEST_F(TransferTest, ASendAllMakesTheInstrumentsMemoryEqualToTheImage) {
  Connect();
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  FillFrom(image, 99);
  image.seqEdit.b[30] ^= 0x11;  // the song edit buffer goes into the current song first
  ForgetHeard();
  EXPECT_EQ(model->HandleSendAll(image, "Transmitting...", true, false), kRemoteOK) << model->GetStatusText();
  EXPECT_EQ(std::memcmp(image.song[1].timbre.b, image.seqEdit.b, SIZE_SEQTIMBRE), 0);
  const Bytes theirs = sim.ImageCopy();
  EXPECT_EQ(Differences(ImageBytes(), theirs.data()), Names{});
  EXPECT_EQ(Heard(), (Names{"global dump", "mode 2", "prog dump 0", "prog dump 1", "prog dump 2",
                            "prog dump 3", "prog dump 4", "prog dump 5", "mode 0", "combi dump 0", "combi dump 1",
                            "combi dump 2", "combi dump 3", "mode 4", "song set", "store song", "mode 2", "mode 2",
                            "cur prog dump", "mode 0", "cur combi dump", "kit dump 0", "kit dump 1", "arp dump",
                            "mode 0"}));
  EXPECT_EQ(model->GetDumpProgramChangeProtect(), 0);
}

// The instrument's memory protect goes into the global data sent, whatever the image held; the first bank
// is refused and the transfer ends with the instrument's code and a message that says what to do.
TEST_F(TransferTest, ASendAllIntoProtectedMemoryEndsWithTheInstrumentsRefusal) {
  Connect();
  sim.SetMemoryProtect(true);
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  image.global.b[OFS_GLOBAL_PROTECT] = 0;
  EXPECT_EQ(model->HandleSendAll(image, "Transmitting...", true, false), kRemoteProtected);
  EXPECT_EQ(image.global.b[OFS_GLOBAL_PROTECT], 1);
  EXPECT_EQ(sim.Read(OFS_GLOBAL_PROTECT, 1), Bytes{1}) << "the instrument's protect was switched off";
  const std::string status = model->GetStatusText();
  EXPECT_NE(status.find("PROGRAM A"), std::string::npos) << status;
  EXPECT_NE(status.find("protect"), std::string::npos) << status;
  EXPECT_EQ(model->GetDumpProgramChangeProtect(), 0);
}

// What each variant sends, and where it stops.
TEST_F(TransferTest, TheSendVariantsSendWhatTheyAreAskedFor) {
  Connect();
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  FillFrom(image, 98);
  ISection* setup = model->GetSetup();
  struct Case {
    const char* what;
    std::function<int32_t()> send;
    bool refuseSongs;  // the instrument refuses the songs' timbres
    int32_t result;
    Names heard;
    bool songCopied;  // the song edit buffer went into the current song
  };
  CDirtyFlagSet none, some;
  some.setProgramDirty(3);
  some.setCombinationDirty(0);
  some.arpPatternDirty = 1;
  const Case cases[] = {
      {"nothing dirty", [&] { return model->HandleSendAll_withDirtyFlag(image, "Transmitting...", true, none); },
       false, kRemoteOK, {"mode 2", "mode 0", "mode 0"}, false},
      {"some banks dirty", [&] { return model->HandleSendAll_withDirtyFlag(image, "Transmitting...", true, some); },
       false, kRemoteOK, {"mode 2", "prog dump 3", "mode 0", "combi dump 0", "arp dump", "mode 0"}, false},
      {"songs left out", [&] { return model->HandleSendAll(image, "Transmitting...", false, true); }, false,
       kRemoteOK,
       {"global dump", "mode 2", "prog dump 0", "prog dump 1", "prog dump 2", "prog dump 3", "prog dump 4",
        "prog dump 5", "mode 0", "combi dump 0", "combi dump 1", "combi dump 2", "combi dump 3", "mode 2",
        "cur prog dump", "mode 0", "cur combi dump", "kit dump 0", "kit dump 1", "arp dump", "mode 0"},
       false},
      {"a song refused", [&] { return model->HandleSendAll(image, "Transmitting...", false, false); },
       true, kRemoteWrongMode,
       {"global dump", "mode 2", "prog dump 0", "prog dump 1", "prog dump 2", "prog dump 3", "prog dump 4",
        "prog dump 5", "mode 0", "combi dump 0", "combi dump 1", "combi dump 2", "combi dump 3", "mode 4", "song set",
        "mode 2", "mode 2", "cur prog dump", "mode 0", "cur combi dump", "mode 0"},
       true},
      {"the setup's programs and drum kits",
       [&] {
         setup->PutParamI(SETUP_ALLSW, 0);
         setup->PutParamI(SETUP_PROGSW, 1);
         for (int b = 0; b < 6; ++b) setup->PutParamI(SETUP_PROGASW + 0x100 * b, b == 4);
         for (int pid : {SETUP_COMBISW, SETUP_MULTISW, SETUP_ARPPATSW}) setup->PutParamI(pid, 0);
         setup->PutParamI(SETUP_DRUMKITSW, 1);
         return model->HandleSendAll_withSoftwareSetup(image, "Transmitting...", false);
       },
       false, kRemoteOK,
       {"global dump", "mode 2", "prog dump 4", "mode 4", "cur song dump", "mode 2", "mode 2", "cur prog dump",
        "mode 0", "cur combi dump", "kit dump 0", "kit dump 1", "mode 0"},
       false},
      // A load puts the three edit buffers into the image whatever the switches say: they always go.
      {"only the setup's global data",
       [&] {
         for (int pid : {SETUP_ALLSW, SETUP_PROGSW, SETUP_COMBISW, SETUP_MULTISW, SETUP_DRUMKITSW, SETUP_ARPPATSW})
           setup->PutParamI(pid, 0);
         return model->HandleSendAll_withSoftwareSetup(image, "Transmitting...", false);
       },
       false, kRemoteOK,
       {"global dump", "mode 4", "cur song dump", "mode 2", "mode 2", "cur prog dump", "mode 0", "cur combi dump",
        "mode 0"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CHUNK_SEQTIMBRE songBefore = image.song[1].timbre;
    image.seqEdit.b[40] = uint8_t(songBefore.b[40] + 1);
    zemra::sim::SimFaults faults;
    if (c.refuseSongs) {
      faults.only = [](const SysEx::RxMessage& m) {
        return m.type == SysEx::RxType::kDump && m.kind == SysEx::kDumpSongTimbres;
      };
      faults.refuseReport = 0x04;
    }
    sim.SetFaults(faults);
    ForgetHeard();
    EXPECT_EQ(c.send(), c.result) << model->GetStatusText();
    EXPECT_EQ(Heard(), c.heard);
    EXPECT_EQ(image.song[1].timbre.b[40] != songBefore.b[40], c.songCopied);
    image.song[1].timbre = songBefore;
    NoFaults();
  }
}

// A bank chunk loaded while connected with only the global transfer switch on: the file's edit buffers,
// which the load puts into the image, reach the instrument's edit buffers.
TEST_F(TransferTest, ABankChunkWithOnlyTheGlobalSwitchOnSendsTheEditBuffersItLoads) {
  Connect();
  OnlyTheGlobalSwitch(model->GetSetup());
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  struct Buffer {
    const char* what;
    size_t offset, size;
  };
  const Buffer buffers[] = {{"program", offsetof(CHUNK_REMOTESYNTH, progEdit), SIZE_PROG},
                            {"combination", offsetof(CHUNK_REMOTESYNTH, combiEdit), SIZE_COMBI},
                            {"song", offsetof(CHUNK_REMOTESYNTH, seqEdit), SIZE_SEQTIMBRE}};
  auto* bytes = reinterpret_cast<uint8_t*>(&image);
  for (const Buffer& b : buffers) std::memcpy(bytes + b.offset, "Saved In The Host Song  ", 24);
  std::ostringstream chunk;
  ASSERT_EQ(1, model->SaveStream(chunk, FTYPE_SELECTEDBANKS, 0));
  for (const Buffer& b : buffers) std::memcpy(bytes + b.offset, "Edited Since Then       ", 24);

  std::istringstream in(chunk.str());
  ASSERT_TRUE(model->LoadStreamFromHost(in, false, false)) << model->GetStatusText();
  for (const Buffer& b : buffers) {
    SCOPED_TRACE(b.what);
    const Bytes loaded(bytes + b.offset, bytes + b.offset + b.size);
    EXPECT_EQ(std::string(loaded.begin(), loaded.begin() + 24), "Saved In The Host Song  ");
    EXPECT_TRUE(SimReadsSoon(b.offset, loaded) == loaded) << "the instrument's edit buffer is not the image's";
  }
}

// A host chunk the instrument takes only in part: the editor keeps what it had (the instrument holds part of
// the chunk), says so, and sends its data at the next connection, which brings the two in line again.
TEST_F(TransferTest, AHostChunkTakenOnlyInPartLeavesTheImageAndIsSentAtTheNextConnection) {
  Connect();
  OnlyTheGlobalSwitch(model->GetSetup());
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  const CHUNK_REMOTESYNTH kept = image;
  image.global.b[100] ^= 0x21;
  std::memcpy(image.progEdit.b, "Saved In The Host Song  ", 24);
  std::ostringstream chunk;
  ASSERT_EQ(1, model->SaveStream(chunk, FTYPE_SELECTEDBANKS, 0));
  image = kept;

  zemra::sim::SimFaults faults;
  faults.only = [](const SysEx::RxMessage& m) { return m.type == SysEx::RxType::kCurDump && m.kind == SysEx::kCurProgram; };
  faults.refuseReport = 0x04;
  sim.SetFaults(faults);
  model->SetRestoreSession(&restore);
  std::istringstream in(chunk.str());
  EXPECT_FALSE(model->LoadStreamFromHost(in, false, false));
  EXPECT_EQ(0, std::memcmp(&image, &kept, sizeof kept)) << "the editor keeps what it had";
  EXPECT_NE(model->GetStatusText().find("next connection"), std::string::npos) << model->GetStatusText();
  EXPECT_TRUE(restore.pending);
  EXPECT_EQ(sim.Read(OFS_GLOBAL + 100, 1), Bytes{uint8_t(kept.global.b[100] ^ 0x21)})
      << "the instrument took the chunk's global data before the refusal";

  NoFaults();
  model->Disconnect();
  ASSERT_TRUE(model->Connect(false, true)) << model->GetStatusText();
  EXPECT_FALSE(restore.pending);
  const Bytes global(image.global.b, image.global.b + SIZE_GLOBAL);
  const Bytes program(image.progEdit.b, image.progEdit.b + SIZE_PROG);
  EXPECT_TRUE(SimReadsSoon(OFS_GLOBAL, global) == global);
  EXPECT_TRUE(SimReadsSoon(offsetof(CHUNK_REMOTESYNTH, progEdit), program) == program);
}
