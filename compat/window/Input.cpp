// Mouse and keyboard state, cursors, and the injection of input events.
#include "compat/toolbox/EventLoop.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;

namespace {

// One set of input state for the whole process. The injected events below and the tracking loops
// write it, and the toolbox getters read it, so the getters answer with the latest event or
// tracking step.
struct InputState {
  Point mouse{0, 0};
  UInt32 buttons = 0;  // bit 0 primary, bit 1 secondary, bit 2 tertiary
  UInt32 modifiers = 0;
  ThemeCursor cursor = kThemeArrowCursor;
  // Set by each press, null included when no window lies under it, and cleared once the last
  // button is up. The window may be gone by then, so it is checked with IsLiveWindow before use.
  WindowRef pressWindow = nullptr;  // gets the moves and the release of a drag
};

InputState& State() {
  static InputState s;
  return s;
}

constexpr UInt32 kDoubleClickTicks = 30;

// Without a live window the event goes to the application. The caller keeps its reference and must
// still release the event.
OSStatus Send(EventRef event, WindowRef window) {
  EventTargetRef target = IsLiveWindow(window) ? window->target : GetApplicationEventTarget();
  return SendEventToEventTarget(event, target);
}

// The caller owns the returned event. Button, click count and window parameters are added by
// whoever needs them.
EventRef NewMouseEvent(UInt32 kind, Point where, UInt32 modifiers) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassMouse, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &event);
  SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof(where), &where);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
  return event;
}

// Adds the position relative to the window's top left corner: a window at top 100, left 50 and a
// pointer at v 130, h 70 give v 30, h 20. Without a live window both parameters stay absent from
// the event.
void SetWindowMouse(EventRef event, WindowRef window, Point where) {
  if (!IsLiveWindow(window)) return;
  Point local{static_cast<short>(where.v - window->bounds.top), static_cast<short>(where.h - window->bounds.left)};
  SetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, sizeof(local), &local);
  SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof(window), &window);
}

// Buttons 1, 2 and 3 give the masks 1, 2 and 4. Any other number gives 0, which leaves the button
// state unchanged both when set and when cleared.
UInt32 ButtonBit(EventMouseButton button) { return button >= 1 && button <= 3 ? 1u << (button - 1) : 0; }

WindowRef WindowUnder(Point where) {
  WindowRef w = nullptr;
  FindWindow(where, &w);
  return w;
}

// Asks the window's handlers what a click in it should do while it is inactive. The window must be
// live, since its target is used unchecked.
ClickActivationResult AskClickActivation(WindowRef window, EventRef mouseDown) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowGetClickActivation, GetCurrentEventTime(), 0, &event);
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof(window), &window);
  Point where{};
  GetEventParameter(mouseDown, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof(where), nullptr, &where);
  SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof(where), &where);
  // The default goes into the event before sending. If no handler replaces it, reading the
  // parameter back yields activate and handle.
  ClickActivationResult result = kActivateAndHandleClick;
  SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, sizeof(result), &result);
  SendEventToEventTarget(event, window->target);
  GetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, nullptr, sizeof(result), nullptr,
                    &result);
  ReleaseEvent(event);
  return result;
}

EventRef NewKeyEvent(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers) {
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &event);
  SetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, sizeof(character), &character);
  SetEventParameter(event, kEventParamKeyCode, typeUInt32, sizeof(keyCode), &keyCode);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
  return event;
}

// The focus window comes first, else the active one. The result can still be no window, so callers
// check it again.
WindowRef KeyWindow() {
  WindowRef window = GetUserFocusWindow();
  return IsLiveWindow(window) ? window : ActiveNonFloatingWindow();
}

// Sends to the focused control of the key window, else to the window itself, else to the
// application. Unlike Send, it releases the event, so the caller must not touch it afterwards.
OSStatus SendToKeyTarget(EventRef event) {
  WindowRef window = KeyWindow();
  EventTargetRef target = GetApplicationEventTarget();
  if (IsLiveWindow(window)) target = Ext(window)->focus ? Ext(window)->focus->target : window->target;
  OSStatus r = SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return r;
}

OSStatus SendKey(UInt32 kind, char character, UInt32 keyCode, UInt32 modifiers) {
  compat::NoteUserActivity();
  // Stored before sending, so a handler that calls GetCurrentKeyModifiers sees the modifiers of
  // this very key.
  State().modifiers = modifiers;
  const OSStatus r = SendToKeyTarget(NewKeyEvent(kind, character, keyCode, modifiers));
  // Keys nobody took press a window's standard OK or cancel button.
  if (r == eventNotHandledErr && kind == kEventRawKeyDown && KeyStandardButton(KeyWindow(), character)) return noErr;
  return r;
}

}  // namespace

