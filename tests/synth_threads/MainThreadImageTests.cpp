// A connection and an audition read and write the image on the main thread while the receive handlers
// write the same records on the MIDI thread: a dump the instrument sends, or one of its parameter
// changes. Each case lands a handler on a thread of its own and waits for it through a relaxed flag,
// which orders nothing, then runs the main-thread path: ThreadSanitizer reports an access of that path
// that does not take the image lock the handler wrote under, where nothing else (another lock, a sleep
// reading the clock under its lock) orders the two threads first. Each case also checks what the path
// read or put back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "persist/DirtyFlagSet.h"
#include "tests/synth/SynthTestSupport.h"
#include "tests/support/KeptRestore.h"

using namespace Q52230;

namespace {

std::vector<uint8_t> Bytes(const void* from, size_t size) {
  const auto* b = static_cast<const uint8_t*>(from);
  return std::vector<uint8_t>(b, b + size);
}

// A link at whose calls the instrument's own traffic comes in: `at[call]` runs once, on the next such call.
// The main-thread path makes its call just before the access under test, with nothing in between that
// could order the two threads. It keeps the global data and the program changes sent.
class HookedLink : public synthtest::RecordingLink {
 public:
  // "call" for the next such call, "call#n" for its n-th.
  mutable std::map<std::string, std::function<void()>> at;
  std::vector<uint8_t> globalSent;
  std::vector<std::string> programsSent;

  bool GetConnectionState(MIDIDevKey* out, MIDIDevKey* in, DEVICEINQUIRYDATA* inquiry,
                          MODEANDSTATE* state) const override {
    Fire("GetConnectionState");
    return RecordingLink::GetConnectionState(out, in, inquiry, state);
  }
  int GetGlobalChannel() const override {
    Fire("GetGlobalChannel");
    return RecordingLink::GetGlobalChannel();
  }
  int32_t SendGlobalDumpReq() override {
    Fire("SendGlobalDumpReq");
    return 0;
  }
  int32_t SendGlobalDump(const void* data, unsigned size) override {
    globalSent = Bytes(data, size);
    return Keep("SendGlobalDump", data, size);
  }
  int32_t SendProgramChange(eBankID bank, unsigned number) override {
    programsSent.push_back(std::to_string(int(bank)) + "/" + std::to_string(number));
    return Fire("SendProgramChange");
  }
  int32_t SendModeChange(unsigned char mode) override {
    RecordingLink::SendModeChange(mode);
    Fire("SendModeChange");
    return 0;
  }
  int32_t SendParamChange(unsigned char mode, int pid, int value) override {
    RecordingLink::SendParamChange(mode, pid, value);
    Fire("SendParamChange");
    return 0;
  }
  int32_t SendCurProgDump(const void* d, unsigned n) override { return Keep("SendCurProgDump", d, n); }
  int32_t SendCurCombiDump(const void* d, unsigned n) override { return Keep("SendCurCombiDump", d, n); }
  int32_t SendCurSongTimbreDump(const void*, unsigned) override { return Fire("SendCurSongTimbreDump"); }
  int32_t SendDrumkitDump(eBankID, int, const void* d, unsigned n, bool) override { return Keep("SendDrumkitDump", d, n); }
  int32_t SendArpPatternDump(int, const void* d, unsigned n, bool) override { return Keep("SendArpPatternDump", d, n); }
  // The whole-image transfers: each stage names itself on the progress window just before it copies what
  // it sends.
  void UIProgress(unsigned, unsigned, const char* text) override { Fire(std::string("UIProgress ") + text); }
  int32_t SendProgDump(eBankID, int, const void* d, unsigned n, bool) override { return Keep("SendProgDump", d, n); }
  int32_t SendCombiDump(eBankID, int, const void* d, unsigned n, bool) override { return Keep("SendCombiDump", d, n); }
  int32_t SendSongSetDump(int, const void* d, unsigned n, const void*, unsigned, const void*, unsigned,
                          bool) override {
    return Keep("SendSongSetDump", d, n);
  }
  int32_t SendSongTimbreCtrlDumpReq(int) override { return Fire("SendSongTimbreCtrlDumpReq"); }

