/*
 * The lock-free ring holds the messages, and the counter beside it follows just after each push or
 * pop that succeeds.
 */
#include "plugin/MidiFifo.h"

int CMidiFifo::Push(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) {
  if (!ring.Push(tagMidiData{status, data1, data2, time})) return 0;
  count.fetch_add(1, std::memory_order_release);
  return 1;
}

int CMidiFifo::Pop(tagMidiData* out) {
  if (!ring.Pop(out)) return 0;
  count.fetch_sub(1, std::memory_order_release);
  return 1;
}

void CMidiFifo::Reset() {
  while (Pop(nullptr)) {
  }
}
