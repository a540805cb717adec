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
    Fire("SendGlobalDump");
    return 0;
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
  int32_t SendCurProgDump(const void*, unsigned) override { return Fire("SendCurProgDump"); }
  int32_t SendCurCombiDump(const void*, unsigned) override { return Fire("SendCurCombiDump"); }
  int32_t SendCurSongTimbreDump(const void*, unsigned) override { return Fire("SendCurSongTimbreDump"); }
  int32_t SendDrumkitDump(eBankID, int, const void*, unsigned, bool) override { return Fire("SendDrumkitDump"); }
  int32_t SendArpPatternDump(int, const void*, unsigned, bool) override { return Fire("SendArpPatternDump"); }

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

}  // namespace
