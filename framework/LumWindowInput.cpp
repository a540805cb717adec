// The window's platform hooks and the dispatch of mouse, key and drag input to layers and controls.
#include <vector>

#include "framework/CLumDrawContext.h"
#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

namespace {

// The right and bottom edges lie outside: a rectangle from 0 to 10 holds 0 and 9 but not 10, so
// two that touch never both claim a point.
bool Contains(const tagLumRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

// ---- the platform handler ------------------------------------------------------------------------------------------

OSStatus CLumWindow::MacWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData) {
  return static_cast<CLumWindow*>(userData)->OnMacWindowEvent(call, event);
}

// Tries the entries of both event lists in turn, and the first match returns. An event on neither
// list is declined, which leaves it to the platform's other handlers.
OSStatus CLumWindow::OnMacWindowEvent(EventHandlerCallRef, EventRef event) {
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
// Each list entry becomes one if that calls the OnMac method of the same name, so a new entry
// needs no change here.
#define LUM_DISPATCH(Name, Class, Kind) \
  if (cls == (Class) && kind == (Kind)) return OnMac##Name(event);
  LUM_WINDOW_OWN_EVENTS(LUM_DISPATCH)
  LUM_WINDOW_PLAIN_EVENTS(LUM_DISPATCH)
#undef LUM_DISPATCH
  return eventNotHandledErr;
}

// Gives each entry of the plain list a body that declines the event. Entries of
// LUM_WINDOW_OWN_EVENTS need a written body instead; an entry moved from one list to the other
// must lose or gain one.
#define LUM_DEFINE_PLAIN_HOOK(Name, Class, Kind) \
  OSStatus CLumWindow::OnMac##Name(EventRef) { return eventNotHandledErr; }
LUM_WINDOW_PLAIN_EVENTS(LUM_DEFINE_PLAIN_HOOK)
#undef LUM_DEFINE_PLAIN_HOOK

OSStatus CLumWindow::OnMacDrawContent(EventRef) {
  GrafPtr port = nullptr;
  GetPort(&port);
  // Draws into the window's own port, or into the current port when there is no native window.
  CLumDrawContext ctx(m_pWindow ? GetWindowPort(m_pWindow) : port);
  tagLumRect rc{};
  GetClientRect(&rc);
  OnUpdate(&ctx, &rc);
  // Runs on the same context after OnUpdate, so what it draws lands on top.
  OnPostUpdate(&ctx, &rc);
  return noErr;
}

OSStatus CLumWindow::OnMacActivated(EventRef) {
  OnActivated();
  return noErr;
}

OSStatus CLumWindow::OnMacDeactivated(EventRef) {
  OnDeactivated();
  // Disarmed, the next press goes out as a plain down even if the platform counts it as the second
  // of a double click.
  m_bClickArmed = 0;
  return noErr;
}

OSStatus CLumWindow::OnMacGetClickActivation(EventRef event) {
  ClickActivationResult result = kDoNotActivateAndHandleClick;
  SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, sizeof(result), &result);
  m_bClickArmed = 0;
  return eventNotHandledErr;
}

// Lets the hooks adjust a move or resize before it happens, then writes the result back into the
// event. For bounds 10, 20, 110, 70 (left, top, right, bottom) the size is 100 by 50; if
// OnSizeChanging raises the width to 120, the right edge goes back as 130.
OSStatus CLumWindow::OnMacBoundsChanging(EventRef event) {
  Rect bounds{};
  UInt32 attributes = 0;
  GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof(bounds), nullptr, &bounds);
  GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof(attributes), nullptr, &attributes);
  int x = bounds.left, y = bounds.top, w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  if (attributes & kWindowBoundsChangeSizeChanged) OnSizeChanging(&w, &h);
  if (attributes & kWindowBoundsChangeOriginChanged) OnMoving(&x, &y);
  // Rect lists top, left, bottom, right, hence y before x. The far edges are rebuilt from origin
  // plus size, so changes from both hooks count.
  Rect out{static_cast<short>(y), static_cast<short>(x), static_cast<short>(y + h), static_cast<short>(x + w)};
  SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof(out), &out);
  return noErr;
}