  // The bytes of each call's first dump, while `keepDumps` is set.
  bool keepDumps = false;
  std::map<std::string, std::vector<uint8_t>> dumps;

 private:
  int32_t Fire(const std::string& call) const {
    auto hook = at.find(call + "#" + std::to_string(++calls[call]));
    if (hook == at.end()) hook = at.find(call);
    if (hook == at.end()) return 0;
    const std::function<void()> run = std::move(hook->second);
    at.erase(hook);
    run();
    return 0;
  }
  int32_t Keep(const std::string& call, const void* data, unsigned size) {
    if (keepDumps) dumps.emplace(call, Bytes(data, size));
    return Fire(call);
  }
  mutable std::map<std::string, int> calls;
};

class OnTheMIDIThread : public testing::Test {
 protected:
  ~OnTheMIDIThread() override { Join(); }
  // Returns once `handler` has run on a thread of its own; the thread is joined only by the next landing
  // or by Join, after the main-thread path read what it wrote.
  void Land(std::function<void()> handler) {
    Join();
    landed.store(false, std::memory_order_relaxed);
    midi = std::thread([this, handler] {
      handler();
      landed.store(true, std::memory_order_relaxed);
    });
    while (!landed.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void Join() {
    if (midi.joinable()) midi.join();
  }

  synthtest::TempPreferences preferences;
  HookedLink* link = new HookedLink;
  testsupport::KeptRestore restore;  // outlives the model that asks it
  std::unique_ptr<CRemoteSynthImpl> model = std::make_unique<CRemoteSynthImpl>(nullptr, link);
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  std::atomic<bool> landed{false};
  std::thread midi;
};

// Before the connection a global dump lands (the image is reset over it); just before the current sounds
// are read, a program change; just before the global data is copied to be sent, and once it went out
// (before the local-control switch is read), global dumps.
TEST_F(OnTheMIDIThread, AConnectionReadsAndResetsTheImageUnderTheLock) {
  std::vector<uint8_t> landedGlobal = Bytes(image.global.b, SIZE_GLOBAL);
  landedGlobal[100] ^= 0x5A;
  std::vector<uint8_t> lateGlobal = landedGlobal;
  lateGlobal[OFS_GLOBAL_CTRL] ^= 1;
  Land([&] { model->OnRcvGlobalDump(link, landedGlobal.data(), SIZE_GLOBAL); });
  link->at["GetConnectionState"] = [&] { Land([&] { model->OnRcvProgramChange(link, eBankID(1), 7); }); };
  // Just before the global data is copied to be sent (the combination's selection is the last call).
  link->at["SendProgramChange#3"] = [&] {
    Land([&] { model->OnRcvGlobalDump(link, landedGlobal.data(), SIZE_GLOBAL); });
  };
  link->at["SendGlobalDump"] = [&] { Land([&] { model->OnRcvGlobalDump(link, lateGlobal.data(), SIZE_GLOBAL); }); };
  ASSERT_TRUE(model->Connect(false, false));
  Join();
  EXPECT_EQ(link->globalSent, landedGlobal);
  ASSERT_EQ(link->programsSent.size(), 3u);
  EXPECT_EQ(link->programsSent[1], "1/7") << "the current program sent is the one that landed";
}

struct AuditionCase {
  const char* name;
  eMode mode;
  AUDCTX context;
  bool keep;
  // Land on the MIDI thread before the audition begins and while it runs: at the link call the ending
  // makes just before the access under test, or (null) before it ends.
  std::function<void(CRemoteSynthImpl&, IRemoteMIDI*, CHUNK_REMOTESYNTH&)> before, during;
  const char* at;
  // On the main thread while the audition runs, after `during` landed (may be empty).
  std::function<void(CRemoteSynthImpl&)> meanwhile;
  // The record the audition puts back when it is discarded.
  std::function<std::vector<uint8_t>(CHUNK_REMOTESYNTH&)> record;
};

std::vector<uint8_t> ProgramEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.progEdit.b, SIZE_PROG); }
std::vector<uint8_t> CombiEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.combiEdit.b, SIZE_COMBI); }
std::vector<uint8_t> SongEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.seqEdit.b, SIZE_SEQTIMBRE); }

