#pragma once
// The editor's side of a conversation with the simulated instrument, in raw bytes: both ports opened on the
// instrument's endpoints, pieces of system-exclusive data joined into whole messages.
#include <deque>
#include <mutex>
#include <vector>

#include "compat/Clock.h"
#include "platform/MIDIPorts.h"
#include "sim/SimInstrument.h"

namespace zemra::sim::testing {

using Bytes = std::vector<uint8_t>;

class SimTestHost : public IMIDIInCallback {
 public:
  explicit SimTestHost(SimInstrument& sim) {
    MIDIEndpointRef src = sim.Source(), dst = sim.Destination();
    MIDIDevKey inKey(eDevType_Zemra, "", &src, 4), outKey(eDevType_Zemra, "", &dst, 4);
    opened = in.Open(&inKey, this, 0, 0) && out.Open(&outKey, 0, 0);
  }
  ~SimTestHost() override {
    in.Close();
    out.Close();
  }

  void OnMIDIShort(IMIDIIn*, long long, const void* d, unsigned int n) override {
    std::lock_guard<std::mutex> g(lock);
    auto* b = static_cast<const uint8_t*>(d);
    shorts.emplace_back(b, b + n);
  }
  void OnMIDILong(IMIDIIn*, long long, const void* d, unsigned int n) override {
    std::lock_guard<std::mutex> g(lock);
    auto* b = static_cast<const uint8_t*>(d);
    partial.insert(partial.end(), b, b + n);
    if (partial.back() == 0xF7) {
      messages.push_back(std::move(partial));
      partial.clear();
    }
  }

  bool Send(const Bytes& bytes) { return out.SendLong(bytes.data(), unsigned(bytes.size()), 60000); }
  bool SendShort(const Bytes& bytes) { return out.SendShort(bytes.data(), unsigned(bytes.size())); }

  // The next whole message from the instrument; empty after `timeoutMicros` of scaled time.
  Bytes Next(uint64_t timeoutMicros = 10000000) {
    uint64_t end = compat::NowMicros() + timeoutMicros;
    for (;;) {
      {
        std::lock_guard<std::mutex> g(lock);
        if (!messages.empty()) {
          Bytes m = std::move(messages.front());
          messages.pop_front();
          return m;
        }
      }
      if (compat::NowMicros() > end) return {};
      compat::SleepMicros(1000);
    }
  }
  Bytes Exchange(const Bytes& request, uint64_t timeoutMicros = 10000000) {
    return Send(request) ? Next(timeoutMicros) : Bytes();
  }

  bool opened = false;
  CCoreMIDIIn in;
  CoreMIDIOut out;
  std::mutex lock;
  Bytes partial;
  std::deque<Bytes> messages;
  std::vector<Bytes> shorts;
};

}  // namespace zemra::sim::testing
