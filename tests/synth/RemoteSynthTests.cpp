/*
 * Exercises the model through the calls its users make: sections and banks by mode, stored
 * programs, song names, saved page words, event sinks and reports from the instrument. Sounds come
 * from two images, the writable user image and the preset image behind GetRawChunkROM, and tests
 * often write into these directly and read back through the model. Events raised on the main
 * thread reach the sinks at once, while those from another thread wait until the event loop is
 * pumped.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "model/Sound.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using synthtest::ModelTest;

namespace {

// The category fills the low five bits, and the upper three are kept: 0xE3 with category 15
// becomes 0xEF. A category above 31 would spill into the kept bits.
void SetCategory(CHUNK_PROG& p, int category) { p.b[OFS_PROG_CATEGORY] = uint8_t((p.b[OFS_PROG_CATEGORY] & ~0x1F) | category); }

}  // namespace

TEST_F(ModelTest, SectionsAndBankListsByMode) {
  // Edit modes 1 and 3 share the sound list of play modes 0 and 2 but have edit buffers of their
  // own; GetFakeEditBuffer maps them back to the play buffer. Modes outside 0 to 4 give null
  // throughout.
  struct Case {
    int mode;
    IBankList* sounds;
    ISoundSection* edit;
    ISoundSection* play;
  } cases[] = {
      {-1, nullptr, nullptr, nullptr},
      {0, model->GetAllSounds(0), model->GetEditBuffer(0), model->GetEditBuffer(0)},
      {1, model->GetAllSounds(0), model->GetEditBuffer(1), model->GetEditBuffer(0)},
      {2, model->GetAllSounds(2), model->GetEditBuffer(2), model->GetEditBuffer(2)},
      {3, model->GetAllSounds(2), model->GetEditBuffer(3), model->GetEditBuffer(2)},
      {4, model->GetAllSounds(4), model->GetEditBuffer(4), model->GetEditBuffer(4)},
      {5, nullptr, nullptr, nullptr},
      {6, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    EXPECT_EQ(model->GetAllSounds(c.mode), c.sounds);
    EXPECT_EQ(model->GetEditBuffer(c.mode), c.edit);
    EXPECT_EQ(model->GetFakeEditBuffer(c.mode), c.play);
    // Many expected pointers come from the same getters, so this null check and the two
    // inequalities after the loop make sure that real and distinct buffers were compared.
    if (c.mode >= 0 && c.mode <= 4) {
      EXPECT_NE(c.edit, nullptr);
    }
  }
  EXPECT_NE(model->GetEditBuffer(0), model->GetEditBuffer(1));
  EXPECT_NE(model->GetEditBuffer(2), model->GetEditBuffer(3));

  struct Banks {
    int mode;
    unsigned count;
    const char* first;
    const char* last;
    unsigned perBank;
  } banks[] = {{2, 17, "A", "g(d)", 128}, {0, 4, "A", "D", 128}, {4, 1, "S", "S", 128}};
  for (const Banks& b : banks) {
    IBankList* list = model->GetAllSounds(b.mode);
    ASSERT_EQ(list->GetCount(), b.count);
    EXPECT_EQ(list->GetAt(0)->GetName(), b.first);
    EXPECT_EQ(list->GetAt(b.count - 1)->GetName(), b.last);
    EXPECT_EQ(list->GetAt(b.count - 1)->GetCount(), b.perBank);
    // An index equal to the count must give null, so callers may probe one past the end.
    EXPECT_EQ(list->GetAt(b.count), nullptr);
  }
  // The seventh program bank is the preset image's first; the last song views the song area's end.
  char name[SIZE_NAME];
  // The list puts the six user banks first, so index 6 is bank 0 of the preset image.
  model->GetAllSounds(2)->GetAt(6)->GetAt(0)->RawGet(name, 0, SIZE_NAME);
  EXPECT_EQ(std::memcmp(name, model->GetRawChunkROM()->prog[0][0].b, SIZE_NAME), 0);
  // The name is written into the image after the list exists, so reading it back shows that the
  // list views the image and keeps no copy.
  std::memcpy(image.song[127].timbre.b, "Last Song", 9);
  EXPECT_EQ(model->GetAllSounds(4)->GetAt(0)->GetAt(127)->GetName().substr(0, 9), "Last Song");
}

TEST_F(ModelTest, StoredProgramsReadBothImagesAndWriteOnlyUserBanks) {
  // The number wraps at 128 and preset banks are counted from 6: bank 16, number 200 becomes
  // prog[10][72]. Likewise 130 becomes program 2 of the user bank below.
  EXPECT_EQ(model->GetProgramFromStorage(eBankGD, 200), &model->GetRawChunkROM()->prog[10][72]);
  EXPECT_EQ(model->GetProgramFromStorage(eBankF, 130), &image.prog[5][2]);
  EXPECT_EQ(model->GetProgramFromStorage(eBankID(17), 0), nullptr);
  EXPECT_EQ(model->GetProgramFromStorage(eBankID(-1), 0), nullptr);

  CHUNK_PROG record;
  std::memset(record.b, 0x5A, SIZE_PROG);
  const CHUNK_PROG presetBefore = model->GetRawChunkROM()->prog[0][0];
  // Writing to a preset bank must fail and also leave the preset as it was, hence the copy taken
  // just before.
  EXPECT_FALSE(model->SetProgramToStorage(eBankGM, 0, &record));
  EXPECT_EQ(std::memcmp(model->GetRawChunkROM()->prog[0][0].b, presetBefore.b, SIZE_PROG), 0);
  EXPECT_FALSE(model->SetProgramToStorage(eBankA, 0, nullptr));
  EXPECT_TRUE(model->SetProgramToStorage(eBankID(1), 129, &record));
  EXPECT_EQ(std::memcmp(image.prog[1][1].b, record.b, SIZE_PROG), 0);
  // Given an explicit buffer, bank 6 has no preset image to fall back on, unlike the lookup from
  // storage, so the result is null.
  EXPECT_EQ(model->GetProgramFromBuffer(&image, eBankID(6), 0), nullptr);
}

// The drum track of a program taken from storage must name a drum program: the first one of the user
// banks, else of the preset banks, unless it already names one.
TEST_F(ModelTest, LoadProgramFromStorageFindsADrumProgram) {
  CHUNK_REMOTESYNTH_ROM& rom = *model->GetRawChunkROM();
  // Clearing the category in both images leaves no drum program but those set below, so each
  // expected result is unambiguous.
  for (auto& bank : image.prog)
    for (auto& p : bank) SetCategory(p, 0);
  for (auto& bank : rom.prog)
    for (auto& p : bank) SetCategory(p, 0);
  // Category 15 marks a drum program. Two presets qualify, and the one in the lower bank, 3/9,
  // must be found.
  SetCategory(rom.prog[3][9], 15);
  SetCategory(rom.prog[7][1], 15);

  CHUNK_PROG src = image.prog[0][0];
  src.b[OFS_PROG_DRUMTRACK_BANK] = 2;
  src.b[OFS_PROG_DRUMTRACK_PROG] = 0x85;  // number 5; bit 7 is not part of it
  CHUNK_PROG dst;
  ASSERT_TRUE(model->LoadProgramFromStorage(&dst, &src));
  // The bank byte counts the user banks 0 to 5 first, so preset bank 3 is stored as 9.
  EXPECT_EQ(dst.b[OFS_PROG_DRUMTRACK_BANK], 6 + 3);
  EXPECT_EQ(dst.b[OFS_PROG_DRUMTRACK_PROG], 9);

  // A user program now qualifies as well and wins over both presets, though its bank and number
  // play no part in their order.
  SetCategory(image.prog[4][100], 15);
  ASSERT_TRUE(model->LoadProgramFromStorage(&dst, &src));
  EXPECT_EQ(dst.b[OFS_PROG_DRUMTRACK_BANK], 4);
  EXPECT_EQ(dst.b[OFS_PROG_DRUMTRACK_PROG], 100);

  // User program 4/100 would still be the first hit of a search, so an unchanged record proves
  // that a valid reference skips the search altogether.
  src.b[OFS_PROG_DRUMTRACK_BANK] = 3 + 6;  // already a drum program: kept as it is
  src.b[OFS_PROG_DRUMTRACK_PROG] = 9;
  ASSERT_TRUE(model->LoadProgramFromStorage(&dst, &src));
  EXPECT_EQ(std::memcmp(dst.b, src.b, SIZE_PROG), 0);
}

TEST_F(ModelTest, SongsInUseNamesAndProgramChangeRules) {
  // Clear makes song 5 unavailable and Set makes it available again, the reverse of what the names
  // suggest; -1 here reaches song 5 without naming it. Program play ignores this state.
  model->ClearMultiEmptyStat(-1);
  EXPECT_FALSE(model->IsEnableProgramChangeProgram(eModeMulti, 5));
  EXPECT_TRUE(model->IsEnableProgramChangeProgram(eModeProgPlay, 5));
  model->SetMultiEmptyStat(5);
  EXPECT_TRUE(model->IsEnableProgramChangeProgram(eModeMulti, 5));
  EXPECT_FALSE(model->IsEnableProgramChangeProgram(eModeMulti, 128));
  EXPECT_FALSE(model->IsEnableProgramChangeBank(eModeProgEdit, eBankID(17)));
  // Bank 17 passes here in combination play, so this query is no range check for combinations;
  // their limit is enforced when a program change is received.
  EXPECT_TRUE(model->IsEnableProgramChangeBank(eModeCombiPlay, eBankID(17)));
  EXPECT_FALSE(model->IsEnableProgramChangeProgBank(eModeMulti, eBankA, 6));

  // Names fill a fixed field of 24 bytes without a terminator: "Abc" is padded with 21 spaces, and
  // the 30 characters below are cut after "x".
  model->RenameMultiName(3, "Abc");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.song[3].timbre.b), SIZE_NAME), "Abc" + std::string(21, ' '));
  model->RenameMultiName(3, "abcdefghijklmnopqrstuvwxyz0123");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image.song[3].timbre.b), SIZE_NAME), "abcdefghijklmnopqrstuvwx");
  EXPECT_EQ(image.song[3].timbre.b[SIZE_NAME], image.song[4].timbre.b[SIZE_NAME]) << "nothing past the name";

  // Song 127 is compared because an index of 200 that was clamped to the last song would damage
  // exactly this one.
  const CHUNK_SONG before = image.song[127];
  model->ClearMultiEmptyStat(200);
  EXPECT_EQ(std::memcmp(&before, &image.song[127], sizeof before), 0);
}

TEST_F(ModelTest, PageStateWordsByKey) {
  // Each word ends in its key, so the loaded value tells which save came last. Keys 0 and 1 share
  // a slot, as do 2 and 3, so key 0 reads back the word of key 1; key 4 stands alone.
  for (unsigned char key = 0; key <= 4; ++key) EXPECT_TRUE(model->SaveUIState(key, 0x01020300u + key));
  UISTATEDATA word = 0;
  struct Case {
    unsigned char key;
    UISTATEDATA word;
  } cases[] = {{0, 0x01020301}, {1, 0x01020301}, {2, 0x01020303}, {3, 0x01020303}, {4, 0x01020304}};
  for (const Case& c : cases) {
    ASSERT_TRUE(model->LoadUIState(c.key, &word));
    EXPECT_EQ(word, c.word) << "key " << int(c.key);
  }
  EXPECT_FALSE(model->LoadUIState(5, &word));
  EXPECT_FALSE(model->SaveUIState(5, word));
}

TEST_F(ModelTest, SinksHearEachEventOnceInOrderOnTheMainThread) {
  synthtest::RecordingSink& first = sink;
  synthtest::RecordingSink& second = other;
  EXPECT_TRUE(model->AdviseSink(&first));
  // A second registration must be refused, otherwise this sink would log each event twice.
  EXPECT_FALSE(model->AdviseSink(&first));
  EXPECT_FALSE(model->AdviseSink(nullptr));
  EXPECT_TRUE(model->AdviseSink(&second));
  EXPECT_TRUE(model->AdviseMIDISink(&first));

  model->BeginUtility();
  model->EndUtility(true);
  // The argument is packed: 0x2FFFF splits into 2, 255 and 255, and 0x0305 below into bank 3 and
  // number 5. The unknown event 99 leaves no entry.
  model->OnAsyncEvent(RSEVENT_BANKLIST, 0x2FFFF);
  model->OnAsyncEvent(RSEVENT_CURSOUND, 0x0305);
  model->OnAsyncEvent(99, 0);
  EXPECT_EQ(first.events, (synthtest::Log{"begin utility", "end utility 1", "banks 2 255/255", "sound 3/5"}));
  EXPECT_EQ(second.events, first.events);

  // From the MIDI receive thread the events wait for the main thread.
  first.events.clear();
  std::thread receiver([&] {
    // The volume has 14 bits, so 20000 is limited to 16383.
    model->OnRcvMasterVolumeChange(link, 20000);
    model->FireOnRemoteSynthMIDIIn("\xB0\x7A\x7F", 3);
  });
  // Joining first means both calls have finished before the log is read, so an empty log shows
  // that the events are waiting, not that they are late.
  receiver.join();
  EXPECT_TRUE(first.events.empty());
  compat::PumpEventsUntil([&] { return first.events.size() >= 2; }, 2000);
  EXPECT_EQ(first.events, (synthtest::Log{"volume 16383", "midi 176 122 127"}));
  EXPECT_EQ(model->GetMasterVolume(), 16383u);

  EXPECT_TRUE(model->UnadviseSink(&second));
  EXPECT_FALSE(model->UnadviseSink(&second));
  EXPECT_TRUE(model->UnadviseMIDISink(&first));
}

// A sink that waits, while it is told, for another thread that registers a sink: the model's sink lock is
// free meanwhile, for its listeners and for its MIDI listeners alike.
TEST_F(ModelTest, SinksAreToldWithTheSinkLockFree) {
  struct WaitingSink : synthtest::RecordingSink {
    std::function<bool()> advise;
    std::future<bool> done;  // kept past the call: where the lock is held, the thread ends only after it
    // Starts with a value other than ready, so the test also fails if the callback is never
    // called.
    std::future_status registered = std::future_status::deferred;
    void Wait() {
      done = std::async(std::launch::async, advise);
      // If the model held its lock during the callback, the other thread would block in advise;
      // the time limit turns that deadlock into a failed check.
      registered = done.wait_for(std::chrono::seconds(10));
    }
    void OnRemoteSynthModeChanged(IRemoteSynth*, int) override { Wait(); }
    void OnRemoteSynthMIDIIn(IRemoteSynth*, const void*, unsigned) override { Wait(); }
  };
  WaitingSink listener, midiListener;
  listener.advise = [&] { return model->AdviseSink(&other); };
  midiListener.advise = [&] { return model->AdviseMIDISink(&other); };
  model->AdviseSink(&listener);
  model->AdviseMIDISink(&midiListener);
  model->OnAsyncEvent(RSEVENT_MODE, 2);
  model->OnAsyncEvent(RSEVENT_MIDIIN, 0xB07A7F03);
  EXPECT_EQ(listener.registered, std::future_status::ready) << "a listener's registration waited";
  EXPECT_EQ(midiListener.registered, std::future_status::ready) << "a MIDI listener's registration waited";
  // These sinks are locals and the model outlives them, so they must be removed before the test
  // returns.
  model->UnadviseSink(&listener);
  model->UnadviseMIDISink(&midiListener);
  model->UnadviseSink(&other);
  model->UnadviseMIDISink(&other);
}

// What the instrument reports reaches the sections that own it, through the model's wiring.
TEST_F(ModelTest, ReportsReachTheSectionThatOwnsThem) {
  // The connection comes first because short messages are refused without it.
  ASSERT_TRUE(model->Connect(false, false));

  // A controller on the global channel moves the program's page A knob (controller 74).
  model->OnRcvModeChange(link, eModeProgPlay);
  // The status byte 0xB4 is a controller message on channel 4, so it matches the global channel
  // set here.
  link->globalChannel = 4;
  const uint8_t controller[3] = {0xB4, 74, 33};
  ASSERT_EQ(model->OnRcvShortMsg(link, 0, controller, 3, eChgShortMsg), kRemoteOK);
  EXPECT_EQ(model->GetRealtimeControl()->GetParamI(0x8001), 33);

  // A combination timbre's pan lands in that timbre.
  model->OnRcvModeChange(link, eModeCombiPlay);
  const int pan = 0x0C00 + 0x300 + 0x01;
  model->OnRcvParamChange(link, eModeCombiPlay, pan, 20);
  ISection* timbre = nullptr;
  ASSERT_TRUE(model->GetEditBuffer(eModeCombiPlay)->FindSectionByPID(pan, &timbre));
  // The lookup must return a child section, not the combination itself, which shows that the
  // report went to the owner of the id.
  EXPECT_NE(timbre, model->GetEditBuffer(eModeCombiPlay));
  EXPECT_EQ(timbre->GetParamI(pan), 20);

  // The current song's control dump sets the multi's track and tempo; the next dump of the song
  // edit buffer takes that tempo.
  model->OnRcvModeChange(link, eModeMulti);
  // The control dump must name the current song, because one for another song leaves the current
  // tempo alone.
  const int song = image.curState.b[4795093 - OFS_CURSTATE];
  const uint8_t control[6] = {0, 0x15, 0, 0, 0x10, 0x27};  // track 5, tempo 100.00
  ASSERT_EQ(model->OnRcvSongCtrlDump(link, song, control, sizeof control), kRemoteOK);
  ISoundSection* multi = model->GetEditBuffer(eModeMulti);
  EXPECT_EQ(multi->GetParamI(0x3B00), 5);
  EXPECT_EQ(multi->GetParamI(0x3B01), 10000);
  // The dump is all zeros, its tempo bytes included, so the 0x2710 found afterwards can only come
  // from the control dump before it.
  std::vector<uint8_t> dump(SIZE_SEQTIMBRE, 0);
  ASSERT_EQ(model->OnRcvCurSongTimbreDump(link, dump.data(), SIZE_SEQTIMBRE), kRemoteOK);
  EXPECT_EQ(image.seqEdit.b[OFS_PROG_TEMPO], 0x10);
  EXPECT_EQ(image.seqEdit.b[OFS_PROG_TEMPO + 1], 0x27);
  EXPECT_EQ(model->GetSeqArpCurTempo(), 10000);
}
