/*
 * Builds each device in the server's registry as a tree of entities and endpoints, and gives every
 * endpoint a stream that carries its bytes. Source streams pass their packet lists to the server
 * for delivery to ports; destination streams unpack them and call the device's receive function.
 * The functions that send, shape or wait look the stream up under the registry lock but use it
 * only after letting the lock go.
 */
#include "compat/midi/VirtualMIDI.h"

#include "compat/midi/MIDIServer.h"

namespace compat::midi {
namespace {

MIDIObject* DeviceLocked(MIDIServer& s, MIDIDeviceRef device) { return s.FindLocked(device, ObjectKind::Device); }

// The endpoint of `kind` behind port `index` of a device: children are entity, source, destination per port.
MIDIEndpointRef EndpointLocked(MIDIServer& s, MIDIDeviceRef device, unsigned index, ObjectKind kind) {
  MIDIObject* d = DeviceLocked(s, device);
  // Port 2 has its entity at 6, its source at 7 and its destination at 8.
  size_t at = size_t(index) * 3 + (kind == ObjectKind::Source ? 1 : 2);
  return d && at < d->children.size() ? d->children[at] : 0;
}

std::shared_ptr<MIDIStream> StreamLocked(MIDIServer& s, MIDIEndpointRef endpoint) {
  MIDIObject* o = s.FindLocked(endpoint, ObjectKind::Source);
  if (!o) o = s.FindLocked(endpoint, ObjectKind::Destination);
  return o ? o->endpoint->stream : nullptr;
}

// Per thread, because each destination stream delivers on its own thread and must not see
// another's stamp.
thread_local MIDITimeStamp tlDeliveredStamp = 0;

}  // namespace

MIDITimeStamp DeliveredPacketStamp() { return tlDeliveredStamp; }

MIDIDeviceRef RegisterVirtualDevice(const VirtualDeviceSpec& spec, DeviceReceive receive) {
  const MIDIDeviceRef device = RegisterVirtualDeviceQuietly(spec, std::move(receive));
  // Sent after the quiet variant has returned and so released the registry lock.
  if (device) NotifySetupChanged();
  return device;
}

MIDIDeviceRef RegisterVirtualDeviceQuietly(const VirtualDeviceSpec& spec, DeviceReceive receive) {
  if (spec.ports.empty()) return 0;
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  MIDIObject device;
  device.kind = ObjectKind::Device;
  device.name = spec.name;
  device.manufacturer = spec.manufacturer;
  device.model = spec.model;
  device.receive = std::make_shared<DeviceReceive>(std::move(receive));
  // The destination streams share ownership of the receive function, so it stays valid for a
  // delivery even after the device object is erased.
  auto deviceReceive = device.receive;
  MIDIDeviceRef deviceRef = s.AddLocked(std::move(device));
  std::vector<MIDIObjectRef> children;
  for (unsigned i = 0; i < spec.ports.size(); ++i) {
    MIDIObject entity;
    entity.kind = ObjectKind::Entity;
    entity.parent = deviceRef;
    entity.name = spec.ports[i];
    MIDIEntityRef entityRef = s.AddLocked(std::move(entity));
    children.push_back(entityRef);
    for (ObjectKind kind : {ObjectKind::Source, ObjectKind::Destination}) {
      MIDIObject endpoint;
      endpoint.kind = kind;
      endpoint.parent = entityRef;
      endpoint.name = spec.ports[i];
      endpoint.endpoint = std::make_shared<EndpointState>();
      endpoint.endpoint->device = deviceRef;
      endpoint.endpoint->devicePort = i;
      // Kept because the endpoint is moved into the registry before its stream exists: the
      // source's callback needs the ref that only AddLocked gives.
      auto state = endpoint.endpoint;
      MIDIEndpointRef ref = s.AddLocked(std::move(endpoint));
      children.push_back(ref);
      if (kind == ObjectKind::Source) {
        state->stream = std::make_shared<MIDIStream>(
            [ref](const MIDIPacketList* list) { MIDIServer::Get().DeliverToPorts(ref, list); });
      } else {
        state->stream = std::make_shared<MIDIStream>([deviceReceive, i](const MIDIPacketList* list) {
          const MIDIPacket* p = &list->packet[0];
          for (uint32_t n = 0; n < list->numPackets; ++n, p = MIDIPacketNext(p)) {
            tlDeliveredStamp = p->timeStamp;
            if (*deviceReceive) (*deviceReceive)(i, p->data, p->length);
          }
          tlDeliveredStamp = 0;
        });
      }
    }
  }
  // The local device was moved from, so the child list goes to the registered object, looked up by
  // its ref.
  DeviceLocked(s, deviceRef)->children = std::move(children);
  return deviceRef;
}

void UnregisterVirtualDevice(MIDIDeviceRef device) {
  MIDIServer& s = MIDIServer::Get();
  // Holds a share of each stream, so that erasing the objects under the lock does not destroy a
  // stream there.
  std::vector<std::shared_ptr<MIDIStream>> streams;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    MIDIObject* d = DeviceLocked(s, device);
    if (!d) return;
    // A copy, so that the loop does not lean on the device object while objects are being erased.
    std::vector<MIDIObjectRef> children = d->children;
    for (MIDIObjectRef ref : children) {
      MIDIObject* o = s.FindAnyLocked(ref);
      if (o && o->endpoint) {
        streams.push_back(o->endpoint->stream);
        s.DetachEndpointLocked(ref);
      }
      s.EraseLocked(ref);
    }
    s.EraseLocked(device);
  }
  streams.clear();  // joins the endpoint threads outside the registry lock
  NotifySetupChanged();
}

MIDIEndpointRef VirtualSource(MIDIDeviceRef device, unsigned port) {
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return EndpointLocked(s, device, port, ObjectKind::Source);
}

MIDIEndpointRef VirtualDestination(MIDIDeviceRef device, unsigned port) {
  MIDIServer& s = MIDIServer::Get();
  std::lock_guard<std::mutex> guard(s.lock);
  return EndpointLocked(s, device, port, ObjectKind::Destination);
}

bool VirtualDeviceSend(MIDIDeviceRef device, unsigned port, const Byte* data, size_t size, uint64_t delayMicros) {
  // The shared pointer is taken under the lock and keeps the stream alive for the push, even if
  // the device is unregistered in between.
  std::shared_ptr<MIDIStream> stream;
  {
    MIDIServer& s = MIDIServer::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    stream = StreamLocked(s, EndpointLocked(s, device, port, ObjectKind::Source));
  }
  if (!stream) return false;
  stream->Push(data, size, delayMicros);
  return true;
}

bool SetLinkShape(MIDIEndpointRef endpoint, const LinkShape& shape) {
  std::shared_ptr<MIDIStream> stream;
  {
    MIDIServer& s = MIDIServer::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    stream = StreamLocked(s, endpoint);
  }
  if (!stream) return false;
  stream->SetShape(shape);
  return true;
}

bool WaitEndpointIdle(MIDIEndpointRef endpoint, uint64_t timeoutMicros) {
  std::shared_ptr<MIDIStream> stream;
  {
    MIDIServer& s = MIDIServer::Get();
    std::lock_guard<std::mutex> guard(s.lock);
    stream = StreamLocked(s, endpoint);
  }
  // The wait may last the whole time-out, so it runs without the registry lock, which other calls
  // need meanwhile.
  return stream && stream->WaitIdle(timeoutMicros);
}

}  // namespace compat::midi
