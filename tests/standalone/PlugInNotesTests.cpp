// The application shell in the test's process over the built plug-in and its simulated instrument: notes
// the host gives the plug-in reach the instrument through it, each at its place in the audio cycle.
// The instrument lives in the plug-in's own copy of the MIDI system; it writes what it hears to a file
// (ZEMRA_SIMULATOR_LOG), with the time each message was stamped to go out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/audio/Components.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "standalone/AudioDevices.h"
#include "standalone/PatinaApp.h"
#include "standalone/ShellParts.h"
#include "tests/support/Wait.h"

namespace {

struct Heard {
  uint64_t micros;
  uint64_t stamp;  // when the plug-in's MIDI output was to send it
  std::vector<int> bytes;
};

std::vector<Heard> ReadLog(const std::string& path) {
  std::vector<Heard> heard;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Heard h{};
    fields >> h.micros >> h.stamp;
    std::string hex;
    while (fields >> hex) h.bytes.push_back(std::stoi(hex, nullptr, 16));
    heard.push_back(h);
  }
  return heard;
}

UInt32 PlugInState() {
  UInt32 state = 0, size = sizeof state;
  AudioUnitGetProperty(getSynthUnit(), kAUPropertyReady, kAUScopeGlobal, 0, &state, &size);
  return state;
}

TEST(PlugInNotes, NotesFromTheHostReachTheSimulatedInstrumentAtTheirPlacesInTheCycle) {
  testsupport::ScopedTimeScale realTime(1);  // as the plug-in's own clock runs
  char tmpl[] = "/tmp/zemra-notes-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string home = tmpl, log = home + "/heard.txt";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // Its own folder for the plug-in's one-instance lock, so another test's plug-in cannot refuse this one.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const std::string oldRuntime = runtime ? runtime : "";
  setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  compat::audio::SetComponentFolderForTest(ZEMRA_PLUGIN_FOLDER);

  PatinaOptions options;
  options.headless = true;
  options.simulator = true;
  ASSERT_NO_THROW(PatinaStartUp(options));
  ASSERT_TRUE(compat::PumpEventsUntil([] { return PlugInState() != 0; }, 600000));
  ASSERT_EQ(1u, PlugInState()) << "the plug-in reached the simulated instrument";

  // Cycles of 8192 frames (186 ms). The notes are given while the graph stands (changing the buffer size
  // stops it), so all of them come in its first cycle and only their sample offsets keep them apart on
  // their way to the instrument. The host's input gives the offsets of what it hears the same way.
  const AudioDeviceID device = getCurrentAudioDeviceID();
  ASSERT_NE(0u, device);
  AudioStreamBasicDescription format{};
  AudioStreamGetPhysicalFormat(GetFirstStreamID(device, false), &format);
  ASSERT_GT(format.sampleRate, 0);
  bool cancelled = false;
  ASSERT_TRUE(graphSetOutputDeviceAndStream(device, false, format, 8192, 0, false, 0, false, cancelled));
  ASSERT_FALSE(isPlaying());
  const int kNotes = 6;
  const UInt32 kFramesApart = 1600;
  for (int i = 0; i < kNotes; ++i)
    ASSERT_EQ(noErr, MusicDeviceMIDIEvent(getSynthUnit(), 0x90, UInt32(0x3C + i), 0x64, UInt32(i) * kFramesApart));
  startGraph();

  std::vector<Heard> notes;
  ASSERT_TRUE(compat::PumpEventsUntil(
      [&] {
        notes.clear();
        for (const Heard& h : ReadLog(log))
          if (h.bytes.size() == 3 && h.bytes[0] == 0x90 && h.bytes[1] >= 0x3C && h.bytes[1] < 0x3C + kNotes)
            notes.push_back(h);
        return notes.size() >= size_t(kNotes);
      },
      60000));
  ASSERT_EQ(size_t(kNotes), notes.size());
  // The plug-in stamps a note with its cycle's time plus its offset; its MIDI output sends it when that
  // time comes. The stamps, not the arrivals, are compared: a busy machine may stall the threads that
  // carry the notes and bunch their arrivals, but never deliver one before its time.
  const uint64_t apart = uint64_t(kFramesApart * 1e6 / format.sampleRate);
  for (int i = 0; i < kNotes; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0x3C + i, notes[size_t(i)].bytes[1]) << "in the order played";
    EXPECT_EQ(0x64, notes[size_t(i)].bytes[2]);
    EXPECT_NE(0u, notes[size_t(i)].stamp);
    EXPECT_GE(notes[size_t(i)].micros, notes[size_t(i)].stamp) << "heard before it was due";
    if (i) {
      EXPECT_GE(notes[size_t(i)].stamp - notes[size_t(i - 1)].stamp, apart - 1) << "stamped at its offset";
    }
  }

  beforeExit();
  compat::audio::SetComponentFolderForTest("");
  compat::headless::ClearScript();
  unsetenv("ZEMRA_SIMULATOR_LOG");
  unsetenv("ZEMRA_SIMULATOR");
  unsetenv("XDG_CONFIG_HOME");
  if (oldRuntime.empty()) unsetenv("XDG_RUNTIME_DIR"); else setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
  std::filesystem::remove_all(home);
}

}  // namespace
