#pragma once
// A bounded ring of short MIDI messages between the host's threads, the worker thread, the instrument's
// receive thread and the editor. Any number of threads may push and pop at once without a lock, so the
// audio thread never waits on another thread; a full ring refuses the message instead of growing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/LockFreeRing.h"

struct tagMidiData {
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
  uint32_t time;  // sample offset in the block for host MIDI, else 0
};

class CMidiFifo {
 public:
  // `capacity` is rounded up to a power of two.
  explicit CMidiFifo(int capacity) : ring(size_t(capacity > 1 ? capacity : 1)) {}
  virtual ~CMidiFifo() = default;
  CMidiFifo(const CMidiFifo&) = delete;
  CMidiFifo& operator=(const CMidiFifo&) = delete;

  // 1 when stored, 0 when the ring is full (the message is dropped).
  int Push(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time);
  // 1 with the oldest message in `out` (when not null), 0 when empty.
  int Pop(tagMidiData* out);
  // Drops everything queued.
  void Reset();
  // Messages queued; a reader takes it once at the start of a pass and handles that many.
  int Count() const { return count.load(std::memory_order_acquire); }
  int Capacity() const { return int(ring.Capacity()); }

 private:
  LockFreeRing<tagMidiData> ring;
  std::atomic<int> count{0};
};
