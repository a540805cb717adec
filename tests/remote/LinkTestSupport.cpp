/*
 * Bytes sent to the virtual device arrive in OnBytes, which records them and hands finished
 * system-exclusive messages to the responder, whose answer goes back out through Send.
 * MiniInstrument installs its Answer as that responder and builds replies from a few settings and
 * a computed pattern. On the other side of the link, RecordingModel turns callbacks into stored
 * dumps or short text events that tests compare literally. The recorded lists are guarded by a
 * mutex and handed out as copies, so a test can read them while more arrives.
 */
#include "LinkTestSupport.h"

#include <cstdarg>
#include <cstdio>

namespace linktest {

using namespace Q52230;
namespace vm = compat::midi;

ScriptedDevice::ScriptedDevice(const std::string& name, const std::string& manufacturer, const std::string& model,
                               std::vector<std::string> ports) {
  // The handler captures this, so the object has to stay at its address while the device is
  // registered.
  device = vm::RegisterVirtualDevice({name, manufacturer, model, std::move(ports)},
                                     [this](unsigned port, const Byte* d, size_t n) { OnBytes(port, d, n); });
}

ScriptedDevice::~ScriptedDevice() { Unplug(); }

void ScriptedDevice::ShapeToDevice(const vm::LinkShape& fromComputer, unsigned port) {
  vm::SetLinkShape(Destination(port), fromComputer);
}

void ScriptedDevice::Unplug() {
  // Zeroing the handle makes a second call do nothing, as when a test unplugs the device and the
  // destructor follows.
  if (device) vm::UnregisterVirtualDevice(device);
  device = 0;
}

void ScriptedDevice::SetResponder(Responder r) {
  std::lock_guard<std::mutex> hold(lock);
  responder = std::move(r);
}

// An empty vector sends nothing, which is how a responder leaves a message unanswered.
void ScriptedDevice::Send(const Bytes& bytes, unsigned port) {
  if (!bytes.empty()) vm::VirtualDeviceSend(device, port, bytes.data(), bytes.size());
}

std::vector<Bytes> ScriptedDevice::Received() {
  std::lock_guard<std::mutex> hold(lock);
  return received;
}

// A system-exclusive message still being assembled is kept, and is recorded whole when its end
// arrives.
void ScriptedDevice::ClearReceived() {
  std::lock_guard<std::mutex> hold(lock);
  received.clear();
}

MIDIEndpointRef ScriptedDevice::Source(unsigned port) const { return vm::VirtualSource(device, port); }
MIDIEndpointRef ScriptedDevice::Destination(unsigned port) const { return vm::VirtualDestination(device, port); }

void ScriptedDevice::Shape(const vm::LinkShape& toComputer, unsigned port) {
  vm::SetLinkShape(Source(port), toComputer);
}

void ScriptedDevice::OnBytes(unsigned port, const uint8_t* data, size_t size) {
  std::vector<Bytes> complete;
  Responder respond;
  {
    std::lock_guard<std::mutex> hold(lock);
    // The responder is copied here and called after the lock is released: the mutex is not
    // recursive, so a responder that called Received() under it would deadlock.
    respond = responder;
    // Outside a system-exclusive message, a chunk that does not begin with F0 becomes one entry,
    // however many short messages it holds, and is not offered to the responder.
    if (!inSysEx && size > 0 && data[0] != 0xF0) {
      received.emplace_back(data, data + size);
      return;
    }
    // Assembly goes byte by byte because a message may span several calls or share a chunk with
    // others. A new F0 discards an unfinished message, and bytes between an F7 and the next F0 are
    // dropped: F0 7E F7 F6 records only F0 7E F7.
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == 0xF0) {
        inSysEx = true;
        partial.clear();
      }
      if (!inSysEx) continue;
      partial.push_back(data[i]);
      if (data[i] == 0xF7) {
        inSysEx = false;
        received.push_back(partial);
        complete.push_back(partial);
      }
    }
  }
  if (!respond) return;
  for (const Bytes& message : complete) Send(respond(message), port);
}

MiniInstrument::MiniInstrument(ScriptedDevice& d, unsigned g) : channel(g), device(d) {
  // This replaces any earlier responder and captures this, so the instrument must outlive the last
  // message delivered to the device.
  device.SetResponder([this](const Bytes& m) { return Answer(m); });
}

Bytes MiniInstrument::Body(uint32_t size, uint8_t seed) {
  Bytes body(size);
  // The sum is cut to its low byte. With seed 0x40, byte 0 is 0x40 and byte 1 is 0xC3; the i >> 8
  // term makes byte 256 0x41, so a body shifted by a whole 256-byte block still differs. Tests
  // call Body again to get the expected bytes.
  for (uint32_t i = 0; i < size; ++i) body[i] = uint8_t(i * 131 + seed * 17 + (i >> 8));
  return body;
}

