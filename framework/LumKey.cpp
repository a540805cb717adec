/*
 * Delivers keys to one listener at a time by two separate routes. CLumKey is fed from outside: its
 * OnKey methods forward what they are given to the listener set by SetFocus. CLumKeyFocus fetches
 * keys itself: it puts a hidden edit control into the window, installs an event handler on it, and
 * converts the platform's codes before it calls its listener. SetFocus builds that control and
 * ReleaseFocus takes it down, but the control is disposed of later, from a timer. The list of
 * waiting controls is guarded by a lock.
 */
#include "framework/LumKey.h"

#include "compat/CoreFoundation.h"
#include "framework/LumInstance.h"
#include "framework/LumMouse.h"

CLumKey* CLumKey::sm_pInstance = nullptr;
int CLumKey::sm_iRefCount = 0;

bool CLumKey::Initialize() {
  return LumAcquireInstance(sm_pInstance, sm_iRefCount, [] { return new CLumKey(); });
}

bool CLumKey::Uninitialize() { return LumReleaseInstance(sm_pInstance, sm_iRefCount); }

int CLumKey::OnKeyDown(int code, int value) {
  return m_pListener ? m_pListener->OnLumKeyDown(this, code, value) : 0;
}
int CLumKey::OnKeyUp(int code, int value) { return m_pListener ? m_pListener->OnLumKeyUp(this, code, value) : 0; }
int CLumKey::OnKeyChar(int code, int value) {
  return m_pListener ? m_pListener->OnLumKeyChar(this, code, value) : 0;
}

// The listener is told first and dropped afterwards, so GetFocus still returns it inside its
// handler.
int CLumKey::OnKeyLostFocus() {
  CLumKeyListener* l = m_pListener;
  int r = l ? l->OnLumKeyLostFocus(this) : 0;
  m_pListener = nullptr;
  m_pView = nullptr;
  return r;
}

// The previous listener is not told that it lost the focus. Passing the present listener again
// does nothing, even with another view.
void CLumKey::SetFocus(CLumKeyListener* listener, HIViewRef view) {
  if (listener == m_pListener) return;
  m_pListener = listener;
  m_pView = view;
  if (view) {
    WindowRef window = GetControlOwner(view);
    if (window) SetUserFocusWindow(window);
    SetKeyboardFocus(window, view, kControlFocusNextPart);
  }
  // Called last, when the keyboard focus has been requested and GetFocus already returns the new
  // listener.
  if (listener) listener->OnLumKeyGetFocus(this);
}

// Drops the listener silently, unlike OnKeyLostFocus.
void CLumKey::ReleaseFocus() {
  m_pListener = nullptr;
  m_pView = nullptr;
}

// ---------------------------------------------------------------------------------------------------------

namespace {
constexpr double kDisposalPeriod = 1.0;  // seconds
// Places the edit control outside the window's visible area: it reaches from -500 to -490 in both
// directions.
constexpr short kEditLeft = -500, kEditTop = -500, kEditSize = 10;
}  // namespace

// The timer is armed by a control put on the waiting list, not left repeating: with nothing waiting it would
// wake the loop every second for nothing.
CLumKeyFocus::CLumKeyFocus() {
  m_pTimerProc = NewEventLoopTimerUPP(&CLumKeyFocus::MacTimerProc);
  // The first fire time never comes, and the interval of 0 makes the timer fire once for each time
  // it is armed.
  InstallEventLoopTimer(GetCurrentEventLoop(), kEventDurationForever, 0, m_pTimerProc, this, &m_pTimer);
}

CLumKeyFocus::~CLumKeyFocus() {
  {
    // The timer goes first, so it cannot call into an object that is being destroyed. With
    // m_pTimer null, MacAddControlShouldBeDeleted no longer tries to arm it.
    CLumAutoLock lock(m_Lock);
    if (m_pTimer) RemoveEventLoopTimer(m_pTimer);
    m_pTimer = nullptr;
  }
  if (m_pEditText) {
    // The window is going away with this object; nobody is told about the focus any more.
    m_pListener = nullptr;
    MacDestroyEditText();
  }
  // No tick will come any more, so the controls still waiting, including one just added by
  // MacDestroyEditText, are disposed of here.
  MacDeleteControl();
  if (m_pTimerProc) DisposeEventLoopTimerUPP(m_pTimerProc);
}

