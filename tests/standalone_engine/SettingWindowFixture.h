/*
 * Builds the surroundings of a settings-window test and takes them down again: an open tone engine
 * that has the window's own functions as its host, plus fake devices, virtual keyboards and the
 * MIDI choices made from them. Devices and keyboards are added before StartWindow, because it
 * fills the popups from the lists as they are then. A test sets values in the shared model, calls
 * the window's handlers as a user's actions would, and reads the engine or the saved file.
 * StartWindow can be called again within a test to act out the next start, since the settings
 * folder lasts until TearDown.
 */
#pragma once
// The settings window over two fake audio devices (one with two clock sources) and two virtual keyboards,
// with its settings file in a folder of its own; the window's controls start as start-up leaves them.
#include <gtest/gtest.h>
#include <filesystem>
#include "compat/audio/Components.h"
#include "compat/audio/FakeAudio.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/toolbox/Headless.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/IdleTasks.h"
#include "standalone/engine/AudioEngine.h"
#include "standalone/settings/BufferSlider.h"
#include "standalone/settings/SettingWindow.h"
#include "standalone/settings/SettingsFile.h"
#include "tests/standalone_engine/ToneEngine.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Wait.h"

namespace setting_window_test {

using compat::audio::PCMFormat;
namespace fs = std::filesystem;

class SettingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = testsupport::MakeTempFolder("zemra-window");
    ASSERT_FALSE(folder.empty());
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    tone_engine::Open(client);
    // The host functions are the real ones, so a recovery or a size the engine reports changes the
    // same model that the tests read.
    AudioEngine_SetHost({SetFrameSizeControlByFrameSizeValue, recoverAfterCancel, setupPressed});

    desk = AddDevice("Desk", {2}, {});
    studio = AddDevice("Studio", {2, 2}, {{1, "Internal"}, {2, "Word Clock"}});
    for (const char* n : {"Keys", "Pads"})
      keyboards.push_back(compat::midi::RegisterVirtualDevice({n, "Maker", n, {"Out"}}, nullptr));
    std::vector<MidiChoice> choices;
    int port = 1;
    for (MIDIDeviceRef k : keyboards) {
      MidiChoice c;
      c.endpoint = compat::midi::VirtualSource(k, 0);
      c.endpointName = "Out";
      c.deviceName = k == keyboards[0] ? "Keys" : "Pads";
      c.display = c.deviceName + " Out";
      // The fifth value is the unique ID, 101 for Keys and 102 for Pads; a test looks for 101 in
      // the saved file.
      c.record = {false, 4, port, 1, int(100 + port), 0, 0};
      ++port;
      choices.push_back(c);
    }
    midi = choices;
    StartWindow();
  }
  void TearDown() override {
    for (MIDIDeviceRef k : keyboards) compat::midi::UnregisterVirtualDevice(k);
    tone_engine::Close(client);
    unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(folder);
  }

  // Every stream offers 44100 Hz first and 48000 Hz second, so the second entry of the format
  // popup is the 48000 Hz one.
  AudioDeviceID AddDevice(const char* name, std::vector<UInt32> streams,
                          std::vector<std::pair<UInt32, std::string>> clocks) {
    compat::audio::DeviceSpec spec;
    spec.name = name;
    for (UInt32 ch : streams) {
      compat::audio::StreamSpec s;
      s.formats = {PCMFormat(44100, 32, ch, true), PCMFormat(48000, 32, ch, true)};
      spec.outputs.push_back(s);
    }
    spec.rates = {{44100, 48000}};
    spec.clockSources = clocks;
    return compat::audio::AddFakeDevice(spec);
  }

  // What start-up does before reading the file: fresh controls over the current lists.
  void StartWindow() {
    // Assigned in place, so a reference to the model that a test took earlier stays good over a
    // restart.
    SettingWindowControls() = {};
    getAllDevices();
    setOutputPopup();
    SetMidiChoices(midi, midi);
    setMidiPopup();
    UpdateClockSourcePopup(0);
    SetSettingDialogOtherSettings(false, 100, 2);
  }

  // Popup values count from 1. A name that is not in the list gives one more than the number of
  // items, not an error.
  int OutputItem(const char* name) {
    const auto& items = SettingWindowControls().output.items;
    return int(std::find(items.begin(), items.end(), name) - items.begin()) + 1;
  }

  std::string folder;
  MIDIClientRef client = 0;
  AudioDeviceID desk = 0, studio = 0;
  std::vector<MIDIDeviceRef> keyboards;
  std::vector<MidiChoice> midi;
};

}  // namespace setting_window_test
