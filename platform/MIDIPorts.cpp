/*
 * Finds the instrument's endpoints in the MIDI system, parses what they send and sends messages to
 * them. Enumeration packs an endpoint reference into a device key, and Open unpacks it again.
 * Incoming packet lists pass on the MIDI thread from the static read procedure to a byte parser,
 * which calls the callback with the input's lock held. A long output message lives in a heap
 * record that SendLong, Close and Completion share under one mutex.
 */
#include "platform/MIDIPorts.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "compat/Clock.h"
#include "framework/Trace.h"
#include "platform/TMWUtils.h"

namespace {

// A name with a character outside this encoding cannot be converted: getPropertyName throws, so
// isZemrasEndpoint answers false.
constexpr CFStringEncoding kSystemEncoding = kCFStringEncodingMacRoman;

// Holds a CLumMutex for a scope, released also when a callback throws.
class MutexHold {
 public:
  explicit MutexHold(CLumMutex& m) : mutex(m) { mutex.Lock(); }
  ~MutexHold() { mutex.Unlock(); }
  MutexHold(const MutexHold&) = delete;
  MutexHold& operator=(const MutexHold&) = delete;

 private:
  CLumMutex& mutex;
};

// Owns a Core Foundation string for one scope or call. The text must be valid UTF-8, since
// CFRelease does not accept null.
class CFName {
 public:
  explicit CFName(const char* text) : ref(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)) {}
  ~CFName() { CFRelease(ref); }
  CFName(const CFName&) = delete;
  CFName& operator=(const CFName&) = delete;
  operator CFStringRef() const { return ref; }

 private:
  CFStringRef ref;
};

// Length of a short message from its status byte; 0 for bytes that cannot start one (no running status).
unsigned int ShortMessageLength(unsigned char status) {
  if (status < 0x80) return 0;
  // The low four bits of a channel message are its channel: 0x93 masks to 0x90 and gives 3.
  switch (status & 0xF0) {
    case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return 3;
    case 0xC0: case 0xD0: return 2;
    default: break;
  }
  switch (status) {
    case 0xF2: return 3;
    case 0xF3: return 2;
    case 0xF6: case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF: return 1;
    default: return 0;
  }
}

// Reads back the reference whose raw bytes AppendInstrumentEndpoints stored in the key. It throws
// on a null key or too few bytes, so it is called inside the try of Open; memcpy needs no
// alignment of the bytes.
MIDIEndpointRef EndpointOfKey(const MIDIDevKey* key) {
  if (!key) throw TMWNullException("pdk", nullptr);
  if (!(key->inst.size() >= sizeof(MIDIEndpointRef)))
    throw TMWIfNotException("pdk->inst.size() >= sizeof(MIDIEndpointRef)", nullptr);
  MIDIEndpointRef ref;
  std::memcpy(&ref, key->inst.data(), sizeof(ref));
  return ref;
}

// One loop serves sources and destinations through the two function pointers. It adds to the list
// without clearing it, and entries added before an exception stay.
void AppendInstrumentEndpoints(std::vector<MIDIDevKey>* keys, ItemCount (*count)(), MIDIEndpointRef (*get)(ItemCount)) {
  if (!keys) return;
  try {
    ItemCount n = count();
    for (ItemCount i = 0; i < n; ++i) {
      MIDIEndpointRef endpoint = get(i);
      if (!endpoint) continue;
      eDevType type;
      if (!isZemrasEndpoint(endpoint, type) || type != eDevType_Zemra) continue;
      keys->emplace_back(type, getEndPointString(endpoint).c_str(), &endpoint, unsigned(sizeof(endpoint)));
    }
  } catch (...) {
  }
}

// Shared by all output ports and not a member, because a completion can arrive when its port is
// already gone.
std::mutex& PendingLock() {
  static std::mutex m;
  return m;
}

}  // namespace

MIDIDevKey::MIDIDevKey(eDevType type_, const char* name_, const void* data, unsigned int size) : type(type_) {
  if (name_) name = name_;
  if (data && size) inst.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
}

bool MIDIDevKey::operator==(const MIDIDevKey& other) const {
  return type == other.type && name == other.name && inst == other.inst;
}

// With two instrument keys in the list, the second finds sameType 2 and earlier 1 and becomes
// "USB-MIDI #2"; a lone one gets no number. Numbers follow list order, so they shift when the list
// changes.
std::string MIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key) {
  int sameType = 0;
  for (const MIDIDevKey& k : keys) sameType += k.type == key.type;
  int earlier = 0;
  for (const MIDIDevKey& k : keys) {
    if (k == key) {
      std::string suffix = sameType > 1 ? " #" + std::to_string(earlier + 1) : std::string();
      return (key.type == eDevType_Zemra ? "USB-MIDI" : "Unknown") + suffix;
    }
    earlier += k.type == key.type;
  }
  return "";
}

