/*
 * Plays the instrument's side by calling the receive handlers with mode changes, selections, dumps
 * and short messages, then checks the state the model derives from them. The results are read from
 * the shared image, the model's getters and the log of the recording sink. Several tests set the
 * mode first, because the mode decides what a program change selects and which numbers it may
 * carry.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using synthtest::ModelTest;

namespace {
// The literals are offsets in the whole image; subtracting OFS_CURSTATE turns them into indexes
// into curState.b.
constexpr unsigned kCurProgNumber = 4795077 - OFS_CURSTATE, kCurSongNumber = 4795093 - OFS_CURSTATE;
}  // namespace

TEST_F(ModelTest, TheDumpGuardHoldsOffTheInstrumentsOwnSelections) {
  model->AdviseSink(&sink);
  std::vector<uint8_t> dump(SIZE_PROG, 0x11);
  const CHUNK_PROG editBefore = image.progEdit;

  model->SetDumpProgramChangeProtect(true);
  // Under the guard both handlers still answer kRemoteOK, so the return value cannot tell a
  // dropped message from a taken one. The edit buffer, the current number and the empty log have
  // to show it.
  EXPECT_EQ(model->OnRcvProgramChange(link, eBankID(1), 7), kRemoteOK);
  EXPECT_EQ(model->OnRcvCurProgDump(link, dump.data(), SIZE_PROG), kRemoteOK);
  EXPECT_EQ(std::memcmp(image.progEdit.b, editBefore.b, SIZE_PROG), 0);
  EXPECT_NE(image.curState.b[kCurProgNumber], 7);
  EXPECT_TRUE(sink.events.empty());

  model->SetDumpProgramChangeProtect(false);
  // The same selection is repeated with the guard off, which proves that the guard, and not the
  // arguments, held it back before.
  EXPECT_EQ(model->OnRcvProgramChange(link, eBankID(1), 7), kRemoteOK);
  EXPECT_EQ(image.curState.b[kCurProgNumber], 7);
  EXPECT_EQ(std::memcmp(image.progEdit.b, image.prog[1][7].b, 24), 0) << "the program's name follows";
  EXPECT_EQ(sink.events, (synthtest::Log{"sound 1/7"}));
}

// The range depends on the mode: 17 banks of 128 in program play, four banks in combination play,
// and song numbers below 128. Bank 4 is therefore refused in combination play although it lies
// within the program banks.
TEST_F(ModelTest, ProgramChangesOutsideTheModesRangeAreRefused) {
  struct Case {
    uint8_t modeByte;
    int bank;
    unsigned number;
    int result;
  } cases[] = {
      {eModeProgPlay, 16, 127, kRemoteOK},     {eModeProgPlay, 17, 0, kRemoteFailed},
      {eModeProgPlay, 0, 128, kRemoteFailed},  {eModeCombiPlay, 3, 0, kRemoteOK},
      {eModeCombiPlay, 4, 0, kRemoteFailed},   {eModeMulti, 0, 128, kRemoteFailed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.modeByte) + " " + std::to_string(c.bank) + "/" + std::to_string(c.number));
    model->OnRcvModeChange(link, eMode(c.modeByte));
    EXPECT_EQ(model->OnRcvProgramChange(link, eBankID(c.bank), c.number), c.result);
  }
}

// An empty song the instrument selected is taken once its control dump says it exists.
TEST_F(ModelTest, AnEmptySongWaitsForItsControlDump) {
  model->OnRcvModeChange(link, eModeMulti);
  // A 1 in the first trailer byte makes the song count as empty. The selection then fails, but its
  // number is kept as pending.
  image.song[9].trailer[0] = 1;
  EXPECT_EQ(model->OnRcvProgramChange(link, eBankA, 9), kRemoteFailed);
  EXPECT_EQ(model->GetPendingSongSelection(), 9);
  EXPECT_NE(image.curState.b[kCurSongNumber], 9);

  // Despite its name, this call marks the song as in use, which lets the control dump below
  // complete the pending selection.
  model->SetMultiEmptyStat(9);
  std::memcpy(image.song[9].timbre.b, "Song Nine", 9);
  // The track is in the low bits of byte 1, so 0x13 gives 3. The tempo is little-endian in
  // hundredths: 0x10, 0x27 is 0x2710 = 10000, or 100.00.
  const uint8_t control[8] = {0, 0x13, 0, 0, 0x10, 0x27, 0, 0};  // track 3, tempo 100.00
  EXPECT_EQ(model->OnRcvSongCtrlDump(link, 9, control, sizeof control), kRemoteOK);
  EXPECT_EQ(model->GetPendingSongSelection(), -1);
  EXPECT_EQ(image.curState.b[kCurSongNumber], 9);
  EXPECT_EQ(std::memcmp(image.seqEdit.b, "Song Nine", 9), 0);
  EXPECT_EQ(image.song[9].trailer[1], 3);
  EXPECT_EQ(image.song[9].timbre.b[OFS_PROG_TEMPO], 0x10);
  EXPECT_EQ(image.song[9].timbre.b[OFS_PROG_TEMPO + 1], 0x27);
}

TEST_F(ModelTest, AControlDumpOfAnotherSongLeavesTheCurrentTempo) {
  model->OnRcvModeChange(link, eModeMulti);
  const int current = image.curState.b[kCurSongNumber];
  const int tempo = model->GetSeqArpCurTempo();
  const uint8_t control[6] = {0, 5, 0, 0, 0x34, 0x12};
  // Adding one modulo 128 gives a valid song that is never the current one, even when that is 127.
  // Its track still reaches the trailer, so the dump is stored and just the running tempo is
  // spared.
  EXPECT_EQ(model->OnRcvSongCtrlDump(link, (current + 1) % 128, control, sizeof control), kRemoteOK);
  EXPECT_EQ(model->GetSeqArpCurTempo(), tempo);
  EXPECT_EQ(image.song[(current + 1) % 128].trailer[1], 5);
}

// A current program dump keeps the editor's tone-adjust values where the assignment is unchanged.
TEST_F(ModelTest, ACurrentProgramDumpKeepsToneAdjustValuesOfUnchangedAssignments) {
  // The pointer looks into the live edit buffer, so the checks at the end read the merged result.
  // Each entry takes four bytes: a knob has its assignment at 0 and its value at 2 and 3, low byte
  // first; a switch has its state at 1.
  uint8_t* ta = image.progEdit.b + OFS_PROG_TONEADJUST;
  ta[0] = 1, ta[2] = 0x55, ta[3] = 0x01;   // knob 0: assign 1, value 0x155
  ta[4] = 2, ta[6] = 0x66;                 // knob 1: assign 2
  ta[32] = 3, ta[33] = 1;                  // switch 0: assign 3, on
  // The dump is copied after the buffer is set up, so it differs only in the bytes changed below.
  std::vector<uint8_t> dump(image.progEdit.b, image.progEdit.b + SIZE_PROG);
  uint8_t* dumped = dump.data() + OFS_PROG_TONEADJUST;
  dumped[2] = 0x00, dumped[3] = 0x00;      // same assignment, other value: the editor's stays
  dumped[4] = 9, dumped[6] = 0x77;         // other assignment: the dump's value
  dumped[33] = 0;                          // same switch assignment: the editor's switch stays
  std::memcpy(dump.data(), "Dumped", 6);

  ASSERT_EQ(model->OnRcvCurProgDump(link, dump.data(), SIZE_PROG), kRemoteOK);
  EXPECT_EQ(std::memcmp(image.progEdit.b, "Dumped", 6), 0);
  EXPECT_EQ(ta[2], 0x55);
  EXPECT_EQ(ta[3], 0x01);
  EXPECT_EQ(ta[4], 9);
  EXPECT_EQ(ta[6], 0x77);
  EXPECT_EQ(ta[33], 1);
}

TEST_F(ModelTest, ModeChangesSetVirtualAndSoundMode) {
  model->AdviseSink(&sink);
  struct Case {
    int mode;
    int modeByte, virtualMode, soundMode;
  } cases[] = {
      {eModeCombiEdit, 1, 1, 0}, {eModeProgEdit, 3, 3, 2}, {eModeGlobal, 6, 3, 2},
      {eModeMulti, 4, 4, 4},     {5, 4, 4, 4},             {eModeCombiPlay, 0, 0, 0},
  };
  // The order of the rows matters. Global mode keeps the virtual and sound modes of the program
  // edit before it, and mode 5 is answered with kRemoteOK but leaves everything at 4.
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(model->OnRcvModeChange(link, eMode(c.mode)), kRemoteOK);
    EXPECT_EQ(model->GetMode(), c.modeByte);
    EXPECT_EQ(model->GetVirtualMode(), c.virtualMode);
    EXPECT_EQ(model->GetSoundMode(), c.soundMode);
  }
  // Six calls give five events, since the ignored mode 5 fires none.
  EXPECT_EQ(sink.events, (synthtest::Log{"mode 1", "mode 3", "mode 6", "mode 4", "mode 0"}));
}

// After a disconnect the sound mode stays one the model can use, whatever the instrument's mode.
TEST_F(ModelTest, DisconnectKeepsAUsableSoundMode) {
  struct Case {
    int modeByte, soundMode;
  } cases[] = {{1, 0}, {3, 2}, {4, 4}, {6, 4}, {0, 0}, {6, 0}};
  // Mode 6 appears twice because it keeps the previous sound mode: 4 after the multi row, 0 after
  // the combination row.
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.modeByte));
    // The mode is written directly into the image, because OnRcvModeChange would already set the
    // sound mode and leave Disconnect nothing to show.
    image.mode = uint8_t(c.modeByte);
    model->Disconnect();
    EXPECT_EQ(model->GetSoundMode(), c.soundMode);
    EXPECT_NE(model->GetCurSound(true).bank, 255);
  }
}

TEST_F(ModelTest, ShortMessagesReachTheSinksOnlyWhileConnected) {
  model->AdviseMIDISink(&sink);
  const uint8_t note[3] = {0x90, 60, 100};
  EXPECT_EQ(model->OnRcvShortMsg(link, 0, note, 3, eChgShortMsg), kRemoteFailed);
  ASSERT_TRUE(model->Connect(false, false));
  EXPECT_EQ(model->OnRcvShortMsg(link, 0, note, 3, eChgShortMsg), kRemoteOK);
  EXPECT_EQ(model->OnRcvShortMsg(link, 0, note, 4, eChgShortMsg), kRemoteFailed);
  // One entry for three calls: neither the message before Connect nor the one with length 4 got
  // through.
  EXPECT_EQ(sink.events, (synthtest::Log{"midi 144 60 100"}));
}
