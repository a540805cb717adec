// The editor's own view in a compositing host window: a class registered per window ("LUM%08x"), whose
// draw event composes the layers flipped to y-down and whose click event runs the press, drag and release.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "compat/CoreFoundation.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumVstEditor.h"

namespace {

constexpr OSType kEventClassScrollable = MakeOSType("scrl");
// The events the toolbox sends to the class's handler. MacControlEventHandler answers some of the
// control kinds and turns down the rest, among them the keyboard and scrolling events, with
// eventNotHandledErr.
constexpr EventTypeSpec kViewEvents[] = {
    {kEventClassControl, kEventControlDraw},       {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlClick},      {kEventClassControl, kEventControlTrack},
    {kEventClassControl, 12},                      {kEventClassKeyboard, kEventRawKeyDown},
    {kEventClassKeyboard, kEventRawKeyRepeat},     {kEventClassControl, 18},
    {kEventClassControl, 19},                      {kEventClassControl, 20},
    {kEventClassControl, 21},                      {kEventClassControl, kEventControlInitialize},
    {kEventClassControl, kEventControlGetClickActivation}, {kEventClassControl, 1003},
    {kEventClassScrollable, 1},                    {kEventClassScrollable, 10},
};
// Embedding, focus, its own tracking, focus on click, drag and drop.
constexpr UInt32 kViewFeatures = 0x1126;
constexpr ControlPartCode kWholeControl = -2;
// A view a host provides for embedding editors.
constexpr ControlID kHostViewID{MakeOSType("QSVH"), static_cast<SInt32>(0x87654321u)};
constexpr ControlID kContentViewID{MakeOSType("wind"), 1};

}  // namespace

// Registers a toolbox class with this editor as its user data, which is why editors cannot share
// one. The id ends in the low 32 bits of the object's address: 0x7f001234abcd gives "LUM1234abcd".
// Returns 1 on success and 0 on failure.
int CLumVstEditor::MacRegisterWithToolbox() {
  // The id takes 3 letters, 8 digits and the terminating zero, 12 bytes in all.
  char id[16];
  std::snprintf(id, sizeof id, "LUM%08x",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(static_cast<CLumWindow*>(this))));
  CFStringRef classId = CFStringCreateWithCString(nullptr, id, kCFStringEncodingASCII);
  if (!classId) return 0;
  m_iToolboxDefKind = 1;
  // Cleared before registering, so that after a refused registration MacUnregisterWithToolbox
  // finds nothing to undo.
  m_pToolboxClass = nullptr;
  HIObjectClassRef cls = nullptr;
  const OSStatus status = HIObjectRegisterSubclass(classId, nullptr, 0, &MacControlEventHandlerStatic,
                                                   sizeof kViewEvents / sizeof kViewEvents[0], kViewEvents, this, &cls);
  CFRelease(classId);
  if (status != noErr) return 0;
  m_pToolboxClass = cls;
  return 1;
}

void CLumVstEditor::MacUnregisterWithToolbox() {
  if (m_pToolboxClass) HIObjectUnregisterClass(static_cast<HIObjectClassRef>(m_pToolboxClass));
  m_pToolboxClass = nullptr;
}

// Drags reach the window's drag handlers directly on this platform, so the view needs no drag tracking.
void CLumVstEditor::CreateView() {
  ERect* r = nullptr;
  getRect(&r);
  // Comes before the control is created, because the control is made from the class that this
  // stores in m_pToolboxClass.
  MacRegisterWithToolbox();
  const Rect bounds{r->top, r->left, r->bottom, r->right};
  ControlRef view = nullptr;
  if (CreateCustomControl(nullptr, &bounds, static_cast<HIObjectClassRef>(m_pToolboxClass), &view) != noErr || !view)
    return;
  m_pView = view;
  HIViewRef root = HIViewGetRoot(m_pWindow);
  HIViewRef parent = nullptr;
  // The parent is the host's embedding view if the window has one, else the window's content view,
  // else the root view. A lookup that succeeds but yields null also moves on to the next choice.
  if (HIViewFindByID(root, kHostViewID, &parent) != noErr || !parent)
    if (HIViewFindByID(root, kContentViewID, &parent) != noErr || !parent) parent = root;
  HIViewAddSubview(parent, m_pView);
}

OSStatus CLumVstEditor::MacControlEventHandlerStatic(EventHandlerCallRef call, EventRef event, void* userData) {
  // userData is the editor given at registration, so the event reaches the editor that owns the
  // view.
  return static_cast<CLumVstEditor*>(userData)->MacControlEventHandler(call, event);
}

