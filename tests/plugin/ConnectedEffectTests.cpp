// The effect as a host drives it, connected to the simulated instrument: parameters, MIDI both ways and
// the state in chunks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <thread>
#include <atomic>
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <vector>

#include "compat/midi/VirtualMIDI.h"
#include "framework/LumLock.h"
#include "model/RTCSection.h"
#include "model/RemoteSynthChunk.h"
#include "model/Section.h"
#include "model/SetupSection.h"
#include "model/TimbreStdSection.h"
#include "persist/ArchiveMemo.h"
#include "plugin/ArchiveWorker.h"
#include "synth/RemoteSynthImpl.h"
#include "remote/IHostProxy.h"
#include "remote/MIDIOut.h"
#include "remote/RemoteMIDIImpl.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

using namespace Q52230;

namespace {

using plugintest::ConnectedPlugin;
using Bytes = std::vector<uint8_t>;

class ConnectedEffect : public ConnectedPlugin {
 protected:
  // Every short message the instrument hears from now on.
  void Listen() {
    sim.SetMessageObserver([this](const Bytes& m) {
      if (m.empty() || m[0] == 0xF0) return;
      std::lock_guard<std::mutex> hold(lock);
      heard.push_back(m);
    });
  }
  bool Heard(const Bytes& message) { return HeardAt(message) >= 0; }
  // The position of the first time the instrument heard `message`, -1 for never.
  int HeardAt(const Bytes& message) {
    std::lock_guard<std::mutex> hold(lock);
    for (size_t i = 0; i < heard.size(); ++i)
      if (heard[i] == message) return int(i);
    return -1;
  }
  void SetMidiOutToHost(bool on) { effect->GetSynth()->GetSetup()->PutParamI(SETUP_PLUGINMIDIOUT, on ? 1 : 0); }
  // The instrument sends a stored program of its own accord (a write on its panel): `name`, the rest as it was.
  void InstrumentSendsProgram(int bank, int number, const char* name) {
    const CHUNK_REMOTESYNTH* image = effect->GetSynth()->GetRawChunkPtr();
    Bytes program(image->prog[bank][number].b, image->prog[bank][number].b + SIZE_PROG);
    std::memcpy(program.data(), name, 24);
    const Bytes message = SysEx::DumpMessage(SysEx::DumpHead(unsigned(effect->GetSynth()->GetGlobalChannel()),
                                                             SysEx::kDumpProgram, SysEx::SoundAddress(bank, number)),
                                             program.data(), program.size());
    sim.SendRaw(message.data(), message.size());
    ASSERT_TRUE(testsupport::WaitFor([&] {
      host.EffectIdle();
      return std::memcmp(image->prog[bank][number].b, name, 24) == 0;
    })) << "the program never reached the image";
  }

  std::mutex lock;
  std::vector<Bytes> heard;
};

TEST_F(ConnectedEffect, ConnectsWithTheProgressWindowAndListsTheCurrentBank) {
  EXPECT_GE(windowsDuringConnect, 1u) << "no progress window while the memory came in";
  EXPECT_TRUE(compat::headless::VisibleWindows().empty()) << "a window stayed open after connecting";
  const Bytes image = sim.ImageCopy();
  const auto* instrument = reinterpret_cast<const CHUNK_REMOTESYNTH*>(image.data());
  const SSoundIndex current = effect->GetSynth()->GetCurSound(true);
  ASSERT_LT(current.bank, 6);
  for (int i = 0; i < 128; ++i) {
    const std::string name(reinterpret_cast<const char*>(instrument->prog[current.bank][i].b), 23);
    ASSERT_EQ(name, host.ProgramNameIndexed(i)) << "program " << i;
  }
  EXPECT_EQ(current.number, host.GetProgram());
}

TEST_F(ConnectedEffect, AutomationReachesTheInstrumentAndComesBackFromTheModel) {
  const int cutoffCC = rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
  host.SetParameter(0, 1.0f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 127; }))
      << "the filter cutoff knob at the instrument: " << sim.ControllerValue(uint8_t(cutoffCC));
  EXPECT_FLOAT_EQ(1.0f, host.GetParameter(0));
  EXPECT_EQ("127", host.ParameterDisplay(0));

  host.SetParameter(0, 0.0f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 0; }));
  EXPECT_FLOAT_EQ(0.0f, host.GetParameter(0));

  // A value that maps onto the one held sends nothing.
  Listen();
  host.SetParameter(0, 0.001f);
  host.SetParameter(0, 64.f / 127.f);
  ASSERT_TRUE(testsupport::WaitFor([&] { return sim.ControllerValue(uint8_t(cutoffCC)) == 64; }));
  EXPECT_FALSE(Heard(Bytes{0xB0, uint8_t(cutoffCC), 0})) << "an unchanged value was sent again";

  EXPECT_FLOAT_EQ(0.f, host.GetParameter(16)) << "no row 16";
  EXPECT_EQ("", host.ParameterName(16));
}

