#pragma once
// Doubles for the link's tests: a scripted device on the virtual MIDI system that records what reaches
// it and answers with what the test says, and a synth model that records every callback.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/VirtualMIDI.h"
#include "remote/IRemoteMIDI.h"
#include "remote/SysExProtocol.h"
#include "tests/support/HeldClock.h"
#include "tests/support/Wait.h"

namespace linktest {

using Bytes = std::vector<uint8_t>;

using testsupport::WaitFor;

// With the clock held, for a call to the link on another thread that the test ends by moving the clock: true
// once the request is at the instrument (`heard`), the link's sender is done with it (a tune request, a short message that
// waits while a system-exclusive message goes out, has reached the instrument after it: `marked`), and the
// caller has looked at the clock and waits on it; or once the call has `ended`. From then on the caller's
// wait counts from the present clock, and the test can move it.
// A call to the link on another thread that the test ends by moving a held clock. Made before the clock is
// held, so a failed test lets go of the clock before it waits for the call.
class ClockedCall {
 public:
  static constexpr int kNeverEnded = 0x7FFFFFFF;
  template <class Call>
  void Start(Call call) {
    future = std::async(std::launch::async, [this, call] {
      const int r = call();
      endedAt = compat::NowMicros();
      ended = true;
      return r;
    });
  }
  bool Ended() const { return ended; }
  uint64_t EndedAt() const { return endedAt; }
  // Its result once it ended, waiting up to a minute of real time; kNeverEnded if it did not.
  int Result() {
    return future.wait_for(std::chrono::minutes(1)) == std::future_status::ready ? future.get() : kNeverEnded;
  }

 private:
  std::atomic<bool> ended{false};
  std::atomic<uint64_t> endedAt{0};
  std::future<int> future;
};

constexpr uint8_t kMarker = 0xF6;
template <class Heard, class Marked, class Ended>
bool CallerWaitsOnTheClock(Q52230::IRemoteMIDI& link, testsupport::ClockWatch& watch, Heard heard, Marked marked,
                           Ended ended) {
  if (!testsupport::WaitReal([&] { return heard() || ended(); })) return false;
  if (link.SendShortMsg((long long)compat::NowMicros(), &kMarker, 1) != 0) return false;
  if (!testsupport::WaitReal([&] { return marked() || ended(); })) return false;
  return watch.Looked(ended, 1);
}

// A device on the virtual MIDI system. Every complete message that reaches it is recorded and offered to
// `respond`, whose bytes go back on the device's source.
class ScriptedDevice {
 public:
  using Responder = std::function<Bytes(const Bytes& message)>;

  ScriptedDevice(const std::string& name, const std::string& manufacturer, const std::string& model,
                 std::vector<std::string> ports = {"MIDI"});
  ~ScriptedDevice();
  ScriptedDevice(const ScriptedDevice&) = delete;
  ScriptedDevice& operator=(const ScriptedDevice&) = delete;

  void SetResponder(Responder r);
  void Send(const Bytes& bytes, unsigned port = 0);
  std::vector<Bytes> Received();
  void ClearReceived();
  MIDIEndpointRef Source(unsigned port = 0) const;
  MIDIEndpointRef Destination(unsigned port = 0) const;
  void Shape(const compat::midi::LinkShape& toComputer, unsigned port = 0);
  void ShapeToDevice(const compat::midi::LinkShape& fromComputer, unsigned port = 0);
  // Takes the device off the MIDI system, as if its cable were pulled.
  void Unplug();

 private:
  void OnBytes(unsigned port, const uint8_t* data, size_t size);

  MIDIDeviceRef device = 0;
  std::mutex lock;
  Responder responder;
  std::vector<Bytes> received;
  Bytes partial;
  bool inSysEx = false;
};

// A small instrument on the scripted device: identity, mode and state, dumps of every kind from a
// pattern, result reports for everything it is sent. Tests change its answers through the members.
class MiniInstrument {
 public:
  explicit MiniInstrument(ScriptedDevice& device, unsigned channel = 0);

  Bytes Answer(const Bytes& message);
  static Bytes Body(uint32_t size, uint8_t seed);

  unsigned channel;
  uint8_t mode = 2;
  std::atomic<uint8_t> report{0};       // result report byte for dumps, writes, stores, mode changes
  std::atomic<bool> silent{false};      // answer nothing
  std::atomic<int> refuseSong{-1};      // song requests answered with report 03 for songs >= this
  std::atomic<int> failOnRequest{-1};   // the n-th dump request (from 0) is answered with report 02
  std::atomic<int> requests{0};

 private:
  ScriptedDevice& device;
};

struct ReceivedDump {
  std::string kind;  // "prog", "combi", "global", ...
  int bank = 0;
  int number = 0;
  Bytes body;
};

class RecordingModel : public Q52230::IRemoteMIDICallback {
 public:
  std::vector<ReceivedDump> Dumps();
  std::vector<std::string> Events();
  std::atomic<int> result{0};

  int OnRcvShortMsg(Q52230::IRemoteMIDI*, long long, const void*, unsigned int, Q52230::eChgSource) override;
  int OnRcvProgramChange(Q52230::IRemoteMIDI*, Q52230::eBankID, unsigned int) override;
  int OnRcvModeAndState(Q52230::IRemoteMIDI*, const Q52230::MODEANDSTATE*) override;
  int OnRcvCurProgDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvProgDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvCurCombiDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvCombiDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvCurSongTimbreDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvSongTimbreDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvSongCtrlDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvSongEventDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvGlobalDump(Q52230::IRemoteMIDI*, const void*, unsigned int) override;
  int OnRcvDrumkitDump(Q52230::IRemoteMIDI*, Q52230::eBankID, int, const void*, unsigned int) override;
  int OnRcvArpPatternDump(Q52230::IRemoteMIDI*, int, const void*, unsigned int) override;
  int OnRcvPCMBankExistInfo(Q52230::IRemoteMIDI*, int, Q52230::SMSDSBankDumpInfo*) override;
  int OnRcvPCMBankInfoBankListDump(Q52230::IRemoteMIDI*, bool, Q52230::SMSDSBankDumpInfo*, const void*,
                                   unsigned int) override;
  int OnRcvPCMBankInfoSampleNameListDump(Q52230::IRemoteMIDI*, bool, int, Q52230::SMSDSBankDumpInfo*, const void*,
                                         unsigned int) override;
  int OnRcvNotifyExPCMBankChanged() override;
  int OnRcvMasterVolumeChange(Q52230::IRemoteMIDI*, unsigned int) override;
  int OnRcvModeChange(Q52230::IRemoteMIDI*, Q52230::eMode) override;
  int OnRcvParamChange(Q52230::IRemoteMIDI*, unsigned char, int, int) override;
  int OnRcvDrumkitParamChange(Q52230::IRemoteMIDI*, unsigned int, unsigned int, int, int) override;
  int OnRcvArpPatternParamChange(Q52230::IRemoteMIDI*, unsigned int, int, unsigned int, int, int) override;
  int OnRcvTimbreSound(Q52230::IRemoteMIDI*, int, int, int, int) override;
  int GetCurTimbreMIDICh(Q52230::IRemoteMIDI*, int, int track) override;
  int OnRcvPlayStopContinue(Q52230::IRemoteMIDI*, int, bool, bool) override;

 private:
  int Dump(const char* kind, int bank, int number, const void* data, unsigned int size);
  int Event(const std::string& text);

  std::mutex lock;
  std::vector<ReceivedDump> dumps;
  std::vector<std::string> events;
};

}  // namespace linktest