void GetGlobalMouse(Point* pt) {
  if (pt) *pt = State().mouse;
}

void GetMouse(Point* pt) {
  if (!pt) return;
  *pt = State().mouse;
  // Converts by the current port, so the caller must have set the port whose coordinates it wants.
  GlobalToLocal(pt);
}

Boolean Button() { return State().buttons != 0; }
UInt32 GetCurrentButtonState() { return State().buttons; }
UInt32 GetCurrentKeyModifiers() { return State().modifiers; }
UInt32 GetDblTime() { return kDoubleClickTicks; }

OSStatus SetThemeCursor(ThemeCursor cursor) {
  // The backend hears only of real changes; setting the same cursor again costs nothing.
  if (State().cursor == cursor) return noErr;
  State().cursor = cursor;
  compat::CurrentWindowBackend().CursorChanged(cursor);
  return noErr;
}
ThemeCursor GetCurrentThemeCursor() { return State().cursor; }

OSStatus TrackMouseLocationWithOptions(GrafPtr port, UInt32, EventTimeout timeout, Point* outPoint,
                                       UInt32* outModifiers, MouseTrackingResult* outResult) {
  // The backend supplies the next pointer step, given the timeout. The shared state follows it, so
  // GetMouse and Button agree with what the tracking loop was told.
  compat::TrackingStep step = compat::CurrentWindowBackend().TrackMouse(timeout);
  InputState& s = State();
  s.mouse = step.where;
  s.modifiers = step.modifiers;
  if (step.result == kMouseTrackingMouseUp) s.buttons = 0;
  if (outPoint) {
    *outPoint = step.where;
    // GlobalToLocal works on the current port, so the given port is made current for the
    // conversion and the caller's port is put back.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(port);
    GlobalToLocal(outPoint);
    SetPort(saved);
  }
  if (outModifiers) *outModifiers = step.modifiers;
  if (outResult) *outResult = step.result;
  return noErr;
}

namespace {

// A press in the title bar: the window's handlers may take it; else the window follows the pointer until
// the release, where the user may move it.
bool DragByTitleBar(WindowRef window, Point where, UInt32 modifiers) {
  if (!IsLiveWindow(window) || FindWindow(where, nullptr) != inDrag) return false;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowClickDragRgn, GetCurrentEventTime(), 0, &event);
  SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof(where), &where);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
  SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof(window), &window);
  const OSStatus taken = SendEventToEventTarget(event, window->target);
  ReleaseEvent(event);
  // True means the press is used up. That holds when a handler took it and also when the window
  // may not be moved, so MouseDown sends no mouse event in either case.
  if (taken == noErr || !compat::IsWindowUserMovable(window)) return true;
  // The distance from the window's corner to the pointer, kept constant during the drag. A press
  // at h 130, v 105 in a window at left 100, top 100 gives h 30, v 5; moving the pointer to h 200,
  // v 150 then puts the corner at h 170, v 145.
  const Point grab{short(where.v - window->bounds.top), short(where.h - window->bounds.left)};
  for (;;) {
    compat::TrackingStep step = compat::CurrentWindowBackend().TrackMouse(kEventDurationForever);
    State().mouse = step.where;
    MoveWindow(window, short(step.where.h - grab.h), short(step.where.v - grab.v), false);
    if (step.result == kMouseTrackingMouseUp || step.result == kMouseTrackingUserCancelled) break;
  }
  // The loop has consumed the release, so the buttons are cleared here; otherwise later moves
  // would count as drags.
  State().buttons = 0;
  return true;
}

}  // namespace

namespace compat::headless {

// Offers a press to one taker after another: click activation for an inactive window, the title
// bar, the event handlers, the views and last the standard buttons. Each later step runs only if
// the press is still unhandled.
OSStatus MouseDown(Point where, EventMouseButton button, UInt32 modifiers, UInt32 clickCount) {
  NoteUserActivity();
  InputState& s = State();
  s.mouse = where;
  s.modifiers = modifiers;
  s.buttons |= ButtonBit(button);
  WindowRef window = WindowUnder(where);
  s.pressWindow = window;
  EventRef event = NewMouseEvent(kEventMouseDown, where, modifiers);
  SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof(button), &button);
  SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof(clickCount), &clickCount);
  SetWindowMouse(event, window, where);
  OSStatus r = eventNotHandledErr;
  bool handleClick = true;
  // Only an inactive window is asked. The answer is tested as two separate masks, one for bringing
  // the window to the front and one for passing the click on. When the click is not passed on, the
  // result stays eventNotHandledErr.
  if (IsLiveWindow(window) && !IsWindowActive(window)) {
    ClickActivationResult activation = AskClickActivation(window, event);
    if (activation & kActivateAndIgnoreClick) SelectWindow(window);
    handleClick = (activation & kDoNotActivateAndHandleClick) != 0;
  }
  if (handleClick && button == kEventMouseButtonPrimary && DragByTitleBar(window, where, modifiers)) {
    // The mouse event was built before the drag was tried, so it has to be released on this early
    // return too.
    ReleaseEvent(event);
    return noErr;
  }
  if (handleClick) r = Send(event, window);
  ReleaseEvent(event);
  if (handleClick && r == eventNotHandledErr) r = ClickView(window, where, button, modifiers, clickCount);
  if (handleClick && r == eventNotHandledErr && button == kEventMouseButtonPrimary && PressStandardButton(window, where))
    r = noErr;
  return r;
}