std::string getPropertyName(void* object, CFStringRef property, CFStringEncoding encoding) {
  CFStringRef value = nullptr;
  OSStatus status = MIDIObjectGetStringProperty(MIDIObjectRef(reinterpret_cast<uintptr_t>(object)), property, &value);
  if (status != noErr) throw TMWMacOSException(status, nullptr);
  CFStringRef cfStr = value;
  if (!cfStr) throw TMWNullException("cfStr", nullptr);
  std::string text;
  bool converted = CFStringRefUtils::convertCFStringRefToBasicString(cfStr, encoding, text);
  // The caller owns the string it got, so it is released before the check that may throw.
  CFRelease(cfStr);
  if (!converted) throw TMWIfNotException("convertCFStringRefToBasicString", nullptr);
  return text;
}

// The pointer only carries the reference's number; getPropertyName casts it back and nothing may
// dereference it.
static void* AsObject(MIDIObjectRef ref) { return reinterpret_cast<void*>(uintptr_t(ref)); }

// Gives "device:endpoint". The result is empty when the endpoint has no entity or device; when
// only the endpoint's own name fails, the device name and colon remain.
std::string getEndPointString(MIDIEndpointRef endpoint) {
  std::string text;
  try {
    MIDIEntityRef entity = 0;
    MIDIDeviceRef device = 0;
    if (MIDIEndpointGetEntity(endpoint, &entity) != noErr || !entity) return text;
    if (MIDIEntityGetDevice(entity, &device) != noErr || !device) return text;
    text = getPropertyName(AsObject(device), kMIDIPropertyName, kSystemEncoding);
    text += ":";
    text += getPropertyName(AsObject(endpoint), kMIDIPropertyName, kSystemEncoding);
  } catch (...) {
  }
  return text;
}

bool isZemrasEndpoint(MIDIEndpointRef endpoint, eDevType& type) {
  type = eDevType_None;
  try {
    std::string maker = getPropertyName(AsObject(endpoint), kMIDIPropertyManufacturer, kSystemEncoding);
    std::string model = getPropertyName(AsObject(endpoint), kMIDIPropertyModel, kSystemEncoding);
    // The first maker text needs the exact model, the second accepts any model that begins with
    // it: rfind from position 0 can match only at the start.
    bool zemra = (maker == "VAEL INC." && model == "ZEMRA") || (maker == "VAEL" && model.rfind("ZEMRA", 0) == 0);
    if (zemra) type = eDevType_Zemra;
    return zemra;
  } catch (...) {
    return false;
  }
}

CCoreMIDIIn::CCoreMIDIIn() { lock.Create(); }

CCoreMIDIIn::~CCoreMIDIIn() {
  // The read procedure takes the lock, so input has to stop before the lock is destroyed.
  Close();
  lock.Destroy();
}

void CCoreMIDIIn::AppendEnumDevices(std::vector<MIDIDevKey>* keys) {
  AppendInstrumentEndpoints(keys, MIDIGetNumberOfSources, MIDIGetSource);
}

bool CCoreMIDIIn::Open(const MIDIDevKey* key, IMIDIInCallback* cb, int, int) {
  Close();
  try {
    TMW_THROW_IF_OSERR(MIDIClientCreate(CFName("MIDIClient"), nullptr, nullptr, &client));
    // Clears what an earlier connection left half parsed, while no port exists that could deliver
    // bytes.
    EndSysEx();
    shortMessage.clear();
    TMW_THROW_IF_OSERR(MIDIInputPortCreate(client, CFName("Input Port"), MIDIReadProcStatic, this, &port));
    MIDIEndpointRef source = EndpointOfKey(key);
    if (!source) return false;
    // Set before connecting, as the MIDI thread may deliver bytes before the connect call returns.
    callback = cb;
    TMW_THROW_IF_OSERR(MIDIPortConnectSource(port, source, nullptr));
    endpoint = source;
    return true;
  } catch (...) {
    return false;
  }
}

void CCoreMIDIIn::Close() {
  // Disposing the client waits for a read procedure still running on the MIDI thread.
  if (client) MIDIClientDispose(client);
  // Cleared only after the disposal, because a read procedure still running uses the callback.
  client = 0;
  port = 0;
  endpoint = 0;
  callback = nullptr;
}

bool CCoreMIDIIn::IsOpen() { return port != 0 && endpoint != 0; }

void CCoreMIDIIn::MIDIReadProcStatic(const MIDIPacketList* list, void* readProcRefCon, void*) {
  if (readProcRefCon && list) static_cast<CCoreMIDIIn*>(readProcRefCon)->MIDIReadProc(list);
}

