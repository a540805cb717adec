/*
 * Declares the control base and the listener through which an owner hears from it. Input reaches a
 * control through its mouse, key, focus and drag bases, and the empty or zero-returning virtuals
 * let a derived control or a listener override just what it needs. Idle leads to OnIdle and then
 * to Update, which is how a dirty mark turns into drawing. A control must be created, given a
 * layer and shown before that has a visible effect.
 */
#pragma once
// The base of every control: a rectangle in a layer with int, float and pointer values. Controls report
// what the user does to their listener and never store the result themselves; the owner sets it back.
#include "framework/LumDrag.h"
#include "framework/LumUtils.h"
#include "framework/LumKey.h"
#include "framework/LumMouse.h"

class CLumControl;
class CLumDrawContext;
class CLumWindowLayer;
class CLumBmp;

// The owner's side of a control; every operation gets the reporting control first.
class CLumControlListener {
 public:
  virtual ~CLumControlListener() = default;
  virtual void OnLumCtrlFloatValueChanged(CLumControl*, float) {}
  virtual void OnLumCtrlIntValueChanged(CLumControl*, int) {}
  virtual void OnLumCtrlPtrValueChanged(CLumControl*, void*) {}
  // The default returns 0 and leaves the output untouched, so a caller must check the result
  // before using the value.
  virtual int OnLumCtrlDefaultFloatValueRequired(CLumControl*, float*) { return 0; }
  virtual int OnLumCtrlDefaultIntValueRequired(CLumControl*, int*) { return 0; }
  virtual int OnLumCtrlDefaultPtrValueRequired(CLumControl*, void*) { return 0; }
  virtual void OnLumCtrlBeginEdit(CLumControl*) {}
  virtual void OnLumCtrlEndEdit(CLumControl*) {}
  // x, y in control points, modifiers
  virtual int OnLumCtrlMouseLButtonDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseLButtonDoubleClick(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseLButtonUp(CLumControl*, int, int, int) { return 0; }
  // UpdateMouseDownCounter sends this with a point of 0, 0 and no modifiers, and ignores the
  // result, so the position must come from elsewhere.
  virtual int OnLumCtrlMouseLButtonLongDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseMButtonDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseMButtonDoubleClick(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseMButtonUp(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseMButtonLongDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseRButtonDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseRButtonDoubleClick(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseRButtonUp(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseRButtonLongDown(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseMove(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlMouseLostCapture(CLumControl*) { return 0; }
  // x, y, axis, delta, modifiers
  virtual int OnLumCtrlMouseWheelMoved(CLumControl*, int, int, int, int, int) { return 0; }
  // flavor, x, y, modifiers, effect (out)
  virtual int OnLumCtrlDragTrackingEnterControl(CLumControl*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumCtrlDragTrackingInControl(CLumControl*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumCtrlDragTrackingLeaveControl(CLumControl*) { return 0; }
  virtual int OnLumCtrlDragReceive(CLumControl*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumCtrlKeyGetFocus(CLumControl*) { return 0; }
  // Runs before the control's own OnKeySetFocus, when the control is already marked dirty.
  virtual void OnLumCtrlKeySetFocus(CLumControl*) {}
  virtual void OnLumCtrlKeyLostFocus(CLumControl*) {}
  // character, key code, modifiers
  virtual int OnLumCtrlKeyDown(CLumControl*, int, int, int) { return 0; }
  // For this and the other key calls, nonzero means handled and keeps the event from the control's
  // own hook; 0 passes it on.
  virtual int OnLumCtrlKeyRepeat(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlKeyUp(CLumControl*, int, int, int) { return 0; }
  virtual int OnLumCtrlKeyChar(CLumControl*, int) { return 0; }
  virtual int OnLumCtrlEvent(CLumControl*, int, int, void*) { return 0; }
};

// With several listener bases, a pointer to one of them may differ in address from the control
// itself. That is why the code casts to the exact base before comparing with the current focus or
// capture holder.
class CLumControl : public CLumMouseListener,
                    public CLumKeyListener,
                    public CLumKeyFocusListener,
                    public CLumDragListener {
 public:
  CLumControl() = default;
  ~CLumControl() override;
  // The layer and the key and mouse objects are handed pointers to a control, so a copy would
  // carry state that was registered for another object.
  CLumControl(const CLumControl&) = delete;
  CLumControl& operator=(const CLumControl&) = delete;

  // Mouse events in window coordinates, delivered to a capturing control or by the layer.
  using CLumMouseListener::OnLumMouseLButtonDownGlobal;
  using CLumMouseListener::OnLumMouseLButtonDoubleClickGlobal;
  using CLumMouseListener::OnLumMouseLButtonUpGlobal;
  using CLumMouseListener::OnLumMouseMoveGlobal;
  // Overriding a name hides the base's other overloads of it; the using declarations above keep
  // those callable.
  int OnLumMouseLButtonDownGlobal(CLumMouse* m, int x, int y, int mods) override;
  int OnLumMouseLButtonDoubleClickGlobal(CLumMouse* m, int x, int y, int mods) override;
  int OnLumMouseLButtonUpGlobal(CLumMouse* m, int x, int y, int mods) override;
  int OnLumMouseMoveGlobal(CLumMouse* m, int x, int y, int mods) override;

  virtual void Initialize() {}
  // Virtual for explicit calls, but the destructor runs only this class's version.
  virtual void Destroy();
  virtual int Move(int x, int y, bool redraw);
  virtual int Resize(int width, int height, bool redraw);
  virtual void Draw(CLumDrawContext* ctx);
  virtual void DrawFocus(CLumDrawContext* ctx);
  // Update calls this after a visible control is hidden. The base paints nothing, so a derived
  // control that must restore its background overrides it.
  virtual void Erase(CLumDrawContext*) {}
  virtual void Update(bool force, bool flush);
  virtual void Idle(int elapsedMs) { OnIdle(elapsedMs); }
  // Draws only when something is dirty or waits to be erased, so idle passes are cheap. An
  // override that does not call Update stops the automatic redraw.
  virtual void OnIdle(int) { Update(false, false); }
  virtual void SetBackBmp(CLumBmp*, bool) {}
  virtual void Show(bool redraw);
  virtual void Hide(bool redraw);

  void OnLumKeySetFocus(CLumKeyFocus*) override;
  void OnLumKeyLostFocus(CLumKeyFocus*) override;
  int OnLumKeyDown(CLumKeyFocus*, int c, int k, int m) override;
  int OnLumKeyRepeat(CLumKeyFocus*, int c, int k, int m) override;
  int OnLumKeyUp(CLumKeyFocus*, int c, int k, int m) override;
  int OnLumKeyChar(CLumKeyFocus*, int c) override;
  int OnLumKeyIsPointInside(CLumKeyFocus*, int x, int y) override;
  using CLumKeyListener::OnLumKeyDown;
  using CLumKeyListener::OnLumKeyUp;
  using CLumKeyListener::OnLumKeyChar;
  using CLumKeyListener::OnLumKeyLostFocus;

  virtual float GetFloatValue() { return m_fValue; }
  // The base setters store the value as given: they do not clip, and the redraw flag is ignored.
  virtual void SetFloatValue(float v, bool) { m_fValue = v; }
  virtual float GetMinFloatValue() { return m_fMin; }
  virtual void SetMinFloatValue(float v) { m_fMin = v; }
  virtual float GetMaxFloatValue() { return m_fMax; }
  virtual void SetMaxFloatValue(float v) { m_fMax = v; }
  virtual int GetIntValue() { return m_iValue; }
  // Stores without clipping; SetClippedIntValue is the variant that respects the range and marks a
  // change.
  virtual void SetIntValue(int v, bool) { m_iValue = v; }
  virtual int GetMinIntValue() { return m_iMin; }
  virtual void SetMinIntValue(int v, bool) { m_iMin = v; }
  virtual int GetMaxIntValue() { return m_iMax; }
  virtual void SetMaxIntValue(int v, bool) { m_iMax = v; }
  virtual void* GetPtrValue() { return nullptr; }
  virtual void SetPtrValue(void*, bool) {}
  virtual int GetParameter(int, void**) { return 0; }
  virtual void SetParameter(int, int, void*, bool) {}
  // Clearing the pointer makes later drawing, focus and capture requests return early instead of
  // reaching the former layer. An override must keep this step.
  virtual void OnRemoveFromParent(CLumWindowLayer*) { m_pLayer = nullptr; }

  int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }
  int OnLumDragTrackingLeaveWindow(CLumDrag*) override { return 0; }
  int OnLumDragReceive(CLumDrag*, CLumDragFlavor*, int, int, int, int*) override { return 0; }

  virtual void OnShown() {}
  virtual void OnHidden() {}
  // Called after the flag has changed and only on a real transition, through Enable.
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  virtual void OnFocused() {}
  virtual void OnLostFocus() {}
  virtual void OnKeySetFocus() {}
  virtual void OnKeyLostFocus() {}
  // Reached only if there is no listener or it returned 0.
  virtual int OnKeyDown(int, int, int) { return 0; }
  virtual int OnKeyRepeat(int, int, int) { return 0; }
  virtual int OnKeyUp(int, int, int) { return 0; }
  virtual int OnKeyChar(int) { return 0; }

  // Takes a size, not a right and bottom edge: x 10 with width 40 gives a right edge of 50.
  int Create(int x, int y, int width, int height, int id);
  void Enable(bool redraw);
  void Disable(bool redraw);
  void SetFocusMergin(int margin);
  void SetBackColor(unsigned int color, bool redraw);
  // Converts the point in place, so keep a copy if the window position is still needed.
  int GlobalToLocal(tagLumPoint* pt);
  int LocalToGlobal(tagLumPoint* pt);
  int ClipIntValueRange(int v);
  // What a value control's SetIntValue does: clip to the range, store, and redraw (if asked) on a change.
  void SetClippedIntValue(int value, bool redraw);
  float ClipFloatValueRange(float v);

  void SetFocus(int index);
  void ReleaseFocus();
  // The listener may be another than this control, but the focus index and the dirty mark that
  // change are this control's.
  void ReleaseFocus(CLumKeyFocusListener* listener);
  int IsFocused();
  int SetKeyFocus();
  void ReleaseKeyFocus();
  int SetMouseCapture();
  void ReleaseMouseCapture();
  void SetMouseCursorForMouseDown();
  void UpdateLastTime();
  // Each call restarts the timer, so call it once per movement; a second call straight after sees
  // almost no elapsed time and returns 1.
  float GetMouseDeltaRatio();
  float GetMouseDelta(int delta, int modifiers);
  // Only adds to the counter and never clears it, so the counter must be back at 0 before a new
  // press is timed.
  void UpdateMouseDownCounter(int elapsedMs);

  // Look and feel that builders set after creation: focus frame colour (0 draws none), opacity while
  // disabled, the cursor shown on a press (-1 none) and whether a press takes key focus.
  void SetFocusColor(unsigned int colour) { m_uFocusColor = colour; }
  unsigned int GetFocusColor() const { return m_uFocusColor; }
  void SetDisabledAlpha(float alpha) { m_fDisabledAlpha = alpha; }
  float GetDisabledAlpha() const { return m_fDisabledAlpha; }
  void SetMouseDownCursorId(int id) { m_iPressCursorId = id; }
  int GetMouseDownCursorId() const { return m_iPressCursorId; }
  void SetTakeFocusOnPress(bool takes) { m_bTakeFocusOnPress = takes ? 1 : 0; }
  int TakesFocusOnPress() const { return m_bTakeFocusOnPress; }
  int GetFocusMargin() const { return m_iFocusMargin; }

  // Only marks the control; the drawing waits for the next Update, so several changes in between
  // cost one redraw.
  void SetDirty(bool dirty = true) { m_bDirty = dirty ? 1 : 0; }
  int IsDirty() const { return m_bDirty; }
  int IsCreated() const { return m_bCreated; }
  int IsVisible() const { return m_bVisible; }
  int IsEnabled() const { return m_bEnabled; }
  const tagLumRect& GetRect() const { return m_rc; }
  const tagLumRect& GetFocusRect() const { return m_rcFocus; }
  // The right edge is exclusive: left 10 and right 50 make a width of 40, covering pixels 10 to
  // 49.
  int GetWidth() const { return m_rc.right - m_rc.left; }
  int GetHeight() const { return m_rc.bottom - m_rc.top; }
  CLumWindowLayer* GetLayer() const { return m_pLayer; }
  // Stores the pointer only; it does not add the control to the layer's own records.
  void SetLayer(CLumWindowLayer* layer) { m_pLayer = layer; }
  int IsDragInside() const { return m_bDragInside; }
  void SetDragInside(bool inside) { m_bDragInside = inside ? 1 : 0; }
  int GetFocusIndex() const { return m_iFocusIndex; }

  // One value shared by all controls, so a change affects every reader at once.
  static int sm_iGlobalKnobMode;

  // Owners read and write these directly.
  int m_iId = 0;
  int m_iUserValue = 0;
  // Not owned and may be null; the base tests it before each call. The listener must outlive the
  // control or be cleared first.
  CLumControlListener* m_pListener = nullptr;

 protected:
  // Must follow each change of the rectangle or the margin, or the area copied to the window no
  // longer matches the control.
  void SetFocusRectFromMargin();
  // The common end of a derived control's Create: it is created, enabled and known by its id.
  void MarkCreated(int id, int userValue, bool dirty) {
    m_iId = id;
    m_iUserValue = userValue;
    m_bCreated = 1;
    // Set directly, so OnEnabled does not run, and visibility is left as it was.
    m_bEnabled = 1;
    // False leaves an existing dirty mark in place and does not clear it.
    if (dirty) m_bDirty = 1;
  }

  tagLumRect m_rc{};
  // The control grown by the margin on all four sides; a margin of 5 turns 10..50 into 5..55.
  tagLumRect m_rcFocus{};
  // Null until SetLayer and again after removal; the control does not delete it.
  CLumWindowLayer* m_pLayer = nullptr;
  float m_fValue = 0.0f, m_fMin = 0.0f, m_fMax = 1.0f;
  int m_iValue = 0, m_iMin = 0, m_iMax = 1;
  int m_bCreated = 0, m_bVisible = 0, m_bEnabled = 0;
  int m_iFlags = 1;
  int m_bTakeFocusOnPress = 0;
  // Starts set, so the first Update after the control is shown draws it.
  int m_bDirty = 1;
  int m_bNeedsErase = 0;
  int m_iReserved = 0;
  int m_iMouseDownCounter = 0;
  unsigned int m_uBackColor = 0;
  int m_iPressCursorId = -1;
  int m_bDragInside = 0;
  // The top byte is alpha, here 255. DrawFocus treats the whole value 0 as no frame.
  unsigned int m_uFocusColor = 0xFFBDFF00u;
  // -1 means no focus; losing or releasing focus puts it back.
  int m_iFocusIndex = -1;
  float m_fDisabledAlpha = 0.5f;
  // Starts at 0, so without UpdateLastTime at the start of a drag the first ratio can be as low as
  // 0.03125.
  uint32_t m_uLastMouseTime = 0;
  // Zero draws short corner marks inside the control; a positive value draws that many frames
  // around it.
  int m_iFocusMargin = 0;
  int m_bFocusBottomFlush = 0;
};
