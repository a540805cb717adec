/*
 * Keeps the tree of controls in a window and answers placement, focus, hit and redraw requests on
 * it. The toolbox record holds a control's owner, id and state, while a ControlExt, looked up
 * through Ext, adds its frame, parent, children and dirty rectangles. NewControl makes both, and
 * Adopt links a child to its parent. Frames are relative to the parent, so a position in the
 * window comes from walking up the tree. Clicks and focus changes go out as events to the
 * control's own target.
 */
#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "compat/window/WindowState.h"

using namespace compat::window_internal;

struct OpaqueHIObjectClassRef {
  std::string id;
  EventHandlerUPP handler = nullptr;
  std::vector<EventTypeSpec> events;
  void* userData = nullptr;
};

namespace {

std::unordered_set<std::string>& RegisteredClassIds() {
  static std::unordered_set<std::string> ids;
  return ids;
}

// References into an unordered_map survive rehashing, so a ControlExt pointer stays valid while
// other controls are added, until ControlGone erases its entry.
std::unordered_map<ControlRef, ControlExt>& ControlExts() {
  static std::unordered_map<ControlRef, ControlExt> exts;
  return exts;
}

// Edges become an origin and a size: top 48, left 20, bottom 86, right 400 gives origin (20, 48)
// and size 380 by 38.
HIRect FrameOf(const Rect& r) {
  return HIRect{{static_cast<CGFloat>(r.left), static_cast<CGFloat>(r.top)},
                {static_cast<CGFloat>(r.right - r.left), static_cast<CGFloat>(r.bottom - r.top)}};
}

OSStatus SendFocusPart(ControlRef control, ControlPartCode part) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlSetFocusPart, GetCurrentEventTime(), 0, &event) != noErr)
    return eventInternalErr;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof(control), &control);
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof(part), &part);
  OSStatus r = SendEventToEventTarget(event, control->target);
  ReleaseEvent(event);
  return r;
}

// x and y are in the coordinates of c. Children are tried last added first, so the later of two
// overlapping siblings wins, and the deepest visible one is returned. Right and bottom edges are
// outside: a child at x 20 with width 380 takes 20 up to but not including 400. The control passed
// in is never its own result, so a click on the bare root finds nothing.
ControlRef HitControl(ControlRef c, CGFloat x, CGFloat y) {
  if (!c->visible) return nullptr;
  const ControlExt* ext = Ext(c);
  for (auto it = ext->children.rbegin(); it != ext->children.rend(); ++it) {
    ControlRef child = *it;
    const HIRect& f = Ext(child)->frame;
    if (!child->visible || x < f.origin.x || y < f.origin.y || x >= f.origin.x + f.size.width ||
        y >= f.origin.y + f.size.height)
      continue;
    if (ControlRef deeper = HitControl(child, x - f.origin.x, y - f.origin.y)) return deeper;
    return child;
  }
  return nullptr;
}

// Both controls must have an extension, since neither lookup is checked here. Chaining the event
// targets makes the parent's target the next one after the child's.
void Adopt(ControlRef parent, ControlRef child) {
  Ext(child)->parent = parent;
  Ext(parent)->children.push_back(child);
  SetEventTargetParent(child->target, parent->target);
  // NewControl has already listed a control made for this window; appending it again would put it
  // in the list twice.
  if (child->owner != parent->owner) {
    child->owner = parent->owner;
    if (child->owner) child->owner->controls.push_back(child);
  }
}

}  // namespace

namespace compat::window_internal {

// Null for a null or unknown control, which is how the public calls below check their arguments.
ControlExt* Ext(ControlRef control) {
  auto it = control ? ControlExts().find(control) : ControlExts().end();
  return it == ControlExts().end() ? nullptr : &it->second;
}

ControlRef NewControl(WindowRef window, ControlRef parent, const HIRect& frame, OSType kind) {
  auto* c = new OpaqueControlRef;
  c->owner = window;
  c->kind = kind;
  // A control made without a window hangs under the application's target until Adopt gives it a
  // parent.
  c->target = NewEventTarget(window ? window->target : GetApplicationEventTarget());
  if (window) window->controls.push_back(c);
  // The extension has to exist before Adopt, which writes to it.
  ControlExts()[c].frame = frame;
  if (parent) Adopt(parent, c);
  return c;
}

// Sums the frame origins up to the root: a control at (10, 5) in a parent at (20, 48) yields (30,
// 53).
HIPoint ControlOrigin(ControlRef control) {
  HIPoint p{0, 0};
  for (ControlRef c = control; c; c = Ext(c) ? Ext(c)->parent : nullptr) {
    p.x += Ext(c) ? Ext(c)->frame.origin.x : 0;
    p.y += Ext(c) ? Ext(c)->frame.origin.y : 0;
  }
  return p;
}

// The toolbox disposes of the control right after this; its children become orphans until their window goes.
void ControlGone(ControlRef control) {
  StandardControlGone(control);
  ControlExt* ext = Ext(control);
  if (!ext) return;
  // The window keeps plain pointers to its focus and root, so they are cleared before the control
  // goes. After the root is gone, CreateRootControl makes a new one.
  if (WindowExt* w = Ext(control->owner)) {
    if (w->focus == control) w->focus = nullptr;
    if (w->root == control) w->root = nullptr;
  }
  if (ControlExt* p = Ext(ext->parent)) p->children.erase(std::remove(p->children.begin(), p->children.end(), control), p->children.end());
  for (ControlRef child : ext->children)
    if (ControlExt* c = Ext(child)) c->parent = nullptr;
  // Erased last, because ext and its child list live inside this entry.
  ControlExts().erase(control);
}

}  // namespace compat::window_internal