void CCoreMIDIIn::MIDIReadProc(const MIDIPacketList* list) {
  try {
    const MIDIPacket* packet = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, packet = MIDIPacketNext(packet)) ReadPacket(*packet);
    // ReadPacket has released the lock by now, so it is taken again for the shared state. Stray
    // bytes are reported once per packet list, however many came.
    MutexHold hold(lock);
    if (strayBytes && callback) callback->OnMIDIActivity(this);
    strayBytes = false;
    // Tested once per list, so a piece can be larger than the limit: 4096 bytes wait, 4097 are
    // handed on. A message that ended within the list has already emptied the buffer.
    if (sysexBuffer.size() > kPieceSize) {
      // A large message goes on in pieces; the receiver joins them up to the piece that ends with F7.
      if (callback) callback->OnMIDILong(this, 0, sysexBuffer.data(), unsigned(sysexBuffer.size()));
      // inSysEx and sysexTotal stay as they are, so the message continues and its length limit
      // counts across pieces.
      sysexBuffer.clear();
    }
  } catch (...) {
  }
}

void CCoreMIDIIn::ReadPacket(const MIDIPacket& packet) {
  size_t size = std::min<size_t>(packet.length, sizeof(packet.data));
  MutexHold hold(lock);
  const unsigned char* data = packet.data;
  for (size_t at = 0; at < size;) {
    if (inSysEx && data[at] < 0x80) {
      // The body of a message: its run of data bytes goes in at once, up to the length limit.
      size_t end = at;
      while (end < size && data[end] < 0x80) ++end;
      // sysexTotal never passes kMaxSysExSize - 1 here, so the subtraction cannot wrap. With
      // 1,048,570 bytes counted and a run of 8, 5 go in; the sixth goes to ReadByte, which drops
      // the message, and the last two count as stray bytes.
      const size_t n = std::min(end - at, kMaxSysExSize - 1 - sysexTotal);
      sysexBuffer.insert(sysexBuffer.end(), data + at, data + at + n);
      sysexTotal += n;
      at += n;
      if (at == end) continue;
    }
    ReadByte(data[at++]);
  }
}

// MIDI 1.0 lets real-time bytes (F8-FF) appear anywhere, inside a system-exclusive message or a short
// message too: they are delivered on their own, in order, and never become part of the other message.
void CCoreMIDIIn::ReadByte(unsigned char b) {
  if (b >= 0xF8) {
    // F9 and FD have length 0 and are swallowed; the open message is untouched either way.
    if (ShortMessageLength(b) == 1 && callback) callback->OnMIDIShort(this, 0, &b, 1);
    return;
  }
  if (inSysEx) {
    if (b < 0x80) {
      if (sysexTotal + 1 >= kMaxSysExSize) {
        TRACE("MIDIIn: system-exclusive message longer than %u bytes dropped\n", unsigned(kMaxSysExSize));
        EndSysEx();  // the rest of the message is data bytes without status and falls away
        return;
      }
      sysexBuffer.push_back(b);
      ++sysexTotal;
      return;
    }
    if (b == 0xF7) {
      sysexBuffer.push_back(b);
      // After earlier pieces the buffer holds only the remainder, which may be as little as the F7
      // alone.
      if (callback) callback->OnMIDILong(this, 0, sysexBuffer.data(), unsigned(sysexBuffer.size()));
      EndSysEx();
      return;
    }
    // Any other status byte ends the message unfinished (its F7 was lost); the byte starts what follows.
    // The receiver drops pieces it holds when the next message's F0 arrives.
    TRACE("MIDIIn: system-exclusive message without F7 dropped after %u bytes\n", unsigned(sysexTotal));
    EndSysEx();
  }
  if (b == 0xF0) {
    inSysEx = 1;
    sysexBuffer.assign(1, b);
    sysexTotal = 1;
    shortMessage.clear();
    return;
  }
  if (b >= 0x80) {
    // A new status replaces a short message still waiting for data; the unfinished one is dropped.
    shortMessage.assign(1, b);
  } else if (shortMessage.empty()) {
    strayBytes = true;
    return;  // a data byte without status: there is no running status
  } else {
    shortMessage.push_back(b);
  }
  // For 90 3C 64 the length is 3, so the message goes out at 64 and is cleared; a following 3E 64
  // is stray. A lone F7 has length 0 and is discarded at once.
  unsigned int length = ShortMessageLength(shortMessage[0]);
  if (length == 0) {
    shortMessage.clear();
  } else if (shortMessage.size() == length) {
    if (callback) callback->OnMIDIShort(this, 0, shortMessage.data(), length);
    shortMessage.clear();
  }
}

void CCoreMIDIIn::EndSysEx() {
  inSysEx = 0;
  sysexBuffer.clear();
  sysexTotal = 0;
}

