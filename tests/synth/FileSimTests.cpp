// Files loaded while connected to the simulated instrument: every file type the editor writes is saved
// from one image, the image and the instrument are changed, the file is loaded, and then the image and
// the instrument's memory must hold the file's records where the type touches them and nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "synth/RemoteSynthImpl.h"
#include "persist/PersistTypes.h"
#include "persist/R17Storage.h"
#include "remote/IRemoteMIDI.h"
#include "remote/SysExProtocol.h"
#include "sim/SimInstrument.h"
#include "tests/synth/SimModelTest.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/persist/PcgBuilder.h"
#include "tests/support/ProgressClicks.h"
#include "tests/support/Wait.h"

using namespace Q52230;
using zemra::sim::SimInstrument;
using zemra::sim::SimMemory;

namespace {

using Bytes = std::vector<uint8_t>;

// Each record carries a mark in its name: who wrote it ('F' the file, 'B' before the load), its kind and
// its index, so a record copied to the wrong slot shows as plainly as one not copied at all.
enum Kind : char { kGlobal = 'G', kKit = 'K', kPattern = 'A', kProg = 'P', kCombi = 'C', kSong = 'S',
                   kProgEdit = 'p', kCombiEdit = 'c', kSongEdit = 's' };
constexpr size_t kMarkSize = 8;
constexpr size_t kGlobalMarkAt = 9558;  // a category name inside the global record

std::string Mark(char who, char kind, int index) {
  char text[kMarkSize + 1];
  std::snprintf(text, sizeof text, "%c%c%05d ", who, kind, index);
  return std::string(text, kMarkSize);
}

struct Region {
  char kind;
  int index;
  size_t offset;  // of the record in the image
  size_t size;
  size_t markAt;  // of the mark inside the record
};

std::vector<Region> Regions() {
  std::vector<Region> r;
  r.push_back({kGlobal, 0, OFS_GLOBAL, SIZE_GLOBAL, kGlobalMarkAt});
  for (int k = 0; k < int(NUM_DRUMKITS); ++k) r.push_back({kKit, k, OFS_DRUMKIT + k * SIZE_DRUMKIT, SIZE_DRUMKIT, 0});
  for (int a = 0; a < int(NUM_ARPPATTERNS); ++a)
    r.push_back({kPattern, a, OFS_ARPPATTERN + a * SIZE_ARPPATTERN, SIZE_ARPPATTERN, 0});
  for (int p = 0; p < int(NUM_PROGBANKS * NUM_PER_BANK); ++p) r.push_back({kProg, p, OFS_PROG + p * SIZE_PROG, SIZE_PROG, 0});
  for (int c = 0; c < int(NUM_COMBIBANKS * NUM_PER_BANK); ++c)
    r.push_back({kCombi, c, OFS_COMBI + c * SIZE_COMBI, SIZE_COMBI, 0});
  for (int s = 0; s < int(NUM_SONGS); ++s) r.push_back({kSong, s, OFS_SONG + s * SIZE_SONG, SIZE_SONG, 0});
  r.push_back({kProgEdit, 0, OFS_PROGEDIT, SIZE_PROG, 0});
  r.push_back({kCombiEdit, 0, OFS_COMBIEDIT, SIZE_COMBI, 0});
  r.push_back({kSongEdit, 0, OFS_SEQEDIT, SIZE_SEQTIMBRE, 0});
  return r;
}

bool IsEditBuffer(char kind) { return kind == kProgEdit || kind == kCombiEdit || kind == kSongEdit; }

void MarkAll(uint8_t* image, char who) {
  for (const Region& r : Regions()) std::memcpy(image + r.offset + r.markAt, Mark(who, r.kind, r.index).data(), kMarkSize);
}

std::string MarkIn(const uint8_t* image, const Region& r) {
  return std::string(reinterpret_cast<const char*>(image + r.offset + r.markAt), kMarkSize);
}

// The current sounds of both sides: program B010, combination C003, song 4.
constexpr int kCurProgBank = 1, kCurProg = 10, kCurCombiBank = 2, kCurCombi = 3, kCurSong = 4;
constexpr int kCurProgIndex = kCurProgBank * 128 + kCurProg, kCurCombiIndex = kCurCombiBank * 128 + kCurCombi;

// What the file puts into a region, or nothing when the region keeps what it had.
using Touch = std::function<std::optional<std::string>(char kind, int index)>;

std::optional<std::string> FromFile(char kind, int index) { return Mark('F', kind, index); }

Touch Kinds(std::string kinds, int bank = -1) {
  return [=](char kind, int index) -> std::optional<std::string> {
    if (kinds.find(kind) == std::string::npos) return std::nullopt;
    if (bank >= 0 && (kind == kProg || kind == kCombi) && index / 128 != bank) return std::nullopt;
    return FromFile(kind, index);
  };
}

// Adds the edit buffer a load reloads from the stored record at the current sound.
Touch WithEdit(Touch inner, char editKind, char storedKind, int storedIndex) {
  return [=](char kind, int index) -> std::optional<std::string> {
    if (kind == editKind) return FromFile(storedKind, storedIndex);
    return inner(kind, index);
  };
}

// A whole send of songs stores the song edit buffer as the current song first.
Touch WithCurrentSongFromEdit(Touch inner) {
  return [=](char kind, int index) -> std::optional<std::string> {
    if (kind == kSong && index == kCurSong) return FromFile(kSongEdit, 0);
    return inner(kind, index);
  };
}

// A bank file holds the bank of the current sound at its saving; it loads into the bank chosen.
Touch BankInto(char kind, int savedBank, int bank) {
  return [=](char k, int index) -> std::optional<std::string> {
    if (k != kind || index / 128 != bank) return std::nullopt;
    return FromFile(kind, savedBank * 128 + index % 128);
  };
}

// The edit buffer of the file goes to the current slot and the edit buffer.
Touch Current(char editKind, char storedKind, int storedIndex) {
  return [=](char kind, int index) -> std::optional<std::string> {
    if (kind == editKind || (kind == storedKind && index == storedIndex)) return FromFile(editKind, 0);
    return std::nullopt;
  };
}

class FileSimTest : public synthtest::SimModelTest {
 protected:
  CHUNK_REMOTESYNTH& Image() { return *model->GetRawChunkPtr(); }
  uint8_t* ImageBytes() { return reinterpret_cast<uint8_t*>(model->GetRawChunkPtr()); }
  // Songs in use in both, except every eighth song of the file, which is empty.
  void SetCurrentSoundsAndSongs(CHUNK_REMOTESYNTH& image, bool file) {
    image.curState.b[0] = kCurProgBank;
    image.curState.b[1] = kCurProg;
    image.curState.b[8] = kCurCombiBank;
    image.curState.b[9] = kCurCombi;
    image.curState.b[17] = kCurSong;
    for (int s = 0; s < int(NUM_SONGS); ++s) image.song[s].trailer[0] = file && s % 8 == 7 ? 1 : 0;
  }
  // The image and the instrument both hold the 'B' records.
  void SetBothBefore() {
    CHUNK_REMOTESYNTH& image = Image();
    MarkAll(ImageBytes(), 'B');
    SetCurrentSoundsAndSongs(image, false);
    sim.WithMemory([&](SimMemory& m) {
      const uint8_t mode = m.image.mode;
      m.image = image;
      m.image.mode = mode;
    });
  }
  std::string SaveFile(FTYPE type, unsigned index) {
    const std::string path = preferences.dir.path + "/file" + std::to_string(type) + "_" + std::to_string(index);
    MarkAll(ImageBytes(), 'F');
    SetCurrentSoundsAndSongs(Image(), true);
    EXPECT_EQ(1, model->SaveFile(path.c_str(), type, index));
    return path;
  }
  // Every region holds the file's mark where `touch` says so and its own before-mark elsewhere, in the image
  // and, for the stored records, at the instrument, which holds the same bytes as the image.
  void ExpectLoaded(const Touch& touch, bool instrumentEditBuffers) {
    const Bytes instrument = sim.Read(0, SIZE_REMOTESYNTH);
    const uint8_t* image = ImageBytes();
    int wrong = 0;
    for (const Region& r : Regions()) {
      const std::string want = touch(r.kind, r.index).value_or(Mark('B', r.kind, r.index));
      const std::string got = MarkIn(image, r);
      if (got != want && ++wrong < 5) ADD_FAILURE() << "image " << r.kind << r.index << ": " << got << ", not " << want;
      if (IsEditBuffer(r.kind) && !instrumentEditBuffers) continue;
      // An empty song is only an empty flag on the instrument.
      const bool emptySong = r.kind == kSong && image[r.offset + OFS_SONG_EMPTY] != 0;
      const size_t from = emptySong ? OFS_SONG_EMPTY : 0, size = emptySong ? 1 : r.size;
      if (std::memcmp(image + r.offset + from, instrument.data() + r.offset + from, size) != 0 && ++wrong < 5)
        ADD_FAILURE() << "instrument and image differ in " << r.kind << r.index;
    }
    EXPECT_EQ(0, wrong);
  }
};

}  // namespace

