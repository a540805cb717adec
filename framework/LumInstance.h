#pragma once
// The reference-counted process-wide instances of the mouse, key and drag objects: the first Initialize
// makes the instance, every call adds a reference, and the Uninitialize that brings the count to zero
// deletes it.

template <typename T, typename Make>
bool LumAcquireInstance(T*& instance, int& refs, Make make) {
  if (!instance) instance = make();
  ++refs;
  return instance != nullptr;
}

// True when the instance was deleted; otherwise whether the count is still not negative.
template <typename T>
bool LumReleaseInstance(T*& instance, int& refs) {
  --refs;
  if (refs == 0) {
    delete instance;
    instance = nullptr;
    return true;
  }
  return refs >= 0;
}
