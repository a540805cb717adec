#pragma once
// The host's audio thread sends its notes past this gate; the main thread shuts it around the opening of
// the progress window, whose All Sound Off must come after every note the gate let through. A note that
// passed the window check just before the window opened would otherwise be queued after the All Sound Off
// and hang, its note-off held back while the window is up. It is shut too while the link opens or closes
// its output to the instrument, which a send let through would otherwise use as it is deleted.
//
// The audio thread never waits here: two atomic steps and its check. Only the main thread waits, for the
// sends already between their check and their queueing, which queue and leave at once. (A lock shared
// with the opening would hold the audio thread for as long as the window takes to open.)
#include <atomic>
#include <thread>

namespace Q52230 {

class CRealtimeSendGate {
 public:
  // Any thread that sends real-time messages: true when the caller may check and send, and must Leave
  // after; false while the gate is shut.
  bool Enter() {
    inFlight.fetch_add(1, std::memory_order_seq_cst);
    if (shut.load(std::memory_order_seq_cst) == 0) return true;
    Leave();
    return false;
  }
  void Leave() { inFlight.fetch_sub(1, std::memory_order_release); }

  // Main thread: once this returns, every send let through is queued and no other gets past Enter
  // until the matching Reopen (shuts nest: the gate opens at the last). A seq_cst increment against
  // Enter's: either the sender sees the gate shut, or this sees the sender in flight and waits for it.
  void Shut() {
    shut.fetch_add(1, std::memory_order_seq_cst);
    while (inFlight.load(std::memory_order_seq_cst) != 0) std::this_thread::yield();
  }
  void Reopen() { shut.fetch_sub(1, std::memory_order_release); }

  // Shut for a scope.
  class Closed {
   public:
    explicit Closed(CRealtimeSendGate& gate) : gate(gate) { gate.Shut(); }
    ~Closed() { gate.Reopen(); }
    Closed(const Closed&) = delete;
    Closed& operator=(const Closed&) = delete;

   private:
    CRealtimeSendGate& gate;
  };

  // Shut while a send is still in flight: Shut is (or is about to be) waiting for it.
  bool ShutWaitsForASend() const {
    return shut.load(std::memory_order_acquire) != 0 && inFlight.load(std::memory_order_acquire) != 0;
  }

 private:
  std::atomic<int> inFlight{0};
  std::atomic<int> shut{0};
};

}  // namespace Q52230
