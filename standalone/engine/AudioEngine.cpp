/*
 * Plays one Audio Unit instrument on one output device at a time. setupGraph opens the unit and
 * fetches its render function, graphSetOutputDeviceAndStream attaches a device and has
 * InitializeInternalData build buffers and converters, and startGraph makes the device call
 * Process. In each cycle Process lets the unit render into two mono float buffers, applies the
 * fade gain and converts the result into the device's buffers. All of this shares one Engine
 * record, whose buffers and converters are plain data, so the graph has to be stopped before they
 * are rebuilt. Device notices are passed on as idle tasks.
 */
#include "standalone/engine/AudioEngine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <sstream>
#include <vector>

#include "compat/Clock.h"
#include "compat/audio/AudioConverter.h"
#include "compat/audio/Components.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/CalcCPULoad.h"
#include "standalone/IdleTasks.h"
#include "standalone/MidiEntry.h"
#include "standalone/PatinaApp.h"
#include "standalone/engine/PatinaException.h"
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"

namespace {

// The MIDI manager's view of the opened unit.
class UnitForMIDI : public standalone::HostMIDIUnit {
 public:
  void MIDIEvent(uint8_t status, uint8_t d1, uint8_t d2, uint32_t offset) override;
  // The unit takes channel and real-time messages only; system exclusive from the inputs ends here.
  void SysEx(const uint8_t*, size_t) override {}
  // The property's value is the address of the caller's record, and the answer is read from its
  // `result` after the set. Null also stands for a unit that lacks the property or refuses the
  // set.
  IPATINAPLUGIN_patinavstinterface1* ExchangeInterfaces(PatinaHostPropertyData& data) override {
    PatinaHostPropertyData* record = &data;
    // A unit whose property is not one pointer was built for another interface.
    UInt32 size = 0;
    Boolean writable = false;
    if (AudioUnitGetPropertyInfo(unit, kPatinaPropertyID, kAUScopeGlobal, 0, &size, &writable) != noErr ||
        size != sizeof record || !writable)
      return nullptr;
    if (AudioUnitSetProperty(unit, kPatinaPropertyID, kAUScopeGlobal, 0, &record, sizeof record) != noErr) return nullptr;
    return data.result;
  }
  // Null until setupGraph has opened the unit and again after finishAudio; MIDIEvent drops its
  // events meanwhile.
  AudioUnit unit = nullptr;
};

constexpr int kIdleTaskEngineFormatCheck = 10;  // the engine's own: a device notice, handled on the main thread
// Length of the fade at start and at stop, and also the longest time stopGraph waits for the fade
// to end.
constexpr UInt64 kFadeMicros = 50000;

struct Engine {
  AudioEngineHost host{};
  AudioUnit synthUnit = nullptr;
  AudioUnitRenderProc systhRenderProc = nullptr;
  // First argument of the render function, which is called directly and so takes the unit's
  // storage instead of the unit itself.
  void* synthComponentInstanceStorage = nullptr;
  UnitForMIDI midiUnit;
  // The slice size the unit last accepted; 0 makes the next InitializeInternalData set it.
  UInt32 unitMaxFrames = 0;

  // 0 means that no device is attached.
  AudioDeviceID currentAudioDeviceID = 0;
  // The same for the MIDI threads, which wake it.
  std::atomic<AudioDeviceID> midiDevice{0};
  AudioDeviceIOProcID procID = nullptr;
  // Set when the hardware was started without an IO procedure. It then runs from attachment to
  // detachment, whether or not the graph plays.
  bool hardwareStarted = false;
  AudioStreamBasicDescription currentFormat{};
  // Also the number of frames Process asks of the unit in each cycle, so it must match the size of
  // `temp`.
  UInt32 deviceBufferFrameSize = 0;
  UInt32 firstChannel = 0;
  ChannelPlacement placement;
  bool interleaved = true;
  // The second is used only when the left and right channels lie in different interleaved streams.
  AudioConverterRef converters[2] = {nullptr, nullptr};
  // One buffer for each of the unit's two channels. The buffer list in tempListBytes points into
  // them, so it must be refilled whenever they are resized.
  std::vector<float> temp[2];
  std::vector<uint8_t> tempListBytes;

