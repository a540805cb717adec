/*
 * Keeps the settings of one audio device and calls its IO procedures, on a clock thread of its own
 * where the device is clocked. Setters check a request against spec_, store it and then post a
 * notice. Start marks a procedure as started and brings up the hardware; ClockLoop then runs a
 * cycle for each buffer of frames, which sizes the output buffers and passes them to the started
 * procedures. lock_ guards spec_, ioLock_ the procedures and buffers, clockLock_ the clock's
 * flags. Where both are needed, ioLock_ is taken before lock_; the opposite order could deadlock
 * with a running cycle.
 */
#include "compat/audio/AudioDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "compat/Clock.h"
#include "compat/Thread.h"

namespace compat::audio {

namespace {

// Sample rates must be exactly equal too; SetStreamFormat evens them out first where a listed
// format takes any rate.
bool SameFormat(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
  return a.sampleRate == b.sampleRate && a.formatID == b.formatID && a.formatFlags == b.formatFlags &&
         a.bytesPerPacket == b.bytesPerPacket && a.framesPerPacket == b.framesPerPacket &&
         a.bytesPerFrame == b.bytesPerFrame && a.channelsPerFrame == b.channelsPerFrame &&
         a.bitsPerChannel == b.bitsPerChannel;
}

void FillUnsetFormats(std::vector<StreamSpec>& streams) {
  for (StreamSpec& s : streams)
    if (s.current.formatID == 0 && !s.formats.empty()) s.current = s.formats.front();
}

}  // namespace

Device::Device(DeviceSpec spec) : spec_(std::move(spec)) {
  // Done before the loop below, because a format taken from the front of the list may itself have
  // rate 0.
  FillUnsetFormats(spec_.outputs);
  FillUnsetFormats(spec_.inputs);
  // A stream of "any rate" runs at the device's nominal rate.
  for (StreamSpec& s : spec_.outputs)
    if (s.current.sampleRate == 0) s.current.sampleRate = spec_.rate;
}

// A std::thread destroyed while joinable ends the program, so the clock is stopped and joined
// first.
Device::~Device() {
  Shutdown();
}

// No lock is taken, and both the cycles and the notices use id_: call this before the device is
// started or shared.
void Device::Attach(AudioDeviceID id, std::vector<AudioStreamID> outputs, std::vector<AudioStreamID> inputs) {
  id_ = id;
  outputIds_ = std::move(outputs);
  inputIds_ = std::move(inputs);
}

bool Device::FindStream(AudioStreamID stream, bool* input, size_t* index) const {
  for (bool side : {false, true}) {
    const auto& ids = Streams(side);
    auto it = std::find(ids.begin(), ids.end(), stream);
    if (it != ids.end()) {
      *input = side;
      *index = size_t(it - ids.begin());
      return true;
    }
  }
  return false;
}

OSStatus Device::Name(std::string* name) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (!spec_.nameReadable) return kAudioHardwareUnspecifiedError;
  *name = spec_.name;
  return noErr;
}

Float64 Device::Rate() const {
  std::lock_guard<std::mutex> guard(lock_);
  return spec_.rate;
}

OSStatus Device::SetRate(Float64 rate) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    const bool offered = std::any_of(spec_.rates.begin(), spec_.rates.end(), [rate](const AudioValueRange& r) {
      return rate >= r.minimum && rate <= r.maximum;
    });
    // A single rate is a range whose ends are equal. The test comes before the comparison with the
    // current rate, so even that one is refused when no range holds it.
    if (!offered) return kAudioDeviceUnsupportedFormatError;
    if (rate == spec_.rate) return noErr;
    spec_.rate = rate;
    for (StreamSpec& s : spec_.outputs) s.current.sampleRate = rate;
  }
  // Posted once lock_ is released: it is not recursive, and a reaction on this thread that asked
  // for the rate would hang. A running clock picks up the new rate at its next pass.
  Notify(kAudioDevicePropertyNominalSampleRate);
  return noErr;
}

std::vector<AudioValueRange> Device::Rates() const {
  std::lock_guard<std::mutex> guard(lock_);
  return spec_.rates;
}

