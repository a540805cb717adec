// The loader takes a 4.8 MB working copy of the image on every load. Under the address sanitizer each
// allocation that large is a fresh mapping, and its page faults cost about 25 ms, nine times the rest
// of a load. This replacement of the plain operator new and delete keeps one freed block of the image's
// size and hands it out again. The kept block stays poisoned until then, so a use after free is still
// reported; other sizes go to the sanitizer's malloc and free.
#include <atomic>
#include <cstdlib>
#include <new>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/asan_interface.h>

#include "model/RemoteSynthChunk.h"

namespace {

constexpr std::size_t kImageBytes = sizeof(Q52230::CHUNK_REMOTESYNTH);
std::atomic<void*> kept{nullptr};

void* Take(std::size_t n) {
  if (n == kImageBytes) {
    if (void* p = kept.exchange(nullptr)) {
      ASAN_UNPOISON_MEMORY_REGION(p, n);
      return p;
    }
  }
  return std::malloc(n ? n : 1);
}

void Give(void* p) {
  if (!p) return;
  if (p == kept.load()) std::abort();  // freed twice
  if (__sanitizer_get_allocated_size(p) == kImageBytes) {
    ASAN_POISON_MEMORY_REGION(p, kImageBytes);
    void* none = nullptr;
    if (kept.compare_exchange_strong(none, p)) return;
    ASAN_UNPOISON_MEMORY_REGION(p, kImageBytes);
  }
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  if (void* p = Take(n)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return Take(n); }
void operator delete(void* p) noexcept { Give(p); }
void operator delete(void* p, std::size_t) noexcept { Give(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Give(p); }
