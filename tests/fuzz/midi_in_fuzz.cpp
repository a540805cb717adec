// MIDI input through the port on arbitrary bytes, cut into packets of sizes the bytes choose: every short
// message handed on is whole (a status byte and its data bytes), every system-exclusive piece is bounded,
// and the port survives whatever arrives. The packets go straight to the port's read procedure, as the
// MIDI system's thread would hand them over. The bytes of a packet past its length, and the list past its last
// packet, are poisoned while the port reads, so a read past a packet's end is reported.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

#include "compat/midi/CoreMIDI.h"
#include "compat/midi/VirtualMIDI.h"
#include "platform/MIDIPorts.h"

namespace {

class Checker : public IMIDIInCallback {
 public:
  void OnMIDIShort(IMIDIIn*, long long, const void* data, unsigned int size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    if (size == 0 || size > 3 || b[0] < 0x80) std::abort();
    for (unsigned i = 1; i < size; ++i)
      if (b[i] >= 0x80) std::abort();
  }
  void OnMIDILong(IMIDIIn*, long long, const void* data, unsigned int size) override {
    if (!data || size == 0 || size > CCoreMIDIIn::kMaxSysExSize) std::abort();
  }
};

CCoreMIDIIn* OpenPort(Checker* checker) {
  compat::midi::VirtualDeviceSpec spec{"Fuzz", "Fuzz", "Fuzz", {"Port"}};
  const MIDIDeviceRef device = compat::midi::RegisterVirtualDevice(spec, [](unsigned, const Byte*, size_t) {});
  const MIDIEndpointRef source = compat::midi::VirtualSource(device, 0);
  MIDIDevKey key(eDevType_None, "Fuzz", &source, sizeof source);
  auto* in = new CCoreMIDIIn;
  if (!in->Open(&key, checker, 0, 0)) std::abort();
  return in;
}

// The port reads the list with every byte that is not part of a packet's data poisoned.
void Read(CCoreMIDIIn* in, MIDIPacketList* list, size_t listSize) {
  auto* begin = reinterpret_cast<Byte*>(list);
  const MIDIPacket* p = &list->packet[0];
  for (uint32_t i = 0; i < list->numPackets; ++i, p = MIDIPacketNext(p)) {
    const Byte* end = p->data + p->length;
    ASAN_POISON_MEMORY_REGION(end, size_t(reinterpret_cast<const Byte*>(p + 1) - end));
  }
  const Byte* used = reinterpret_cast<const Byte*>(p);
  ASAN_POISON_MEMORY_REGION(used, size_t(begin + listSize - used));
  in->MIDIReadProc(list);
  ASAN_UNPOISON_MEMORY_REGION(begin, listSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* checker = new Checker;
  static CCoreMIDIIn* in = OpenPort(checker);
  if (size == 0) return 0;
  const size_t packet = 1 + data[0] % 64;
  constexpr size_t kPackets = 8;
  std::vector<uint8_t> buffer(sizeof(MIDIPacketList) + kPackets * sizeof(MIDIPacket));
  auto* list = reinterpret_cast<MIDIPacketList*>(buffer.data());
  MIDIPacket* p = MIDIPacketListInit(list);
  for (size_t at = 1; at < size; at += packet) {
    const size_t n = size - at < packet ? size - at : packet;
    p = MIDIPacketListAdd(list, buffer.size(), p, 0, n, data + at);
    if (!p) {
      Read(in, list, buffer.size());
      p = MIDIPacketListInit(list);
      p = MIDIPacketListAdd(list, buffer.size(), p, 0, n, data + at);
    }
  }
  Read(in, list, buffer.size());
  return 0;
}
