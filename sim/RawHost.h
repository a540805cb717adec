#pragma once
// The editor's side of a conversation with an instrument, in raw bytes, for tests, tools and benchmarks:
// both ports opened on the instrument's endpoints, pieces of system-exclusive data joined into messages.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/MIDIPorts.h"
#include "remote/SysExProtocol.h"

namespace zemra::sim {

class RawHost : public IMIDIInCallback {
 public:
  using Bytes = std::vector<uint8_t>;

  RawHost(MIDIEndpointRef source, MIDIEndpointRef destination);
  ~RawHost() override;
  bool IsOpen() const { return opened; }

  void OnMIDIShort(IMIDIIn* from, long long time, const void* data, unsigned int size) override;
  void OnMIDILong(IMIDIIn* from, long long time, const void* data, unsigned int size) override;

  bool Send(const Bytes& bytes);
  bool SendShort(const Bytes& bytes);
  // The next whole system-exclusive message from the instrument; empty after a time-out of `timeoutMicros`
  // (compat::TimeoutMicros: on a fast clock it keeps part of its real length).
  Bytes Next(uint64_t timeoutMicros = 10000000);
  Bytes Exchange(const Bytes& request, uint64_t timeoutMicros = 10000000);
  std::vector<Bytes> Shorts();

 private:
  bool opened = false;
  CCoreMIDIIn in;
  CoreMIDIOut out;
  std::mutex lock;
  std::condition_variable arrived;
  Bytes partial;
  std::deque<Bytes> messages;
  std::vector<Bytes> shorts;
};

// The dump requests that together read the instrument's whole memory, in the order of a receive-all:
// global, program banks, current program, combination banks, current combination, the timbres and control
// data of every song, current song timbres, both drum-kit banks, all arpeggio patterns.
std::vector<Q52230::SysEx::Message> WholeMemoryRequests(unsigned globalChannel);

}  // namespace zemra::sim