TEST_F(ConnectedEffect, HostNotesReachTheInstrumentAndItsNotesReachTheHostOnlyWhileMidiOutIsOn) {
  Listen();
  host.Process(512, {{.deltaFrames = 10, .flags = 0, .bytes = {0x90, 60, 100}}, {.deltaFrames = 20, .flags = 0, .bytes = {0x80, 60, 0}}});
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0x80, 60, 0}); }));
  EXPECT_TRUE(Heard({0x90, 60, 100}));
  for (float v : host.Output(0)) ASSERT_EQ(0.f, v) << "the outputs are silent";

  // The editor's keyboard goes to the instrument through the worker thread.
  effect->MidiInFromGUI(0x90, 62, 70);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0x90, 62, 70}); }));
  EXPECT_EQ(1, effect->GetNoteInfo(62, 1));

  SetMidiOutToHost(false);
  const uint8_t noteOff[3] = {0x90, 64, 90};
  sim.SendRaw(noteOff, 3);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetNoteInfo(64, 1) == 1; }));
  host.Process(256);
  EXPECT_TRUE(host.EventsReceived().empty()) << "MIDI out to the host is off";

  SetMidiOutToHost(true);
  const uint8_t clock = 0xF8, noteOn[3] = {0x90, 65, 80};
  sim.SendRaw(&clock, 1);
  sim.SendRaw(noteOn, 3);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetNoteInfo(65, 1) == 1; }));
  host.Process(256);
  const std::vector<VstHost::MidiEvent> back = host.EventsReceived();
  ASSERT_EQ(1u, back.size()) << "the instrument's clock is not sent on";
  EXPECT_EQ(0, back[0].deltaFrames);
  EXPECT_EQ(kVstMidiEventIsRealtime, back[0].flags);
  EXPECT_EQ((std::array<uint8_t, 3>{0x90, 65, 80}), (std::array<uint8_t, 3>{back[0].bytes[0], back[0].bytes[1], back[0].bytes[2]}));
}

// Bank selects and program changes on the global channel select sounds and are not sent on; others are.
TEST_F(ConnectedEffect, HostProgramChangesOnTheGlobalChannelSelectSounds) {
  ASSERT_EQ(eModeProgPlay, effect->GetSynth()->GetMode());
  Listen();
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 0, 0}}});
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xB0, 32, 2}}});
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xC0, 10, 0}}});
  // The model follows on the plug-in's worker thread.
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetSynth()->GetCurSound(true).number == 10; }));
  EXPECT_EQ(2, effect->GetSynth()->GetCurSound(true).bank);
  EXPECT_EQ(10, host.GetProgram());
  EXPECT_EQ(0, effect->GetBankSelect(0, 0));
  EXPECT_EQ(2, effect->GetBankSelect(0, 1));

  // On another channel nothing is selected, and the message goes to the instrument as it came.
  // Blocks keep coming: the first may still wait for the worker to have sent the sound.
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xC5, 3, 0}}});
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.Process(64);
    return Heard({0xC5, 3});
  }));
  EXPECT_EQ(10, effect->GetSynth()->GetCurSound(true).number);

  // The host's transport stays with the host; what follows it in the block waits for the next one.
  host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {0xFA, 0, 0}}, {.deltaFrames = 1, .flags = 0, .bytes = {0x90, 61, 1}}});
  EXPECT_EQ(0, effect->GetNoteInfo(61, 1)) << "the note went with the start";
  host.Process(64);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard({0x90, 61, 1}); }));
  EXPECT_EQ(1, effect->GetNoteInfo(61, 1));
  EXPECT_FALSE(Heard({0xFA}));
}