UInt32 Device::Frames() const {
  std::lock_guard<std::mutex> guard(lock_);
  return spec_.frames;
}

OSStatus Device::SetFrames(UInt32 frames) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    // The power-of-two test clears the lowest set bit: 512 & 511 is 0 and passes, 480 & 479 is 448
    // and is refused.
    if (frames < spec_.frameRange.minimum || frames > spec_.frameRange.maximum ||
        (spec_.framesPowersOfTwo && (frames & (frames - 1))) ||
        std::count(spec_.refusedFrames.begin(), spec_.refusedFrames.end(), frames))
      return kAudioHardwareIllegalOperationError;
    if (frames == spec_.frames) return noErr;
  }
  // lock_ has to be free here, since ChangeFrames takes ioLock_ first and then lock_ again.
  ChangeFrames(frames);
  return noErr;
}

// Sets the count without SetFrames' checks. From another thread it waits for the running cycle;
// from inside an IO procedure it goes straight through, as ioLock_ is recursive.
void Device::ChangeFrames(UInt32 frames) {
  {
    // The cycle reads the count under the IO lock, so a running cycle keeps its own.
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    std::lock_guard<std::mutex> guard(lock_);
    spec_.frames = frames;
  }
  Notify(kAudioDevicePropertyBufferFrameSize);
}

AudioValueRange Device::FrameRange() const {
  std::lock_guard<std::mutex> guard(lock_);
  return spec_.frameRange;
}

UInt32 Device::FrameRule() const {
  std::lock_guard<std::mutex> guard(lock_);
  return (spec_.framesPowersOfTwo ? kAudioDeviceFramesPowersOfTwo : 0u) | (spec_.framesShared ? kAudioDeviceFramesShared : 0u);
}

OSStatus Device::ClockSources(std::vector<UInt32>* ids, Boolean* settable) const {
  std::lock_guard<std::mutex> guard(lock_);
  // A device without clock sources answers as if it had no such property, and the results are left
  // untouched.
  if (spec_.clockSources.empty()) return kAudioHardwareUnknownPropertyError;
  ids->clear();
  for (const auto& source : spec_.clockSources) ids->push_back(source.first);
  *settable = spec_.clockSettable;
  return noErr;
}

OSStatus Device::ClockSource(UInt32* id) const {
  std::lock_guard<std::mutex> guard(lock_);
  if (spec_.clockSources.empty()) return kAudioHardwareUnknownPropertyError;
  *id = spec_.clockSource;
  return noErr;
}

OSStatus Device::SetClockSource(UInt32 id) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (spec_.clockSources.empty()) return kAudioHardwareUnknownPropertyError;
    if (!spec_.clockSettable) return kAudioHardwareIllegalOperationError;
    auto it = std::find_if(spec_.clockSources.begin(), spec_.clockSources.end(),
                           [id](const auto& s) { return s.first == id; });
    if (it == spec_.clockSources.end()) return kAudioHardwareIllegalOperationError;
    if (spec_.clockSource == id) return noErr;
  }
  ChangeClockSource(id);
  return noErr;
}

// Neither checks the id nor compares it with the current one: the notice goes out even when
// nothing changed.
void Device::ChangeClockSource(UInt32 id) {
  {
    std::lock_guard<std::mutex> guard(lock_);
    spec_.clockSource = id;
  }
  Notify(kAudioDevicePropertyClockSource);
}

OSStatus Device::ClockSourceName(UInt32 id, std::string* name) const {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& source : spec_.clockSources)
    if (source.first == id) {
      *name = source.second;
      return noErr;
    }
  return kAudioHardwareIllegalOperationError;
}

OSStatus Device::StreamFormat(bool input, size_t index, AudioStreamBasicDescription* format) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto& streams = input ? spec_.inputs : spec_.outputs;
  if (index >= streams.size()) return kAudioHardwareBadStreamError;
  *format = streams[index].current;
  return noErr;
}

