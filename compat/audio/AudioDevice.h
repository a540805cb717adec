#pragma once
// The inside of the audio system: one device as the backends build it. The system (AudioSystem.cpp) keeps
// the devices, gives out ids and runs the listeners; a device keeps its own state under its own lock and
// runs its IO procedures once per cycle, from its clock thread or from whoever drives it (JACK's process
// callback, a test pumping a fake).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compat/audio/AudioHardware.h"

namespace compat::audio {

struct StreamSpec {
  std::vector<AudioStreamBasicDescription> formats{};  // available physical formats, in the device's order
  AudioStreamBasicDescription current{};               // the physical format in use; the first one when unset
};

struct DeviceSpec {
  std::string name{};
  bool nameReadable = true;  // false: the device cannot be described
  std::vector<StreamSpec> outputs{};
  std::vector<StreamSpec> inputs{};
  std::vector<AudioValueRange> rates{{44100, 44100}};  // nominal sample-rate ranges
  Float64 rate = 44100;
  AudioValueRange frameRange{32, 8192};
  UInt32 frames = 512;
  std::vector<UInt32> refusedFrames{};  // frame counts the device refuses although they are in range
  bool framesPowersOfTwo = false;       // only powers of two are taken
  bool framesShared = false;            // the size is a server's, shared with every other program on it
  std::vector<std::pair<UInt32, std::string>> clockSources{};  // empty: the device has no clock source property
  bool clockSettable = true;
  UInt32 clockSource = 0;
  bool notifiesFormat = true;  // false: a format is taken without the notice
  bool clocked = true;         // false: cycles run only when driven (PumpFakeDevice)
  // Nonzero: the clock sleeps this long (scaled microseconds) between batches of the cycles that fell due,
  // unless woken (Wake), since nobody hears the sound and only what the unit passes on has to be on time.
  uint64_t batchMicros = 0;
};

class Device {
 public:
  explicit Device(DeviceSpec spec);
  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // Set once by the system when the device joins it.
  void Attach(AudioDeviceID id, std::vector<AudioStreamID> outputs, std::vector<AudioStreamID> inputs);
  AudioDeviceID Id() const { return id_; }
  const std::vector<AudioStreamID>& Streams(bool input) const { return input ? inputIds_ : outputIds_; }
  // The stream's side and position; false when it is not this device's.
  bool FindStream(AudioStreamID stream, bool* input, size_t* index) const;

  OSStatus Name(std::string* name) const;
  Float64 Rate() const;
  OSStatus SetRate(Float64 rate);
  std::vector<AudioValueRange> Rates() const;
  UInt32 Frames() const;
  virtual OSStatus SetFrames(UInt32 frames);
  AudioValueRange FrameRange() const;
  UInt32 FrameRule() const;  // kAudioDeviceFramesPowersOfTwo | kAudioDeviceFramesShared
  OSStatus ClockSources(std::vector<UInt32>* ids, Boolean* settable) const;
  OSStatus ClockSource(UInt32* id) const;
  OSStatus SetClockSource(UInt32 id);
  OSStatus ClockSourceName(UInt32 id, std::string* name) const;
  OSStatus StreamFormat(bool input, size_t index, AudioStreamBasicDescription* format) const;
  OSStatus SetStreamFormat(bool input, size_t index, const AudioStreamBasicDescription& format);
  OSStatus StreamFormats(bool input, size_t index, std::vector<AudioStreamBasicDescription>* formats) const;

  OSStatus AddIOProc(AudioDeviceIOProc proc, void* clientData);
  OSStatus RemoveIOProc(AudioDeviceIOProc proc);
  OSStatus Start(AudioDeviceIOProc proc);
  OSStatus Stop(AudioDeviceIOProc proc);
  // Stops everything before the device leaves the system.
  void Shutdown();
  bool HardwareRunning() const { return running_; }
  // A clock that sleeps between batches runs the cycles due now at once, and the next one on time.
  void Wake();

  // One cycle into the device's own buffers (clock thread, pumps); false when nothing is started.
  bool RunCycle(const AudioTimeStamp& time);
  // One cycle into buffers the backend provides (a server's), skipped while the procedures are being
  // changed: the server's thread must not wait; false when nothing ran.
  bool RunCycleInto(AudioBufferList* out, const AudioTimeStamp& time);
  // The last cycle's output of one buffer as float samples (fake devices keep float formats).
  std::vector<float> LastOutput(size_t buffer) const;

  // A change made from outside (the server, a test): store and tell the listeners.
  void ChangeFrames(UInt32 frames);
  void ChangeClockSource(UInt32 id);

 protected:
  virtual OSStatus StartHardware();
  virtual void StopHardware();
  // Runs the started procedures into `out` with `frames` frames; the caller holds ioLock_.
  void RunProcs(AudioBufferList* out, const AudioTimeStamp& time);
  void Notify(AudioPropertyID property) const;

  mutable std::mutex lock_;  // guards spec_
  DeviceSpec spec_;
  std::recursive_mutex ioLock_;  // procedures and buffers; held while a cycle runs

 private:
  struct Proc {
    AudioDeviceIOProc proc;
    void* clientData;
    bool started;
  };
  void ClockLoop();
  void UpdateRunning();
  void SizeBuffers(UInt32 frames);

  AudioDeviceID id_ = 0;
  std::vector<AudioStreamID> outputIds_, inputIds_;
  std::vector<Proc> procs_;  // under ioLock_
  bool hardwareStarted_ = false;
  std::atomic<bool> running_{false};
  std::vector<std::vector<uint8_t>> data_;  // one block per output buffer, under ioLock_
  std::vector<uint8_t> listBytes_;          // the output AudioBufferList, under ioLock_
  std::thread clock_;
  std::mutex clockLock_;
  std::condition_variable clockWake_;
  bool clockStop_ = false;
  bool clockWoken_ = false;
};

// Queues a property notice of one device (0: the system's device list) for the notification thread.
void PostNotice(AudioDeviceID device, AudioPropertyID property);
// Stops every device and the notification thread, and forgets the devices: a plug-in's last instance leaves
// no audio thread behind. The next call of the audio system finds the devices again.
void EndAudioSystem();

// Backends: the JACK client's device, when a server answers (null otherwise or without JACK support).
std::unique_ptr<Device> OpenJackDevice();
DeviceSpec NullDeviceSpec();

}  // namespace compat::audio
