// Windows inside a host's X window: the handle a host passes to a plug-in's editor is the XID of its
// window, and the editor gets a toolbox window whose X window is a child of it, at its top-left.
#include <cstdint>

#include "compat/window/HostWindow.h"
#include "compat/x11/X11Session.h"

namespace compat::x11 {

namespace {

WindowRef Adopt(void* handle, int width, int height) {
  Session* session = TheSession();
  const auto parent = NativeWindow(reinterpret_cast<uintptr_t>(handle));
  int x = 0, y = 0;
  if (!session || !parent || width < 1 || height < 1 ||
      !session->display().Geometry(parent, &x, &y, nullptr, nullptr))
    return nullptr;
  // The toolbox places the window where the server shows it now.
  Rect bounds{short(y), short(x), short(y + height), short(x + width)};
  WindowRef window = nullptr;
  session->AdoptNextWindowInto(parent);
  // Compositing: the server gives clicks to this window, not to the host, so no host can pass them on with
  // its mouse call; an editor's own view takes them from the platform instead.
  const OSStatus status = CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute, &bounds, &window);
  session->AdoptNextWindowInto(0);
  if (status != noErr || !window) return nullptr;
  if (!session->NativeOf(window)) {
    DisposeWindow(window);
    return nullptr;
  }
  ShowWindow(window);
  return window;
}

void Release(WindowRef window) { DisposeWindow(window); }

}  // namespace

void InstallHostWindowAdopter() { SetHostWindowAdopter({&Adopt, &Release}); }

}  // namespace compat::x11
