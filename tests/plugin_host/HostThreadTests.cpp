// The built plug-in under hosts that never idle, close in any order and call from their GUI and audio
// threads at once. The simulated instrument in the plug-in's own MIDI system writes what it hears to a
// log, the only window into it a host has.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/plugin_host/NoIdleHost.h"

namespace {

using pluginhost::NoIdleHost;
using pluginhost::ScopedEnvironment;

TEST_F(NoIdleHost, ConnectsAndFollowsNotesProgramsAndParameters) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Connected(logStart)) << "not connected without idle calls; " << HeardSoFar();

  host.SetProgram(5);
  EXPECT_TRUE(testsupport::WaitFor([&] { return host.GetProgram() == 5; })) << host.GetProgram();
  EXPECT_TRUE(Heard("c0 05")) << "the program change never reached the instrument; " << HeardSoFar();

  // The program was selected once the connection's transfers were over (the host's selection waits for
  // them): notes now pass the instrument's gate.
  host.Process(256, {Note(0x90, 60, 100)});
  host.Process(256, {Note(0x80, 60, 0)});
  EXPECT_TRUE(Heard("90 3c 64")) << "the note on never reached the instrument";
  EXPECT_TRUE(Heard("80 3c 00")) << "the note off never reached the instrument";

  // Set from a thread not the plug-in's: that thread is woken for it, rather than finding it at its timer's
  // next rest an hour later.
  host.SetParameter(4, 1.0f);
  EXPECT_TRUE(testsupport::WaitFor([&] { return host.ParameterDisplay(4) == "127"; }))
      << host.ParameterDisplay(4);
  EXPECT_FLOAT_EQ(1.0f, host.GetParameter(4));
}

// Each order a host may close in; the plug-in must survive it and leave the process ready for the next.
TEST_F(NoIdleHost, EveryCloseOrderIsSafe) {
  struct Case {
    const char* name;
    bool waitConnected;
    std::function<void(VstHost&, void*)> steps;
  };
  const std::vector<Case> cases = {
      {"effClose with the editor open", true, [](VstHost& h, void* p) { ASSERT_TRUE(h.OpenEditor(p)); }},
      {"effClose while still connecting", false, [](VstHost&, void*) {}},
      {"effClose with the editor opened twice", true,
       [](VstHost& h, void* p) {
         ASSERT_TRUE(h.OpenEditor(p));
         ASSERT_EQ(1, h.Dispatch(effEditOpen, 0, 0, p)) << "a second effEditOpen refused";
       }},
      {"editor closed, then effClose", true,
       [](VstHost& h, void* p) {
         ASSERT_TRUE(h.OpenEditor(p));
         h.CloseEditor();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    if (c.waitConnected) {
      ASSERT_TRUE(Connected(since)) << HeardSoFar();
    }
    c.steps(h, &parentToken);
    h.Close(false);
  }
  // The last instance ended the plug-in's thread; a new one starts it again and reaches the instrument.
  const std::streamoff since = LogEnd();
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Connected(since)) << HeardSoFar();
  host.SetProgram(3);
  EXPECT_TRUE(Heard("c0 03")) << "the plug-in started again does not reach the instrument; " << HeardSoFar();
}

// A close while the connection's receive-all runs stops it instead of holding the host's thread until it
// ends. The connection turns the instrument's local control off before its receive-all and again after it,
// once the instrument's own global data arrived: a second time only when the receive ran to its end (the
// disconnection turns it back on).
TEST_F(NoIdleHost, ClosingStopsARunningTransferInsteadOfWaitingForIt) {
  struct Case {
    const char* name;
    bool editorFirst;
  };
  const Case cases[] = {{"effClose with the editor open", false}, {"effEditClose, then effClose", true}};
  // The whole memory in seconds: the close lands inside the receive.
  const ScopedEnvironment rate(kRate, kSecondsForAll);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    ASSERT_TRUE(h.OpenEditor(&parentToken));
    ASSERT_TRUE(Receiving(since)) << HeardSoFar();
    const auto start = std::chrono::steady_clock::now();
    h.Close(c.editorFirst);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(1, CountSince(since, " b0 7a 00")) << "the close waited for the receive-all (" << seconds << " s)";
  }
}

TEST_F(NoIdleHost, TheEditorOpensAndCloses50Times) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Playable(logStart)) << HeardSoFar();
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(host.OpenEditor(&parentToken)) << "opening " << i;
    host.CloseEditor();
  }
  host.Process(256, {Note(0x90, 64, 90)});
  EXPECT_TRUE(Heard("90 40 5a")) << "notes stopped after the editor came and went";
}

