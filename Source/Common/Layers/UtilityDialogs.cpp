/*
 * Gives the utility dialogs a common frame: a caption label and a Cancel switch whose press ends
 * the dialog, while other presses go on to the tab page.
 */
#include "Source/Common/Layers/UtilityDialogs.h"

#include "Source/Common/Layers/DialogParts.h"

int UtilityDialogFrame::OnCreate() {
  dialogparts::AddLabel(this, 15, 45, 200, GetCaption().c_str());
  dialogparts::AddSwitch(this, "Switch_Blue_Cancel", dialogparts::kCancelX, dialogparts::kSwitchY, kIdCancel);
  return CTabPageLayer::OnCreate();
}

int UtilityDialogFrame::OnDestroy() {
  return CTabPageLayer::OnDestroy();
}

int UtilityDialogFrame::OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) {
  if (control->m_iId == kIdCancel) {
    EndModal();
    // Returning here keeps the press from the base after the dialog has ended.
    return 1;
  }
  return CTabPageLayer::OnLumCtrlMouseLButtonDown(control, x, y, modifiers);
}
