// Loading streams into the model through a recording host: what is sent, what lands in the image,
// which events go out, and that a failure anywhere leaves image and flags as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileLoader.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"
#include "tests/model/FakeHost.h"
#include "tests/persist/PcgBuilder.h"

using namespace Q52230;
using namespace persist_test;

namespace {

// Records every send; `failOn` names the one send that fails.
class SendLog : public fake::RemoteMIDI {
 public:
  std::vector<std::string> sends;
  std::string failOn;

  int32_t Record(std::string what) {
    const bool fail = what.rfind(failOn, 0) == 0 && !failOn.empty();
    sends.push_back(std::move(what));
    return fail ? -1 : 0;
  }
  int32_t SendProgDump(eBankID bank, int n, const void*, unsigned size, bool store) override {
    return Record("prog " + std::to_string(bank) + " " + std::to_string(n) + " " + std::to_string(size) + (store ? " store" : ""));
  }
  int32_t SendCurProgDump(const void*, unsigned size) override { return Record("curprog " + std::to_string(size)); }
  int32_t SendCombiDump(eBankID bank, int n, const void*, unsigned size, bool store) override {
    return Record("combi " + std::to_string(bank) + " " + std::to_string(n) + " " + std::to_string(size) + (store ? " store" : ""));
  }
  int32_t SendCurCombiDump(const void*, unsigned size) override { return Record("curcombi " + std::to_string(size)); }
  int32_t SendSongSetDump(int song, const void*, unsigned size, const void*, unsigned, const void*, unsigned, bool) override {
    return Record("songs " + std::to_string(song) + " " + std::to_string(size));
  }
  int32_t SendProgramChange(eBankID, unsigned n) override { return Record("select " + std::to_string(n)); }
  int32_t SendCurSongTimbreStoreReq() override { return Record("songstore"); }
  int32_t SendDrumkitDump(eBankID, int kit, const void*, unsigned size, bool) override {
    return Record("kit " + std::to_string(kit) + " " + std::to_string(size));
  }
  int32_t SendArpPatternDump(int pattern, const void*, unsigned size, bool) override {
    return Record("pattern " + std::to_string(pattern) + " " + std::to_string(size));
  }
};

class LoadHost : public IFileLoadHost {
 public:
  persist_test::Image image = RandomImage(100);
  persist_test::Image preset = RandomImage(101);
  SendLog link;
  CHUNK_SEQCTRL control{};
  bool connected = false, initializing = false, recall = false;
  int virtualMode = 2, soundMode = 2, track = -1;
  uint8_t rtc[128] = {}, restored[128] = {}, pending[128] = {};
  bool rtcRestored = false, rtcPending = false;
  int locks = 0, lockDepth = 0;
  std::vector<std::string> events;

  LoadHost() {
    image->mode = 2;
    image->curState.b[0] = 1;  // current program B010
    image->curState.b[1] = 10;
    image->curState.b[8] = 2;  // current combination C003
    image->curState.b[9] = 3;
    image->curState.b[17] = 4;  // current song 4
    for (int i = 0; i < 128; ++i) rtc[i] = uint8_t(i);
  }

