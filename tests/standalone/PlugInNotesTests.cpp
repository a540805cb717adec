// The application shell in the test's process over the built plug-in and its simulated instrument: notes
// played into a MIDI input reach the instrument through the plug-in, each at its place in the audio cycle.
// The instrument lives in the plug-in's own copy of the MIDI system; it writes what it hears to a file
// (ZEMRA_SIMULATOR_LOG).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "compat/audio/Components.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "standalone/AudioDevices.h"
#include "standalone/PatinaApp.h"
#include "standalone/ShellParts.h"
#include "tests/support/Wait.h"

namespace {

struct Heard {
  uint64_t micros;
  std::vector<int> bytes;
};

std::vector<Heard> ReadLog(const std::string& path) {
  std::vector<Heard> heard;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Heard h{};
    fields >> h.micros;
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

TEST(PlugInNotes, NotesPlayedIntoAnInputReachTheSimulatedInstrumentAtTheirPlacesInTheCycle) {
  testsupport::ScopedTimeScale realTime(1);  // as the plug-in's own clock runs
  char tmpl[] = "/tmp/zemra-notes-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string home = tmpl, log = home + "/heard.txt";
  setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  compat::audio::SetComponentFolderForTest(ZEMRA_PLUGIN_FOLDER);
  MIDIDeviceRef keys = compat::midi::RegisterVirtualDevice({"Keys", "Maker", "Keys", {"Out"}}, nullptr);

  PatinaOptions options;
  options.headless = true;
  options.simulator = true;
  ASSERT_NO_THROW(PatinaStartUp(options));
  ASSERT_TRUE(compat::PumpEventsUntil([] { return PlugInState() != 0; }, 600000));
  ASSERT_EQ(1u, PlugInState()) << "the plug-in reached the simulated instrument";

  PatinaHostMIDIManager_Get()->WaitDiscovery();
  ASSERT_EQ(0, PatinaHostMIDIManager_SetSource(0, compat::midi::VirtualSource(keys, 0), false));
  // Cycles of 8192 frames (186 ms): notes 100 ms apart mostly share one, and only their sample offsets
  // keep them apart on their way to the instrument.
  const AudioDeviceID device = getCurrentAudioDeviceID();
  ASSERT_NE(0u, device);
  AudioStreamBasicDescription format{};
  AudioStreamGetPhysicalFormat(GetFirstStreamID(device, false), &format);
  bool cancelled = false;
  ASSERT_TRUE(graphSetOutputDeviceAndStream(device, false, format, 8192, 0, false, 0, false, cancelled));
  startGraph();

  const int kNotes = 6;
  for (int i = 0; i < kNotes; ++i) {
    const Byte note[] = {0x90, Byte(0x3C + i), 0x64};
    compat::midi::VirtualDeviceSend(keys, 0, note, sizeof note, uint64_t(i) * 100000);
  }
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
  for (int i = 0; i < kNotes; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0x3C + i, notes[size_t(i)].bytes[1]) << "in the order played";
    EXPECT_EQ(0x64, notes[size_t(i)].bytes[2]);
    if (i) {
      // Played 100 ms apart: heard apart, not bunched at the start of their cycle (a cycle's lateness
      // on a loaded machine may move one of them a little).
      EXPECT_GE(notes[size_t(i)].micros - notes[size_t(i - 1)].micros, 20000u);
    }
  }

  beforeExit();
  compat::midi::UnregisterVirtualDevice(keys);
  compat::audio::SetComponentFolderForTest("");
  compat::headless::ClearScript();
  unsetenv("ZEMRA_SIMULATOR_LOG");
  unsetenv("ZEMRA_SIMULATOR");
  unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(home);
}

}  // namespace
