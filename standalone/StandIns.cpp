// Small stand-ins for the parts of the shell that have no file of their own yet (ShellParts.h): the
// settings window itself is an empty window; its controls are held by the settings window's model.
#include "standalone/ShellParts.h"

namespace {

WindowRef settingWindow = nullptr;

OSStatus BuildSettingWindow(WindowRef* out) {
  const Rect bounds{100, 100, 460, 620};
  return CreateNewWindow(kDocumentWindowClass, kWindowCloseBoxAttribute | kWindowCompositingAttribute, &bounds, out);
}

}  // namespace

void RegisterSettingWindowNib() { compat::RegisterNibWindow("SettingWindow", "SettingWindow", &BuildSettingWindow); }

OSStatus CreateSettingWindowFromNib(IBNibRef nib) { return CreateWindowFromNib(nib, CFSTR("SettingWindow"), &settingWindow); }
WindowRef getSettingWindow() { return settingWindow; }
void ForgetSettingWindow() { settingWindow = nullptr; }
void InstallSettingWindowEventHandler() {}
