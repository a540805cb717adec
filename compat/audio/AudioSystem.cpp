// The audio system: the device list, ids, the calls of AudioHardware.h and the notification thread.
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "compat/Clock.h"
#include "compat/Lasting.h"
#include "compat/Thread.h"
#include "compat/audio/FakeAudio.h"

namespace compat::audio {

namespace {

// One registration for system-wide notices, the ones posted with device 0. The list of these is
// guarded by System::deliver.
struct HardwareListener {
  AudioPropertyID property;
  AudioHardwarePropertyListenerProc proc;
  void* clientData;
};
// A registration names its device by id and holds no reference to it, so it outlives the device
// and stays in the list until it is removed. Ids are handed out by a counter that is not reset, so
// an old entry does not start matching a later device.
struct DeviceListener {
  AudioDeviceID device;
  AudioPropertyID property;
  AudioDevicePropertyListenerProc proc;
  void* clientData;
};
// A queued change names only what changed, not the new value; a listener that wants the value
// reads it back through the device calls.
struct Notice {
  AudioDeviceID device;
  AudioPropertyID property;
};

// Three locks split this state: `lock` for the device list and ids, `deliver` for the listeners,
// and the queue's own lock for everything from `queueLock` down. A change is queued by PostNotice,
// taken out by NoticeLoop and handed to the listeners by Deliver. Listeners run with `deliver`
// held and may look devices up, which takes `lock`, so `deliver` must not be acquired while `lock`
// is held.
struct System {
  std::mutex lock;  // devices and ids
  std::vector<std::shared_ptr<Device>> devices;
  bool populated = false;
  bool listReadable = true;
  // Devices and streams draw from this one counter, so an id is never both. It starts above 0,
  // which stands for the system itself in notices and for an unknown object.
  AudioObjectID nextId = 0x100;

  // Held while listeners run and while they are added or removed, so removal waits for a running call.
  std::recursive_mutex deliver;
  std::vector<HardwareListener> hardwareListeners;
  std::vector<DeviceListener> deviceListeners;

