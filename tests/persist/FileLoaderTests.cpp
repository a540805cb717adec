// Loading streams into the model through a recording host: what is sent, what lands in the image,
// which events go out, and that a failure anywhere leaves image and flags as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/FileLoader.h"
#include "persist/Pcg.h"
#include "persist/Persist.h"
#include "tests/framework/TestTempDir.h"
#include "tests/model/FakeHost.h"
#include "tests/persist/PcgBuilder.h"

using namespace Q52230;
using namespace persist_test;

namespace {

// Records every send; `failOn` names the one send that fails.
class SendLog : public fake::RemoteMIDI {
 public:
  std::vector<std::string> sends;
  // Compared with the start of the recorded text: "prog" fails "prog 1 10 1884" but lets "curprog
  // 1884" through. The tests use this to choose which step of a load fails.
  std::string failOn;
  size_t failAt = SIZE_MAX;  // or the send of this position fails

  int32_t Record(std::string what) {
    // Without the test for an empty failOn each send would fail, since an empty text is a prefix
    // of all texts. The position is compared before the send is added, so failAt counts from 0.
    const bool fail = (what.rfind(failOn, 0) == 0 && !failOn.empty()) || sends.size() == failAt;
    // The refused send is recorded too, so `sends` lists what was tried, not what was accepted.
    sends.push_back(std::move(what));
    return fail ? -1 : 0;
  }
  // A bank or number of -1 in the text stands for a whole set, as in "prog 3 -1 241152" for the
  // 128 programs of 1884 bytes of one bank.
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
  int32_t SendProgramChange(eBankID, unsigned n) override { return Record("program change " + std::to_string(n)); }
  int32_t SendSongSelect(unsigned char n) override { return Record("select " + std::to_string(n)); }
  int32_t SendSongControlDump(int song, const void*, unsigned size) override {
    return Record("songctl " + std::to_string(song) + " " + std::to_string(size));
  }
  int32_t SendCurSongTimbreDump(const void*, unsigned size) override { return Record("cursong " + std::to_string(size)); }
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
  // The host's image and its preset sounds come from different seeds, so a program taken from the
  // wrong one of them is noticed.
  persist_test::Image image = RandomImage(100);
  persist_test::Image preset = RandomImage(101);
  SendLog link;
  CHUNK_SEQCTRL control{};
  bool connected = false, initializing = false, recall = false;
  int virtualMode = 2, soundMode = 2, track = -1;
  uint8_t rtc[128] = {}, restored[128] = {}, pending[128] = {};
  bool rtcRestored = false, rtcPending = false;
  // How often the image was locked, and how many locks are still open. Tests expect the depth to
  // be 0 again after a load, a failed one included.
  int locks = 0, lockDepth = 0;
  std::vector<std::string> events;

  LoadHost() {
    image->mode = 2;
    image->curState.b[0] = 1;  // current program B010
    image->curState.b[1] = 10;
    image->curState.b[8] = 2;  // current combination C003
    image->curState.b[9] = 3;
    image->curState.b[17] = 4;  // current song 4
    // The streams below carry 200 - i at position i, so at position 0 the host's own 0 and a
    // stream's 200 can be told apart.
    for (int i = 0; i < 128; ++i) rtc[i] = uint8_t(i);
  }