// The host's audio thread never waits for the image: while another thread holds the image's lock (as a
// receive handler does while a dump lands), a block with a bank select, a program change, a controller and
// a note returns, the messages meant for the instrument go out, and the model follows once the lock is free.
TEST_F(ConnectedEffect, TheAudioThreadPassesEventsOnWhileTheImageIsHeld) {
  IRemoteSynth* synth = effect->GetSynth();
  CLumCriticalSection* imageLock = dynamic_cast<IHostProxy*>(synth)->GetImageLock();
  ASSERT_NE(nullptr, imageLock);
  const auto global = uint8_t(synth->GetGlobalChannel() & 15);
  const uint8_t cutoffCC = rtcknob::RTCKNOBTABLE_PAGEA_CC[0];
  ISection* rtc = synth->GetRealtimeControl();
  ASSERT_NE(31, rtc->GetParamI(CRTCSectionImpl::kKnobA));
  ISoundSection* multi = synth->GetEditBuffer(eModeMulti);
  const int trackSound = 0x0B00;  // track 1's bank and program
  ISection* track = nullptr;
  ASSERT_TRUE(multi->FindSectionByPID(trackSound, &track) && track);

  struct Case {
    const char* what;
    eMode mode;
    std::vector<VstHost::MidiEvent> events;
    Bytes heard;                     // what the instrument must hear while the lock is held
    std::function<bool()> followed;  // the model's part, once the lock is free
  } cases[] = {
      {"program play: a knob's controller", eModeProgPlay,
       {{.deltaFrames = 0, .flags = 0, .bytes = {uint8_t(0xB0 | global), cutoffCC, 31}}},
       {uint8_t(0xB0 | global), cutoffCC, 31},
       [&] { return rtc->GetParamI(CRTCSectionImpl::kKnobA) == 31; }},
      {"program play: sound selection", eModeProgPlay,
       {{.deltaFrames = 0, .flags = 0, .bytes = {uint8_t(0x90 | global), 67, 90}},
        {.deltaFrames = 1, .flags = 0, .bytes = {uint8_t(0xB0 | global), 0, 0}},
        {.deltaFrames = 2, .flags = 0, .bytes = {uint8_t(0xB0 | global), 32, 3}},
        {.deltaFrames = 3, .flags = 0, .bytes = {uint8_t(0xC0 | global), 21, 0}},
        {.deltaFrames = 4, .flags = 0, .bytes = {uint8_t(0x90 | global), 69, 90}}},
       {uint8_t(0x90 | global), 67, 90},
       [&] {
         // The note after the program change is played with the new sound.
         const SSoundIndex now = synth->GetCurSound(true);
         const int program = HeardAt({uint8_t(0xC0 | global), 21}), note = HeardAt({uint8_t(0x90 | global), 69, 90});
         return now.bank == 3 && now.number == 21 && program >= 0 && note > program;
       }},
      {"multi: a track's sound by its channel", eModeMulti,
       {{.deltaFrames = 0, .flags = 0, .bytes = {0, 0, 0}},
        {.deltaFrames = 1, .flags = 0, .bytes = {0, 32, 2}},
        {.deltaFrames = 2, .flags = 0, .bytes = {0, 5, 0}}},
       {},
       [&] { return track->GetParamI(trackSound) == ((2 << 7) | 5); }},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (synth->GetMode() != c.mode) {
      synth->PutMode(c.mode);
      ASSERT_TRUE(testsupport::WaitFor([&] {
        host.EffectIdle();
        return sim.Mode() == c.mode && synth->GetMode() == c.mode;
      }));
    }
    if (c.mode == eModeMulti) {
      // Bank selects and the program change on the first track's channel.
      const auto channel = uint8_t(synth->GetCurTimbreMIDICh(eModeMulti, 0) & 15);
      c.events[0].bytes[0] = c.events[1].bytes[0] = uint8_t(0xB0 | channel);
      c.events[2].bytes[0] = uint8_t(0xC0 | channel);
      c.heard = {uint8_t(0xC0 | channel), 5};
      ASSERT_NE((2 << 7) | 5, track->GetParamI(trackSound));
    }
    Listen();
    imageLock->Lock();
    // A bank select that selects a sound holds the rest of its block for the next one: three blocks more.
    auto audio = std::async(std::launch::async, [&] {
      host.Process(64, c.events);
      for (int i = 0; i < 3; ++i) host.Process(64);
    });
    const bool returned = audio.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    const bool heardMeanwhile = returned && testsupport::WaitFor([&] { return Heard(c.heard); });
    imageLock->Unlock();
    audio.wait();
    EXPECT_TRUE(returned) << "the audio thread waited for the image";
    EXPECT_TRUE(heardMeanwhile) << "the instrument did not hear the block while the image was held";
    EXPECT_TRUE(testsupport::WaitFor([&] {
      host.Process(64);
      host.EffectIdle();
      return c.followed();
    })) << "the model did not follow: knob " << rtc->GetParamI(CRTCSectionImpl::kKnobA) << ", sound "
        << int(synth->GetCurSound(true).bank) << ":" << int(synth->GetCurSound(true).number) << ", track "
        << track->GetParamI(trackSound) << ", bank selects " << int(effect->GetBankSelect(0, 0)) << "/"
        << int(effect->GetBankSelect(0, 1));
  }
}