  std::atomic<bool> fading{false};
  std::atomic<bool> fadingToStart{false};
  std::atomic<float> fadingK{1.0f};
  float fadingStep = 0.0f;
  std::atomic<bool> playing{false};
  std::atomic<uint64_t> startTime{0};
  // Clock time at the entry of the first measured cycle and of the latest, and the frames between them.
  std::atomic<uint64_t> firstEntry{0}, lastEntry{0}, framesBetween{0}, rendered{0};
  // True while the host's recovery runs, so that a failure inside it does not start another
  // recovery.
  bool recovering = false;
};

// The record is never deleted, so a device or MIDI thread that still runs while the process exits
// does not meet a destroyed one.
Engine& E() {
  static auto* e = new Engine;
  return *e;
}

// What the unit passes on (to the instrument) leaves in its next cycle: a device that sleeps between batches
// of cycles runs it now.
void UnitForMIDI::MIDIEvent(uint8_t status, uint8_t d1, uint8_t d2, uint32_t offset) {
  if (!unit) return;
  MusicDeviceMIDIEvent(unit, status, d1, d2, offset);
  if (const AudioDeviceID device = E().midiDevice) AudioDeviceWake(device);
}

// Usable only after InitializeInternalData has sized and filled the bytes.
AudioBufferList* TempList() { return reinterpret_cast<AudioBufferList*>(E().tempListBytes.data()); }

void DisposeConverters() {
  for (AudioConverterRef& c : E().converters) {
    if (c) AudioConverterDispose(c);
    c = nullptr;
  }
}

// Hands the converter pointers to the rendered buffers without copying, so they must stay
// unchanged until the conversion is done. Nothing is marked as used up, which lets two converters
// read the same cycle one after the other.
OSStatus ConvertBufferInputProc(AudioConverterRef, UInt32* ioFrames, AudioBufferList* io, void*) {
  const AudioBufferList* rendered = TempList();
  for (UInt32 b = 0; b < io->numberBuffers && b < rendered->numberBuffers; ++b) io->buffers[b] = rendered->buffers[b];
  *ioFrames = std::min(*ioFrames, E().deviceBufferFrameSize);
  return noErr;
}

OSStatus Fill(AudioConverterRef c, AudioBufferList* list) {
  UInt32 frames = E().deviceBufferFrameSize;
  return AudioConverterFillComplexBuffer(c, ConvertBufferInputProc, nullptr, &frames, list);
}

// Runs one device cycle on the device's thread, with the engine's stored frame size. An error from
// the unit or a converter becomes the cycle's status.
OSStatus Process(AudioDeviceID, const AudioTimeStamp* now, const AudioBufferList*, const AudioTimeStamp*,
                 AudioBufferList* out, const AudioTimeStamp*, void*) {
  Engine& e = E();
  if (!out) return noErr;
  // The measure of frames starts a quarter second in, past the start's own delays. It reads the cycle's own
  // time: a device that runs its cycles in batches (the null device) runs them late, one after another.
  const uint64_t entry = now && (now->flags & kAudioTimeStampHostTimeValid)
                             ? AudioConvertHostTimeToNanos(now->hostTime) / 1000
                             : compat::NowMicros();
  // During the first quarter second each cycle moves the starting point to itself. With 512-frame
  // cycles, the last of these resets the count and then adds its own 512 frames, so the next entry
  // reads 512 for the one cycle that lies between the two times.
  if (entry - e.startTime < 250000) {
    e.firstEntry = entry;
    e.rendered = 0;
  }
  // Taken before this cycle's frames are added: the count must end at the same moment as
  // lastEntry.
  e.framesBetween = e.rendered.load();
  e.lastEntry = entry;
  CalcCPULoad_BeginProcess();
  PatinaHostMIDIManager_InProcess(now && (now->flags & kAudioTimeStampHostTimeValid) ? AudioConvertHostTimeToNanos(now->hostTime)
                                                                                    : 0);
  AudioUnitRenderActionFlags flags = 0;
  OSStatus status = e.systhRenderProc(e.synthComponentInstanceStorage, &flags, now, 0, e.deviceBufferFrameSize, TempList());
  if (status != noErr) return status;
  if (e.fading) {
    // One gain holds for the whole buffer, and the gain computed below counts from the next cycle
    // on. A start therefore begins with one silent buffer.
    float k = e.fadingK;
    for (auto& buffer : e.temp)
      for (UInt32 f = 0; f < e.deviceBufferFrameSize; ++f) buffer[f] *= k;
    if (e.fadingToStart) {
      k += e.fadingStep;
      if (k > 1.0f) {
        k = 1.0f;
        // At full gain the fade switches itself off, so later cycles skip the multiplication.
        e.fading = false;
      }
    } else {
      k = std::max(0.0f, k - e.fadingStep);  // stays on at 0: silent until the device stops
    }
    e.fadingK = k;
  }
  const ChannelPlacement& p = e.placement;
  // Without a place for the first channel nothing is written to the device, but the unit has
  // rendered and the frames still count.
  if (p.firstBuffer >= 0 && e.converters[0]) {
    if (!e.interleaved) {
      status = Fill(e.converters[0], out);
    } else {
      if (UInt32(p.firstBuffer) >= out->numberBuffers) return kAudioHardwareBadStreamError;
      // A list of one entry that points at the device's own memory, so the converter writes
      // straight into the chosen stream's buffer.
      AudioBufferList one{1, {out->buffers[p.firstBuffer]}};
      status = Fill(e.converters[0], &one);
      if (status == noErr && e.converters[1] && p.secondBuffer >= 0 && UInt32(p.secondBuffer) < out->numberBuffers) {
        AudioBufferList two{1, {out->buffers[p.secondBuffer]}};
        status = Fill(e.converters[1], &two);
      }
    }
    if (status != noErr) return status;
  }
  e.rendered += e.deviceBufferFrameSize;
  CalcCPULoad_EndProcess();
  return noErr;
}

// Turns a channel number counted across all streams into a stream index and a channel within that
// stream. With counts {2, 2}, channel 3 skips the first stream and gives buffer 1, channel 1. A
// channel past the last stream leaves both at -1.
void Place(const std::vector<UInt32>& counts, UInt32 channel, int& buffer, int& inBuffer) {
  buffer = inBuffer = -1;
  for (size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] > channel) {
      buffer = int(s);
      inBuffer = int(channel);
      return;
    }
    channel -= counts[s];
  }
}