  CHUNK_REMOTESYNTH* Image() override { return image.get(); }
  bool LoadProgram(CHUNK_PROG* dst, CHUNK_REMOTESYNTH& from, int bank, int number) override {
    // Banks 0 to 5 come from the image handed in, banks 6 to 16 from the preset image, whose six
    // banks are used in turn: bank 7 gives preset bank 1. A higher bank is refused and leaves dst
    // as it was. IsEnableProgramBank keeps the same limit.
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
  // Both whole-image sends go through the link's log, so failOn can make them fail like a single
  // dump.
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
    // The parameter is kept as five hex digits so that the tables can show its parts: 2010A is
    // bank 1, number 10 (0x0A), and 203FF is all of bank 3.
    std::snprintf(text, sizeof text, "event 9 %05lX", param);
    events.push_back(text);
  }
  void SetRecallPending() override { recall = true; }
  void Report(const std::string& sentence) override { report = sentence; }
  std::string report;
};

// The random image `seed` with the current sounds the streams below are saved with.
Image StreamSource(uint32_t seed) {
  Image source = RandomImage(seed);
  source->curState.b[0] = 3;
  source->curState.b[1] = 7;
  source->curState.b[8] = 1;
  source->curState.b[9] = 9;
  source->curState.b[17] = 4;
  source->curState.b[18] = 0x2B;  // track 11 in the song group
  return source;
}

// A stream of `type` written from StreamSource(seed).
Bytes StreamOf(FTYPE type, uint32_t seed, uint32_t index = 0, uint8_t mode = 2) {
  Image source = StreamSource(seed);
  // Set on the copy just before saving, so a test can store a mode that the loader must settle.
  source->mode = mode;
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

// The first song in use in StreamSource(seed), or 0; the current song 4 is not in use there.
int FirstUsedSong(uint32_t seed) {
  const Image source = StreamSource(seed);
  // A first trailer byte other than 0 means the song is empty. The expected sends rely on song 4
  // being empty for this seed, because the loader then has to select another song; a new seed must
  // keep that true.
  EXPECT_NE(0, source->song[4].trailer[0]);
  for (int s = 0; s < int(NUM_SONGS); ++s)
    if (source->song[s].trailer[0] == 0) return s;
  return 0;
}

// Every song one by one (the empty ones as one-byte deletes), then the song to select and the store.
std::vector<std::string> AllSongSends(const Image& source, int select) {
  std::vector<std::string> sends;
  // A song in use goes out whole, its 2628 bytes of timbre and a 4-byte trailer making 2632. An
  // empty one becomes a control dump of a single byte.
  for (int s = 0; s < int(NUM_SONGS); ++s)
    sends.push_back(source->song[s].trailer[0] == 0 ? "songs " + std::to_string(s) + " 2632"
                                                    : "songctl " + std::to_string(s) + " 1");
  sends.push_back("select " + std::to_string(select));
  sends.push_back("songstore");
  return sends;
}

int Load(CFileLoader& loader, const Bytes& stream, CDirtyFlagSet& dirty, unsigned index = 0, bool loadOnly = false,
         bool fromHost = false) {
  // Qualified because this file has a StreamOf of its own, which builds a stream's bytes, while
  // this one wraps given bytes in a stringstream.
  std::stringstream in = persist_test::StreamOf(stream);
  return loader.LoadStream(in, index, loadOnly, fromHost, dirty);
}

}  // namespace

TEST(FileLoader, AnEmptyStreamChangesNothing) {
  LoadHost host;
  CFileLoader loader(host);
  const Image before = CopyOf(*host.image);
  CDirtyFlagSet dirty;
  // Four bytes with no content behind them count as a successful load, so the result is 1 although
  // no flag is set and no event goes out.
  EXPECT_EQ(1, Load(loader, {'t', 'r', 'a', ' '}, dirty));
  EXPECT_TRUE(Same(*before, *host.image));
  EXPECT_FALSE(dirty.isDirty());
  EXPECT_TRUE(host.events.empty());
}

TEST(FileLoader, AllDataReplacesTheImageAndSettlesTheModes) {
  // The mode in the file and what becomes of it: 3 is committed as 2, 1 and 7 as 0, while 2's
  // neighbour 4 stays 4. Mode 4 is also the one case that does not restore the realtime state at
  // once.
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
    // The plain random image is enough to compare with, since StreamSource changes nothing but the
    // current state.
    Image source = RandomImage(7);
    EXPECT_EQ(0, std::memcmp(host.image->prog, source->prog, sizeof source->prog));
    EXPECT_TRUE(dirty.isDirty());
  }
}

