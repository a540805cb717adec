/*
 * Attaches a plug-in's editor to the window a VST host passes to open, and turns host calls,
 * platform mouse events and timer ticks into calls on the window's handlers. open adopts the
 * window, installs the handlers, makes a view if the window is compositing, runs OnCreate and
 * starts the idle timer; Detach undoes this for close and for the destructor. Without a view,
 * Update draws straight into the window's port and idle ticks poll the pointer for moves. With a
 * view, drawing and clicks arrive as events of that view instead.
 */
#include "framework/CLumVstEditor.h"

#include <algorithm>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/window/HostWindow.h"
#include "compat/x11/X11Backend.h"
#include "framework/CLumDrawContext.h"
#include "framework/LumControl.h"
#include "framework/LumTime.h"

// Number of editor objects alive, raised in the constructor and lowered in the destructor, whether
// or not they are open.
int CLumVstEditor::sm_iRefCount = 0;

namespace {

// Intervals are in seconds: the first tick comes after about 0.167 s, the following ones about
// 0.0167 s apart while there is work.
constexpr EventTimerInterval kIdleFirstDelay = kEventDurationSecond / 6;
constexpr EventTimerInterval kIdleInterval = kEventDurationSecond / 60;
// With nothing to show the tick rests this long: what changes off the loop asks for a tick of its own.
constexpr EventTimerInterval kIdleRest = kEventDurationSecond / 2;
// Integer division makes this 16666 microseconds, one frame at 60 Hz. The minimum below it keeps
// the computed wait above zero when a pass took longer than a frame.
constexpr int64_t kTrackingPeriodMicros = 1000000 / 60;
constexpr int64_t kTrackingMinimumMicros = 1000;
// The platform's double-click interval is in ticks of 1/60 s.
constexpr uint32_t kMillisPerTick = 17;

// The pointer in the window's port.
Point PortMouse(CGrafPtr port) {
  // GetMouse answers in the coordinates of the current port, so the port is switched for the call
  // and the host's port is put back afterwards.
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  Point p{};
  GetMouse(&p);
  SetPort(saved);
  return p;
}

Point PortToGlobal(CGrafPtr port, int x, int y) {
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  // Point stores v before h, so y comes first.
  Point p{static_cast<short>(y), static_cast<short>(x)};
  LocalToGlobal(&p);
  SetPort(saved);
  return p;
}

// kDouble takes the place of kDown for the second press of a double-click; that press is not
// delivered as both.
enum class Press { kDown, kDouble, kUp };

// One press or release of the host's mouse call: to the capture target at the screen point, else to the
// window at the window point. Left wins over right; other buttons are not delivered.
void DeliverHostMouse(CLumWindow* window, CLumMouse* mouse, CLumMouseListener* capture, CGrafPtr port, bool left,
                      bool right, Press press, int x, int y, int mods) {
  if (!left && !right) return;
  if (capture) {
    const Point g = PortToGlobal(port, x, y);
    switch (press) {
      case Press::kDown:
        left ? capture->OnLumMouseLButtonDownGlobal(mouse, g.h, g.v, mods)
             : capture->OnLumMouseRButtonDownGlobal(mouse, g.h, g.v, mods);
        break;
      case Press::kDouble:
        left ? capture->OnLumMouseLButtonDoubleClickGlobal(mouse, g.h, g.v, mods)
             : capture->OnLumMouseRButtonDoubleClickGlobal(mouse, g.h, g.v, mods);
        break;
      case Press::kUp:
        left ? capture->OnLumMouseLButtonUpGlobal(mouse, g.h, g.v, mods)
             : capture->OnLumMouseRButtonUpGlobal(mouse, g.h, g.v, mods);
        break;
    }
    return;
  }
  switch (press) {
    case Press::kDown:
      left ? window->OnLumMouseLButtonDown(mouse, x, y, mods) : window->OnLumMouseRButtonDown(mouse, x, y, mods);
      break;
    case Press::kDouble:
      left ? window->OnLumMouseLButtonDoubleClick(mouse, x, y, mods)
           : window->OnLumMouseRButtonDoubleClick(mouse, x, y, mods);
      break;
    case Press::kUp:
      left ? window->OnLumMouseLButtonUp(mouse, x, y, mods) : window->OnLumMouseRButtonUp(mouse, x, y, mods);
      break;
  }
}

}  // namespace