// The handlers' own writes: a program change (current sound and edit buffer), a dump, a parameter change.
void ProgramChange(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(1), 7); }
void CombiChange(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(2), 9); }
void SongDump(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
  const std::vector<uint8_t> timbre = Bytes(image.song[3].timbre.b, SIZE_SEQTIMBRE);
  m.OnRcvCurSongTimbreDump(l, timbre.data(), SIZE_SEQTIMBRE);
}
void ProgramEdited(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeProgEdit, 0x030E, 2); }
void CombiEdited(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeCombiPlay, 0x0D3C, 77); }
void SongEdited(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeMulti, 0x650F, 1); }
void KitsDump(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
  const std::vector<uint8_t> kits = Bytes(image.drumkit, sizeof image.drumkit);
  m.OnRcvDrumkitDump(l, eBankID(-1), -1, kits.data(), unsigned(kits.size()));
}
void PatternsDump(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
  const std::vector<uint8_t> patterns = Bytes(image.arppattern, sizeof image.arppattern);
  m.OnRcvArpPatternDump(l, -1, patterns.data(), unsigned(patterns.size()));
}
void ProgramDump(CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
  const std::vector<uint8_t> program = Bytes(image.prog[1][5].b, SIZE_PROG);
  m.OnRcvCurProgDump(l, program.data(), SIZE_PROG);
}

const AuditionCase kAuditions[] = {
    // First, while the sound mode is still Program: a pattern's audition also keeps the program.
    {"drum kit, discarded", eModeGlobal, AUDCTX_DRUMKIT, false, KitsDump, KitsDump, "SendDrumkitDump", nullptr,
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.drumkit[0].b, SIZE_DRUMKIT); }},
    {"arpeggio pattern, discarded", eModeGlobal, AUDCTX_ARPPATTERN, false, PatternsDump, PatternsDump,
     "SendArpPatternDump", nullptr, [](CHUNK_REMOTESYNTH& image) { return Bytes(image.arppattern[0].b, SIZE_ARPPATTERN); }},
    {"arpeggio pattern's program, discarded", eModeGlobal, AUDCTX_ARPPATTERN, false, ProgramDump, ProgramEdited,
     "SendCurProgDump", nullptr, ProgramEdit},
    {"program, discarded", eModeProgPlay, AUDCTX_SOUND, false, ProgramChange, ProgramEdited, "SendCurProgDump",
     nullptr, ProgramEdit},
    {"program, kept", eModeProgPlay, AUDCTX_SOUND, true, ProgramChange, ProgramEdited, "SendModeChange", nullptr,
     nullptr},
    {"combination, discarded", eModeCombiPlay, AUDCTX_SOUND, false, CombiChange, CombiEdited, "SendCurCombiDump",
     nullptr, CombiEdit},
    {"combination, kept", eModeCombiPlay, AUDCTX_SOUND, true, CombiChange, CombiEdited, nullptr, nullptr, nullptr},
    {"song, discarded", eModeMulti, AUDCTX_SOUND, false, SongDump, SongEdited, "SendParamChange", nullptr, SongEdit},
    {"song, kept", eModeMulti, AUDCTX_SOUND, true, SongDump, SongEdited, "SendModeChange", nullptr, nullptr},
    // The current song's control block lands (it reads which song is current) while another song is
    // chosen for the audition.
    {"song chosen during its audition", eModeMulti, AUDCTX_SOUND, false, SongDump,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) {
       const uint8_t control[6] = {0, 0x12, 0, 0, 0x10, 0x27};  // track 2, tempo 100.00
       m.OnRcvSongCtrlDump(l, 0, control, sizeof control);
     },
     nullptr,
     [](CRemoteSynthImpl& m) {
       SSoundIndex other{0, 5};
       m.PutCurSound(other);
     },
     SongEdit},
};

