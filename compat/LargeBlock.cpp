#include "compat/LargeBlock.h"

#include <sys/mman.h>

#include <cstdint>

// Built with a leak checker (AddressSanitizer's, or the leak sanitizer alone)?
#if defined(__SANITIZE_ADDRESS__)
#define ZEMRA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define ZEMRA_LEAK_CHECKED 1
#endif
#endif
#ifdef ZEMRA_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace compat {

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

size_t PageRound(size_t bytes) { return (bytes + kPage - 1) & ~(kPage - 1); }

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes == 0 || bytes > SIZE_MAX / 2) return nullptr;
  const size_t size = PageRound(bytes);
  // Room to move the start to a huge-page boundary; what lies outside the block is given back at once.
  const size_t mapped = size + kHugePage;
  void* raw = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
  if (aligned > start) munmap(raw, aligned - start);
  const uintptr_t end = start + mapped;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  void* block = reinterpret_cast<void*>(aligned);
  // Advice only: where huge pages are off the block works the same with small ones.
  madvise(block, size, MADV_HUGEPAGE);
#ifdef ZEMRA_LEAK_CHECKED
  // The leak checker reads the heap, globals and stacks, not mappings of our own: what the block points to
  // would look leaked.
  __lsan_register_root_region(block, size);
#endif
  return block;
}

void FreeLarge(void* block, size_t bytes) {
  if (!block) return;
#ifdef ZEMRA_LEAK_CHECKED
  __lsan_unregister_root_region(block, PageRound(bytes));
#endif
  munmap(block, PageRound(bytes));
}

}  // namespace compat
