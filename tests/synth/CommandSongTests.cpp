// The song commands of Multi mode on the image and as the link sees them.
#include <gtest/gtest.h>

#include <vector>

#include "model/InitChunks.h"
#include "tests/synth/CommandTestSupport.h"

using namespace Q52230;
using synthtest::Log;

namespace {

using Bytes = std::vector<uint8_t>;
Bytes Slice(const uint8_t* record, unsigned at, unsigned size) { return Bytes(record + at, record + at + size); }
// Timbres are 112 bytes each, starting at 836, so timbre 1 begins at 948. Combinations and songs
// share this layout, and the helper is used on both.
uint8_t* Timbre(uint8_t* record, unsigned t) { return record + 836 + 112 * t; }

class SongCommandTest : public synthtest::CommandTest {
 protected:
  // The logs are cleared last, so that whatever the mode change and setup record does not appear
  // in a test's expected log. Songs 0 to 3 are marked in use by a zero trailer byte.
  void SetUp() override {
    InMode(eModeMulti);
    SetCurrentSong(1);
    for (unsigned s = 0; s < 4; ++s) image.song[s].trailer[0] = 0;
    model->AdviseSink(&sink);
    link->log.clear();
    sink.events.clear();
  }
  uint8_t* songEdit() { return image.seqEdit.b; }
};

TEST_F(SongCommandTest, CopyFromCombinationKeepsTheSongsEffectsAndName) {
  uint8_t* combi = image.combi[1][4].b;
  // Marking comes first because the lines below overwrite single bytes of the run. The song is
  // seeded with 0x77 instead of 1, so unmodified bytes at the same offset differ between the two
  // sources.
  Mark(combi, SIZE_COMBI, 1);
  combi[792] = 0x34, combi[793] = 0x12;
  // The low five bits are the channel and the top three the status. 0xF0 must go out as 0xE0:
  // channel 16 is replaced by the song's channel 0 and the status stays.
  Timbre(combi, 0)[2] = 0xE0 | 16;  // global channel, status bits set
  Timbre(combi, 1)[2] = 0xA3;
  Timbre(combi, 1)[27] = 0x80;
  Mark(songEdit(), SIZE_SEQTIMBRE, 0x77);
  // Copied now because the command rewrites the edit buffer, and the checks need its former
  // effects and name.
  const Bytes song(songEdit(), songEdit() + SIZE_SEQTIMBRE);
  // The combination being edited differs from the stored one only in its tempo.
  SetCurrentCombi(1, 4);
  image.combiEdit = image.combi[1][4];
  image.combiEdit.b[792] = 0x99;

  EXPECT_TRUE(Exec(RSCMD_COPYFROMCOMBI, 1, 4, 0));
  const uint8_t* sent = link->bodies["SendCurSongTimbreDump"].data();
  EXPECT_EQ(Slice(sent, 0, 24), Slice(song.data(), 0, 24));
  EXPECT_EQ(Slice(sent, 24, 608), Slice(song.data(), 24, 608)) << "effects and effect LFOs stay";
  EXPECT_EQ(Slice(sent, 632, 160), Slice(combi, 632, 160));
  EXPECT_EQ(sent[792], 0x34) << "the stored tempo, not the edit buffer's";
  EXPECT_EQ(Timbre(const_cast<uint8_t*>(sent), 0)[2] & 0x1F, 0) << "the song's channel (control byte 1)";
  EXPECT_EQ(Timbre(const_cast<uint8_t*>(sent), 0)[2] & 0xE0, 0xE0);
  // 0xA3 & 0x1F leaves channel 3, with the status bits cleared.
  EXPECT_EQ(Timbre(const_cast<uint8_t*>(sent), 1)[2], 0x03) << "status 0 for a timbre with byte 27 bit 7";
  EXPECT_EQ(link->Transfers(), (Log{"SendSongSetDump 1 2632 5924 24 0", "SendSongSelect 1", "SendCurSongTimbreDump 2628"}));
  EXPECT_EQ(Slice(image.song[1].timbre.b, 0, SIZE_SEQTIMBRE), Slice(songEdit(), 0, SIZE_SEQTIMBRE));
}

TEST_F(SongCommandTest, NewSongIsCreatedInUseSelectedAndStored) {
  image.song[5].trailer[0] = 1;
  Mark(image.song[5].timbre.b, SIZE_SEQTIMBRE, 9);
  // A song number of 128 is refused before status is written, so the sentinel survives.
  EXPECT_FALSE(Exec(RSCMD_NEWSONG, 0, 0, 128, 2));
  EXPECT_EQ(status, kUntouched);
  link->log.clear();

  EXPECT_TRUE(Exec(RSCMD_NEWSONG, 0, 0, 5, 7));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.song[5].timbre.b), 8), "NEW SONG");
  // Compared from byte 24 on, because the name in front of it is the command's own.
  EXPECT_EQ(Slice(image.song[5].timbre.b, 24, SIZE_SEQTIMBRE - 24), Slice(INITCHUNK_SEQTIMBRE.b, 24, SIZE_SEQTIMBRE - 24));
  EXPECT_EQ(image.song[5].trailer[1], 0);
  EXPECT_EQ(image.song[5].trailer[0], 0) << "in use, so that it can be selected";
  // Uses the full log rather than Transfers(), so it also checks that the progress window opens
  // before the first transfer and closes after the last.
  EXPECT_EQ(link->log, (Log{"activate", "caption Transmitting...", "text SEQ", "SendSongSetDump 5 2628 5924 24 1",
                            "SendSongSelect 5", "SendCurSongTimbreStoreReq", "deactivate"}));
  EXPECT_EQ(status, 0u);

  // The refused dump must undo the creation: the name is blank and the in-use mark is back at 1,
  // so song 6 still counts as empty.
  link->results["SendSongSetDump"] = kRemoteProtected;
  image.song[6].trailer[0] = 1;
  EXPECT_FALSE(Exec(RSCMD_NEWSONG, 0, 0, 6, 7));
  EXPECT_EQ(Slice(image.song[6].timbre.b, 0, 8), Bytes(8, ' '));
  EXPECT_EQ(image.song[6].trailer[0], 1);
  EXPECT_EQ(status, 0xC0000002u);
}