void CLumKeyFocus::MacTimerProc(EventLoopTimerRef, void* userData) {
  static_cast<CLumKeyFocus*>(userData)->MacDeleteControl();
}

int CLumKeyFocus::SetFocus(CLumKeyFocusListener* listener, WindowRef window) {
  if (!listener || !window) return 0;
  // The present listener keeps its edit control and merely gets the platform focus back; the
  // window argument plays no part in this case.
  if (listener == m_pListener) {
    SetSystemKeyFocus();
    return 1;
  }
  // Done while the old listener is still set: if the focused control is our edit control,
  // MacHandleEvent can report the loss to it. After that the old control is torn down with no
  // listener to tell.
  ControlRef current = nullptr;
  if (GetKeyboardFocus(window, &current) == noErr && current)
    SetKeyboardFocus(window, current, kControlFocusNoPart);
  m_pListener = nullptr;
  if (m_pEditText) MacDestroyEditText();
  // Must be set before SetSystemKeyFocus, because the focus event that call causes is what leads
  // to OnLumKeySetFocus.
  m_pListener = listener;
  int ok = MacCreateEditText(window);
  if (ok) SetSystemKeyFocus();
  return ok;
}

void CLumKeyFocus::ReleaseFocus() {
  if (!m_pListener) return;
  // Cleared before the listener hears of it, so a listener that releases the focus again from its
  // handler finds nothing to release instead of being told twice (or forever).
  CLumKeyFocusListener* l = m_pListener;
  m_pListener = nullptr;
  l->OnLumKeyLostFocus(this);
  MacDestroyEditText();
}

void CLumKeyFocus::SetSystemKeyFocus() {
  if (!m_pEditText) return;
  WindowRef window = GetControlOwner(m_pEditText);
  if (!window || SetUserFocusWindow(window) != noErr) return;
  ControlRef current = nullptr;
  GetKeyboardFocus(window, &current);
  // A control that already has the focus is left alone, so the listener gets no second notice.
  if (current == m_pEditText) return;
  if (SetKeyboardFocus(window, m_pEditText, kControlFocusNextPart) == noErr) m_bFocused = 1;
}

int CLumKeyFocus::MacCreateEditText(WindowRef window) {
  // Refuses while a handler is installed; the earlier control has to go through MacDestroyEditText
  // first.
  if (m_pHandlerProc || m_pHandler || !window) return 0;
  Rect r{kEditTop, kEditLeft, kEditTop + kEditSize, kEditLeft + kEditSize};
  CFStringRef text = CFStringCreateWithCString(nullptr, "ControlForKeyEvents", kCFStringEncodingMacRoman);
  OSStatus err = CreateEditTextControl(window, &r, text, false, false, nullptr, &m_pEditText);
  if (text) CFRelease(text);
  if (err != noErr || !m_pEditText) {
    m_pEditText = nullptr;
    return 0;
  }
  EnableControl(m_pEditText);
  HideControl(m_pEditText);
  // The count of 4 passed to InstallEventHandler must follow the length of this list.
  static const EventTypeSpec kEvents[] = {{kEventClassControl, kEventControlSetFocusPart},
                                          {kEventClassKeyboard, kEventRawKeyDown},
                                          {kEventClassKeyboard, kEventRawKeyRepeat},
                                          {kEventClassKeyboard, kEventRawKeyUp}};
  m_pHandlerProc = NewEventHandlerUPP(&CLumKeyFocus::MacEventHandler);
  if (!m_pHandlerProc ||
      InstallEventHandler(GetControlEventTarget(m_pEditText), m_pHandlerProc, 4, kEvents, this, &m_pHandler) !=
          noErr) {
    // Takes down whatever was made so far, leaving the members null so that a later attempt is not
    // refused.
    MacDestroyEditText();
    return 0;
  }
  return 1;
}