Bytes MiniInstrument::Answer(const Bytes& message) {
  if (silent) return {};
  using namespace SysEx;
  const RxMessage m = ClassifyToInstrument(message.data(), message.size(), channel);
  auto toBytes = [](const Message& msg) { return msg.ToVector(); };
  switch (m.type) {
    case RxType::kIdentityRequest: {
      const uint8_t version[4] = {1, 2, 3, 0};
      return toBytes(IdentityReply(channel, InstrumentIdentity(version)));
    }
    case RxType::kModeStateRequest:
      return toBytes(ModeAndStateReply(channel, {mode, 0, 0, 0, 0, kModeAndStateMarker}));
    case RxType::kDumpRequest: {
      // Refused requests count too, but those ignored while silent and current-sound requests do
      // not. With requests at 5 and failOnRequest at 7, two are answered, the third is refused,
      // and requests ends at 8.
      const int n = requests++;
      if (n == failOnRequest) return toBytes(ResultReport(channel, 0x02));
      const bool song = m.kind == kDumpSongTimbres || m.kind == kDumpSongControl || m.kind == kDumpSongEvents;
      // With refuseSong at 3, songs 0 to 2 are answered and later ones refused; a negative value
      // turns this off.
      if (song && refuseSong >= 0 && int(m.song) >= refuseSong) return toBytes(ResultReport(channel, 0x03));
      if (m.kind == kDumpSampleBankPresence) {
        Bytes reply = toBytes(DumpHead(channel, DumpKind(m.kind), m.address));
        reply.push_back(kSampleBankPresent);
        reply.push_back(kEnd);
        return reply;
      }
      uint32_t size = DumpBodySize(m.kind, m.address.bank);
      // These two kinds get fixed sizes in place of what DumpBodySize returned.
      if (m.kind == kDumpSongControl) size = 5924;
      if (m.kind == kDumpSongEvents) size = 16;
      // The seed is a sum, so bank 1 with index 4 gives the same pattern as bank 4 with index 1;
      // compare bank and number as well as the body.
      const Bytes body = Body(size, uint8_t(m.kind + m.address.bank + m.address.index2));
      return DumpMessage(DumpHead(channel, DumpKind(m.kind), m.address), body.data(), body.size());
    }
    case RxType::kCurDumpRequest: {
      const Bytes body = Body(CurDumpBodySize(m.kind), uint8_t(0x40 + m.kind));
      return DumpMessage(CurDumpHead(channel, CurrentKind(m.kind)), body.data(), body.size());
    }
    case RxType::kDump:
    case RxType::kCurDump:
    case RxType::kWriteRequest:
    case RxType::kStoreRequest:
    case RxType::kModeChange:
      // The mode is taken even when report holds an error. Dumps sent to the instrument are only
      // acknowledged, so later requests still return the pattern.
      if (m.type == RxType::kModeChange) mode = m.mode;
      return toBytes(ResultReport(channel, report));
    default:
      return {};
  }
}

std::vector<ReceivedDump> RecordingModel::Dumps() {
  std::lock_guard<std::mutex> hold(lock);
  return dumps;
}

std::vector<std::string> RecordingModel::Events() {
  std::lock_guard<std::mutex> hold(lock);
  return events;
}

int RecordingModel::Dump(const char* kind, int bank, int number, const void* data, unsigned int size) {
  std::lock_guard<std::mutex> hold(lock);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  // The body is copied and stored before result is returned, so a dump the model refuses is still
  // listed.
  dumps.push_back({kind, bank, number, Bytes(b, b + size)});
  return result;
}

int RecordingModel::Event(const std::string& text) {
  std::lock_guard<std::mutex> hold(lock);
  events.push_back(text);
  return result;
}

