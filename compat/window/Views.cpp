// What a compositing window does for its custom views: draws those marked for display through their draw
// events, and turns a press over one into its hit test and click events.
#include <algorithm>
#include <vector>

#include "compat/window/WindowBackend.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;

namespace {

// A Rect lists top, left, bottom, right, so each y comes before its x.
Rect ToRect(const HIRect& r) {
  return Rect{static_cast<short>(r.origin.y), static_cast<short>(r.origin.x),
              static_cast<short>(r.origin.y + r.size.height), static_cast<short>(r.origin.x + r.size.width)};
}

// The area of the view to draw, in its own coordinates: the union of its marks, clipped to its bounds.
bool DirtyArea(ControlExt* ext, HIRect* area) {
  if (ext->dirty.empty()) return false;
  // Starts inside out, with the near edges at the far side, so the first mark sets all four. In a
  // 100 by 50 view, marks of 20 by 20 at (10, 10) and 40 by 40 at (80, 40) give an area of 90 by
  // 40 at (10, 10).
  CGFloat l = ext->frame.size.width, t = ext->frame.size.height, r = 0, b = 0;
  for (const HIRect& d : ext->dirty) {
    l = std::min(l, std::max<CGFloat>(d.origin.x, 0));
    t = std::min(t, std::max<CGFloat>(d.origin.y, 0));
    r = std::max(r, std::min(d.origin.x + d.size.width, ext->frame.size.width));
    b = std::max(b, std::min(d.origin.y + d.size.height, ext->frame.size.height));
  }
  // Cleared before the view draws, so a mark added while drawing is kept for the next render.
  ext->dirty.clear();
  // Marks lying wholly outside the view leave nothing to draw.
  if (r <= l || b <= t) return false;
  *area = HIRect{{l, t}, {r - l, b - t}};
  return true;
}

// The platform hands a view a context with its origin at the view's top-left and y growing downward,
// clipped to the area being drawn.
void DrawView(ControlRef view, CGrafPtr port, const HIRect& area) {
  CGContextRef cg = nullptr;
  if (CreateCGContextForPort(port, &cg) != noErr || !cg) return;
  Rect portBounds{};
  GetPortBounds(port, &portBounds);
  const HIPoint origin = ControlOrigin(view);
  // Move first, then flip, so that the offset is still measured upward from the port's bottom. In
  // a port 300 high, a view at y 40 gets its origin at 260, and its own y 10 lands at 250, which
  // is 50 below the top.
  CGContextTranslateCTM(cg, origin.x, portBounds.bottom - portBounds.top - origin.y);
  CGContextScaleCTM(cg, 1, -1);
  // The path is built after the flip, so the area's view coordinates can be used as they are.
  CGContextBeginPath(cg);
  CGContextMoveToPoint(cg, area.origin.x, area.origin.y);
  CGContextAddLineToPoint(cg, area.origin.x + area.size.width, area.origin.y);
  CGContextAddLineToPoint(cg, area.origin.x + area.size.width, area.origin.y + area.size.height);
  CGContextAddLineToPoint(cg, area.origin.x, area.origin.y + area.size.height);
  CGContextClosePath(cg);
  CGContextClip(cg);
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlDraw, GetCurrentEventTime(), 0, &event) == noErr) {
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof(view), &view);
    SetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, sizeof(cg), &cg);
    SendEventToEventTarget(event, view->target);
    ReleaseEvent(event);
  }
  CGContextRelease(cg);
  // The backend is told in window coordinates which part changed, so the area is shifted by the
  // view's origin.
  HIRect inWindow = area;
  inWindow.origin.x += origin.x;
  inWindow.origin.y += origin.y;
  compat::CurrentWindowBackend().PortFlushed(view->owner, ToRect(inWindow));
}