OSStatus CreateRootControl(WindowRef window, ControlRef* out) {
  WindowExt* w = Ext(window);
  if (!w || !out) return paramErr;
  // Repeated calls return the same root; GetRootControl, in contrast, fails when none has been
  // made.
  if (!w->root) {
    // Moved to origin 0, 0 in top, left, bottom, right order: a content area 420 wide and 136 high
    // gives a root frame of 420 by 136.
    Rect r{0, 0, static_cast<short>(window->bounds.bottom - window->bounds.top),
           static_cast<short>(window->bounds.right - window->bounds.left)};
    w->root = NewControl(window, nullptr, FrameOf(r), MakeOSType("root"));
    Ext(w->root)->isRoot = true;
  }
  *out = w->root;
  return noErr;
}

OSStatus GetRootControl(WindowRef window, ControlRef* out) {
  WindowExt* w = Ext(window);
  if (!w || !out || !w->root) return paramErr;
  *out = w->root;
  return noErr;
}

OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean, Boolean,
                               const ControlFontStyleRec*, ControlRef* out) {
  ControlRef root = nullptr;
  if (!bounds || !out || CreateRootControl(window, &root) != noErr) return paramErr;
  ControlRef c = NewControl(window, root, FrameOf(*bounds), MakeOSType("etxt"));
  if (text) {
    char buf[256];
    // Text that does not fit the buffer with its terminator leaves the control empty; creation
    // still succeeds.
    if (CFStringGetCString(text, buf, sizeof(buf), kCFStringEncodingUTF8)) c->text = buf;
  }
  *out = c;
  return noErr;
}

static void SetVisible(ControlRef c, bool visible) {
  // The hook runs only on a real change, so hiding a hidden control reports nothing.
  if (!c || c->visible == visible) return;
  c->visible = visible;
  if (compat::TheWindowLayerHooks().controlChanged) compat::TheWindowLayerHooks().controlChanged(c);
}
void HideControl(ControlRef c) { SetVisible(c, false); }
void ShowControl(ControlRef c) { SetVisible(c, true); }
Boolean IsControlVisible(ControlRef c) { return c && c->visible; }

OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* out) {
  if (!Ext(start) || !out) return paramErr;
  // Walks the tree with a stack instead of recursion. The last child is taken first, so among
  // siblings with the same id the last added one is found. The start view itself is skipped.
  std::vector<ControlRef> todo{start};
  while (!todo.empty()) {
    ControlRef c = todo.back();
    todo.pop_back();
    if (c != start && c->id.signature == id.signature && c->id.id == id.id) {
      *out = c;
      return noErr;
    }
    const ControlExt* ext = Ext(c);
    todo.insert(todo.end(), ext->children.begin(), ext->children.end());
  }
  *out = nullptr;
  return errUnknownControl;
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part) {
  WindowExt* w = Ext(window);
  if (!w || (control && control->owner != window)) return paramErr;
  if (part == kControlFocusNoPart) {
    // Only the control that has the focus can lose it.
    if (!control || w->focus != control) return noErr;
    w->focus = nullptr;
    SendFocusPart(control, kControlFocusNoPart);
    return noErr;
  }
  if (!control || !control->enabled) return paramErr;
  if (w->focus && w->focus != control) {
    ControlRef old = w->focus;
    // Cleared before the event, so a handler that asks for the focus does not still see the old
    // control.
    w->focus = nullptr;
    SendFocusPart(old, kControlFocusNoPart);
  }
  // Set before the event for the same reason. Focusing the current control again sends it the new
  // part without a loss event first.
  w->focus = control;
  SendFocusPart(control, part);
  return noErr;
}

OSStatus GetKeyboardFocus(WindowRef window, ControlRef* out) {
  WindowExt* w = Ext(window);
  if (!w || !out) return paramErr;
  *out = w->focus;
  return noErr;
}

ControlPartCode FindControl(Point pt, WindowRef window, ControlRef* out) {
  // Set first, so a miss also leaves the caller with null.
  if (out) *out = nullptr;
  WindowExt* w = Ext(window);
  if (!w || !w->root) return kControlNoPart;
  ControlRef hit = HitControl(w->root, pt.h, pt.v);
  if (!hit) return kControlNoPart;
  if (out) *out = hit;
  return 1;
}