CLumVstEditor::CLumVstEditor(AudioEffect* effect) : AEffEditor(effect) { ++sm_iRefCount; }

// A host may delete the editor without closing it: the timer and the listeners must not outlive it.
CLumVstEditor::~CLumVstEditor() {
  // The derived editor is already destroyed at this point, so false leaves out the layer teardown
  // that close performs and undoes the platform side alone.
  if (m_bAttached) Detach(false);
  --sm_iRefCount;
}

// The host gets a pointer to a member, not a copy: it is good as long as the editor lives, and
// what it points to is refreshed at the next call. The coordinates are narrowed to 16 bits.
bool CLumVstEditor::getRect(ERect** rect) {
  m_rcHost.top = static_cast<int16_t>(m_rcClient.top);
  m_rcHost.left = static_cast<int16_t>(m_rcClient.left);
  m_rcHost.bottom = static_cast<int16_t>(m_rcClient.bottom);
  m_rcHost.right = static_cast<int16_t>(m_rcClient.right);
  if (rect) *rect = &m_rcHost;
  return true;
}

bool CLumVstEditor::open(void* window) {
  // Opening twice detaches from the earlier window first, which keeps the Initialize calls below
  // paired with the Uninitialize calls in Detach.
  if (m_bAttached) close();
  // Set before the rest of the set-up, so that close and the destructor undo it even when OnCreate
  // fails.
  m_bAttached = true;
  systemWindow = window;
  CLumMouse::Initialize(false);
  CLumKey::Initialize();
  // A host on X11 passes its window's XID; the plug-in's platform layer then shows itself on that display.
  compat::x11::InstallBackendForHostWindow(window);
  // The adopted window takes its size from the client rectangle, so the derived editor must have
  // set that before open is called.
  m_pAdopted = compat::AdoptHostWindow(window, m_rcClient.right - m_rcClient.left, m_rcClient.bottom - m_rcClient.top);
  SetWindowRef(m_pAdopted);
  MacInstallDragEventHandler();
  WindowAttributes attributes = 0;
  if (m_pWindow) GetWindowAttributes(m_pWindow, &attributes);
  // The view and m_bComposited are settled before OnCreate, so code that builds layers there
  // already finds the drawing path that will be used.
  if (!m_bCompositingDisabled && (attributes & kWindowCompositingAttribute)) {
    m_bComposited = 1;
    CreateView();
  }
  // When OnCreate returns 0 the editor stays attached but does not count as open, and gets no
  // platform mouse events.
  if (OnCreate()) {
    m_bOpen = 1;
    if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->MacAddEventListener(this);
  }
  MacRememberPortBounds();
  if (m_bWantIdleTimer) MacInstallIdleTimer();
  return true;
}

void CLumVstEditor::close() {
  if (!m_bAttached) return;
  Detach(true);
}