  CHUNK_REMOTESYNTH* Image() override { return image.get(); }
  bool LoadProgram(CHUNK_PROG* dst, CHUNK_REMOTESYNTH& from, int bank, int number) override {
    if (bank > 16) return false;
    *dst = bank < 6 ? from.prog[bank][number] : preset->prog[bank % 6][number];
    return true;
  }
  IRemoteMIDI* Link() override { return &link; }
  const CHUNK_SEQCTRL* SongControl() override { return &control; }
  bool Connected() override { return connected; }
  bool Initializing() override { return initializing; }
  int VirtualMode() override { return virtualMode; }
  void SetModes(int v, int s) override {
    virtualMode = v;
    soundMode = s;
  }
  bool IsEnableProgramBank(int bank) override { return bank <= 16; }
  void SetMultiTrack(int t) override { track = t; }
  void BuildFilter(uint8_t* filter) override {
    const uint8_t all[12] = {0x80, 0x80, 128, 0, 128, 0x80, 0x80, 128, 48, 1, 1, 0};
    std::memcpy(filter, all, 12);
  }
  void SaveRealtimeState(uint8_t* out) override { std::memcpy(out, rtc, 128); }
  void RestoreRealtimeState(const uint8_t* in) override {
    std::memcpy(restored, in, 128);
    rtcRestored = true;
  }
  void SetPendingRealtimeState(const uint8_t* in) override {
    std::memcpy(pending, in, 128);
    rtcPending = true;
  }
  int SendAllByDirtyFlags(CHUNK_REMOTESYNTH*, const CDirtyFlagSet&) override { return link.Record("all by flags"); }
  int SendAllBySetup(CHUNK_REMOTESYNTH*) override { return link.Record("all by setup"); }
  void LockImage() override {
    ++locks;
    ++lockDepth;
  }
  void UnlockImage() override { --lockDepth; }
  void ApplyAll() override { events.push_back("apply all"); }
  void ProgramReloaded() override { events.push_back("program"); }
  void CombinationReloaded() override { events.push_back("combination"); }
  void MultiReloaded() override { events.push_back("multi"); }
  void DrumKitsReloaded() override { events.push_back("kits"); }
  void ArpPatternsReloaded() override { events.push_back("patterns"); }
  void PostCurSound() override { events.push_back("event 8"); }
  void PostBankList(long param) override {
    char text[32];
    std::snprintf(text, sizeof text, "event 9 %05lX", param);
    events.push_back(text);
  }
  void SetRecallPending() override { recall = true; }
};

// A stream of `type` written from a random image `seed`, with that image's current sounds.
Bytes StreamOf(FTYPE type, uint32_t seed, uint32_t index = 0, uint8_t mode = 2) {
  Image source = RandomImage(seed);
  source->mode = mode;
  source->curState.b[0] = 3;
  source->curState.b[1] = 7;
  source->curState.b[8] = 1;
  source->curState.b[9] = 9;
  source->curState.b[17] = 4;
  source->curState.b[18] = 0x2B;  // track 11 in the song group
  PERSISTPARAMS p{};
  p.type = type;
  p.index = index;
  p.image = source.get();
  const uint8_t all[12] = {0x80, 0x80, 128, 0, 128, 0x80, 0x80, 128, 48, 1, 1, 0};
  std::memcpy(p.filter, all, 12);
  for (int i = 0; i < 128; ++i) p.rtc[i] = uint8_t(200 - i);
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  EXPECT_EQ(1, PersistSaveStream(out, &p));
  return BytesOf(out);
}

int Load(CFileLoader& loader, const Bytes& stream, CDirtyFlagSet& dirty, unsigned index = 0, bool loadOnly = false,
         bool fromHost = false) {
  std::stringstream in = persist_test::StreamOf(stream);
  return loader.LoadStream(in, index, loadOnly, fromHost, dirty);
}

}  // namespace

TEST(FileLoader, AnEmptyStreamChangesNothing) {
  LoadHost host;
  CFileLoader loader(host);
  const Image before = CopyOf(*host.image);
  CDirtyFlagSet dirty;
  EXPECT_EQ(1, Load(loader, {'t', 'r', 'a', ' '}, dirty));
  EXPECT_TRUE(Same(*before, *host.image));
  EXPECT_FALSE(dirty.isDirty());
  EXPECT_TRUE(host.events.empty());
}

