#include "compat/Lasting.h"

#include <mutex>
#include <utility>
#include <vector>

namespace compat {
namespace {

using Kept = std::vector<std::pair<void (*)(void*), void*>>;

// Constant-initialized, so they outlast every destructor of the code that keeps objects here.
std::mutex g_lock;
Kept* g_kept = nullptr;

}  // namespace

void KeepLasting(void (*free)(void*), void* object) {
  if (!object) return;
  std::lock_guard<std::mutex> guard(g_lock);
  if (!g_kept) g_kept = new Kept;
  g_kept->emplace_back(free, object);
}

void FreeLasting() {
  Kept* kept = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_lock);
    std::swap(kept, g_kept);
  }
  if (!kept) return;
  while (!kept->empty()) {
    const auto [free, object] = kept->back();
    kept->pop_back();
    free(object);
  }
  delete kept;
}

}  // namespace compat
