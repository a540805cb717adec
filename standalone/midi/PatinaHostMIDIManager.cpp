/*
 * Feeds the opened unit from two input ports. Ordinary packets run through the sending source's
 * own parser into a sink that forwards messages or keeps them for the host, while the clock port
 * contributes nothing but F8 ticks. InProcess publishes the start of the render cycle, and
 * SampleOffset measures packet stamps against it. SetSource moves a slot from one source to
 * another in several steps, releasing the lock wherever a controller or the plug-in is addressed.
 * LED and display calls from the plug-in are translated to device numbers and queued for the idle
 * tick.
 */
#include "standalone/midi/PatinaHostMIDIManager.h"

#include <algorithm>
#include <cstring>

#include "compat/audio/AudioHardware.h"
#include "compat/toolbox/IdleWork.h"
#include "platform/TMWUtils.h"
#include "standalone/CalcCPULoad.h"
#include "standalone/midi/ControllerMessages.h"

namespace standalone {
namespace {

// The caller owns the returned string; the constructor's PortName releases it, also when a throw
// leaves the scope.
CFStringRef Name(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

// Received packets carry host time; 0 means "now".
uint64_t StampNanos(MIDITimeStamp stamp) { return AudioConvertHostTimeToNanos(stamp ? stamp : AudioGetCurrentHostTime()); }

}  // namespace

PatinaHostMIDIManager::PatinaHostMIDIManager(MIDIClientRef client, HostMIDIUnit& u) : unit(u) {
  property = {this, nullptr, kPatinaInterfaceVersion};
  plugin = unit.ExchangeInterfaces(property);
  struct PortName {
    CFStringRef name;
    ~PortName() { CFRelease(name); }
  } in{Name("Patina Input Port")}, clock{Name("Patina ClockSync Input Port")}, out{Name("Patina Output Port")};
  // Each port is tried only if the one before it was made, so `status` keeps the first failure and
  // the ports not reached stay 0.
  OSStatus status = MIDIInputPortCreate(client, in.name, InputReadProc, this, &inputPort);
  if (status == noErr) status = MIDIInputPortCreate(client, clock.name, ClockReadProc, this, &clockPort);
  if (status == noErr) status = MIDIOutputPortCreate(client, out.name, &outputPort);
  if (status != noErr) {
    // The destructor does not run when a constructor throws, so the ports made so far are disposed
    // of here.
    for (MIDIPortRef p : {inputPort, clockPort, outputPort})
      if (p) MIDIPortDispose(p);
    throw TMWMacOSException(status, "MIDI ports");
  }
}

// The order matters: discovery is waited for first because it works on its own thread with this
// object, then the slots are emptied while the ports still exist, so that an active controller can
// be let go through them.
PatinaHostMIDIManager::~PatinaHostMIDIManager() {
  WaitDiscovery();
  for (int s = 0; s < PatinaHostMIDIManager_MIDIReveiveSlotCount; ++s) {
    try {
      // Endpoint 0 matches no source, so this empties the slot. A failure is swallowed because
      // nothing may leave a destructor.
      SetSource(s, 0, false);
    } catch (...) {
    }
  }
  // Disposing waits for read procedures in progress, which take `midiLock`: no lock is held here.
  for (MIDIPortRef p : {inputPort, clockPort, outputPort}) MIDIPortDispose(p);
  // The plug-in outlives the manager: it is told that no host object is there any more.
  if (plugin) {
    PatinaHostPropertyData gone{nullptr, nullptr, kPatinaInterfaceVersion};
    unit.ExchangeInterfaces(gone);
  }
}

void PatinaHostMIDIManager::SetSampleRateAndBufferFrameSize(double rate, uint32_t count) {
  sampleRate = rate;
  frames = count;
}

void PatinaHostMIDIManager::InProcess(uint64_t hostTimeNanos) {
  // An unknown time keeps the previous cycle's start, so offsets are still measured from a real
  // one.
  if (hostTimeNanos) renderStartNanos.store(hostTimeNanos, std::memory_order_relaxed);
}

uint32_t PatinaHostMIDIManager::SampleOffset(MIDITimeStamp stamp) const {
  // At 44100 Hz with 512 frames, a packet 2 ms after the start gives 88, and one 20 ms after it
  // would give 882 and is held at 511.
  return CalcMIDISampleOffset(stamp ? AudioConvertHostTimeToNanos(stamp) : 0, renderStartNanos.load(std::memory_order_relaxed), sampleRate, frames);
}

// The caller holds `midiLock`. Null is returned for endpoint 0 and for one that is not in the
// list.
PatinaHostMIDIManager::SourceData* PatinaHostMIDIManager::FindLocked(MIDIEndpointRef endpoint) {
  if (!endpoint) return nullptr;
  for (auto& s : sources)
    if (s->endpoint == endpoint) return s.get();
  return nullptr;
}

// Called with `midiLock` held. Slots may share a source, so uses are counted and the port is
// connected just for the first; two slots on one endpoint give a count of 2 and a single
// connection.
void PatinaHostMIDIManager::Connect(MIDIEndpointRef endpoint) {
  if (connections[endpoint]++ == 0) {
    OSStatus status = MIDIPortConnectSource(inputPort, endpoint, reinterpret_cast<void*>(uintptr_t(endpoint)));
    if (status != noErr) {
      // The count is taken back, otherwise the next attempt would find it above 0 and never
      // connect.
      if (--connections[endpoint] == 0) connections.erase(endpoint);
      throw TMWMacOSException(status, "MIDIPortConnectSource");
    }
  }
}

// The counterpart of Connect, also under `midiLock`: the port lets go when the last use ends, and
// an endpoint without a count is ignored.
void PatinaHostMIDIManager::Disconnect(MIDIEndpointRef endpoint) {
  auto it = connections.find(endpoint);
  if (it == connections.end()) return;
  if (--it->second == 0) {
    connections.erase(it);
    MIDIPortDisconnectSource(inputPort, endpoint);  // a vanished endpoint has nothing left to disconnect
  }
}

// ---- receiving ----

void PatinaHostMIDIManager::InputReadProc(const MIDIPacketList* list, void* refCon, void* connRefCon) {
  // The connection's reference is the endpoint's number, not a pointer to its SourceData, so a
  // packet arriving after its source has left the list finds no entry instead of a dangling
  // object.
  static_cast<PatinaHostMIDIManager*>(refCon)->HandleMIDIPackets(list, MIDIEndpointRef(uintptr_t(connRefCon)));
}

void PatinaHostMIDIManager::ClockReadProc(const MIDIPacketList* list, void* refCon, void*) {
  static_cast<PatinaHostMIDIManager*>(refCon)->HandleClockPackets(list);
}

namespace {
// Passes one source's messages to the unit, keeping its system-exclusive messages for the
// controller handling when the source speaks to the host rather than to the plug-in.
class ToUnit : public MidiInputSink {
 public:
  ToUnit(HostMIDIUnit& u, bool mute, bool forHost) : unit(u), mute(mute), forHost(forHost) {}
  void OnShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
    if (!mute) unit.MIDIEvent(status, d1, d2, offset);
  }
  void OnRealtime(uint8_t status) override {
    // Clock ticks of an input are not passed on: the clock input is the unit's only clock.
    if (!mute && status != 0xF8) unit.MIDIEvent(status, 0, 0, offset);
  }
  void OnSysEx(const uint8_t* m, size_t n) override {
    // While muted by discovery, every source's exclusive messages are kept, since an answer may
    // come from one not yet known as a controller.
    if (forHost || mute) {
      // Only the maker's and universal messages concern the host.
      if (n >= 2 && (m[1] == 0x42 || m[1] == 0x7E)) kept.emplace_back(m, m + n);
    } else {
      unit.SysEx(m, n);
    }
  }
  HostMIDIUnit& unit;
  bool mute, forHost;
  uint32_t offset = 0;
  // These are copies because the parser reuses its buffer for the following message.
  std::vector<std::vector<uint8_t>> kept;
};
}  // namespace

void PatinaHostMIDIManager::HandleMIDIPackets(const MIDIPacketList* list, MIDIEndpointRef endpoint) {
  // Collected under the lock and handled after it is released, because handling may call the
  // plug-in.
  std::vector<std::vector<uint8_t>> forHost;
  bool active = false;
  {
    std::lock_guard<std::mutex> guard(midiLock);
    SourceData* s = FindLocked(endpoint);
    if (!s) return;
    for (const SlotData& slot : slots) active |= slot.source == s && slot.active;
    // A controller's exclusive port speaks to the host, also while it is being switched on or off.
    const bool controller = s->kind == kSourceController0 || s->kind == kSourceController1 || s->kind == kSourceController2;
    // `discovering` is read once here, so a whole packet list is either muted or passed on.
    ToUnit sink(unit, discovering, active || controller);
    const MIDIPacket* p = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
      sink.offset = SampleOffset(p->timeStamp);
      s->parser.Parse(p->data, std::min<size_t>(p->length, sizeof p->data), sink);
    }
    forHost.swap(sink.kept);
  }
  for (const auto& m : forHost) HandleSysEx(endpoint, m.data(), m.size(), active);
}