TEST_F(SongCommandTest, DeleteSong) {
  std::memcpy(image.song[1].timbre.b, "Song One", 8);
  link->results["SendSongDeleteDump"] = kRemoteProtected;
  EXPECT_FALSE(Exec(RSCMD_DELETESONG));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.song[1].timbre.b), 8), "Song One");
  EXPECT_EQ(image.song[1].trailer[0], 0);

  link->results.clear();
  // Leaves song 1 as the sole song in use, so deleting it covers the case with no other song to
  // move to.
  for (unsigned s = 0; s < NUM_SONGS; ++s) image.song[s].trailer[0] = s == 1 ? 0 : 1;
  EXPECT_TRUE(Exec(RSCMD_DELETESONG));
  EXPECT_EQ(image.song[1].trailer[0], 1) << "the only song in use is gone here too";
  EXPECT_EQ(sink.events, Log{"banks 4 0/255"});

  link->log.clear();
  EXPECT_FALSE(Exec(RSCMD_DELETESONG)) << "no song in use";
  // Not even the progress window is opened when there is nothing to delete.
  EXPECT_TRUE(link->log.empty());
}

TEST_F(SongCommandTest, CopyFromSong) {
  EXPECT_FALSE(Exec(RSCMD_COPYFROMSONG, 1)) << "the current song";
  EXPECT_FALSE(Exec(RSCMD_COPYFROMSONG, 9)) << "an empty song";
  EXPECT_TRUE(link->log.empty());
  Mark(image.song[3].timbre.b, SIZE_SEQTIMBRE, 4);
  // This trailer byte lies outside the timbre record, so it needs its own check that the copy
  // takes it along.
  image.song[3].trailer[1] = 6;
  EXPECT_TRUE(Exec(RSCMD_COPYFROMSONG, 3));
  EXPECT_EQ(Slice(image.song[1].timbre.b, 0, SIZE_SEQTIMBRE), Slice(image.song[3].timbre.b, 0, SIZE_SEQTIMBRE));
  EXPECT_EQ(Slice(songEdit(), 0, 24), Slice(image.song[3].timbre.b, 0, 24));
  EXPECT_EQ(image.song[1].trailer[1], 6);
  EXPECT_EQ(link->Transfers(), (Log{"SendSongSetDump 1 2632 5924 24 0", "SendSongSelect 1", "SendCurSongTimbreDump 2628"}));
}

TEST_F(SongCommandTest, GMInitialiseSetsUpTheMasterEffects) {
  EXPECT_TRUE(Exec(RSCMD_GMINIT));
  EXPECT_EQ(link->Transfers(), (Log{"SendGMSystemOn", "SendCurSongTimbreDumpReq", "SendSongTimbreDump 1 2628",
                                     "SendCurSongTimbreDump 2628"}));
  const uint8_t* sent = link->bodies["SendCurSongTimbreDump"].data();
  EXPECT_EQ(Slice(sent, 404, 4), (Bytes{0xC8, 0x00, 0x00, 0x32}));
  EXPECT_EQ(Slice(sent, 472, 9), (Bytes{0x48, 0x00, 0x00, 0x59, 0x02, 0xA0, 0x90, 0x19, 0x06}));
  EXPECT_EQ(Slice(sent, 481, 55), Bytes(55, 0));
  EXPECT_EQ(model->GetEditBuffer(eModeMulti)->GetParamI(0x6B00), 29);
  EXPECT_EQ(model->GetEditBuffer(eModeMulti)->GetParamI(0x6B01), 85);

  // When the first step fails the command must stop there: no dump is requested and none is sent.
  link->results["SendGMSystemOn"] = kRemoteFailed;
  link->log.clear();
  EXPECT_FALSE(Exec(RSCMD_GMINIT));
  EXPECT_EQ(link->Transfers(), Log{"SendGMSystemOn"});
}

}  // namespace
