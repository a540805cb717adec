/*
 * Builds a list of output devices from the audio hardware layer, answers lookups from that list,
 * and applies formats, rates and clock sources to the hardware. getAllDevices fills the shared
 * list and must run before the lookups by index or id can find anything; each run replaces the
 * contents, so earlier indices may then mean other devices. The list is a snapshot, while the
 * calls for current settings ask the hardware directly. Setting a format blocks the caller until a
 * listener reports the change or a time limit passes. A change of the system's devices only raises
 * an idle task and does not touch the list.
 */
#include "standalone/AudioDevices.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "compat/Clock.h"
#include "platform/TMWUtils.h"
#include "standalone/IdleTasks.h"

// Rebuilt in place without a lock. References and pointers into it, such as those from DeviceAt
// and Listed, must not be kept across getAllDevices.
std::vector<OutputDevice> gAudioDeviceList;
// Must stay in ascending order, because OfferedRates passes through it once and never steps back.
const Float64 Patina_AnySampleRateDevice_SupportRateList[8] = {44100, 48000,  64000,  88200,
                                                               96000, 128000, 176400, 192000};

namespace {

// Set by the stream-format notice on the notification thread while the main thread waits for it.
std::atomic<bool> gSetOK{false};

// Throws on an index outside the list, so the callers that go through it need no check of their
// own.
const OutputDevice& DeviceAt(int device) {
  TMW_THROW_IF_NOT(device >= 0 && device < int(gAudioDeviceList.size()));
  return gAudioDeviceList[size_t(device)];
}

const OutputDevice* Listed(AudioDeviceID id) {
  for (const OutputDevice& d : gAudioDeviceList)
    if (d.id == id) return &d;
  return nullptr;
}

// The rate is cut to whole hertz and the channel count comes separately, since it may span several
// streams: 24 bits, 44100 Hz and 2 channels give "24Bits/44100Hz/2CH".
std::string FormatName(const AudioStreamBasicDescription& f, UInt32 channels) {
  char text[64];
  std::snprintf(text, sizeof text, "%dBits/%dHz/%dCH", int(f.bitsPerChannel), int(f.sampleRate), int(channels));
  return text;
}

// The rates an any-rate device offers: its ranges and the rate table walked together, never going back.
std::vector<Float64> OfferedRates(const std::vector<AudioValueRange>& ranges) {
  std::vector<Float64> rates;
  // Kept across the ranges, so a rate on a shared border is offered once. With 44100-48000 and
  // 48000-96000, the first range takes 44100 and 48000, the second continues with 64000, 88200 and
  // 96000. The ranges must therefore come in ascending order; a lower one arriving late adds
  // nothing.
  size_t r = 0;
  const size_t n = sizeof Patina_AnySampleRateDevice_SupportRateList / sizeof(Float64);
  for (const AudioValueRange& range : ranges) {
    while (r < n && Patina_AnySampleRateDevice_SupportRateList[r] < range.minimum) ++r;
    while (r < n && Patina_AnySampleRateDevice_SupportRateList[r] <= range.maximum)
      rates.push_back(Patina_AnySampleRateDevice_SupportRateList[r++]);
  }
  return rates;
}

// A missing name, stream list or format list throws and drops the device, while clock sources and
// the buffer-size rule are optional and fall back to defaults.
OutputDevice getDeviceInfo(AudioDeviceID id) {
  OutputDevice d;
  d.id = id;
  CFStringRef name = nullptr;
  TMW_THROW_IF_OSERR(AudioDeviceGetName(id, &name));
  char text[1024] = {};
  const bool converted = CFStringGetCString(name, text, sizeof text, kCFStringEncodingUTF8);
  // Released before the check, so that a name too long for the buffer does not leak the string
  // when the check throws.
  CFRelease(name);
  TMW_THROW_IF_NOT(converted);
  d.name = text;
  Boolean settable = false;
  if (AudioDeviceGetClockSources(id, &d.clockSources, &settable) == noErr) d.clockSourceSettable = settable;
  if (AudioDeviceGetBufferFrameSizeRule(id, &d.framesRule) != noErr) d.framesRule = 0;

  std::vector<AudioStreamID> streams;
  TMW_THROW_IF_OSERR(AudioDeviceGetStreams(id, false, &streams));
  // An input-only device has no output streams and leaves here by exception, which getAllDevices
  // catches. Past this point formats[0] exists.
  TMW_THROW_IF_NOT(!streams.empty());
  std::vector<std::vector<AudioStreamBasicDescription>> formats(streams.size());
  for (size_t s = 0; s < streams.size(); ++s)
    TMW_THROW_IF_OSERR(AudioStreamGetAvailablePhysicalFormats(streams[s], &formats[s]));
  // The first stream leads: its formats become the device's formats. A rate of 0 in its first
  // entry marks a device that takes its rate separately, as the nominal rate.
  const auto& first = formats[0];
  d.anyRate = !first.empty() && first[0].sampleRate == 0.0;

  std::vector<Float64> rates;
  if (d.anyRate) {
    std::vector<AudioValueRange> ranges;
    TMW_THROW_IF_OSERR(AudioDeviceGetAvailableNominalSampleRates(id, &ranges));
    rates = OfferedRates(ranges);
  }
  for (size_t i = 0; i < first.size(); ++i) {
    // Entry i of one stream is paired with entry i of the others. Two stereo streams give 4
    // channels; a stream with a shorter list adds nothing.
    UInt32 channels = 0;
    for (const auto& list : formats)
      if (i < list.size()) channels += list[i].channelsPerFrame;
    const AudioStreamBasicDescription& f = first[i];
    // The channel test uses the sum, so two mono streams pass as 2 channels while a single mono
    // stream is left out.
    if (f.formatID != kAudioFormatLinearPCM || f.framesPerPacket != 1 || channels <= 1) continue;
    const auto add = [&](Float64 rate) {
      Stream entry;
      // The copy keeps the first stream's own channelsPerFrame; the sum over the streams is held
      // only in entry.channels and in the name.
      entry.format = f;
      entry.format.sampleRate = rate;
      entry.range = {32.0, 8192.0, 256, 0};
      entry.channels = channels;
      entry.name = FormatName(entry.format, channels);
      d.formats.push_back(entry);
    };
    if (!d.anyRate) {
      // Lower fixed rates are not offered: 32000 is dropped, 44100 is kept.
      if (f.sampleRate >= 44100) add(f.sampleRate);
    } else {
      // One entry for each pair of format and rate: 2 usable formats with 3 offered rates give 6
      // entries.
      for (Float64 rate : rates) add(rate);
    }
  }
  // Names sort byte by byte, as the popup lists them.
  for (size_t i = 0; i < d.formats.size(); ++i)
    for (size_t j = i + 1; j < d.formats.size(); ++j)
      if (std::strcmp(d.formats[i].name.c_str(), d.formats[j].name.c_str()) > 0) std::swap(d.formats[i], d.formats[j]);
  // Format indices count positions in this sorted order. It is textual, so with equal bits
  // "192000Hz" stands before "44100Hz".
  return d;
}

OSStatus HardwareNotificationListenerProc(AudioPropertyID property, void*) {
  if (property == kAudioHardwarePropertyDevices) DemandIdleTask(patina::kIdleTaskHardwareDevicesChanged);
  return noErr;
}

// Does not look at which device or stream changed. It only releases the wait in
// SetStreamPhysicalFormat.
OSStatus StreamFormatListener(AudioDeviceID, UInt32, Boolean, AudioPropertyID, void*) {
  gSetOK = true;
  return noErr;
}

}  // namespace

