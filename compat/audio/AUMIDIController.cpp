/*
 * Splits incoming MIDI packets into channel messages and hands each to the audio units mapped to
 * its channel. Creating a controller makes a MIDI client and an input port whose callback is Read;
 * connected sources deliver to that port, Read finds the messages and Pass sends them on by the
 * mapping table. The MIDI thread and the callers that map channels share that table under the
 * controller's lock.
 */
#include "compat/audio/AUMIDIController.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "compat/toolbox/CFBundle.h"

struct OpaqueAUMIDIController {
  struct Mapping {
    SInt32 source;  // -1: every channel
    AudioUnit unit;
    SInt32 dest;  // -1: the message's own
  };
  MIDIClientRef client = 0;
  MIDIPortRef port = 0;
  std::mutex lock;  // the mappings, read on the MIDI thread
  std::vector<Mapping> mappings;

  // One message may reach several units, in the order their mappings were added. Status 0x93 goes
  // out as 0x95 with destination 5 and unchanged with -1. The lock is held during the calls, so a
  // change of mapping waits for them.
  void Pass(UInt32 status, UInt32 d1, UInt32 d2) {
    const SInt32 channel = SInt32(status & 15);
    std::lock_guard<std::mutex> guard(lock);
    for (const Mapping& m : mappings)
      if (m.source < 0 || m.source == channel)
        MusicDeviceMIDIEvent(m.unit, (status & 0xF0) | UInt32(m.dest < 0 ? channel : m.dest), d1, d2, 0);
  }
};

namespace {

// Channel messages of a packet, running status within it; system messages are passed over.
void Read(const MIDIPacketList* list, void* self, void*) {
  auto* c = static_cast<OpaqueAUMIDIController*>(self);
  const MIDIPacket* p = &list->packet[0];
  for (UInt32 n = 0; n < list->numPackets; ++n, p = MIDIPacketNext(p)) {
    Byte status = 0;
    for (UInt16 i = 0; i < p->length;) {
      const Byte b = p->data[i];
      if (b >= 0xF8) {
        ++i;
        continue;
      }
      // With the status cleared, the data bytes of a system message are skipped below until a new
      // status byte comes; the real-time bytes above leave running status alone.
      if (b >= 0xF0) {
        status = 0;
        ++i;
        continue;
      }
      if (b & 0x80) {
        status = b;
        ++i;
        continue;
      }
      if (!status) {
        ++i;
        continue;
      }
      // Program change and channel pressure carry one data byte, the others two. By running
      // status, hex 90 3C 40 3E 40 gives two note-ons.
      const int size = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
      if (i + size > p->length) break;
      c->Pass(status, p->data[i], size == 2 ? p->data[i + 1] : 0);
      i = UInt16(i + size);
    }
  }
}

}  // namespace

OSStatus AUMIDIControllerCreate(CFStringRef virtualDestinationName, AUMIDIControllerRef* outController) {
  if (!outController) return paramErr;
  *outController = nullptr;
  if (virtualDestinationName) return paramErr;
  auto* c = new OpaqueAUMIDIController;
  OSStatus s = MIDIClientCreate(CFSTR("AUMIDIController"), nullptr, nullptr, &c->client);
  if (s == noErr) s = MIDIInputPortCreate(c->client, CFSTR("AUMIDIController Input"), &Read, c, &c->port);
  if (s != noErr) {
    if (c->client) MIDIClientDispose(c->client);
    delete c;
    return s;
  }
  *outController = c;
  return noErr;
}

OSStatus AUMIDIControllerDispose(AUMIDIControllerRef controller) {
  if (!controller) return paramErr;
  // The port waits for a read running now, so nothing reaches a unit afterwards.
  MIDIPortDispose(controller->port);
  MIDIClientDispose(controller->client);
  delete controller;
  return noErr;
}

OSStatus AUMIDIControllerMapChannelToAU(AUMIDIControllerRef controller, SInt32 sourceChannel, AudioUnit unit,
                                        SInt32 destChannel, Boolean createsNewMapping) {
  if (!controller || !unit || sourceChannel < -1 || sourceChannel > 15 || destChannel < -1 || destChannel > 15)
    return paramErr;
  std::lock_guard<std::mutex> guard(controller->lock);
  auto& m = controller->mappings;
  // Replacing for channel 3 drops the earlier mappings of channel 3 alone; replacing for -1
  // empties the table.
  if (!createsNewMapping)
    std::erase_if(m, [&](const OpaqueAUMIDIController::Mapping& old) {
      return sourceChannel < 0 || old.source == sourceChannel;
    });
  m.push_back({sourceChannel, unit, destChannel});
  return noErr;
}

OSStatus AUMIDIControllerConnectSource(AUMIDIControllerRef controller, MIDIEndpointRef source) {
  return controller ? MIDIPortConnectSource(controller->port, source, nullptr) : OSStatus(paramErr);
}

OSStatus AUMIDIControllerDisconnectSource(AUMIDIControllerRef controller, MIDIEndpointRef source) {
  return controller ? MIDIPortDisconnectSource(controller->port, source) : OSStatus(paramErr);
}