OSStatus Device::SetStreamFormat(bool input, size_t index, const AudioStreamBasicDescription& format) {
  bool notify = false;
  {
    // Holding the IO lock keeps the format from changing between the sizing of the buffers and the
    // procedures that fill them.
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    std::lock_guard<std::mutex> guard(lock_);
    auto& streams = input ? spec_.inputs : spec_.outputs;
    if (index >= streams.size()) return kAudioHardwareBadStreamError;
    StreamSpec& stream = streams[index];
    // A format of rate 0 in the list takes any of the device's rates.
    const auto matches = [&](const AudioStreamBasicDescription& f) {
      AudioStreamBasicDescription probe = format;
      if (f.sampleRate == 0) probe.sampleRate = 0;
      return SameFormat(f, probe);
    };
    if (std::none_of(stream.formats.begin(), stream.formats.end(), matches)) return kAudioDeviceUnsupportedFormatError;
    AudioStreamBasicDescription next = format;
    // A request of rate 0 can only have matched a listed format of rate 0; it is stored with the
    // device's rate.
    if (next.sampleRate == 0) next.sampleRate = spec_.rate;
    if (SameFormat(next, stream.current)) return noErr;
    stream.current = next;
    notify = spec_.notifiesFormat;
  }
  if (notify) {
    Notify(kAudioStreamPropertyPhysicalFormat);
    Notify(kAudioDevicePropertyStreamFormat);
  }
  return noErr;
}

OSStatus Device::StreamFormats(bool input, size_t index, std::vector<AudioStreamBasicDescription>* formats) const {
  std::lock_guard<std::mutex> guard(lock_);
  const auto& streams = input ? spec_.inputs : spec_.outputs;
  if (index >= streams.size()) return kAudioHardwareBadStreamError;
  *formats = streams[index].formats;
  return noErr;
}

// ---- IO procedures ------------------------------------------------------------------------------------------------

OSStatus Device::AddIOProc(AudioDeviceIOProc proc, void* clientData) {
  if (!proc) return paramErr;
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  // The function alone identifies an entry, so adding it again is refused even with other client
  // data.
  for (const Proc& p : procs_)
    if (p.proc == proc) return kAudioHardwareIllegalOperationError;
  procs_.push_back({proc, clientData, false});
  return noErr;
}

OSStatus Device::RemoveIOProc(AudioDeviceIOProc proc) {
  {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    auto it = std::find_if(procs_.begin(), procs_.end(), [proc](const Proc& p) { return p.proc == proc; });
    if (it == procs_.end()) return kAudioHardwareIllegalOperationError;
    procs_.erase(it);
  }
  // Outside the block above, because this may join the clock thread, whose cycle needs ioLock_:
  // holding it here would deadlock.
  UpdateRunning();
  return noErr;
}

// A null `proc` keeps the hardware running with no procedure of its own. The started flag is set
// before the hardware, so the first cycle already finds it; when the hardware fails to start, the
// flag is taken back.
OSStatus Device::Start(AudioDeviceIOProc proc) {
  {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    if (!proc) {
      hardwareStarted_ = true;
    } else {
      auto it = std::find_if(procs_.begin(), procs_.end(), [proc](const Proc& p) { return p.proc == proc; });
      if (it == procs_.end()) return kAudioHardwareIllegalOperationError;
      it->started = true;
    }
  }
  if (running_) return noErr;
  const OSStatus status = StartHardware();
  if (status != noErr) {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    if (!proc) hardwareStarted_ = false;
    for (Proc& p : procs_)
      if (p.proc == proc) p.started = false;
    return status;
  }
  running_ = true;
  return noErr;
}

OSStatus Device::Stop(AudioDeviceIOProc proc) {
  {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    if (!proc) {
      hardwareStarted_ = false;
    } else {
      auto it = std::find_if(procs_.begin(), procs_.end(), [proc](const Proc& p) { return p.proc == proc; });
      if (it == procs_.end()) return kAudioHardwareIllegalOperationError;
      it->started = false;
    }
  }
  UpdateRunning();
  return noErr;
}

