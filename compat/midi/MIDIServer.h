#pragma once
// The MIDI system's object registry shared by the virtual and the ALSA backends. Internal to compat/midi.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "compat/midi/MIDIStream.h"
#include "compat/midi/VirtualMIDI.h"

namespace compat::midi {

enum class ObjectKind { Client, Port, Device, Entity, Source, Destination };

struct PortState {
  MIDIClientRef client = 0;
  bool input = false;
  MIDIReadProc proc = nullptr;
  void* refCon = nullptr;
  std::vector<MIDIEndpointRef> sources;
  int calls = 0;  // read procedure calls running now
};

struct Listener {
  std::shared_ptr<PortState> port;
  void* connRefCon = nullptr;
};

struct EndpointState {
  bool alsa = false;
  int alsaClient = -1;
  int alsaPort = -1;
  bool present = true;  // an ALSA port that went away stays known but is not enumerated
  MIDIDeviceRef device = 0;
  unsigned devicePort = 0;
  std::shared_ptr<MIDIStream> stream;  // destinations, and sources of virtual devices
  std::vector<Listener> listeners;      // sources: the input ports connected to it
};

struct MIDIObject {
  ObjectKind kind = ObjectKind::Client;
  MIDIObjectRef parent = 0;
  std::string name;
  std::string manufacturer;
  std::string model;
  std::shared_ptr<PortState> port;
  std::shared_ptr<EndpointState> endpoint;
  std::shared_ptr<DeviceReceive> receive;  // virtual devices
  std::vector<MIDIObjectRef> children;     // devices: their entities and endpoints
};

class MIDIServer {
 public:
  // Lives for the whole process, so that MIDI threads still running at exit find it.
  static MIDIServer& Get();

  MIDIObjectRef AddLocked(MIDIObject object);
  MIDIObject* FindLocked(MIDIObjectRef ref, ObjectKind kind);
  MIDIObject* FindAnyLocked(MIDIObjectRef ref);
  void EraseLocked(MIDIObjectRef ref);
  std::vector<MIDIPortRef> PortsOfClientLocked(MIDIClientRef client);
  std::vector<MIDIEndpointRef> EndpointsLocked(ObjectKind kind);
  // Hands a packet list that arrived on `source` to every input port connected to it, on the calling thread.
  void DeliverToPorts(MIDIEndpointRef source, const MIDIPacketList* list);
  // Removes a port; waits for its read procedure unless the caller is inside it.
  void DisposePort(MIDIPortRef port);
  // Drops every listener of an endpoint that is going away.
  void DetachEndpointLocked(MIDIEndpointRef endpoint);

  std::mutex lock;

 private:
  MIDIServer() = default;
  std::condition_variable callsDone;
  int disposing = 0;  // threads waiting in DisposePort
  std::map<MIDIObjectRef, MIDIObject> objects;
  MIDIObjectRef nextRef = 0x100;
};

// Tells every client's notification procedure that sources or destinations came or went. Called without
// the server lock.
void NotifySetupChanged();
MIDIDeviceRef RegisterVirtualDeviceQuietly(const VirtualDeviceSpec& spec, DeviceReceive receive);

// The ALSA sequencer backend; all of it does nothing where /dev/snd/seq is missing.
namespace alsa {
// True when this machine has an ALSA sequencer that the backend could open.
bool Available();
// Brings the registry's ALSA endpoints in line with the sequencer's ports. Called without the server lock.
void Refresh();
// Starts or stops receiving from an ALSA source. Called without the server lock.
void Subscribe(int client, int port, bool on);
// Ends the sequencer client: its reader and its ports' threads end, its ports leave the registry. A later
// call above opens it again.
void Close();
}  // namespace alsa

}  // namespace compat::midi
