#include "framework/LumMessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "compat/toolbox/Dialogs.h"
#include "framework/LumUtils.h"

int LumMessageBoxForWindow(const char* message, const char* caption, CLumWindow*, int style, int icon) {
  Str255 text, title;
  LumMacC2PStringCopy(text, message ? message : "");
  LumMacC2PStringCopy(title, caption ? caption : "");

  static const unsigned char kYes[] = "\003Yes";
  static const unsigned char kNo[] = "\002No";
  AlertStdAlertParamRec param{};
  param.movable = true;
  param.helpButton = false;
  param.filterProc = nullptr;
  param.defaultButton = kAlertStdAlertOKButton;
  param.cancelButton = kAlertStdAlertCancelButton;
  param.position = kWindowDefaultPosition;
  AlertType kind = kAlertNoteAlert;
  switch (style) {
    case 0:
      param.defaultText = kAlertDefaultOKText;
      break;
    case 1:
      param.defaultText = kAlertDefaultOKText;
      param.cancelText = kAlertDefaultCancelText;
      break;
    case 2:
      param.defaultText = kYes;
      param.cancelText = kNo;
      break;
    default:
      param.defaultText = kAlertDefaultOKText;
      param.cancelText = kAlertDefaultCancelText;
      param.otherText = kAlertDefaultOtherText;
      kind = kAlertPlainAlert;
      break;
  }
  static const AlertType kIconKinds[] = {kind, kAlertPlainAlert, kAlertNoteAlert, kAlertCautionAlert,
                                         kAlertStopAlert, kAlertNoteAlert};
  if (unsigned(icon) >= 1 && unsigned(icon) <= 5) kind = kIconKinds[icon];

  SInt16 item = 0;
  StandardAlert(kind, title, text, &param, &item);
  return item;
}

int LumMessageBox(const char* message, const char* caption, int style, int icon) {
  return LumMessageBoxForWindow(message, caption, nullptr, style, icon);
}

int LumMessageBoxFormated(const char* format, const char* caption, ...) {
  char message[1024];
  va_list args;
  va_start(args, caption);
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);
  return LumMessageBoxForWindow(message, caption, nullptr, 0, 0);
}