TEST_F(OnTheMIDIThread, AnAuditionReadsAndPutsBackTheImageUnderTheLock) {
  image.song[5].trailer[0] = 0;  // in use, so that it can be selected
  model->GetArpPatterns()->Select(5, 0);  // the first user pattern
  for (const AuditionCase& c : kAuditions) {
    SCOPED_TRACE(c.name);
    model->OnRcvModeChange(link, c.mode);
    Land([&] { c.before(*model, link, image); });
    ASSERT_TRUE(model->BeginAudition(c.context));
    std::vector<uint8_t> kept;
    if (c.record) {
      CLumAutoLock imageGuard(*model->GetImageLock());
      kept = c.record(image);
    }
    if (c.at) link->at[c.at] = [&] { Land([&] { c.during(*model, link, image); }); };
    else Land([&] { c.during(*model, link, image); });
    if (c.meanwhile) c.meanwhile(*model);
    ASSERT_TRUE(model->EndAudition(c.keep));
    Join();
    if (c.record) {
      EXPECT_EQ(c.record(image), kept) << "the record is not what the audition replaced";
    }
  }
}

// ---- whole-image transfers ----------------------------------------------------------------------------------

// One stage of a whole-image send: what lands at the link call just before the stage copies what it sends
// (its progress text), the call that is handed the copy, and the part of the image it must equal.
struct SendStageCase {
  const char* stage;
  std::function<void(CRemoteSynthImpl&, IRemoteMIDI*, CHUNK_REMOTESYNTH&)> lands;
  const char* call;
  std::function<std::vector<uint8_t>(CHUNK_REMOTESYNTH&)> part;
};

// A dump of one record of a bank, its name changed so that it differs from what the image held.
template <class Record>
std::vector<uint8_t> Renamed(const Record& record, size_t size) {
  std::vector<uint8_t> bytes = Bytes(record.b, size);
  std::memcpy(bytes.data(), "Landed During The Send ", 23);
  return bytes;
}

const SendStageCase kSendStages[] = {
    {"GLOBAL",
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       std::vector<uint8_t> global = Bytes(image.global.b, SIZE_GLOBAL);
       global[200] ^= 0x3C;
       m.OnRcvGlobalDump(l, global.data(), SIZE_GLOBAL);
     },
     "SendGlobalDump", [](CHUNK_REMOTESYNTH& image) { return Bytes(image.global.b, SIZE_GLOBAL); }},
    {"PROGRAM A ",
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> program = Renamed(image.prog[0][3], SIZE_PROG);
       m.OnRcvProgDump(l, eBankID(0), 3, program.data(), SIZE_PROG);
     },
     "SendProgDump", [](CHUNK_REMOTESYNTH& image) { return Bytes(image.prog[0], SIZE_PROG * NUM_PER_BANK); }},
    {"COMBI A ",
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> combi = Renamed(image.combi[0][4], SIZE_COMBI);
       m.OnRcvCombiDump(l, eBankID(0), 4, combi.data(), SIZE_COMBI);
     },
     "SendCombiDump", [](CHUNK_REMOTESYNTH& image) { return Bytes(image.combi[0], SIZE_COMBI * NUM_PER_BANK); }},
    {"CURRENT PROGRAM", ProgramEdited, "SendCurProgDump", ProgramEdit},
    {"CURRENT COMBINATION", CombiEdited, "SendCurCombiDump", CombiEdit},
    {"DRUMKIT INT ",
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> kit = Renamed(image.drumkit[2], SIZE_DRUMKIT);
       m.OnRcvDrumkitDump(l, eBankID(0), 2, kit.data(), SIZE_DRUMKIT);
     },
     "SendDrumkitDump",
     [](CHUNK_REMOTESYNTH& image) { return Bytes(image.drumkit, SIZE_DRUMKIT * SysEx::kKitsInBank0); }},
    {"USER ARPEGGIO",
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> pattern = Renamed(image.arppattern[6], SIZE_ARPPATTERN);
       m.OnRcvArpPatternDump(l, 6, pattern.data(), SIZE_ARPPATTERN);
     },
     "SendArpPatternDump", [](CHUNK_REMOTESYNTH& image) { return Bytes(image.arppattern, sizeof image.arppattern); }},
};

