// A controller device of the maker's, simulated on the host's MIDI system, driving the real plug-in in the
// application shell: its knobs turn the realtime knobs (and the instrument hears the controllers), the
// settings' knob mode decides how far a turn goes, its displays show the plug-in's sound and mode, and the
// host's CPU cost answers the audio engine's load.
#include <cstdio>
#include <regex>

#include "compat/midi/VirtualMIDI.h"
#include "sim/SimController.h"
#include "standalone/engine/AudioEngine.h"
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
#include "tests/standalone/PlugInApp.h"

namespace {

using namespace plugin_app_test;
using ControllerPlugIn = PlugInApp;

// The text the controller's display `display` (the device's number) showed last; empty before any.
std::string Shown(const zemra::sim::SimController& controller, int display) {
  std::string text;
  for (const auto& m : controller.ReceivedFunction(0x22))
    if (m.size() == 17 && (m[7] & 0x0F) == display) text.assign(m.begin() + 8, m.begin() + 16);
  return text;
}

// Whether the controller's LED `led` (the device's number) was lit last: 1 lit, 0 dark, -1 never set.
int Lit(const zemra::sim::SimController& controller, int led) {
  int lit = -1;
  for (const auto& m : controller.ReceivedFunction(0x01))
    if (m.size() == 9 && m[6] == led) lit = (m[7] >> 5) == 1 ? 1 : 0;
  return lit;
}

// The controller changes the instrument heard since `from` lines of its log: {controller, value} each.
std::vector<std::pair<int, int>> ControlChanges(const std::string& log, size_t from) {
  std::vector<std::pair<int, int>> changes;
  const std::vector<Heard> heard = ReadLog(log);
  for (size_t i = from; i < heard.size(); ++i)
    if (heard[i].bytes.size() == 3 && (heard[i].bytes[0] & 0xF0) == 0xB0)
      changes.emplace_back(heard[i].bytes[1], heard[i].bytes[2]);
  return changes;
}

TEST_F(ControllerPlugIn, AControllerTurnsTheRealtimeKnobsAndShowsTheSoundTheModeAndTheLoad) {
  zemra::sim::SimController controller;  // there before start-up, as a device plugged in before
  Start();
  standalone::PatinaHostMIDIManager* manager = PatinaHostMIDIManager_Get();
  ASSERT_NE(manager, nullptr);

  // Audio runs: the plug-in takes the host's MIDI at each cycle and the meter measures them.
  const AudioDeviceID device = getCurrentAudioDeviceID();
  ASSERT_NE(0u, device);
  AudioStreamBasicDescription format{};
  AudioStreamGetPhysicalFormat(GetFirstStreamID(device, false), &format);
  bool cancelled = false;
  ASSERT_TRUE(graphSetOutputDeviceAndStream(device, false, format, 512, 0, false, 0, false, cancelled));
  startGraph();

  // The controller, found among the host's sources and taken for exclusive use. The simulated devices
  // always answer: each reply window lasts a loaded machine's worth of real time, and discovery waits
  // only until what the probes brought back was delivered.
  manager->WaitDiscovery();
  testsupport::GenerousTimeouts generous;
  manager->SetProbeWait([](MIDIEndpointRef destination, uint64_t window) {
    compat::midi::WaitEndpointIdle(destination, window);
    for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) compat::midi::WaitEndpointIdle(MIDIGetSource(i), window);
  });
  std::vector<MIDIEndpointRef> sources;
  for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) sources.push_back(MIDIGetSource(i));
  ASSERT_EQ(0, PatinaHostMIDIManager_RebuildDataList(sources));
  manager->WaitDiscovery();
  ASSERT_EQ(0, PatinaHostMIDIManager_SetSource(0, controller.Source(1), true));
  ASSERT_TRUE(controller.ExclusiveMode());

  // Connected: the main display shows the mode and the sound's number, the next ones its bank and name.
  const std::regex modeAndNumber("(PROG|COMB|SEQ |GLOB) ([0-9]{3})");
  std::smatch shown;
  std::string main;
  ASSERT_TRUE(compat::PumpEventsUntil(
      [&] {
        // The displays may arrive in separate passes: wait for the name's as well.
        main = Shown(controller, 8);
        return std::regex_match(main, shown, modeAndNumber) && Shown(controller, 1).size() == 8u;
      },
      testsupport::kGenerousMillis))
      << "main display: '" << main << "', name display: '" << Shown(controller, 1) << "'";
  const std::string mode = shown[1];
  const int number = std::stoi(shown[2]);

  // A program change from the host's MIDI input: the display follows the new sound.
  const int next = (number + 5) % 100;
  char expected[16];
  std::snprintf(expected, sizeof expected, "%s %03d", mode.c_str(), next);
  ASSERT_EQ(noErr, MusicDeviceMIDIEvent(getSynthUnit(), 0xC0, UInt32(next), 0, 0));
  EXPECT_TRUE(compat::PumpEventsUntil([&] { return Shown(controller, 8) == expected; }, testsupport::kGenerousMillis))
      << "main display: '" << Shown(controller, 8) << "', expected '" << expected << "'";

  // Switch 8 steps the realtime knob set; its LEDs (8 to 10) show which. Set A's knobs are controllers.
  for (int press = 0; press < 3 && Lit(controller, 8) != 1; ++press) {
    const int lit = Lit(controller, 9) == 1 ? 10 : 8;  // the LED the press moves to
    controller.PressSwitch(8, true);
    controller.PressSwitch(8, false);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return Lit(controller, lit) == 1; }, testsupport::kGenerousMillis))
        << "set LED " << lit;
  }
  ASSERT_EQ(Lit(controller, 8), 1) << "set A";

  // Knob 1 turned: the realtime knob moves and the instrument hears its controller. In the linear mode
  // (the default) one value a step; in a circular mode 64 steps sweep the range (0 to 127: two a step).
  const auto turn = [&](int step) {
    const size_t before = ReadLog(log).size();
    controller.TurnKnob(0, step);
    std::vector<std::pair<int, int>> changes;
    EXPECT_TRUE(compat::PumpEventsUntil(
        [&] {
          changes = ControlChanges(log, before);
          return !changes.empty();
        },
        testsupport::kGenerousMillis));
    return changes.empty() ? std::pair<int, int>{-1, -1} : changes.back();
  };
  const std::pair<int, int> first = turn(3);
  ASSERT_GE(first.first, 0) << "the instrument heard a controller";
  const int step = first.second > 100 ? -3 : 3;  // away from the end the knob may have started near
  const std::pair<int, int> second = turn(step);
  EXPECT_EQ(second.first, first.first) << "the same controller";
  EXPECT_EQ(second.second, first.second + step) << "linear: one value a step";

  ASSERT_EQ(0, PatinaHostMIDIManager_SetKnobMode(0));
  const std::pair<int, int> third = turn(step);
  EXPECT_EQ(third.second, second.second + 2 * step) << "circular: 64 steps sweep the range";

  // While audio runs, the host's CPU cost answers the engine's measured load.
  bool processing = false, flag1 = true, flag2 = true;
  float load = 0, number2 = 1;
  EXPECT_TRUE(testsupport::WaitFor([&] {
    manager->GetCpuCost_patinavstinterface1(&processing, &load, &flag1, &number2, &flag2);
    return processing && load > 0;
  })) << "processing " << processing << ", load " << load;
  EXPECT_FALSE(flag1);
  EXPECT_FALSE(flag2);
  Stop();  // before the controller is unplugged, which the application would tell of
}

}  // namespace
