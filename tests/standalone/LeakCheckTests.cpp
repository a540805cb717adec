// The leak check at the end of a test process against a loaded library's thread-local block: the plug-in
// loaded as a component keeps such blocks on the threads that use it, and the check scans them while
// the threads live. A block that starts 16 bytes past a page once made the check die ("Tracer caught
// signal 11") after every test had passed. The test passes when its process ends cleanly.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

namespace {

using BlockProc = void** (*)();

// On a thread of its own: the 48-byte heap chunks before the block's are taken until the next one starts
// 16 bytes past a page, then the block is made there. True when it landed there; the thread then stays
// for the rest of the process, holding a heap pointer only in its block.
void PlaceBlockAtAPagesSixteenthByte(BlockProc block, std::promise<bool> placed) {
  std::vector<void*> before;
  uintptr_t last = 0;
  bool aimed = false;
  for (int i = 0; i < 100000 && !aimed; ++i) {
    void* p = std::malloc(48);
    before.push_back(p);
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    aimed = last && at - last == 64 && (at + 64) % 4096 == 16;
    last = at;
  }
  void** slots = block();
  for (void* p : before) std::free(p);
  const bool there = reinterpret_cast<uintptr_t>(slots) % 4096 == 16;
  placed.set_value(there);
  if (!there) return;
  slots[0] = new int(7);
  for (;;) pause();
}

TEST(LeakCheck, ALibrarysThreadLocalBlockAtAPagesSixteenthByteIsScannedAtTheEnd) {
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "only the AddressSanitizer build checks for leaks";
#endif
  void* library = dlopen(ZEMRA_THREAD_LOCAL_PROBE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(library) << dlerror();
  auto block = reinterpret_cast<BlockProc>(dlsym(library, "ThreadLocalProbeBlock"));
  ASSERT_TRUE(block);
  // A chunk taken from another run of the heap can come between: each try is a new thread.
  bool placed = false;
  for (int tries = 0; tries < 20 && !placed; ++tries) {
    std::promise<bool> done;
    std::future<bool> landed = done.get_future();
    std::thread(PlaceBlockAtAPagesSixteenthByte, block, std::move(done)).detach();
    placed = landed.get();
  }
  if (!placed) GTEST_SKIP() << "this allocator put no block 16 bytes past a page";
}

}  // namespace