  std::mutex queueLock;
  std::condition_variable queueWake, queueIdle;
  std::deque<Notice> queue;
  // True while a notice that has already left the queue is being delivered; an empty queue alone
  // does not mean that the listeners are done.
  bool delivering = false;
  bool stopNotices = false;
  std::thread noticeThread;
  std::thread::id threadId;
};

// Lives for the whole process: the notification thread and device threads may outlast static destruction.
System& TheSystem() {
  static System* system = compat::Lasting(new System);
  return *system;
}

// The caller holds s.lock. Ids go to the device first, then its outputs, then its inputs: on a
// fresh system a device with two outputs and one input becomes 0x100 with outputs 0x101 and 0x102
// and input 0x103, and the next device gets 0x104.
void AddLocked(System& s, std::shared_ptr<Device> device) {
  const AudioDeviceID id = s.nextId++;
  std::vector<AudioStreamID> outputs, inputs;
  AudioStreamBasicDescription probe;
  // The streams are counted by asking for formats until an index fails, so StreamFormat has to
  // report an error for the first index past the end.
  for (size_t i = 0; device->StreamFormat(false, i, &probe) == noErr; ++i) outputs.push_back(s.nextId++);
  for (size_t i = 0; device->StreamFormat(true, i, &probe) == noErr; ++i) inputs.push_back(s.nextId++);
  // The ids are attached before the device enters the list, because lookups compare them as soon
  // as s.lock is free.
  device->Attach(id, std::move(outputs), std::move(inputs));
  s.devices.push_back(std::move(device));
}

// Opens the real devices on first use. The caller holds s.lock, which is not recursive, so nothing
// called from here may look a device up. The JACK device, when there is one, comes before the null
// device in the list.
void PopulateLocked(System& s) {
  if (s.populated) return;
  s.populated = true;
  if (std::unique_ptr<Device> jack = OpenJackDevice()) AddLocked(s, std::move(jack));
  AddLocked(s, std::make_shared<Device>(NullDeviceSpec()));
}

// Returns a shared reference, so the device stays alive for the caller even if another thread
// takes it off the list in the meantime.
std::shared_ptr<Device> FindDevice(AudioDeviceID id) {
  System& s = TheSystem();
  std::lock_guard<std::mutex> guard(s.lock);
  PopulateLocked(s);
  for (const auto& d : s.devices)
    if (d->Id() == id) return d;
  return nullptr;
}

// Asks each device in turn; the one that owns the stream also fills in the side and the position
// that the per-stream calls need.
std::shared_ptr<Device> FindStream(AudioStreamID stream, bool* input, size_t* index) {
  System& s = TheSystem();
  std::lock_guard<std::mutex> guard(s.lock);
  PopulateLocked(s);
  for (const auto& d : s.devices)
    if (d->FindStream(stream, input, index)) return d;
  return nullptr;
}

// Runs the matching listeners on the calling thread and ignores what they return.
void Deliver(System& s, const Notice& n) {
  std::lock_guard<std::recursive_mutex> guard(s.deliver);
  if (n.device == 0) {
    // A listener may add or remove listeners, since the lock is recursive, and that would
    // invalidate iterators into the live list. Walking a copy avoids this; such changes take
    // effect with the next notice.
    const auto listeners = s.hardwareListeners;
    for (const auto& l : listeners)
      if (l.property == kAudioPropertyWildcard || l.property == n.property) l.proc(n.property, l.clientData);
    return;
  }
  const auto listeners = s.deviceListeners;
  for (const auto& l : listeners)
    if (l.device == n.device && (l.property == kAudioPropertyWildcard || l.property == n.property))
      l.proc(n.device, 0, false, n.property, l.clientData);
}

void NoticeLoop() {
  NameThisThread("zemra-audio-ntf");
  System& s = TheSystem();
  std::unique_lock<std::mutex> guard(s.queueLock);
  for (;;) {
    s.queueWake.wait(guard, [&] { return !s.queue.empty() || s.stopNotices; });
    // Stopping wins over notices still in the queue; EndAudioSystem clears those.
    if (s.stopNotices) return;
    const Notice n = s.queue.front();
    s.queue.pop_front();
    s.delivering = true;
    // The queue is unlocked during delivery so that listeners and other threads can post further
    // notices without blocking on this one.
    guard.unlock();
    Deliver(s, n);
    guard.lock();
    s.delivering = false;
    // With more notices waiting, the flush condition cannot hold yet, so waiters are woken only
    // when the queue has run empty.
    if (s.queue.empty()) s.queueIdle.notify_all();
  }
}

// Swaps the whole device list. `populated` decides what the next lookup does: true leaves the list
// as given, false has PopulateLocked add the system's devices to it.
void ReplaceDevices(std::vector<std::shared_ptr<Device>> keep, bool populated) {
  System& s = TheSystem();
  std::vector<std::shared_ptr<Device>> gone;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    gone.swap(s.devices);
    s.devices = std::move(keep);
    s.populated = populated;
  }
  // Shut down outside s.lock, so that an IO procedure still running can call into the system while
  // its device stops.
  for (const auto& d : gone) d->Shutdown();
  PostNotice(0, kAudioHardwarePropertyDevices);
}

// The reference held here keeps the device alive until `call` returns. An unknown id gives
// kAudioHardwareBadDeviceError without running `call`.
OSStatus WithDevice(AudioDeviceID id, const std::function<OSStatus(Device&)>& call) {
  std::shared_ptr<Device> d = FindDevice(id);
  return d ? call(*d) : kAudioHardwareBadDeviceError;
}

// A value of the device that cannot fail once the device is there.
template <class T, class F>
OSStatus ReadDevice(AudioDeviceID id, T* out, F value) {
  // With an unknown device `*out` is left as it was.
  return WithDevice(id, [&](Device& d) {
    *out = value(d);
    return noErr;
  });
}

OSStatus WithStream(AudioStreamID stream, const std::function<OSStatus(Device&, bool input, size_t index)>& call) {
  bool input = false;
  size_t index = 0;
  std::shared_ptr<Device> d = FindStream(stream, &input, &index);
  return d ? call(*d, input, index) : kAudioHardwareBadStreamError;
}

}  // namespace

void PostNotice(AudioDeviceID device, AudioPropertyID property) {
  System& s = TheSystem();
  std::lock_guard<std::mutex> guard(s.queueLock);
  // The thread starts with the first notice, and again with the first one after EndAudioSystem has
  // moved the old thread out. The new thread waits for queueLock, so it sees the id and the notice
  // stored below.
  if (!s.noticeThread.joinable()) {
    s.noticeThread = std::thread(NoticeLoop);
    s.threadId = s.noticeThread.get_id();
  }
  s.queue.push_back({device, property});
  s.queueWake.notify_one();
}

