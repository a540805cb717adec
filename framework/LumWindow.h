/*
 * Declares the window class around two lists of platform events; each entry becomes a virtual hook
 * here and a row in the table that Create subscribes to. An object gains its platform window
 * through Create or SetWindowRef, and the layer, update and timer methods then work on the state
 * kept in the protected members. Subclasses change behaviour through the On... hooks, of which
 * OnCreate, OnDestroy and OnPostDestroy frame the window's life. A redraw is either immediate or
 * queued with AddUpdateRect until FlushUpdateRect is called.
 */
#pragma once
// The framework's top-level surface: a platform window holding a bottom-to-top list of layers. It composes
// the layers' buffers into its port, collects rectangles to redraw, converts points, runs one timer, routes
// every platform window, mouse and key event to a virtual hook, and owns the window's key focus.
#include <memory>
#include <vector>

#include "compat/window/WindowToolbox.h"
#include "framework/LumDrag.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"
#include "framework/LumUtils.h"

class CLumAppBase;
class CLumDrawContext;
class CLumMenuBar;
class CLumWindowLayer;

// Platform events a window handles, with their hooks. The hooks listed in LUM_WINDOW_OWN_EVENTS have a
// behaviour of their own; the others report "not handled" unless a subclass says otherwise.
#define LUM_WINDOW_PLAIN_EVENTS(X)                                                                            \
  X(Update, kEventClassWindow, 1)                                                                             \
  X(Showing, kEventClassWindow, 22) X(Hiding, kEventClassWindow, 23) X(Shown, kEventClassWindow, 24)           \
  X(Hidden, kEventClassWindow, 25) X(ResizeStarted, kEventClassWindow, 28)                                   \
  X(ResizeCompleted, kEventClassWindow, 29) X(DragStarted, kEventClassWindow, 30)                            \
  X(DragCompleted, kEventClassWindow, 31) X(ClickDragRgn, kEventClassWindow, 32)                             \
  X(ClickResizeRgn, kEventClassWindow, 33) X(ClickCollapseRgn, kEventClassWindow, 34)                        \
  X(ClickCloseRgn, kEventClassWindow, 35) X(ClickZoomRgn, kEventClassWindow, 36)                             \
  X(ClickContentRgn, kEventClassWindow, 37) X(ClickProxyIconRgn, kEventClassWindow, 38)                      \
  X(CursorChange, kEventClassWindow, 40) X(Collapsed, kEventClassWindow, 67)                                 \
  X(CollapseAll, kEventClassWindow, 68) X(Expanded, kEventClassWindow, 70) X(ExpandAll, kEventClassWindow, 71) \
  X(Closed, kEventClassWindow, 73) X(CloseAll, kEventClassWindow, 74) X(Zoom, kEventClassWindow, 75)          \
  X(Zoomed, kEventClassWindow, 76) X(ZoomAll, kEventClassWindow, 77)                                         \
  X(ContextualMenuSelect, kEventClassWindow, 78) X(PathSelect, kEventClassWindow, 79)                        \
  X(GetIdealSize, kEventClassWindow, 80) X(Constrain, kEventClassWindow, 83)                                 \
  X(HandleContentClick, kEventClassWindow, 85) X(ProxyBeginDrag, kEventClassWindow, 128)                     \
  X(ProxyEndDrag, kEventClassWindow, 129) X(FocusAcquired, kEventClassWindow, 200)                           \
  X(FocusRelinquish, kEventClassWindow, 201) X(DrawFrame, kEventClassWindow, 1000)                           \
  X(GetRegion, kEventClassWindow, 1002) X(HitTest, kEventClassWindow, 1003) X(Init, kEventClassWindow, 1004)  \
  X(DragHilite, kEventClassWindow, 1006) X(Modified, kEventClassWindow, 1007)                                \
  X(SetupProxyDragImage, kEventClassWindow, 1008) X(StateChanged, kEventClassWindow, 1009)                   \
  X(MeasureTitle, kEventClassWindow, 1010) X(DrawGrowBox, kEventClassWindow, 1011)                           \
  X(GetGrowImageRegion, kEventClassWindow, 1012) X(Paint, kEventClassWindow, 1013)                           \
  X(RawKeyUp, kEventClassKeyboard, 3) X(RawKeyModifiersChanged, kEventClassKeyboard, 4)                      \
  X(HotKeyPressed, kEventClassKeyboard, 5) X(HotKeyReleased, kEventClassKeyboard, 6)