void getAllDevices() {
  // Cleared before the query, so a failed query leaves an empty list rather than an outdated one.
  gAudioDeviceList.clear();
  std::vector<AudioDeviceID> ids;
  if (AudioHardwareGetDevices(&ids) != noErr) {
    DemandIdleTask(patina::kIdleTaskDeviceInfoErrorAlert);
    return;
  }
  for (AudioDeviceID id : ids) {
    // The try sits inside the loop, so a failing device costs only its own entry. Later devices
    // move up: if the second of three fails, the third gets index 1.
    try {
      gAudioDeviceList.push_back(getDeviceInfo(id));
    } catch (const TMWException&) {
      // A device that cannot be described (an input-only one among them) is not offered.
    }
  }
}

int GetDeviceCount() {
  return int(gAudioDeviceList.size());
}
void GetDeviceName(int device, std::string& name) {
  name = DeviceAt(device).name;
}
int GetDeviceFormatCount(int device) {
  return int(DeviceAt(device).formats.size());
}

void GetDeviceFormat(int device, int format, AudioStreamBasicDescription& description) {
  const OutputDevice& d = DeviceAt(device);
  TMW_THROW_IF_NOT(format >= 0 && format < int(d.formats.size()));
  description = d.formats[size_t(format)].format;
}

void GetDeviceFormatName(int device, int format, std::string& name) {
  const OutputDevice& d = DeviceAt(device);
  TMW_THROW_IF_NOT(format >= 0 && format < int(d.formats.size()));
  name = d.formats[size_t(format)].name;
}

bool IsDeviceAnyRateAtIndex(int device) {
  return DeviceAt(device).anyRate;
}

// Unlike DeviceAt, an index outside the list does not throw here.
AudioDeviceID getAudioDeviceIDbyIndex(int device) {
  return device >= 0 && device < int(gAudioDeviceList.size()) ? gAudioDeviceList[size_t(device)].id : 0;
}

