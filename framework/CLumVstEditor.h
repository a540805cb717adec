#pragma once
// The editor of a VST 2 plug-in as a framework window: it attaches to the host's window in `open`, draws
// into it (or into a view of its own in a compositing window), takes mouse input from the host's `mouse`
// call, from the mouse object's platform listeners and from an idle-time emulation of moves, runs its own
// idle timer (at 60 Hz after input, else only when a tick is requested or half a second has passed), and
// detaches in `close`. The plug-in's editor sets the client rectangle and builds its
// layers in OnCreate.
#include "framework/AudioEffect.h"
#include "framework/LumKey.h"
#include "framework/LumWindow.h"

class CLumVstEditor : public AEffEditor, public CLumWindow, public CLumKeyListener {
 public:
  explicit CLumVstEditor(AudioEffect* effect);
  ~CLumVstEditor() override;

  bool getRect(ERect** rect) override;
  bool open(void* window) override;
  void close() override;
  void idle() override;
  void draw(ERect* rect) override;
  intptr_t mouse(int x, int y) override;
  void top() override;
  void sleep() override;
  bool setKnobMode(int mode) override;

  virtual void update();
  void Update(tagLumRect* rc) override;
  void GetClientRect(tagLumRect* rc) override;
  int OnCreate() override { return 1; }
  virtual void OnIdle() {}
  int IsWindowActive() override;
  int IsMouseOnWindow() override;
  int Resize(int width, int height, bool redraw) override;
  virtual CLumMouse* GetMouse() { return m_pMouse ? m_pMouse : CLumMouse::GetInstance(); }
  virtual void ValueChanged(int, float) {}
  int OnLumMouseMacMouseMove(CLumMouse* mouse, EventRef event) override;
  int OnLumMouseMacMouseWheelMove(CLumMouse* mouse, EventRef event) override;

  void BeginEdit(int index);
  void EndEdit(int index);
  int SendMidiMessage(unsigned char status, unsigned char data1, unsigned char data2);
  void MacMouseMoveEmulate();
  void MacIdle();
  int MacInstallIdleTimer();
  void MacUninstallIdleTimer();
  void MacRememberPortBounds();
  static void MacEventLoopTimerProc(EventLoopTimerRef timer, void* userData);

  // The composited view (a class of its own per window, "LUM%08x").
  int MacRegisterWithToolbox();
  void MacUnregisterWithToolbox();
  static OSStatus MacControlEventHandlerStatic(EventHandlerCallRef call, EventRef event, void* userData);
  OSStatus MacControlEventHandler(EventHandlerCallRef call, EventRef event) override;
  OSStatus OnMacHIViewControlClick(EventRef event);
  OSStatus OnMacHIViewControlDraw(EventRef event);
  OSStatus OnMacHIViewControlHitTest(EventRef event);
  OSStatus OnMacHIViewControlInitialize(EventRef event);
  OSStatus OnMacHIViewControlGetClickActivation(EventRef event);
  // Keys, drags, scrolling and the rest reach the editor through the key focus and the window's drag
  // handlers, so the view leaves these events to the platform.
  OSStatus OnMacHIViewControlTrack(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlContextualMenuClick(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlDragEnter(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlDragWithin(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlDragLeave(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlDragReceive(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewControlGetOptimalBounds(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewRawKeyDown(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewRawKeyRepeat(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewMouseMoved(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewMouseUp(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewMouseWheelMoved(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewScrollableGetInfo(EventRef) { return eventNotHandledErr; }
  OSStatus OnMacHIViewScrollableScrollTo(EventRef) { return eventNotHandledErr; }
  // Runs the press of a view click until the release.
  OSStatus MacMouseProc();

  int IsEditorOpen() const { return m_bOpen; }
  HIViewRef GetView() const { return m_pView; }
  static int sm_iRefCount;

 protected:
  tagLumRect m_rcClient{};
  ERect m_rcHost{};
  CLumMouse* m_pMouse = nullptr;
  int m_bOpen = 0;
  int m_bInFront = 0;
  int m_bPlatformIdle = 1;
  EventLoopTimerRef m_pIdleTimer = nullptr;
  Point m_ptLastEmulated{};
  uint32_t m_uLastClickTime = 0;
  Rect m_rcPortBounds{};
  int m_iIdleOriginX = 0, m_iIdleOriginY = 0;
  int m_bInMouse = 0;
  int m_iLastClickX = -1, m_iLastClickY = -1;
  int m_bWantIdleTimer = 1;
  int m_bCompositingDisabled = 0;

 private:
  void CreateView();
  // The platform side of close: listeners, handlers, timer, view, mouse and key objects, host window.
  void Detach(bool destroyLayers);
  // Fills the mouse object from a platform mouse event over this window; false for other windows.
  bool ReadPlatformMouse(CLumMouse* mouse, EventRef event, Point* where);

  bool m_bAttached = false;       // between open and close
  WindowRef m_pAdopted = nullptr;  // the window made for the host's handle, or the host's own window
};