void PatinaHostMIDIManager::HandleClockPackets(const MIDIPacketList* list) {
  bool ticked = false;
  const MIDIPacket* p = &list->packet[0];
  for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
    const size_t n = std::min<size_t>(p->length, sizeof p->data);
    for (size_t k = 0; k < n; ++k) {
      if (p->data[k] != 0xF8) continue;
      // A stamp of 0 is timed at the current host time for the tempo, yet the event itself goes to
      // offset 0.
      tempo.Tick(StampNanos(p->timeStamp) / 1000);
      unit.MIDIEvent(0xF8, 0, 0, SampleOffset(p->timeStamp));
      ticked = true;
    }
  }
  // One update per list, after its ticks are all stored, so a batch moves the smoothed value once.
  if (ticked) tempo.Update();
}

// ---- slots and the clock input ----

void PatinaHostMIDIManager::SetClockSyncSource(MIDIEndpointRef endpoint) {
  std::lock_guard<std::mutex> guard(midiLock);
  if (endpoint == clockSource) return;
  if (clockSource) MIDIPortDisconnectSource(clockPort, clockSource);
  // Cleared before connecting: if that fails, the same endpoint can be tried again instead of
  // being taken for the current one above.
  clockSource = 0;
  if (endpoint) {
    OSStatus status = MIDIPortConnectSource(clockPort, endpoint, nullptr);
    if (status != noErr) throw TMWMacOSException(status, "MIDIPortConnectSource");
    clockSource = endpoint;
  }
}