// The audio thread reads the host's parameters and plays its blocks, forwarding a note in each, while another
// thread holds the image (a dump landing, a chunk written) and the link's send queue (its sender looking at
// it): none of its calls waits for them, and the notes reach the instrument in order once they are let go.
TEST_F(ConnectedEffect, TheAudioThreadNeverWaitsWhileTheImageOrTheSendQueueIsHeld) {
  CLumCriticalSection* imageLock = dynamic_cast<IHostProxy*>(effect->GetSynth())->GetImageLock();
  ASSERT_NE(nullptr, imageLock);
  auto* link = dynamic_cast<CRemoteMIDIImpl*>(dynamic_cast<CRemoteSynthImpl*>(effect->GetSynth())->Link());
  ASSERT_TRUE(link && link->Output());
  CLumCriticalSection& sendQueue = link->Output()->Queue();
  Listen();
  std::promise<void> held, done;
  std::atomic<bool> released{false};
  std::thread holder([&] {
    imageLock->Lock();
    sendQueue.Lock();
    held.set_value();
    // As long as the calls take: a call that waits for the holder ends only when it lets go.
    done.get_future().wait_for(std::chrono::minutes(1));
    released = true;
    sendQueue.Unlock();
    imageLock->Unlock();
  });
  held.get_future().wait();
  double longest = 0;
  const auto global = uint8_t(effect->GetSynth()->GetGlobalChannel() & 15);
  auto note = [&](int i) { return Bytes{uint8_t(0x90 | global), uint8_t(40 + i % 40), uint8_t(1 + i / 40)}; };
  constexpr int kCalls = 1000;
  for (int i = 0; i < kCalls; ++i) {
    const Bytes n = note(i);
    const auto start = std::chrono::steady_clock::now();
    host.GetParameter(i % 16);
    host.Process(64, {{.deltaFrames = 0, .flags = 0, .bytes = {n[0], n[1], n[2]}}});
    longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  const bool returnedWhileHeld = !released;
  done.set_value();
  holder.join();
  EXPECT_TRUE(returnedWhileHeld) << "an audio-thread call waited for the image or the send queue";
  std::printf("longest getParameter and processReplacing while the image and the send queue were held: %.3f ms\n",
              longest);
  ASSERT_TRUE(testsupport::WaitFor([&] { return Heard(note(kCalls - 1)); }));
  std::lock_guard<std::mutex> hold(lock);
  std::vector<Bytes> notes;
  for (const Bytes& m : heard)
    if ((m[0] & 0xF0) == 0x90) notes.push_back(m);
  ASSERT_EQ(size_t(kCalls), notes.size());
  for (int i = 0; i < kCalls; ++i) ASSERT_EQ(note(i), notes[size_t(i)]) << "out of order at " << i;
}

// A state the host gives before the plug-in has connected is sent to the instrument instead of its memory
// being received: the instrument ends holding that state, and it was never asked for a bank.
TEST_F(ConnectedEffect, AStateGivenBeforeTheConnectionIsWhatTheInstrumentEndsWith) {
  const std::string chunk = host.GetChunk(false);
  const Bytes first = sim.ImageCopy();
  host.Close();
  sim.WithMemory([](zemra::sim::SimMemory& m) {
    std::memcpy(m.image.prog[2][9].b, "Changed Meanwhile       ", 24);
    m.image.combi[1][5].b[40] ^= 0x55;
  });
  ASSERT_NE(-1, sim.FirstDifference(first.data(), first.size()));
  std::atomic<int> bankRequests{0};
  sim.SetMessageObserver([&](const Bytes& m) {
    if (m.size() > 7 && m[0] == 0xF0 && m[6] == SysEx::kFnDumpRequest && m[7] == SysEx::kDumpProgramBank) ++bankRequests;
  });
  VstHost fresh;
  fresh.SetProduct("Plain Host", 1);
  ASSERT_TRUE(fresh.Start(&ZemraEditorCreateEffectInstance)) << fresh.Error();
  EXPECT_EQ(1, fresh.SetChunk(chunk.data(), int32_t(chunk.size()), false));
  EXPECT_TRUE(fresh.GetChunk(false) == chunk) << "read back before the connection";
  ASSERT_TRUE(plugintest::WaitConnected(fresh));
  EXPECT_EQ(0, bankRequests.load()) << "the instrument's memory was received";
  EXPECT_EQ(-1, sim.FirstDifference(first.data(), first.size())) << "first difference at this byte";
  sim.SetMessageObserver(nullptr);
  fresh.Close();
}

TEST_F(ConnectedEffect, AChunkGivenToAFreshInstanceMakesTheInstrumentEqualTheFirstImage) {
  const std::string chunk = host.GetChunk(false);
  ASSERT_GT(chunk.size(), 1000u);
  const Bytes first = sim.ImageCopy();
  host.Close();

  // The instrument changes while no editor runs.
  sim.WithMemory([](zemra::sim::SimMemory& m) {
    std::memcpy(m.image.prog[1][7].b, "Changed Meanwhile       ", 24);
    m.image.combi[0][3].b[40] ^= 0x55;
  });
  ASSERT_NE(-1, sim.FirstDifference(first.data(), first.size()));

  VstHost fresh;
  fresh.SetProduct("Plain Host", 1);
  ASSERT_TRUE(fresh.Start(&ZemraEditorCreateEffectInstance)) << fresh.Error();
  ASSERT_TRUE(plugintest::WaitConnected(fresh));
  EXPECT_EQ(1, fresh.SetChunk(chunk.data(), int32_t(chunk.size()), false));
  for (int i = 0; i < 10; ++i) fresh.EffectIdle();
  EXPECT_EQ(-1, sim.FirstDifference(first.data(), first.size())) << "first difference at this byte";
  fresh.Close();
}

// Once the background has made the archives of the state's blocks, a chunk compresses nothing, and a block
// changed since is compressed anew: either way the chunk is the one a save made fresh.
TEST_F(ConnectedEffect, AChunkTakesTheArchivesMadeInTheBackgroundAndOnlyWhatChangedSince) {
  auto fresh = [&] {
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(effect->GetSynth()->SaveStream(out, FTYPE_SELECTEDBANKS, 0));
    return std::move(out).str();
  };
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return effect->ChunkArchivesCurrent();
  })) << "the background never caught up";
  uint64_t before = ArchivesMadeBySaves();
  const std::string warm = host.GetChunk(false);
  EXPECT_EQ(before, ArchivesMadeBySaves()) << "the chunk compressed a block the memo held";
  EXPECT_TRUE(warm == fresh()) << "the chunk from the memo differs from the one made fresh";

  std::memcpy(effect->GetSynth()->GetRawChunkPtr()->prog[2][9].b, "Changed Meanwhile       ", 24);
  before = ArchivesMadeBySaves();
  const std::string changed = host.GetChunk(false);
  EXPECT_EQ(before + 1, ArchivesMadeBySaves()) << "blocks compressed for one changed";
  EXPECT_TRUE(changed != warm) << "the chunk misses the change";
  EXPECT_TRUE(changed == fresh()) << "the chunk after a change differs from the one made fresh";
}

