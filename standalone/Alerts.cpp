#include "standalone/Alerts.h"

#include "compat/toolbox/ToolboxBackend.h"
#include "platform/TMWUtils.h"

CFStringRef TMWAlert::gTitleText = nullptr;

namespace {

std::string Utf8(CFStringRef text) {
  std::string out;
  if (text) CFStringRefUtils::convertCFStringRefToBasicString(text, kCFStringEncodingUTF8, out);
  return out;
}

// Straight to the toolbox's alert in UTF-8: a standard alert's length-prefixed texts are Mac Roman and cut at
// 255 bytes, which turned every quotation mark and umlaut into other letters and could cut a path.
void ShowStandardAlert(AlertType type, CFStringRef caption, const std::string& text) {
  compat::AlertRequest alert;
  alert.alertType = type;
  alert.caption = Utf8(caption);
  alert.message = text;
  alert.buttons = {"OK"};
  alert.defaultButton = kAlertStdAlertOKButton;
  compat::CurrentToolboxBackend().RunAlert(alert);
}

}  // namespace

void TMWAlert::SetTitleText(CFStringRef title) {
  if (gTitleText) CFRelease(gTitleText);
  gTitleText = title ? static_cast<CFStringRef>(CFRetain(title)) : nullptr;
}

void TMWAlert::MessageAlert(CFStringRef text, AlertType type, void*) {
  TMW_THROW_IF_NULL(gTitleText);
  ShowStandardAlert(type, gTitleText, Utf8(text));
}

void TMWAlert::ErrorAlert(CFStringRef text, void* window) {
  MessageAlert(text, kAlertStopAlert, window);
}

std::string LocalizedText(CFStringRef key) {
  return LocalizedString(Utf8(key));
}

void ShowNoteAlert(CFStringRef key) {
  TMW_THROW_IF_NULL(TMWAlert::gTitleText);
  ShowStandardAlert(kAlertNoteAlert, TMWAlert::gTitleText, LocalizedText(key));
}

void ShowErrorAlert(CFStringRef key, const std::string& detail) {
  TMW_THROW_IF_NULL(TMWAlert::gTitleText);
  std::string text = LocalizedText(key);
  if (!detail.empty()) text += "\n" + detail;
  ShowStandardAlert(kAlertStopAlert, TMWAlert::gTitleText, text);
}
