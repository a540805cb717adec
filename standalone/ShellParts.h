#pragma once
// What the application shell calls of the audio engine, the settings file and window, and the host MIDI
// manager.
#include <cstdint>

#include "compat/audio/AudioHardware.h"
#include "compat/audio/AudioUnit.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/toolbox/Nib.h"

// Audio engine.
#include "standalone/engine/AudioEngine.h"

// Settings file and window.
void ShowSettingWindowControls();                  // the window's controls show its model
void RegisterSettingWindowNib();                    // describes the nib "SettingWindow"
OSStatus CreateSettingWindowFromNib(IBNibRef nib);  // the window "SettingWindow"
WindowRef getSettingWindow();
void ForgetSettingWindow();  // after the shell disposed of it
void InstallSettingWindowEventHandler();
void PrepareSettingWindowLists();   // start-up step 10
void SetSettingDefaults();          // auto stop off, 100 percent, knob mode 2
bool loadSettings(bool atStartup);  // true when a saved item was not found again as saved
bool setupPressed(bool save);       // applies the settings window; false when it failed
void ResetOutputToNone();           // the output popup back to its first item (no device)
void HardwareDevicesChanged();
void MIDIDeviceChanged();
void MIDISourcesDiscovered();  // the lists take the discovered kinds and numbers, keeping the selection
void SelectCurrentClockSource();
void RefreshFormatAndBufferControls();

// Host MIDI manager.
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