// A map with one entry per destination channel: `left` and `right` name the destination channels that
// take source channels 0 and 1 (-1: none). They must lie below the destination's channel count.
std::vector<SInt32> ChannelMap(const AudioStreamBasicDescription& to, int left, int right) {
  // For four destination channels with left 2 and right 3 the map is {-1, -1, 0, 1}.
  std::vector<SInt32> map(to.channelsPerFrame, -1);
  TMW_THROW_IF_NOT(left < int(map.size()) && right < int(map.size()));
  if (left >= 0) map[size_t(left)] = 0;
  if (right >= 0) map[size_t(right)] = 1;
  return map;
}

// The caller owns the converter. When the map is refused it is disposed of before the throw, since
// nobody else holds it yet.
AudioConverterRef MakeConverter(const AudioStreamBasicDescription& from, const AudioStreamBasicDescription& to,
                                const std::vector<SInt32>& map) {
  AudioConverterRef c = nullptr;
  TMW_THROW_IF_OSERR(AudioConverterNew(&from, &to, &c));
  OSStatus status = AudioConverterSetChannelMap(c, map);
  if (status != noErr) {
    AudioConverterDispose(c);
    throw TMWMacOSException(status, "AudioConverterSetChannelMap");
  }
  return c;
}

// Only demands idle tasks: handling a new format stops the graph and rebuilds buffers, which must
// not happen inside a notification. Other properties are ignored, although the listener is
// registered for all of them.
OSStatus DeviceNotificationProc(AudioDeviceID, UInt32, Boolean, AudioPropertyID property, void*) {
  switch (property) {
    case kAudioDevicePropertyClockSource: DemandIdleTask(patina::kIdleTaskClockSourceChanged); break;
    case kAudioDevicePropertyBufferFrameSize:
    case kAudioStreamPropertyPhysicalFormat:
    case kAudioDevicePropertyStreamFormat: DemandIdleTask(kIdleTaskEngineFormatCheck); break;
    default: break;
  }
  return noErr;
}

