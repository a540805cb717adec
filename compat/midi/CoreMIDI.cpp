/*
 * Implements the CoreMIDI-style calls on a registry that maps integer references to clients,
 * ports, devices and endpoints, guarded by one mutex. Incoming packet lists pass through
 * DeliverToPorts, which copies the source's listeners under the lock and runs the read procedures
 * with it released. Outgoing data goes from MIDISend or MIDISendSysex to the destination's stream,
 * which carries it later on its own thread. Methods ending in Locked need the caller to hold the
 * server lock; DisposePort, DeliverToPorts, alsa::Subscribe and alsa::Refresh must be entered
 * without it. Notification procedures sit under a separate lock.
 */
#include "compat/midi/CoreMIDI.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>
#include <cstring>
#include <string>

#include "compat/Clock.h"
#include "compat/Lasting.h"
#include "compat/midi/MIDIServer.h"

namespace compat::midi {
namespace {

// The port whose read procedure this thread is running, null outside such a call. DisposePort
// compares it with the port being removed, to avoid waiting for its own caller.
thread_local PortState* tlCallingPort = nullptr;

// A null string and a failed conversion both give an empty string. The extra byte in the buffer
// holds the terminating zero.
std::string Utf8(CFStringRef s) {
  if (!s) return {};
  std::vector<char> buffer(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), kCFStringEncodingUTF8)) + 1);
  if (!CFStringGetCString(s, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8)) return {};
  return buffer.data();
}

}  // namespace

void CloseSystemPorts() { alsa::Close(); }

MIDIServer& MIDIServer::Get() {
  static MIDIServer* server = compat::Lasting(new MIDIServer);
  return *server;
}

// References count up from 0x100 and an erased one is not handed out again, so a stale reference
// fails its lookup instead of reaching a newer object.
MIDIObjectRef MIDIServer::AddLocked(MIDIObject object) {
  MIDIObjectRef ref = nextRef++;
  objects.emplace(ref, std::move(object));
  return ref;
}

// A reference of another kind counts as not found, which is how callers reject, say, a client
// passed as a port. The pointer may be used only while the lock is held, since another thread
// could erase the object afterwards.
MIDIObject* MIDIServer::FindLocked(MIDIObjectRef ref, ObjectKind kind) {
  auto it = objects.find(ref);
  return it != objects.end() && it->second.kind == kind ? &it->second : nullptr;
}

MIDIObject* MIDIServer::FindAnyLocked(MIDIObjectRef ref) {
  auto it = objects.find(ref);
  return it != objects.end() ? &it->second : nullptr;
}

void MIDIServer::EraseLocked(MIDIObjectRef ref) { objects.erase(ref); }

std::vector<MIDIPortRef> MIDIServer::PortsOfClientLocked(MIDIClientRef client) {
  std::vector<MIDIPortRef> refs;
  for (auto& [ref, o] : objects) {
    if (o.kind == ObjectKind::Port && o.port->client == client) refs.push_back(ref);
  }
  return refs;
}

// The map is ordered by reference, so endpoints are listed in the order they were added, and that
// order defines the index in MIDIGetSource and MIDIGetDestination.
std::vector<MIDIEndpointRef> MIDIServer::EndpointsLocked(ObjectKind kind) {
  std::vector<MIDIEndpointRef> refs;
  for (auto& [ref, o] : objects) {
    if (o.kind == kind && o.endpoint->present) refs.push_back(ref);
  }
  return refs;
}

namespace {
struct ClientNotify {
  MIDINotifyProc proc;
  void* refCon;
};
// Guards g_notify only. It is not held together with the server lock, so the two have no locking
// order to respect.
std::mutex g_notifyLock;
std::map<MIDIClientRef, ClientNotify> g_notify;

// Packets that arrive unstamped get the host time of their arrival, so that readers can tell intervals.
const MIDIPacketList* Stamped(const MIDIPacketList* list, std::vector<uint8_t>& copy) {
  const MIDIPacket* p = &list->packet[0];
  bool unstamped = false;
  for (uint32_t n = 0; n < list->numPackets; ++n, p = MIDIPacketNext(p)) unstamped |= p->timeStamp == 0;
  if (!unstamped) return list;
  // The received list is const and may be read elsewhere, so the stamps go into a copy. The caller
  // owns that buffer and must keep it alive as long as the returned list is used; a fully stamped
  // list is returned as it is, without copying.
  copy.assign(reinterpret_cast<const uint8_t*>(list),
              reinterpret_cast<const uint8_t*>(list) + MIDIPacketListSize(list->numPackets));
  auto* stamped = reinterpret_cast<MIDIPacketList*>(copy.data());
  // Read once, so unstamped packets of one list share the same arrival time.
  const MIDITimeStamp now = compat::HostTimeNanos();
  MIDIPacket* q = &stamped->packet[0];
  for (uint32_t n = 0; n < stamped->numPackets; ++n, q = MIDIPacketNext(q))
    if (q->timeStamp == 0) q->timeStamp = now;
  return stamped;
}
}  // namespace

