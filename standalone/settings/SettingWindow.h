#pragma once
// The settings window's working copy of the settings and what its controls do: choosing a device, its
// format, channel pair and buffer, the MIDI inputs (each entry in one input only) and the clock source
// (one of the chosen inputs), auto stop and knob mode; applying them to the engine and the MIDI manager,
// writing and reading the settings file, and following device changes. The controls are held here as a
// model (items, enabled flags, selection, ranges) that the window's views show.
#include <string>
#include <vector>

#include "compat/audio/AudioHardware.h"
#include "compat/midi/CoreMIDI.h"
#include "standalone/settings/SaveData.h"

struct PopupModel {
  std::vector<std::string> items;
  std::vector<bool> enabled;
  int value = 0;  // the selected item, 1-based; 0 while empty
  bool active = true;
  void Clear() { items.clear(), enabled.clear(), value = 0; }
  void Add(const std::string& text, bool on = true) { items.push_back(text), enabled.push_back(on); }
  int Count() const { return int(items.size()); }
};

struct SliderModel {
  int minimum = 0, maximum = 0, value = 0;
  bool active = true;
};

struct SettingWindowModel {
  PopupModel output, stream, channel, clock, knob;
  PopupModel midi[4];  // inputs 1 to 3, then the clock source
  SliderModel buffer, autoStopPercent;
  bool autoStop = false;
  std::string text[3];  // "(frames)", latency in ms, "percent%"
  bool shown = false;
};
SettingWindowModel& SettingWindowControls();

// One MIDI source as the window offers it (the shell fills the lists from the MIDI input list).
struct MidiChoice {
  std::string display, endpointName, deviceName;
  standalone::SavedMidiRecord record;  // exclusive, kind, port, present, unique id, reserved words
  MIDIEndpointRef endpoint = 0;
};
// `inputs` sorted by port number, `clock` in the system's order; both one entry per source.
void SetMidiChoices(std::vector<MidiChoice> inputs, std::vector<MidiChoice> clock);

// Filling and updating.
void setOutputPopup();
void outChanged(int device, int format);  // device = item - 1 (0: none); format item (0: the first enabled)
void streamChanged();
void setLatencyString();
void SetFrameSizeControlByFrameSizeValue(AudioDeviceID device, const AudioStreamBasicDescription& format, UInt32 frames);
void SetSettingDialogOtherSettings(bool autoStop, int percent, int knobMode);
void setMidiPopup();
// Input popup `slot` (0 to 2) now selects `item`: the former item comes back in the other two, the new
// one leaves them.
void midiPopupChanged(int slot, int item);
void UpdateClockSourcePopup(MIDIEndpointRef select);
// The endpoint of the clock popup's current entry; 0 for " -- ".
MIDIEndpointRef SelectedClockEndpoint();
void bufferSliderReleased();

// Applying and reverting. setupPressed returns false when the engine's recovery took over; a failure
// inside it is alerted, restores what was applied before and returns false.
bool setupPressed(bool save);
void recoverAfterCancel();
// True when a saved item was not found again as saved; throws when the file cannot be read.
bool loadSettings(bool showFormatAlert);
void HardwareDevicesChanged();
// The MIDI setup changed: the lists are built again and the chosen inputs and clock follow their sources.
void MIDIDeviceChanged();
void ReplaceMidiChoicesKeepingSelection(std::vector<MidiChoice> inputs, std::vector<MidiChoice> clock);
// Start-up: the device and MIDI lists into the popups, no selection; the defaults of the other controls.
void PrepareSettingWindowLists();
void SetSettingDefaults();
void ResetOutputToNone();
void SelectCurrentClockSource();
void RefreshFormatAndBufferControls();

// The values of the last application.
struct AppliedSettings {
  UInt32 currentBufferFrameSize = 0, currentStartingChannel = 0;
  bool gUseAutoStop = false;
  int gStopCPUUsage = 100, gKnobMode = 2;
  bool canPlay = false;
  MidiChoice inputs[3], clock;  // attached sources (endpoint 0: none)
};
const AppliedSettings& LastAppliedSettings();