// The order matters. The mouse listener, the drag handlers and the timer go first, so that no
// event or tick reaches layers that are being destroyed. The layers, the focus control and the
// view follow while the window still exists, and the host window is released last.
void CLumVstEditor::Detach(bool destroyLayers) {
  m_bOpen = 0;
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->MacRemoveEventListener(this);
  MacUninstallDragEventHandler();
  MacUninstallIdleTimer();
  if (destroyLayers) {
    ReleaseFocus(nullptr);
    OnDestroy();
  }
  // The released focus control waits for a timer tick to be disposed of; the window goes first now, and
  // would dispose of it with itself.
  if (CLumKeyFocus* focus = GetKeyFocus()) focus->MacDeleteControl();
  if (m_pView) {
    DisposeControl(m_pView);
    m_pView = nullptr;
    // Comes after the view is disposed of, because the toolbox refuses to unregister a class that
    // still has instances.
    MacUnregisterWithToolbox();
  }
  m_bComposited = 0;
  // Pairs with the Initialize calls in open, in reverse order.
  CLumKey::Uninitialize();
  CLumMouse::Uninitialize();
  // The reference is dropped before the window behind it is released, so nothing is left pointing
  // at a released window.
  SetWindowRef(nullptr);
  compat::ReleaseHostWindow(m_pAdopted);
  m_pAdopted = nullptr;
  systemWindow = nullptr;
  m_bAttached = false;
}

// ---- drawing and geometry ----------------------------------------------------------------------------------------

void CLumVstEditor::draw(ERect*) {
  if (!m_pWindow) return;
  MacRememberPortBounds();
  // A copy is passed because Update narrows the rectangle it is given in place, which must not
  // change m_rcClient.
  tagLumRect rc = m_rcClient;
  Update(&rc);
  // The host asked for the picture now: a composited view draws at once instead of at the next loop.
  if (m_pView) HIViewRender(m_pView);
}

void CLumVstEditor::update() {
  if (m_pWindow) Update(nullptr);
}

// With a view the request goes to the base class. Without one the picture is drawn before this
// returns, OnUpdate and OnPostUpdate sharing one context on the window's port. A null rectangle
// means the whole client area.
void CLumVstEditor::Update(tagLumRect* rc) {
  if (!m_pWindow) return;
  if (m_pView) {
    CLumWindow::Update(rc);
    return;
  }
  tagLumRect client = m_rcClient;
  if (!rc) {
    rc = &client;
  } else {
    // Cuts the caller's rectangle to the client area in place. With a client area of 0, 0, 300,
    // 200, a request for -10, 0, 400, 50 becomes 0, 0, 300, 50.
    rc->left = std::max(rc->left, m_rcClient.left);
    rc->top = std::max(rc->top, m_rcClient.top);
    rc->right = std::min(rc->right, m_rcClient.right);
    rc->bottom = std::min(rc->bottom, m_rcClient.bottom);
  }
  CLumDrawContext ctx(GetWindowPort(m_pWindow));
  OnUpdate(&ctx, rc);
  OnPostUpdate(&ctx, rc);
}

void CLumVstEditor::GetClientRect(tagLumRect* rc) {
  if (rc) *rc = m_rcClient;
}

int CLumVstEditor::Resize(int width, int height, bool) {
  if (!m_pWindow) return 0;
  Rect content{};
  GetWindowBounds(m_pWindow, kWindowContentRgn, &content);
  // The old size has to be read before m_rcClient changes, since the window is resized by the
  // difference.
  const int oldWidth = m_rcClient.right - m_rcClient.left, oldHeight = m_rcClient.bottom - m_rcClient.top;
  m_rcClient.right = m_rcClient.left + width;
  m_rcClient.bottom = m_rcClient.top + height;
  // The window changes by as much as the editor does, so anything the host shows around the editor
  // keeps its room: content 500 wide with an editor of 400 that becomes 450 gives a window of 550.
  SizeWindow(m_pWindow, static_cast<short>(content.right - content.left - oldWidth + width),
             static_cast<short>(content.bottom - content.top - oldHeight + height), true);
  return 0;
}

int CLumVstEditor::IsWindowActive() { return m_pWindow && GetUserFocusWindow() == m_pWindow ? 1 : 0; }

// Asks which window is frontmost under the pointer, so another window lying over this one gives 0
// even when the pointer is within its bounds.
int CLumVstEditor::IsMouseOnWindow() {
  if (!m_pWindow) return 0;
  Point p{};
  GetGlobalMouse(&p);
  WindowRef under = nullptr;
  FindWindow(p, &under);
  return under == m_pWindow ? 1 : 0;
}