// The procedures are copied and then called with the lock released, so one of them may create or
// dispose a client, which takes g_notifyLock itself.
void NotifySetupChanged() {
  std::vector<ClientNotify> procs;
  {
    std::lock_guard<std::mutex> guard(g_notifyLock);
    for (const auto& [client, n] : g_notify) procs.push_back(n);
  }
  const UInt32 message = kMIDIMsgSetupChanged;
  for (const ClientNotify& n : procs) n.proc(&message, n.refCon);
}

void MIDIServer::DeliverToPorts(MIDIEndpointRef source, const MIDIPacketList* received) {
  std::vector<uint8_t> copy;
  const MIDIPacketList* list = Stamped(received, copy);
  std::vector<Listener> targets;
  {
    std::lock_guard<std::mutex> guard(lock);
    MIDIObject* o = FindLocked(source, ObjectKind::Source);
    if (!o) return;
    // The copy lets connections change while the procedures run, and its shared pointers keep each
    // PortState alive even if the port leaves the registry meanwhile.
    targets = o->endpoint->listeners;
    // Calls are counted for all targets before the first one starts, under the same lock as the
    // copy. DisposePort therefore also waits for a port whose turn has not come yet.
    for (Listener& l : targets) l.port->calls++;
  }
  for (Listener& l : targets) {
    tlCallingPort = l.port.get();
    // An exception from a read procedure is swallowed here, so that the count below still goes
    // down and the remaining ports still get the list.
    try {
      if (l.port->proc) l.port->proc(list, l.port->refCon, l.connRefCon);
    } catch (...) {
    }
    tlCallingPort = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    l.port->calls--;
    // The count and `disposing` change under the same lock, so a waiting DisposePort can't miss
    // the wake-up, and nothing is signalled when nobody waits.
    if (disposing) callsDone.notify_all();
  }
}

// Works on the ports' side of the links: it takes the endpoint out of each port's source list and
// leaves the endpoint's own listener list as it is.
void MIDIServer::DetachEndpointLocked(MIDIEndpointRef endpoint) {
  for (auto& [ref, o] : objects) {
    if (o.kind != ObjectKind::Port) continue;
    auto& s = o.port->sources;
    s.erase(std::remove(s.begin(), s.end(), endpoint), s.end());
  }
}

// Unlinks the port from its sources, takes it out of the registry, and then waits for its running
// calls. An unknown reference is ignored, so callers that need an error code check first.
void MIDIServer::DisposePort(MIDIPortRef portRef) {
  std::vector<std::pair<int, int>> unsubscribe;
  std::shared_ptr<PortState> port;
  {
    std::unique_lock<std::mutex> l(lock);
    MIDIObject* o = FindLocked(portRef, ObjectKind::Port);
    if (!o) return;
    port = o->port;
    for (MIDIEndpointRef src : port->sources) {
      MIDIObject* e = FindLocked(src, ObjectKind::Source);
      if (!e) continue;
      auto& ls = e->endpoint->listeners;
      ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const Listener& x) { return x.port == port; }), ls.end());
      // Only the last listener to leave ends the ALSA subscription; other ports may still be
      // reading from the same source. The request is noted here and carried out once the lock is
      // released.
      if (e->endpoint->alsa && ls.empty()) unsubscribe.emplace_back(e->endpoint->alsaClient, e->endpoint->alsaPort);
    }
    port->sources.clear();
    // Erased before the wait, which gives up the lock: new deliveries and connections can no
    // longer find the port, so the count can only fall. The local shared pointer keeps the state
    // valid for the wait.
    objects.erase(portRef);
    // When a read procedure disposes its own port, the count includes the call it is in and could
    // not reach zero, so that case returns without waiting.
    if (tlCallingPort != port.get()) {
      ++disposing;
      callsDone.wait(l, [&] { return port->calls == 0; });
      --disposing;
    }
  }
  for (auto [c, p] : unsubscribe) alsa::Subscribe(c, p, false);
}

}  // namespace compat::midi