void PatinaHostMIDIManager::SetSource(int slot, MIDIEndpointRef endpoint, bool exclusive) {
  TMW_THROW_IF_NOT(slot >= 0 && slot < PatinaHostMIDIManager_MIDIReveiveSlotCount);
  SourceData* old = nullptr;
  bool wasActive = false;
  SourceData* next = nullptr;
  bool nextActive = false;
  Controller oldController{};
  MIDIEndpointRef oldNext = 0;
  {
    std::lock_guard<std::mutex> guard(midiLock);
    next = FindLocked(endpoint);
    // A sub-id 1 controller is active whether or not `exclusive` is asked for; another source is
    // active just on request.
    nextActive = next && (next->kind == kSourceController1 || exclusive);
    SlotData& s = slots[slot];
    if (s.source == next && s.active == nextActive) return;
    old = s.source;
    wasActive = s.active;
    // What the farewell exchange needs is copied now, as it runs later without the lock.
    if (old && wasActive && old->hasExclusive && (old->kind == kSourceController0 || old->kind == kSourceController2)) {
      oldController = {old->endpoint, old->exclusive.destination,
                       uint8_t(old->kind == kSourceController0 ? kControllerSub0 : kControllerSub2),
                       old->exclusive.channel};
      oldNext = old->exclusive.nextSource;
    }
    s.source = next;
    s.active = nextActive;
    // Drops running status or a half-received message left from earlier use of this source.
    if (next) next->parser.Reset();
    // The new use is counted before the old one is dropped. When just the active state of the same
    // source changes, the count goes from 1 to 2 and back to 1, and the port stays connected
    // throughout.
    if (next) Connect(next->endpoint);
  }
  const MIDIEndpointRef oldEndpoint = old ? old->endpoint : 0;
  if (old && wasActive && plugin) plugin->OnControllerDisconnected(oldEndpoint);
  if (oldController.source) {
    try {
      DeactivateController(oldController, oldNext);
    } catch (...) {
      // A controller that does not acknowledge is let go all the same.
    }
  }
  // The old source stays connected until here because its acknowledgement of the deactivation
  // arrives through that connection.
  if (old) {
    std::lock_guard<std::mutex> guard(midiLock);
    Disconnect(oldEndpoint);
  }
  if (!next || !nextActive) return;
  // This kind needs no activation exchange; the plug-in is told at once.
  if (next->kind == kSourceController1) {
    if (plugin) plugin->OnControllerConnected(1, next->endpoint);
    return;
  }
  try {
    ActivateController(next);
  } catch (...) {
    std::lock_guard<std::mutex> guard(midiLock);
    // The source stays in the slot as an ordinary, inactive one. The check is needed because the
    // slot may have been given another source while no lock was held.
    if (slots[slot].source == next) slots[slot].active = false;
    throw;
  }
}

