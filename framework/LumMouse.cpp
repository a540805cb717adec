/*
 * Runs the shared mouse object, which installs one handler on the application event target and
 * turns platform events into listener calls. MacEventHandler recovers the object from its user
 * data and passes each event kind to a virtual method. In full mode, moves, drags and
 * primary-button releases go to the capture listener; in reduced mode, moves go to the registered
 * listeners in order. Wheel events go to the registered listeners in both modes. Only a full-mode
 * move can be reported as handled; the rest return eventNotHandledErr, so the event travels on.
 */
#include "framework/LumMouse.h"

#include <algorithm>

#include "framework/LumInstance.h"

CLumMouse* CLumMouse::sm_pInstance = nullptr;
int CLumMouse::sm_iRefCount = 0;
int CLumMouse::sm_iCursorCount = 0;

namespace {

constexpr int kThemeCursorCount = 18;

}  // namespace

CLumMouse::MacMouseEvent CLumMouse::MacReadMouseEvent(EventRef event) {
  // The results of the reads below are not checked: a parameter the event lacks leaves its field
  // at the default, such as button 0 for a plain move.
  MacMouseEvent info;
  GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof(info.where), nullptr,
                    &info.where);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof(info.modifiers), nullptr,
                    &info.modifiers);
  GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof(info.button), nullptr,
                    &info.button);
  GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof(info.clickCount), nullptr,
                    &info.clickCount);
  return info;
}

bool CLumMouse::Initialize(bool full) {
  // The mode reaches the object only through this lambda, so `full` has no effect on a call that
  // does not run it.
  return LumAcquireInstance(sm_pInstance, sm_iRefCount, [full] {
    sm_iCursorCount = kThemeCursorCount;
    return new CLumMouse(full);
  });
}

bool CLumMouse::Uninitialize() { return LumReleaseInstance(sm_pInstance, sm_iRefCount); }

int CLumMouse::MacConvertKeyModifiers(UInt32 mac) {
  // Translates platform bits 8, 9, 11 and 12 and drops the rest. For example 0x300 has bits 8 and
  // 9 set and becomes kLumModCommand | kLumModShift, which is 3.
  int bits = 0;
  if (mac & (1u << 9)) bits |= kLumModShift;
  if (mac & (1u << 8)) bits |= kLumModCommand;
  if (mac & (1u << 11)) bits |= kLumModOption;
  if (mac & (1u << 12)) bits |= kLumModControl;
  return bits;
}

CLumMouse::CLumMouse(bool full) : m_bFull(full) {
  static const EventTypeSpec kFull[] = {{kEventClassMouse, kEventMouseDown},
                                        {kEventClassMouse, kEventMouseUp},
                                        {kEventClassMouse, kEventMouseMoved},
                                        {kEventClassMouse, kEventMouseDragged},
                                        {kEventClassMouse, kEventMouseWheelMoved}};
  static const EventTypeSpec kReduced[] = {{kEventClassMouse, kEventMouseMoved},
                                           {kEventClassMouse, kEventMouseWheelMoved}};
  m_pHandlerProc = NewEventHandlerUPP(&CLumMouse::MacEventHandler);
  // The counts 5 and 2 must match the lengths of kFull and kReduced. `this` travels as user data
  // because the callback is static and has no object of its own.
  if (full)
    InstallEventHandler(GetApplicationEventTarget(), m_pHandlerProc, 5, kFull, this, &m_pHandler);
  else
    InstallEventHandler(GetApplicationEventTarget(), m_pHandlerProc, 2, kReduced, this, &m_pHandler);
}

CLumMouse::~CLumMouse() {
  // The handler is detached first, so that it cannot fire through a routine pointer that is
  // already disposed.
  if (m_pHandler) RemoveEventHandler(m_pHandler);
  if (m_pHandlerProc) DisposeEventHandlerUPP(m_pHandlerProc);
}

OSStatus CLumMouse::MacEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  auto* self = static_cast<CLumMouse*>(userData);
  if (!self || GetEventClass(event) != kEventClassMouse) return eventNotHandledErr;
  switch (GetEventKind(event)) {
    case kEventMouseDown:
      return self->m_bFull ? self->OnMacMouseDown(event) : eventNotHandledErr;
    case kEventMouseUp:
      return self->m_bFull ? self->OnMacMouseUp(event) : eventNotHandledErr;
    case kEventMouseMoved:
      return self->m_bFull ? self->OnMacMouseMoved(event) : self->OnMacMouseMoved2(event);
    case kEventMouseDragged:
      return self->m_bFull ? self->OnMacMouseDragged(event) : eventNotHandledErr;
    case kEventMouseWheelMoved:
      return self->OnMacMouseWheelMoved(event);
    default:
      return eventNotHandledErr;
  }
}

