// A connection and an audition read and write the image on the main thread while the receive handlers
// write the same records on the MIDI thread: a dump the instrument sends, or one of its parameter
// changes. Each case lands a handler on a thread of its own and waits for it through a relaxed flag,
// which orders nothing, then runs the main-thread path: ThreadSanitizer reports any access of that path
// that does not take the image lock the handler wrote under. Each case also checks what the path read
// or put back.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;

namespace {

std::vector<uint8_t> Bytes(const void* from, size_t size) {
  const auto* b = static_cast<const uint8_t*>(from);
  return std::vector<uint8_t>(b, b + size);
}

// A link whose connection, global dump request and global dump are where the instrument's own traffic
// comes in; it keeps the global data and the program changes sent.
class HookedLink : public synthtest::RecordingLink {
 public:
  std::function<void()> onConnect, onGlobalDumpReq, onGlobalDump;
  std::vector<uint8_t> globalSent;
  std::vector<std::string> programsSent;
  bool Connect(IRemoteMIDICallback* callback, bool standalone) override {
    if (onConnect) onConnect();
    return RecordingLink::Connect(callback, standalone);
  }
  int32_t SendGlobalDumpReq() override {
    if (onGlobalDumpReq) onGlobalDumpReq();
    return 0;
  }
  int32_t SendGlobalDump(const void* data, unsigned size) override {
    globalSent = Bytes(data, size);
    if (onGlobalDump) onGlobalDump();
    return 0;
  }
  int32_t SendProgramChange(eBankID bank, unsigned number) override {
    programsSent.push_back(std::to_string(int(bank)) + "/" + std::to_string(number));
    return 0;
  }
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
  std::unique_ptr<CRemoteSynthImpl> model = std::make_unique<CRemoteSynthImpl>(nullptr, link);
  CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
  std::atomic<bool> landed{false};
  std::thread midi;
};

// Before the connection a global dump lands (the image is reset over it); while the link connects, a
// program change; while the global data is asked for and while it goes out, global dumps.
TEST_F(OnTheMIDIThread, AConnectionReadsAndResetsTheImageUnderTheLock) {
  std::vector<uint8_t> landedGlobal = Bytes(image.global.b, SIZE_GLOBAL);
  landedGlobal[100] ^= 0x5A;
  std::vector<uint8_t> lateGlobal = landedGlobal;
  lateGlobal[OFS_GLOBAL_CTRL] ^= 1;
  Land([&] { model->OnRcvGlobalDump(link, landedGlobal.data(), SIZE_GLOBAL); });
  link->onConnect = [&] { Land([&] { model->OnRcvProgramChange(link, eBankID(1), 7); }); };
  link->onGlobalDumpReq = [&] { Land([&] { model->OnRcvGlobalDump(link, landedGlobal.data(), SIZE_GLOBAL); }); };
  link->onGlobalDump = [&] { Land([&] { model->OnRcvGlobalDump(link, lateGlobal.data(), SIZE_GLOBAL); }); };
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
  // Land on the MIDI thread before the audition begins and while it runs.
  std::function<void(CRemoteSynthImpl&, IRemoteMIDI*, CHUNK_REMOTESYNTH&)> before, during;
  // On the main thread while the audition runs, after `during` landed (may be empty).
  std::function<void(CRemoteSynthImpl&)> meanwhile;
  // The record the audition puts back when it is discarded.
  std::function<std::vector<uint8_t>(CHUNK_REMOTESYNTH&)> record;
};

std::vector<uint8_t> ProgramEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.progEdit.b, SIZE_PROG); }
std::vector<uint8_t> CombiEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.combiEdit.b, SIZE_COMBI); }
std::vector<uint8_t> SongEdit(CHUNK_REMOTESYNTH& image) { return Bytes(image.seqEdit.b, SIZE_SEQTIMBRE); }

