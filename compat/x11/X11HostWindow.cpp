// Windows inside a host's X window: a plug-in's editor gets a toolbox window whose X window is a child
// of the window the host passed, at its top-left.
#include <algorithm>
#include <vector>

#include "compat/x11/X11Backend.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

std::vector<WindowRef>& Adopted() {
  static std::vector<WindowRef> windows;
  return windows;
}

}  // namespace

WindowRef AdoptForeignWindow(NativeWindow parent, int width, int height) {
  Session* session = TheSession();
  int x = 0, y = 0;
  if (!session || !parent || width < 1 || height < 1 ||
      !session->display().Geometry(parent, &x, &y, nullptr, nullptr))
    return nullptr;
  // The toolbox places the window where the server shows it now.
  Rect bounds{short(y), short(x), short(y + height), short(x + width)};
  WindowRef window = nullptr;
  session->AdoptNextWindowInto(parent);
  const OSStatus status = CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
  session->AdoptNextWindowInto(0);
  if (status != noErr || !window) return nullptr;
  if (!session->NativeOf(window)) {
    DisposeWindow(window);
    return nullptr;
  }
  Adopted().push_back(window);
  ShowWindow(window);
  return window;
}

void ReleaseForeignWindow(WindowRef window) {
  auto& adopted = Adopted();
  auto it = std::find(adopted.begin(), adopted.end(), window);
  if (it == adopted.end()) return;
  adopted.erase(it);
  DisposeWindow(window);
}

}  // namespace compat::x11
