#pragma once
// The rename dialog: a new name for the selected drum kit (kind 0) or user arpeggio pattern (kind 2), which
// the instrument then stores. A failed store puts the old name back into the image.
#include <string>

#include "Source/Common/Layers/framework/CTabPageLayer.h"

class RenameBrowser : public CTabPageLayer {
 public:
  enum ControlId { kIdName = 0, kIdOK = 1010, kIdCancel = 1011 };

  RenameBrowser(IRemoteSynth* synth, int kind, const std::string& title);

  int OnCreate() override;
  int OnDestroy() override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;

  void OnOK();
  void OnCancel() { EndModal(); }
  void CreateOKSwitch();
  void CreateCancelSwitch();
  int GetKind() const { return mKind; }

 private:
  Q52230::IGlobalArraySection* Section() const;
  int mKind;
  CLumControl* mOKSwitch = nullptr;
  CLumControl* mCancelSwitch = nullptr;
};