OSStatus CLumVstEditor::MacControlEventHandler(EventHandlerCallRef, EventRef event) {
  if (GetEventClass(event) != kEventClassControl) return eventNotHandledErr;
  switch (GetEventKind(event)) {
    case kEventControlClick:
    // Both kinds lead to the same press routine, so a press is run whichever of the two the
    // toolbox sends.
    case kEventControlTrack:
      return OnMacHIViewControlClick(event);
    case kEventControlDraw:
      return OnMacHIViewControlDraw(event);
    case kEventControlHitTest:
      return OnMacHIViewControlHitTest(event);
    case kEventControlInitialize:
      return OnMacHIViewControlInitialize(event);
    case kEventControlGetClickActivation:
      return OnMacHIViewControlGetClickActivation(event);
    default:
      return eventNotHandledErr;
  }
}

OSStatus CLumVstEditor::OnMacHIViewControlHitTest(EventRef event) {
  // The point is not looked at: to the toolbox the whole view is a single part.
  const ControlPartCode part = kWholeControl;
  SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
  return noErr;
}

OSStatus CLumVstEditor::OnMacHIViewControlInitialize(EventRef event) {
  const UInt32 features = kViewFeatures;
  // The answer travels back in the event itself, where the toolbox reads the features of the new
  // control.
  SetEventParameter(event, kEventParamControlFeatures, typeUInt32, sizeof features, &features);
  return noErr;
}

OSStatus CLumVstEditor::OnMacHIViewControlGetClickActivation(EventRef event) {
  // The click that activates the window is also delivered as a click, so the first click on a
  // control in an inactive window is not lost.
  const ClickActivationResult activation = kActivateAndHandleClick;
  SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult, sizeof activation, &activation);
  return noErr;
}

// The platform's context counts y upward from the view's bottom after the flip below, which is what the
// draw context's bitmap copies expect. Only the area the platform clipped the draw to is composed: a small
// change (the tempo LED) costs its own pixels, not the view's.
OSStatus CLumVstEditor::OnMacHIViewControlDraw(EventRef event) {
  ControlRef control = nullptr;
  CGContextRef cg = nullptr;
  GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
  GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof cg, nullptr, &cg);
  if (!control || !cg) return eventNotHandledErr;
  m_pDrawContext = cg;
  HIRect bounds{};
  HIViewGetBounds(control, &bounds);
  // Read before the flip below, while the context still has the view's own coordinates with y
  // running down. After the flip the same area would come out mirrored.
  const CGRect clip = CGContextGetClipBoundingBox(cg);
  // The clip is rounded outward to whole pixels and then held within the view, so a partly covered
  // pixel is still composed: a clip from x 10.4 to 20.2 becomes 10 to 21.
  tagLumRect rc{std::max(0, int(std::floor(clip.origin.x))), std::max(0, int(std::floor(clip.origin.y))),
                std::min(int(bounds.size.width), int(std::ceil(clip.origin.x + clip.size.width))),
                std::min(int(bounds.size.height), int(std::ceil(clip.origin.y + clip.size.height)))};
  if (rc.right <= rc.left || rc.bottom <= rc.top) return eventNotHandledErr;
  CGContextSaveGState(cg);
  // Together the two steps map y to height - y: in a view 200 high, y 0 lands on the bottom edge
  // at 200 and y 150 lands at 50. The translation must come first, or the picture would end up
  // outside the view.
  CGContextTranslateCTM(cg, 0, bounds.size.height);
  CGContextScaleCTM(cg, 1, -1);
  {
    // The inner scope destroys the draw context before the graphics state is restored, so anything
    // its destructor does still happens in the flipped state.
    CLumDrawContext ctx(cg);
    ctx.m_viewWidth = static_cast<int32_t>(bounds.size.width);
    ctx.m_viewHeight = static_cast<int32_t>(bounds.size.height);
    OnUpdate(&ctx, &rc);
  }
  CGContextRestoreGState(cg);
  // Returned after drawing too, so the event goes on to the toolbox's further handling instead of
  // ending here.
  return eventNotHandledErr;
}

