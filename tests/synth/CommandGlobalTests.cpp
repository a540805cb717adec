// User scales, controller assignments, drum kits, arpeggio patterns and the dispatch itself.
#include <gtest/gtest.h>

#include <vector>

#include "framework/Trace.h"
#include "model/CopyScale.h"
#include "model/InitChunks.h"
#include "tests/synth/CommandTestSupport.h"

using namespace Q52230;
using synthtest::Log;

namespace {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<int>;

// Sixteen octave scales of 12 values fill the first 192 bytes, and the 128 values of the all-note
// scale follow, 320 in all.
Values Octave(const CHUNK_USERSCALE& s, unsigned u) { return Values(s.b + 12 * u, s.b + 12 * u + 12); }
Values AllNote(const CHUNK_USERSCALE& s) { return Values(s.b + 192, s.b + 320); }

TEST(CopyScaleTest, PureScalesAreShiftedToTheKeyAndTruncatedTowardZero) {
  CHUNK_USERSCALE s{};
  // The arguments are source, key and destination: destination 3 is user octave scale 3, bytes 36
  // to 47.
  EXPECT_TRUE(s.CopyScale(eFromPureMajor, eKeyC, 3));
  EXPECT_EQ(Octave(s, 3), (Values{15, -13, 19, 31, 1, 13, -15, 17, -11, 0, 32, 3}));
  EXPECT_TRUE(s.CopyScale(eFromPureMajor, 9, 0));
  EXPECT_EQ(Octave(s, 0), (Values{0, -29, 3, 15, -13, -1, -31, 1, -27, -15, 17, -11}));
  EXPECT_TRUE(s.CopyScale(eFromPureMinor, eKeyC, 1));
  // 16000 / 330 is 48.48, and integer division keeps 48.
  EXPECT_EQ(Octave(s, 1)[1], (125 * 128) / 330);
  EXPECT_TRUE(s.CopyScale(eFromKirnberger, 5, 2));
  EXPECT_EQ(Octave(s, 2), Values(KirnbergerOctTable, KirnbergerOctTable + 12)) << "key only moves pure scales";
}

TEST(CopyScaleTest, AllNoteScaleAndTheSourcesAnOctaveCannotTake) {
  CHUNK_USERSCALE s{};
  for (unsigned i = 0; i < 12; ++i) s.b[24 + i] = int8_t(i * 3 - 10);  // user octave scale 2
  // Sources from 10 on are the user octave scales, so 12 is scale 2, filled above. Sixteen scales
  // end at 25, which is why 26 is refused below.
  EXPECT_TRUE(s.CopyScale(12, 0, eToAllNote));
  const Values all = AllNote(s);
  // The octave repeats over the whole keyboard: note 13 takes tone 1, 1 * 3 - 10 = -7.
  for (unsigned n = 0; n < 128; ++n) ASSERT_EQ(all[n], int(n % 12) * 3 - 10) << n;
  EXPECT_EQ(all[12], all[0]);

  EXPECT_TRUE(s.CopyScale(eFromStretch, 0, eToAllNote));
  EXPECT_EQ(AllNote(s), Values(StretchTable, StretchTable + 128));

  const CHUNK_USERSCALE before = s;
  // The 128-value stretch table doesn't fit 12 tones. CopyScale still returns true and changes
  // nothing, while the command built on it returns false for the same request.
  EXPECT_TRUE(s.CopyScale(eFromStretch, 0, 5));
  EXPECT_FALSE(s.CopyScale(26, 0, eToAllNote));
  EXPECT_FALSE(s.CopyScale(eFromEqual, 0, 17));
  EXPECT_EQ(Bytes(s.b, s.b + 320), Bytes(before.b, before.b + 320));
}

class GlobalCommandTest : public synthtest::CommandTest {
 protected:
  void SetUp() override { link->log.clear(); }
  CHUNK_USERSCALE& Scales() { return *reinterpret_cast<CHUNK_USERSCALE*>(image.global.b + OFS_GLOBAL_USERSCALE); }
  // A kit is a 24-byte head and 128 keys of 196 bytes, 25112 in all, the size seen in the dumps.
  Bytes Key(unsigned kit, unsigned key) {
    const uint8_t* at = image.drumkit[kit].b + 24 + 196 * key;
    return Bytes(at, at + 196);
  }
  // `user` counts user patterns from 0. The 48 steps of 8 bytes follow a 40-byte head and end the
  // 424-byte pattern.
  Bytes StepOf(unsigned user, unsigned step) {
    const uint8_t* at = image.arppattern[user].b + 40 + 8 * step;
    return Bytes(at, at + 8);
  }
  void MarkSteps(unsigned user) {
    // The seed wraps at 256, so steps 32 apart get the same one: steps 0 and 32 can't be told
    // apart.
    for (unsigned s = 0; s < 48; ++s) Mark(image.arppattern[user].b + 40 + 8 * s, 8, uint8_t(8 * s));
  }
};

TEST_F(GlobalCommandTest, CopyScaleIntoTheGlobalRecordSendsNothing) {
  Scales().b[36] = 77;  // user octave scale 3
  // Source 13 is user octave scale 3, the destination itself, so the value set above has to
  // survive.
  EXPECT_TRUE(Exec(RSCMD_COPYSCALE, 13, 0, 3));
  EXPECT_EQ(Scales().b[36], 77) << "a scale onto itself";
  EXPECT_TRUE(Exec(RSCMD_COPYSCALE, eFromPureMajor, 0, 3));
  EXPECT_EQ(Octave(Scales(), 3)[0], 15);
  EXPECT_FALSE(Exec(RSCMD_COPYSCALE, 26, 0, 3));
  EXPECT_FALSE(Exec(RSCMD_COPYSCALE, 0, 0, 17));
  const Values octave5 = Octave(Scales(), 5);
  EXPECT_FALSE(Exec(RSCMD_COPYSCALE, eFromStretch, 0, 5)) << "the stretch table fits no octave scale";
  EXPECT_EQ(Octave(Scales(), 5), octave5);
  EXPECT_TRUE(Exec(RSCMD_COPYSCALE, eFromStretch, 0, eToAllNote));
  EXPECT_EQ(AllNote(Scales()), Values(StretchTable, StretchTable + 128));
  EXPECT_TRUE(link->log.empty());
  EXPECT_EQ(status, kUntouched);
}

TEST_F(GlobalCommandTest, ResetCCAssignThroughTheGlobalSection) {
  EXPECT_TRUE(Exec(RSCMD_RESETCCASSIGN, 1));
  EXPECT_EQ(Bytes(image.global.b + 9225, image.global.b + 9230), (Bytes{14, 22, 23, 24, 25}));
  EXPECT_TRUE(Exec(RSCMD_RESETCCASSIGN, 0));
  EXPECT_EQ(Bytes(image.global.b + 9225, image.global.b + 9230), Bytes(5, 0xFF));
  // 0xFF in a signed byte is -1, which is what the section's parameter reads after the reset with
  // 0.
  EXPECT_EQ(model->GetGlobal()->GetParamI(int(0x80000521u)), -1);
}

TEST_F(GlobalCommandTest, CopyDrumKitFromAPresetKitIntoTheSelectedKit) {
  model->GetDrumKits()->PutCurSel(40);
  // Preset kits start at 48, so 50 is entry 2 of the initial kits.
  EXPECT_TRUE(Exec(RSCMD_COPYDRUMKIT, 50));
  EXPECT_EQ(Bytes(image.drumkit[40].b, image.drumkit[40].b + SIZE_DRUMKIT),
            Bytes(VINITCHUNK_DRUMKIT_Q52230[2].b, VINITCHUNK_DRUMKIT_Q52230[2].b + SIZE_DRUMKIT));
  // The dump names a bank of 32 kits and a number in it: kit 40 is bank 1, number 8.
  EXPECT_EQ(link->log, Log{"SendDrumkitDump 1 8 25112 0"});
  EXPECT_FALSE(Exec(RSCMD_COPYDRUMKIT, 57));

  // A dump that times out makes the command return false, but the copy is not undone.
  link->results["SendDrumkitDump"] = kRemoteTimeout;
  EXPECT_FALSE(Exec(RSCMD_COPYDRUMKIT, 3));
  EXPECT_EQ(Bytes(image.drumkit[40].b, image.drumkit[40].b + SIZE_DRUMKIT),
            Bytes(image.drumkit[3].b, image.drumkit[3].b + SIZE_DRUMKIT))
      << "the image keeps the copy the instrument did not take";
}

TEST_F(GlobalCommandTest, KeySetupCopiesAndSwaps) {
  model->GetDrumKits()->PutCurSel(5);
  for (unsigned k = 0; k < 128; ++k) Mark(image.drumkit[5].b + 24 + 196 * k, 196, uint8_t(k));
  std::vector<Bytes> before;
  for (unsigned k = 0; k < 128; ++k) before.push_back(Key(5, k));

  // First key, last key, destination. Eight keys to 124 would run up to 131, so the copy stops at
  // 127. Source and destination overlap, and each key must still get the bytes from before the
  // copy: 124 takes 120, 127 takes 123.
  EXPECT_TRUE(Exec(RSCMD_COPYKEYSETUP, 120, 127, 124));
  for (unsigned k = 124; k < 128; ++k) EXPECT_EQ(Key(5, k), before[k - 4]) << k;
  EXPECT_EQ(Key(5, 123), before[123]);
  EXPECT_EQ(link->log, Log{"SendDrumkitDump 0 5 25112 0"});

  // The overlap the other way, one key down: 9 to 11 take 10 to 12, and 12 stays as it was.
  EXPECT_TRUE(Exec(RSCMD_COPYKEYSETUP, 10, 12, 9));
  EXPECT_EQ(Key(5, 9), before[10]);
  EXPECT_EQ(Key(5, 11), before[12]);
  EXPECT_EQ(Key(5, 12), before[12]);

  link->log.clear();
  EXPECT_TRUE(Exec(RSCMD_COPYKEYSETUP, 20, 10, 30)) << "an empty range";
  // 131 modulo 128 is 3, so the key is swapped with itself: true, with nothing sent.
  EXPECT_TRUE(Exec(RSCMD_SWAPKEYSETUP, 3, 131)) << "keys are taken modulo 128";
  EXPECT_TRUE(link->log.empty());
  EXPECT_TRUE(Exec(RSCMD_SWAPKEYSETUP, 0, 1));
  EXPECT_EQ(Key(5, 0), before[1]);
  EXPECT_EQ(Key(5, 1), before[0]);
}

TEST_F(GlobalCommandTest, CopyArpeggioPatternOnlyBetweenUserPatterns) {
  // Patterns 0 to 4 are presets and the user patterns follow, so 3 can't be written. Selection 12
  // is user pattern 7 and source 10 is user pattern 5, which is why the dump names 7.
  model->GetArpPatterns()->PutCurSel(3);
  EXPECT_FALSE(Exec(RSCMD_COPYARPPATTERN, 10));
  model->GetArpPatterns()->PutCurSel(12);
  EXPECT_FALSE(Exec(RSCMD_COPYARPPATTERN, 12));
  EXPECT_FALSE(Exec(RSCMD_COPYARPPATTERN, 1033));
  EXPECT_TRUE(link->log.empty());
  Mark(image.arppattern[5].b, SIZE_ARPPATTERN, 9);
  EXPECT_TRUE(Exec(RSCMD_COPYARPPATTERN, 10));
  EXPECT_EQ(Bytes(image.arppattern[7].b, image.arppattern[7].b + SIZE_ARPPATTERN),
            Bytes(image.arppattern[5].b, image.arppattern[5].b + SIZE_ARPPATTERN));
  EXPECT_EQ(link->log, Log{"SendArpPatternDump 7 424 0"});
}

TEST_F(GlobalCommandTest, StepEdits) {
  const unsigned user = 2;
  auto* patterns = model->GetArpPatterns();
  patterns->PutCurSel(user + 5);
  MarkSteps(user);
  EXPECT_TRUE(Exec(RSCMD_INITSTEPS, 1));
  for (unsigned s = 0; s < 48; ++s) {
    const Bytes step = StepOf(user, s);
    // Argument 1 switches the tones on: all 8 bits of byte 4 and the low 4 of byte 5.
    ASSERT_EQ(Bytes(step.begin(), step.begin() + 5), (Bytes{0, 80, 64, 0, 0xFF})) << s;
    ASSERT_EQ(step[5] & 0x0F, 0x0F);
    ASSERT_EQ(step[6], uint8_t(8 * s + 6)) << "bytes 6 and 7 stay";
  }

  MarkSteps(user);
  // Sets the pattern's length to 4 steps, so a rotation turns only steps 0 to 3 and step 4 stays
  // put. Argument 0 brings the last step to the front, and 1 undoes that.
  image.arppattern[user].b[25] = 4;
  const Bytes a = StepOf(user, 0), b = StepOf(user, 1), c = StepOf(user, 2), d = StepOf(user, 3), e = StepOf(user, 4);
  EXPECT_TRUE(Exec(RSCMD_ROTATESTEPS, 0));
  EXPECT_EQ((std::vector<Bytes>{StepOf(user, 0), StepOf(user, 1), StepOf(user, 2), StepOf(user, 3), StepOf(user, 4)}),
            (std::vector<Bytes>{d, a, b, c, e}));
  EXPECT_TRUE(Exec(RSCMD_ROTATESTEPS, 1));
  EXPECT_EQ(StepOf(user, 0), a);
  EXPECT_EQ(StepOf(user, 3), d);

  MarkSteps(user);
  const Bytes s10 = StepOf(user, 10), s11 = StepOf(user, 11), s12 = StepOf(user, 12);
  // Steps 10 to 12 to 46 would end at 48, one past the last, so step 12 has no place to go.
  EXPECT_TRUE(Exec(RSCMD_COPYSTEPS, 10, 12, 46));
  EXPECT_EQ(StepOf(user, 46), s10);
  EXPECT_EQ(StepOf(user, 47), s11) << "the copy past the last step is left out";
  EXPECT_EQ(StepOf(user, 12), s12);
  // A copy onto itself and a range that ends before it starts are both refused, unlike the empty
  // key range, which succeeds.
  EXPECT_FALSE(Exec(RSCMD_COPYSTEPS, 5, 5, 5));
  EXPECT_FALSE(Exec(RSCMD_COPYSTEPS, 6, 5, 9));
  EXPECT_TRUE(Exec(RSCMD_COPYSTEPS, 10, 11, 3));
  EXPECT_EQ(StepOf(user, 4), s11);

  // Delete and insert at the current step: the steps after it move, step 47 keeps its contents on a delete
  // and is lost on an insert; the inserted step is the initial one with its tones off.
  const Bytes initialStep{0, 80, 64, 0, 0};
  // The first step, one in the middle and the last two, where the moving tail shrinks to one step
  // and then to none.
  for (int at : {0, 20, 46, 47}) {
    SCOPED_TRACE(testing::Message() << "current step " << at);
    model->SetCurrentArpStep(at);
    ASSERT_EQ(patterns->GetCurStep(), at);
    MarkSteps(user);
    std::vector<Bytes> before;
    for (unsigned s = 0; s < 48; ++s) before.push_back(StepOf(user, s));
    EXPECT_TRUE(Exec(RSCMD_DELETESTEP, int(user) + 5));
    // Deleting at 46 moves 47 down and also leaves it in place, so the last two steps are then
    // equal.
    for (int s = 0; s < 48; ++s) EXPECT_EQ(StepOf(user, s), before[s < at || s == 47 ? s : s + 1]) << "step " << s;

    // Marked afresh, since the delete has moved the steps; `before` then describes the pattern
    // again.
    MarkSteps(user);
    EXPECT_TRUE(Exec(RSCMD_INSERTSTEP, int(user) + 5));
    for (int s = 0; s < 48; ++s) {
      const Bytes step = StepOf(user, s);
      if (s == at) EXPECT_EQ(Bytes(step.begin(), step.begin() + 5), initialStep);
      else EXPECT_EQ(step, before[s < at ? s : s - 1]) << "step " << s;
    }
  }

  patterns->PutCurSel(2);
  EXPECT_FALSE(Exec(RSCMD_INITSTEPS, 0)) << "a preset pattern";
  // The pattern comes from the argument here, and 4 is the last preset.
  EXPECT_FALSE(Exec(RSCMD_DELETESTEP, 4));
}

TEST_F(GlobalCommandTest, HousekeepingAndUnknownCodes) {
  EXPECT_TRUE(Exec(RSCMD_RESTOREDATA));
  EXPECT_TRUE(link->log.empty());
  EXPECT_TRUE(Exec(RSCMD_SAVEDEFAULT));

  testing::internal::CaptureStdout();
  g_enabletrace = 1;
  bool any = false;
  // Exec stands first in the condition, so each code is run even if an earlier one had already set
  // `any`.
  for (int code : {0, 24, 49, 52, -1}) any = Exec(code) || any || status != kUntouched;
  g_enabletrace = 0;
  EXPECT_FALSE(any);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "RemoteSynth: command not implemented, code=0\nRemoteSynth: command not implemented, code=24\n"
            "RemoteSynth: command not implemented, code=49\nRemoteSynth: command not implemented, code=52\n"
            "RemoteSynth: command not implemented, code=-1\n");
  EXPECT_TRUE(link->log.empty());
}

TEST(CommandStatusTextTest, PagesShowTheseTexts) {
  EXPECT_STREQ(CommandStatusText(0xC0000004u), "Error!\nMode is Wrong");
  EXPECT_STREQ(CommandStatusText(0xC0000002u), "Error!\nWrite Protected.");
  EXPECT_STREQ(CommandStatusText(0xC0000041u), "Error!\nPreset data.");
  EXPECT_STREQ(CommandStatusText(0x80000004u), "Error!\nTimeOut");
  // A code without a text of its own gets the plain "Error".
  EXPECT_STREQ(CommandStatusText(0x80000002u), "Error");
}

}  // namespace