// A second copy of the plug-in in the same host, added and removed five times as a user tries it (a host that
// crashed on the refusal's missing effect among them): each is a stand-in that plays nothing, takes no chunk
// and opens its editor; the first plays on.
TEST_F(NoIdleHost, ASecondCopyIsAStandInAndTheFirstPlaysOn) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Playable(logStart)) << HeardSoFar();
  const std::string chunk = host.GetChunk(false);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    VstHost second;
    ASSERT_TRUE(Load(second)) << second.Error();
    EXPECT_EQ(2, second.Effect()->numOutputs);
    EXPECT_EQ(host.Effect()->uniqueID, second.Effect()->uniqueID);
    second.Dispatch(effMainsChanged, 0, 1);
    ASSERT_TRUE(second.OpenEditor(&parentToken));
    second.Process(256, {Note(0x90, 61, 100)});
    second.Process(256, {Note(0x80, 61, 0)});
    EXPECT_EQ(0, second.SetChunk(chunk.data(), int32_t(chunk.size()), false));
    second.CloseEditor();
    second.Close(false);
  }
  host.Process(256, {Note(0x90, 64, 90)});
  EXPECT_TRUE(Heard("90 40 5a")) << "the first copy stopped playing; " << HeardSoFar();
  EXPECT_EQ(0, CountSince(logStart, "90 3d 64")) << "a stand-in's note reached the instrument";
}

// The host's audio thread moves parameters at its pace, the plug-in's thread takes them at its own: each
// ends at the value set last, at the instrument too.
TEST_F(NoIdleHost, ParametersSetFromTheAudioThreadEndAtTheLastValue) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Connected(logStart)) << HeardSoFar();
  // The first two knobs: the filter's cutoff (controller 74) and resonance (71).
  std::thread audio([&] {
    for (int i = 0; i < 3000; ++i) {
      host.SetParameter(0, float(i % 128) / 127.f);
      host.SetParameter(1, float(i * 7 % 128) / 127.f);
      if (i % 10 == 0) host.Process(64);
    }
    host.SetParameter(0, 90 / 127.f);
    host.SetParameter(1, 33 / 127.f);
  });
  audio.join();
  EXPECT_TRUE(testsupport::WaitFor([&] {
    return host.ParameterDisplay(0) == "090" && host.ParameterDisplay(1) == "033";
  })) << host.ParameterDisplay(0) << " " << host.ParameterDisplay(1);
  EXPECT_TRUE(testsupport::WaitFor([&] { return LastValue(0x4a) == 90 && LastValue(0x47) == 33; }))
      << "the instrument's last values: " << LastValue(0x4a) << " " << LastValue(0x47);
}

// The host's GUI thread works the plug-in (editor, parameters, programs, chunks) while its audio thread
// plays: every note arrives, in order and with its note-off, and neither thread waits for the other.
TEST_F(NoIdleHost, GuiAndAudioThreadsCallAtOnce) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Playable(logStart)) << HeardSoFar();
  const std::streamoff since = LogEnd();
  std::atomic<bool> playing{true};
  std::vector<std::string> played;  // the audio thread's until it ends
  std::thread audio([&] {
    char bytes[16];
    for (uint8_t n = 0; playing || n < 8; n = uint8_t((n + 1) % 64)) {
      const uint8_t note = uint8_t(36 + n);
      host.Process(128, {Note(0x90, note, 80)});
      std::snprintf(bytes, sizeof bytes, "90 %02x 50", note);
      played.push_back(bytes);
      host.Process(128, {Note(0x80, note, 0)});
      std::snprintf(bytes, sizeof bytes, "80 %02x 00", note);
      played.push_back(bytes);
      usleep(2900);  // a block's length at 44.1 kHz: the host's pace, not a wait for anything
    }
  });
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(host.OpenEditor(&parentToken));
    host.SetParameter(round % 8, float(round % 2));
    EXPECT_FALSE(host.ParameterDisplay(round % 8).empty());
    host.SetProgram(round);
    const std::string chunk = host.GetChunk(true);
    EXPECT_FALSE(chunk.empty());
    host.Draw();
    host.CloseEditor();
  }
  playing = false;
  audio.join();
  std::vector<std::string> heard;
  EXPECT_TRUE(testsupport::WaitFor([&] {
    heard = NotesSince(since);
    return heard.size() >= played.size();
  })) << heard.size() << " of " << played.size() << " note messages arrived; " << HeardSoFar();
  const auto differ = std::mismatch(played.begin(), played.end(), heard.begin(), heard.end());
  EXPECT_TRUE(differ.first == played.end() && differ.second == heard.end())
      << "message " << (differ.first - played.begin()) << " of " << played.size() << ": played \""
      << (differ.first == played.end() ? "" : *differ.first) << "\", heard \""
      << (differ.second == heard.end() ? "" : *differ.second) << "\"";
}