// Delivers the press of a click on the view and, while a button is still down, leaves the moves
// and the release to MacMouseProc. The mouse object is filled first because the button-down calls
// that take no coordinates have just that object to read them from.
OSStatus CLumVstEditor::OnMacHIViewControlClick(EventRef event) {
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (!mouse) return eventNotHandledErr;
  HIPoint where{}, windowWhere{};
  UInt32 macMods = 0, clickCount = 0;
  EventMouseButton button = 0;
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof where, nullptr, &where);
  GetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, nullptr, sizeof windowWhere, nullptr,
                    &windowWhere);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof macMods, nullptr, &macMods);
  GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button, nullptr, &button);
  GetEventParameter(event, kEventParamClickCount, typeUInt32, nullptr, sizeof clickCount, nullptr, &clickCount);
  const int mods = CLumMouse::MacConvertKeyModifiers(macMods);
  const int gx = static_cast<int>(where.x), gy = static_cast<int>(where.y);
  mouse->m_pWindow = this;
  mouse->m_iGlobalX = gx;
  mouse->m_iGlobalY = gy;
  mouse->m_iWindowX = static_cast<int>(windowWhere.x);
  mouse->m_iWindowY = static_cast<int>(windowWhere.y);
  mouse->m_iModifiers = mods;
  // Counts of 0 and 1 are plain presses and higher ones double-clicks, so a triple click arrives
  // as press, double-click, double-click.
  if (clickCount < 2) {
    switch (button) {
      case kEventMouseButtonPrimary:  // a control-click is a right click
        (mods & kLumModControl) ? OnLumMouseRButtonDownGlobal(mouse) : OnLumMouseLButtonDownGlobal(mouse);
        break;
      case kEventMouseButtonSecondary:
        OnLumMouseRButtonDownGlobal(mouse, gx, gy, mods);
        break;
      case kEventMouseButtonTertiary:
        OnLumMouseMButtonDownGlobal(mouse, gx, gy, mods);
        break;
      default:
        break;
    }
  } else {
    switch (button) {
      case kEventMouseButtonPrimary:
        OnLumMouseLButtonDoubleClickGlobal(mouse, gx, gy, mods);
        break;
      case kEventMouseButtonSecondary:
        OnLumMouseRButtonDoubleClickGlobal(mouse, gx, gy, mods);
        break;
      case kEventMouseButtonTertiary:
        OnLumMouseMButtonDoubleClickGlobal(mouse, gx, gy, mods);
        break;
      default:
        break;
    }
  }
  // A short click can be over before the press handler returns. The tracking loop would then wait
  // for a release that has already happened, so it is delivered here, at the point of the press.
  // The capture is asked for after the press, whose handler may have set it.
  if (!GetCurrentButtonState()) {
    CLumMouseListener* target = mouse->GetCapture() ? mouse->GetCapture() : this;
    target->OnLumMouseLButtonUpGlobal(mouse, gx, gy, mods);
    return noErr;
  }
  return MacMouseProc();
}

// Follows the press until the button comes up, sending moves and the release to the capture or,
// without one, to the editor. It blocks the caller meanwhile but does not call OnIdle itself,
// unlike the loop in mouse. It returns noErr on every path, so the click counts as handled.
OSStatus CLumVstEditor::MacMouseProc() {
  CLumMouse* mouse = CLumMouse::GetInstance();
  if (!mouse || !m_pWindow) return noErr;
  CGrafPtr port = GetWindowPort(m_pWindow);
  for (;;) {
    Point p{};
    UInt32 macMods = 0;
    MouseTrackingResult result = 0;
    // Waits at most 1/60 s. A pass that times out delivers nothing and just brings the mouse
    // object up to date.
    if (TrackMouseLocationWithOptions(port, 0, kEventDurationSecond / 60, &p, &macMods, &result) != noErr)
      return noErr;
    // Looked up in each pass, because the handler called in the previous one may have taken or
    // dropped the capture.
    CLumMouseListener* target = mouse->GetCapture() ? mouse->GetCapture() : this;
    const int mods = CLumMouse::MacConvertKeyModifiers(macMods);
    GrafPtr saved = nullptr;
    GetPort(&saved);
    // The tracked point is in port coordinates and the toolbox conversion works on the current
    // port, so that is switched for the call and put back. The leading :: picks the toolbox
    // function, while GlobalToLocal below is the window's own.
    SetPort(port);
    ::LocalToGlobal(&p);
    SetPort(saved);
    tagLumPoint view{p.h, p.v};
    GlobalToLocal(&view);
    // Refreshed before the handler is called, so that the object and the arguments describe the
    // same position and modifiers.
    mouse->m_pWindow = this;
    mouse->m_iWindowX = view.x;
    mouse->m_iWindowY = view.y;
    mouse->m_iGlobalX = p.h;
    mouse->m_iGlobalY = p.v;
    mouse->m_iModifiers = mods;
    if (result == kMouseTrackingMouseMoved || result == kMouseTrackingMouseDragged) {
      target->OnLumMouseMoveGlobal(mouse, p.h, p.v, mods);
    } else if (result == kMouseTrackingMouseUp) {
      target->OnLumMouseLButtonUpGlobal(mouse, p.h, p.v, mods);
      return noErr;
    }
  }
}
