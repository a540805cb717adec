#pragma once
// The MIDI system calls the ports use: devices, entities and endpoints with string properties, clients,
// input ports with a read procedure, output ports, packet lists and system-exclusive send requests.
// Endpoints come from the in-process virtual MIDI system (VirtualMIDI.h) and, where /dev/snd/seq exists,
// from the ALSA sequencer. Read procedures and completions run on the MIDI system's own threads.
#include <cstdint>

#include "compat/CoreFoundation.h"
#include "compat/toolbox/MacTypes.h"

using Byte = uint8_t;
using MIDITimeStamp = uint64_t;

using MIDIObjectRef = uint32_t;
using MIDIClientRef = MIDIObjectRef;
using MIDIPortRef = MIDIObjectRef;
using MIDIDeviceRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;

enum : OSStatus {
  kMIDIInvalidClient = -10830,
  kMIDIInvalidPort = -10831,
  kMIDIWrongEndpointType = -10832,
  kMIDINoConnection = -10833,
  kMIDIUnknownEndpoint = -10834,
  kMIDIUnknownProperty = -10835,
  kMIDIObjectNotFound = -10842,
};

// A packet holds at most 256 bytes; a time stamp of 0 means "now".
struct MIDIPacket {
  MIDITimeStamp timeStamp;
  uint16_t length;
  Byte data[256];
};

// Packets follow each other in `packet`; lists larger than one packet are built in a bigger buffer
// with MIDIPacketListInit and MIDIPacketListAdd.
struct MIDIPacketList {
  uint32_t numPackets;
  MIDIPacket packet[1];
};

using MIDIReadProc = void (*)(const MIDIPacketList* list, void* readProcRefCon, void* srcConnRefCon);
using MIDINotifyProc = void (*)(const void* message, void* refCon);

struct MIDISysexSendRequest;
using MIDICompletionProc = void (*)(MIDISysexSendRequest* request);

// Stays owned by the caller until the completion procedure has run. Setting `complete` while the
// transfer runs stops it after the current packet; the completion still runs, once.
struct MIDISysexSendRequest {
  MIDIEndpointRef destination;
  const Byte* data;
  uint32_t bytesToSend;
  Boolean complete;
  Byte reserved[3];
  MIDICompletionProc completionProc;
  void* completionRefCon;
};

// The notification procedure of a client is called with a pointer to this message id (on the thread that
// changed the setup) whenever sources or destinations come or go.
constexpr UInt32 kMIDIMsgSetupChanged = 1;

extern const CFStringRef kMIDIPropertyName;
// An integer that stays the same for an endpoint across unplugging and plugging (from its device's,
// entity's and own names); never 0.
extern const CFStringRef kMIDIPropertyUniqueID;
extern const CFStringRef kMIDIPropertyManufacturer;
extern const CFStringRef kMIDIPropertyModel;

MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends `size` bytes as a new packet; null when `listSize` (bytes of the list buffer) has no room or
// the data is longer than one packet.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, size_t listSize, MIDIPacket* current, MIDITimeStamp time,
                              size_t size, const Byte* data);
inline MIDIPacket* MIDIPacketNext(const MIDIPacket* p) { return const_cast<MIDIPacket*>(p + 1); }
// Bytes a list buffer of `packets` packets needs.
constexpr size_t MIDIPacketListSize(size_t packets) {
  return sizeof(MIDIPacketList) + (packets ? packets - 1 : 0) * sizeof(MIDIPacket);
}

OSStatus MIDIClientCreate(CFStringRef name, MIDINotifyProc notify, void* notifyRefCon, MIDIClientRef* client);
// Removes the client's ports and their connections. Waits for a read procedure of its ports that is running on
// another thread, so no call reaches a port after this returns.
OSStatus MIDIClientDispose(MIDIClientRef client);
OSStatus MIDIInputPortCreate(MIDIClientRef client, CFStringRef name, MIDIReadProc readProc, void* refCon,
                             MIDIPortRef* port);
OSStatus MIDIOutputPortCreate(MIDIClientRef client, CFStringRef name, MIDIPortRef* port);
OSStatus MIDIPortDispose(MIDIPortRef port);
OSStatus MIDIPortConnectSource(MIDIPortRef port, MIDIEndpointRef source, void* connRefCon);
OSStatus MIDIPortDisconnectSource(MIDIPortRef port, MIDIEndpointRef source);

OSStatus MIDISend(MIDIPortRef port, MIDIEndpointRef destination, const MIDIPacketList* list);
OSStatus MIDISendSysex(MIDISysexSendRequest* request);

ItemCount MIDIGetNumberOfSources();
MIDIEndpointRef MIDIGetSource(ItemCount index);
ItemCount MIDIGetNumberOfDestinations();
MIDIEndpointRef MIDIGetDestination(ItemCount index);
OSStatus MIDIEndpointGetEntity(MIDIEndpointRef endpoint, MIDIEntityRef* entity);
OSStatus MIDIEntityGetDevice(MIDIEntityRef entity, MIDIDeviceRef* device);
// The caller releases the returned string; a property without value gives noErr and a null string.
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, CFStringRef propertyID, SInt32* value);
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef propertyID, CFStringRef* value);