// Reports what has already happened, so nothing is written back. One event may carry both
// attributes; then the size is reported before the position. The event is declined so that other
// handlers see it too.
OSStatus CLumWindow::OnMacBoundsChanged(EventRef event) {
  Rect bounds{};
  UInt32 attributes = 0;
  GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof(bounds), nullptr, &bounds);
  GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof(attributes), nullptr, &attributes);
  if (attributes & kWindowBoundsChangeSizeChanged) OnSizeChanged(bounds.right - bounds.left, bounds.bottom - bounds.top);
  if (attributes & kWindowBoundsChangeOriginChanged) OnMoved(bounds.left, bounds.top);
  return eventNotHandledErr;
}

// In these three the hook's answer is inverted on its way to HandledStatus, unlike in the mouse
// and key paths: a nonzero return arrives there as false.
OSStatus CLumWindow::OnMacCollapse(EventRef) { return HandledStatus(!(OnCollapse())); }
OSStatus CLumWindow::OnMacExpand(EventRef) { return HandledStatus(!(OnExpand())); }
OSStatus CLumWindow::OnMacClose(EventRef) { return HandledStatus(!(OnClose())); }

OSStatus CLumWindow::OnMacGetMinimumSize(EventRef event) {
  int w = 0, h = 0;
  // A zero from the hook declines the event and leaves the platform's own limit in force.
  if (!OnGetMinSize(&w, &h)) return eventNotHandledErr;
  // Point holds the vertical value first, so height comes before width.
  Point dims{static_cast<short>(h), static_cast<short>(w)};
  SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof(dims), &dims);
  return noErr;
}

OSStatus CLumWindow::OnMacGetMaximumSize(EventRef event) {
  int w = 0, h = 0;
  // The same contract as for the minimum size: zero means this window sets no limit.
  if (!OnGetMaxSize(&w, &h)) return eventNotHandledErr;
  Point dims{static_cast<short>(h), static_cast<short>(w)};
  SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof(dims), &dims);
  return noErr;
}

OSStatus CLumWindow::OnMacDrawPart(EventRef event) {
  WindowDefPartCode part = 0;
  GetEventParameter(event, kEventParamWindowDefPart, typeWindowDefPartCode, nullptr, sizeof(part), nullptr, &part);
  return eventNotHandledErr;
}

// OnPostDestroy comes last, and no member is read after it returns.
OSStatus CLumWindow::OnMacDispose(EventRef) {
  OnDestroy();
  OnPostDestroy();
  return noErr;
}

// ---- mouse from the platform ------------------------------------------------------------------------------------

