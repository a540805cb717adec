#pragma once
// Standard alerts.
#include "compat/toolbox/MacTypes.h"

using AlertType = SInt16;
enum : AlertType { kAlertStopAlert = 0, kAlertNoteAlert = 1, kAlertCautionAlert = 2, kAlertPlainAlert = 3 };
enum : SInt16 { kAlertStdAlertOKButton = 1, kAlertStdAlertCancelButton = 2, kAlertStdAlertOtherButton = 3 };
enum : UInt16 { kWindowDefaultPosition = 0, kWindowAlertPositionParentWindowScreen = 0x700A };
using ModalFilterUPP = void*;

struct AlertStdAlertParamRec {
  Boolean movable;
  Boolean helpButton;
  ModalFilterUPP filterProc;
  ConstStringPtr defaultText;  // null: no such button; kAlertDefault...Text: the platform's own text
  ConstStringPtr cancelText;
  ConstStringPtr otherText;
  SInt16 defaultButton;
  SInt16 cancelButton;
  UInt16 position;
};
inline const ConstStringPtr kAlertDefaultOKText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline const ConstStringPtr kAlertDefaultCancelText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));
inline const ConstStringPtr kAlertDefaultOtherText = reinterpret_cast<ConstStringPtr>(intptr_t(-1));

// Runs the alert modally (timers and posted events keep running); the item number pressed goes to
// outItemHit. `error` is the bold main text, `explanation` the smaller one; both length-prefixed.
OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit);

namespace compat {
// Any thread: a close has begun and nobody is there to answer. Until the matching EndNobodyToAsk, every alert,
// question, file dialog and popup menu up ends with its default (a dialog and a menu as cancelled), and one that
// a stopped command opens ends so at once, never shown: the close waits for no person. Closes may overlap.
void BeginNobodyToAsk();
void EndNobodyToAsk();
bool NobodyToAsk();
}  // namespace compat