// ---- host calls ----------------------------------------------------------------------------------------------------

void CLumVstEditor::top() {
  LumDebugPrintf("CLumVstEditor::top()\n");
  m_bInFront = 1;
}

void CLumVstEditor::sleep() {
  LumDebugPrintf("CLumVstEditor::sleep()\n");
  m_bInFront = 0;
  // Capture and key focus are given up here, so that later input does not go to a control of an
  // editor that is no longer in front.
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->ReleaseCapture();
  if (CLumKey* key = CLumKey::GetInstance()) key->ReleaseFocus();
}

bool CLumVstEditor::setKnobMode(int mode) {
  // The mode is a static of CLumControl, so setting it through one editor changes it for the
  // others too.
  CLumControl::sm_iGlobalKnobMode = mode;
  return false;
}

void CLumVstEditor::BeginEdit(int index) {
  if (effect) effect->beginEdit(index);
}

void CLumVstEditor::EndEdit(int index) {
  if (effect) effect->endEdit(index);
}

int CLumVstEditor::SendMidiMessage(unsigned char status, unsigned char data1, unsigned char data2) {
  // The host is reached through AudioEffectX, so a null effect or one of another type sends
  // nothing and gives 0.
  auto* fx = dynamic_cast<AudioEffectX*>(effect);
  if (!fx) return 0;
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = 24;
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  // The list and the event it points to live on the stack and are valid only during the call.
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&event);
  return fx->sendVstEventsToHost(&list) ? 1 : 0;
}

// ---- idle ------------------------------------------------------------------------------------------------------------

void CLumVstEditor::MacRememberPortBounds() {
  if (m_pWindow) GetPortBounds(GetWindowPort(m_pWindow), &m_rcPortBounds);
}

// Returns 1 only when a timer was newly installed. An existing timer is kept, so repeated calls do
// not stack timers.
int CLumVstEditor::MacInstallIdleTimer() {
  if (!m_pWindow || m_pIdleTimer) return 0;
  if (compat::InstallWorkWaitingTimer(kIdleFirstDelay, kIdleInterval, kIdleRest, &MacEventLoopTimerProc, this,
                                      &m_pIdleTimer) != noErr) {
    m_pIdleTimer = nullptr;
    return 0;
  }
  return 1;
}

void CLumVstEditor::MacUninstallIdleTimer() {
  if (!m_pIdleTimer) return;
  RemoveEventLoopTimer(m_pIdleTimer);
  m_pIdleTimer = nullptr;
}

void CLumVstEditor::MacEventLoopTimerProc(EventLoopTimerRef, void* userData) {
  static_cast<CLumVstEditor*>(userData)->MacIdle();
}

// Our ports keep their origin at the content's top-left (no host moves it), so there is no origin to set
// around the emulation.
void CLumVstEditor::MacIdle() {
  // Without a view, OnIdle may draw into the current port, so the window's port is made current
  // and the earlier one is put back for the host. With a view, ticks are dropped while it is
  // hidden.
  if (!m_pView) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (m_pWindow) SetPortWindowPort(m_pWindow);
    MacMouseMoveEmulate();
    OnIdle();
    SetPort(saved);
  } else if (IsControlVisible(m_pView)) {
    OnIdle();
  }
}

void CLumVstEditor::idle() {
  // Inside a host's X window, the host's idle calls are all that runs the plug-in's copy of the platform
  // layer's loop (timers, X input).
  if (compat::x11::NativeWindowOf(m_pAdopted)) compat::PumpPendingEvents();
  if (!m_bPlatformIdle) {
    OnIdle();
    return;
  }
  // A running timer already drives OnIdle through MacIdle. The host's idle call then just records
  // the port's origin, or the idle work would be done from two sides.
  if (m_pIdleTimer) {
    if (m_pWindow) {
      Rect bounds{};
      GetPortBounds(GetWindowPort(m_pWindow), &bounds);
      m_iIdleOriginX = bounds.left;
      m_iIdleOriginY = bounds.top;
    }
    return;
  }
  if (!m_pView) {
    // The tracking loop in mouse calls masterIdle, and a host may answer that by calling idle
    // again. The loop handles the pointer during a press, so the nested call does nothing.
    if (m_bInMouse) return;
    MacMouseMoveEmulate();
  }
  OnIdle();
}