using compat::midi::MIDIObject;
using compat::midi::MIDIServer;
using compat::midi::ObjectKind;

namespace {
CFStringRef PropertyName(const char* name) {
  CFStringRef s = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
  compat::KeepLasting([](void* p) { CFRelease(p); }, const_cast<void*>(static_cast<const void*>(s)));
  return s;
}
}  // namespace

// Property lookups compare the text of these strings, not their addresses, so another string with
// the same text works as well.
const CFStringRef kMIDIPropertyName = PropertyName("name");
const CFStringRef kMIDIPropertyManufacturer = PropertyName("manufacturer");
const CFStringRef kMIDIPropertyModel = PropertyName("model");
const CFStringRef kMIDIPropertyUniqueID = PropertyName("uniqueID");

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list) {
  list->numPackets = 0;
  return &list->packet[0];
}

// Pass the packet returned by the previous call as `current`. Slots have a fixed size, so even a
// short packet needs room for a whole MIDIPacket. With 8-byte alignment a packet takes 272 bytes
// and a buffer for two takes 552: the second slot ends exactly at 552, and a third would end at
// 824 and gives null. A refused packet leaves the list unchanged.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listSize, MIDIPacket* current, MIDITimeStamp time,
                              size_t size, const Byte* data) {
  if (!list || !current || size > sizeof(current->data)) return nullptr;
  // In an empty list `current` is the free first slot from MIDIPacketListInit; later it is the
  // last filled packet, so the free slot follows it.
  MIDIPacket* slot = list->numPackets == 0 ? current : current + 1;
  if (reinterpret_cast<const Byte*>(slot + 1) > reinterpret_cast<const Byte*>(list) + listSize) return nullptr;
  slot->timeStamp = time;
  slot->length = uint16_t(size);
  if (size) std::memcpy(slot->data, data, size);
  list->numPackets++;
  return slot;
}

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notify, void* notifyRefCon, MIDIClientRef* client) {
  if (!client) return paramErr;
  MIDIServer& s = MIDIServer::Get();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    MIDIObject o;
    o.kind = ObjectKind::Client;
    o.name = compat::midi::Utf8(name);
    *client = s.AddLocked(std::move(o));
  }
  if (notify) {
    std::lock_guard<std::mutex> guard(compat::midi::g_notifyLock);
    compat::midi::g_notify[*client] = {notify, notifyRefCon};
  }
  return noErr;
}

// The port references are collected under the lock but disposed after it is released, because
// DisposePort takes the same non-recursive mutex and may wait for read procedures.
OSStatus MIDIClientDispose(MIDIClientRef client) {
  MIDIServer& s = MIDIServer::Get();
  std::vector<MIDIPortRef> ports;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.FindLocked(client, ObjectKind::Client)) return kMIDIInvalidClient;
    ports = s.PortsOfClientLocked(client);
  }
  for (MIDIPortRef p : ports) s.DisposePort(p);
  {
    std::lock_guard<std::mutex> guard(compat::midi::g_notifyLock);
    compat::midi::g_notify.erase(client);
  }
  std::lock_guard<std::mutex> guard(s.lock);
  s.EraseLocked(client);
  return noErr;
}

// Shared by input and output ports. The `input` flag decides later use: MIDIPortConnectSource
// accepts only input ports and MIDISend refuses them. The client becomes the parent, so its name
// counts in the port's unique id.
static OSStatus CreatePort(MIDIClientRef client, CFStringRef name, bool input, MIDIReadProc proc, void* refCon,
                           MIDIPortRef* port) {
  if (!port) return paramErr;
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  if (!s.FindLocked(client, ObjectKind::Client)) return kMIDIInvalidClient;
  MIDIObject o;
  o.kind = ObjectKind::Port;
  o.parent = client;
  o.name = compat::midi::Utf8(name);
  o.port = std::make_shared<compat::midi::PortState>();
  o.port->client = client;
  o.port->input = input;
  o.port->proc = proc;
  o.port->refCon = refCon;
  *port = s.AddLocked(std::move(o));
  return noErr;
}

OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* port) {
  return CreatePort(client, name, true, readProc, refCon, port);
}

OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef name, MIDIPortRef* port) {
  return CreatePort(client, name, false, nullptr, nullptr, port);
}

OSStatus MIDIPortDispose(MIDIPortRef port) {
  MIDIServer& s = MIDIServer::Get();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.FindLocked(port, ObjectKind::Port)) return kMIDIInvalidPort;
  }
  s.DisposePort(port);
  return noErr;
}

// Connecting a pair that is already connected only replaces its connRefCon, so a port gets each
// list once per source.
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon) {
  MIDIServer& s = MIDIServer::Get();
  std::pair<int, int> subscribe{-1, -1};
  {
    std::lock_guard<std::mutex> guard(s.lock);
    MIDIObject* p = s.FindLocked(port, ObjectKind::Port);
    if (!p || !p->port->input) return kMIDIInvalidPort;
    MIDIObject* e = s.FindLocked(source, ObjectKind::Source);
    if (!e) return kMIDIUnknownEndpoint;
    auto& ls = e->endpoint->listeners;
    for (auto& l : ls) {
      if (l.port == p->port) {
        l.connRefCon = connRefCon;
        return noErr;
      }
    }
    // Tested before the listener is added: only the first one starts the ALSA subscription. The
    // pair stays at -1 when there is nothing to start.
    if (e->endpoint->alsa && ls.empty()) subscribe = {e->endpoint->alsaClient, e->endpoint->alsaPort};
    ls.push_back({p->port, connRefCon});
    p->port->sources.push_back(source);
  }
  if (subscribe.first >= 0) compat::midi::alsa::Subscribe(subscribe.first, subscribe.second, true);
  return noErr;
}

// Unlike DisposePort, this does not wait for running calls, so a read procedure may still be busy
// with a list from this source when it returns.
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source) {
  MIDIServer& s = MIDIServer::Get();
  std::pair<int, int> unsubscribe{-1, -1};
  {
    std::lock_guard<std::mutex> guard(s.lock);
    MIDIObject* p = s.FindLocked(port, ObjectKind::Port);
    if (!p) return kMIDIInvalidPort;
    MIDIObject* e = s.FindLocked(source, ObjectKind::Source);
    if (!e) return kMIDIUnknownEndpoint;
    auto& ls = e->endpoint->listeners;
    auto before = ls.size();
    ls.erase(std::remove_if(ls.begin(), ls.end(), [&](const auto& l) { return l.port == p->port; }), ls.end());
    if (ls.size() == before) return kMIDINoConnection;
    auto& srcs = p->port->sources;
    srcs.erase(std::remove(srcs.begin(), srcs.end(), source), srcs.end());
    if (e->endpoint->alsa && ls.empty()) unsubscribe = {e->endpoint->alsaClient, e->endpoint->alsaPort};
  }
  if (unsubscribe.first >= 0) compat::midi::alsa::Subscribe(unsubscribe.first, unsubscribe.second, false);
  return noErr;
}

// The destination's stream, checked against an output port; null with `status` set otherwise.
static std::shared_ptr<compat::midi::MIDIStream> DestinationStream(MIDIPortRef port, MIDIEndpointRef destination,
                                                                   OSStatus& status) {
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  // Port 0 skips the port check; MIDISendSysex uses that, as its request names no port.
  if (port) {
    MIDIObject* p = s.FindLocked(port, ObjectKind::Port);
    if (!p || p->port->input) {
      status = kMIDIInvalidPort;
      return nullptr;
    }
  }
  MIDIObject* e = s.FindLocked(destination, ObjectKind::Destination);
  if (!e || !e->endpoint->present || !e->endpoint->stream) {
    status = kMIDIUnknownEndpoint;
    return nullptr;
  }
  status = noErr;
  // The shared pointer keeps the stream alive for the caller after the lock is released, even if
  // the endpoint goes away.
  return e->endpoint->stream;
}

// Returns once the packets are queued, not when they are delivered. Push copies the bytes, so the
// caller may reuse the list at once. Lengths are checked packet by packet: if the third is too
// long, the first two are already queued when paramErr comes back.
OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list) {
  if (!list) return paramErr;
  OSStatus status;
  auto stream = DestinationStream(port, destination, status);
  if (!stream) return status;
  const MIDIPacket* p = &list->packet[0];
  for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
    if (p->length > sizeof(p->data)) return paramErr;
    stream->Push(p->data, p->length, 0, p->timeStamp);
  }
  return noErr;
}

