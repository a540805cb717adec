/*
 * Turns the handle a host passes into a window the rest of the code can draw in, and takes it back
 * later. A live window of our own is returned as it is and not recorded, so releasing it finds no
 * entry and does nothing. Other handles go to the registered adopter, and the child it makes is
 * listed until ReleaseHostWindow.
 */
#include "compat/window/HostWindow.h"

#include <algorithm>
#include <vector>

#include "compat/window/WindowState.h"

namespace compat {

namespace {

HostWindowAdopter g_adopter{nullptr, nullptr};

// Child windows made for native handles, each with the release of the adopter that made it.
struct Adopted {
  WindowRef window;
  void (*release)(WindowRef);
};
std::vector<Adopted>& AdoptedWindows() {
  static std::vector<Adopted> list;
  return list;
}

}  // namespace

void SetHostWindowAdopter(const HostWindowAdopter& adopter) { g_adopter = adopter; }

WindowRef AdoptHostWindow(void* handle, int width, int height) {
  if (!handle) return nullptr;
  auto* own = static_cast<WindowRef>(handle);
  if (window_internal::IsLiveWindow(own)) return own;
  if (!g_adopter.adopt) return nullptr;
  WindowRef child = g_adopter.adopt(handle, width, height);
  // The release is stored with the child, so setting another adopter later does not change who
  // gets this window back.
  if (child) AdoptedWindows().push_back({child, g_adopter.release});
  return child;
}

bool CanAdoptHostWindow(void* handle) {
  return handle && (window_internal::IsLiveWindow(static_cast<WindowRef>(handle)) || g_adopter.adopt);
}

void ReleaseHostWindow(WindowRef window) {
  auto& list = AdoptedWindows();
  auto it = std::find_if(list.begin(), list.end(), [window](const Adopted& a) { return a.window == window; });
  if (it == list.end()) return;
  // Copied first, because erasing invalidates the iterator.
  Adopted adopted = *it;
  list.erase(it);
  if (adopted.release) adopted.release(adopted.window);
}

}  // namespace compat
