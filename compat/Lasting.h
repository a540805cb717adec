#pragma once
// Objects made once and kept for as long as their code is loaded: to the end of a program, whose threads may
// still use them while it exits, or to the unload of a plug-in, whose last destructor frees them all once
// none of its threads is left (FreeLasting). Code that is unloaded must leave nothing on the heap.
#include <memory>

namespace compat {

// Keeps `free(object)` to run at FreeLasting.
void KeepLasting(void (*free)(void*), void* object);

// `object` (made with new), kept as above; returns it.
template <class T>
T* Lasting(T* object) {
  KeepLasting([](void* p) { delete static_cast<T*>(p); }, object);
  return object;
}

// Frees what was kept, the last kept first. Only where nothing will use it again: a shared object's last
// destructor once every thread it started has ended.
void FreeLasting();

}  // namespace compat
