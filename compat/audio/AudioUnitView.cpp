// A unit's view in a host window: a control that keeps the view component idle and, without a display,
// paints the view's pixels whenever the window is drawn. With a display the view is a child X window of
// the host's window and paints itself.
#include <cstdio>
#include <vector>

#include "compat/audio/ComponentInterface.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/x11/X11Backend.h"

namespace compat::audio {
const ZemraComponentOps* OpsOf(ComponentInstance instance);
}  // namespace compat::audio

namespace {

struct ViewControl {
  ComponentInstance view = nullptr;
  const ZemraComponentOps* ops = nullptr;
  ControlRef control = nullptr;
  EventLoopTimerRef timer = nullptr;
  int watchedFd = -1;  // the view's own display connection
  HIObjectClassRef cls = nullptr;
  bool native = false;
  int width = 0, height = 0;
  std::vector<UInt32> pixels;
};

constexpr EventTypeSpec kViewEvents[] = {{kEventClassControl, kEventControlDraw}};

std::vector<ViewControl*>& Views() {
  static std::vector<ViewControl*> views;
  return views;
}

void Idle(EventLoopTimerRef, void* data) {
  auto* v = static_cast<ViewControl*>(data);
  v->ops->idleView(GetComponentInstanceStorage(v->view));
  if (!v->native) HIViewSetNeedsDisplay(v->control, true);
}

OSStatus Draw(ViewControl* v, EventRef event) {
  CGContextRef cg = nullptr;
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof cg, nullptr, &cg);
  if (!cg || !v->ops->drawView) return eventNotHandledErr;
  // On a display the view is a window of its own: it only needs telling that the host's window was drawn.
  if (v->native) return v->ops->drawView(GetComponentInstanceStorage(v->view), nullptr, 0, 0, 0);
  v->pixels.assign(size_t(v->width) * size_t(v->height), 0);
  if (v->ops->drawView(GetComponentInstanceStorage(v->view), v->pixels.data(), v->width, v->height, v->width) != noErr)
    return eventNotHandledErr;
  CGDataProviderRef provider =
      CGDataProviderCreateWithData(nullptr, v->pixels.data(), v->pixels.size() * sizeof(UInt32), nullptr);
  CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
  CGImageRef image = CGImageCreate(size_t(v->width), size_t(v->height), 8, 32, size_t(v->width) * 4, space,
                                   kCGImageAlphaNoneSkipFirst, provider, nullptr, false, kCGRenderingIntentDefault);
  // The context counts y downward; images land with their first row at the larger y.
  CGContextSaveGState(cg);
  CGContextTranslateCTM(cg, 0, v->height);
  CGContextScaleCTM(cg, 1, -1);
  CGContextDrawImage(cg, CGRectMake(0, 0, v->width, v->height), image);
  CGContextRestoreGState(cg);
  CGImageRelease(image);
  CGColorSpaceRelease(space);
  CGDataProviderRelease(provider);
  return noErr;
}

OSStatus Handler(EventHandlerCallRef, EventRef event, void* data) {
  return GetEventKind(event) == kEventControlDraw ? Draw(static_cast<ViewControl*>(data), event) : eventNotHandledErr;
}

}  // namespace

namespace compat::audio {
// Before a view component closes: its control and timer go.
void ReleaseViewsOf(ComponentInstance view) {
  auto& views = Views();
  for (auto it = views.begin(); it != views.end();) {
    ViewControl* v = *it;
    if (v->view != view) {
      ++it;
      continue;
    }
    RemoveEventLoopTimer(v->timer);
    compat::x11::WatchInput(v->watchedFd, false);
    DisposeControl(v->control);
    HIObjectUnregisterClass(v->cls);
    delete v;
    it = views.erase(it);
  }
}
}  // namespace compat::audio

OSStatus AudioUnitCarbonViewCreate(ComponentInstance view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point*, ControlRef* outControl) {
  const ZemraComponentOps* ops = compat::audio::OpsOf(view);
  if (!ops || !ops->createView || !ops->idleView || !unit || !window) return paramErr;
  auto* v = new ViewControl;
  v->view = view;
  v->ops = ops;
  const unsigned long native = compat::x11::PortWindowOf(window);
  v->native = native != 0;
  OSStatus status = ops->createView(GetComponentInstanceStorage(view), GetComponentInstanceStorage(unit), native,
                                    &v->width, &v->height);
  if (status == noErr) {
    static int serial = 0;
    char id[48];
    std::snprintf(id, sizeof id, "zemra.unitview.%d", ++serial);
    CFStringRef classId = CFStringCreateWithCString(nullptr, id, kCFStringEncodingASCII);
    status = HIObjectRegisterSubclass(classId, nullptr, 0, &Handler, 1, kViewEvents, v, &v->cls);
    CFRelease(classId);
  }
  if (status == noErr) {
    const short left = short(location ? location->x : 0), top = short(location ? location->y : 0);
    const Rect bounds{top, left, short(top + v->height), short(left + v->width)};
    status = CreateCustomControl(nullptr, &bounds, v->cls, &v->control);
  }
  if (status != noErr) {
    if (v->cls) HIObjectUnregisterClass(v->cls);
    delete v;
    return status;
  }
  HIViewAddSubview(parent ? parent : HIViewGetRoot(window), v->control);
  Views().push_back(v);
  // A view that relays its work gets its idle at 60 a second after input, and otherwise when it asks.
  if (ops->relayViewIdle) {
    v->watchedFd = ops->relayViewIdle(GetComponentInstanceStorage(view), &compat::RequestIdleTick,
                                      &compat::NoteUserActivitySoon);
    compat::x11::WatchInput(v->watchedFd, true);
    compat::InstallWorkWaitingTimer(0, 1.0 / 60, 0.5, &Idle, v, &v->timer);
  } else {
    InstallEventLoopTimer(GetMainEventLoop(), 0, 1.0 / 60, &Idle, v, &v->timer);
  }
  *outControl = v->control;
  return noErr;
}