const AuditionCase kAuditions[] = {
    // First, while the sound mode is still Program: a pattern's audition also keeps the program.
    {"drum kit, discarded", eModeGlobal, AUDCTX_DRUMKIT, false,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> kits = Bytes(image.drumkit, sizeof image.drumkit);
       m.OnRcvDrumkitDump(l, eBankID(-1), -1, kits.data(), unsigned(kits.size()));
     },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvDrumkitParamChange(l, 0, 36, 1, 5); },
     nullptr, [](CHUNK_REMOTESYNTH& image) { return Bytes(image.drumkit[0].b, SIZE_DRUMKIT); }},
    {"arpeggio pattern, discarded", eModeGlobal, AUDCTX_ARPPATTERN, false,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> patterns = Bytes(image.arppattern, sizeof image.arppattern);
       m.OnRcvArpPatternDump(l, -1, patterns.data(), unsigned(patterns.size()));
       const std::vector<uint8_t> program = Bytes(image.prog[1][5].b, SIZE_PROG);
       m.OnRcvCurProgDump(l, program.data(), SIZE_PROG);
     },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) {
       m.OnRcvArpPatternParamChange(l, 0, 5, 0, 1, 0);
       m.OnRcvParamChange(l, eModeProgEdit, 0x030E, 2);
     },
     nullptr, [](CHUNK_REMOTESYNTH& image) { return Bytes(image.arppattern[0].b, SIZE_ARPPATTERN); }},
    {"program, discarded", eModeProgPlay, AUDCTX_SOUND, false,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(1), 7); },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeProgEdit, 0x030E, 2); },
     nullptr, ProgramEdit},
    {"program, kept", eModeProgPlay, AUDCTX_SOUND, true,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(1), 7); },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeProgEdit, 0x030E, 2); },
     nullptr, nullptr},
    {"combination, discarded", eModeCombiPlay, AUDCTX_SOUND, false,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(2), 9); },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeCombiPlay, 0x0D3C, 77); },
     nullptr, CombiEdit},
    {"combination, kept", eModeCombiPlay, AUDCTX_SOUND, true,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvProgramChange(l, eBankID(2), 9); },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeCombiPlay, 0x0D3C, 77); },
     nullptr, nullptr},
    // The song's control block lands while another song is selected for the audition.
    {"song, discarded", eModeMulti, AUDCTX_SOUND, false,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> timbre = Bytes(image.song[3].timbre.b, SIZE_SEQTIMBRE);
       m.OnRcvCurSongTimbreDump(l, timbre.data(), SIZE_SEQTIMBRE);
     },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) {
       const uint8_t control[6] = {0, 0x12, 0, 0, 0x10, 0x27};  // track 2, tempo 100.00
       m.OnRcvSongCtrlDump(l, 0, control, sizeof control);  // the current song
       m.OnRcvParamChange(l, eModeMulti, 0x650F, 1);
     },
     [](CRemoteSynthImpl& m) {
       SSoundIndex other{0, 5};
       m.PutCurSound(other);
     },
     SongEdit},
    {"song, kept", eModeMulti, AUDCTX_SOUND, true,
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH& image) {
       const std::vector<uint8_t> timbre = Bytes(image.song[3].timbre.b, SIZE_SEQTIMBRE);
       m.OnRcvCurSongTimbreDump(l, timbre.data(), SIZE_SEQTIMBRE);
     },
     [](CRemoteSynthImpl& m, IRemoteMIDI* l, CHUNK_REMOTESYNTH&) { m.OnRcvParamChange(l, eModeMulti, 0x650F, 1); },
     nullptr, nullptr},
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
    Land([&] { c.during(*model, link, image); });
    if (c.meanwhile) c.meanwhile(*model);
    ASSERT_TRUE(model->EndAudition(c.keep));
    Join();
    if (c.record) {
      EXPECT_EQ(c.record(image), kept) << "the record is not what the audition replaced";
    }
  }
}

}  // namespace