__attribute__((format(printf, 1, 2))) static std::string Format(const char* format, ...) {
  // Text beyond 95 characters is cut off.
  char text[96];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Bytes 90 3C 01 from source 5 become "short 90 3C 01 src 5". The return is 0 whatever result
// holds, so a test's refusal does not touch short messages.
int RecordingModel::OnRcvShortMsg(IRemoteMIDI*, long long, const void* data, unsigned int size, eChgSource source) {
  std::string text = "short";
  for (unsigned int i = 0; i < size; ++i) text += Format(" %02X", static_cast<const uint8_t*>(data)[i]);
  Event(text + Format(" src %d", int(source)));
  return 0;
}
int RecordingModel::OnRcvProgramChange(IRemoteMIDI*, eBankID bank, unsigned int number) {
  return Event(Format("program %d %d", bank, int(number)));
}
int RecordingModel::OnRcvModeAndState(IRemoteMIDI*, const MODEANDSTATE* s) { return Event(Format("state %d", s->mode)); }
int RecordingModel::OnRcvCurProgDump(IRemoteMIDI*, const void* d, unsigned int n) { return Dump("curprog", 0, 0, d, n); }
int RecordingModel::OnRcvProgDump(IRemoteMIDI*, eBankID bank, int number, const void* d, unsigned int n) {
  return Dump("prog", bank, number, d, n);
}
int RecordingModel::OnRcvCurCombiDump(IRemoteMIDI*, const void* d, unsigned int n) { return Dump("curcombi", 0, 0, d, n); }
int RecordingModel::OnRcvCombiDump(IRemoteMIDI*, eBankID bank, int number, const void* d, unsigned int n) {
  return Dump("combi", bank, number, d, n);
}
int RecordingModel::OnRcvCurSongTimbreDump(IRemoteMIDI*, const void* d, unsigned int n) {
  return Dump("cursong", 0, 0, d, n);
}
int RecordingModel::OnRcvSongTimbreDump(IRemoteMIDI*, int song, const void* d, unsigned int n) {
  return Dump("songtimbre", 0, song, d, n);
}
int RecordingModel::OnRcvSongCtrlDump(IRemoteMIDI*, int song, const void* d, unsigned int n) {
  return Dump("songctrl", 0, song, d, n);
}
int RecordingModel::OnRcvSongEventDump(IRemoteMIDI*, int song, const void* d, unsigned int n) {
  return Dump("songevent", 0, song, d, n);
}
int RecordingModel::OnRcvGlobalDump(IRemoteMIDI*, const void* d, unsigned int n) { return Dump("global", 0, 0, d, n); }
int RecordingModel::OnRcvDrumkitDump(IRemoteMIDI*, eBankID bank, int kit, const void* d, unsigned int n) {
  return Dump("drumkit", bank, kit, d, n);
}
int RecordingModel::OnRcvArpPatternDump(IRemoteMIDI*, int pattern, const void* d, unsigned int n) {
  return Dump("arp", 0, pattern, d, n);
}
int RecordingModel::OnRcvPCMBankExistInfo(IRemoteMIDI*, int status, SMSDSBankDumpInfo*) {
  return Event(Format("pcm exist %d", status));
}
int RecordingModel::OnRcvPCMBankInfoBankListDump(IRemoteMIDI*, bool ms, SMSDSBankDumpInfo*, const void* d,
                                                 unsigned int n) {
  return Dump("banklist", ms, 0, d, n);
}
int RecordingModel::OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI*, bool ms, int bank, SMSDSBankDumpInfo*,
                                                       const void* d, unsigned int n) {
  // Here the bank field holds the ms flag as 0 or 1, and the real bank goes into number.
  return Dump("samplenames", ms, bank, d, n);
}
int RecordingModel::OnRcvNotifyExPCMBankChanged() { return Event("pcm changed"); }
int RecordingModel::OnRcvMasterVolumeChange(IRemoteMIDI*, unsigned int volume) {
  return Event(Format("volume %d", int(volume)));
}
int RecordingModel::OnRcvModeChange(IRemoteMIDI*, eMode mode) { return Event(Format("mode %d", mode)); }
int RecordingModel::OnRcvParamChange(IRemoteMIDI*, unsigned char mode, int pid, int value) {
  // The parameter is written as four hex digits and the value in decimal: 1234 and -1 in mode 3
  // give "param 3 04D2 -1".
  return Event(Format("param %d %04X %d", mode, pid, value));
}
int RecordingModel::OnRcvDrumkitParamChange(IRemoteMIDI*, unsigned int kit, unsigned int sub, int p, int v) {
  return Event(Format("kitparam %d %d %d %d", int(kit), int(sub), p, v));
}
int RecordingModel::OnRcvArpPatternParamChange(IRemoteMIDI*, unsigned int pattern, int p, unsigned int sub, int v,
                                               int) {
  // The parameter comes before sub here, the reverse of the drum kit text.
  return Event(Format("arpparam %d %d %d %d", int(pattern), p, int(sub), v));
}
int RecordingModel::OnRcvTimbreSound(IRemoteMIDI*, int, int track, int bank, int program) {
  return Event(Format("timbre %d %d %d", track, bank, program));
}
// Each track reports its own number as its channel; the query is not recorded and ignores result.
int RecordingModel::GetCurTimbreMIDICh(IRemoteMIDI*, int, int track) { return track; }
int RecordingModel::OnRcvPlayStopContinue(IRemoteMIDI*, int status, bool running, bool before) {
  // The flags print as 0 or 1, so "play FA 1 after 0" is a start while stopped.
  return Event(Format("play %02X %d after %d", status, running, before));
}

}  // namespace linktest