// Hosts of non-compositing windows do not pass mouse moves to the editor, so it polls the pointer.
void CLumVstEditor::MacMouseMoveEmulate() {
  if (!m_pWindow) return;
  // While the host's mouse call runs, the button it is tracking does not hold back the emulation;
  // a capture still does.
  const UInt32 buttons = m_bInMouse ? 0 : GetCurrentButtonState();
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (!mouse || mouse->GetCapture() || buttons) return;
  const Point local = PortMouse(GetWindowPort(m_pWindow));
  Point global{};
  GetGlobalMouse(&global);
  WindowRef under = nullptr;
  FindWindow(global, &under);
  if (under != m_pWindow) return;
  // A resting pointer produces no move. The stored point also serves mouse, which compares a click
  // with it to recognise a double-click.
  if (local.h == m_ptLastEmulated.h && local.v == m_ptLastEmulated.v) return;
  m_ptLastEmulated = local;
  OnLumMouseMove(mouse, local.h, local.v, mouse->m_iModifiers);
}

// ---- the host's mouse call -------------------------------------------------------------------------------------------

intptr_t CLumVstEditor::mouse(int x, int y) {
  // The host's call stands for a whole press: this method delivers the press, stays in a tracking
  // loop that delivers the moves, delivers the release and drops the capture before it returns.
  m_bInMouse = 1;
  m_bInFront = 1;
  CLumMouse* mouseObject = CLumMouse::GetInstance();
  if (m_pWindow && mouseObject) {
    // The press is tracked in the window's own port whatever port the host left current: the tracked
    // points must be window points.
    CGrafPtr port = GetWindowPort(m_pWindow);
    MacRememberPortBounds();
    UInt32 buttons = GetCurrentButtonState();
    const int mods = mouseObject->m_iModifiers;
    // A control-click counts as a right click. The left bit is replaced, not added to, so the left
    // handlers do not run.
    if ((buttons & 1) && (mods & kLumModControl)) buttons = 2;
    const bool left = (buttons & 1) != 0, right = !left && (buttons & 2) != 0;
    const uint32_t now = LumGetSystemTimeMs();
    // A double-click needs the same point as the previous call, a last emulated move at that point
    // too, and less time than the platform's interval: 30 ticks give 30 * 17 = 510 ms. The
    // unsigned difference stays right when the millisecond counter wraps.
    const bool isDouble = x == m_iLastClickX && y == m_iLastClickY && m_ptLastEmulated.h == x &&
                          m_ptLastEmulated.v == y && uint32_t(now - m_uLastClickTime) < GetDblTime() * kMillisPerTick;
    DeliverHostMouse(this, mouseObject, mouseObject->GetCapture(), port, left, right,
                     isDouble ? Press::kDouble : Press::kDown, x, y, mods);
    m_uLastClickTime = now;

    // The release goes where the button came up.
    int upX = x, upY = y;
    // When the button is already up the loop is skipped and the release goes to the point of the
    // press.
    if (GetCurrentButtonState()) {
      int64_t lastWait = compat::NowMicros();
      for (;;) {
        const int64_t spent = compat::NowMicros() - lastWait;
        // Waits for what the last pass left of the frame: 6000 microseconds of work leave 10666,
        // while 20000 would give a negative wait and are raised to 1000.
        const int64_t timeout = std::max(kTrackingPeriodMicros - spent, kTrackingMinimumMicros);
        Point p{};
        MouseTrackingResult result = 0;
        // The timeout is converted from microseconds to seconds. An error ends the loop, and the
        // release below still goes out, so a control does not stay pressed.
        if (TrackMouseLocationWithOptions(port, 0, timeout * 1e-6 * kEventDurationSecond, &p, nullptr, &result) !=
            noErr)
          break;
        lastWait = compat::NowMicros();
        // If an idle timer is wanted, OnIdle is left to it; otherwise this loop has to keep the
        // editor's idle work going during the drag. masterIdle gives the host its turn, since this
        // call is holding it up.
        if (!m_bWantIdleTimer) OnIdle();
        if (effect) effect->masterIdle();
        if (result == kMouseTrackingMouseUp) {
          upX = p.h;
          upY = p.v;
          break;
        }
        // A wait that merely timed out has nothing to deliver and starts the next pass.
        if (result != kMouseTrackingMouseMoved && result != kMouseTrackingMouseDragged) continue;
        // Asked again on each move, because a handler can take or drop the capture during the
        // drag.
        if (CLumMouseListener* capture = mouseObject->GetCapture()) {
          const Point g = PortToGlobal(port, p.h, p.v);
          capture->OnLumMouseMoveGlobal(mouseObject, g.h, g.v, mouseObject->m_iModifiers);
        } else {
          OnLumMouseMove(mouseObject, p.h, p.v, mouseObject->m_iModifiers);
        }
      }
    }
    // left, right and mods still hold what was decided at the press, so a control-click ends as a
    // right release even if the key was let go meanwhile. The capture is asked anew because the
    // press may have set it.
    DeliverHostMouse(this, mouseObject, mouseObject->GetCapture(), port, left, right, Press::kUp, upX, upY, mods);
    mouseObject->ReleaseCapture();
  }
  m_iLastClickX = x;
  m_iLastClickY = y;
  m_bInMouse = 0;
  return 1;
}

