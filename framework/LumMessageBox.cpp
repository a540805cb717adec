/*
 * Turns a message, caption, style and icon into one alert request and returns what
 * compat::AskAlert answers. LumMessageBox and LumMessageBoxFormated both end in
 * LumMessageBoxForWindow, so buttons and alert kind are decided there alone. The style picks both
 * first, then a valid icon replaces the kind.
 */
#include "framework/LumMessageBox.h"

#include <cstdarg>
#include <cstdio>

#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/ToolboxBackend.h"
#include "framework/LumUtils.h"

// The texts are the program's own UTF-8 and go to the alert whole: a length-prefixed platform string would
// cut them at 255 bytes and read them in another encoding.
int LumMessageBoxForWindow(const char* message, const char* caption, CLumWindow*, int style, int icon) {
  compat::AlertRequest alert;
  alert.caption = caption ? caption : "";
  alert.message = message ? message : "";
  alert.defaultButton = kAlertStdAlertOKButton;
  alert.cancelButton = kAlertStdAlertCancelButton;
  AlertType kind = kAlertNoteAlert;
  switch (style) {
    case 0:
      alert.buttons = {"OK"};
      break;
    case 1:
      alert.buttons = {"OK", "Cancel"};
      break;
    case 2:
      alert.buttons = {"Yes", "No"};
      break;
    default:
      alert.buttons = {"OK", "Cancel", "Don't Save"};
      kind = kAlertPlainAlert;
      break;
  }
  // Entry 0 is never read, because only icons 1 to 5 index the table.
  static const AlertType kIconKinds[] = {kind, kAlertPlainAlert, kAlertNoteAlert, kAlertCautionAlert,
                                         kAlertStopAlert, kAlertNoteAlert};
  // The cast turns a negative icon into a huge number, so one upper bound rejects it too.
  if (unsigned(icon) >= 1 && unsigned(icon) <= 5) kind = kIconKinds[icon];
  alert.alertType = kind;
  return compat::AskAlert(alert);
}

int LumMessageBox(const char* message, const char* caption, int style, int icon) {
  return LumMessageBoxForWindow(message, caption, nullptr, style, icon);
}

int LumMessageBoxFormated(const char* format, const char* caption, ...) {
  char message[1024];
  va_list args;
  va_start(args, caption);
  // Longer text is cut but still terminated, and a null format gives an empty message.
  std::vsnprintf(message, sizeof message, format ? format : "", args);
  va_end(args);
  return LumMessageBoxForWindow(message, caption, nullptr, 0, 0);
}
