#pragma once
// Memory for large objects that are written whole soon after they are made (a synth's memory image).
// A page fault costs as much as writing several pages (on a virtual machine many times that): mapped directly,
// aligned to the system's huge page and offered huge pages, such an object takes a fault for each 2 MB instead
// of each 4 KB, and its memory goes back to the system when it is freed.
#include <cstddef>
#include <memory>
#include <new>

namespace compat {

// Zeroed memory of `bytes`, or null when the system has none to give.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* block, size_t bytes);

template <class T>
struct LargeDelete {
  void operator()(T* object) const {
    object->~T();
    FreeLarge(object, sizeof(T));
  }
};

template <class T>
using LargePtr = std::unique_ptr<T, LargeDelete<T>>;

// A value-initialised T: the memory comes zeroed, so default initialisation leaves what value
// initialisation would (members without an initialiser zero) without writing every page once more.
template <class T>
LargePtr<T> MakeLarge() {
  void* block = AllocateLarge(sizeof(T));
  if (!block) throw std::bad_alloc();
  return LargePtr<T>(new (block) T);
}

}  // namespace compat
