#pragma once
// The in-process virtual MIDI system: devices registered by code, each port of a device an entity with a
// source (device to computer) and a destination (computer to device) endpoint. Every endpoint carries its
// bytes on a thread of its own, shaped as the endpoint's LinkShape says: cut into packets of chosen sizes,
// limited to a byte rate in scaled time (compat/Clock.h), delayed, with real-time bytes inside
// system-exclusive data, losing packets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "compat/midi/CoreMIDI.h"

namespace compat::midi {

constexpr uint32_t kDinBytesPerSecond = 3125;

struct LinkShape {
  std::vector<uint32_t> packetSizes;  // cycled for each transfer; empty or 0 means 256; above 256 counts as 256
  uint32_t packetsPerList = 1;        // packets handed over in one packet list
  uint32_t bytesPerSecond = 0;        // 0: as fast as the receiver takes them
  uint64_t delayMicros = 0;           // from the send to the first byte on the wire
  std::vector<uint8_t> realtimeBytes;  // real-time bytes (F8-FF) inserted in turn inside system-exclusive data
  uint32_t realtimeEvery = 0;         // one real-time byte after every so many system-exclusive bytes
  uint32_t dropEvery = 0;             // every so many packets one is lost on the wire; 0: none
};

struct VirtualDeviceSpec {
  std::string name;
  std::string manufacturer;
  std::string model;
  std::vector<std::string> ports;  // one entity per port; its two endpoints carry the port's name
};

// Bytes sent to destination `port` of the device, one packet at a time, on that endpoint's thread.
using DeviceReceive = std::function<void(unsigned port, const Byte* data, size_t size)>;

// The stamp (host time) its sender gave the packet being handed to a device's receive function, when asked
// from inside that function; 0 when the sender gave none.
MIDITimeStamp DeliveredPacketStamp();

// 0 when the device description lists no port.
MIDIDeviceRef RegisterVirtualDevice(const VirtualDeviceSpec& spec, DeviceReceive receive);
// Removes the device and its endpoints. Waits for deliveries in progress; bytes not yet delivered are dropped
// and pending system-exclusive sends complete. Must not be called from the device's own receive function.
void UnregisterVirtualDevice(MIDIDeviceRef device);

MIDIEndpointRef VirtualSource(MIDIDeviceRef device, unsigned port);
MIDIEndpointRef VirtualDestination(MIDIDeviceRef device, unsigned port);

// Device to computer: queues bytes on source `port`, to go on the wire `delayMicros` (scaled) after the
// shape's own delay; bytes queued later wait behind them. False for an unknown device or port.
bool VirtualDeviceSend(MIDIDeviceRef device, unsigned port, const Byte* data, size_t size, uint64_t delayMicros = 0);

// Shapes the traffic through a virtual endpoint from now on; false for an unknown one.
bool SetLinkShape(MIDIEndpointRef endpoint, const LinkShape& shape);

// Waits (scaled time) until every byte queued on the endpoint has been handed over; false on time-out.
bool WaitEndpointIdle(MIDIEndpointRef endpoint, uint64_t timeoutMicros);

// Ends the MIDI system's own connection to the outside (the ALSA sequencer client, its reader and its ports'
// threads); the next use opens it again. Devices registered here stay their registrar's to remove.
void CloseSystemPorts();

}  // namespace compat::midi
