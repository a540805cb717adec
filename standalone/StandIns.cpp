// Small stand-ins for the audio engine, the settings file and window and the host MIDI manager, until
// their own files replace them (ShellParts.h). The engine plays the unit on the first output device at
// the device's own rate and buffer size; the settings window is an empty window; MIDI reaches no one.
#include <atomic>
#include <vector>

#include "compat/Clock.h"
#include "platform/TMWUtils.h"
#include "standalone/AudioDevices.h"
#include "standalone/CalcCPULoad.h"
#include "standalone/MidiEntry.h"
#include "standalone/PatinaApp.h"
#include "standalone/ShellParts.h"

namespace {

AudioUnit synthUnit = nullptr;
AudioUnitRenderProc renderProc = nullptr;
void* storage = nullptr;
AudioDeviceID currentDevice = 0;
bool playing = false;
uint64_t startTime = 0;
// Clock time at the entry of the first cycle and of the latest, and the frames rendered between them.
std::atomic<uint64_t> firstEntry{0}, lastEntry{0}, framesBetween{0}, rendered{0};
UInt32 deviceFrames = 0;
std::vector<float> left, right;
std::vector<uint8_t> listBytes;
WindowRef settingWindow = nullptr;

OSStatus Process(AudioDeviceID, const AudioTimeStamp* now, const AudioBufferList*, const AudioTimeStamp*,
                 AudioBufferList* out, const AudioTimeStamp*, void*) {
  if (!out || !out->numberBuffers) return noErr;
  // The measure starts a quarter second in, past the start's own delays.
  const uint64_t entry = compat::NowMicros();
  if (entry - startTime < 250000) {
    firstEntry = entry;
    rendered = 0;
  }
  framesBetween = rendered.load();
  lastEntry = entry;
  CalcCPULoad_BeginProcess();
  auto* list = reinterpret_cast<AudioBufferList*>(listBytes.data());
  AudioUnitRenderActionFlags flags = 0;
  const OSStatus status = renderProc(storage, &flags, now, 0, deviceFrames, list);
  if (status != noErr) return status;
  // The stand-in plays to a stereo float stream only; other layouts stay silent.
  AudioBuffer& b = out->buffers[0];
  if (b.numberChannels == 2 && b.dataByteSize >= deviceFrames * 8) {
    auto* samples = static_cast<float*>(b.data);
    for (UInt32 i = 0; i < deviceFrames; ++i) {
      samples[2 * i] = left[i];
      samples[2 * i + 1] = right[i];
    }
  }
  rendered += deviceFrames;
  CalcCPULoad_EndProcess();
  return noErr;
}

OSStatus BuildSettingWindow(WindowRef* out) {
  const Rect bounds{100, 100, 460, 620};
  return CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowCompositingAttribute, &bounds, out);
}

}  // namespace

void setupGraph(const ComponentDescription& description) {
  Component component = FindNextComponent(nullptr, &description);
  TMW_THROW_IF_NULL(component);
  TMW_THROW_IF_OSERR(OpenAComponent(component, &synthUnit));
  TMW_THROW_IF_OSERR(AudioUnitInitialize(synthUnit));
  TMW_THROW_IF_OSERR(AudioUnitUninitialize(synthUnit));
  UInt32 size = sizeof renderProc;
  TMW_THROW_IF_OSERR(
      AudioUnitGetProperty(synthUnit, kAUPropertyFastDispatch, kAUScopeGlobal, kAURenderSelect, &renderProc, &size));
  storage = GetComponentInstanceStorage(synthUnit);
  setEditUnit(synthUnit);
}

void startGraph() {
  if (playing || !currentDevice) return;
  TMW_THROW_IF_OSERR(AudioUnitInitialize(synthUnit));
  TMW_THROW_IF_OSERR(AudioDeviceCreateIOProcID(currentDevice, &Process, nullptr, nullptr));
  startTime = compat::NowMicros();
  rendered = 0;
  TMW_THROW_IF_OSERR(AudioDeviceStart(currentDevice, &Process));
  playing = true;
  CalcCPULoad_SetIsProcessing(true);
}

bool stopGraph() {
  if (!playing) return false;
  AudioDeviceStop(currentDevice, &Process);
  AudioDeviceDestroyIOProcID(currentDevice, &Process);
  CalcCPULoad_SetIsProcessing(false);
  AudioUnitUninitialize(synthUnit);
  playing = false;
  return true;
}

