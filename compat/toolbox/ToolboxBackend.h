#pragma once
// The seam between the toolbox calls and what shows them. The headless backend (the default, and the
// one tests use) keeps windows offscreen and answers every modal from the test's script; a backend
// with real windows installs itself with InstallToolboxBackend before the first toolbox call.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/toolbox/MacTypes.h"

namespace compat {

struct AlertRequest {
  int alertType = 0;  // kAlertStopAlert ... kAlertPlainAlert
  std::string caption;
  std::string message;
  std::vector<std::string> buttons;  // item 1, 2, 3
  int defaultButton = 1;
  int cancelButton = 0;
  // The item its default button stands for: the first when it names none of them.
  int DefaultItem() const { return defaultButton >= 1 && size_t(defaultButton) <= buttons.size() ? defaultButton : 1; }
};

// A file dialog as the user sees it. `accepts` says whether an item would be listed (the type list and
// the owner's object filter); the backend shows only accepted items.
struct FileDialogRequest {
  bool save = false;
  std::string title;
  std::string message;
  std::string saveName;              // the default name of a save dialog
  std::vector<std::string> popupTypes;  // the type popup
  int popupIndex = -1;                   // the entry selected when the dialog starts
  bool (*accepts)(void* context, const std::string& path, bool isFolder) = nullptr;
  void* acceptsContext = nullptr;
  // The user picked type popup entry `index` while the dialog runs (the listing then follows it).
  void (*selectType)(void* context, int index) = nullptr;
  // A save dialog's name as the owner has put it since (a picked type proposes a name of its own).
  std::string (*saveNameNow)(void* context) = nullptr;
};

struct FileDialogResult {
  bool accepted = false;
  std::vector<std::string> paths;  // open: the files chosen; save: the folder chosen
  std::string saveName;            // save: the name typed
  int popupIndex = -1;             // the type popup entry the user picked (-1: untouched)
};

class ToolboxBackend {
 public:
  virtual ~ToolboxBackend() = default;
  virtual const char* Name() const = 0;
  // Blocks the event-loop thread until Wake or until `virtualMicros` of process time have passed.
  virtual void WaitForWork(uint64_t virtualMicros) = 0;
  // Any thread: ends the current or the next WaitForWork early.
  virtual void Wake() = 0;
  // Turns pending platform input into toolbox events (event-loop thread).
  virtual void PollInput() {}
  // Shows a standard alert modally and returns the item number pressed.
  virtual int RunAlert(const AlertRequest& alert) = 0;
  virtual FileDialogResult RunFileDialog(const FileDialogRequest& dialog) = 0;
};

ToolboxBackend& CurrentToolboxBackend();
// The one way an alert or a file dialog is shown (event-loop thread): through the backend, or, while nobody is
// there to ask (NobodyToAsk), answered at once with its default button or as cancelled, never shown.
int AskAlert(const AlertRequest& alert);
FileDialogResult AskFileDialog(const FileDialogRequest& dialog);
void InstallToolboxBackend(std::unique_ptr<ToolboxBackend> backend);
// Back to the default.
void InstallHeadlessToolboxBackend();

}  // namespace compat
