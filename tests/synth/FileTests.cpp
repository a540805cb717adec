// The model's file operations over its own image and sections: bank chunks with and without the
// global record, a host chunk from another editor, a file round trip and the auto-load.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "persist/PersistTypes.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/support/KeptRestore.h"

using namespace Q52230;

namespace {

// Save streams a model's file into a string, so a test can compare chunk sizes and index single
// bytes without touching the disk.
class FileTest : public synthtest::ModelTest {
 protected:
  std::string Save(CRemoteSynthImpl& from, FTYPE type) {
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    EXPECT_EQ(1, from.SaveStream(out, type, 0));
    return out.str();
  }
};

}  // namespace

TEST_F(FileTest, BankChunksCarryTheGlobalRecordWhenItsSwitchIsOn) {
  CSetupSectionImpl& setup = *static_cast<CSetupSectionImpl*>(model->GetSetup());
  // The other section switches keep whatever they had for both saves, so the two chunks can differ
  // only through the global switch.
  setup.PutParamI(SETUP_ALLSW, 0);
  setup.PutParamI(SETUP_GLOBALSW, 0);
  const std::string without = Save(*model, FTYPE_SELECTEDBANKS);
  setup.PutParamI(SETUP_GLOBALSW, 1);
  const std::string with = Save(*model, FTYPE_SELECTEDBANKS);
  // Stops the test before byte 42 of the longer chunk is read if that chunk is too short to hold
  // it.
  ASSERT_GT(with.size(), 44u);
  EXPECT_EQ(0, without[32 + 10]);
  EXPECT_EQ(1, with[32 + 10]);
  EXPECT_EQ(with.size(), without.size() + SIZE_GLOBAL + 2);

  // A host recall of that chunk restores the global settings.
  synthtest::RecordingLink* otherLink = new synthtest::RecordingLink;
  // Declared before the model that keeps a pointer to it: locals are destroyed in reverse order,
  // so the session outlives the model.
  testsupport::KeptRestore restore;
  CRemoteSynthImpl other(nullptr, otherLink);
  other.SetRestoreSession(&restore);
  CHUNK_REMOTESYNTH& otherImage = *other.GetRawChunkPtr();
  // Two fresh models could hold equal global records, and the comparison below would then pass
  // with nothing loaded.
  std::memset(otherImage.global.b, 0x5A, 100);
  std::istringstream chunk(with, std::ios::binary);
  EXPECT_TRUE(other.LoadStreamFromHost(chunk, false, true));
  EXPECT_EQ(0, std::memcmp(otherImage.global.b, image.global.b, SIZE_GLOBAL));
  EXPECT_TRUE(restore.pending);
}

TEST_F(FileTest, FilesRoundTripAndUnreadableOnesChangeNothing) {
  // Marks one program, bank 2 number 5, with 13 characters and no terminator, so the image saved
  // differs from a fresh model's.
  std::memcpy(image.prog[2][5].b, "Saved Program", 13);
  const std::string path = preferences.dir.path + "/all.ZMRall";
  ASSERT_EQ(1, model->SaveFile(path.c_str(), FTYPE_ALL, 0));

  synthtest::RecordingLink* otherLink = new synthtest::RecordingLink;
  CRemoteSynthImpl other(nullptr, otherLink);
  CHUNK_REMOTESYNTH& otherImage = *other.GetRawChunkPtr();
  EXPECT_EQ(1, other.LoadFile(path.c_str(), 0));
  EXPECT_EQ(0, std::memcmp(otherImage.prog, image.prog, sizeof image.prog));

  // Taken after the good load, so the refused stream must leave the loaded data byte for byte, not
  // merely a blank image.
  const auto before = std::make_unique<CHUNK_REMOTESYNTH>(otherImage);
  std::istringstream garbage(std::string(500, 'x'), std::ios::binary);
  EXPECT_FALSE(other.LoadStreamFromHost(garbage, false, false)) << "the loader's refusal reaches the caller";
  EXPECT_EQ(0, std::memcmp(before.get(), &otherImage, sizeof otherImage));
  // A missing file throws from LoadFile, while AutoLoadData below reports the same case by
  // returning false.
  EXPECT_THROW(other.LoadFile((preferences.dir.path + "/missing.ZMRpr").c_str(), 0), fileioerror);

  EXPECT_TRUE(other.AutoLoadData(path.c_str()));
  EXPECT_EQ(eModeProgPlay, other.GetMode());
  // After the auto-load the edit buffer must match the first program of the first bank, as Program
  // play shows it.
  EXPECT_EQ(0, std::memcmp(otherImage.progEdit.b, otherImage.prog[0][0].b, SIZE_PROG));
  EXPECT_FALSE(other.AutoLoadData((preferences.dir.path + "/missing.ZMRall").c_str()));
}
