/*
 * Separates the receivers of keys from the objects that deliver them. A receiver derives from one
 * of two listener classes and passes itself to SetFocus of the matching object. That object keeps
 * a bare pointer, so a listener has to be released from the focus before it is destroyed.
 * CLumKeyFocus also owns an edit control, an event handler and a timer, which its destructor gives
 * back.
 */
#pragma once
// The two keyboard paths: CLumKey, one process-wide target for translated keys, and CLumKeyFocus, one
// per window, which holds the platform's keyboard focus through a hidden edit control.
#include <vector>

#include "compat/window/WindowToolbox.h"
#include "framework/LumLock.h"

class CLumKey;
class CLumKeyFocus;

// The results of the key callbacks and of OnLumKeyLostFocus go back to the caller of the matching
// CLumKey method, which also gets 0 when no listener is set.
class CLumKeyListener {
 public:
  virtual ~CLumKeyListener() = default;
  virtual int OnLumKeyDown(CLumKey*, int, int) { return 0; }
  virtual int OnLumKeyUp(CLumKey*, int, int) { return 0; }
  virtual int OnLumKeyChar(CLumKey*, int, int) { return 0; }
  virtual int OnLumKeyGetFocus(CLumKey*) { return 0; }
  virtual int OnLumKeyLostFocus(CLumKey*) { return 0; }
};

class CLumKey {
 public:
  static bool Initialize();
  static bool Uninitialize();
  static CLumKey* GetInstance() { return sm_pInstance; }

  virtual ~CLumKey() = default;
  virtual int OnKeyDown(int code, int value);
  virtual int OnKeyUp(int code, int value);
  virtual int OnKeyChar(int code, int value);
  virtual int OnKeyLostFocus();

  void SetFocus(CLumKeyListener* listener, HIViewRef view);
  void ReleaseFocus();
  CLumKeyListener* GetFocus() const { return m_pListener; }

 private:
  CLumKey() = default;
  CLumKeyListener* m_pListener = nullptr;
  HIViewRef m_pView = nullptr;

  static CLumKey* sm_pInstance;
  static int sm_iRefCount;
};

class CLumKeyFocusListener {
 public:
  virtual ~CLumKeyFocusListener() = default;
  virtual void OnLumKeySetFocus(CLumKeyFocus*) {}
  virtual void OnLumKeyLostFocus(CLumKeyFocus*) {}
  // character, key code, modifiers
  virtual int OnLumKeyDown(CLumKeyFocus*, int, int, int) { return 0; }
  // Unless overridden, a held key looks to the listener like a series of presses.
  virtual int OnLumKeyRepeat(CLumKeyFocus* f, int c, int k, int m) { return OnLumKeyDown(f, c, k, m); }
  virtual int OnLumKeyUp(CLumKeyFocus*, int, int, int) { return 0; }
  virtual int OnLumKeyChar(CLumKeyFocus*, int) { return 0; }
  // x, y in global coordinates
  virtual int OnLumKeyIsPointInside(CLumKeyFocus*, int, int) { return 0; }
};

class CLumKeyFocus {
 public:
  CLumKeyFocus();
  virtual ~CLumKeyFocus();
  // The timer and the event handler hold this object's address as their user data, so a copy could
  // not take them over.
  CLumKeyFocus(const CLumKeyFocus&) = delete;
  CLumKeyFocus& operator=(const CLumKeyFocus&) = delete;

  int SetFocus(CLumKeyFocusListener* listener, WindowRef window);
  void ReleaseFocus();
  void SetSystemKeyFocus();
  // Makes the hidden control without setting a listener or taking the focus; returns 0 if one is
  // already in place.
  int CreateSystemEditText(WindowRef window) { return MacCreateEditText(window); }
  void DestroySystemEditText() { MacDestroyEditText(); }

  CLumKeyFocusListener* GetListener() const { return m_pListener; }
  int IsFocused() const { return m_bFocused; }
  ControlRef GetEditControl() const { return m_pEditText; }

  void MacAddControlShouldBeDeleted(ControlRef control);
  void MacDeleteControl();

  static int MacConvertKeyCode(UInt32 macKeyCode);
  static int MacConvertCharCode(char macChar);
  static int MacConvertKeyModifiers(UInt32 macModifiers);

 private:
  int MacCreateEditText(WindowRef window);
  void MacDestroyEditText();
  OSStatus MacHandleEvent(EventRef event);
  static OSStatus MacEventHandler(EventHandlerCallRef, EventRef event, void* userData);
  static void MacTimerProc(EventLoopTimerRef, void* userData);

  CLumKeyFocusListener* m_pListener = nullptr;
  // Follows the edit control's focus events, and is cleared when the control is taken down.
  int m_bFocused = 0;
  EventHandlerUPP m_pHandlerProc = nullptr;
  EventHandlerRef m_pHandler = nullptr;
  ControlRef m_pEditText = nullptr;
  // Controls out of use but not yet disposed of. Touch the list only with m_Lock held, as
  // MacAddControlShouldBeDeleted and MacDeleteControl do.
  std::vector<ControlRef> m_ToDelete;
  EventLoopTimerRef m_pTimer = nullptr;
  EventLoopTimerUPP m_pTimerProc = nullptr;
  CLumCriticalSection m_Lock;
};
