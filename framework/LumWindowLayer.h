#pragma once
// A rectangle of a window with its own offscreen buffer and an ordered list of controls; the unit that
// pages, panels and dialogs derive from. Mouse, key-focus and drag input reach its controls through it.
// A layer may hold its buffer only while shown: a window with many pages then pays for the few in front.
#include <unordered_map>
#include <vector>

#include "framework/LumDrag.h"
#include "framework/LumUtils.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"

class CLumControl;
class CLumDrawContext;
class CLumOffscreenContext;
class CLumWindow;

class CLumWindowLayer : public CLumMouseListener,
                        public CLumKeyListener,
                        public CLumDragListener,
                        public CLumKeyFocusListener {
 public:
  CLumWindowLayer() = default;
  ~CLumWindowLayer() override;
  CLumWindowLayer(const CLumWindowLayer&) = delete;
  CLumWindowLayer& operator=(const CLumWindowLayer&) = delete;

  using CLumMouseListener::OnLumMouseLButtonDownGlobal;
  using CLumMouseListener::OnLumMouseLButtonDoubleClickGlobal;
  using CLumMouseListener::OnLumMouseLButtonUpGlobal;
  using CLumMouseListener::OnLumMouseRButtonDownGlobal;
  using CLumMouseListener::OnLumMouseRButtonDoubleClickGlobal;
  using CLumMouseListener::OnLumMouseRButtonUpGlobal;
  using CLumMouseListener::OnLumMouseMButtonDownGlobal;
  using CLumMouseListener::OnLumMouseMButtonDoubleClickGlobal;
  using CLumMouseListener::OnLumMouseMButtonUpGlobal;
  using CLumMouseListener::OnLumMouseMoveGlobal;
  using CLumMouseListener::OnLumMouseWheelMoved;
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
  int OnLumMouseWheelMovedGlobal(CLumMouse*, int, int, int, int, int) override;
  int OnLumDragTrackingEnterWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;
  int OnLumDragTrackingInWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;
  int OnLumDragTrackingLeaveWindowGlobal(CLumDrag*) override;
  int OnLumDragReceiveGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override;

  virtual int Create(int x, int y, int width, int height, CLumWindow* window);
  virtual int Destroy();
  virtual int Resize(int width, int height, bool redraw);
  virtual int Move(int x, int y, bool redraw);
  virtual int Show(bool redraw);
  virtual int Hide(bool redraw);
  virtual int AddControl(CLumControl* control, bool draw);
  virtual int RemoveControl(CLumControl* control, bool redraw);
  virtual void RemoveAllControls();
  virtual void Update(const tagLumRect* rc);
  virtual void Update();
  virtual int OnCreate() { return 1; }
  virtual int OnDestroy() { return 1; }
  virtual void OnRemoveFromParent(CLumWindow* window);
  virtual void OnSizeChanging(int*, int*) {}
  virtual void OnSizeChanged(int, int) {}
  virtual void OnMoving(int*, int*) {}
  virtual void OnMoved(int, int) {}
  // Layer points: mouse object, x, y, modifiers.
  virtual int PreMouseLButtonDown(CLumMouse*, int, int, int);
  virtual int PreMouseLButtonDoubleClick(CLumMouse*, int, int, int);
  virtual int PreMouseLButtonUp(CLumMouse*, int, int, int);
  virtual int PreMouseRButtonDown(CLumMouse*, int, int, int);
  virtual int PreMouseRButtonDoubleClick(CLumMouse*, int, int, int);
  virtual int PreMouseRButtonUp(CLumMouse*, int, int, int);
  virtual int PreMouseMButtonDown(CLumMouse*, int, int, int);
  virtual int PreMouseMButtonDoubleClick(CLumMouse*, int, int, int);
  virtual int PreMouseMButtonUp(CLumMouse*, int, int, int);
  virtual int PreMouseMove(CLumMouse*, int, int, int);
  virtual int PreMouseWheelMoved(CLumMouse*, int, int, int, int, int);
  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override { return 0; }
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }

  void SetControlsDirty(bool dirty);
  CLumControl* FindControlByPosition(int x, int y, bool visibleOnly);
  void CopyToWindow(bool flush);
  void CopyToWindow(const tagLumRect* rc, bool flush);
  void CopyToWindow(int x, int y, int width, int height, bool flush);
  int GlobalToLocal(tagLumPoint* pt);
  int LocalToGlobal(tagLumPoint* pt);
  int GetWidth() const;
  int GetHeight() const;
  int SetParentWindow(CLumWindow* window);
  CLumWindow* GetParentWindow() const { return m_pWindow; }
  int GetIndex() const;
  void SetFocus(CLumKeyFocusListener* listener);
  void ReleaseFocus(CLumKeyFocusListener* listener);
  int IsFocused(CLumKeyFocusListener* listener);
  int SetKeyFocus() { return 0; }
  void ReleaseKeyFocus() {}

  int IsCreated() const { return m_bCreated; }
  // Before Create: OnCreate waits for the layer's first Show (or EnsureBuilt), so the pages of a window that
  // are never seen cost nothing but their object. Destroying a layer never built skips OnDestroy.
  void BuildAtFirstShow() { m_bBuildPending = 1; }
  // Runs a waiting OnCreate; what reaches into a hidden page's controls calls it first. OnCreate's result,
  // 1 when there was nothing to build.
  int EnsureBuilt();
  int IsBuilt() const { return m_bCreated && !m_bBuildPending; }
  int IsVisible() const { return m_bVisible; }
  const tagLumRect& GetRect() const { return m_rc; }
  // Null while a layer that holds its buffer only while shown is hidden.
  CLumOffscreenContext* GetOffscreen() const { return m_pOffscreen; }
  // Buffers made by layers of this process so far: what showing the pages has cost in drawing.
  static long SurfacesMade();
  CLumDrawContext* GetDrawContext() const;
  const std::vector<CLumControl*>& GetControls() const { return m_Controls; }
  // Whether the control is among GetControls(), without a search of the list.
  bool HoldsControl(const CLumControl* control) const { return m_controlCounts.count(control) != 0; }
  float m_fOpacity = 1.0f;

 protected:
  // Before Create: the buffer is made by Show and released by Hide. A hidden layer skips its controls'
  // updates and draws whole into each fresh buffer (OnSurfaceMade).
  void HoldSurfaceOnlyWhileShown() { m_bSurfaceWhileShown = 1; }
  // Show has made a fresh, cleared buffer; the layer draws itself into it before the window shows it.
  virtual void OnSurfaceMade() {}

 private:
  bool MakeSurface(int width, int height);

  using PreHandler = int (CLumWindowLayer::*)(CLumMouse*, int, int, int);
  using ControlHandler = int (CLumMouseListener::*)(CLumMouse*, int, int, int);
  int GlobalToLayer(CLumMouse* m, int x, int y, int mods, PreHandler pre);
  int ToControls(CLumMouse* m, int x, int y, int mods, ControlHandler own);

  int m_bCreated = 0;
  tagLumRect m_rc{};
  CLumWindow* m_pWindow = nullptr;
  CLumOffscreenContext* m_pOffscreen = nullptr;
  int m_bVisible = 0;
  int m_bSurfaceWhileShown = 0;
  int m_bBuildPending = 0;
  std::vector<CLumControl*> m_Controls;
  // How often each control stands in m_Controls (a control without an id may be added twice).
  std::unordered_map<const CLumControl*, int> m_controlCounts;
  void Counted(const CLumControl* control, int delta);
};