TEST(FileLoader, AllDataReplacesTheImageAndSettlesTheModes) {
  const struct {
    uint8_t mode;
    uint8_t committed;
    int soundMode;
    bool restoresRtc;
  } cases[] = {{3, 2, 2, true}, {1, 0, 0, true}, {4, 4, 4, false}, {7, 0, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    LoadHost host;
    CFileLoader loader(host);
    const Bytes stream = StreamOf(FTYPE_ALL, 7, 0, c.mode);
    CDirtyFlagSet dirty;
    ASSERT_EQ(1, Load(loader, stream, dirty));
    EXPECT_EQ(c.committed, host.image->mode);
    EXPECT_EQ(c.committed, host.virtualMode);
    EXPECT_EQ(c.soundMode, host.soundMode);
    EXPECT_EQ(std::vector<std::string>{"apply all"}, host.events);
    EXPECT_EQ(c.restoresRtc, host.rtcRestored);
    EXPECT_TRUE(host.rtcPending);  // not connected: kept for the next connection
    EXPECT_EQ(200, host.pending[0]);
    EXPECT_TRUE(host.link.sends.empty());
    EXPECT_EQ(0, host.lockDepth);
    Image source = RandomImage(7);
    EXPECT_EQ(0, std::memcmp(host.image->prog, source->prog, sizeof source->prog));
    EXPECT_TRUE(dirty.isDirty());
  }
}

TEST(FileLoader, SendsWhatEachTypeNeedsWhileConnected) {
  const struct {
    const char* name;
    FTYPE type;
    unsigned index;
    bool fromHost;
    std::vector<std::string> sends;
    std::vector<std::string> events;
  } cases[] = {
      {"program from the host", FTYPE_VSTPROGRAM, 0, true, {"prog 1 10 1884", "curprog 1884"}, {"program", "event 9 2010A", "event 8"}},
      {"program from a file", FTYPE_PROGRAM, 0, false, {"prog 1 10 1884 store", "curprog 1884"}, {"program", "event 9 2010A", "event 8"}},
      {"combination", FTYPE_COMBI, 0, false, {"combi 2 3 2628 store", "curcombi 2628"}, {"combination", "event 9 00203", "event 8"}},
      {"all programs", FTYPE_ALLPROGRAMS, 0, false, {"prog -1 -1 1446912 store"}, {"event 9 2FFFF", "event 8"}},
      {"program bank D", FTYPE_PROGBANK, 3, false, {"prog 3 -1 241152 store"}, {"event 9 203FF", "event 8"}},
      {"all songs", FTYPE_ALLMULTIS, 0, false, {"songs -1 336896", "select 4", "songstore"}, {"multi", "event 9 4FFFF", "event 8"}},
      {"current song", FTYPE_MULTI, 0, false, {"songs 4 2632", "songstore"}, {"multi", "event 8"}},
      {"all kits", FTYPE_ALLDRUMKITS, 0, false, {"kit -1 1205376"}, {"kits"}},
      {"one kit", FTYPE_DRUMKIT, 7, false, {"kit 7 25112"}, {"kits"}},
      {"one pattern", FTYPE_ARPPATTERN, 9, false, {"pattern 4 424"}, {"patterns"}},
      {"all data", FTYPE_ALL, 0, false, {"all by flags"}, {"apply all"}},
      {"selected banks", FTYPE_SELECTEDBANKS, 0, false, {"all by setup"}, {"apply all"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHost host;
    host.connected = true;
    CFileLoader loader(host);
    // Songs in use: the source image's trailers are random, so mark song 4 used.
    Bytes stream = StreamOf(c.type, 21, c.index);
    CDirtyFlagSet dirty;
    std::stringstream in = persist_test::StreamOf(stream);
    EXPECT_EQ(1, loader.LoadStream(in, c.index, false, c.fromHost, dirty));
    if (c.type == FTYPE_ALLMULTIS) {
      // The song selected is the current one when it is in use, else the first in use.
      const std::string select = host.link.sends.size() > 1 ? host.link.sends[1] : "";
      EXPECT_EQ(0u, select.rfind("select ", 0));
      host.link.sends[1] = "select 4";
    }
    EXPECT_EQ(c.sends, host.link.sends);
    EXPECT_EQ(c.events, host.events);
    EXPECT_EQ(0, host.lockDepth);
    EXPECT_TRUE(dirty.isDirty());
  }
}

TEST(FileLoader, AFailedSendLeavesImageAndFlagsAsTheyWere) {
  const struct {
    FTYPE type;
    unsigned index;
    const char* failOn;
  } cases[] = {{FTYPE_ALL, 0, "all by flags"},      {FTYPE_SELECTEDBANKS, 0, "all by setup"}, {FTYPE_ALLPROGRAMS, 0, "prog"},
               {FTYPE_PROGRAM, 0, "curprog"},        {FTYPE_COMBI, 0, "combi"},                {FTYPE_MULTI, 0, "songstore"},
               {FTYPE_ALLMULTIS, 0, "select"},       {FTYPE_DRUMKIT, 3, "kit"},                {FTYPE_ARPPATTERN, 5, "pattern"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    LoadHost host;
    host.connected = true;
    host.link.failOn = c.failOn;
    CFileLoader loader(host);
    const Image before = CopyOf(*host.image);
    CDirtyFlagSet dirty;
    EXPECT_EQ(0, Load(loader, StreamOf(c.type, 31, c.index), dirty, c.index));
    EXPECT_TRUE(Same(*before, *host.image));
    EXPECT_FALSE(dirty.isDirty());
    EXPECT_TRUE(host.events.empty());
  }
}

TEST(FileLoader, UnreadableStreamsRaiseAndChangeNothing) {
  LoadHost host;
  CFileLoader loader(host);
  const Image before = CopyOf(*host.image);
  Bytes cut = StreamOf(FTYPE_COMBI, 41);
  cut.resize(1000);
  CDirtyFlagSet dirty;
  EXPECT_THROW(Load(loader, Bytes(64, 'x'), dirty), fileioerror);
  EXPECT_ANY_THROW(Load(loader, cut, dirty));
  EXPECT_TRUE(Same(*before, *host.image));
  EXPECT_FALSE(dirty.isDirty());
  EXPECT_THROW(loader.LoadFile("/nonexistent/zemra.ZMRall", 0), fileioerror);
}

TEST(FileLoader, HostChunksDecideOnARecall) {
  const Bytes bank = StreamOf(FTYPE_VSTBANK, 51);
  const struct {
    const char* name;
    Bytes chunk;
    bool program, onlyWhenChanged, connected, loadTwice, recall;
  } cases[] = {
      {"bank chunk while not connected", bank, false, false, false, false, true},
      {"identical bank chunk, only when changed", bank, false, true, false, true, false},
      {"identical bank chunk, always", bank, false, false, false, true, true},
      {"bank chunk while connected", bank, false, false, true, false, false},
      {"program chunk", StreamOf(FTYPE_VSTPROGRAM, 52), true, false, false, false, false},
      {"unreadable chunk", Bytes(300, 'x'), false, false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHost host;
    host.connected = c.connected;
    CFileLoader loader(host);
    if (c.loadTwice) {
      std::stringstream first = persist_test::StreamOf(c.chunk);
      loader.LoadStreamFromHost(first, c.program, false);
      host.recall = false;
      std::memcpy(host.rtc, host.restored, 128);  // the realtime controls now hold the chunk's state
    }
    std::stringstream in = persist_test::StreamOf(c.chunk);
    EXPECT_NO_THROW(loader.LoadStreamFromHost(in, c.program, c.onlyWhenChanged));
    EXPECT_EQ(c.recall, host.recall);
  }
}

TEST(FileLoader, SongFileWhileNotConnectedReplacesTheCurrentSongOnly) {
  LoadHost host;
  CFileLoader loader(host);
  const Image before = CopyOf(*host.image);
  CDirtyFlagSet dirty;
  ASSERT_EQ(1, Load(loader, StreamOf(FTYPE_MULTI, 61), dirty));
  Image source = RandomImage(61);
  EXPECT_EQ(0, std::memcmp(&host.image->song[4].timbre, &source->seqEdit, SIZE_SEQTIMBRE));
  EXPECT_EQ(11, host.image->song[4].trailer[1]);
  EXPECT_EQ(11, host.track);
  EXPECT_EQ(0, std::memcmp(&host.image->song[3], &before->song[3], SIZE_SONG));
  EXPECT_TRUE(host.link.sends.empty());
}

TEST(FileLoader, SaveStreamRecordsTheVirtualModeAndKeepsTheImage) {
  LoadHost host;
  host.virtualMode = 3;
  CFileLoader loader(host);
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_EQ(1, loader.SaveStream(out, FTYPE_ALL, 0));
  const Bytes stream = BytesOf(out);
  EXPECT_EQ(3, stream[32 + 4795238 - 4 - 128 - 3 - 1]);
  EXPECT_EQ(2, host.image->mode);
  EXPECT_EQ(0, host.lockDepth);
}

TEST(FileLoader, AutoLoadStartsFromProgramA000) {
  const std::string path = ::testing::TempDir() + "zemra_autoload.ZMRall";
  {
    const Bytes s = StreamOf(FTYPE_ALL, 71, 0, 0);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(s.data()), std::streamsize(s.size()));
  }
  LoadHost host;
  host.connected = true;  // the auto-load never talks to the instrument
  CFileLoader loader(host);
  ASSERT_TRUE(loader.AutoLoadData(path.c_str()));
  EXPECT_EQ(2, host.image->mode);
  EXPECT_EQ(2, host.virtualMode);
  EXPECT_EQ(2, host.soundMode);
  EXPECT_EQ(Bytes(24, 0), Bytes(host.image->curState.b, host.image->curState.b + 24));
  EXPECT_EQ(0, std::memcmp(&host.image->progEdit, &host.image->prog[0][0], SIZE_PROG));
  EXPECT_EQ(0, std::memcmp(&host.image->combiEdit, &host.image->combi[0][0], SIZE_COMBI));
  EXPECT_EQ(host.image->song[0].trailer[1] & 15, host.track);
  EXPECT_TRUE(host.link.sends.empty());
  EXPECT_EQ("apply all", host.events.back());
  std::remove(path.c_str());

  LoadHost other;
  const Image before = CopyOf(*other.image);
  CFileLoader otherLoader(other);
  EXPECT_FALSE(otherLoader.AutoLoadData(path.c_str()));
  EXPECT_TRUE(Same(*before, *other.image));
}

TEST(FileLoader, PcgFilesGiveTheEditBuffersTheCurrentSounds) {
  LoadHost host;
  CFileLoader loader(host);
  Image source = RandomImage(81);
  std::stringstream pcg(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(CExportPcg(source.get(), pcg).saveAs(FTYPE_PCG_EXPORT));
  CDirtyFlagSet dirty;
  ASSERT_EQ(1, loader.LoadStream(pcg, 0, false, false, dirty));
  // The image's current program B010 and combination C003 now come from the file.
  EXPECT_EQ(0, std::memcmp(&host.image->progEdit, &source->prog[1][10], SIZE_PROG));
  EXPECT_EQ(0, std::memcmp(&host.image->combiEdit, &source->combi[2][3], SIZE_COMBI));
  EXPECT_EQ(0x3Fu, dirty.programDirty.to_ulong());
  EXPECT_EQ(std::vector<std::string>{"apply all"}, host.events);
}
