#include "persist/PieceBuffer.h"

#include <cstring>

namespace Q52230 {

namespace {

// Only a buffer of the usual size goes back to the thread: one grown for an unusually large record is not kept.
thread_local std::unique_ptr<uint8_t[]> kept;

std::unique_ptr<uint8_t[]> Allocate(size_t n) { return std::make_unique_for_overwrite<uint8_t[]>(n + CPieceBuffer::kLineBytes); }

}  // namespace

CPieceBuffer::CPieceBuffer() : bytes(std::move(kept)), capacity(kPieceBytes) {
  if (!bytes) bytes = Allocate(kPieceBytes);
}

CPieceBuffer::~CPieceBuffer() {
  if (capacity == kPieceBytes) kept = std::move(bytes);
}

void CPieceBuffer::grow(size_t n, size_t keep) {
  if (n <= capacity) return;
  auto larger = Allocate(n);
  std::memcpy(larger.get(), bytes.get(), keep);
  bytes = std::move(larger);
  capacity = n;
}

}  // namespace Q52230