// An event belongs in one of the two lists only, since a name in both would declare its hook
// twice. A new entry is declared and subscribed by the macros, but its OnMac function still has to
// be defined.
#define LUM_WINDOW_OWN_EVENTS(X)                                                                              \
  X(DrawContent, kEventClassWindow, 2) X(Activated, kEventClassWindow, 5) X(Deactivated, kEventClassWindow, 6) \
  X(GetClickActivation, kEventClassWindow, 7) X(BoundsChanging, kEventClassWindow, 26)                       \
  X(BoundsChanged, kEventClassWindow, 27) X(Collapse, kEventClassWindow, 66) X(Expand, kEventClassWindow, 69) \
  X(Close, kEventClassWindow, 72) X(GetMinimumSize, kEventClassWindow, 81)                                   \
  X(GetMaximumSize, kEventClassWindow, 82) X(DrawPart, kEventClassWindow, 1001)                              \
  X(Dispose, kEventClassWindow, 1005) X(MouseDown, kEventClassMouse, 1) X(MouseUp, kEventClassMouse, 2)       \
  X(MouseMoved, kEventClassMouse, 5) X(MouseDragged, kEventClassMouse, 6)                                    \
  X(MouseWheelMoved, kEventClassMouse, 10) X(RawKeyDown, kEventClassKeyboard, 1)                             \
  X(RawKeyRepeat, kEventClassKeyboard, 2)

// The object is known to the platform by its bare address, as user data of the event handler and
// timer and as the window's reference value. It therefore must not move or be copied while a
// window is attached.
class CLumWindow : public CLumMouseListener, public CLumDragListener {
 public:
  CLumWindow();
  ~CLumWindow() override;
  CLumWindow(const CLumWindow&) = delete;
  CLumWindow& operator=(const CLumWindow&) = delete;

