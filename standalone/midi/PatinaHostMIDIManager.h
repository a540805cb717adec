#pragma once
// The link between the MIDI world and the opened plug-in: the application's MIDI ports, the three
// receive slots whose messages reach the unit with sample offsets, the MIDI clock's tempo, the host
// interface object the plug-in calls, and the maker's controller devices (discovery, exclusive mode,
// LEDs and displays, knob and switch messages).
//
// Locks: `midiLock` guards the source list, the slots and the connections; `displayLock` the display
// queues (always taken after `midiLock`); `stateLock` the reply flags of a controller exchange. No lock
// is held while an exchange waits for its reply or while the plug-in's object is called, so a reply
// (read thread) and a plug-in calling back into the host cannot dead-lock against a waiting thread.
// Exchanges are serialised by `exchangeLock`, which the read thread never takes.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "compat/midi/CoreMIDI.h"
#include "plugin/PatinaInterface.h"
#include "standalone/midi/MidiClockTempo.h"
#include "standalone/midi/MidiInputParser.h"

namespace standalone {

// What the manager needs of the opened unit.
class HostMIDIUnit {
 public:
  virtual ~HostMIDIUnit() = default;
  virtual void MIDIEvent(uint8_t status, uint8_t data1, uint8_t data2, uint32_t sampleOffset) = 0;
  virtual void SysEx(const uint8_t* message, size_t length) = 0;
  // Sets 'Ptnc' to a pointer to `data` (a pointer-sized value); returns the plug-in's object, null when it
  // gave none.
  virtual IPATINAPLUGIN_patinavstinterface1* ExchangeInterfaces(PatinaHostPropertyData& data) = 0;
};

// Kinds of a source in the manager's list.
enum SourceKind : int {
  kSourceBefore0 = 0,      // listed just before a sub-id 0 controller
  kSourceController0 = 1,  // the exclusive port of a controller answering with sub-id 0
  kSourceAfter0 = 2,
  kSourceController1 = 3,  // a controller answering with sub-id 1
  kSourceGeneric = 4,
  kSourceBefore2 = 5,
  kSourceController2 = 6,  // the exclusive port of a controller answering with sub-id 2
  kSourceAfter2 = 7,
};

constexpr int PatinaHostMIDIManager_MIDIReveiveSlotCount = 3;
constexpr uint64_t kControllerReplyMicros = 100000;

class PatinaHostMIDIManager : public IPATINAHOST_patinavstinterface1, public CONSTANT_patinavstinterface1 {
 public:
  // Throws TMWMacOSException when a port cannot be made.
  PatinaHostMIDIManager(MIDIClientRef client, HostMIDIUnit& unit);
  ~PatinaHostMIDIManager() override;

  // The main thread's idle tick: sends the queued LED and display messages.
  void Idle();
  void SetSampleRateAndBufferFrameSize(double rate, uint32_t frames);
  // The audio thread, at the start of each cycle: the cycle's host time in nanoseconds (0: unknown).
  void InProcess(uint64_t hostTimeNanos);
  // Rebuilds the source list from the system's sources (in their order) and starts discovering
  // controllers on the manager's own thread; `done` runs there when discovery ends.
  void RebuildDataList(const std::vector<MIDIEndpointRef>& sources, std::function<void()> done = {});
  void WaitDiscovery();
  // How discovery waits for answers after probing a destination: by default the whole window (scaled
  // microseconds, a time-out). A test whose partners are simulated may end the wait as soon as everything they
  // sent back has been delivered, never later than the window. Set before a rebuild.
  using ProbeWait = std::function<void(MIDIEndpointRef destination, uint64_t windowMicros)>;
  void SetProbeWait(ProbeWait wait);
  void SetSource(int slot, MIDIEndpointRef endpoint, bool exclusive);  // throws
  void SetClockSyncSource(MIDIEndpointRef endpoint);                   // throws
  void GetSourceType(MIDIEndpointRef endpoint, int& type, int& port);  // throws TMWNullException
  double Tempo() const { return tempo.Tempo(); }

  IPATINAPLUGIN_patinavstinterface1* Plugin() const { return plugin; }
  // Where the load comes from: the audio engine's meter unless a test sets another source first.
  void SetCpuLoadSource(std::function<void(bool& processing, float& load)> source) { cpuLoad = std::move(source); }

  // The bodies of the input and clock ports' read procedures (MIDI system threads).
  void HandleMIDIPackets(const MIDIPacketList* list, MIDIEndpointRef source);
  void HandleClockPackets(const MIDIPacketList* list);

  // The host interface the plug-in calls.
  void SetLed_patinavstinterface1(MIDIEndpointRef target, LED_ID led, LED_STATE state, int value) override;
  void SetLcd_patinavstinterface1(MIDIEndpointRef target, LCD_ID lcd, LCD_COLOR colour, const char text[8]) override;
  void SetLedRt18_patinavstinterface1(MIDIEndpointRef target, LED_RT18_ID led, LED_STATE state, int value) override;
  void GetCpuCost_patinavstinterface1(bool* processing, float* loadPercent, bool* flag1, float* number,
                                      bool* flag2) override;
  void SetCombiMIDIChannel_patinavstinterface1(uint8_t channel) override;