OSStatus CLumWindow::OnMacMouseDown(EventRef event) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  // An inactive window takes no press. Dropping the capture keeps an earlier holder from going on
  // receiving input meant for something else.
  if (!m_pWindow || !::IsWindowActive(m_pWindow)) {
    if (mouse) mouse->ReleaseCapture();
    return eventNotHandledErr;
  }
  CLumMouse::MacMouseEvent info = CLumMouse::MacReadMouseEvent(event);
  const int mods = CLumMouse::MacConvertKeyModifiers(info.modifiers);
  // Stored before any dispatch, so the modifiers are current even when the press ends in a native
  // control.
  if (mouse) mouse->m_iModifiers = mods;
  WindowRef hit = nullptr;
  // Only the content area is handled here; title bar, grow box and the like go back to the
  // platform.
  if (FindWindow(info.where, &hit) != inContent) return eventNotHandledErr;
  Point local = info.where;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  // The global GlobalToLocal works on the current port, so this window's port is made current for
  // the call and the old one put back. The leading :: is needed because the class has a method of
  // the same name.
  SetPortWindowPort(m_pWindow);
  ::GlobalToLocal(&local);
  SetPort(saved);
  ControlRef control = nullptr;
  // Native controls come before the layers and before any capture.
  if (FindControl(local, m_pWindow, &control) && control) {
    if (local.h >= 0 && local.h < GetWidth()) {
      // The value -1 tells the Control Manager to use the action procedure set on the control
      // itself.
      HandleControlClick(control, local, info.modifiers, reinterpret_cast<ControlActionUPP>(-1));
      return noErr;
    }
    return eventNotHandledErr;
  }
  // Whoever holds the capture gets the event in place of the window. The Global methods are used
  // because the point is still in screen coordinates, and the holder may be a layer or a control.
  CLumMouseListener* target = mouse && mouse->GetCapture() ? mouse->GetCapture() : this;
  // Needs an earlier press since the flag was cleared. With m_bClickArmed at 0, a click count of 2
  // goes out as a down and sets the flag; a count of 3 right after it is a double click.
  const bool dbl = info.clickCount > 1 && m_bClickArmed;
  const int x = info.where.h, y = info.where.v;
  int r = 0;
  switch (info.button) {
    case kEventMouseButtonPrimary:
      r = dbl ? target->OnLumMouseLButtonDoubleClickGlobal(mouse, x, y, mods)
              : target->OnLumMouseLButtonDownGlobal(mouse, x, y, mods);
      break;
    case kEventMouseButtonSecondary:
      r = dbl ? target->OnLumMouseRButtonDoubleClickGlobal(mouse, x, y, mods)
              : target->OnLumMouseRButtonDownGlobal(mouse, x, y, mods);
      break;
    case kEventMouseButtonTertiary:
      r = dbl ? target->OnLumMouseMButtonDoubleClickGlobal(mouse, x, y, mods)
              : target->OnLumMouseMButtonDownGlobal(mouse, x, y, mods);
      break;
    default:
      // A further button reaches no listener but still arms the flag.
      m_bClickArmed = 1;
      return eventNotHandledErr;
  }
  m_bClickArmed = 1;
  return HandledStatus(r);
}

// Sent even when the window is inactive, so a listener that saw the press can also see the
// release. Handler results are ignored and the event is declined, so the platform's own handling
// goes on.
OSStatus CLumWindow::OnMacMouseUp(EventRef event) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  CLumMouse::MacMouseEvent info = CLumMouse::MacReadMouseEvent(event);
  const int mods = CLumMouse::MacConvertKeyModifiers(info.modifiers);
  CLumMouseListener* target = mouse && mouse->GetCapture() ? mouse->GetCapture() : this;
  const int x = info.where.h, y = info.where.v;
  switch (info.button) {
    case kEventMouseButtonPrimary:
      target->OnLumMouseLButtonUpGlobal(mouse, x, y, mods);
      break;
    case kEventMouseButtonSecondary:
      target->OnLumMouseRButtonUpGlobal(mouse, x, y, mods);
      break;
    case kEventMouseButtonTertiary:
      target->OnLumMouseMButtonUpGlobal(mouse, x, y, mods);
      break;
    default:
      break;
  }
  return eventNotHandledErr;
}

OSStatus CLumWindow::OnMacMouseMoved(EventRef event) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  CLumMouse::MacMouseEvent info = CLumMouse::MacReadMouseEvent(event);
  // With a capture, moves outside the window's layers still reach the holder.
  CLumMouseListener* target = mouse && mouse->GetCapture() ? mouse->GetCapture() : this;
  target->OnLumMouseMoveGlobal(mouse, info.where.h, info.where.v, CLumMouse::MacConvertKeyModifiers(info.modifiers));
  return eventNotHandledErr;
}

// Listeners get no separate drag call: a move with a button held arrives as an ordinary move.
OSStatus CLumWindow::OnMacMouseDragged(EventRef event) { return OnMacMouseMoved(event); }

