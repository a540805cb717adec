#include "standalone/Alerts.h"

#include <algorithm>
#include <cstring>

#include "platform/TMWUtils.h"

CFStringRef TMWAlert::gTitleText = nullptr;

namespace {

std::string Utf8(CFStringRef text) {
  std::string out;
  if (text) CFStringRefUtils::convertCFStringRefToBasicString(text, kCFStringEncodingUTF8, out);
  return out;
}

// Length-prefixed, cut at 255 bytes.
void ToPascal(const std::string& text, Str255 out) {
  const size_t n = std::min<size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(n);
  std::memcpy(out + 1, text.data(), n);
}

void ShowStandardAlert(AlertType type, CFStringRef caption, const std::string& text) {
  AlertStdAlertParamRec param{};
  param.defaultText = kAlertDefaultOKText;
  param.defaultButton = kAlertStdAlertOKButton;
  param.position = kWindowDefaultPosition;
  Str255 error, explanation;
  ToPascal(Utf8(caption), error);
  ToPascal(text, explanation);
  SInt16 hit = 0;
  TMW_THROW_IF_OSERR(StandardAlert(type, error, explanation, &param, &hit));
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