// A bank that changes is archived again in the background, started by the change itself: the next chunk
// compresses nothing.
TEST_F(ConnectedEffect, AProgramTheInstrumentSendsIsArchivedBeforeTheHostAsks) {
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return effect->ChunkArchivesCurrent() && !effect->ChunkArchivesBusy();
  })) << "the background never settled";
  InstrumentSendsProgram(3, 17, "Written On The Panel    ");
  EXPECT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return effect->ChunkArchivesCurrent();
  })) << "the changed bank was never archived";
  const uint64_t before = ArchivesMadeBySaves();
  host.GetChunk(false);
  EXPECT_EQ(before, ArchivesMadeBySaves()) << "the chunk compressed the changed bank while the host waited";
}

// A restored chunk brings the archives of the state it puts in place: the memo holds them as soon as the host's
// call returns, with the background held up behind a job of the test's, and the next chunk compresses nothing.
TEST_F(ConnectedEffect, ARestoredChunkLeavesItsArchivesForTheNextChunk) {
  const std::string saved = host.GetChunk(false);
  InstrumentSendsProgram(2, 9, "Changed Meanwhile       ");
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return effect->ChunkArchivesCurrent();
  })) << "the background never caught up";
  std::promise<void> release;
  struct Release {
    std::promise<void>& promise;
    ~Release() { promise.set_value(); }
  } releaseAtEnd{release};
  zemra::archive_worker::Post([held = release.get_future().share()] { held.wait(); });
  ASSERT_EQ(1, host.SetChunk(saved.data(), int32_t(saved.size()), false));
  EXPECT_TRUE(effect->ChunkArchivesCurrent()) << "the memo lacks an archive the chunk held";
  for (int i = 0; i < 10; ++i) host.EffectIdle();
  const uint64_t before = ArchivesMadeBySaves();
  EXPECT_TRUE(host.GetChunk(false) == saved) << "the chunk after the restore holds another state";
  EXPECT_EQ(before, ArchivesMadeBySaves()) << "a chunk compressed a block the restore had brought";
}