// Waits until every queued notice has been delivered, including those that listeners post
// meanwhile.
void FlushAudioNotices() {
  System& s = TheSystem();
  std::unique_lock<std::mutex> guard(s.queueLock);
  // On the notification thread the wait could not end: `delivering` is cleared only after the
  // listener making this call returns.
  if (std::this_thread::get_id() == s.threadId) return;
  s.queueIdle.wait(guard, [&] { return s.queue.empty() && !s.delivering; });
}

// Devices stop first, then the notification thread. It must not be called from a listener, because
// the thread would then join itself. Registered listeners are kept, but the devices found
// afterwards get new ids.
void EndAudioSystem() {
  System& s = TheSystem();
  std::vector<std::shared_ptr<Device>> gone;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    gone.swap(s.devices);
    s.populated = false;
  }
  for (const auto& d : gone) d->Shutdown();
  gone.clear();
  std::thread notices;
  {
    std::lock_guard<std::mutex> guard(s.queueLock);
    s.stopNotices = true;
    // Moved out so that the join can happen without queueLock, which the loop needs to wake up and
    // see the stop flag.
    notices = std::move(s.noticeThread);
  }
  s.queueWake.notify_all();
  if (notices.joinable()) notices.join();
  std::lock_guard<std::mutex> guard(s.queueLock);
  // Reset so that a thread started by a later notice does not quit at once.
  s.stopNotices = false;
  s.queue.clear();
  s.threadId = std::thread::id();
  // Dropping the queue also makes it idle, and the loop that would normally say so has ended; a
  // waiting FlushAudioNotices is released here.
  s.queueIdle.notify_all();
}

// Marks the empty list as populated, so lookups do not bring the JACK or null device back and a
// test sees only the fakes it adds.
void ClearDevicesForTest() {
  ReplaceDevices({}, true);
}
// Leaves the list unpopulated; the system devices are opened again by the next lookup, not here.
void RestoreSystemDevices() {
  ReplaceDevices({}, false);
}

AudioDeviceID AddFakeDevice(const DeviceSpec& spec) {
  System& s = TheSystem();
  AudioDeviceID id;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    // Populating first puts the system's devices ahead of the fake one, and the new device is then
    // the last entry.
    PopulateLocked(s);
    AddLocked(s, std::make_shared<Device>(spec));
    id = s.devices.back()->Id();
  }
  PostNotice(0, kAudioHardwarePropertyDevices);
  return id;
}

void RemoveFakeDevice(AudioDeviceID device) {
  System& s = TheSystem();
  std::shared_ptr<Device> gone;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = std::find_if(s.devices.begin(), s.devices.end(), [device](const auto& d) { return d->Id() == device; });
    // An unknown id changes nothing and posts nothing.
    if (it == s.devices.end()) return;
    gone = *it;
    s.devices.erase(it);
  }
  gone->Shutdown();
  // Delivery matches listeners by id alone, so this device's listeners still hear the notice
  // although the id can no longer be looked up.
  PostNotice(device, kAudioDevicePropertyDeviceIsAlive);
  PostNotice(0, kAudioHardwarePropertyDevices);
}

// Affects only AudioHardwareGetDevices; calls that already have a device or stream id keep
// working.
void SetDeviceListReadable(bool readable) {
  System& s = TheSystem();
  std::lock_guard<std::mutex> guard(s.lock);
  s.listReadable = readable;
}

// Runs the cycles on the calling thread, each stamped with the host time at its own start. Returns
// false when the device is unknown or not running, or at the first cycle that runs nothing.
bool PumpDevice(AudioDeviceID device, int cycles) {
  std::shared_ptr<Device> d = FindDevice(device);
  if (!d || !d->HardwareRunning()) return false;
  for (int i = 0; i < cycles; ++i) {
    AudioTimeStamp time{};
    time.hostTime = AudioGetCurrentHostTime();
    time.rateScalar = 1.0;
    time.flags = kAudioTimeStampHostTimeValid;
    if (!d->RunCycle(time)) return false;
  }
  return true;
}

std::vector<float> LastDeviceOutput(AudioDeviceID device, size_t buffer) {
  std::shared_ptr<Device> d = FindDevice(device);
  return d ? d->LastOutput(buffer) : std::vector<float>{};
}

void ChangeDeviceFrames(AudioDeviceID device, UInt32 frames) {
  if (std::shared_ptr<Device> d = FindDevice(device)) d->ChangeFrames(frames);
}

void ChangeDeviceClockSource(AudioDeviceID device, UInt32 source) {
  if (std::shared_ptr<Device> d = FindDevice(device)) d->ChangeClockSource(source);
}

}  // namespace compat::audio