void CLumMouse::OnLostCaptureBySystem() { ReleaseCapture(); }

OSStatus CLumMouse::OnMacMouseDown(EventRef) { return eventNotHandledErr; }

OSStatus CLumMouse::OnMacMouseUp(EventRef event) {
  if (!m_pCapture) return eventNotHandledErr;
  MacMouseEvent info = MacReadMouseEvent(event);
  // Releases of other buttons are not passed on. The listener's answer is ignored, so the release
  // still reaches the handlers that come after this one.
  if (info.button == kEventMouseButtonPrimary)
    m_pCapture->OnLumMouseLButtonUpGlobal(this, info.where.h, info.where.v,
                                          MacConvertKeyModifiers(info.modifiers));
  return eventNotHandledErr;
}

OSStatus CLumMouse::OnMacMouseMoved(EventRef event) {
  if (!m_pCapture) return eventNotHandledErr;
  MacMouseEvent info = MacReadMouseEvent(event);
  int r = m_pCapture->OnLumMouseMoveGlobal(this, info.where.h, info.where.v,
                                           MacConvertKeyModifiers(info.modifiers));
  return HandledStatus(r);
}

OSStatus CLumMouse::OnMacMouseDragged(EventRef event) {
  // A drag takes the same path as a move to the capture listener, but its answer is dropped so
  // that the drag event continues.
  OnMacMouseMoved(event);
  return eventNotHandledErr;
}

std::vector<CLumMouseListener*> CLumMouse::SnapshotListeners() { return m_Listeners; }

OSStatus CLumMouse::OnMacMouseWheelMoved(EventRef event) {
  CLumAutoLock lock(m_Lock);
  // A listener may remove itself while it is being called: walk a copy.
  for (CLumMouseListener* l : SnapshotListeners())
    if (l->OnLumMouseMacMouseWheelMove(this, event)) break;
  return eventNotHandledErr;
}

OSStatus CLumMouse::OnMacMouseMoved2(EventRef event) {
  CLumAutoLock lock(m_Lock);
  for (CLumMouseListener* l : SnapshotListeners())
    if (l->OnLumMouseMacMouseMove(this, event)) break;
  return eventNotHandledErr;
}

void CLumMouse::SetCapture(CLumMouseListener* listener, CLumWindow*) {
  CLumMouseListener* previous = m_pCapture;
  // The new holder is stored before the old one is told, so GetCapture already answers with the
  // new holder inside that callback. A null listener simply ends the capture.
  m_pCapture = listener;
  if (previous) previous->OnLumMouseLostCapture(this);
}

void CLumMouse::ReleaseCapture() {
  if (m_pCapture) m_pCapture->OnLumMouseLostCapture(this);
  m_pCapture = nullptr;
}

void CLumMouse::GetPoint(tagLumPoint* pt) {
  if (!pt) return;
  Point p{};
  GetGlobalMouse(&p);
  pt->x = p.h;
  pt->y = p.v;
}

void CLumMouse::SetCursorById(int id) {
  // The range here is wider than the set of cursors, and SetCursorByIndex narrows it: id 17 sets a
  // cursor, while id 18 passes this test and changes nothing.
  if (id < 0 || id > 127) return;
  SetCursorByIndex(id);
}

void CLumMouse::SetCursorByIndex(int index) {
  if (index < 0 || index >= kThemeCursorCount) return;
  SetThemeCursor(static_cast<ThemeCursor>(index));
}

int CLumMouse::LoadCursor(int) { return 0; }

void CLumMouse::MacAddEventListener(CLumMouseListener* listener) {
  CLumAutoLock lock(m_Lock);
  // Duplicates are not filtered: a listener added twice stands in the list twice and needs two
  // removals, since each removal erases only the first match.
  m_Listeners.push_back(listener);
}

void CLumMouse::MacRemoveEventListener(CLumMouseListener* listener) {
  CLumAutoLock lock(m_Lock);
  auto it = std::find(m_Listeners.begin(), m_Listeners.end(), listener);
  if (it != m_Listeners.end()) m_Listeners.erase(it);
}