// The editor is a view: closing it while the start-up receive or a restore runs ends neither. Each ends
// with the instrument's local control turned off once more, which only a transfer that ran to its end does.
TEST_F(NoIdleHost, ClosingTheEditorEndsNoTransfer) {
  // The whole memory in seconds: the close lands inside the transfer.
  const ScopedEnvironment rate(kRate, kSecondsForAll);
  {
    SCOPED_TRACE("the start-up receive");
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    ASSERT_TRUE(h.OpenEditor(&parentToken));
    ASSERT_TRUE(Receiving(since)) << HeardSoFar();
    h.CloseEditor();
    EXPECT_TRUE(Connected(since)) << "the receive-all ended with the editor; " << HeardSoFar();
    h.Close();
  }
  {
    SCOPED_TRACE("a restore");
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    ASSERT_TRUE(Connected(since)) << HeardSoFar();
    const std::string chunk = h.GetChunk(false);
    ASSERT_TRUE(h.OpenEditor(&parentToken));
    const std::streamoff restoring = LogEnd();
    ASSERT_EQ(1, h.SetChunk(chunk.data(), int32_t(chunk.size()), false));
    // The send-all's first dump is out; the banks follow.
    ASSERT_TRUE(testsupport::WaitFor([&] { return CountSince(restoring, " f0 73 ") >= 1; })) << HeardSoFar();
    h.CloseEditor();
    EXPECT_TRUE(testsupport::WaitFor([&] { return CountSince(restoring, " b0 7a 00") >= 1; }, kTransferMicros))
        << "the restore ended with the editor; " << HeardSoFar();
    h.Close();
  }
}

// A state the host restores before or while the plug-in connects is what the instrument gets: the connection
// sends it instead of receiving the instrument's memory (a receive under way stops), and meanwhile the host
// reads back the state it gave, byte for byte, and its parameters from it.
TEST_F(NoIdleHost, AStateRestoredBeforeOrDuringTheConnectionIsSentInsteadOfReceived) {
  const ScopedEnvironment rate(kRate, kSecondsForAll);
  // A saved session: knob 1 at 0.80, then moved at the instrument after the save.
  std::string saved;
  float knob = 0;
  {
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    ASSERT_TRUE(Connected(since)) << HeardSoFar();
    h.SetParameter(0, 0.80f);
    // Saved at once, as Ardour saves straight after a change: before the plug-in's thread took the value.
    saved = h.GetChunk(false);
    // The value as the plug-in holds it (102 of 127) once its thread took it.
    ASSERT_TRUE(testsupport::WaitFor([&] {
      knob = h.GetParameter(0);
      return std::fabs(knob - 102 / 127.f) < 1e-6f;
    })) << knob;
    h.SetParameter(0, 0.20f);
    ASSERT_TRUE(testsupport::WaitFor([&] { return LastValue(0x4a) == 25; })) << LastValue(0x4a);
    h.Close();
  }
  ASSERT_GT(saved.size(), 1000u);
  struct Case {
    const char* name;
    bool duringReceive;
  };
  for (const Case& c : {Case{"before the connection", false}, Case{"during its receive-all", true}}) {
    SCOPED_TRACE(c.name);
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    if (c.duringReceive) {
      ASSERT_TRUE(Receiving(since)) << HeardSoFar();
    }
    ASSERT_EQ(1, h.SetChunk(saved.data(), int32_t(saved.size()), false));
    const std::streamoff given = LogEnd();
    EXPECT_FLOAT_EQ(knob, h.GetParameter(0)) << "a parameter read right after the restore";
    EXPECT_TRUE(h.GetChunk(false) == saved) << "a save right after the restore";
    ASSERT_TRUE(Connected(since)) << HeardSoFar();
    if (!c.duringReceive) {
      EXPECT_EQ(0, CountSince(since, kProgramBankRequest)) << "a receive-all ran";
    }
    EXPECT_EQ(0, CountSince(given, kProgramBankRequest)) << "the receive went on after the restore came";
    EXPECT_GE(CountSince(given, kProgramBankDump), 1) << "the restored programs were not sent; " << HeardSoFar();
    EXPECT_FLOAT_EQ(knob, h.GetParameter(0)) << "once the instrument holds it";
    h.Close();
  }
}