  // Device LED id and state for the plug-in's LED id and state.
  static int DeviceLedID(int led);
  static int DeviceLedState(int state);

 private:
  struct ExclusiveData {
    uint8_t channel = 0;
    MIDIEndpointRef destination = 0;  // the one the controller answered on
    MIDIEndpointRef previousDestination = 0;
    MIDIEndpointRef nextSource = 0;
  };
  struct SourceData {
    MIDIEndpointRef endpoint = 0;
    int kind = kSourceGeneric;
    int port = 0;
    bool hasExclusive = false;
    ExclusiveData exclusive;
    bool knownBefore = false;
    MidiInputParser parser;
  };
  struct SlotData {
    SourceData* source = nullptr;
    bool active = false;
  };
  struct LedData {
    MIDIEndpointRef target;
    int led, state, value;
  };
  struct LcdData {
    MIDIEndpointRef target;
    int display, colour;
    char text[8];
  };
  struct Found {
    int kind;
    MIDIEndpointRef destination;
  };
  // A controller's part in an exchange, copied out of the list so no lock is held while it runs.
  struct Controller {
    MIDIEndpointRef source, destination;
    uint8_t sub, channel;
  };

  static void InputReadProc(const MIDIPacketList* list, void* refCon, void* connRefCon);
  static void ClockReadProc(const MIDIPacketList* list, void* refCon, void* connRefCon);
  uint32_t SampleOffset(MIDITimeStamp stamp) const;

  // Controller devices (ControllerDevices.cpp).
  // Control messages reach the plug-in only from a source that is active in a slot.
  void HandleSysEx(MIDIEndpointRef source, const uint8_t* message, size_t length, bool fromActive);
  void Discover(std::vector<MIDIEndpointRef> sources);
  void Send(MIDIEndpointRef destination, const std::vector<uint8_t>& bytes);
  // Sends `bytes` and waits `windows` reply windows for the reply that `setup` says to expect.
  template <class Setup, class Done>
  bool Exchange(MIDIEndpointRef destination, const std::vector<uint8_t>& bytes, Setup setup, Done done,
                unsigned windows = 1);
  // The destination behind `source`, asked alone: `candidate` first, then those probed before it.
  MIDIEndpointRef ConfirmDestination(MIDIEndpointRef source, const std::vector<MIDIEndpointRef>& destinations,
                                     MIDIEndpointRef candidate);
  int DeviceInquiry(MIDIEndpointRef source, MIDIEndpointRef destination);
  void ChangeExclusiveMode(const Controller& c, uint8_t headerChannel, bool on);
  void ExclusiveInitialize(const Controller& c, uint8_t globalChannel);
  void ActivateController(SourceData* s);
  void DeactivateController(const Controller& c, MIDIEndpointRef nextSource);
  static bool DestinationPresent(MIDIEndpointRef destination);
  void Connect(MIDIEndpointRef endpoint);
  void Disconnect(MIDIEndpointRef endpoint);
  SourceData* FindLocked(MIDIEndpointRef endpoint);

  HostMIDIUnit& unit;
  IPATINAPLUGIN_patinavstinterface1* plugin = nullptr;
  PatinaHostPropertyData property;
  MIDIPortRef inputPort = 0, clockPort = 0, outputPort = 0;
  MIDIEndpointRef clockSource = 0;
  std::function<void(bool&, float&)> cpuLoad;

  std::mutex midiLock;
  std::vector<std::unique_ptr<SourceData>> sources;
  SlotData slots[PatinaHostMIDIManager_MIDIReveiveSlotCount];
  std::map<MIDIEndpointRef, int> connections;  // endpoint -> connections to the input port
  std::atomic<bool> discovering{false};

  std::atomic<double> sampleRate{44100.0};
  std::atomic<uint32_t> frames{512};
  std::atomic<uint64_t> renderStartNanos{0};
  MidiClockTempo tempo;

  std::mutex displayLock;
  std::vector<LedData> ledQueue, rt18Queue;
  std::vector<LcdData> lcdQueue;

  std::mutex exchangeLock;
  std::mutex stateLock;
  std::condition_variable replied;
  bool waiting = false;
  MIDIEndpointRef expectedSource = 0;
  int globalChannel = -1;
  bool modeExpectedOn = false, modeAcknowledged = false;
  int expectedStep = -1;
  bool stepAcknowledged = false, stepOk = false;
  bool confirming = false, queryAnswered = false;
  MIDIEndpointRef probing = 0;
  std::map<MIDIEndpointRef, Found> found;
  std::atomic<bool> lastActivatedKind6{false};

  ProbeWait probeWait;
  std::thread discoveryThread;
};

}  // namespace standalone