  // Mouse dispatch (screen point -> window point -> layers, top down).
  using CLumMouseListener::OnLumMouseLButtonDownGlobal;
  using CLumMouseListener::OnLumMouseRButtonDownGlobal;
  int OnLumMouseLButtonDown(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonDoubleClick(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonUp(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonDown(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonDoubleClick(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonUp(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonDown(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonDoubleClick(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonUp(CLumMouse*, int, int, int) override;
  int OnLumMouseMove(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonDownGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonDoubleClickGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonUpGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonDownGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonDoubleClickGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseRButtonUpGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonDownGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonDoubleClickGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseMButtonUpGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseMoveGlobal(CLumMouse*, int, int, int) override;
  int OnLumMouseLButtonDownGlobal(CLumMouse*) override;
  int OnLumMouseRButtonDownGlobal(CLumMouse*) override;
  using CLumMouseListener::OnLumMouseWheelMoved;
  int OnLumMouseWheelMoved(CLumMouse*, int, int, int, int, int) override;
  int OnLumMouseWheelMovedGlobal(CLumMouse*, int, int, int, int, int) override;

  // Returns 1 on success, and 0 when the object already has a window, the platform makes none, or
  // OnCreate returns 0. The parent is not used here. The menu bar is set only after OnCreate has
  // succeeded, so a failed creation leaves the current one in place.
  virtual int Create(char* title, int x, int y, int width, int height, unsigned int attributes, CLumMenuBar* menuBar,
                     CLumWindow* parent, CLumAppBase* app);
  virtual int Destroy();
  virtual int Show();
  virtual int Hide();
  virtual int Activate();
  virtual int IsWindowActive() { return 0; }
  virtual int IsMouseOnWindow() { return 0; }
  virtual int Collapse();
  virtual int Expand();
  // A null rc means the whole client area. With a view attached the area is only marked as needing
  // display and is drawn later; otherwise the layers are drawn and flushed before the call
  // returns.
  virtual void Update(tagLumRect* rc);
  // Only records the area, with null for the whole client area; nothing is drawn until
  // FlushUpdateRect.
  virtual void AddUpdateRect(const tagLumRect* rc);
  // Method 0 draws one union of all requests, which may include untouched space between them;
  // method 1 handles each listed rectangle by itself.
  virtual void FlushUpdateRect();
  virtual void GetWindowRect(tagLumRect* rc);
  // The content area moved to the origin. Without a window rc is left as it was, so callers should
  // initialise it; GetWidth and GetHeight do, and then report 0.
  virtual void GetClientRect(tagLumRect* rc);
  virtual int Resize(int width, int height, bool redraw);
  // Runs with the window, its title and its event handlers in place, but before the menu bar is
  // set. Returning 0 cancels the creation without OnDestroy being run, so an override must first
  // undo its own work.
  virtual int OnCreate() { return 1; }
  // An override should call this one, which releases the draw context, the layers and the drag
  // handlers.
  virtual void OnDestroy();
  // Deletes the object, which must therefore come from new; a subclass with another lifetime has
  // to override this. Nobody may use the object afterwards.
  virtual void OnPostDestroy();
  virtual void OnUpdate(CLumDrawContext* ctx, tagLumRect* rc);
  virtual void OnUpdateWithoutFlushBuffer(CLumDrawContext*, tagLumRect*) {}
  virtual void OnPostUpdate(CLumDrawContext* ctx, tagLumRect* rc);
  virtual void OnActivated() {}
  virtual void OnDeactivated() {}
  virtual void OnSizeChanging(int*, int*) {}
  virtual void OnSizeChanged(int, int) {}
  virtual void OnMoving(int*, int*) {}
  virtual void OnMoved(int, int) {}
  virtual int OnCollapse() { return 1; }
  virtual int OnExpand() { return 1; }
  virtual int OnClose() { return 1; }
  virtual int OnGetMinSize(int*, int*) { return 0; }
  virtual int OnGetMaxSize(int*, int*) { return 0; }
  // Called from the event loop by MacTimerProc, which ignores the result; returning 0 does not
  // stop the timer.
  virtual int OnTimer() { return 1; }
  int OnLumDragTrackingEnterWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;
  int OnLumDragTrackingInWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;
  int OnLumDragTrackingLeaveWindowGlobal(CLumDrag*) override;
  int OnLumDragReceiveGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;
  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override { return 0; }
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  virtual CLumWindow* FindChildWindow(char* title);
  virtual int OnEnumChildWindow(CLumWindow*) { return 1; }
  virtual int EnumChildWindows() { return 0; }
  // Create calls this before m_pWindow is set, so an override cannot rely on the window.
  virtual unsigned int MacAttrToWindowAttributes(unsigned int attributes);

// Turns an entry such as Close into virtual OSStatus OnMacClose(EventRef). Class and Kind go
// unused here; the table in Create needs them.
#define LUM_DECLARE_HOOK(Name, Class, Kind) virtual OSStatus OnMac##Name(EventRef);
  LUM_WINDOW_PLAIN_EVENTS(LUM_DECLARE_HOOK)
  LUM_WINDOW_OWN_EVENTS(LUM_DECLARE_HOOK)
#undef LUM_DECLARE_HOOK
  virtual OSStatus MacControlEventHandler(EventHandlerCallRef, EventRef) { return eventNotHandledErr; }

  int SetTitle(const char* title);
  // buf must hold 256 bytes; GetTitle(buf, size) never writes more than size bytes.
  int GetTitle(char* buf);
  int GetTitle(char* buf, int size);
  int GetLayerIndex(CLumWindowLayer* layer);
  CLumWindowLayer* GetLayerByIndex(int index);
  int GetLayerCount() const { return m_iLayerCount; }
  // With flush set the area goes to Update at once, otherwise to AddUpdateRect.
  int DrawLayers(tagLumRect* rc, bool flush);
  int DrawLayers(bool flush);
  int ReplaceLayer(CLumWindowLayer* oldLayer, CLumWindowLayer* newLayer, bool redraw);
  int RemoveLayer(CLumWindowLayer* layer, bool redraw);
  void RemoveAllLayers(bool redraw);
  // Puts the layer on top; a null layer or one already listed gives 0. The window keeps only the
  // pointer, so the layer must stay alive until it is removed.
  int AddLayer(CLumWindowLayer* layer, bool redraw);
  // Order 0 moves the layer to the top and 1 to the bottom. Any other value moves nothing, yet
  // still raises the generation and redraws if asked.
  int OrderLayer(CLumWindowLayer* layer, int order, bool redraw);
  // Counts every change to the list of layers and to a layer's visibility: a list of the shown layers
  // made under another count may be out of date.
  uint32_t GetLayersGeneration() const { return m_uLayersGeneration; }
  // The count wraps round to 0 after its largest value, so compare two counts for equality, not
  // for order.
  void LayersChanged() { ++m_uLayersGeneration; }
  // 0 collects one union, 1 a list; other values are ignored and leave the method unchanged.
  void SetUpdateMethod(int method);
  int GetWidth();
  int GetHeight();
  int IsModified();
  void SetModified(bool modified);
  // A running timer keeps its old period and the call still returns 1; to change the period, call
  // KillTimer first.
  int SetTimer(int periodMs);
  void KillTimer();
  int ScreenToClient(tagLumPoint*) { return 0; }
  int ClientToScreen(tagLumPoint*) { return 0; }
  int GlobalToLocal(tagLumPoint* pt);
  int LocalToGlobal(tagLumPoint* pt);
  void SetFocus(CLumKeyFocusListener* listener);
  // A null listener releases whoever holds the focus. Any other releases only its own, so a
  // listener that lets go late cannot take the focus from its successor.
  void ReleaseFocus(CLumKeyFocusListener* listener);
  int IsFocused(CLumKeyFocusListener* listener);
  int SetMouseEventParams(CLumMouse* mouse, int x, int y, int modifiers);

  int MacInstallDragEventHandler();
  void MacUninstallDragEventHandler();
  OSErr OnMacDragTracking(DragTrackingMessage message, WindowRef window, DragRef drag);
  OSErr OnMacDragReceive(WindowRef window, DragRef drag);
  int MacSetupDragFlavor(CLumDragFlavor* flavor, std::vector<void*>* buffers, DragRef drag);
  static int MacDragModifiersToKeyModifiers(short modifiers);
  static int MacDragEffectToDragCursor(int effect);
  OSStatus OnMacWindowEvent(EventHandlerCallRef call, EventRef event);

  WindowRef GetWindowRef() const { return m_pWindow; }
  // Attaches a window that somebody else created (a host's window); no event handler is installed.
  void SetWindowRef(WindowRef window) { m_pWindow = window; }
  CLumKeyFocus* GetKeyFocus() const { return m_pKeyFocus; }
  int IsClickArmed() const { return m_bClickArmed; }
  int GetUpdateMethod() const { return m_iUpdateMethod; }
  const tagLumRect& GetPendingUnion() const { return m_rcPending; }
  const std::vector<tagLumRect>& GetPendingList() const { return m_PendingList; }
  int GetDragEffect() const { return m_iDragEffect; }

 protected:
  CLumAppBase* m_pApp = nullptr;
  WindowRef m_pWindow = nullptr;
  CLumMenuBar* m_pMenuBar = nullptr;
  // Index 0 is the bottom layer and is drawn first. The array is owned by the window, and is null
  // when the list is empty.
  CLumWindowLayer** m_ppLayers = nullptr;
  int m_iLayerCount = 0;
  uint32_t m_uLayersGeneration = 0;
  // Used by method 0; a width of 0 means that nothing is pending.
  tagLumRect m_rcPending{};
  std::vector<tagLumRect> m_PendingList;
  int m_iUpdateMethod = 0;
  // Owned, and present from construction to destruction, so the focus methods use it without a
  // null test.
  CLumKeyFocus* m_pKeyFocus = nullptr;
  int m_bClickArmed = 0;
  ControlRef m_pRootControl = nullptr;
  EventLoopTimerRef m_pTimer = nullptr;
  // Made at the first SetTimer and kept through KillTimer for reuse; the destructor disposes of
  // it.
  EventLoopTimerUPP m_pTimerProc = nullptr;
  EventHandlerRef m_pEventHandler = nullptr;
  EventHandlerUPP m_pEventHandlerProc = nullptr;
  int m_iDragEffect = 0;
  DragTrackingHandlerUPP m_pDragTrackingProc = nullptr;
  DragReceiveHandlerUPP m_pDragReceiveProc = nullptr;
  // Chooses how points are converted: through the view when set, through the window's port when
  // not.
  int m_bComposited = 0;
  int m_iToolboxDefKind = 0;
  void* m_pToolboxClass = nullptr;
  // When set, Update invalidates this view instead of drawing into the port.
  HIViewRef m_pView = nullptr;
  CGContextRef m_pDrawContext = nullptr;

 private:
  // The draw context on the window's port, kept from one update to the next (making one sets up a buffer
  // the size of the window) and made again when the port or its size changed.
  CLumDrawContext* PortContext();
  // CLumDrawContext is incomplete here, so the constructor and destructor have to be defined where
  // its full type is known, as in LumWindow.cpp.
  std::unique_ptr<CLumDrawContext> m_pPortContext;
  // Not owned: together with m_rcContextPort it only records what the kept context was made for.
  CGrafPtr m_pContextPort = nullptr;
  Rect m_rcContextPort{};

  using WindowHandler = int (CLumWindow::*)(CLumMouse*, int, int, int);
  using LayerHandler = int (CLumWindowLayer::*)(CLumMouse*, int, int, int);
  int ToLayers(CLumMouse* m, int x, int y, int mods, LayerHandler pre);
  int GlobalToWindow(CLumMouse* m, int x, int y, int mods, WindowHandler local);
  // Static because the platform calls a plain function; userData is the object that Create passed
  // when installing the handler.
  static OSStatus MacWindowEventHandler(EventHandlerCallRef call, EventRef event, void* userData);
  static void MacTimerProc(EventLoopTimerRef, void* userData);
  static OSErr MacDragTrackingProc(DragTrackingMessage message, WindowRef window, void* userData, DragRef drag);
  static OSErr MacDragReceiveProc(WindowRef window, void* userData, DragRef drag);
  OSStatus MacDragEvent(int kind, DragRef drag);
};