// The chunk's checks run before effSetChunk answers: a refused one is answered 0 and changes nothing.
TEST_F(NoIdleHost, ARefusedChunkIsAnsweredNo) {
  ASSERT_TRUE(Load(host)) << host.Error();
  ASSERT_TRUE(Connected(logStart)) << HeardSoFar();
  const std::string good = host.GetChunk(false);
  ASSERT_GT(good.size(), 64u);
  const std::string garbage(5000, '\x5A'), truncated = good.substr(0, good.size() / 2);
  for (const std::string* bad : {&garbage, &truncated}) {
    std::vector<char> exact(bad->begin(), bad->end());
    EXPECT_EQ(0, host.SetChunk(exact.data(), int32_t(exact.size()), false));
  }
  EXPECT_TRUE(host.GetChunk(false) == good) << "a refused chunk changed the state";
  EXPECT_EQ(1, host.SetChunk(good.data(), int32_t(good.size()), false));
}

// No host call waits for the plug-in's thread while it connects (its pauses, a receive-all at a rate the
// instrument's cable limits) or while it sends a restored state. The plug-in's thread tells its log of each call
// whose job waited through the thread's plain sleeps or behind a modal loop (a transfer, a pause that runs the
// loop): the sleeps' length is what they asked for, so a machine's load cannot make a wait of it, nor hide one.
TEST_F(NoIdleHost, HostCallsNeverWaitForTheConnectionOrATransfer) {
  const ScopedEnvironment rate(kRate, kSecondsForAll);
  ASSERT_TRUE(Load(host)) << host.Error();
  std::string chunk;
  struct Longest {
    double ms = 0;
    const char* call = "";
  } longest;
  auto timed = [&](const char* what, const std::function<void()>& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (ms > longest.ms) longest = {ms, what};
  };
  auto calls = [&](int round) {
    timed("effCanBeAutomated", [&] { host.Dispatch(effCanBeAutomated, round % 16); });
    timed("getParameter", [&] { host.GetParameter(round % 16); });
    timed("effEditIdle", [&] { host.Idle(); });
    if (round % 10 == 0) timed("effGetChunk", [&] { chunk = host.GetChunk(false); });
    if (round % 25 == 0) timed("effEditClose", [&] { host.CloseEditor(); });
    if (round % 25 == 12) timed("effEditOpen", [&] { host.OpenEditor(&parentToken); });
    usleep(5000);  // a GUI thread's pace, not a wait for anything
  };
  int round = 0;
  const std::streamoff since = LogEnd();
  while (CountSince(since, " b0 7a 00") < 2) {
    ASSERT_LT(round, 100000) << HeardSoFar();
    calls(round++);
  }
  const std::string startUp = WaitsSince(since);
  EXPECT_EQ("", startUp) << "host calls waited during the start-up";
  std::printf("start-up: %d rounds of calls, the longest %.1f ms (%s)\n", round, longest.ms, longest.call);
  longest = Longest{};
  const std::streamoff restoring = LogEnd();
  timed("effSetChunk", [&] { EXPECT_EQ(1, host.SetChunk(chunk.data(), int32_t(chunk.size()), false)); });
  const int restoreStart = round;
  while (CountSince(restoring, " b0 7a 00") < 1) {
    ASSERT_LT(round, 200000) << HeardSoFar();
    calls(round++);
  }
  EXPECT_EQ("", WaitsSince(restoring)) << "host calls waited during the restore";
  std::printf("restore: %d rounds of calls, the longest %.1f ms (%s)\n", round - restoreStart, longest.ms,
              longest.call);
}

// A close stops the receive-all while the instrument still sends the rest of the dump it was asked for (at its
// cable's rate, seconds). The next instance finds it all the same: it answers the identity request once that
// dump is out, and the wait for the answer counts from its last byte.
TEST_F(NoIdleHost, TheInstrumentIsFoundWhileItStillSendsWhatAClosedInstanceAskedFor) {
  const ScopedEnvironment rate(kRate, "50000");
  {
    VstHost h;
    const std::streamoff since = LogEnd();
    ASSERT_TRUE(Load(h)) << h.Error();
    ASSERT_TRUE(Receiving(since)) << HeardSoFar();
    h.Close();
  }
  const std::streamoff since = LogEnd();
  ASSERT_TRUE(Load(host)) << host.Error();
  EXPECT_TRUE(testsupport::WaitFor([&] { return CountSince(since, " b0 7a 00") >= 1; }, kTransferMicros))
      << "the instrument was not found; " << HeardSoFar();
}

}  // namespace