// ---- platform mouse listeners ----------------------------------------------------------------------------------------

bool CLumVstEditor::ReadPlatformMouse(CLumMouse* mouse, EventRef event, Point* where) {
  WindowRef window = nullptr;
  GetEventParameter(event, kEventParamWindowRef, typeWindowRef, nullptr, sizeof(window), nullptr, &window);
  // An event that names no window leaves window null and is refused as well. On false neither the
  // mouse object nor where has been changed.
  if (!mouse || !m_pWindow || window != m_pWindow) return false;
  const CLumMouse::MacMouseEvent e = CLumMouse::MacReadMouseEvent(event);
  tagLumPoint view{e.where.h, e.where.v};
  // This is the window's own conversion of a tagLumPoint, not the toolbox call, which would depend
  // on the current port.
  GlobalToLocal(&view);
  mouse->m_iModifiers = CLumMouse::MacConvertKeyModifiers(e.modifiers);
  mouse->m_iWindowX = view.x;
  mouse->m_iWindowY = view.y;
  mouse->m_pWindow = this;
  mouse->m_iGlobalX = e.where.h;
  mouse->m_iGlobalY = e.where.v;
  *where = e.where;
  return true;
}

int CLumVstEditor::OnLumMouseMacMouseMove(CLumMouse* mouse, EventRef event) {
  Point where{};
  if (ReadPlatformMouse(mouse, event, &where)) OnLumMouseMoveGlobal(mouse, where.h, where.v, mouse->m_iModifiers);
  return 0;
}

int CLumVstEditor::OnLumMouseMacMouseWheelMove(CLumMouse* mouse, EventRef event) {
  Point where{};
  if (!ReadPlatformMouse(mouse, event, &where)) return 0;
  // Both start at zero, so an event that lacks one of these parameters passes on a defined value.
  EventMouseWheelAxis axis = 0;
  SInt32 delta = 0;
  GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof axis, nullptr, &axis);
  GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta);
  OnLumMouseWheelMovedGlobal(mouse, where.h, where.v, axis, delta, mouse->m_iModifiers);
  return 0;
}