void CLumKeyFocus::MacDestroyEditText() {
  // The focus is given up while the handler is still installed, so a listener that is still set
  // hears of the loss. ReleaseFocus has cleared and told its listener by now, so it is not told
  // twice.
  if (m_pEditText) SetKeyboardFocus(GetControlOwner(m_pEditText), m_pEditText, kControlFocusNoPart);
  if (m_pHandler) RemoveEventHandler(m_pHandler);
  m_pHandler = nullptr;
  if (m_pHandlerProc) DisposeEventHandlerUPP(m_pHandlerProc);
  m_pHandlerProc = nullptr;
  if (m_pEditText) {
    // The platform may still be delivering an event to it: dispose of it at the next timer tick.
    MacAddControlShouldBeDeleted(m_pEditText);
    m_pEditText = nullptr;
  }
  m_bFocused = 0;
}

void CLumKeyFocus::MacAddControlShouldBeDeleted(ControlRef control) {
  CLumAutoLock lock(m_Lock);
  // Only the first waiting control arms the timer. One added 0.4 seconds later shares that tick
  // and waits 0.6 seconds.
  if (m_ToDelete.empty() && m_pTimer) SetEventLoopTimerNextFireTime(m_pTimer, kDisposalPeriod * kEventDurationSecond);
  m_ToDelete.push_back(control);
}

void CLumKeyFocus::MacDeleteControl() {
  CLumAutoLock lock(m_Lock);
  for (ControlRef c : m_ToDelete) DisposeControl(c);
  m_ToDelete.clear();
}

// Eight platform key codes have a counterpart, for instance 123 becomes 37. All others give 0, and
// a listener has to go by the character instead.
int CLumKeyFocus::MacConvertKeyCode(UInt32 code) {
  switch (code) {
    case 51: return 8;
    case 53: return 27;
    case 76: return 13;
    case 117: return 46;
    case 123: return 37;
    case 124: return 39;
    case 125: return 40;
    case 126: return 38;
    default: return 0;
  }
}

// Bytes from 128 up become negative, 0x80 giving -128, so they fail the 32 to 126 test in
// MacHandleEvent and never reach OnLumKeyChar. Character 3 is reported as 13.
int CLumKeyFocus::MacConvertCharCode(char c) {
  int v = static_cast<signed char>(c);
  return v == 3 ? 13 : v;
}

int CLumKeyFocus::MacConvertKeyModifiers(UInt32 mac) { return CLumMouse::MacConvertKeyModifiers(mac); }

OSStatus CLumKeyFocus::MacEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  return static_cast<CLumKeyFocus*>(userData)->MacHandleEvent(event);
}

OSStatus CLumKeyFocus::MacHandleEvent(EventRef event) {
  UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassControl && kind == kEventControlSetFocusPart) {
    ControlPartCode part = 0;
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof(part), nullptr, &part);
    if (part == kControlFocusNextPart) {
      m_bFocused = 1;
      if (m_pListener) m_pListener->OnLumKeySetFocus(this);
    } else if (part == kControlFocusNoPart) {
      m_bFocused = 0;
      if (m_pListener) m_pListener->OnLumKeyLostFocus(this);
    }
    // Focus events count as handled for any part, with or without a listener.
    return noErr;
  }
  if (cls != kEventClassKeyboard || !m_pListener) return eventNotHandledErr;
  // A parameter that cannot be read keeps its 0, and the listener is still called.
  char ch = 0;
  UInt32 code = 0, mods = 0;
  GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, sizeof(ch), nullptr, &ch);
  GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof(code), nullptr, &code);
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof(mods), nullptr, &mods);
  int c = MacConvertCharCode(ch), k = MacConvertKeyCode(code), m = MacConvertKeyModifiers(mods);
  int r = 0;
  switch (kind) {
    case kEventRawKeyDown:
      r = m_pListener->OnLumKeyDown(this, c, k, m);
      break;
    case kEventRawKeyRepeat:
      r = m_pListener->OnLumKeyRepeat(this, c, k, m);
      break;
    case kEventRawKeyUp:
      // A key release returns at once, so it never produces a character; down and repeat go on to
      // the character call below.
      return HandledStatus(m_pListener->OnLumKeyUp(this, c, k, m));
    default:
      return eventNotHandledErr;
  }
  // The listener may have given the focus away during the key call.
  if (c >= 32 && c <= 126 && m_pListener && m_pListener->OnLumKeyChar(this, c)) r = 1;
  return HandledStatus(r);
}