using compat::audio::Device;
using compat::audio::ReadDevice;
using compat::audio::WithDevice;
using compat::audio::WithStream;

// Host time is already in nanoseconds, so the conversion below is the identity and the frequency
// is 1e9 ticks per second: 2,500,000 ticks are 2.5 ms.
UInt64 AudioGetCurrentHostTime() {
  return compat::HostTimeNanos();
}
UInt64 AudioConvertHostTimeToNanos(UInt64 hostTime) {
  return hostTime;
}
Float64 AudioGetHostClockFrequency() {
  return 1e9;
}

OSStatus AudioHardwareGetDevices(std::vector<AudioDeviceID>* devices) {
  auto& s = compat::audio::TheSystem();
  std::lock_guard<std::mutex> guard(s.lock);
  // Checked before populating, so an unreadable list opens no devices and leaves the caller's
  // vector untouched.
  if (!s.listReadable) return kAudioHardwareUnspecifiedError;
  compat::audio::PopulateLocked(s);
  devices->clear();
  for (const auto& d : s.devices) devices->push_back(d->Id());
  return noErr;
}

OSStatus AudioHardwareAddPropertyListener(AudioPropertyID property, AudioHardwarePropertyListenerProc proc,
                                          void* clientData) {
  // Deliver calls the procedure without a check, so a null one is refused here.
  if (!proc) return paramErr;
  auto& s = compat::audio::TheSystem();
  std::lock_guard<std::recursive_mutex> guard(s.deliver);
  // Duplicates are not filtered: a listener added twice is called twice per notice and needs two
  // removals.
  s.hardwareListeners.push_back({property, proc, clientData});
  return noErr;
}

OSStatus AudioHardwareRemovePropertyListener(AudioPropertyID property, AudioHardwarePropertyListenerProc proc) {
  auto& s = compat::audio::TheSystem();
  std::lock_guard<std::recursive_mutex> guard(s.deliver);
  auto& list = s.hardwareListeners;
  // Client data is not compared, so among entries with the same property and procedure the oldest
  // goes. The property must be the one registered: a wildcard entry is not removed by naming a
  // single property.
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& l) { return l.property == property && l.proc == proc; });
  if (it == list.end()) return kAudioHardwareIllegalOperationError;
  list.erase(it);
  return noErr;
}

OSStatus AudioDeviceGetName(AudioDeviceID device, CFStringRef* outName) {
  return WithDevice(device, [&](Device& d) {
    std::string name;
    const OSStatus status = d.Name(&name);
    // Written only on success; on an error the caller has no string to release.
    if (status == noErr) *outName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    return status;
  });
}

OSStatus AudioDeviceGetStreams(AudioDeviceID device, Boolean isInput, std::vector<AudioStreamID>* streams) {
  return ReadDevice(device, streams, [&](Device& d) { return d.Streams(isInput); });
}

OSStatus AudioDeviceGetNominalSampleRate(AudioDeviceID device, Float64* rate) {
  return ReadDevice(device, rate, [&](Device& d) { return d.Rate(); });
}

OSStatus AudioDeviceSetNominalSampleRate(AudioDeviceID device, Float64 rate) {
  return WithDevice(device, [&](Device& d) { return d.SetRate(rate); });
}

OSStatus AudioDeviceGetAvailableNominalSampleRates(AudioDeviceID device, std::vector<AudioValueRange>* ranges) {
  return ReadDevice(device, ranges, [&](Device& d) { return d.Rates(); });
}

OSStatus AudioDeviceGetBufferFrameSize(AudioDeviceID device, UInt32* frames) {
  return ReadDevice(device, frames, [&](Device& d) { return d.Frames(); });
}

OSStatus AudioDeviceSetBufferFrameSize(AudioDeviceID device, UInt32 frames) {
  return WithDevice(device, [&](Device& d) { return d.SetFrames(frames); });
}

OSStatus AudioDeviceGetBufferFrameSizeRange(AudioDeviceID device, AudioValueRange* range) {
  return ReadDevice(device, range, [&](Device& d) { return d.FrameRange(); });
}

OSStatus AudioDeviceGetBufferFrameSizeRule(AudioDeviceID device, UInt32* rule) {
  return ReadDevice(device, rule, [&](Device& d) { return d.FrameRule(); });
}

OSStatus AudioDeviceGetClockSources(AudioDeviceID device, std::vector<UInt32>* sources, Boolean* settable) {
  return WithDevice(device, [&](Device& d) { return d.ClockSources(sources, settable); });
}

