#pragma once
// The simulated instrument: a device "VAEL INC." / "ZEMRA" on the virtual MIDI system that holds a full
// memory and speaks the instrument's system-exclusive protocol: identity, mode and state, every dump and
// dump request, current buffers, parameter changes, mode changes, write and store requests with result
// reports, program and bank changes and song select, option sample banks and the notice that they changed.
// Faults can be switched on for tests.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compat/LargeBlock.h"
#include "compat/midi/VirtualMIDI.h"
#include "remote/SysExProtocol.h"
#include "sim/SimMemory.h"

namespace zemra::sim {

struct SimFaults {
  bool noReply = false;           // takes every message in but answers none
  uint64_t replyDelayMicros = 0;  // scaled time each answer waits before it goes on the wire
  uint32_t shortDumpBytes = 0;    // dumps it sends lack this many body bytes at their end
  bool corruptDump = false;       // dumps it sends carry one altered body byte
  int refuseReport = -1;          // report byte (02 protected, 03 missing, 04 wrong mode ...) that answers every
                                  // dump request, dump, write, store and mode change instead; -1: none
  // When set, the faults above hit only the messages it accepts (one stage of a transfer, say).
  std::function<bool(const Q52230::SysEx::RxMessage&)> only;
};

// An option sample bank the instrument holds beside its built-in banks (ids 4 and up).
struct SimOptionBank {
  uint8_t id = 4;
  bool multisamples = true;  // false: drum samples
  std::string shortName, longName;
  std::vector<std::string> sampleNames;  // an empty name is sent as blanks
  uint16_t firstNumber = 0;               // the first sample's number; the others count up from it
};

class SimInstrument {
 public:
  struct Options {
    uint32_t seed = 1;
    uint8_t globalChannel = 0;
    std::string portName;  // empty: "USB-MIDI" for the first instrument registered, "USB-MIDI #2" for the next ...
    bool longestNames = false;  // every name as long as its list allows (FillLongestNames)
  };

  // Parameter changes reach memory through an applier: the default stores each in the record field the
  // instrument keeps it in (sim/SimParams.h) and ignores ids it does not keep. A test's own can take its place.
  using ParamApplier = std::function<void(SimMemory&, const Q52230::SysEx::RxMessage&)>;

  explicit SimInstrument(const Options& options);
  SimInstrument() : SimInstrument(Options()) {}
  ~SimInstrument();
  SimInstrument(const SimInstrument&) = delete;
  SimInstrument& operator=(const SimInstrument&) = delete;

  // Appears on the virtual MIDI system; false when already there.
  bool Register();
  void Unregister();
  MIDIDeviceRef Device() const { return device; }
  MIDIEndpointRef Source() const;       // instrument to computer
  MIDIEndpointRef Destination() const;  // computer to instrument
  const std::string& PortName() const { return portName; }
  void SetLinkShape(const compat::midi::LinkShape& toInstrument, const compat::midi::LinkShape& fromInstrument);

  void SetFaults(const SimFaults& faults);
  // The option banks it holds and reports (none at first): its bank list has room for six of each kind, so
  // it keeps the first six of each. Like the instrument after loading or removing a bank, it then sends the
  // "option banks changed" notice.
  void SetOptionBanks(std::vector<SimOptionBank> banks);
  static constexpr size_t kOptionBanksListed = 6;
  void SetMemoryProtect(bool on);
  void SetParamApplier(ParamApplier applier);
  // What the instrument does without an applier of a test's own; an applier may hand changes on to it.
  static void DefaultApplier(SimMemory& memory, const Q52230::SysEx::RxMessage& m);
  // Told of every whole message that reaches the instrument (system-exclusive and short), on the
  // receiving thread under the instrument's lock, before it is handled; null stops it.
  using MessageObserver = std::function<void(const std::vector<uint8_t>& message)>;
  void SetMessageObserver(MessageObserver observer);

