#include "plugin/MidiFifo.h"

namespace {

size_t PowerOfTwo(int capacity) {
  size_t n = 1;
  while (n < size_t(capacity > 1 ? capacity : 1)) n <<= 1;
  return n;
}

}  // namespace

// Each cell's sequence says whose turn it is: equal to a writer's index, the cell is free for it; one
// past it, the message is there for the reader of that index.
CMidiFifo::CMidiFifo(int capacity) : cells(new Cell[PowerOfTwo(capacity)]), mask(PowerOfTwo(capacity) - 1) {
  for (size_t i = 0; i <= mask; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
}

CMidiFifo::~CMidiFifo() = default;

int CMidiFifo::Push(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) {
  size_t pos = writeIndex.load(std::memory_order_relaxed);
  Cell* cell;
  for (;;) {
    cell = &cells[pos & mask];
    const size_t seq = cell->sequence.load(std::memory_order_acquire);
    const intptr_t turn = intptr_t(seq) - intptr_t(pos);
    if (turn == 0) {
      if (writeIndex.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
    } else if (turn < 0) {
      return 0;
    } else {
      pos = writeIndex.load(std::memory_order_relaxed);
    }
  }
  cell->data = tagMidiData{status, data1, data2, time};
  cell->sequence.store(pos + 1, std::memory_order_release);
  count.fetch_add(1, std::memory_order_release);
  return 1;
}

int CMidiFifo::Pop(tagMidiData* out) {
  size_t pos = readIndex.load(std::memory_order_relaxed);
  Cell* cell;
  for (;;) {
    cell = &cells[pos & mask];
    const size_t seq = cell->sequence.load(std::memory_order_acquire);
    const intptr_t turn = intptr_t(seq) - intptr_t(pos + 1);
    if (turn == 0) {
      if (readIndex.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
    } else if (turn < 0) {
      return 0;
    } else {
      pos = readIndex.load(std::memory_order_relaxed);
    }
  }
  if (out) *out = cell->data;
  cell->sequence.store(pos + mask + 1, std::memory_order_release);
  count.fetch_sub(1, std::memory_order_release);
  return 1;
}

void CMidiFifo::Reset() {
  while (Pop(nullptr)) {
  }
}