void RenderTree(ControlRef view, CGrafPtr port) {
  ControlExt* ext = Ext(view);
  // A hidden view stops the walk for everything below it, and its marks stay until it is rendered
  // while visible.
  if (!ext || !view->visible) return;
  HIRect area{};
  if (DirtyArea(ext, &area)) DrawView(view, port, area);
  // Children come after their parent and so draw on top of it, even when the parent had nothing to
  // draw. The list is copied because a draw handler may add or remove children during the loop.
  for (ControlRef child : std::vector<ControlRef>(ext->children)) RenderTree(child, port);
}

}  // namespace

OSStatus HIViewRender(HIViewRef view) {
  if (!Ext(view) || !Ext(view->owner)) return paramErr;
  RenderTree(view, Ext(view->owner)->port);
  return noErr;
}

namespace compat::window_internal {

OSStatus ClickView(WindowRef window, Point where, EventMouseButton button, UInt32 modifiers, UInt32 clickCount) {
  if (!IsLiveWindow(window) || !(window->attributes & kWindowCompositingAttribute)) return eventNotHandledErr;
  Point local = where;
  // GlobalToLocal works with the current port, so the window's port is set for the conversion and
  // the caller's port put back afterwards.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPortWindowPort(window);
  GlobalToLocal(&local);
  SetPort(saved);
  ControlRef view = nullptr;
  if (FindControl(local, window, &view) == kControlNoPart || !view) return eventNotHandledErr;

  const HIPoint origin = ControlOrigin(view);
  HIPoint inView{local.h - origin.x, local.v - origin.y};
  ControlPartCode part = kControlNoPart;
  EventRef hit = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlHitTest, GetCurrentEventTime(), 0, &hit) != noErr)
    return eventInternalErr;
  SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof(view), &view);
  SetEventParameter(hit, kEventParamMouseLocation, typeHIPoint, sizeof(inView), &inView);
  // The event starts out with no part, so a view that doesn't answer the hit test counts as not
  // hit.
  SetEventParameter(hit, kEventParamControlPart, typeControlPartCode, sizeof(part), &part);
  SendEventToEventTarget(hit, view->target);
  GetEventParameter(hit, kEventParamControlPart, typeControlPartCode, nullptr, sizeof(part), nullptr, &part);
  ReleaseEvent(hit);
  // The view can decline the point, for instance over a transparent corner, and then no click
  // event is sent.
  if (part == kControlNoPart) return eventNotHandledErr;

  // Window points of a compositing window count from its structure, title bar included.
  Rect structure{};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  HIPoint screen{static_cast<CGFloat>(where.h), static_cast<CGFloat>(where.v)};
  // With the structure's corner at (100, 50), a press at (130, 90) is sent as (130, 90) on the
  // screen and (30, 40) in the window.
  HIPoint inWindow{static_cast<CGFloat>(where.h - structure.left), static_cast<CGFloat>(where.v - structure.top)};
  EventRef click = nullptr;
  if (CreateEvent(nullptr, kEventClassControl, kEventControlClick, GetCurrentEventTime(), kEventAttributeUserEvent,
                  &click) != noErr)
    return eventInternalErr;
  SetEventParameter(click, kEventParamDirectObject, typeControlRef, sizeof(view), &view);
  SetEventParameter(click, kEventParamMouseLocation, typeHIPoint, sizeof(screen), &screen);
  SetEventParameter(click, kEventParamWindowMouseLocation, typeHIPoint, sizeof(inWindow), &inWindow);
  SetEventParameter(click, kEventParamKeyModifiers, typeUInt32, sizeof(modifiers), &modifiers);
  SetEventParameter(click, kEventParamMouseButton, typeMouseButton, sizeof(button), &button);
  SetEventParameter(click, kEventParamClickCount, typeUInt32, sizeof(clickCount), &clickCount);
  // The handler's own status goes back to the caller, which can tell from it whether the click was
  // taken.
  OSStatus r = SendEventToEventTarget(click, view->target);
  ReleaseEvent(click);
  return r;
}

}  // namespace compat::window_internal
