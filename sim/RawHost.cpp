/*
 * Opens an input and an output on two given endpoints and turns the callback-driven input into
 * calls that wait for an answer. Pieces of long data are joined in `partial`, whole messages queue
 * in `messages`, and `Next` takes them out oldest first; short messages collect in a list of their
 * own. One mutex guards all three.
 */
#include "sim/RawHost.h"

#include <chrono>

#include "compat/Clock.h"

namespace zemra::sim {

using namespace Q52230::SysEx;

RawHost::RawHost(MIDIEndpointRef source, MIDIEndpointRef destination) {
  MIDIDevKey inKey(eDevType_Zemra, "", &source, sizeof(source)), outKey(eDevType_Zemra, "", &destination, sizeof(destination));
  opened = in.Open(&inKey, this, 0, 0) && out.Open(&outKey, 0, 0);
}

// Members are destroyed in reverse order, so the queues and the lock would go before `in`; the
// ports are closed here while those still exist.
RawHost::~RawHost() {
  in.Close();
  out.Close();
}

void RawHost::OnMIDIShort(IMIDIIn*, long long, const void* d, unsigned int n) {
  std::lock_guard<std::mutex> g(lock);
  auto* b = static_cast<const uint8_t*>(d);
  shorts.emplace_back(b, b + n);
}

void RawHost::OnMIDILong(IMIDIIn*, long long, const void* d, unsigned int n) {
  auto* b = static_cast<const uint8_t*>(d);
  {
    std::lock_guard<std::mutex> g(lock);
    partial.insert(partial.end(), b, b + n);
    // A piece without kEnd at its end stays in `partial`: 300 bytes, then 200 ending in kEnd,
    // queue one message of 500.
    if (partial.empty() || partial.back() != kEnd) return;
    messages.push_back(std::move(partial));
    partial.clear();
  }
  arrived.notify_all();
}

bool RawHost::Send(const Bytes& bytes) { return out.SendLong(bytes.data(), unsigned(bytes.size()), 600000); }
bool RawHost::SendShort(const Bytes& bytes) { return out.SendShort(bytes.data(), unsigned(bytes.size())); }

RawHost::Bytes RawHost::Next(uint64_t timeoutMicros) {
  std::unique_lock<std::mutex> g(lock);
  // A time-out, not a pause: on a fast clock a loaded machine's late message is not taken for silence.
  auto until = std::chrono::steady_clock::now() +
               std::chrono::microseconds(compat::RealMicros(compat::TimeoutMicros(timeoutMicros)));
  // The predicate is checked before waiting, so a message already queued returns at once and a
  // spurious wake-up does not end the wait.
  if (!arrived.wait_until(g, until, [this] { return !messages.empty(); })) return {};
  Bytes m = std::move(messages.front());
  messages.pop_front();
  return m;
}

// Returns the oldest queued message, so one left unread earlier would pass for the answer. Empty
// means a failed send or a time-out.
RawHost::Bytes RawHost::Exchange(const Bytes& request, uint64_t timeoutMicros) {
  return Send(request) ? Next(timeoutMicros) : Bytes();
}

std::vector<RawHost::Bytes> RawHost::Shorts() {
  std::lock_guard<std::mutex> g(lock);
  return shorts;
}

std::vector<Message> WholeMemoryRequests(unsigned g) {
  std::vector<Message> requests = {DumpRequest(g, kDumpGlobal)};
  for (int b = 0; b < kUserProgramBanks; ++b) requests.push_back(DumpRequest(g, kDumpProgramBank, SoundAddress(b, 0)));
  requests.push_back(CurDumpRequest(g, kCurProgram));
  for (int b = 0; b < 4; ++b) requests.push_back(DumpRequest(g, kDumpCombinationBank, SoundAddress(b, 0)));
  requests.push_back(CurDumpRequest(g, kCurCombination));
  for (uint32_t s = 0; s < kSongCount; ++s) {
    requests.push_back(DumpRequest(g, kDumpSongTimbres, SongAddress(s)));
    requests.push_back(DumpRequest(g, kDumpSongControl, SongAddress(s)));
  }
  requests.push_back(CurDumpRequest(g, kCurSongTimbres));
  requests.push_back(DumpRequest(g, kDumpDrumKitBank, {kKitCodeBank0, 0, 0}));
  requests.push_back(DumpRequest(g, kDumpDrumKitBank, {kKitCodeBank1, 0, 0}));
  requests.push_back(DumpRequest(g, kDumpAllArpPatterns));
  return requests;
}

}  // namespace zemra::sim