OSStatus MouseMove(Point where, UInt32 modifiers) {
  NoteUserActivity();
  InputState& s = State();
  s.mouse = where;
  s.modifiers = modifiers;
  const bool dragging = s.buttons != 0;
  // While a button is down the window that got the press keeps getting the moves, even with the
  // pointer outside it. If that window is gone, or no button is down, the one under the pointer
  // gets them.
  WindowRef window = dragging && IsLiveWindow(s.pressWindow) ? s.pressWindow : WindowUnder(where);
  EventRef event = NewMouseEvent(dragging ? kEventMouseDragged : kEventMouseMoved, where, modifiers);
  SetWindowMouse(event, window, where);
  OSStatus r = Send(event, window);
  ReleaseEvent(event);
  return r;
}

OSStatus MouseUp(Point where, EventMouseButton button, UInt32 modifiers) {
  NoteUserActivity();
  InputState& s = State();
  s.mouse = where;
  s.modifiers = modifiers;
  s.buttons &= ~ButtonBit(button);
  // Picked before pressWindow is cleared below, so the release of a drag reaches the window where
  // it began. With several buttons held, pressWindow stays until the last one is up.
  WindowRef window = IsLiveWindow(s.pressWindow) ? s.pressWindow : WindowUnder(where);
  if (s.buttons == 0) s.pressWindow = nullptr;
  // A push button holding the press takes its release.
  if (button == kEventMouseButtonPrimary && ReleaseStandardButton(where)) return noErr;
  EventRef event = NewMouseEvent(kEventMouseUp, where, modifiers);
  SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof(button), &button);
  UInt32 clicks = 1;
  SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof(clicks), &clicks);
  SetWindowMouse(event, window, where);
  OSStatus r = Send(event, window);
  ReleaseEvent(event);
  return r;
}

OSStatus MouseWheel(Point where, EventMouseWheelAxis axis, SInt32 delta, UInt32 modifiers) {
  NoteUserActivity();
  State().mouse = where;
  State().modifiers = modifiers;
  // The wheel goes to the window under the pointer, even during a drag from another window.
  WindowRef window = WindowUnder(where);
  EventRef event = NewMouseEvent(kEventMouseWheelMoved, where, modifiers);
  SetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof(axis), &axis);
  SetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, sizeof(delta), &delta);
  SetWindowMouse(event, window, where);
  OSStatus r = Send(event, window);
  ReleaseEvent(event);
  return r;
}

OSStatus KeyDown(char c, UInt32 keyCode, UInt32 modifiers) { return SendKey(kEventRawKeyDown, c, keyCode, modifiers); }
// Repeats and releases go the same way as a key press, but SendKey lets only the first press of a
// key reach the standard OK and cancel buttons.
OSStatus KeyRepeat(char c, UInt32 keyCode, UInt32 modifiers) {
  return SendKey(kEventRawKeyRepeat, c, keyCode, modifiers);
}
OSStatus KeyUp(char c, UInt32 keyCode, UInt32 modifiers) { return SendKey(kEventRawKeyUp, c, keyCode, modifiers); }

// Carries no character or key code, and goes to the same target as keys do.
OSStatus ModifiersChanged(UInt32 modifiers) {
  NoteUserActivity();
  State().modifiers = modifiers;
  EventRef event = nullptr;
  CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyModifiersChanged, GetCurrentEventTime(),
              kEventAttributeUserEvent, &event);
  SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
  return SendToKeyTarget(event);
}

size_t CountControls(WindowRef window) { return IsLiveWindow(window) ? window->controls.size() : 0; }

// False for a dead window or a null path, before the port is touched.
bool SaveWindowAsPNG(WindowRef window, const char* path) {
  return IsLiveWindow(window) && path && ZemraSavePortAsPNG(Ext(window)->port, path);
}

}  // namespace compat::headless
