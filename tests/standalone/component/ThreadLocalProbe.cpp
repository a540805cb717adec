// A loaded library's thread-local block of 48 bytes, for the leak check's test: its place in the heap
// and a pointer kept only in it.
extern "C" __attribute__((visibility("default"))) void** ThreadLocalProbeBlock() {
  static thread_local void* block[6];
  return block;
}