// Chunks the host takes while the start-up's receive fills the image store the blocks the background has not
// compressed yet (compressing the drum kits alone takes longer than a host may wait) and compress nothing.
TEST_F(ConnectedEffect, ChunksTakenDuringTheStartUpReceiveCompressNothing) {
  host.Close();
  // At this rate the whole memory takes minutes: the close ends the receive.
  compat::midi::LinkShape slow;
  slow.bytesPerSecond = 31250;
  sim.SetLinkShape(slow, slow);
  VstHost fresh;
  fresh.SetProduct("Plain Host", 1);
  // On the plug-in's own thread, as the shared object runs it: the host's calls come between the receive's.
  ASSERT_TRUE(fresh.Start(&plugintest::OnMessageThread)) << fresh.Error();
  IRemoteSynth* synth = plugintest::EffectOf(fresh)->GetSynth();
  ASSERT_TRUE(testsupport::WaitFor([&] { return synth->ReceivingAll(); })) << "the receive never started";
  const uint64_t compressed = ArchivesMadeBySaves(), stored = BlocksStoredBySaves();
  EXPECT_TRUE(testsupport::WaitFor([&] {
    fresh.GetChunk(false);
    return BlocksStoredBySaves() > stored;
  })) << "no chunk stored a block the receive changed";
  EXPECT_EQ(compressed, ArchivesMadeBySaves()) << "a chunk compressed a block while the host waited";
  fresh.Close();
  sim.SetLinkShape({}, {});
}

