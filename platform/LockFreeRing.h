#pragma once
// A bounded ring that any number of threads push to and pop from at once without a lock, so a real-time
// thread never waits on another one; a full ring refuses the item instead of growing.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

template <class T>
class LockFreeRing {
 public:
  // `capacity` is rounded up to a power of two.
  explicit LockFreeRing(size_t capacity) : mask(PowerOfTwo(capacity) - 1), cells(new Cell[mask + 1]) {
    for (size_t i = 0; i <= mask; ++i) cells[i].sequence.store(i, std::memory_order_relaxed);
  }
  LockFreeRing(const LockFreeRing&) = delete;
  LockFreeRing& operator=(const LockFreeRing&) = delete;

  // Each cell's sequence says whose turn it is: equal to a writer's index, the cell is free for it; one
  // past it, the item is there for the reader of that index.
  bool Push(const T& item) {
    size_t pos = writeIndex.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
      cell = &cells[pos & mask];
      const intptr_t turn = intptr_t(cell->sequence.load(std::memory_order_acquire)) - intptr_t(pos);
      if (turn == 0) {
        if (writeIndex.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (turn < 0) {
        return false;
      } else {
        pos = writeIndex.load(std::memory_order_relaxed);
      }
    }
    cell->item = item;
    cell->sequence.store(pos + 1, std::memory_order_release);
    return true;
  }

  bool Pop(T* out) {
    size_t pos = readIndex.load(std::memory_order_relaxed);
    Cell* cell;
    for (;;) {
      cell = &cells[pos & mask];
      const intptr_t turn = intptr_t(cell->sequence.load(std::memory_order_acquire)) - intptr_t(pos + 1);
      if (turn == 0) {
        if (readIndex.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) break;
      } else if (turn < 0) {
        return false;
      } else {
        pos = readIndex.load(std::memory_order_relaxed);
      }
    }
    if (out) *out = cell->item;
    cell->sequence.store(pos + mask + 1, std::memory_order_release);
    return true;
  }

  size_t Capacity() const { return mask + 1; }

 private:
  struct Cell {
    std::atomic<size_t> sequence;
    T item;
  };
  static size_t PowerOfTwo(size_t capacity) {
    size_t n = 1;
    while (n < capacity) n <<= 1;
    return n;
  }

  size_t mask;
  std::unique_ptr<Cell[]> cells;
  alignas(64) std::atomic<size_t> writeIndex{0};
  alignas(64) std::atomic<size_t> readIndex{0};
};