// The request is queued by pointer, not copied, so it and its data must stay valid until
// completion. When an error is returned nothing was queued and the completion procedure does not
// run.
OSStatus MIDISendSysex(MIDISysexSendRequest* request) {
  if (!request || (!request->data && request->bytesToSend)) return paramErr;
  OSStatus status;
  auto stream = DestinationStream(0, request->destination, status);
  if (!stream) return status;
  stream->PushSysex(request);
  return noErr;
}

// Refreshes first, without the lock as Refresh requires. Count and index calls each refresh, so
// the setup can change between them; an index past the end then gives 0.
static std::vector<MIDIEndpointRef> Endpoints(ObjectKind kind) {
  compat::midi::alsa::Refresh();
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.EndpointsLocked(kind);
}

ItemCount MIDIGetNumberOfSources() { return Endpoints(ObjectKind::Source).size(); }

MIDIEndpointRef MIDIGetSource(ItemCount index) {
  auto refs = Endpoints(ObjectKind::Source);
  return index < refs.size() ? refs[index] : 0;
}

ItemCount MIDIGetNumberOfDestinations() { return Endpoints(ObjectKind::Destination).size(); }

MIDIEndpointRef MIDIGetDestination(ItemCount index) {
  auto refs = Endpoints(ObjectKind::Destination);
  return index < refs.size() ? refs[index] : 0;
}

OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* entity) {
  if (!entity) return paramErr;
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MIDIObject* e = s.FindLocked(endpoint, ObjectKind::Source);
  if (!e) e = s.FindLocked(endpoint, ObjectKind::Destination);
  if (!e) return kMIDIObjectNotFound;
  *entity = e->parent;
  return noErr;
}

OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* device) {
  if (!device) return paramErr;
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MIDIObject* e = s.FindLocked(entity, ObjectKind::Entity);
  if (!e) return kMIDIObjectNotFound;
  *device = e->parent;
  return noErr;
}

// Hashes the kind and the names from the object up to its topmost parent. The result is cut to 31
// bits and its lowest bit is set, so it is positive and odd: a hash of 0x80000006 becomes 6 and
// then 7.
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, CFStringRef propertyID, SInt32* value) {
  if (!value) return paramErr;
  if (compat::midi::Utf8(propertyID) != "uniqueID") return kMIDIUnknownProperty;
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MIDIObject* o = s.FindAnyLocked(object);
  if (!o) return kMIDIObjectNotFound;
  // From what names the object and its parents, so a device plugged in again gets its former ids.
  uint32_t hash = 2166136261u;
  const auto mix = [&hash](const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
    // The 0xFF byte, which UTF-8 text doesn't contain, ends each name, so "ab" under "c" is hashed
    // differently from "a" under "bc".
    hash = (hash ^ 0xFFu) * 16777619u;
  };
  // The kind tells a source from a destination when both have the same name and parents.
  mix(std::to_string(int(o->kind)));
  for (MIDIObject* up = o; up; up = up->parent ? s.FindAnyLocked(up->parent) : nullptr) mix(up->name);
  *value = SInt32(hash & 0x7FFFFFFF) | 1;
  return noErr;
}

// The result is nulled first, so errors after that point leave a null string. A name is taken from
// the object itself, while maker and model come from the nearest object upwards that has a
// non-empty one.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef propertyID, CFStringRef* value) {
  if (!value) return paramErr;
  *value = nullptr;
  std::string prop = compat::midi::Utf8(propertyID);
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MIDIObject* o = s.FindAnyLocked(object);
  if (!o) return kMIDIObjectNotFound;
  if (prop == "name") {
    *value = CFStringCreateWithCString(nullptr, o->name.c_str(), kCFStringEncodingUTF8);
    return noErr;
  }
  if (prop != "manufacturer" && prop != "model") return kMIDIUnknownProperty;
  // Endpoints and entities take the maker and model of their device unless they carry their own.
  for (; o; o = o->parent ? s.FindAnyLocked(o->parent) : nullptr) {
    const std::string& v = prop == "model" ? o->model : o->manufacturer;
    if (!v.empty()) {
      *value = CFStringCreateWithCString(nullptr, v.c_str(), kCFStringEncodingUTF8);
      break;
    }
  }
  return noErr;
}