// An instance closed while it receives the instrument's memory, or once connected, leaves nothing that stops
// the next one in the process: made on the plug-in's own thread again, or run by the host's loop, it
// connects and holds the instrument's programs.
TEST_F(ConnectedEffect, TheNextInstanceConnectsAfterOneClosedDuringItsReceive) {
  host.Close();
  struct Case {
    const char* what;
    bool closeWhileReceiving;
    VstPluginMainProc next;
  } cases[] = {
      {"closed while receiving, next on the plug-in's thread", true, &plugintest::OnMessageThread},
      {"closed while receiving, next in the host's loop", true, &ZemraEditorCreateEffectInstance},
      {"closed once connected, next on the plug-in's thread", false, &plugintest::OnMessageThread},
      {"closed once connected, next in the host's loop", false, &ZemraEditorCreateEffectInstance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    compat::midi::LinkShape slow;
    slow.bytesPerSecond = 31250;  // the whole memory takes minutes: the close ends the receive
    if (c.closeWhileReceiving) sim.SetLinkShape(slow, slow);
    {
      VstHost first;
      first.SetProduct("Plain Host", 1);
      ASSERT_TRUE(first.Start(&plugintest::OnMessageThread)) << first.Error();
      IRemoteSynth* synth = plugintest::EffectOf(first)->GetSynth();
      if (c.closeWhileReceiving)
        ASSERT_TRUE(testsupport::WaitFor([&] { return synth->ReceivingAll(); })) << "the receive never started";
      else
        ASSERT_TRUE(plugintest::WaitConnected(first));
      first.Close();
    }
    sim.SetLinkShape({}, {});
    VstHost next;
    next.SetProduct("Plain Host", 1);
    ASSERT_TRUE(next.Start(c.next)) << next.Error();
    ASSERT_TRUE(plugintest::WaitConnected(next)) << "the next instance never connected";
    // On its own thread the plug-in reports itself connected while the memory still comes in.
    const Bytes image = sim.ImageCopy();
    const auto* instrument = reinterpret_cast<const CHUNK_REMOTESYNTH*>(image.data());
    IRemoteSynth* synth = plugintest::EffectOf(next)->GetSynth();
    CLumCriticalSection* imageLock = dynamic_cast<IHostProxy*>(synth)->GetImageLock();
    EXPECT_TRUE(testsupport::WaitFor([&] {
      next.EffectIdle();
      if (synth->ReceivingAll()) return false;
      imageLock->Lock();
      const bool same = std::memcmp(instrument->prog, synth->GetRawChunkPtr()->prog, sizeof instrument->prog) == 0;
      imageLock->Unlock();
      return same;
    })) << "the next instance never held the instrument's programs";
    next.Close();
  }
}

TEST_F(ConnectedEffect, BadChunksAreRefusedAndChangeNothing) {
  const std::string good = host.GetChunk(false);
  ASSERT_GT(good.size(), 64u);
  std::string lying = good;
  // The stream's own length claims more than the chunk holds.
  lying[4] = lying[5] = lying[6] = char(0x7F);
  struct Case {
    const char* what;
    std::string bytes;
    int32_t size;  // what the host says; -1: the bytes' own
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), -1},
      {"missing its last 4 bytes", good.substr(0, good.size() - 4), -1},
      {"missing its last byte", good.substr(0, good.size() - 1), -1},
      {"garbage", std::string(5000, '\x5A'), -1},
      {"header only", good.substr(0, 32), -1},
      {"oversized", good, int32_t(64 * 1024 * 1024)},
      {"negative size", good, -5},
      {"lying length", lying, -1},
  };
  CHUNK_REMOTESYNTH& image = *effect->GetSynth()->GetRawChunkPtr();
  const auto before = std::make_unique<CHUNK_REMOTESYNTH>(image);
  const Bytes atInstrument = sim.ImageCopy();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The host's bytes in a block of exactly their size, so a read past them is seen.
    std::vector<char> exact(c.bytes.begin(), c.bytes.end());
    const int32_t size = c.size == -1 ? int32_t(exact.size()) : c.size;
    EXPECT_EQ(0, host.SetChunk(exact.data(), size, false));
    EXPECT_EQ(0, std::memcmp(before.get(), &image, sizeof image)) << "the image changed";
  }
  EXPECT_EQ(0, host.SetChunk(nullptr, 100, false));
  EXPECT_EQ(-1, sim.FirstDifference(atInstrument.data(), atInstrument.size())) << "the instrument changed";
  EXPECT_EQ(1, host.SetChunk(good.data(), int32_t(good.size()), false)) << "a good chunk after them";
}

// The sequencer's state changes as the model's sinks hear them, after the effect (advised first) heard each.
class SeqStateLog : public IRemoteSynthSink {
 public:
  void OnRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) override {}
  void OnRemoteSynthExtCtlStateChanged(IRemoteSynth*, const SExtCtlState&) override {}
  void OnRemoteSynthMasterVolumeChanged(IRemoteSynth*, unsigned int) override {}
  void OnRemoteSynthModeChanged(IRemoteSynth*, int) override {}
  void OnRemoteSynthCurSoundChanged(IRemoteSynth*, const SSoundIndex&) override {}
  void OnRemoteSynthBankListChanged(IRemoteSynth*, eMode, const SSoundIndex&) override {}
  void OnRemoteSynthAuditionStateChanged(IRemoteSynth*, bool) override {}
  void OnRemoteSynthProgramModeChanged(IRemoteSynth*, int) override {}
  void OnRemoteSynthBeginUIUtility(IRemoteSynth*) override {}
  void OnRemoteSynthEndUIUtility(IRemoteSynth*, bool) override {}
  void OnRemoteSynthSeqStateChanged(IRemoteSynth*, bool running) override { heard.push_back(running); }
  std::vector<bool> heard;  // main thread only
};

