#pragma once
// The base of controls that take a typed value: each owns a text engine that edits in place while
// m_bEditing is set, blinks it on idle and leaves editing on Esc or focus loss. What Return means, and how
// editing starts and ends, stays with each control.
#include "framework/CLumEditTextEngine.h"
#include "framework/LumControl.h"

class CLumTypedEntryControl : public CLumControl, public CLumEditTextEngineListener {
 public:
  CLumTypedEntryControl() : m_pEngine(new CLumEditTextEngine(this, 1024)) {}
  ~CLumTypedEntryControl() override { delete m_pEngine; }

  virtual void LeaveEdit() = 0;

  void OnIdle(int elapsedMs) override {
    if (m_bEditing) m_pEngine->Idle(elapsedMs);
    CLumControl::OnIdle(elapsedMs);
  }
  void OnKeyLostFocus() override { LeaveEdit(); }
  int OnKeyRepeat(int c, int key, int modifiers) override { return OnKeyDown(c, key, modifiers); }
  int OnKeyChar(int c) override {
    if (!m_bEditing) return 0;
    m_pEngine->Input(c);
    return 1;
  }
  void OnLumEditTextEngineNeedRedrawn(CLumEditTextEngine*) override { SetDirty(); }
  void OnLumEditTextEngineEsc(CLumEditTextEngine*) override { LeaveEdit(); }

  int IsEditing() const { return m_bEditing; }
  CLumEditTextEngine* GetEngine() const { return m_pEngine; }

 protected:
  CLumEditTextEngine* m_pEngine;
  int m_bEditing = 0;
};