OSStatus CLumWindow::OnMacMouseWheelMoved(EventRef event) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  CLumMouse::MacMouseEvent info = CLumMouse::MacReadMouseEvent(event);
  // Both stay 0 if the event lacks the parameter, and the listener is still called.
  EventMouseWheelAxis axis = 0;
  SInt32 delta = 0;
  GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof(axis), nullptr, &axis);
  GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof(delta), nullptr, &delta);
  CLumMouseListener* target = mouse && mouse->GetCapture() ? mouse->GetCapture() : this;
  int r = target->OnLumMouseWheelMovedGlobal(mouse, info.where.h, info.where.v, axis, delta,
                                             CLumMouse::MacConvertKeyModifiers(info.modifiers));
  return HandledStatus(r);
}

// ---- keys ---------------------------------------------------------------------------------------------------------

namespace {
// Replaces five character codes with the ones the key object is given for them, for example 28
// with 37; every other code passes through unchanged.
int MapKeyChar(char c) {
  // The signed cast gives the same result whether or not plain char is signed: byte 200 becomes
  // -56 and takes the default branch.
  const int code = static_cast<signed char>(c);
  switch (code) {
    case 28: return 37;
    case 29: return 39;
    case 30: return 38;
    case 31: return 40;
    case 127: return 46;
    default: return code;
  }
}

// Keys go to the shared CLumKey object, not through the window's layers. Without that object the
// event is declined.
OSStatus KeyToKeyObject(EventRef event) {
  char c = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof(c), nullptr, &c);
  CLumKey* key = CLumKey::GetInstance();
  if (!key) return eventNotHandledErr;
  return HandledStatus(key->OnKeyChar(MapKeyChar(c), 0));
}
}  // namespace

OSStatus CLumWindow::OnMacRawKeyDown(EventRef event) { return KeyToKeyObject(event); }
// A held key sends its character again on each repeat, just like a new press.
OSStatus CLumWindow::OnMacRawKeyRepeat(EventRef event) { return KeyToKeyObject(event); }

// ---- screen point -> window point -> layers ---------------------------------------------------------------------

int CLumWindow::SetMouseEventParams(CLumMouse* mouse, int x, int y, int modifiers) {
  // Without a mouse object nothing is recorded. Otherwise both the screen and the window point are
  // stored, and the later overloads that take only a CLumMouse read them from there.
  if (!mouse) return 0;
  tagLumPoint pt{x, y};
  int r = GlobalToLocal(&pt);
  mouse->m_pWindow = this;
  mouse->m_iGlobalX = x;
  mouse->m_iGlobalY = y;
  mouse->m_iWindowX = pt.x;
  mouse->m_iWindowY = pt.y;
  mouse->m_iModifiers = modifiers;
  return r;
}

int CLumWindow::GlobalToWindow(CLumMouse* m, int x, int y, int mods, WindowHandler local) {
  SetMouseEventParams(m, x, y, mods);
  // Converted a second time because SetMouseEventParams keeps its result in the mouse object, and
  // m may be null.
  tagLumPoint pt{x, y};
  GlobalToLocal(&pt);
  return (this->*local)(m, pt.x, pt.y, mods);
}

int CLumWindow::ToLayers(CLumMouse* m, int x, int y, int mods, LayerHandler pre) {
  // Top layer first; the count is checked on every step since a handler may change the list.
  for (int i = m_iLayerCount - 1; i >= 0; --i) {
    // If five layers shrink to three while layer 4 handles the event, index 3 is skipped here and
    // the walk goes on at 2.
    if (i >= m_iLayerCount) continue;
    CLumWindowLayer* layer = m_ppLayers[i];
    if (!layer->IsVisible() || !Contains(layer->GetRect(), x, y)) continue;
    // The layer gets a point relative to its own corner: with the layer at 40, 30 the window point
    // 50, 45 becomes 10, 15. Once one layer claims the event, those below never see it.
    if ((layer->*pre)(m, x - layer->GetRect().left, y - layer->GetRect().top, mods)) return 1;
  }
  return 0;
}