class ChunkDuringSong : public ConnectedEffect {
 protected:
  void SetUp() override {
    ConnectedEffect::SetUp();
    if (HasFatalFailure()) return;
    chunk = host.GetChunk(false);
    ASSERT_TRUE(effect->GetSynth()->AdviseSink(&log));
  }
  void TearDown() override {
    effect->GetSynth()->UnadviseSink(&log);
    ConnectedEffect::TearDown();
  }
  std::string Name() { return std::string(reinterpret_cast<const char*>(Image().prog[1][7].b), 24); }
  void Change() { std::memcpy(Image().prog[1][7].b, "Changed Meanwhile       ", 24); }
  CHUNK_REMOTESYNTH& Image() { return *effect->GetSynth()->GetRawChunkPtr(); }
  void Mode(eMode mode) {
    effect->GetSynth()->PutMode(mode);
    ASSERT_TRUE(testsupport::WaitFor([&] {
      host.EffectIdle();
      return sim.Mode() == mode && effect->GetSynth()->GetMode() == mode;
    }));
  }
  // A realtime message from the instrument, waited for until the model's sinks heard the state it sets.
  void Sequencer(uint8_t status, bool running) {
    const size_t before = log.heard.size();
    sim.SendRaw(&status, 1);
    ASSERT_TRUE(testsupport::WaitFor([&] {
      host.EffectIdle();
      return log.heard.size() > before;
    }));
    ASSERT_EQ(running, log.heard.back());
  }
  int SetChunk() { return host.SetChunk(chunk.data(), int32_t(chunk.size()), false); }

  std::string chunk;
  SeqStateLog log;
};

// Without a song running the instrument takes a state at once, in Multi as in any other mode.
TEST_F(ChunkDuringSong, AChunkIsTakenAtOnceWhenNoSongRuns) {
  const std::string name = Name();
  for (eMode mode : {eModeProgPlay, eModeCombiPlay, eModeMulti}) {
    SCOPED_TRACE(testing::Message() << "mode " << int(mode));
    Mode(mode);
    Change();
    ASSERT_FALSE(effect->GetSynth()->GetSongRunning());
    EXPECT_EQ(1, SetChunk());
    EXPECT_FALSE(effect->HasPendingChunk());
    EXPECT_EQ(name, Name());
  }
}

// The host opens a song while the instrument's sequencer plays: the chunk is kept while the song runs (also
// once the model has heard the song start), taken when it stops, and a later start takes nothing again.
TEST_F(ChunkDuringSong, AChunkThatComesWhileASongPlaysIsKeptUntilItStops) {
  const std::string name = Name();
  Change();
  Mode(eModeMulti);
  const uint8_t start = 0xFA, stop = 0xFC;
  // The chunk arrives between the start message and the model's hearing of it.
  sim.SendRaw(&start, 1);
  ASSERT_TRUE(testsupport::WaitFor([&] { return effect->GetSynth()->GetSongRunning(); }));
  EXPECT_EQ(1, SetChunk()) << "kept, not refused";
  EXPECT_TRUE(effect->HasPendingChunk());
  ASSERT_TRUE(testsupport::WaitFor([&] {
    host.EffectIdle();
    return !log.heard.empty();
  }));
  ASSERT_TRUE(log.heard.back()) << "the start heard";
  EXPECT_TRUE(effect->HasPendingChunk()) << "taken as the song started";
  EXPECT_EQ("Changed Meanwhile", Name().substr(0, 17)) << "taken while the song plays";

  Sequencer(stop, false);
  EXPECT_FALSE(effect->HasPendingChunk());
  EXPECT_EQ(name, Name()) << "not taken when the song stopped";

  Change();
  Mode(eModeMulti);
  Sequencer(start, true);
  EXPECT_EQ("Changed Meanwhile", Name().substr(0, 17)) << "the chunk taken again at the next start";
  Sequencer(stop, false);
  EXPECT_EQ("Changed Meanwhile", Name().substr(0, 17)) << "the chunk taken again at the next stop";
}

}  // namespace