// Stops the hardware once no procedure is started and no null Start is in force. After
// Start(nullptr) and Start(A), Stop(A) alone leaves it running.
void Device::UpdateRunning() {
  bool wanted = false;
  {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    wanted = hardwareStarted_ || std::any_of(procs_.begin(), procs_.end(), [](const Proc& p) { return p.started; });
  }
  if (!wanted && running_) {
    StopHardware();
    running_ = false;
  }
}

void Device::Shutdown() {
  {
    std::lock_guard<std::recursive_mutex> io(ioLock_);
    // Emptied before the hardware stops, so a cycle still to come calls nobody. A second Shutdown
    // finds running_ false and has nothing to stop.
    procs_.clear();
    hardwareStarted_ = false;
  }
  if (running_) {
    StopHardware();
    running_ = false;
  }
}

OSStatus Device::StartHardware() {
  bool clocked;
  {
    std::lock_guard<std::mutex> guard(lock_);
    clocked = spec_.clocked;
  }
  // Without a clock there is no thread, and cycles come from whoever calls RunCycle or
  // RunCycleInto.
  if (!clocked) return noErr;
  {
    std::lock_guard<std::mutex> guard(clockLock_);
    // Still true from an earlier stop; left so, the new thread would return on its first pass.
    clockStop_ = false;
  }
  clock_ = std::thread([this] { ClockLoop(); });
  return noErr;
}

void Device::StopHardware() {
  if (!clock_.joinable()) return;
  {
    std::lock_guard<std::mutex> guard(clockLock_);
    // Set under the lock, so that the change cannot fall between the clock's test of the flag and
    // its sleep, where the wake-up would be lost.
    clockStop_ = true;
  }
  clockWake_.notify_all();
  clock_.join();
}

void Device::Wake() {
  {
    std::lock_guard<std::mutex> guard(clockLock_);
    // The flag stays set until a wait consumes it, so a wake that comes during a cycle ends the
    // next sleep at once.
    clockWoken_ = true;
  }
  clockWake_.notify_all();
}

// Cycles keep to absolute times from the start, so late wake-ups catch up and the long-run rate is the
// nominal one. A batching clock runs every cycle due when it wakes, then sleeps a batch; woken, it runs
// what is due at once and the next cycle on its own time.
void Device::ClockLoop() {
  NameThisThread("zemra-audio-clk");
  uint64_t anchorMicros = compat::NowMicros();
  double anchorSample = 0, sample = 0;
  Float64 rate = Rate();
  uint64_t batch;
  {
    std::lock_guard<std::mutex> guard(lock_);
    batch = spec_.batchMicros;
  }
  bool prompt = false;  // woken: the next cycle runs on its own time, not after a batch
  for (;;) {
    const Float64 now = Rate();
    // Moves the anchor to the present position, so that only later samples count at the new rate.
    // After 44100 samples at 44100 Hz it moves on by 1000000 microseconds; without this, a change
    // to 48000 Hz would put the same position at 918750.
    if (now != rate) {
      anchorMicros += uint64_t((sample - anchorSample) * 1e6 / rate);
      anchorSample = sample;
      rate = now;
    }
    // Computed from the anchor each time, so rounding does not add up: at 48000 Hz, cycles of 512
    // frames fall due at 0, 10666 and 21333 microseconds.
    const uint64_t due = anchorMicros + uint64_t((sample - anchorSample) * 1e6 / rate);
    const uint64_t current = compat::NowMicros();
    {
      std::unique_lock<std::mutex> guard(clockLock_);
      if (due > current) {
        // With a batch of 10000 microseconds and a cycle due in 2000, the sleep lasts 10000, or
        // 2000 after a wake. The wait returns true when woken and false when time runs out, so the
        // prompt mode ends with the first sleep that is not cut short.
        const uint64_t until = batch && !prompt ? std::max(due, current + batch) : due;
        prompt = clockWake_.wait_for(guard, std::chrono::microseconds(compat::RealMicros(until - current)),
                                     [this] { return clockStop_ || clockWoken_; });
        clockWoken_ = false;
      }
      // Tested on passes that did not sleep too, so a thread busy catching up can still be
      // stopped.
      if (clockStop_) return;
      // `current` dates from before the sleep, so each pass that slept starts over and reads the
      // rate and the clock again.
      if (due > current) continue;
    }
    AudioTimeStamp time{};
    time.sampleTime = sample;
    // The time the cycle was due, not the time the thread woke, in nanoseconds: procedures see an
    // even clock even when the thread runs late.
    time.hostTime = due * 1000;
    time.rateScalar = 1.0;
    time.flags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
    // Read before the cycle, so a count that an IO procedure sets during it applies from the next
    // one. The position moves on even when no procedure is started.
    const UInt32 frames = Frames();
    RunCycle(time);
    sample += frames;
  }
}

