// The ALSA sequencer backend: sequencer ports become endpoints of the MIDI system, read and written as a
// MIDI 1.0 byte stream (system-exclusive data in pieces). Writes to a hardware port are paced so that its
// output buffer never overflows (PortPacer.h). Sequencer ports carry no maker or model, so they
// come from the USB descriptors of the sound card behind the port.
#include <alsa/asoundlib.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>

#include "compat/Clock.h"
#include "compat/midi/MIDIServer.h"
#include "compat/midi/PortPacer.h"
#include "compat/midi/ReaderThread.h"

namespace compat::midi::alsa {
namespace {

struct Sequencer {
  snd_seq_t* seq = nullptr;
  int self = -1;
  int inPort = -1;
  int outPort = -1;
  std::mutex io;  // the sequencer handle is not safe for use from several threads at once
  std::map<std::pair<int, int>, MIDIEndpointRef> sources;
  std::map<std::pair<int, int>, MIDIEndpointRef> destinations;
  std::map<int, MIDIDeviceRef> devices;
  snd_midi_event_t* decoder = nullptr;  // the reader's
  std::vector<Byte> bytes = std::vector<Byte>(65536);
  std::vector<Byte> listBuffer = std::vector<Byte>(MIDIPacketListSize(1));
  std::unique_ptr<ReaderThread> reader;
};

std::string ReadLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  return line;
}

// A client or port of another program came, went or changed: the sequencer's announcement of it.
bool IsSetupNotice(const Sequencer* s, const snd_seq_event_t* ev) {
  if (ev->source.client != SND_SEQ_CLIENT_SYSTEM || ev->source.port != SND_SEQ_PORT_SYSTEM_ANNOUNCE) return false;
  switch (ev->type) {
    case SND_SEQ_EVENT_CLIENT_START:
    case SND_SEQ_EVENT_CLIENT_EXIT:
    case SND_SEQ_EVENT_CLIENT_CHANGE:
    case SND_SEQ_EVENT_PORT_START:
    case SND_SEQ_EVENT_PORT_EXIT:
    case SND_SEQ_EVENT_PORT_CHANGE:
      return ev->data.addr.client != s->self;
    default:
      return false;
  }
}

void RefreshWith(Sequencer* s);

// Reads what the sequencer holds: bytes of subscribed sources go to the ports connected to them.
void ReadEvents(Sequencer* s) {
  bool setupChanged = false;
  for (;;) {
    long size = 0;
    MIDIEndpointRef source = 0;
    {
      std::lock_guard<std::mutex> guard(s->io);
      snd_seq_event_t* ev = nullptr;
      if (snd_seq_event_input(s->seq, &ev) < 0 || !ev) break;
      if (IsSetupNotice(s, ev)) {
        setupChanged = true;
        continue;
      }
      auto it = s->sources.find({ev->source.client, ev->source.port});
      if (it != s->sources.end()) {
        source = it->second;
        size = snd_midi_event_decode(s->decoder, s->bytes.data(), long(s->bytes.size()), ev);
      }
    }
    for (long at = 0; source && at < size; at += 256) {
      auto* list = reinterpret_cast<MIDIPacketList*>(s->listBuffer.data());
      MIDIPacket* p = MIDIPacketListInit(list);
      MIDIPacketListAdd(list, s->listBuffer.size(), p, 0, size_t(std::min<long>(256, size - at)),
                        s->bytes.data() + at);
      MIDIServer::Get().DeliverToPorts(source, list);
    }
  }
  // The lists follow at once and every client is told, without waiting for someone to ask for them.
  if (setupChanged) RefreshWith(s);
}

// Opened on first use, closed by Close; opened again by a later use.
std::mutex g_instanceLock;
Sequencer* g_instance = nullptr;
bool g_tried = false;

Sequencer* Open() {
  if (access("/dev/snd/seq", R_OK | W_OK) != 0) return nullptr;
  auto s = std::make_unique<Sequencer>();
  if (snd_seq_open(&s->seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK) < 0) return nullptr;
  if (snd_midi_event_new(65536, &s->decoder) < 0) {
    snd_seq_close(s->seq);
    return nullptr;
  }
  snd_midi_event_no_status(s->decoder, 1);
  snd_seq_set_client_name(s->seq, "Zemra Editor");
  s->self = snd_seq_client_id(s->seq);
  s->inPort = snd_seq_create_simple_port(s->seq, "Input Port", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                         SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  s->outPort = snd_seq_create_simple_port(s->seq, "Output Port", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                          SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
  // Ports of other programs coming and going are announced to whoever listens.
  snd_seq_connect_from(s->seq, s->inPort, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);
  const int n = snd_seq_poll_descriptors_count(s->seq, POLLIN);
  std::vector<pollfd> fds(size_t(n > 0 ? n : 1));
  fds.resize(size_t(snd_seq_poll_descriptors(s->seq, fds.data(), unsigned(fds.size()), POLLIN)));
  Sequencer* raw = s.get();
  s->reader = std::make_unique<ReaderThread>(std::move(fds), [raw] { ReadEvents(raw); });
  return s.release();
}

Sequencer* Instance() {
  std::lock_guard<std::mutex> guard(g_instanceLock);
  if (!g_tried) {
    g_tried = true;
    g_instance = Open();
  }
  return g_instance;
}

constexpr uint64_t kStallMicros = 5000000;  // a port that takes nothing for this long has failed

void WaitPoll(snd_seq_t* seq, std::mutex& io, short events, uint64_t micros) {
  std::vector<pollfd> fds;
  {
    std::lock_guard<std::mutex> guard(io);
    int n = snd_seq_poll_descriptors_count(seq, events);
    fds.resize(size_t(n > 0 ? n : 1));
    snd_seq_poll_descriptors(seq, fds.data(), unsigned(fds.size()), events);
  }
  poll(fds.data(), fds.size(), int(std::max<uint64_t>(RealMicros(micros) / 1000, 1)));
}

// A hardware port written as its card's raw MIDI device: the port reports its room, so a USB port runs
// at its own speed and a DIN port at 3,125 bytes/s, and nothing is handed over that does not fit.
class RawMidiPort : public PacedPort {
 public:
  static std::unique_ptr<RawMidiPort> Open(int card, int seqPort) {
    // The sequencer numbers a card's ports 32 to a raw MIDI device, one for each subdevice.
    const std::string name = "hw:" + std::to_string(card) + "," + std::to_string(seqPort / 32) + "," +
                             std::to_string(seqPort % 32);
    snd_rawmidi_t* out = nullptr;
    if (snd_rawmidi_open(nullptr, &out, name.c_str(), SND_RAWMIDI_NONBLOCK) < 0) return nullptr;
    return std::unique_ptr<RawMidiPort>(new RawMidiPort(out));
  }
  ~RawMidiPort() override { snd_rawmidi_close(out); }

  size_t Room() override {
    snd_rawmidi_status_t* status;
    snd_rawmidi_status_alloca(&status);
    if (snd_rawmidi_status(out, status) < 0) return 0;
    return snd_rawmidi_status_get_avail(status);
  }
  long Write(const Byte* data, size_t size) override {
    ssize_t n = snd_rawmidi_write(out, data, size);
    return n == -EAGAIN ? 0 : long(n);
  }
  void WaitRoom(uint64_t micros) override {
    int n = snd_rawmidi_poll_descriptors_count(out);
    std::vector<pollfd> fds(size_t(n > 0 ? n : 1));
    snd_rawmidi_poll_descriptors(out, fds.data(), unsigned(fds.size()));
    poll(fds.data(), fds.size(), int(std::max<uint64_t>(RealMicros(micros) / 1000, 1)));
  }

 private:
  explicit RawMidiPort(snd_rawmidi_t* o) : out(o) {}
  snd_rawmidi_t* out;
};

// One destination port: written as a raw MIDI device where its card allows, else through the sequencer,
// paced as a DIN port when a card is behind it (its buffer reports nothing to the sequencer's clients).
class Destination {
 public:
  Destination(Sequencer* s, int client, int port, int card) : s(s), client(client), port(port), card(card) {
    snd_midi_event_t* raw = nullptr;
    if (snd_midi_event_new(256, &raw) >= 0) encoder.reset(raw, snd_midi_event_free);
    if (card >= 0) model = std::make_unique<DrainModel>(kModelledPortBuffer, kDinBytesPerSecond);
  }

  void Send(const MIDIPacketList* list) {
    if (card >= 0 && !triedRaw) {
      triedRaw = true;
      rawPort = RawMidiPort::Open(card, port);
    }
    const MIDIPacket* p = &list->packet[0];
    for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
      if (rawPort) {
        if (!PacedWrite(*rawPort, p->data, p->length, kStallMicros)) {
          std::fprintf(stderr, "ALSA: port %d:%d takes no more bytes\n", client, port);
        }
        continue;
      }
      for (uint16_t k = 0; encoder && k < p->length; ++k) {
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        if (snd_midi_event_encode_byte(encoder.get(), p->data[k], &ev) != 1) continue;
        snd_seq_ev_set_source(&ev, s->outPort);
        snd_seq_ev_set_dest(&ev, client, port);
        snd_seq_ev_set_direct(&ev);
        if (model) model->Take(ev.type == SND_SEQ_EVENT_SYSEX ? ev.data.ext.len : 3);
        if (!Output(&ev)) std::fprintf(stderr, "ALSA: event to port %d:%d could not be sent\n", client, port);
      }
    }
  }

 private:
  // Every write checks its result: a full output pool is waited out and the event sent again.
  bool Output(snd_seq_event_t* ev) {
    const uint64_t start = NowMicros();
    for (;;) {
      int r;
      {
        std::lock_guard<std::mutex> guard(s->io);
        r = snd_seq_event_output_direct(s->seq, ev);
      }
      if (r >= 0) return true;
      if ((r != -EAGAIN && r != -ENOMEM) || NowMicros() - start > kStallMicros) return false;
      WaitPoll(s->seq, s->io, POLLOUT, 20000);
    }
  }

  Sequencer* s;
  int client, port, card;
  std::shared_ptr<snd_midi_event_t> encoder;
  std::unique_ptr<DrainModel> model;
  std::unique_ptr<RawMidiPort> rawPort;
  bool triedRaw = false;
};

MIDIStream::Sink DestinationSink(Sequencer* s, int client, int port, int card) {
  auto destination = std::make_shared<Destination>(s, client, port, card);
  return [destination](const MIDIPacketList* list) { destination->Send(list); };
}

struct FoundPort {
  int client;
  int port;
  int card;
  std::string clientName;
  std::string portName;
  bool readable;
  bool writable;
};

std::vector<FoundPort> Scan(Sequencer* s) {
  std::vector<FoundPort> found;
  std::lock_guard<std::mutex> guard(s->io);
  snd_seq_client_info_t* cinfo;
  snd_seq_port_info_t* pinfo;
  snd_seq_client_info_alloca(&cinfo);
  snd_seq_port_info_alloca(&pinfo);
  snd_seq_client_info_set_client(cinfo, -1);
  while (snd_seq_query_next_client(s->seq, cinfo) >= 0) {
    int client = snd_seq_client_info_get_client(cinfo);
    if (client == s->self || client == SND_SEQ_CLIENT_SYSTEM) continue;
    snd_seq_port_info_set_client(pinfo, client);
    snd_seq_port_info_set_port(pinfo, -1);
    while (snd_seq_query_next_port(s->seq, pinfo) >= 0) {
      unsigned caps = snd_seq_port_info_get_capability(pinfo);
      if (caps & SND_SEQ_PORT_CAP_NO_EXPORT) continue;
      constexpr unsigned kRead = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
      constexpr unsigned kWrite = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
      found.push_back({client, snd_seq_port_info_get_port(pinfo), snd_seq_client_info_get_card(cinfo),
                       snd_seq_client_info_get_name(cinfo), snd_seq_port_info_get_name(pinfo),
                       (caps & kRead) == kRead, (caps & kWrite) == kWrite});
    }
  }
  return found;
}

void RefreshWith(Sequencer* s) {
  std::vector<FoundPort> found = Scan(s);
  MIDIServer& server = MIDIServer::Get();
  bool changed = false;
  {
  std::lock_guard<std::mutex> guard(server.lock);
  std::map<MIDIEndpointRef, bool> before;
  for (auto* table : {&s->sources, &s->destinations}) {
    for (auto& [key, ref] : *table) {
      if (MIDIObject* o = server.FindAnyLocked(ref)) {
        before[ref] = o->endpoint->present;
        o->endpoint->present = false;
      }
    }
  }
  for (const FoundPort& f : found) {
    MIDIDeviceRef& device = s->devices[f.client];
    if (!device) {
      MIDIObject d;
      d.kind = ObjectKind::Device;
      d.name = f.clientName;
      if (f.card >= 0) {
        std::string usb = "/sys/class/sound/card" + std::to_string(f.card) + "/device/../";
        d.manufacturer = ReadLine(usb + "manufacturer");
        d.model = ReadLine(usb + "product");
      }
      device = server.AddLocked(std::move(d));
    }
    for (bool isSource : {true, false}) {
      if (isSource ? !f.readable : !f.writable) continue;
      auto& table = isSource ? s->sources : s->destinations;
      MIDIEndpointRef& ref = table[{f.client, f.port}];
      if (!ref) {
        MIDIObject entity;
        entity.kind = ObjectKind::Entity;
        entity.parent = device;
        entity.name = f.portName;
        MIDIEntityRef entityRef = server.AddLocked(std::move(entity));
        MIDIObject e;
        e.kind = isSource ? ObjectKind::Source : ObjectKind::Destination;
        e.parent = entityRef;
        e.name = f.portName;
        e.endpoint = std::make_shared<EndpointState>();
        e.endpoint->alsa = true;
        e.endpoint->alsaClient = f.client;
        e.endpoint->alsaPort = f.port;
        e.endpoint->device = device;
        if (!isSource) e.endpoint->stream = std::make_shared<MIDIStream>(DestinationSink(s, f.client, f.port, f.card));
        ref = server.AddLocked(std::move(e));
      }
      if (MIDIObject* o = server.FindAnyLocked(ref)) o->endpoint->present = true;
    }
  }
  for (auto* table : {&s->sources, &s->destinations})
    for (auto& [key, ref] : *table)
      if (MIDIObject* o = server.FindAnyLocked(ref)) {
        auto it = before.find(ref);
        changed |= it == before.end() || it->second != o->endpoint->present;
      }
  }
  if (changed) NotifySetupChanged();
}

}  // namespace

bool Available() { return Instance() != nullptr; }

void Refresh() {
  if (Sequencer* s = Instance()) RefreshWith(s);
}

void Close() {
  Sequencer* s = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_instanceLock);
    s = g_instance;
    g_instance = nullptr;
    g_tried = false;
  }
  if (!s) return;
  s->reader.reset();
  // Its ports leave the MIDI system; their streams' threads end as the last reference goes.
  std::vector<std::shared_ptr<MIDIStream>> streams;
  {
    MIDIServer& server = MIDIServer::Get();
    std::lock_guard<std::mutex> guard(server.lock);
    for (auto* table : {&s->sources, &s->destinations})
      for (auto& [key, ref] : *table) {
        if (MIDIObject* o = server.FindAnyLocked(ref)) {
          streams.push_back(o->endpoint->stream);
          server.DetachEndpointLocked(ref);
          server.EraseLocked(o->parent);
        }
        server.EraseLocked(ref);
      }
    for (auto& [client, ref] : s->devices) server.EraseLocked(ref);
  }
  streams.clear();
  snd_midi_event_free(s->decoder);
  snd_seq_close(s->seq);
  delete s;
  NotifySetupChanged();
}

void Subscribe(int client, int port, bool on) {
  Sequencer* s = Instance();
  if (!s) return;
  std::lock_guard<std::mutex> guard(s->io);
  if (on) {
    snd_seq_connect_from(s->seq, s->inPort, client, port);
  } else {
    snd_seq_disconnect_from(s->seq, s->inPort, client, port);
  }
}

}  // namespace compat::midi::alsa