// The send-all of the live image copies each part under the lock just before it sends it: what landed
// before the copy is sent, and the send never reads the image while the lock is free.
TEST_F(OnTheMIDIThread, ASendAllCopiesEachPartOfTheImageUnderTheLock) {
  link->keepDumps = true;
  for (const SendStageCase& c : kSendStages)
    link->at[std::string("UIProgress ") + c.stage] = [&] { Land([&] { c.lands(*model, link, image); }); };
  ASSERT_GE(model->HandleSendAll(image, "Transmitting...", false, true), 0);
  Join();
  for (const SendStageCase& c : kSendStages) {
    SCOPED_TRACE(c.stage);
    EXPECT_TRUE(link->at.find(std::string("UIProgress ") + c.stage) == link->at.end()) << "the stage never ran";
    CLumAutoLock imageGuard(*model->GetImageLock());
    EXPECT_TRUE(link->dumps[c.call] == c.part(image)) << "what was sent is not what the image held";
  }
}

// The songs of a send: the song edit buffer is put into the current song, and the songs are copied, each
// under the lock (a file's changed songs go without the pause the whole-image send makes before them).
TEST_F(OnTheMIDIThread, TheSongsOfASendAreCopiedUnderTheLock) {
  link->keepDumps = true;
  const std::vector<uint8_t> timbre = Renamed(image.song[7].timbre, SIZE_SEQTIMBRE);
  // The combination stage's mode change comes just before the song edit buffer is put into the song.
  link->at["SendModeChange#2"] = [&] { Land([&] { SongEdited(*model, link, image); }); };
  link->at["UIProgress SONG"] = [&] { Land([&] { model->OnRcvSongTimbreDump(link, 7, timbre.data(), SIZE_SEQTIMBRE); }); };
  CDirtyFlagSet dirty;
  dirty.setSequenceDirty(0);
  ASSERT_GE(model->HandleSendAll_withDirtyFlag(image, "Transmitting...", false, dirty), 0);
  Join();
  CLumAutoLock imageGuard(*model->GetImageLock());
  ASSERT_EQ(link->dumps["SendSongSetDump"].size(), size_t(SIZE_SONG) * NUM_SONGS);
  EXPECT_TRUE(link->dumps["SendSongSetDump"] == Bytes(image.song, size_t(SIZE_SONG) * NUM_SONGS));
  const unsigned current = image.curState.b[17] & 127;
  EXPECT_TRUE(Bytes(image.song[current].timbre.b, SIZE_SEQTIMBRE) == SongEdit(image))
      << "the song edit buffer, with the change that landed, went out as the current song";
  EXPECT_TRUE(Bytes(image.song[7].timbre.b, SIZE_SEQTIMBRE) == timbre);
}

