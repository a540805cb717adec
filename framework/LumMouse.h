/*
 * Declares the listener interface and the single mouse object that feeds it. Events reach
 * listeners by two routes: the capture listener gets moves and primary-button releases as screen
 * points, while registered listeners get raw wheel events, plus raw moves when the object was
 * created with `full` false. A listener overrides just the handlers it needs, since the defaults
 * return 0. The mouse object stores plain listener pointers and deletes none, so a listener must
 * give up the capture and unregister before it is destroyed.
 */
#pragma once
// The process-wide mouse object: capture target, parameters of the event being dispatched, cursors, and
// the application-wide handler that keeps a captured drag alive wherever the pointer goes.
#include <vector>

#include "compat/window/WindowToolbox.h"
#include "framework/LumUtils.h"
#include "framework/LumLock.h"

class CLumMouse;
class CLumWindow;

// Modifier bits of every mouse and key event of the framework.
enum : int { kLumModShift = 1, kLumModCommand = 2, kLumModOption = 4, kLumModControl = 8 };

// Receives mouse events; every handler returns nonzero when it consumed the event.
class CLumMouseListener {
 public:
  virtual ~CLumMouseListener() = default;
  virtual int OnLumMouseLButtonDown(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseLButtonDoubleClick(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseLButtonUp(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonDown(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonDoubleClick(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonUp(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonDown(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonDoubleClick(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonUp(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMove(CLumMouse*, int, int, int) { return 0; }
  // Screen-point forms; the one-argument forms read point and modifiers from the mouse object.
  virtual int OnLumMouseLButtonDownGlobal(CLumMouse*, int, int, int) { return 0; }
  // A class that overrides just one of two same-named forms hides the other from calls made
  // through its own type. Calls through CLumMouseListener still find both.
  virtual int OnLumMouseLButtonDownGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseLButtonDoubleClickGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseLButtonDoubleClickGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseLButtonUpGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseLButtonUpGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseRButtonDownGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonDownGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseRButtonDoubleClickGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonDoubleClickGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseRButtonUpGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseRButtonUpGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseMButtonDownGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonDownGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseMButtonDoubleClickGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonDoubleClickGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseMButtonUpGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMButtonUpGlobal(CLumMouse*) { return 0; }
  virtual int OnLumMouseMoveGlobal(CLumMouse*, int, int, int) { return 0; }
  virtual int OnLumMouseMoveGlobal(CLumMouse*) { return 0; }
  // x, y, axis (0 horizontal, 1 vertical), delta, modifiers.
  virtual int OnLumMouseWheelMoved(CLumMouse*, int, int, int, int, int) { return 0; }
  virtual int OnLumMouseWheelMovedGlobal(CLumMouse*, int, int, int, int, int) { return 0; }
  virtual int OnLumMouseWheelMoved(CLumMouse*, int, int, int) { return 0; }
  // Tells a listener that its capture is ending; the result is ignored. When SetCapture causes the
  // call, GetCapture already returns the new holder; when ReleaseCapture does, it still returns
  // this listener.
  virtual int OnLumMouseLostCapture(CLumMouse*) { return 0; }
  virtual int OnLumMouseMacMouseMove(CLumMouse*, EventRef) { return 0; }
  // Receives the platform event itself, which MacReadMouseEvent can decode. Nonzero keeps the
  // remaining registered listeners from being called, but does not mark the event as handled for
  // the platform.
  virtual int OnLumMouseMacMouseWheelMove(CLumMouse*, EventRef) { return 0; }
};

class CLumMouse {
 public:
  static bool Initialize(bool full);
  static bool Uninitialize();
  // Null until Initialize has created the object.
  static CLumMouse* GetInstance() { return sm_pInstance; }
  static int GetCursorCount() { return sm_iCursorCount; }
  static int MacConvertKeyModifiers(UInt32 macModifiers);
  // What a platform mouse event carries (location in screen points, platform modifiers).
  struct MacMouseEvent {
    Point where{};
    UInt32 modifiers = 0;
    // The default 0 differs from kEventMouseButtonPrimary, so an event without a button is not
    // taken for a primary release.
    EventMouseButton button = 0;
    UInt32 clickCount = 0;
  };
  static MacMouseEvent MacReadMouseEvent(EventRef event);

  virtual ~CLumMouse();
  virtual void OnLostCaptureBySystem();
  virtual OSStatus OnMacMouseDown(EventRef event);
  virtual OSStatus OnMacMouseUp(EventRef event);
  virtual OSStatus OnMacMouseMoved(EventRef event);
  virtual OSStatus OnMacMouseDragged(EventRef event);
  virtual OSStatus OnMacMouseWheelMoved(EventRef event);
  virtual OSStatus OnMacMouseMoved2(EventRef event);

  void SetCapture(CLumMouseListener* listener, CLumWindow* window);
  void ReleaseCapture();
  CLumMouseListener* GetCapture() const { return m_pCapture; }

  void GetPoint(tagLumPoint* pt);
  void SetCursorById(int id);
  void SetCursorByIndex(int index);
  int LoadCursor(int id);

  void MacAddEventListener(CLumMouseListener* listener);
  void MacRemoveEventListener(CLumMouseListener* listener);

  // Parameters of the event being dispatched; written by the window's dispatch before a listener runs.
  CLumWindow* m_pWindow = nullptr;
  int m_iGlobalX = 0, m_iGlobalY = 0;
  int m_iWindowX = 0, m_iWindowY = 0;
  int m_iModifiers = 0;

 private:
  // Private, so that outside code has to go through Initialize, which keeps the object and its
  // reference count together.
  explicit CLumMouse(bool full);
  static OSStatus MacEventHandler(EventHandlerCallRef, EventRef event, void* userData);
  std::vector<CLumMouseListener*> SnapshotListeners();

  CLumMouseListener* m_pCapture = nullptr;
  // Has no default here, so the constructor must set it: MacEventHandler reads it to choose the
  // route of an event.
  bool m_bFull;
  EventHandlerUPP m_pHandlerProc = nullptr;
  // Stays null if installing the handler fails, and the destructor then skips the removal.
  EventHandlerRef m_pHandler = nullptr;
  // Guards m_Listeners. It stays held while registered listeners are called, so one that
  // unregisters from its own callback enters it again on the same thread; the lock must allow
  // that.
  CLumCriticalSection m_Lock;
  // Kept in order of registration, which is also the order of calls, so an earlier listener can
  // consume an event before a later one sees it.
  std::vector<CLumMouseListener*> m_Listeners;

  static CLumMouse* sm_pInstance;
  static int sm_iRefCount;
  static int sm_iCursorCount;
};