void finishAudio() {
  if (synthUnit) CloseComponent(synthUnit);
  synthUnit = nullptr;
}

AudioDeviceID getCurrentAudioDeviceID() {
  return currentDevice;
}
uint64_t GetDeviceStartTime() {
  return startTime;
}
void GetRenderedFrames(uint64_t& frames, double& seconds) {
  frames = framesBetween;
  seconds = double(lastEntry - firstEntry) / 1e6;
}

void RegisterSettingWindowNib() {
  compat::RegisterNibWindow("SettingWindow", "SettingWindow", &BuildSettingWindow);
}

OSStatus CreateSettingWindowFromNib(IBNibRef nib) {
  return CreateWindowFromNib(nib, CFSTR("SettingWindow"), &settingWindow);
}
WindowRef getSettingWindow() {
  return settingWindow;
}
void ForgetSettingWindow() {
  settingWindow = nullptr;
}
void InstallSettingWindowEventHandler() {}
void PrepareSettingWindowLists() {
  getAllDevices();
}
void SetSettingDefaults() {
  CalcCPULoad_SetAutoStop(false, 100);
}
bool loadSettings(bool) {
  return false;
}

// Plays on the first device at its own rate and buffer size.
bool setupPressed(bool) {
  stopGraph();
  if (!GetDeviceCount()) return false;
  currentDevice = getAudioDeviceIDbyIndex(0);
  deviceFrames = 0;
  Float64 rate = 0;
  if (AudioDeviceGetBufferFrameSize(currentDevice, &deviceFrames) != noErr ||
      AudioDeviceGetNominalSampleRate(currentDevice, &rate) != noErr) {
    currentDevice = 0;
    return false;
  }
  left.assign(deviceFrames, 0);
  right.assign(deviceFrames, 0);
  listBytes.assign(AudioBufferListSize(2), 0);
  auto* list = reinterpret_cast<AudioBufferList*>(listBytes.data());
  list->numberBuffers = 2;
  list->buffers[0] = {1, UInt32(deviceFrames * sizeof(float)), left.data()};
  list->buffers[1] = {1, UInt32(deviceFrames * sizeof(float)), right.data()};
  AudioStreamBasicDescription format{};
  UInt32 size = sizeof format;
  AudioUnitGetProperty(synthUnit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &format, &size);
  format.sampleRate = rate;
  AudioUnitSetProperty(synthUnit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &format, sizeof format);
  AudioUnitSetProperty(synthUnit, kAUPropertyMaximumFramesPerSlice, kAUScopeGlobal, 0, &deviceFrames,
                       sizeof deviceFrames);
  CalcCPULoad_SetSampleRateAndBufferFrameSize(rate, deviceFrames);
  CalcCPULoad_SetEngine({&stopGraph, &GetDeviceStartTime});
  try {
    startGraph();
  } catch (const TMWException&) {
    return false;
  }
  canPlay = playing;
  return playing;
}

void ResetOutputToNone() {
  stopGraph();
  currentDevice = 0;
}

void HardwareDevicesChanged() {
  getAllDevices();
}
void MIDIDeviceChanged() {
  if (!CheckUpdated()) return;
  releaseMidiEntry();
  getMidiEntry();
}
void SelectCurrentClockSource() {}
void RefreshFormatAndBufferControls() {}

void PatinaHostMIDIManager_Finalize() {}
void PatinaHostMIDIManager_Idle() {}
int PatinaHostMIDIManager_HandleBankOpen() {
  return -1;
}
int PatinaHostMIDIManager_HandleBankSaveAs() {
  return -1;
}
int PatinaHostMIDIManager_HandlePresetImport() {
  return -1;
}
int PatinaHostMIDIManager_HandlePresetExport() {
  return -1;
}
int PatinaHostMIDIManager_RebuildDataList(const MIDIEndpointList&) {
  return -1;
}
int PatinaHostMIDIManager_GetSourceType(MIDIEndpointRef, int*, int*) {
  return -1;
}
int PatinaHostMIDIManager_SetSource(int, MIDIEndpointRef, bool) {
  return -1;
}
int PatinaHostMIDIManager_SetClockSyncSource(MIDIEndpointRef) {
  return -1;
}