TEST(FileLoader, SendsWhatEachTypeNeedsWhileConnected) {
  // The expected sends name the host's current sounds, program 1 10 and combination 2 3, and not
  // the 3 7 and 1 9 stored in the stream. A program from a file is sent with "store", the same
  // from the plug-in's host without. All programs are 6 banks of 241152 bytes, 1446912 together.
  const struct {
    const char* name;
    FTYPE type;
    unsigned index;
    bool fromHost;
    std::vector<std::string> sends;
    std::vector<std::string> events;
  } cases[] = {
      {"program from the host", FTYPE_VSTPROGRAM, 0, true, {"curprog 1884", "prog 1 10 1884"}, {"program", "event 9 2010A", "event 8"}},
      {"program from a file", FTYPE_PROGRAM, 0, false, {"curprog 1884", "prog 1 10 1884 store"}, {"program", "event 9 2010A", "event 8"}},
      {"combination", FTYPE_COMBI, 0, false, {"curcombi 2628", "combi 2 3 2628 store"}, {"combination", "event 9 00203", "event 8"}},
      {"all programs", FTYPE_ALLPROGRAMS, 0, false, {"prog -1 -1 1446912 store"}, {"event 9 2FFFF", "event 8"}},
      {"program bank D", FTYPE_PROGBANK, 3, false, {"prog 3 -1 241152 store"}, {"event 9 203FF", "event 8"}},
      {"all songs", FTYPE_ALLMULTIS, 0, false, AllSongSends(StreamSource(21), FirstUsedSong(21)), {"multi", "event 9 4FFFF", "event 8"}},
      {"current song", FTYPE_MULTI, 0, false, {"songs 4 2632", "cursong 2628", "songstore"}, {"multi", "event 8"}},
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
    // The index is needed twice: StreamOf saves the chosen bank, kit or pattern with it, and the
    // loader puts the record in its place by it.
    EXPECT_EQ(1, loader.LoadStream(in, c.index, false, c.fromHost, dirty));
    EXPECT_EQ(c.sends, host.link.sends);
    EXPECT_EQ(c.events, host.events);
    EXPECT_EQ(0, host.lockDepth);
    EXPECT_TRUE(dirty.isDirty());
  }
}

