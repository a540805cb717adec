#pragma once
// The audio output devices as the settings window offers them and the engine uses them: each device with
// its display name, its selectable formats (bits, rate, channels) sorted by name, and its clock sources;
// and the calls that set a device's physical format, rate, buffer size and clock source. Device index =
// position in the list; format index = position in a device's formats. Failures of the platform throw
// TMWMacOSException unless a call says otherwise.
#include <string>
#include <vector>

#include "compat/audio/AudioHardware.h"

struct Stream {
  std::string name;  // "%dBits/%dHz/%dCH"
  AudioStreamBasicDescription format;
  AudioValueRangeAndLatency range;
  UInt32 channels;  // summed over the device's output streams
};

struct OutputDevice {
  AudioDeviceID id = 0;
  bool anyRate = false;
  std::string name;
  std::vector<Stream> formats;
  std::vector<UInt32> clockSources;
  bool clockSourceSettable = false;
  UInt32 framesRule = 0;  // kAudioDeviceFramesPowersOfTwo | kAudioDeviceFramesShared
};

extern std::vector<OutputDevice> gAudioDeviceList;
extern const Float64 Patina_AnySampleRateDevice_SupportRateList[8];

void getAllDevices();
int GetDeviceCount();
void GetDeviceName(int device, std::string& name);
int GetDeviceFormatCount(int device);
void GetDeviceFormat(int device, int format, AudioStreamBasicDescription& description);
void GetDeviceFormatName(int device, int format, std::string& name);
bool IsDeviceAnyRateAtIndex(int device);
AudioDeviceID getAudioDeviceIDbyIndex(int device);                          // 0 outside the list
int getAudioIndexByAudioDeviceID(AudioDeviceID id);                         // index + 1; 0 when not listed
int getAudioDeviceIndexByName(const std::string& name, AudioDeviceID& id);  // index + 2; 0 when none
// False for a device not in the list or a format index outside it.
bool getStreamDescriptionByAudioDeviceIDAndIndex(AudioDeviceID id, int format, AudioStreamBasicDescription& out);
UInt32 getChannelsByAudioAudioDeviceID(AudioDeviceID id, int format);  // 0 for a device not in the list
int getAudioStreamIndexByAudioStreamBasicDescription(AudioDeviceID id, const AudioStreamBasicDescription& d);
int getAudioValueAndLatency(AudioDeviceID id, const AudioStreamBasicDescription& d, AudioValueRangeAndLatency& out);
// The listed device's buffer-size rule (AudioDeviceGetBufferFrameSizeRule); 0 for a device not in the list.
UInt32 getBufferFrameSizeRule(AudioDeviceID id);

void Device_IsSupportClockSource(AudioDeviceID id, bool& has, bool& settable);
void Device_GetClockSourceIDList(AudioDeviceID id, std::vector<UInt32>& list);
UInt32 Device_GetCurrentClockSourceID(AudioDeviceID id);
void Device_SetClockSourceID(AudioDeviceID id, UInt32 source);
CFStringRef Device_CopyClockSourceName(AudioDeviceID id, UInt32 source);  // released by the caller

AudioStreamID GetFirstStreamID(AudioDeviceID id, bool input);  // 0 when the device has none
void GetStreamPhysicalFormat(AudioStreamID stream, AudioStreamBasicDescription& out);
bool AudioStreamEquals(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b);
Float64 GetDeviceCurrentNominalSampleRate(AudioDeviceID id);
void SetStreamPhysicalFormat(AudioStreamID stream, const AudioStreamBasicDescription& format);
void SetDevicePhysicalFormat(AudioDeviceID id, bool anyRate, const AudioStreamBasicDescription& format);
void Device_GetBufferFrameSizeRangeInCurrentFormat(AudioDeviceID id, AudioValueRange& range, UInt32& current);

// A change of the system's device list raises idle task 6.
void SetupHardwareNotificationListener();
// Undoes SetupHardwareNotificationListener; nothing when none is installed.
void RemoveHardwareNotificationListener();
