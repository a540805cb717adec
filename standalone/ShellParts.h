#pragma once
// What the application shell calls of the audio engine, the settings file and window, and the host MIDI
// manager. StandIns.cpp holds small stand-ins for these until their own files replace them, one part at
// a time: each part's file takes its functions out of StandIns.cpp.
#include <cstdint>

#include "compat/audio/AudioHardware.h"
#include "compat/audio/AudioUnit.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/toolbox/Nib.h"

// Audio engine.
void setupGraph(const ComponentDescription& description);  // opens and probes the unit; throws
void startGraph();
bool stopGraph();  // whether audio was playing
void finishAudio();
AudioDeviceID getCurrentAudioDeviceID();
uint64_t GetDeviceStartTime();
// Frames the device rendered between the starts of the first and the latest cycle since audio last
// started, and the clock time between them (for the headless run's report).
void GetRenderedFrames(uint64_t& frames, double& seconds);

// Settings file and window.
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
void SelectCurrentClockSource();
void RefreshFormatAndBufferControls();

// Host MIDI manager.
void PatinaHostMIDIManager_Finalize();
void PatinaHostMIDIManager_Idle();
int PatinaHostMIDIManager_HandleBankOpen();
int PatinaHostMIDIManager_HandleBankSaveAs();
int PatinaHostMIDIManager_HandlePresetImport();
int PatinaHostMIDIManager_HandlePresetExport();
class MIDIEndpointList;
int PatinaHostMIDIManager_RebuildDataList(const MIDIEndpointList& endpoints);
// The manager's port number of a source (0 when it has none) and its kind.
int PatinaHostMIDIManager_GetSourceType(MIDIEndpointRef endpoint, int* type, int* port);
int PatinaHostMIDIManager_SetSource(int slot, MIDIEndpointRef endpoint, bool exclusive);
int PatinaHostMIDIManager_SetClockSyncSource(MIDIEndpointRef endpoint);