int getAudioIndexByAudioDeviceID(AudioDeviceID id) {
  for (size_t i = 0; i < gAudioDeviceList.size(); ++i)
    if (gAudioDeviceList[i].id == id) return int(i) + 1;
  return 0;
}

// The offset differs from the lookup by id: the first listed device gives 2 here but 1 there, so
// the results cannot be exchanged. With equal names the first device wins, and id stays unchanged
// when none matches.
int getAudioDeviceIndexByName(const std::string& name, AudioDeviceID& id) {
  for (size_t i = 0; i < gAudioDeviceList.size(); ++i)
    if (gAudioDeviceList[i].name == name) {
      id = gAudioDeviceList[i].id;
      return int(i) + 2;
    }
  return 0;
}

// On false, out keeps its former value.
bool getStreamDescriptionByAudioDeviceIDAndIndex(AudioDeviceID id, int format, AudioStreamBasicDescription& out) {
  const OutputDevice* d = Listed(id);
  if (!d || format < 0 || format >= int(d->formats.size())) return false;
  out = d->formats[size_t(format)].format;
  return true;
}

// An unlisted device is answered with 0, but a wrong format index on a listed device throws.
UInt32 getChannelsByAudioAudioDeviceID(AudioDeviceID id, int format) {
  const OutputDevice* d = Listed(id);
  if (!d) return 0;
  TMW_THROW_IF_NOT(format >= 0 && format < int(d->formats.size()));
  return d->formats[size_t(format)].channels;
}

// Returns the format index plus 1, or 0 for no match. Entries of an any-rate device hold real
// rates, so a description with rate 0 does not match them.
int getAudioStreamIndexByAudioStreamBasicDescription(AudioDeviceID id, const AudioStreamBasicDescription& desc) {
  const OutputDevice* d = Listed(id);
  if (!d) return 0;
  for (size_t i = 0; i < d->formats.size(); ++i)
    if (AudioStreamEquals(d->formats[i].format, desc)) return int(i) + 1;
  return 0;
}

int getAudioValueAndLatency(AudioDeviceID id, const AudioStreamBasicDescription& desc, AudioValueRangeAndLatency& out) {
  const int index = getAudioStreamIndexByAudioStreamBasicDescription(id, desc);
  if (!index) {
    out = {};
    return -1;
  }
  // A nonzero index proves that the device is listed, so Listed cannot return null here; the 1
  // added by the lookup is taken off again.
  out = Listed(id)->formats[size_t(index - 1)].range;
  return 0;
}

UInt32 getBufferFrameSizeRule(AudioDeviceID id) {
  const OutputDevice* d = Listed(id);
  return d ? d->framesRule : 0;
}

// Throws for an unlisted device, and answers from the snapshot taken when the list was built.
void Device_IsSupportClockSource(AudioDeviceID id, bool& has, bool& settable) {
  const OutputDevice* d = Listed(id);
  TMW_THROW_IF_NOT(d);
  has = !d->clockSources.empty();
  settable = d->clockSourceSettable;
}

void Device_GetClockSourceIDList(AudioDeviceID id, std::vector<UInt32>& list) {
  const OutputDevice* d = Listed(id);
  TMW_THROW_IF_NOT(d);
  list = d->clockSources;
}

UInt32 Device_GetCurrentClockSourceID(AudioDeviceID id) {
  UInt32 source = 0;
  TMW_THROW_IF_OSERR(AudioDeviceGetClockSource(id, &source));
  return source;
}

void Device_SetClockSourceID(AudioDeviceID id, UInt32 source) {
  TMW_THROW_IF_OSERR(AudioDeviceSetClockSource(id, source));
}

CFStringRef Device_CopyClockSourceName(AudioDeviceID id, UInt32 source) {
  CFStringRef name = nullptr;
  TMW_THROW_IF_OSERR(AudioDeviceCopyClockSourceName(id, source, &name));
  return name;
}

AudioStreamID GetFirstStreamID(AudioDeviceID id, bool input) {
  std::vector<AudioStreamID> streams;
  TMW_THROW_IF_OSERR(AudioDeviceGetStreams(id, input, &streams));
  return streams.empty() ? 0 : streams[0];
}

void GetStreamPhysicalFormat(AudioStreamID stream, AudioStreamBasicDescription& out) {
  TMW_THROW_IF_OSERR(AudioStreamGetPhysicalFormat(stream, &out));
}

// All eight fields must match exactly, the floating-point rate included; 0 and 44100 count as
// different.
bool AudioStreamEquals(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
  return a.sampleRate == b.sampleRate && a.formatID == b.formatID && a.formatFlags == b.formatFlags &&
         a.bytesPerPacket == b.bytesPerPacket && a.framesPerPacket == b.framesPerPacket &&
         a.bytesPerFrame == b.bytesPerFrame && a.channelsPerFrame == b.channelsPerFrame &&
         a.bitsPerChannel == b.bitsPerChannel;
}

