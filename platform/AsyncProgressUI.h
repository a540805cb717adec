#pragma once
// The application-modal progress window of long transfers: a title, a bar, a line of text and a cancel
// button. Worker threads report progress and the end; the main thread runs the modal loop and does all
// window work. A click on cancel reaches the IAsyncProgressHandler.

#include <cstdint>

// At most 25 redraws a second: no eye follows a bar faster.
constexpr uint64_t kProgressRedrawMicros = 40000;

// The identifier of the plug-in's bundle (the CFBundleIdentifier of its Info.plist).
constexpr const char* kZemraPluginBundleIdentifier = "com.vael.ZemraPlugInEditor";

class IAsyncProgressHandler {
 public:
  virtual ~IAsyncProgressHandler() = default;
  virtual void OnAsyncCanceled() = 0;
};

class IAsyncProgressUI {
 public:
  virtual ~IAsyncProgressUI() = default;
  // Shows window "Progress" of nib "main" centred on `parent` (a WindowRef; null: the front window);
  // false when one is already shown or it cannot be built. cancellable is not consulted. Texts are UTF-8.
  virtual bool BeginModal(void* parent, const char* title, bool cancellable, IAsyncProgressHandler* handler) = 0;
  // Main thread: runs the modal loop until NotifyBreak or EndModal; true when it ended.
  virtual bool RunModal() = 0;
  // Main thread: ends the loop and disposes of the window.
  virtual void EndModal() = 0;
  virtual bool IsActive() = 0;
  virtual bool SetTitle(const char* title) = 0;
  virtual bool SetCancellable(bool enable) = 0;
  // Any thread: percentage current x 100 / total (0 when total is 0); only changes reach the window.
  virtual void NotifyProgress(const char* text, int total, int current) = 0;
  // Any thread: ends the modal loop.
  virtual void NotifyBreak() = 0;
};

// The caller owns it.
IAsyncProgressUI* AsyncProgressUICreate();