// A send the platform may still be working on; it outlives a timed-out wait and is freed by its completion.
struct CoreMIDIOut::PendingSend {
  MIDISysexSendRequest request{};
  // The request points into this buffer, so it must not be resized while the send runs.
  std::vector<Byte> data;
  CoreMIDIOut* owner = nullptr;
};

CoreMIDIOut::CoreMIDIOut() = default;

CoreMIDIOut::~CoreMIDIOut() { Close(); }

void CoreMIDIOut::AppendEnumDevices(std::vector<MIDIDevKey>* keys) {
  AppendInstrumentEndpoints(keys, MIDIGetNumberOfDestinations, MIDIGetDestination);
}

bool CoreMIDIOut::Open(const MIDIDevKey* key, int, int) {
  Close();
  try {
    TMW_THROW_IF_OSERR(MIDIClientCreate(CFName("MIDIClient"), nullptr, nullptr, &client));
    TMW_THROW_IF_OSERR(MIDIOutputPortCreate(client, CFName("Output Port"), &port));
    endpoint = EndpointOfKey(key);
    if (!endpoint) return false;
    sendDone.Create();
    return true;
  } catch (...) {
    return false;
  }
}

void CoreMIDIOut::Close() {
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    if (pending) {
      // Detaching under the mutex comes first, so that a late completion finds no owner and leaves
      // the event destroyed below alone.
      std::atomic_ref<Boolean>(pending->request.complete).store(true);
      pending->owner = nullptr;
      pending = nullptr;
    }
  }
  if (client) MIDIClientDispose(client);
  client = 0;
  port = 0;
  endpoint = 0;
  sendDone.Destroy();
}

bool CoreMIDIOut::IsOpen() { return port != 0 && endpoint != 0; }

bool CoreMIDIOut::SendShort(const void* data, unsigned int size, uint64_t stampMicros) {
  if (!endpoint || !data || size == 0 || size > sizeof(MIDIPacket::data)) return false;
  Byte buffer[MIDIPacketListSize(1)];
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer);
  MIDIPacket* packet = MIDIPacketListInit(list);
  // Microseconds become nanoseconds: 2,500 gives 2,500,000, and 0 stays 0.
  MIDIPacketListAdd(list, sizeof(buffer), packet, MIDITimeStamp(stampMicros) * 1000, size,
                    static_cast<const Byte*>(data));
  return MIDISend(port, endpoint, list) == noErr;
}

// Blocks until the completion or the timeout. The data is copied, so the caller may free its own
// after a timeout too. A port tracks one pending send, so calls must not overlap.
bool CoreMIDIOut::SendLong(const void* data, unsigned int size, unsigned int timeoutMs) {
  if (!endpoint || (!data && size)) return false;
  sendDone.Reset();
  auto* send = new PendingSend;
  send->data.assign(static_cast<const Byte*>(data), static_cast<const Byte*>(data) + size);
  send->request.destination = endpoint;
  send->request.data = send->data.data();
  send->request.bytesToSend = size;
  send->request.completionProc = Completion;
  send->request.completionRefCon = send;
  send->owner = this;
  {
    std::lock_guard<std::mutex> guard(PendingLock());
    // Recorded before the send starts, because the completion may run before MIDISendSysex
    // returns.
    pending = send;
  }
  if (MIDISendSysex(&send->request) != noErr) {
    std::lock_guard<std::mutex> guard(PendingLock());
    pending = nullptr;
    delete send;
    return false;
  }
  bool done = sendDone.Wait(timeoutMs);
  sendDone.Reset();
  std::lock_guard<std::mutex> guard(PendingLock());
  // Only the pointer is compared: if the completion slipped in between the timeout and this lock,
  // the record is already freed.
  if (pending == send) {
    // Timed out: tell the platform to stop; its late completion only frees the record.
    std::atomic_ref<Boolean>(send->request.complete).store(true);
    send->owner = nullptr;
    pending = nullptr;
  }
  return done;
}

void CoreMIDIOut::Completion(MIDISysexSendRequest* request) {
  if (!request || !request->completionRefCon) return;
  auto* send = static_cast<PendingSend*>(request->completionRefCon);
  std::lock_guard<std::mutex> guard(PendingLock());
  // A record without an owner timed out or lost its port, and is only freed.
  if (send->owner && std::atomic_ref<Boolean>(request->complete).load()) {
    // Stored before the event is set, so the woken sender reads the time of its own message.
    send->owner->longSentAt = compat::NowMicros();
    send->owner->pending = nullptr;
    send->owner->sendDone.Set();
  }
  delete send;
}

// The caller owns the object and can delete it through the interface, whose destructor is virtual.
IMIDIIn* MIDIInCreate() { return new CCoreMIDIIn; }
IMIDIOut* MIDIOutCreate() { return new CoreMIDIOut; }