void PatinaHostMIDIManager::GetSourceType(MIDIEndpointRef endpoint, int& type, int& port) {
  std::lock_guard<std::mutex> guard(midiLock);
  SourceData* s = FindLocked(endpoint);
  TMW_THROW_IF_NULL(s);
  type = s->kind;
  port = s->port;
  // Kinds 5 to 7 are reported as 0 to 2 with 0x10000 added to the port: kind 6 on port 3 becomes
  // type 1, port 65539.
  if (type >= kSourceBefore2) {
    type -= kSourceBefore2;
    port += 0x10000;
  }
}

// ---- the host interface ----

int PatinaHostMIDIManager::DeviceLedID(int led) {
  // 20 and 21 trade places, 29 to 43 move up by three (30 becomes 33), and an id outside the
  // table, negative ones included, ends as 47.
  if ((led >= 0 && led <= 19) || led == 22 || led == 24) return led;
  switch (led) {
    case 20: return 21;
    case 21: return 20;
    case 23: return 25;
    case 25: return 29;
    case 26: return 28;
    case 27: return 26;
    case 28: return 27;
    default: return led >= 29 && led <= 43 ? led + 3 : 47;
  }
}

int PatinaHostMIDIManager::DeviceLedState(int state) {
  // 0 and 1 trade places, 2 and 3 stay, and an unlisted state becomes 0.
  switch (state) {
    case 0: return 1;
    case 2: return 2;
    case 3: return 3;
    default: return 0;
  }
}

void PatinaHostMIDIManager::SetLed_patinavstinterface1(MIDIEndpointRef target, LED_ID led, LED_STATE state, int value) {
  std::lock_guard<std::mutex> guard(displayLock);
  // Ids and states are translated before queuing, so the queue holds device numbers.
  ledQueue.push_back({target, DeviceLedID(led), DeviceLedState(state), value});
  compat::RequestIdleTick();  // the idle tick sends it
}

void PatinaHostMIDIManager::SetLcd_patinavstinterface1(MIDIEndpointRef target, LCD_ID lcd, LCD_COLOR colour,
                                                       const char text[8]) {
  // Displays 1 to 8 are the device's 0 to 7 and the main display is its 8; no other id exists.
  if (lcd < 0 || lcd > 8 || !text) return;
  LcdData d{target, lcd == 0 ? 8 : lcd - 1, colour, {}};
  // Exactly 8 bytes are taken, with no terminator expected or added. The copy lets the caller
  // reuse its buffer at once.
  std::memcpy(d.text, text, 8);
  std::lock_guard<std::mutex> guard(displayLock);
  lcdQueue.push_back(d);
  compat::RequestIdleTick();  // the idle tick sends it
}

void PatinaHostMIDIManager::SetLedRt18_patinavstinterface1(MIDIEndpointRef target, LED_RT18_ID led, LED_STATE state,
                                                           int value) {
  std::lock_guard<std::mutex> guard(displayLock);
  // Unlike the other LEDs, the id is queued as given; just the state is translated.
  rt18Queue.push_back({target, led, DeviceLedState(state), value});
  compat::RequestIdleTick();  // the idle tick sends it
}

void PatinaHostMIDIManager::GetCpuCost_patinavstinterface1(bool* processing, float* loadPercent, bool* flag1,
                                                           float* number, bool* flag2) {
  bool running = false;
  float load = 0;
  // A source set through SetCpuLoadSource replaces the engine's meter altogether.
  if (cpuLoad) {
    cpuLoad(running, load);
  } else {
    // The audio engine's meter (0 until a whole ring of the current run was measured).
    running = CalcCPULoad_GetIsProcessing();
    CalcCPULoad_GetCPULoad(load);
  }
  // Each result is optional, so a null pointer is skipped. The load is a fraction: 0.25 is
  // reported as 25 percent.
  if (processing) *processing = running;
  if (loadPercent) *loadPercent = 100.0f * load;
  if (flag1) *flag1 = false;
  if (number) *number = 0.0f;
  if (flag2) *flag2 = false;
}

}  // namespace standalone
