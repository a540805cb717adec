// The JACK client's device (JACK or PipeWire's JACK): one mono stream of 32-bit float per physical
// playback port, at the server's rate and buffer size. The server drives the cycles; a buffer size set
// here or by another client reaches the device's listeners.
#include "compat/audio/AudioDevice.h"

#ifdef ZEMRA_HAVE_JACK
#include <jack/jack.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "compat/Clock.h"
#include "compat/audio/FakeAudio.h"

namespace compat::audio {

namespace {

class JackDevice : public Device {
 public:
  JackDevice(jack_client_t* client, DeviceSpec spec, std::vector<std::string> playback)
      : Device(std::move(spec)), client_(client), playback_(std::move(playback)) {
    for (size_t i = 0; i < playback_.size(); ++i) {
      const std::string name = "out_" + std::to_string(i + 1);
      ports_.push_back(jack_port_register(client_, name.c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
    }
    list_.assign(AudioBufferListSize(ports_.size()), 0);
    jack_set_process_callback(client_, &Process, this);
    jack_set_buffer_size_callback(client_, &BufferSize, this);
  }
  ~JackDevice() override {
    Shutdown();
    jack_client_close(client_);
  }

  OSStatus SetFrames(UInt32 frames) override {
    const AudioValueRange range = FrameRange();
    // JACK takes powers of two only; the device's buffer-size rule tells its users so.
    if (frames < range.minimum || frames > range.maximum || (frames & (frames - 1)))
      return kAudioHardwareIllegalOperationError;
    if (frames == Frames()) return noErr;
    if (jack_set_buffer_size(client_, frames) != 0) return kAudioHardwareIllegalOperationError;
    // The server confirms through the buffer-size callback; the device follows it there too.
    ChangeFrames(frames);
    return noErr;
  }

 protected:
  OSStatus StartHardware() override {
    if (jack_activate(client_) != 0) return kAudioHardwareNotRunningError;
    for (size_t i = 0; i < ports_.size(); ++i)
      if (jack_connect(client_, jack_port_name(ports_[i]), playback_[i].c_str()) != 0)
        std::fprintf(stderr, "JACK: cannot connect %s to %s\n", jack_port_name(ports_[i]), playback_[i].c_str());
    return noErr;
  }
  void StopHardware() override { jack_deactivate(client_); }

 private:
  static int Process(jack_nframes_t frames, void* self) {
    auto* d = static_cast<JackDevice*>(self);
    auto* list = reinterpret_cast<AudioBufferList*>(d->list_.data());
    list->numberBuffers = UInt32(d->ports_.size());
    for (size_t i = 0; i < d->ports_.size(); ++i) {
      auto* samples = static_cast<float*>(jack_port_get_buffer(d->ports_[i], frames));
      for (jack_nframes_t f = 0; f < frames; ++f) samples[f] = 0.f;
      list->buffers[i] = {1, UInt32(frames * sizeof(float)), samples};
    }
    AudioTimeStamp time{};
    time.sampleTime = double(jack_last_frame_time(d->client_));
    time.hostTime = compat::HostTimeNanos();
    time.rateScalar = 1.0;
    time.flags = kAudioTimeStampSampleTimeValid | kAudioTimeStampHostTimeValid;
    d->RunCycleInto(list, time);
    return 0;
  }
  static int BufferSize(jack_nframes_t frames, void* self) {
    auto* d = static_cast<JackDevice*>(self);
    if (frames != d->Frames()) d->ChangeFrames(frames);
    return 0;
  }

  jack_client_t* client_;
  std::vector<std::string> playback_;
  std::vector<jack_port_t*> ports_;
  std::vector<uint8_t> list_;
};

// Plain storage: the audio system may still open a client while the program's statics are destroyed.
std::mutex g_nameLock;
char g_clientName[64] = "Zemra Editor";  // JACK's longest client name, with its end

}  // namespace

// Where no server runs, the library's complaints about it would reach every program's stderr.
bool g_opening = false;
void Tell(const char* message) {
  if (!g_opening) std::fprintf(stderr, "JACK: %s\n", message);
}

std::unique_ptr<Device> OpenJackDevice() {
  jack_set_error_function(&Tell);
  jack_set_info_function(&Tell);
  jack_status_t status{};
  std::string name;
  {
    std::lock_guard<std::mutex> guard(g_nameLock);
    name = g_clientName;
  }
  g_opening = true;
  // Never starts a server: where none runs, the null device plays.
  jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
  g_opening = false;
  if (!client) return nullptr;
  std::vector<std::string> playback;
  if (const char** ports =
          jack_get_ports(client, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput)) {
    for (const char** p = ports; *p; ++p) playback.push_back(*p);
    jack_free(ports);
  }
  if (playback.size() < 2) {
    jack_client_close(client);
    return nullptr;
  }
  const Float64 rate = jack_get_sample_rate(client);
  DeviceSpec spec;
  spec.name = std::string("JACK (") + jack_get_client_name(client) + ")";
  for (size_t i = 0; i < playback.size(); ++i) spec.outputs.push_back(StreamSpec{{PCMFormat(rate, 32, 1, true)}, {}});
  spec.rates = {{rate, rate}};
  spec.rate = rate;
  spec.frameRange = {16, 8192};
  spec.framesPowersOfTwo = true;
  spec.framesShared = true;
  spec.frames = jack_get_buffer_size(client);
  spec.clocked = false;
  return std::make_unique<JackDevice>(client, std::move(spec), std::move(playback));
}

void SetJackClientName(const std::string& name) {
  std::lock_guard<std::mutex> guard(g_nameLock);
  std::snprintf(g_clientName, sizeof g_clientName, "%s", name.c_str());
}

}  // namespace compat::audio

#else

namespace compat::audio {
std::unique_ptr<Device> OpenJackDevice() {
  return nullptr;
}
void SetJackClientName(const std::string&) {}
}  // namespace compat::audio

#endif
