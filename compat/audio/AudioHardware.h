#pragma once
// The audio hardware calls the standalone host uses: output devices with streams and their formats,
// nominal sample rates, buffer sizes and clock sources, IO procedures run once per device cycle, and
// property listeners called on the audio system's notification thread. Devices come from backends: a
// clocked null device (always there), a JACK client's device where a JACK server answers, and the fake
// devices that tests script (FakeAudio.h). Host time is the process's one (scaled) clock in nanoseconds.
#include <string>
#include <vector>

#include "compat/audio/CoreAudioTypes.h"

using AudioObjectID = UInt32;
using AudioDeviceID = AudioObjectID;
using AudioStreamID = AudioObjectID;
using AudioPropertyID = UInt32;
constexpr AudioObjectID kAudioObjectUnknown = 0;

enum : OSStatus {
  kAudioHardwareNotRunningError = -10700,
  kAudioHardwareUnspecifiedError = -10701,
  kAudioHardwareUnknownPropertyError = -10702,
  kAudioHardwareIllegalOperationError = -10703,
  kAudioHardwareBadDeviceError = -10704,
  kAudioHardwareBadStreamError = -10705,
  kAudioDeviceUnsupportedFormatError = -10706,
  kAudioHardwareBadPropertySizeError = -10707,
};

// What changed, as property listeners are told.
enum : AudioPropertyID {
  kAudioPropertyWildcard = 0,
  kAudioHardwarePropertyDevices,
  kAudioDevicePropertyDeviceIsAlive,
  kAudioDevicePropertyNominalSampleRate,
  kAudioDevicePropertyBufferFrameSize,
  kAudioDevicePropertyStreamFormat,
  kAudioStreamPropertyPhysicalFormat,
  kAudioDevicePropertyClockSource,
};

// ---- time ----------------------------------------------------------------------------------------------------------
UInt64 AudioGetCurrentHostTime();
UInt64 AudioConvertHostTimeToNanos(UInt64 hostTime);
Float64 AudioGetHostClockFrequency();

// ---- the system's device list -------------------------------------------------------------------------------------
// Every device in the system's order (input-only devices included).
OSStatus AudioHardwareGetDevices(std::vector<AudioDeviceID>* devices);
using AudioHardwarePropertyListenerProc = OSStatus (*)(AudioPropertyID property, void* clientData);
OSStatus AudioHardwareAddPropertyListener(AudioPropertyID property, AudioHardwarePropertyListenerProc proc,
                                          void* clientData);
// Waits for a call of this listener that is running on the notification thread.
OSStatus AudioHardwareRemovePropertyListener(AudioPropertyID property, AudioHardwarePropertyListenerProc proc);

// ---- devices ------------------------------------------------------------------------------------------------------
OSStatus AudioDeviceGetName(AudioDeviceID device, CFStringRef* outName);  // released by the caller
OSStatus AudioDeviceGetStreams(AudioDeviceID device, Boolean isInput, std::vector<AudioStreamID>* streams);
OSStatus AudioDeviceGetNominalSampleRate(AudioDeviceID device, Float64* rate);
OSStatus AudioDeviceSetNominalSampleRate(AudioDeviceID device, Float64 rate);
OSStatus AudioDeviceGetAvailableNominalSampleRates(AudioDeviceID device, std::vector<AudioValueRange>* ranges);
OSStatus AudioDeviceGetBufferFrameSize(AudioDeviceID device, UInt32* frames);
OSStatus AudioDeviceSetBufferFrameSize(AudioDeviceID device, UInt32 frames);
OSStatus AudioDeviceGetBufferFrameSizeRange(AudioDeviceID device, AudioValueRange* range);
// Which buffer sizes inside the range a device takes, and whose the size is (a sound server's size is
// every client's: a program should follow it rather than set it).
enum : UInt32 { kAudioDeviceFramesPowersOfTwo = 1, kAudioDeviceFramesShared = 2 };
OSStatus AudioDeviceGetBufferFrameSizeRule(AudioDeviceID device, UInt32* rule);
// kAudioHardwareUnknownPropertyError when the device has no clock sources at all.
OSStatus AudioDeviceGetClockSources(AudioDeviceID device, std::vector<UInt32>* sources, Boolean* settable);
OSStatus AudioDeviceGetClockSource(AudioDeviceID device, UInt32* source);
OSStatus AudioDeviceSetClockSource(AudioDeviceID device, UInt32 source);
OSStatus AudioDeviceCopyClockSourceName(AudioDeviceID device, UInt32 source, CFStringRef* outName);

// One cycle of the device: fill `outputData` (one buffer per output stream, in the stream's physical
// format) for the cycle that `outputTime` stamps. Runs on the device's IO thread.
using AudioDeviceIOProc = OSStatus (*)(AudioDeviceID device, const AudioTimeStamp* now,
                                       const AudioBufferList* inputData, const AudioTimeStamp* inputTime,
                                       AudioBufferList* outputData, const AudioTimeStamp* outputTime, void* clientData);
using AudioDeviceIOProcID = AudioDeviceIOProc;
OSStatus AudioDeviceCreateIOProcID(AudioDeviceID device, AudioDeviceIOProc proc, void* clientData,
                                   AudioDeviceIOProcID* outID);
// Stops the procedure first; waits for a cycle that is running.
OSStatus AudioDeviceDestroyIOProcID(AudioDeviceID device, AudioDeviceIOProcID id);
// A null id starts (or stops) the hardware alone; the hardware runs while anything is started.
OSStatus AudioDeviceStart(AudioDeviceID device, AudioDeviceIOProcID id);
OSStatus AudioDeviceStop(AudioDeviceID device, AudioDeviceIOProcID id);
// This platform's own: a device whose clock sleeps between batches of cycles (the null device, whose sound
// nobody hears) runs the cycles due now at once and the next one on its own time, so that MIDI just given
// to its unit leaves promptly. Other devices ignore it. Not for the device's own IO thread.
OSStatus AudioDeviceWake(AudioDeviceID device);

// Listeners of one device: `property` kAudioPropertyWildcard hears every property; channel and side
// are kept for the caller's symmetry with removal and do not filter.
using AudioDevicePropertyListenerProc = OSStatus (*)(AudioDeviceID device, UInt32 channel, Boolean isInput,
                                                     AudioPropertyID property, void* clientData);
OSStatus AudioDeviceAddPropertyListener(AudioDeviceID device, UInt32 channel, Boolean isInput, AudioPropertyID property,
                                        AudioDevicePropertyListenerProc proc, void* clientData);
OSStatus AudioDeviceRemovePropertyListener(AudioDeviceID device, UInt32 channel, Boolean isInput,
                                           AudioPropertyID property, AudioDevicePropertyListenerProc proc);

// ---- streams ------------------------------------------------------------------------------------------------------
OSStatus AudioStreamGetOwningDevice(AudioStreamID stream, AudioDeviceID* device);
OSStatus AudioStreamGetPhysicalFormat(AudioStreamID stream, AudioStreamBasicDescription* format);
OSStatus AudioStreamSetPhysicalFormat(AudioStreamID stream, const AudioStreamBasicDescription& format);
OSStatus AudioStreamGetVirtualFormat(AudioStreamID stream, AudioStreamBasicDescription* format);
OSStatus AudioStreamGetAvailablePhysicalFormats(AudioStreamID stream,
                                                std::vector<AudioStreamBasicDescription>* formats);