// An interleaved stream gets one buffer, a split one a buffer per channel. 512 frames of
// interleaved 16-bit stereo, 4 bytes a frame, take one buffer of 2048 bytes. The caller holds
// ioLock_.
void Device::SizeBuffers(UInt32 frames) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t count = 0;
  for (const StreamSpec& s : spec_.outputs)
    count += (s.current.formatFlags & kAudioFormatFlagIsNonInterleaved) ? s.current.channelsPerFrame : 1;
  listBytes_.assign(AudioBufferListSize(count), 0);
  data_.resize(count);
  auto* list = reinterpret_cast<AudioBufferList*>(listBytes_.data());
  list->numberBuffers = UInt32(count);
  size_t b = 0;
  for (const StreamSpec& s : spec_.outputs) {
    const bool split = s.current.formatFlags & kAudioFormatFlagIsNonInterleaved;
    const UInt32 buffers = split ? s.current.channelsPerFrame : 1;
    for (UInt32 i = 0; i < buffers; ++i, ++b) {
      // Zeroed for each cycle, so what no procedure writes is zero bytes rather than the last
      // cycle's sound.
      data_[b].assign(size_t(frames) * s.current.bytesPerFrame, 0);
      list->buffers[b] = {split ? 1 : s.current.channelsPerFrame, UInt32(data_[b].size()), data_[b].data()};
    }
  }
}

bool Device::RunCycle(const AudioTimeStamp& time) {
  std::lock_guard<std::recursive_mutex> io(ioLock_);
  if (std::none_of(procs_.begin(), procs_.end(), [](const Proc& p) { return p.started; })) return false;
  SizeBuffers(Frames());
  RunProcs(reinterpret_cast<AudioBufferList*>(listBytes_.data()), time);
  return true;
}

bool Device::RunCycleInto(AudioBufferList* out, const AudioTimeStamp& time) {
  // Never waits for the lock: when another thread holds it, the result is false and `out` is
  // untouched, as when no procedure is started. The caller then has to fill its buffers itself.
  std::unique_lock<std::recursive_mutex> io(ioLock_, std::try_to_lock);
  if (!io.owns_lock()) return false;
  if (std::none_of(procs_.begin(), procs_.end(), [](const Proc& p) { return p.started; })) return false;
  RunProcs(out, time);
  return true;
}

// The procedures share `out`, each finding what those added before it left there. They get no
// input, and the same time stamp as both the present and the output time. The caller holds
// ioLock_.
void Device::RunProcs(AudioBufferList* out, const AudioTimeStamp& time) {
  for (const Proc& p : procs_)
    if (p.started) p.proc(id_, &time, nullptr, nullptr, out, &time, p.clientData);
}

// Copies what the last RunCycle left; RunCycleInto writes to its caller's buffers and does not
// show here. The bytes are taken as floats without conversion, so the values make sense only for a
// float format.
std::vector<float> Device::LastOutput(size_t buffer) const {
  std::lock_guard<std::recursive_mutex> io(const_cast<std::recursive_mutex&>(ioLock_));
  if (buffer >= data_.size()) return {};
  std::vector<float> samples(data_[buffer].size() / sizeof(float));
  std::memcpy(samples.data(), data_[buffer].data(), samples.size() * sizeof(float));
  return samples;
}

void Device::Notify(AudioPropertyID property) const {
  PostNotice(id_, property);
}

}  // namespace compat::audio