Float64 GetDeviceCurrentNominalSampleRate(AudioDeviceID id) {
  Float64 rate = 0;
  TMW_THROW_IF_OSERR(AudioDeviceGetNominalSampleRate(id, &rate));
  return rate;
}

void SetStreamPhysicalFormat(AudioStreamID stream, const AudioStreamBasicDescription& format) {
  // Cleared before the listener is installed and the format is set; clearing it later could erase
  // a notice that had already come. The flag is shared, so only one such call may run at a time.
  gSetOK = false;
  AudioDeviceID device = 0;
  TMW_THROW_IF_OSERR(AudioStreamGetOwningDevice(stream, &device));
  TMW_THROW_IF_OSERR(AudioDeviceAddPropertyListener(device, 0, false, kAudioDevicePropertyStreamFormat,
                                                    &StreamFormatListener, nullptr));
  // The status is kept rather than thrown at once, so that the listener is removed on failure too.
  // A refused format skips the wait.
  const OSStatus status = AudioStreamSetPhysicalFormat(stream, format);
  if (status == noErr) {
    // A device that takes the format without a notice still ends the wait after a second.
    const uint64_t end = compat::NowMicros() + 1000000;
    while (!gSetOK && compat::NowMicros() < end) compat::SleepMicros(1000);
  }
  AudioDeviceRemovePropertyListener(device, 0, false, kAudioDevicePropertyStreamFormat, &StreamFormatListener);
  TMW_THROW_IF_OSERR(status);
}

// For an any-rate device the format and the rate are set in two steps: a request for 96000 Hz
// gives the stream a format with rate 0, then sets the nominal rate to 96000.
void SetDevicePhysicalFormat(AudioDeviceID id, bool anyRate, const AudioStreamBasicDescription& format) {
  AudioStreamBasicDescription target = format;
  if (anyRate) target.sampleRate = 0;
  std::vector<AudioStreamID> streams;
  TMW_THROW_IF_OSERR(AudioDeviceGetStreams(id, false, &streams));
  TMW_THROW_IF_NOT(!streams.empty());
  AudioStreamBasicDescription now{};
  GetStreamPhysicalFormat(streams[0], now);
  // Setting an equal format is skipped, which also avoids a wait of up to a second for a notice.
  if (!AudioStreamEquals(now, target)) SetStreamPhysicalFormat(streams[0], target);
  if (anyRate && GetDeviceCurrentNominalSampleRate(id) != format.sampleRate)
    TMW_THROW_IF_OSERR(AudioDeviceSetNominalSampleRate(id, format.sampleRate));
  for (AudioStreamID stream : streams) {
    GetStreamPhysicalFormat(stream, now);
    // Compares only coding, rate and bits, so a stream with a different channel count is left as
    // it is. The first stream is checked again here too.
    if (now.formatID == target.formatID && now.sampleRate == target.sampleRate &&
        now.bitsPerChannel == target.bitsPerChannel)
      continue;
    std::vector<AudioStreamBasicDescription> available;
    TMW_THROW_IF_OSERR(AudioStreamGetAvailablePhysicalFormats(stream, &available));
    // If the stream lists no matching format, the target itself is tried and a refusal throws.
    // With several matches the last one is used, since the loop does not stop early.
    AudioStreamBasicDescription pick = target;
    for (const AudioStreamBasicDescription& f : available)
      if (f.formatID == target.formatID && f.sampleRate == target.sampleRate &&
          f.bitsPerChannel == target.bitsPerChannel)
        pick = f;
    SetStreamPhysicalFormat(stream, pick);
  }
}

void Device_GetBufferFrameSizeRangeInCurrentFormat(AudioDeviceID id, AudioValueRange& range, UInt32& current) {
  TMW_THROW_IF_OSERR(AudioDeviceGetBufferFrameSizeRange(id, &range));
  // Caps at the same 8192 frames as the listed formats: 16384 becomes 8192, 4096 stays. The
  // minimum and the current size are passed on unchanged.
  if (range.maximum > 8192) range.maximum = 8192;
  TMW_THROW_IF_OSERR(AudioDeviceGetBufferFrameSize(id, &current));
}

void SetupHardwareNotificationListener() {
  TMW_THROW_IF_OSERR(
      AudioHardwareAddPropertyListener(kAudioHardwarePropertyDevices, &HardwareNotificationListenerProc, nullptr));
}

void RemoveHardwareNotificationListener() {
  // Must name the same property and procedure as the setup. The status is ignored, so a failed
  // removal is not reported.
  AudioHardwareRemovePropertyListener(kAudioHardwarePropertyDevices, &HardwareNotificationListenerProc);
}