TEST(FileLoader, AFailedSendLeavesImageAndFlagsAsTheyWere) {
  // Each row fails the first send of its load, before the instrument has taken a record. For all
  // songs the prefix is "song", which fits both "songs" and "songctl", whichever song 0 needs.
  const struct {
    FTYPE type;
    unsigned index;
    const char* failOn;
  } cases[] = {{FTYPE_ALL, 0, "all by flags"}, {FTYPE_SELECTEDBANKS, 0, "all by setup"}, {FTYPE_ALLPROGRAMS, 0, "prog"},
               {FTYPE_PROGRAM, 0, "curprog"},    {FTYPE_COMBI, 0, "curcombi"},                {FTYPE_MULTI, 0, "songs"},
               {FTYPE_ALLMULTIS, 0, "song"},     {FTYPE_DRUMKIT, 3, "kit"},                {FTYPE_ARPPATTERN, 5, "pattern"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    LoadHost host;
    host.connected = true;
    host.link.failOn = c.failOn;
    CFileLoader loader(host);
    const Image before = CopyOf(*host.image);
    CDirtyFlagSet dirty;
    // A refused send is reported and answered with 0. It does not raise, unlike a stream that
    // cannot be read.
    EXPECT_EQ(0, Load(loader, StreamOf(c.type, 31, c.index), dirty, c.index));
    EXPECT_TRUE(Same(*before, *host.image));
    EXPECT_FALSE(dirty.isDirty());
    EXPECT_TRUE(host.events.empty());
    EXPECT_FALSE(host.report.empty());
  }
}

// Once a record has landed in the instrument's memory, a later step that fails leaves it loaded on both
// sides: the image takes the record, its edit buffers stay as they were, and the report says so.
TEST(FileLoader, AFailureAfterTheRecordLandedKeepsItOnBothSides) {
  const struct {
    const char* name;
    FTYPE type;
    const char* failOn;
    // The position of the failing send, for the row where the text alone cannot single it out; the
    // other rows turn it off with SIZE_MAX.
    size_t failAt;
    std::function<void(const CHUNK_REMOTESYNTH& before, const CHUNK_REMOTESYNTH& after, const CHUNK_REMOTESYNTH& file)> check;
  } cases[] = {
      {"program not written", FTYPE_PROGRAM, "prog", SIZE_MAX,
       [](auto& before, auto& after, auto& file) {
         // "prog" lets the first send, "curprog", succeed and fails the write to the bank. So the
         // edit buffer holds the file's program, while the stored program B010 is still the old
         // one.
         EXPECT_EQ(0, std::memcmp(after.progEdit.b, file.progEdit.b, SIZE_PROG));
         EXPECT_EQ(0, std::memcmp(after.prog[1][10].b, before.prog[1][10].b, SIZE_PROG));
       }},
      {"combination not written", FTYPE_COMBI, "combi", SIZE_MAX,
       [](auto& before, auto& after, auto& file) {
         EXPECT_EQ(0, std::memcmp(after.combiEdit.b, file.combiEdit.b, SIZE_COMBI));
         EXPECT_EQ(0, std::memcmp(after.combi[2][3].b, before.combi[2][3].b, SIZE_COMBI));
       }},
      {"song store refused", FTYPE_MULTI, "songstore", SIZE_MAX,
       [](auto& before, auto& after, auto& file) {
         // The song's record had arrived before the store was refused, so song 4 takes the file's
         // timbre. Its track is 11, the low four bits of the 0x2B in the stream, but the edit
         // buffer seqEdit keeps its old content.
         EXPECT_EQ(0, std::memcmp(after.song[4].timbre.b, file.seqEdit.b, SIZE_SEQTIMBRE));
         EXPECT_EQ(11, after.song[4].trailer[1]);
         EXPECT_EQ(0, std::memcmp(after.seqEdit.b, before.seqEdit.b, SIZE_SEQTIMBRE));
       }},
      {"songs not selected", FTYPE_ALLMULTIS, "select", SIZE_MAX,
       [](auto&, auto& after, auto& file) { EXPECT_EQ(0, std::memcmp(after.song, file.song, sizeof file.song)); }},
      {"songs stopped at song 9", FTYPE_ALLMULTIS, "", 9,
       [](auto& before, auto& after, auto& file) {
         // Each song is one send, so position 9 is song 9. The nine songs before it have landed
         // and are kept; from song 9 on the image must be unchanged.
         EXPECT_EQ(0, std::memcmp(after.song, file.song, 9 * SIZE_SONG));
         EXPECT_EQ(0, std::memcmp(&after.song[9], &before.song[9], (NUM_SONGS - 9) * SIZE_SONG));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHost host;
    host.connected = true;
    host.link.failOn = c.failOn;
    host.link.failAt = c.failAt;
    CFileLoader loader(host);
    const Image before = CopyOf(*host.image);
    CDirtyFlagSet dirty;
    EXPECT_EQ(0, Load(loader, StreamOf(c.type, 33), dirty));
    Image file = StreamSource(33);
    c.check(*before, *host.image, *file);
    EXPECT_FALSE(host.report.empty());
    // The failing path has to release the image as well, otherwise the next user of the lock would
    // wait.
    EXPECT_EQ(0, host.lockDepth);
  }
}

TEST(FileLoader, UnreadableStreamsRaiseAndChangeNothing) {
  LoadHost host;
  CFileLoader loader(host);
  const Image before = CopyOf(*host.image);
  Bytes cut = StreamOf(FTYPE_COMBI, 41);
  cut.resize(1000);
  CDirtyFlagSet dirty;
  // Bytes of no known kind raise fileioerror. For a stream that breaks off in the middle the test
  // accepts an exception of any type, as long as image and flags stay.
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
    // Only a bank chunk that is taken while not connected asks for a recall, and with
    // onlyWhenChanged only if it changes something.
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
      // The first load asked for a recall itself, so the flag is cleared to see only what the
      // second one does.
      host.recall = false;
      std::memcpy(host.rtc, host.restored, 128);  // the realtime controls now hold the chunk's state
    }
    std::stringstream in = persist_test::StreamOf(c.chunk);
    // A chunk from the host must not raise, not even the unreadable one, though LoadStream raises
    // for such bytes.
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
  // The file's song edit buffer becomes the timbre of the host's current song 4. Its neighbour,
  // song 3, is compared below to show that the copy stays within one song.
  EXPECT_EQ(0, std::memcmp(&host.image->song[4].timbre, &source->seqEdit, SIZE_SEQTIMBRE));
  EXPECT_EQ(11, host.image->song[4].trailer[1]);
  EXPECT_EQ(11, host.track);
  EXPECT_EQ(0, std::memcmp(&host.image->song[3], &before->song[3], SIZE_SONG));
  EXPECT_TRUE(host.link.sends.empty());
}

// The loader keeps its working copy from one load to the next: the second load of a host's chunk must still
// compare with the image as it is then, so an edit made between the two is seen and undone.
TEST(FileLoader, EachLoadStartsFromTheImageAsItIsThen) {
  const Bytes bank = StreamOf(FTYPE_VSTBANK, 51);
  LoadHost host;
  CFileLoader loader(host);
  std::stringstream first = persist_test::StreamOf(bank);
  ASSERT_TRUE(loader.LoadStreamFromHost(first, false, false));
  const Image loaded = CopyOf(*host.image);
  // A single changed byte in a program bank, made after the first load. A working copy left over
  // from that load would not contain it, and the second load would find nothing to do.
  host.image->prog[0][5].b[0] ^= 0x55;
  host.recall = false;
  // The realtime state must match the chunk's, as it would otherwise be a difference of its own
  // and the recall would prove nothing about the program bank.
  std::memcpy(host.rtc, host.restored, 128);
  std::stringstream second = persist_test::StreamOf(bank);
  ASSERT_TRUE(loader.LoadStreamFromHost(second, false, true));
  // This load acts only when something changed, so the recall shows that the edit was seen; the
  // comparison after it shows that it was undone.
  EXPECT_TRUE(host.recall);
  EXPECT_EQ(0, std::memcmp(host.image->prog, loaded->prog, sizeof loaded->prog));
}

TEST(FileLoader, SaveStreamRecordsTheVirtualModeAndKeepsTheImage) {
  LoadHost host;
  host.virtualMode = 3;
  CFileLoader loader(host);
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_EQ(1, loader.SaveStream(out, FTYPE_ALL, 0));
  const Bytes stream = BytesOf(out);
  // The host's mode 3 must stand at byte 4795134 of the stream. The image's own mode is still 2
  // afterwards, so the saved mode comes from the host without the image being altered for it.
  EXPECT_EQ(3, stream[32 + 4795238 - 4 - 128 - 3 - 1]);
  EXPECT_EQ(2, host.image->mode);
  EXPECT_EQ(0, host.lockDepth);
}

TEST(FileLoader, AutoLoadStartsFromProgramA000) {
  const std::string path = ::testing::TempDir() + "zemra_autoload.ZMRall";
  {
    // Saved with mode 0, yet the auto-load must end in mode 2, so the file's mode does not decide.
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
  // The first 24 bytes of the current state are cleared, which selects program and combination
  // A000 and song 0 instead of the sounds the file was saved with.
  EXPECT_EQ(Bytes(24, 0), Bytes(host.image->curState.b, host.image->curState.b + 24));
  // With the selection moved, the edit buffers must be filled again from the first record of each
  // bank, or they would hold sounds that are no longer current.
  EXPECT_EQ(0, std::memcmp(&host.image->progEdit, &host.image->prog[0][0], SIZE_PROG));
  EXPECT_EQ(0, std::memcmp(&host.image->combiEdit, &host.image->combi[0][0], SIZE_COMBI));
  EXPECT_EQ(host.image->song[0].trailer[1] & 15, host.track);
  EXPECT_TRUE(host.link.sends.empty());
  EXPECT_EQ("apply all", host.events.back());
  std::remove(path.c_str());

  // The file has just been removed, so this is the failing case: the auto-load answers false
  // without raising and leaves the second host's image alone.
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
  // Six bits, one for each program bank: 0x3F says that all six differ from the image and were
  // taken.
  EXPECT_EQ(0x3Fu, dirty.programDirty.to_ulong());
  EXPECT_EQ(std::vector<std::string>{"apply all"}, host.events);
}

// A .PCG puts into the image the banks that differ and the edit buffers of the current sounds, and flags
// exactly those banks; what the file does not change stays as the image holds it.
TEST(FileLoader, APcgLoadPutsInTheBanksThatDiffer) {
  const Image other = RandomImage(83);
  struct Case {
    const char* name;
    std::function<void(CHUNK_REMOTESYNTH&)> change;  // the file's image: the host's image so changed
    // Within a group the highest bank stands on the left, so "1000" is combination bank 3 and
    // "010000" is program bank 4.
    std::string flags;
  } cases[] = {
      {"another set of sounds", [&](CHUNK_REMOTESYNTH& f) { std::memcpy(&f, other.get(), OFS_SONG); },
       "programs 111111 combinations 1111 kits 1 patterns 1 global 1 current 0 songs 0"},
      {"one combination and the global record",
       [](CHUNK_REMOTESYNTH& f) {
         // One flipped bit in one record is enough to flag its whole bank, and must flag no other.
         f.combi[3][5].b[100] ^= 0x40;
         f.global.b[7] ^= 0x01;
       },
       "programs 000000 combinations 1000 kits 0 patterns 0 global 1 current 0 songs 0"},
      {"the last kit and a program of bank E",
       [](CHUNK_REMOTESYNTH& f) {
         f.drumkit[NUM_DRUMKITS - 1].b[SIZE_DRUMKIT - 1] ^= 0x01;
         f.prog[4][127].b[0] ^= 0x01;
       },
       "programs 010000 combinations 0000 kits 1 patterns 0 global 0 current 0 songs 0"},
      {"the last pattern", [](CHUNK_REMOTESYNTH& f) { f.arppattern[NUM_ARPPATTERNS - 1].b[3] ^= 0x01; },
       "programs 000000 combinations 0000 kits 0 patterns 1 global 0 current 0 songs 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHost host;
    CFileLoader loader(host);
    Image source = CopyOf(*host.image);
    c.change(*source);
    std::stringstream pcg(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(CExportPcg(source.get(), pcg).saveAs(FTYPE_PCG_EXPORT));
    CDirtyFlagSet dirty;
    ASSERT_EQ(1, loader.LoadStream(pcg, 0, false, false, dirty));
    EXPECT_EQ(c.flags, Flags(dirty));
    Image expected = CopyOf(*host.image);
    std::memcpy(expected.get(), source.get(), OFS_SONG);
    // The edit buffers are expected from the file's B010 and C003 in all rows, also where the
    // banks that hold them did not change.
    expected->progEdit = source->prog[1][10];
    expected->combiEdit = source->combi[2][3];
    EXPECT_TRUE(Same(*expected, *host.image));
  }
}

// A .PCG that another program cuts short while it loads, in a bank that differs from the image and so goes
// straight into its place: the load fails, and image, flags, instrument and sections are as they were.
TEST(FileLoader, APcgCutShortWhileItLoadsChangesNothing) {
  const Image source = RandomImage(84);
  std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(CExportPcg(source.get(), out).saveAs(FTYPE_PCG_EXPORT));
  const Bytes pcg = BytesOf(out);
  // Past the first records of a bank that the reader compares, and at the global record, the last.
  const auto at = [&](const uint8_t* record, size_t size) {
    // Finds a record by its bytes, which spares the test knowledge of the file's layout. This
    // works because the records are random and so do not repeat.
    const auto found = std::search(pcg.begin(), pcg.end(), record, record + size);
    EXPECT_NE(pcg.end(), found);
    return size_t(found - pcg.begin());
  };
  // The file ends 5 bytes into program 60 of bank 2, at the start of kit 40, or one byte before
  // the end of the global record. At the last cut nearly all the data has been read, and still
  // none of it may stay.
  for (const size_t cut : {at(source->prog[2][60].b, SIZE_PROG) + 5, at(source->drumkit[40].b, SIZE_DRUMKIT),
                           at(source->global.b, SIZE_GLOBAL) + SIZE_GLOBAL - 1}) {
    SCOPED_TRACE(cut);
    LoadHost host;
    // Connected, so that a send made before the whole file was read would appear in the log.
    host.connected = true;
    CFileLoader loader(host);
    const Image before = CopyOf(*host.image);
    CutWhileReadBuf buf(pcg, cut);
    std::istream in(&buf);
    CDirtyFlagSet dirty;
    EXPECT_ANY_THROW(loader.LoadStream(in, 0, false, false, dirty));
    EXPECT_TRUE(Same(*before, *host.image));
    EXPECT_FALSE(dirty.isDirty());
    EXPECT_TRUE(host.link.sends.empty());
    EXPECT_TRUE(host.events.empty());
  }
}

// Each way a file can fail to load gives its own sentence, naming the file, and changes nothing.
TEST(FileLoader, LoadFailuresSayWhatIsWrongWithTheFile) {
  TestTempDir dir;
  const auto write = [&](const std::string& name, const Bytes& bytes) {
    const std::string path = dir.path + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  };
  // resize also lengthens, filling up with zeros. The rows for files that are too long use it that
  // way, with 100000 bytes or one byte added to a whole file.
  const auto cut = [](Bytes b, size_t size) {
    b.resize(size);
    return b;
  };
  const Bytes all = StreamOf(FTYPE_ALL, 91);
  const Bytes program = StreamOf(FTYPE_PROGRAM, 92);
  Bytes damaged = StreamOf(FTYPE_SELECTEDBANKS, 93);
  damaged[32 + 12 + 4 + 40] ^= 0x5A;  // inside the first compressed block
  Bytes otherModel = program;
  // The rest of the program file stays valid, so the complaint must come from these four bytes of
  // its header.
  std::memcpy(&otherModel[16], "VXYZ", 4);
  Image source = RandomImage(94);
  std::stringstream pcgOut(std::ios::in | std::ios::out | std::ios::binary);
  ASSERT_TRUE(CExportPcg(source.get(), pcgOut).saveAs(FTYPE_PCG_EXPORT));
  const Bytes pcg = BytesOf(pcgOut);
  Bytes pcgOtherProduct = pcg;
  pcgOtherProduct[4] = 0x90;
  Bytes pcgBadChunk = PcgFile(kProductZemra, Chunk("PRG1", 0, Bank("PBK1", 0x30, 0, SIZE_PROG, Bytes(SIZE_PROG, 1))));
  pcgBadChunk[28 + 4 + 2] += 1;  // the inner chunk claims more than the file holds
  std::filesystem::create_directory(dir.path + "/folder.ZMRall");

  const struct {
    const char* name;
    std::string path;
    // A part of the sentence that is particular to this kind of failure. Sizes are written out
    // where they are known, so a wrong count in the message fails as well.
    std::string says;
  } cases[] = {
      {"missing", dir.path + "/missing.ZMRall", "was not found"},
      {"a folder", dir.path + "/folder.ZMRall", "is a folder, not a file"},
      {"empty", write("empty.ZMRall", {}), "is empty: nothing was loaded"},
      {"three bytes", write("short.ZMRpr", {'t', 'r', 'p'}), "is too short (3 bytes)"},
      {"cut .ZMRall", write("cut.ZMRall", cut(all, 100000)), "is cut short: it holds 100000 of its " + std::to_string(all.size()) + " bytes"},
      {"cut .ZMRpr", write("cut.ZMRpr", cut(program, 1000)), "is cut short: it holds 1000 of its " + std::to_string(program.size()) + " bytes"},
      {"damaged archive", write("damaged.ZMRall", damaged), "is damaged at byte "},
      {"another model's file", write("other.ZMRpr", otherModel), "is a file of another instrument"},
      {"another instrument's .PCG", write("other.PCG", pcgOtherProduct), "is a .PCG file of another instrument"},
      {"cut .PCG", write("cut.PCG", cut(pcg, pcg.size() / 2)), "is cut short"},
      {".PCG cut in its last bank", write("end.PCG", cut(pcg, pcg.size() - SIZE_GLOBAL - 100)), "is cut short"},
      {"damaged .PCG", write("bad.PCG", pcgBadChunk), "is damaged (illegal parameter size)"},
      {"a whole .PCG with zeros after it", write("long.PCG", cut(pcg, pcg.size() + 100000)),
       "holds " + std::to_string(pcg.size() + 100000) + " bytes, more than a file of its kind can (" +
           std::to_string(pcg.size()) + ")"},
      {"a whole .ZMRall with a byte after it", write("long.ZMRall", cut(all, all.size() + 1)), "more than a file of its kind can"},
      {"a picture", write("picture.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}), "is not a file of this editor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoadHost host;
    CFileLoader loader(host);
    const Image before = CopyOf(*host.image);
    try {
      loader.LoadFile(c.path.c_str(), 0);
      // Reached when LoadFile returns normally. An exception of another type is not caught here
      // and would fail the test by itself.
      ADD_FAILURE() << "loaded";
    } catch (const fileioerror& e) {
      const std::string text = e.what();
      EXPECT_NE(std::string::npos, text.find(c.says)) << text;
      // The path has to appear as it was given, since these names hold nothing that needs an
      // escape.
      EXPECT_NE(std::string::npos, text.find(c.path)) << text;
    }
    EXPECT_TRUE(Same(*before, *host.image));
    EXPECT_TRUE(host.events.empty());
  }
}

// A name with a newline, a tab and a byte that is not UTF-8 stays one line in the sentence, each escaped.
TEST(FileLoader, AFileNameIsShownQuotedWithItsControlBytesEscaped) {
  TestTempDir dir;
  LoadHost host;
  CFileLoader loader(host);
  // The hex escape ends at the full stop, which is no hex digit, so the name holds the single byte
  // FF. The file is never created, which makes this the "not found" failure.
  const std::string path = dir.path + "/two\nlines\t\xFF.ZMRall";
  try {
    loader.LoadFile(path.c_str(), 0);
    ADD_FAILURE() << "loaded";
  } catch (const fileioerror& e) {
    // The whole sentence is compared. The newline becomes the two characters \n, the tab \t and
    // the stray byte \xff in small letters, all between typographic quotes.
    EXPECT_EQ("The file \u201C" + dir.path + "/two\\nlines\\t\\xff.ZMRall\u201D was not found.", std::string(e.what()));
  }
}
