/*
 * Turns the classic alert call into an AlertRequest and passes alerts and file dialogs to the
 * current backend. StandardAlert gathers UTF-8 texts and buttons in item order, then takes the
 * answer from AskAlert. While a close counted by BeginNobodyToAsk is open, both Ask functions
 * return the default result without asking the backend.
 */
#include "compat/toolbox/Dialogs.h"

#include <atomic>
#include <string>

#include "compat/toolbox/CFUtil.h"
#include "compat/toolbox/ToolboxBackend.h"

namespace {

std::string FromPString(ConstStr255Param p) {
  if (!p) return {};
  // The first byte is the length: 3, a, b, c gives "abc".
  std::string raw(reinterpret_cast<const char*>(p + 1), p[0]);
  CFStringRef s = CFStringCreateWithCString(nullptr, raw.c_str(), kCFStringEncodingMacRoman);
  std::string utf8;
  compat::CFStringToUtf8(s, utf8);
  if (s) CFRelease(s);
  return utf8;
}

// The button text: the platform's default for the sentinel, else the given length-prefixed text.
std::string ButtonText(ConstStringPtr text, const char* platformDefault) {
  return text == reinterpret_cast<ConstStringPtr>(intptr_t(-1)) ? platformDefault : FromPString(text);
}

}  // namespace

OSErr StandardAlert(AlertType type, ConstStr255Param error, ConstStr255Param explanation,
                    const AlertStdAlertParamRec* param, SInt16* outItemHit) {
  compat::AlertRequest alert;
  alert.alertType = type;
  alert.caption = FromPString(error);
  alert.message = FromPString(explanation);
  if (!param) {
    alert.buttons = {"OK"};
  } else {
    alert.buttons.push_back(param->defaultText ? ButtonText(param->defaultText, "OK") : "OK");
    if (param->cancelText) alert.buttons.push_back(ButtonText(param->cancelText, "Cancel"));
    if (param->otherText) {
      // The blank entry keeps the third button at item 3; without it, a missing cancel button
      // would move it to item 2, the cancel number.
      if (alert.buttons.size() < 2) alert.buttons.push_back("");
      alert.buttons.push_back(ButtonText(param->otherText, "Don't Save"));
    }
    alert.defaultButton = param->defaultButton;
    alert.cancelButton = param->cancelButton;
  }
  int item = compat::AskAlert(alert);
  if (outItemHit) *outItemHit = SInt16(item);
  return noErr;
}

namespace compat {

namespace {
// A count rather than a flag, since closes may overlap: after two begins and one end it is 1, and
// there is still nobody to ask.
std::atomic<int> g_closesBegun{0};
}  // namespace

void BeginNobodyToAsk() {
  ++g_closesBegun;
  // A modal's loop looks again at once and ends.
  CurrentToolboxBackend().Wake();
}

void EndNobodyToAsk() { --g_closesBegun; }

bool NobodyToAsk() { return g_closesBegun.load() > 0; }

int AskAlert(const AlertRequest& alert) {
  return NobodyToAsk() ? alert.DefaultItem() : CurrentToolboxBackend().RunAlert(alert);
}

FileDialogResult AskFileDialog(const FileDialogRequest& dialog) {
  return NobodyToAsk() ? FileDialogResult{} : CurrentToolboxBackend().RunFileDialog(dialog);
}

}  // namespace compat