TEST_F(FileSimTest, EveryFileTypeLandsInTheImageAndTheInstrument) {
  CSetupSectionImpl& setup = *static_cast<CSetupSectionImpl*>(model->GetSetup());
  const std::string everything = "GKAPCSpcs";
  struct Case {
    const char* what;
    FTYPE type;
    unsigned index;
    int mode;
    Touch touch;
    bool instrumentEditBuffers;
    std::function<void()> setup;
  };
  const auto globalOnly = [&] {
    setup.PutParamI(SETUP_ALLSW, 0);
    for (int32_t sw : {SETUP_PROGSW, SETUP_COMBISW, SETUP_MULTISW, SETUP_DRUMKITSW, SETUP_ARPPATSW}) setup.PutParamI(sw, 0);
    setup.PutParamI(SETUP_GLOBALSW, 1);
  };
  const auto nothing = [] {};
  const Case cases[] = {
      {"all", FTYPE_ALL, 0, eModeProgPlay, WithCurrentSongFromEdit(Kinds(everything)), true, nothing},
      {"all programs", FTYPE_ALLPROGRAMS, 0, eModeProgPlay, WithEdit(Kinds("P"), kProgEdit, kProg, kCurProgIndex), false, nothing},
      {"program bank B into D", FTYPE_PROGBANK, 3, eModeProgPlay, BankInto(kProg, kCurProgBank, 3), false, nothing},
      {"program bank B, the current one", FTYPE_PROGBANK, 1, eModeProgPlay,
       WithEdit(Kinds("P", 1), kProgEdit, kProg, kCurProgIndex), false, nothing},
      {"one program", FTYPE_PROGRAM, 0, eModeProgPlay, Current(kProgEdit, kProg, kCurProgIndex), true, nothing},
      {"all combinations", FTYPE_ALLCOMBIS, 0, eModeCombiPlay, WithEdit(Kinds("C"), kCombiEdit, kCombi, kCurCombiIndex), false,
       nothing},
      {"combination bank C, the current one", FTYPE_COMBIBANK, 2, eModeCombiPlay,
       WithEdit(Kinds("C", 2), kCombiEdit, kCombi, kCurCombiIndex), false, nothing},
      {"one combination", FTYPE_COMBI, 0, eModeCombiPlay, Current(kCombiEdit, kCombi, kCurCombiIndex), true, nothing},
      {"all kits", FTYPE_ALLDRUMKITS, 0, eModeProgPlay, Kinds("K"), false, nothing},
      {"one kit", FTYPE_DRUMKIT, 41, eModeProgPlay, [](char k, int i) { return k == kKit && i == 41 ? FromFile(k, i) : std::nullopt; },
       false, nothing},
      {"all patterns", FTYPE_ALLARPPATTERNS, 0, eModeProgPlay, Kinds("A"), false, nothing},
      {"one pattern", FTYPE_ARPPATTERN, 900, eModeProgPlay,
       [](char k, int i) { return k == kPattern && i == 895 ? FromFile(k, i) : std::nullopt; }, false, nothing},
      {"all songs", FTYPE_ALLMULTIS, 0, eModeMulti, WithEdit(Kinds("S"), kSongEdit, kSong, kCurSong), true, nothing},
      {"one song", FTYPE_MULTI, 0, eModeMulti, Current(kSongEdit, kSong, kCurSong), true, nothing},
      {"global", FTYPE_SELECTEDBANKS, 0, eModeProgPlay, Kinds("Gpcs"), false, globalOnly},
      {".PCG", FTYPE_PCG_EXPORT, 0, eModeProgPlay,
       WithEdit(WithEdit(Kinds("GKAPC"), kProgEdit, kProg, kCurProgIndex), kCombiEdit, kCombi, kCurCombiIndex), false, nothing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup();
    InMode(c.mode);
    const std::string path = SaveFile(c.type, c.index);
    SetBothBefore();
    const int result = model->LoadFile(path.c_str(), c.index);
    EXPECT_EQ(1, result) << model->GetStatusText();
    ExpectLoaded(c.touch, c.instrumentEditBuffers);
  }
}

// A song goes out with the instrument's song event block, and the song edit buffer is loaded before the
// store, which would otherwise put the old edit buffer over the song just sent.
TEST_F(FileSimTest, ASongFileLandsWholeInMultiMode) {
  InMode(eModeMulti);
  const std::string path = SaveFile(FTYPE_MULTI, 0);
  SetBothBefore();
  ASSERT_EQ(1, model->LoadFile(path.c_str(), 0));
  Bytes events;
  Bytes song;
  sim.WithMemory([&](SimMemory& m) {
    events = m.songEvents[kCurSong];
    song.assign(m.image.song[kCurSong].timbre.b, m.image.song[kCurSong].timbre.b + kMarkSize);
  });
  EXPECT_EQ(Bytes(MINIMUM_SEQEVENT, MINIMUM_SEQEVENT + sizeof MINIMUM_SEQEVENT), events);
  EXPECT_EQ(Mark('F', kSongEdit, 0), std::string(song.begin(), song.end()));
}

// Outside Multi mode the instrument takes the song into its memory but refuses it as its current song:
// the image then holds the song too, both edit buffers keep theirs, and the status says so.
TEST_F(FileSimTest, ASongRefusedAsTheCurrentSongStaysInBothMemories) {
  InMode(eModeProgPlay);
  const std::string path = SaveFile(FTYPE_MULTI, 0);
  SetBothBefore();
  EXPECT_EQ(0, model->LoadFile(path.c_str(), 0));
  ExpectLoaded([](char k, int i) { return k == kSong && i == kCurSong ? FromFile(kSongEdit, 0) : std::nullopt; }, true);
  EXPECT_NE(std::string::npos, model->GetStatusText().find("Multi mode")) << model->GetStatusText();
}

// Loading all songs runs under the progress window; a cancel leaves the songs sent so far loaded on both
// sides and the others as they were.
TEST_F(FileSimTest, LoadingAllSongsCanBeCancelledAndBothSidesAgree) {
  InMode(eModeMulti);
  const std::string path = SaveFile(FTYPE_ALLMULTIS, 0);
  SetBothBefore();
  // Once: the song in flight at the cancel goes out again to repair it, and the pauses around it run the loop.
  std::atomic<bool> cancelNow{false}, cancelled{false};
  sim.SetMessageObserver([&](const Bytes& m) {
    const SysEx::RxMessage r = SysEx::ClassifyToInstrument(m.data(), m.size(), 0);
    if (r.type == SysEx::RxType::kDump && r.kind == SysEx::kDumpSongTimbres && r.song == 20 && !cancelled.exchange(true))
      cancelNow = true;
  });
  EventLoopTimerRef timer = nullptr;
  InstallEventLoopTimer(
      GetMainEventLoop(), 0.001, 0.001,
      [](EventLoopTimerRef, void* flag) {
        if (static_cast<std::atomic<bool>*>(flag)->exchange(false)) linktest::ClickProgressCancel();
      },
      &cancelNow, &timer);
  EXPECT_EQ(0, model->LoadFile(path.c_str(), 0));
  RemoveEventLoopTimer(timer);
  sim.SetMessageObserver(nullptr);

  int loaded = 0;
  while (loaded < int(NUM_SONGS) && MarkIn(ImageBytes(), {kSong, loaded, OFS_SONG + loaded * SIZE_SONG, SIZE_SONG, 0}) ==
                                        Mark('F', kSong, loaded))
    ++loaded;
  EXPECT_GE(loaded, 20);
  EXPECT_LT(loaded, int(NUM_SONGS));
  ExpectLoaded([&](char k, int i) { return k == kSong && i < loaded ? FromFile(k, i) : std::nullopt; }, true);
  EXPECT_NE(std::string::npos, model->GetStatusText().find("stopped at song")) << model->GetStatusText();
}

// A .PCG file of the sibling model arrives converted, in the image and at the instrument alike.
TEST_F(FileSimTest, AnR17PcgFileLandsConverted) {
  InMode(eModeProgPlay);
  SetBothBefore();
  Bytes programs;
  for (int n = 0; n < int(NUM_PER_BANK); ++n) {
    Bytes r(kR17ProgramSize, 0);
    const std::string mark = Mark('F', kProg, 2 * 128 + n);
    std::memcpy(r.data(), mark.data(), kMarkSize);
    programs.insert(programs.end(), r.begin(), r.end());
  }
  Bytes kit(kR17DrumKitSize, 0);
  const std::string kitMark = Mark('F', kKit, 32);
  std::memcpy(kit.data(), kitMark.data(), kMarkSize);
  using namespace persist_test;
  const Bytes file = PcgFile(kProductR17, Concat({Chunk("PRG1", 0, Bank("PBK1", 0x20, 2, kR17ProgramSize, programs)),
                                                  Chunk("DKT1", 0x20, Bank("DBK1", 0x20, 0x20000, kR17DrumKitSize, kit))}));
  const std::string path = preferences.dir.path + "/r17.PCG";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  ASSERT_EQ(1, model->LoadFile(path.c_str(), 0)) << model->GetStatusText();
  ExpectLoaded(
      [](char k, int i) -> std::optional<std::string> {
        if ((k == kProg && i / 128 == 2) || (k == kKit && i == 32)) return FromFile(k, i);
        // A .PCG file has no edit buffers: they take the current sounds, here untouched by the file.
        if (k == kProgEdit) return Mark('B', kProg, kCurProgIndex);
        if (k == kCombiEdit) return Mark('B', kCombi, kCurCombiIndex);
        return std::nullopt;
      },
      false);
}