  // The memory, read under the instrument's lock.
  std::vector<uint8_t> ImageCopy() const;
  std::vector<uint8_t> Read(size_t offset, size_t size) const;
  // Offset of the first byte where `image` (a whole memory image) differs; -1 when equal.
  long FirstDifference(const uint8_t* image, size_t size) const;
  void WithMemory(const std::function<void(SimMemory&)>& f);
  uint8_t Mode() const;
  // The multi's current track (0-15): the track its keyboard plays, set by a parameter change of 0x3B00.
  int CurrentTrack() const;
  // The last value of a controller heard on the global channel (the realtime knobs); -1 when none came.
  int ControllerValue(uint8_t controller) const;
  uint32_t MessagesHandled() const;
  // Bytes that reached the instrument from the computer so far.
  uint64_t BytesReceived() const { return bytesIn; }

  // Unsolicited messages, as from the front panel. A parameter change is stored first and goes out with the
  // value its field took (as asked for an id the instrument does not keep, or under a test's own applier).
  void SendParamChange(uint8_t mode, uint32_t id, int32_t value);
  bool SendDump(Q52230::SysEx::DumpKind kind, Q52230::SysEx::DumpAddress address);
  bool SendCurrentDump(Q52230::SysEx::CurrentKind kind);
  void SendModeChange(uint8_t mode);
  void SendRaw(const uint8_t* data, size_t size);

 private:
  using Bytes = std::vector<uint8_t>;
  struct Region {
    uint8_t* data = nullptr;
    size_t size = 0;
    uint8_t refusal = 0;  // report byte when the address does not exist
  };

  void OnBytes(const uint8_t* data, size_t size);
  void OnShort(const uint8_t* data, size_t size);
  // Handles one whole system-exclusive message; returns the answer (empty: none). Runs under `lock`.
  Bytes OnSysEx(const Bytes& message);
  Bytes Answer(const Bytes& message, const Q52230::SysEx::RxMessage& m);
  Bytes ReceiveDump(const Bytes& message, const Q52230::SysEx::RxMessage& m);
  Bytes ReceiveCurrentDump(const Bytes& message, const Q52230::SysEx::RxMessage& m);
  Bytes Store(const Q52230::SysEx::RxMessage& m);
  Bytes Write(const Q52230::SysEx::RxMessage& m);
  Bytes ModeChange(uint8_t mode);
  Region DumpRegion(uint8_t kind, const Q52230::SysEx::RxMessage& m);
  Region CurrentRegion(uint8_t kind);
  Bytes DumpOf(const Q52230::SysEx::Message& head, const uint8_t* body, size_t size) const;
  Bytes Report(uint8_t report) const;
  void ProgramChange(uint8_t program);
  Bytes OptionBankReply(const Q52230::SysEx::RxMessage& m) const;
  void Emit(const Bytes& bytes, uint64_t delayMicros = 0);

  Options options;
  std::string portName;
  MIDIDeviceRef device = 0;
  compat::LargePtr<SimMemory> memory;
  SimFaults faults;
  std::vector<SimOptionBank> optionBanks;
  ParamApplier applier;
  bool ownApplier = true;  // `applier` is DefaultApplier
  MessageObserver observer;
  uint8_t mode = 2;
  int currentTrack = 0;
  unsigned replyChannel = 0;
  uint32_t handled = 0;
  std::atomic<uint64_t> bytesIn{0};
  mutable std::mutex lock;

  // Receive state, used by the receiving thread only.
  Bytes sysex;
  bool inSysEx = false;
  bool discard = false;
  Bytes shortMessage;
  uint8_t runningStatus = 0;
  uint8_t bankMsb = 0;
  uint8_t bankLsb = 0;
  int16_t controllers[128];
  // The faults hit the message being answered (SimFaults::only); under `lock`.
  bool faultsApply = true;
};

// Registers one process-wide simulated instrument when ZEMRA_SIMULATOR=1; null otherwise (and then nothing
// shadows a real instrument).
SimInstrument* RegisterSimulatorFromEnvironment();
// Removes and deletes that instrument (its link's threads end); the next call above makes a new one.
void UnregisterSimulator();

}  // namespace zemra::sim
