// Modes, the current sound, master volume and auditions against the simulated instrument.
#include <gtest/gtest.h>

#include <cstring>

#include "model/XEUtils.h"
#include "tests/synth_transfer/TransferSupport.h"

using namespace Q52230;
using namespace transfertest;
using Names = std::vector<std::string>;

namespace {

// Each case connects the model to a simulated instrument, acts through the model and then compares
// what both sides hold. The messages the instrument received, its memory and the model's own image
// are separate witnesses, since a change can reach one and miss another. ForgetHeard comes just
// before the step under test, so that Heard lists only what that step sent. Some cases write
// straight into the image to make an edit that no message announces.
SSoundIndex Program(int bank, int number) { return XEUtils::BankProg2SoundIndex(eBankID(bank), number, eModeProgPlay); }

}  // namespace

// In Program Edit mode the instrument goes to Program Play for the change and comes back.
TEST_F(TransferTest, PutCurSoundInAnEditModeChangesTheSoundInItsPlayMode) {
  Connect();
  EXPECT_EQ(model->PutMode(eModeProgEdit), eModeProgEdit);
  EXPECT_EQ(sim.Mode(), eModeProgEdit);
  ForgetHeard();
  const SSoundIndex sound = model->PutCurSound(Program(1, 7));
  EXPECT_EQ(Heard(), (Names{"mode 2", "mode 3"}));
  EXPECT_EQ(sound.bank, Program(1, 7).bank);
  EXPECT_EQ(sound.number, Program(1, 7).number);
  // The exact list above has no entry for the program change, so this read of the instrument's
  // state is what proves it arrived.
  EXPECT_EQ(SimReadsSoon(OFS_CURSTATE, {1, 7}), (Bytes{1, 7})) << "the instrument's program";
  const CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  EXPECT_EQ(std::memcmp(image.progEdit.b, image.prog[1][7].b, SIZE_NAME), 0) << "the program was not loaded";
  EXPECT_EQ(model->GetMode(), eModeProgEdit);
}

TEST_F(TransferTest, PutCurSoundOfAnEmptySongChangesNothing) {
  Connect();
  EXPECT_EQ(model->PutMode(eModeMulti), eModeMulti);
  const SSoundIndex before = model->GetCurSound(true);
  ForgetHeard();
  // The refused call returns the sound that was already current, not the one asked for, and sends
  // nothing.
  const SSoundIndex after = model->PutCurSound(SSoundIndex{0, 20});
  EXPECT_EQ(after.bank, before.bank);
  EXPECT_EQ(after.number, before.number);
  EXPECT_EQ(Heard(), Names{});
}

// A sound audition moves the instrument's program but not the edit buffer; discarded, the saved program
// comes back as a program change and as a current-program dump; kept, the edit buffer takes the last one.
TEST_F(TransferTest, ASoundAuditionIsDiscardedOrKept) {
  Connect();
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  // Both outcomes run on one connection, so the second pass also shows that a discarded audition
  // leaves the model able to begin another.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "discarded");
    model->PutCurSound(Program(0, 3));
    // XOR with a nonzero value changes the byte whatever it held.
    image.progEdit.b[100] ^= 0x5A;  // an edit the audition must not lose
    const CHUNK_PROG edited = image.progEdit;
    ASSERT_TRUE(model->BeginAudition(AUDCTX_SOUND));
    EXPECT_FALSE(model->BeginAudition(AUDCTX_SOUND)) << "a second audition started";
    model->PutCurSound(Program(2, 9));
    EXPECT_EQ(SimReadsSoon(OFS_CURSTATE, {2, 9}), (Bytes{2, 9}));
    EXPECT_EQ(std::memcmp(image.progEdit.b, edited.b, SIZE_PROG), 0) << "the audition changed the edit buffer";
    ForgetHeard();
    EXPECT_TRUE(model->EndAudition(keep));
    EXPECT_FALSE(model->GetAuditionState());
    if (keep) {
      EXPECT_EQ(std::memcmp(image.progEdit.b, image.prog[2][9].b, SIZE_NAME), 0);
      EXPECT_EQ(model->GetCurSound(true).number, Program(2, 9).number);
    } else {
      EXPECT_EQ(Heard(), Names{"cur prog dump"});
      EXPECT_EQ(SimReadsSoon(OFS_CURSTATE, {0, 3}), (Bytes{0, 3})) << "the saved program was not selected again";
      // The whole record is compared, including the edit at byte 100, which selecting the stored
      // program again would not bring back.
      EXPECT_EQ(sim.Read(OFS_PROGEDIT, SIZE_PROG), Bytes(edited.b, edited.b + SIZE_PROG));
      EXPECT_EQ(std::memcmp(image.progEdit.b, edited.b, SIZE_PROG), 0);
      EXPECT_EQ(model->GetCurSound(true).number, Program(0, 3).number);
    }
  }
}