// Makes two methods per action. The Global one records the screen point and converts it, then
// calls the plain one, which offers the window point to the layers through the matching PreMouse
// method.
#define LUM_WINDOW_MOUSE(Action)                                                        \
  int CLumWindow::OnLumMouse##Action(CLumMouse* m, int x, int y, int mods) {            \
    return ToLayers(m, x, y, mods, &CLumWindowLayer::PreMouse##Action);                 \
  }                                                                                     \
  int CLumWindow::OnLumMouse##Action##Global(CLumMouse* m, int x, int y, int mods) {    \
    return GlobalToWindow(m, x, y, mods, &CLumWindow::OnLumMouse##Action);              \
  }
LUM_WINDOW_MOUSE(LButtonDown)
LUM_WINDOW_MOUSE(LButtonDoubleClick)
LUM_WINDOW_MOUSE(LButtonUp)
LUM_WINDOW_MOUSE(RButtonDown)
LUM_WINDOW_MOUSE(RButtonDoubleClick)
LUM_WINDOW_MOUSE(RButtonUp)
LUM_WINDOW_MOUSE(MButtonDown)
LUM_WINDOW_MOUSE(MButtonDoubleClick)
LUM_WINDOW_MOUSE(MButtonUp)
LUM_WINDOW_MOUSE(Move)
#undef LUM_WINDOW_MOUSE

int CLumWindow::OnLumMouseWheelMoved(CLumMouse* m, int x, int y, int axis, int delta, int mods) {
  // The same walk as ToLayers, written out because axis and delta do not fit the LayerHandler
  // signature.
  for (int i = m_iLayerCount - 1; i >= 0; --i) {
    if (i >= m_iLayerCount) continue;
    CLumWindowLayer* layer = m_ppLayers[i];
    if (!layer->IsVisible() || !Contains(layer->GetRect(), x, y)) continue;
    if (layer->PreMouseWheelMoved(m, x - layer->GetRect().left, y - layer->GetRect().top, axis, delta, mods))
      return 1;
  }
  return 0;
}

// Does not go through SetMouseEventParams, so the position stored in the mouse object stays that
// of the last button or move event.
int CLumWindow::OnLumMouseWheelMovedGlobal(CLumMouse* m, int x, int y, int axis, int delta, int mods) {
  tagLumPoint pt{x, y};
  GlobalToLocal(&pt);
  return OnLumMouseWheelMoved(m, pt.x, pt.y, axis, delta, mods);
}

// For composited windows only. Starts from the window point that SetMouseEventParams stored; a
// null source view means window coordinates, which are converted to those of m_pView. The casts to
// int cut off any fraction.
int CLumWindow::OnLumMouseLButtonDownGlobal(CLumMouse* m) {
  if (!m_bComposited || !m) return 0;
  HIPoint p{static_cast<CGFloat>(m->m_iWindowX), static_cast<CGFloat>(m->m_iWindowY)};
  HIViewConvertPoint(&p, nullptr, m_pView);
  return OnLumMouseLButtonDown(m, static_cast<int>(p.x), static_cast<int>(p.y), m->m_iModifiers);
}

// Follows the left-button overload: no composited window or no mouse object means 0 and no
// dispatch.
int CLumWindow::OnLumMouseRButtonDownGlobal(CLumMouse* m) {
  if (!m_bComposited || !m) return 0;
  HIPoint p{static_cast<CGFloat>(m->m_iWindowX), static_cast<CGFloat>(m->m_iWindowY)};
  HIViewConvertPoint(&p, nullptr, m_pView);
  return OnLumMouseRButtonDown(m, static_cast<int>(p.x), static_cast<int>(p.y), m->m_iModifiers);
}
