#pragma once
// The standalone editor's alerts: standard alerts captioned with the bundle name, one OK button, texts
// from localisation keys (the key itself where the bundle has no translation).
#include <string>

#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/Dialogs.h"

class TMWAlert {
 public:
  // Keeps a copy of the caption every alert carries.
  static void SetTitleText(CFStringRef title);
  // Both fail with TMWNullException while no caption is set; a platform error becomes TMWMacOSException.
  static void MessageAlert(CFStringRef text, AlertType type, void* window);
  static void ErrorAlert(CFStringRef text, void* window);
  static CFStringRef gTitleText;
};

// The localised text of a key of the main bundle (its strings table, Strings.cpp, in the user's language),
// or the key itself.
std::string LocalizedText(CFStringRef key);
std::string LocalizedString(const std::string& key);
void ShowNoteAlert(CFStringRef key);
// The key's text followed by "\n" and the detail when the detail is not empty.
void ShowErrorAlert(CFStringRef key, const std::string& detail);