// Drum kits and patterns are auditioned in Global mode only; discarded, their own backups come back.
TEST_F(TransferTest, KitAndPatternAuditionsPutTheirRecordsBack) {
  Connect();
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  EXPECT_FALSE(model->BeginAudition(AUDCTX_DRUMKIT)) << "outside Global mode";
  EXPECT_FALSE(model->BeginAudition(AUDCTX_ARPPATTERN)) << "outside Global mode";
  model->PutMode(eModeGlobal);

  // BeginAudition takes no record number, so the kit is selected first. For kits the selection is
  // also the index in the image.
  model->GetDrumKits()->Select(40, 0);
  const CHUNK_DRUMKIT kit = image.drumkit[40];
  ASSERT_TRUE(model->BeginAudition(AUDCTX_DRUMKIT));
  image.drumkit[40].b[30] ^= 0x33;
  EXPECT_TRUE(model->EndAudition(false));
  EXPECT_EQ(std::memcmp(image.drumkit[40].b, kit.b, SIZE_DRUMKIT), 0);
  EXPECT_EQ(sim.Read(OFS_DRUMKIT + 40 * SIZE_DRUMKIT, SIZE_DRUMKIT), Bytes(kit.b, kit.b + SIZE_DRUMKIT));

  // Selection 9 is user pattern 4.
  model->GetArpPatterns()->Select(9, 0);
  // The index is the selection less 5 here: 9 - 5 = 4.
  const CHUNK_ARPPATTERN pattern = image.arppattern[4];
  const CHUNK_PROG sound = image.progEdit;
  ASSERT_TRUE(model->BeginAudition(AUDCTX_ARPPATTERN));
  image.arppattern[4].b[10] ^= 0x21;
  // A pattern audition also restores the program edit buffer, so both records are changed and two
  // dumps are expected.
  image.progEdit.b[200] ^= 0x21;
  ForgetHeard();
  EXPECT_TRUE(model->EndAudition(false));
  EXPECT_EQ(Heard(), (Names{"pattern dump 4", "cur prog dump"}));
  EXPECT_EQ(std::memcmp(image.arppattern[4].b, pattern.b, SIZE_ARPPATTERN), 0);
  EXPECT_EQ(std::memcmp(image.progEdit.b, sound.b, SIZE_PROG), 0);
  EXPECT_EQ(sim.Read(OFS_ARPPATTERN + 4 * SIZE_ARPPATTERN, SIZE_ARPPATTERN),
            Bytes(pattern.b, pattern.b + SIZE_ARPPATTERN));
  EXPECT_EQ(model->GetArpPatterns()->GetSelection().first, 9u);
}

TEST_F(TransferTest, MasterVolumeAndRealtimeMIDI) {
  Connect();
  ForgetHeard();
  // 20000 exceeds the 14-bit maximum, 127 * 128 + 127 = 16383, so the value is clamped before it
  // is stored and sent.
  model->PutMasterVolume(20000);
  EXPECT_EQ(model->GetMasterVolume(), 16383u);
  const uint8_t cc[3] = {0xB0, 0x07, 0x40};
  ASSERT_TRUE(model->GetRemoteMidi()->UIActivate());
  EXPECT_FALSE(model->RTMIDIOut(0, cc, 3, eChgEdit)) << "sent while a transfer's window is up";
  model->GetRemoteMidi()->UIDeactivate();
  EXPECT_TRUE(model->RTMIDIOut(0, cc, 3, eChgEdit));
  // The accepted control change adds no entry here; only its return value is checked.
  EXPECT_EQ(Heard(), Names{"volume 16383"});
}
