#pragma once
// The records behind WindowRef and ControlRef, for the toolbox files that build on them.
#include <string>
#include <vector>

#include "compat/toolbox/MacWindows.h"

struct OpaqueControlRef {
  EventTargetRef target = nullptr;
  WindowRef owner = nullptr;
  ControlID id{0, 0};
  OSType kind = 0;  // 'pbar', 'stxt', 'push'
  Rect bounds{0, 0, 0, 0};
  SInt32 value = 0;
  SInt32 minimum = 0;
  SInt32 maximum = 0;
  std::string text;  // UTF-8
  UInt32 commandID = 0;
  bool enabled = true;
  bool visible = true;
  int drawCount = 0;
};

struct OpaqueWindowPtr {
  EventTargetRef target = nullptr;
  WindowClass windowClass = 0;
  WindowAttributes attributes = 0;
  Rect bounds{0, 0, 0, 0};
  std::string title;  // UTF-8
  bool visible = false;
  std::vector<ControlRef> controls;  // in creation order
};

namespace compat {
// The window layer (compat/window) keeps more of each window and control; it is told when they come
// and go.
struct WindowLayerHooks {
  void (*windowCreated)(WindowRef window) = nullptr;
  void (*windowDisposed)(WindowRef window) = nullptr;  // after the dispose event, before its controls go
  void (*windowShownOrHidden)(WindowRef window) = nullptr;
  void (*controlDisposed)(ControlRef control) = nullptr;  // before it goes
  void (*controlChanged)(ControlRef control) = nullptr;   // its value, text or state changed, or a draw was asked
};
WindowLayerHooks& TheWindowLayerHooks();
// A control of `kind` at the end of the window's list, for the toolbox's control kinds.
OSStatus AddToolboxControl(WindowRef window, const Rect* bounds, OSType kind, ControlRef* outControl);
}  // namespace compat