OSStatus AudioDeviceGetClockSource(AudioDeviceID device, UInt32* source) {
  return WithDevice(device, [&](Device& d) { return d.ClockSource(source); });
}

OSStatus AudioDeviceSetClockSource(AudioDeviceID device, UInt32 source) {
  return WithDevice(device, [&](Device& d) { return d.SetClockSource(source); });
}

OSStatus AudioDeviceCopyClockSourceName(AudioDeviceID device, UInt32 source, CFStringRef* outName) {
  return WithDevice(device, [&](Device& d) {
    std::string name;
    const OSStatus status = d.ClockSourceName(source, &name);
    if (status == noErr) *outName = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    return status;
  });
}

OSStatus AudioDeviceCreateIOProcID(AudioDeviceID device, AudioDeviceIOProc proc, void* clientData,
                                   AudioDeviceIOProcID* outID) {
  return WithDevice(device, [&](Device& d) {
    const OSStatus status = d.AddIOProc(proc, clientData);
    // The procedure's own address is its id, so the id alone cannot tell apart two uses of one
    // procedure with different client data. A caller that keeps the procedure can pass a null
    // outID.
    if (status == noErr && outID) *outID = proc;
    return status;
  });
}

OSStatus AudioDeviceDestroyIOProcID(AudioDeviceID device, AudioDeviceIOProcID id) {
  return WithDevice(device, [&](Device& d) { return d.RemoveIOProc(id); });
}

OSStatus AudioDeviceStart(AudioDeviceID device, AudioDeviceIOProcID id) {
  return WithDevice(device, [&](Device& d) { return d.Start(id); });
}

OSStatus AudioDeviceStop(AudioDeviceID device, AudioDeviceIOProcID id) {
  return WithDevice(device, [&](Device& d) { return d.Stop(id); });
}

OSStatus AudioDeviceWake(AudioDeviceID device) {
  return WithDevice(device, [](Device& d) {
    d.Wake();
    return noErr;
  });
}

OSStatus AudioDeviceAddPropertyListener(AudioDeviceID device, UInt32, Boolean, AudioPropertyID property,
                                        AudioDevicePropertyListenerProc proc, void* clientData) {
  if (!proc) return paramErr;
  // The lookup takes and releases the device lock before `deliver` is locked, which keeps the two
  // from nesting in the order opposite to a listener's.
  if (!compat::audio::FindDevice(device)) return kAudioHardwareBadDeviceError;
  auto& s = compat::audio::TheSystem();
  std::lock_guard<std::recursive_mutex> guard(s.deliver);
  s.deviceListeners.push_back({device, property, proc, clientData});
  return noErr;
}

// The device is not looked up, so a listener can still be removed after its device has gone. Once
// this returns on another thread, no delivery is in progress.
OSStatus AudioDeviceRemovePropertyListener(AudioDeviceID device, UInt32, Boolean, AudioPropertyID property,
                                           AudioDevicePropertyListenerProc proc) {
  auto& s = compat::audio::TheSystem();
  std::lock_guard<std::recursive_mutex> guard(s.deliver);
  auto& list = s.deviceListeners;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const auto& l) { return l.device == device && l.property == property && l.proc == proc; });
  if (it == list.end()) return kAudioHardwareIllegalOperationError;
  list.erase(it);
  return noErr;
}

OSStatus AudioStreamGetOwningDevice(AudioStreamID stream, AudioDeviceID* device) {
  return WithStream(stream, [&](Device& d, bool, size_t) {
    *device = d.Id();
    return noErr;
  });
}

OSStatus AudioStreamGetPhysicalFormat(AudioStreamID stream, AudioStreamBasicDescription* format) {
  return WithStream(stream, [&](Device& d, bool input, size_t index) { return d.StreamFormat(input, index, format); });
}

OSStatus AudioStreamSetPhysicalFormat(AudioStreamID stream, const AudioStreamBasicDescription& format) {
  return WithStream(stream,
                    [&](Device& d, bool input, size_t index) { return d.SetStreamFormat(input, index, format); });
}

// Samples reach the IO procedure in the physical format: the virtual format is the same.
OSStatus AudioStreamGetVirtualFormat(AudioStreamID stream, AudioStreamBasicDescription* format) {
  return AudioStreamGetPhysicalFormat(stream, format);
}

OSStatus AudioStreamGetAvailablePhysicalFormats(AudioStreamID stream,
                                                std::vector<AudioStreamBasicDescription>* formats) {
  return WithStream(stream,
                    [&](Device& d, bool input, size_t index) { return d.StreamFormats(input, index, formats); });
}