void Alert(CFStringRef key, const std::string& detail) {
  try {
    ShowErrorAlert(key, detail);
  } catch (...) {
    // Without a caption there is no alert; the recovery below still runs.
  }
}

// The stream's default of six significant digits applies: 512 gives "512", but 1048576 gives
// "1.04858e+06".
std::string Decimal(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

void AudioEngine_SetHost(const AudioEngineHost& host) { E().host = host; }

// Must succeed before a device is attached, because InitializeInternalData sets properties on the
// unit. A throw after the unit was opened leaves it in the record, where finishAudio closes it.
void setupGraph(const ComponentDescription& description, MIDIClientRef client, AUMIDIControllerRef controller) {
  Engine& e = E();
  Component component = FindNextComponent(nullptr, &description);
  TMW_THROW_IF_NULL(component);
  TMW_THROW_IF_OSERR(OpenAComponent(component, &e.synthUnit));
  // Shows at start-up whether the unit can be initialized at all. It is left uninitialized, since
  // the slice size and stream format are set in that state and startGraph initializes it again.
  TMW_THROW_IF_OSERR(AudioUnitInitialize(e.synthUnit));
  TMW_THROW_IF_OSERR(AudioUnitUninitialize(e.synthUnit));
  UInt32 size = sizeof e.systhRenderProc;
  // Asks for the address of the unit's render function, so that Process can call it without going
  // through the component dispatch in every cycle.
  TMW_THROW_IF_OSERR(AudioUnitGetProperty(e.synthUnit, kAUPropertyFastDispatch, kAUScopeGlobal, kAURenderSelect,
                                          &e.systhRenderProc, &size));
  TMW_THROW_IF_NULL(e.systhRenderProc);
  e.synthComponentInstanceStorage = GetComponentInstanceStorage(e.synthUnit);
  if (controller) TMW_THROW_IF_OSERR(AUMIDIControllerMapChannelToAU(controller, -1, e.synthUnit, -1, false));
  e.midiUnit.unit = e.synthUnit;
  PatinaHostMIDIManager_Initialize(client, &e.midiUnit);  // without a manager the editor runs without MIDI
  // Offers the unit beat and tempo only. The callback keeps no state, so its user data is null.
  HostCallbackInfo callbacks{nullptr,
                             [](void*, Float64* beat, Float64* tempo) -> OSStatus {
                               return MIDIClockSync_HostCallbacks_GetBeatAndTempoProc(beat, tempo);
                             },
                             nullptr, nullptr};
  // The result is not checked: a unit that does not take host callbacks is still set up.
  AudioUnitSetProperty(e.synthUnit, kAUPropertyHostCallbacks, kAUScopeGlobal, 0, &callbacks, sizeof callbacks);
  SetIdleTaskHandler(kIdleTaskEngineFormatCheck, HandleDeviceFormatChanged);
  CalcCPULoad_SetEngine({stopGraph, GetDeviceStartTime});
  setEditUnit(e.synthUnit);
}

void setupGraph(const ComponentDescription& description) {
  setupGraph(description, PatinaMIDIClient(), PatinaMIDIController());
}

AudioUnit getSynthUnit() { return E().synthUnit; }

// Also works with no device attached; it then only resets the fields. The graph stops first, so
// that Process no longer runs when its procedure and the converters are removed.
void uninitializeDevice() {
  Engine& e = E();
  if (e.playing) {
    // A failure to stop must not keep the rest of the detachment from running.
    try {
      stopGraph();
    } catch (...) {
    }
  }
  if (e.currentAudioDeviceID) {
    // An attachment that failed half-way has no listener yet but its IO procedure and running hardware:
    // both go in every case, or the next attachment to the device would find them still there.
    AudioDeviceRemovePropertyListener(e.currentAudioDeviceID, 0, false, kAudioPropertyWildcard, DeviceNotificationProc);
    if (e.procID) AudioDeviceDestroyIOProcID(e.currentAudioDeviceID, e.procID);
    if (e.hardwareStarted) AudioDeviceStop(e.currentAudioDeviceID, nullptr);
  }
  e.procID = nullptr;
  e.hardwareStarted = false;
  DisposeConverters();
  // Zero frames and an empty format match no real device, so the next attachment is seen as a
  // change and gets new buffers and converters.
  e.deviceBufferFrameSize = 0;
  e.currentFormat = {};
  e.currentAudioDeviceID = 0;
  e.midiDevice = 0;
}

void graphSetOutputDeviceToNone() { uninitializeDevice(); }

// Detaches the old device, then attaches the new one without starting playback. Failures are not
// thrown from the attachment: they end in an alert, the host's recovery, `cancelled` set and a
// false result.
bool graphSetOutputDeviceAndStream(AudioDeviceID device, bool anyRate, const AudioStreamBasicDescription& format,
                                   UInt32 frames, UInt32 firstOutputChannel, bool setClockSource, UInt32 clockSourceID,
                                   bool allowDeviceFrames, bool& cancelled) {
  Engine& e = E();
  uninitializeDevice();
  e.currentAudioDeviceID = device;
  e.midiDevice = device;
  e.currentFormat = {};
  e.deviceBufferFrameSize = 0;
  try {
    TMW_THROW_IF_OSERR(AudioDeviceCreateIOProcID(device, Process, nullptr, &e.procID));
    // Starts the hardware without an IO procedure, so the device runs while it is being set up but
    // Process is not called before startGraph.
    TMW_THROW_IF_OSERR(AudioDeviceStart(device, nullptr));
    e.hardwareStarted = true;
    try {
      SetDevicePhysicalFormat(device, anyRate, format);
    } catch (...) {
      // Replaces whatever was thrown by an exception whose text serves as the alert's key.
      throw PatinaException("Cannot set format to audio device.");
    }
    AudioValueRange range{};
    UInt32 current = 0;
    Device_GetBufferFrameSizeRangeInCurrentFormat(device, range, current);
    UInt32 rule = 0;
    if (AudioDeviceGetBufferFrameSizeRule(device, &rule) != noErr) rule = 0;
    // Three outcomes: a shared size is followed without trying to set one, an accepted size is
    // used, and a refused size either fails or, with allowDeviceFrames, gives way to the device's
    // current size. When the device's size is taken, the host's control is told.
    if ((rule & kAudioDeviceFramesShared) && allowDeviceFrames) {
      // A server's size is every program's on it: followed and shown unless the user asked for a size.
      if (e.host.setFrameSizeControl) e.host.setFrameSizeControl(device, format, current);
    } else if (AudioDeviceSetBufferFrameSize(device, frames) != noErr) {
      // The detail reads, for example, "300 frames refused ( 64 - 4096, powers of two )".
      if (!allowDeviceFrames)
        throw PatinaSetBufferSizeException(
            "Cannot set buffer size to audio device.",
            Decimal(frames) + " frames refused ( " + Decimal(range.minimum) + " - " + Decimal(range.maximum) +
                ((rule & kAudioDeviceFramesPowersOfTwo) ? ", powers of two" : "") + " )");
      TMW_THROW_IF_OSERR(AudioDeviceGetBufferFrameSize(device, &current));
      if (e.host.setFrameSizeControl) e.host.setFrameSizeControl(device, format, current);
    }
    // Added after the format and the buffer size are set, so there is no listener yet to report
    // the engine's own changes.
    TMW_THROW_IF_OSERR(AudioDeviceAddPropertyListener(device, 0, false, kAudioPropertyWildcard, DeviceNotificationProc,
                                                      nullptr));
    if (setClockSource) Device_SetClockSourceID(device, clockSourceID);
    e.firstChannel = firstOutputChannel;
    AudioStreamBasicDescription now{};
    UInt32 nowFrames = 0;
    // Reads back what the device really took, which can differ from the request. The stored values
    // were cleared above, so the buffers and converters are built here.
    if (CheckDeviceFormatChanged(now, nowFrames)) InitializeInternalData(now, nowFrames);
    cancelled = false;
    return true;
  } catch (const PatinaException& x) {
    Alert(x.GetLocalizeKey(), x.GetSecondMessage());
  } catch (...) {
    CFStringRef key = CFStringCreateWithCString(nullptr, "Cannot set settings to audio device.", kCFStringEncodingUTF8);
    Alert(key, "");
    CFRelease(key);
  }
  cancelled = true;
  // The host's callbacks may attach a device again and so come back into this function. The flag
  // limits that to one level, and what they throw is dropped so that the caller still gets false.
  if (!e.recovering) {
    e.recovering = true;
    try {
      if (e.host.recoverAfterCancel) e.host.recoverAfterCancel();
      if (e.host.setupPressed) e.host.setupPressed(false);
    } catch (...) {
    }
    e.recovering = false;
  }
  return false;
}

// Compares the physical format of the first output stream and the buffer size with the stored
// ones. Both arguments are filled even when the result is false; a device without an output stream
// throws.
bool CheckDeviceFormatChanged(AudioStreamBasicDescription& format, UInt32& frames) {
  Engine& e = E();
  const AudioStreamID stream = GetFirstStreamID(e.currentAudioDeviceID, false);
  TMW_THROW_IF_NOT(stream != 0);
  GetStreamPhysicalFormat(stream, format);
  TMW_THROW_IF_OSERR(AudioDeviceGetBufferFrameSize(e.currentAudioDeviceID, &frames));
  return !AudioStreamEquals(format, e.currentFormat) || frames != e.deviceBufferFrameSize;
}

// Rebuilds everything that depends on format or buffer size. Call it only with a device attached
// and the graph stopped: Process uses these buffers and converters without a lock, and the unit
// must be uninitialized.
void InitializeInternalData(const AudioStreamBasicDescription& format, UInt32 frames) {
  Engine& e = E();
  e.currentFormat = format;
  e.deviceBufferFrameSize = frames;
  DisposeConverters();

  std::vector<AudioStreamID> streams;
  TMW_THROW_IF_OSERR(AudioDeviceGetStreams(e.currentAudioDeviceID, false, &streams));
  std::vector<UInt32> counts;
  for (AudioStreamID s : streams) {
    AudioStreamBasicDescription f{};
    TMW_THROW_IF_OSERR(AudioStreamGetPhysicalFormat(s, &f));
    counts.push_back(f.channelsPerFrame);
  }
  ChannelPlacement& p = e.placement;
  Place(counts, e.firstChannel, p.firstBuffer, p.firstChannel);
  // The right channel is always the one after the left and may fall into the next stream: two mono
  // streams with first channel 0 give buffers 0 and 1, each with channel 0.
  Place(counts, e.firstChannel + 1, p.secondBuffer, p.secondChannel);

  for (auto& t : e.temp) t.assign(frames, 0.0f);
  e.tempListBytes.assign(AudioBufferListSize(2), 0);
  AudioBufferList* list = TempList();
  list->numberBuffers = 2;
  // One channel per buffer, with the size in bytes: 512 frames give 2048.
  for (int b = 0; b < 2; ++b) list->buffers[b] = {1, UInt32(frames * sizeof(float)), e.temp[b].data()};

  if (frames != e.unitMaxFrames) {
    TMW_THROW_IF_OSERR(AudioUnitSetProperty(e.synthUnit, kAUPropertyMaximumFramesPerSlice, kAUScopeGlobal, 0, &frames,
                                            sizeof frames));
    // Stored only after the unit has accepted the size, so a failed attempt is repeated next time.
    e.unitMaxFrames = frames;
  }
  // The unit renders at the device's sample rate. In a non-interleaved format the byte counts
  // describe one channel, hence 4 bytes per frame with 2 channels.
  const AudioStreamBasicDescription unitFormat{
      format.sampleRate, kAudioFormatLinearPCM,
      kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved, 4, 1, 4, 2, 32, 0};
  TMW_THROW_IF_OSERR(
      AudioUnitSetProperty(e.synthUnit, kAUPropertyStreamFormat, kAUScopeOutput, 0, &unitFormat, sizeof unitFormat));

  if (p.firstBuffer >= 0) {
    AudioStreamBasicDescription first{}, second{};
    // The virtual format describes the buffers the IO procedure gets; the physical one, read above
    // for the channel counts, describes the hardware side.
    TMW_THROW_IF_OSERR(AudioStreamGetVirtualFormat(streams[size_t(p.firstBuffer)], &first));
    e.interleaved = !(first.formatFlags & kAudioFormatFlagIsNonInterleaved);
    second = first;
    if (p.secondBuffer >= 0 && p.secondBuffer != p.firstBuffer)
      TMW_THROW_IF_OSERR(AudioStreamGetVirtualFormat(streams[size_t(p.secondBuffer)], &second));
    if (!e.interleaved) {
      // One buffer per stream, one channel each: the converter writes the whole list.
      AudioStreamBasicDescription to = first;
      to.channelsPerFrame = UInt32(streams.size());
      // Here a stream's index serves as the channel number in the map, because each stream is one
      // channel.
      e.converters[0] = MakeConverter(unitFormat, to, ChannelMap(to, p.firstBuffer, p.secondBuffer));
    } else if (p.secondBuffer == p.firstBuffer || p.secondBuffer < 0) {
      // One stream holds both channels, or the right one has no place; its -1 then leaves it out
      // of the map.
      e.converters[0] = MakeConverter(unitFormat, first, ChannelMap(first, p.firstChannel, p.secondChannel));
    } else {
      // Left and right lie in different streams: each converter fills one stream's buffer and maps
      // only its own channel.
      e.converters[0] = MakeConverter(unitFormat, first, ChannelMap(first, p.firstChannel, -1));
      try {
        e.converters[1] = MakeConverter(unitFormat, second, ChannelMap(second, -1, p.secondChannel));
      } catch (...) {
        // Removes the left converter too, so that no half-built pair stays behind.
        DisposeConverters();
        throw;
      }
    }
  }
  PatinaHostMIDIManager_SetSampleRateAndBufferFrameSize(format.sampleRate, frames);
  CalcCPULoad_SetSampleRateAndBufferFrameSize(format.sampleRate, frames);
}

// Does nothing when already playing and throws when no device is attached.
void startGraph() {
  Engine& e = E();
  if (e.playing) return;
  TMW_THROW_IF_NOT(e.currentAudioDeviceID != 0 && e.procID);
  TMW_THROW_IF_OSERR(AudioUnitInitialize(e.synthUnit));
  // The fade and timing fields are set before the device starts, since Process may run before
  // AudioDeviceStart returns.
  e.fadingK = 0.0f;
  // Gain change per cycle: the cycle's length divided by the fade's. 512 frames at 48000 Hz last
  // about 10667 microseconds, so the step is about 0.213 and the gains run 0, 0.213, 0.427, 0.64,
  // 0.853 and then 1.
  e.fadingStep = float((double(e.deviceBufferFrameSize) * 1e6 / e.currentFormat.sampleRate) / double(kFadeMicros));
  e.fadingToStart = true;
  e.fading = true;
  e.startTime = compat::NowMicros();
  e.rendered = 0;
  e.firstEntry = e.startTime.load();
  e.lastEntry = e.startTime.load();
  e.framesBetween = 0;
  OSStatus status = AudioDeviceStart(e.currentAudioDeviceID, e.procID);
  if (status != noErr) {
    // Takes back the initialization above, so a later start or format change finds the unit
    // uninitialized.
    AudioUnitUninitialize(e.synthUnit);
    throw TMWMacOSException(status, "AudioDeviceStart");
  }
  e.playing = true;
  CalcCPULoad_SetIsProcessing(true);
}

// Returns whether the graph was playing, which HandleDeviceFormatChanged uses to decide on a
// restart. Blocks the caller during the fade-out.
bool stopGraph() {
  Engine& e = E();
  if (!e.playing) return false;
  e.fadingToStart = false;
  e.fadingK = 1.0f;
  e.fading = true;
  // Process lowers the gain, so a device that runs no cycles would never bring it to 0; the
  // deadline ends the wait after 50 milliseconds.
  const uint64_t end = compat::NowMicros() + kFadeMicros;
  while (e.fadingK > 0.0f && compat::NowMicros() < end) compat::SleepMicros(100);
  // Stops this procedure only; the hardware start without a procedure is balanced in
  // uninitializeDevice. The unit is uninitialized afterwards, when the device no longer calls into
  // it.
  AudioDeviceStop(e.currentAudioDeviceID, e.procID);
  CalcCPULoad_SetIsProcessing(false);
  TMW_THROW_IF_OSERR(AudioUnitUninitialize(e.synthUnit));
  e.playing = false;
  return true;
}

bool isPlaying() { return E().playing; }

// A notice can arrive after the device is gone, or for a change already taken over; both cases
// return early without interrupting playback.
void HandleDeviceFormatChanged() {
  Engine& e = E();
  if (!e.currentAudioDeviceID) return;
  AudioStreamBasicDescription format{};
  UInt32 frames = 0;
  if (!CheckDeviceFormatChanged(format, frames)) return;
  const bool was = stopGraph();
  InitializeInternalData(format, frames);
  if (was) startGraph();
  // Demanded after the rebuild, so its handler finds the new values through getCurrentFormat and
  // getCurrentBufferFrameSize.
  DemandIdleTask(patina::kIdleTaskFormatChanged);
}

// Ends the users of the unit before the unit: first the device that renders it, then the MIDI
// manager that sends to it. Clearing the slice size makes a unit opened later get its own.
void finishAudio() {
  Engine& e = E();
  uninitializeDevice();
  PatinaHostMIDIManager_Finalize();
  if (e.synthUnit) CloseComponent(e.synthUnit);
  e.synthUnit = nullptr;
  e.systhRenderProc = nullptr;
  e.midiUnit.unit = nullptr;
  e.unitMaxFrames = 0;
}

AudioDeviceID getCurrentAudioDeviceID() { return E().currentAudioDeviceID; }
AudioStreamBasicDescription getCurrentFormat() { return E().currentFormat; }
UInt32 getCurrentBufferFrameSize() { return E().deviceBufferFrameSize; }
uint64_t GetDeviceStartTime() { return E().startTime; }
// Frames divided by seconds gives the measured sample rate. Both are 0 until a cycle has run past
// the first quarter second, so check before dividing.
void GetRenderedFrames(uint64_t& frames, double& seconds) {
  frames = E().framesBetween;
  seconds = double(E().lastEntry - E().firstEntry) / 1e6;
}
UInt32 getFirstOutputChannel() { return E().firstChannel; }
ChannelPlacement getChannelPlacement() { return E().placement; }
// 0 when the first channel has no place on the device, 2 when left and right need separate
// interleaved streams, otherwise 1.
int getConverterCount() { return int(E().converters[0] != nullptr) + int(E().converters[1] != nullptr); }
float getFadingGain() { return E().fadingK; }
float getFadingStep() { return E().fadingStep; }