// A receive-all's song stage marks every song before its request and puts them back or clears the unused
// ones after it, under the lock the song dumps land under.
TEST_F(OnTheMIDIThread, AReceiveAllMarksAndSettlesTheSongsUnderTheLock) {
  const std::vector<uint8_t> before = Renamed(image.song[9].timbre, SIZE_SEQTIMBRE);
  const std::vector<uint8_t> during = Renamed(image.song[10].timbre, SIZE_SEQTIMBRE);
  link->at["UIProgress SEQ"] = [&] { Land([&] { model->OnRcvSongTimbreDump(link, 9, before.data(), SIZE_SEQTIMBRE); }); };
  link->at["SendSongTimbreCtrlDumpReq"] = [&] {
    Land([&] { model->OnRcvSongTimbreDump(link, 10, during.data(), SIZE_SEQTIMBRE); });
  };
  int step = 12;  // from the songs on
  model->HandleReceiveAll("Receiving...", &step, false);
  Join();
  EXPECT_EQ(13, step) << "the song stage failed (the link refuses the next one)";
  CLumAutoLock imageGuard(*model->GetImageLock());
  EXPECT_EQ(0, image.song[10].trailer[0]) << "the song the instrument sent is in use";
  EXPECT_TRUE(Bytes(image.song[10].timbre.b, SIZE_SEQTIMBRE) == during);
  EXPECT_NE(0, image.song[9].trailer[0]) << "a song not sent by the stage is empty";
}

// A host loads a chunk on its own thread: the page-state words, the multi's current track, the pending
// realtime state and the recall all meet that load's whole-image write under the lock. The recall also
// sends a copy: a global dump landing during the send does not go out as the loaded data.
TEST_F(OnTheMIDIThread, StateCopiesAndTheRecallMeetAHostChunkLoadedOnAnotherThread) {
  const UISTATEDATA loadedWord = 0x11223344, laterWord = 0x55667788;
  model->SetRestoreSession(&restore);
  ASSERT_TRUE(model->SaveUIState(2, loadedWord));
  std::ostringstream saved;
  ASSERT_EQ(1, model->SaveStream(saved, FTYPE_ALL, 0));
  const std::vector<uint8_t> loadedGlobal = Bytes(image.global.b, SIZE_GLOBAL);
  ASSERT_TRUE(model->SaveUIState(2, laterWord));
  bool taken = false;
  auto loadOnTheHostsThread = [&] {
    Land([&] {
      std::istringstream in(saved.str());
      taken = model->LoadStreamFromHost(in, false, false);
    });
  };
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const Case cases[] = {
      {"LoadUIState",
       [&] {
         UISTATEDATA word = 0;
         ASSERT_TRUE(model->LoadUIState(3, &word));
         EXPECT_EQ(loadedWord, word);
       }},
      {"SaveUIState",
       [&] {
         ASSERT_TRUE(model->SaveUIState(4, laterWord));
         UISTATEDATA word = 0;
         model->LoadUIState(4, &word);
         EXPECT_EQ(laterWord, word);
       }},
      {"CopySeqCurTrack2CURRENTSTAT", [&] { model->CopySeqCurTrack2CURRENTSTAT(); }},
      {"SetSeqCurTrack",
       [&] {
         model->SetSeqCurTrack(5);
         CLumAutoLock imageGuard(*model->GetImageLock());
         EXPECT_EQ(5, image.song[image.curState.b[17] & 127].trailer[1]);
       }},
      {"the recall on connecting",
       [&] {
         ASSERT_TRUE(restore.pending);
         std::vector<uint8_t> other = loadedGlobal;
         other[300] ^= 0x42;
         link->at["UIProgress GLOBAL"] = [&] { Land([&] { model->OnRcvGlobalDump(link, other.data(), SIZE_GLOBAL); }); };
         ASSERT_TRUE(model->Connect(false, true));
         Join();
         EXPECT_FALSE(restore.pending);
         std::vector<uint8_t> sent = link->globalSent, expected = loadedGlobal;
         ASSERT_EQ(sent.size(), expected.size());
         sent[OFS_GLOBAL_PROTECT] = expected[OFS_GLOBAL_PROTECT] = 0;
         EXPECT_TRUE(sent == expected) << "the recall sent what landed during the send, not the loaded data";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadOnTheHostsThread();
    c.run();
    Join();
    EXPECT_TRUE(taken);
  }
}

}  // namespace