ControlPartCode HandleControlClick(ControlRef control, Point, UInt32, ControlActionUPP) {
  if (!control || !control->enabled) return kControlNoPart;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlHit, GetCurrentEventTime(), 0, &event) != noErr)
    return kControlNoPart;
  SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof(control), &control);
  SendEventToEventTarget(event, control->target);
  ReleaseEvent(event);
  return 1;
}

HIViewRef HIViewGetRoot(WindowRef window) {
  ControlRef root = nullptr;
  CreateRootControl(window, &root);
  return root;
}

OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child) {
  // A child that already has a parent is refused, so it cannot end up in two child lists.
  if (!Ext(parent) || !Ext(child) || Ext(child)->parent) return paramErr;
  Adopt(parent, child);
  return noErr;
}

OSStatus HIViewGetBounds(HIViewRef view, HIRect* bounds) {
  if (!Ext(view) || !bounds) return paramErr;
  *bounds = HIRect{{0, 0}, Ext(view)->frame.size};
  return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame) {
  if (!Ext(view) || !frame) return paramErr;
  Ext(view)->frame = *frame;
  return noErr;
}

// From the window's structure to its content: the title bar's height.
static HIPoint ContentOffset(ControlRef view) {
  // The difference between the content's and the structure's top left corner: structure top 100
  // and content top 122 give 22 down.
  Rect structure{};
  if (!view || GetWindowBounds(view->owner, kWindowStructureRgn, &structure) != noErr) return HIPoint{0, 0};
  return HIPoint{static_cast<CGFloat>(view->owner->bounds.left - structure.left),
                 static_cast<CGFloat>(view->owner->bounds.top - structure.top)};
}

// A null view stands for the window's structure. The first half brings the point to content
// coordinates, the second takes it on to the destination. With a 22 high title bar and a
// destination at (20, 48), (30, 80) from a null source becomes (30, 58), then (10, 10).
OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination) {
  if (!point) return paramErr;
  if (Ext(source)) {
    HIPoint o = ControlOrigin(source);
    point->x += o.x;
    point->y += o.y;
  } else {
    HIPoint o = ContentOffset(destination);
    point->x -= o.x;
    point->y -= o.y;
  }
  if (Ext(destination)) {
    HIPoint o = ControlOrigin(destination);
    point->x -= o.x;
    point->y -= o.y;
  } else {
    HIPoint o = ContentOffset(source);
    point->x += o.x;
    point->y += o.y;
  }
  return noErr;
}

OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay) {
  if (!Ext(view)) return paramErr;
  // Rectangles are in the view's own coordinates and add up; passing false removes none.
  if (needsDisplay) Ext(view)->dirty.push_back(HIRect{{0, 0}, Ext(view)->frame.size});
  return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needsDisplay) {
  if (!Ext(view) || !rect) return paramErr;
  if (needsDisplay) Ext(view)->dirty.push_back(*rect);
  return noErr;
}

OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef, UInt32, EventHandlerUPP handler,
                                  ItemCount numEvents, const EventTypeSpec* events, void* userData,
                                  HIObjectClassRef* out) {
  if (!classID || !out) return paramErr;
  char buf[256];
  if (!CFStringGetCString(classID, buf, sizeof(buf), kCFStringEncodingUTF8)) return paramErr;
  // An id can be registered once until HIObjectUnregisterClass releases it.
  if (!RegisteredClassIds().insert(buf).second) return hiObjectClassExistsErr;
  auto* cls = new OpaqueHIObjectClassRef;
  cls->id = buf;
  cls->handler = handler;
  // Copied, so the caller's array need not outlive the call.
  if (events) cls->events.assign(events, events + numEvents);
  cls->userData = userData;
  *out = cls;
  return noErr;
}

OSStatus HIObjectUnregisterClass(HIObjectClassRef cls) {
  if (!cls) return paramErr;
  RegisteredClassIds().erase(cls->id);
  delete cls;
  return noErr;
}

OSStatus CreateCustomControl(WindowRef window, const Rect* bounds, HIObjectClassRef cls, ControlRef* out) {
  // A null window is allowed: the control then has no parent or owner until HIViewAddSubview
  // places it.
  if (!bounds || !cls || !out || (window && !Ext(window))) return paramErr;
  ControlRef parent = nullptr;
  if (window) CreateRootControl(window, &parent);
  ControlRef c = NewControl(window, parent, FrameOf(*bounds), MakeOSType("cust"));
  // A borrowed pointer: the class object lives until HIObjectUnregisterClass deletes it.
  Ext(c)->objectClass = cls;
  EventHandlerRef handler = nullptr;
  InstallEventHandler(c->target, cls->handler, cls->events.size(), cls->events.data(), cls->userData, &handler);
  *out = c;
  return noErr;
}
