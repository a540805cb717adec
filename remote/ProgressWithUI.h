#pragma once
// The object a system-exclusive session waits on: it drives the modal progress window, checks the
// session's time-out from the last sign of life, and ends the wait with the first result that arrives.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "framework/LumLock.h"
#include "platform/AsyncDispatch.h"
#include "platform/AsyncProgressUI.h"
#include "platform/XThread.h"
#include "remote/RemoteResult.h"

class CLumWindow;

namespace Q52230 {

std::string GetModalCaption(unsigned int tag, bool standalone);

class ProgressWithUI : public IAsyncDispatchHandler, public IAsyncProgressHandler {
 public:
  // Told, on the thread that moves the bar, of each step of a dump going out or coming in while a window
  // is shown: the window's title and the bytes moved of the dump's total. One for the process (tools).
  using ByteObserver = std::function<void(const std::string& title, unsigned int bytes, unsigned int total)>;
  static void SetByteObserver(ByteObserver observer);

  explicit ProgressWithUI(unsigned char tag);
  ~ProgressWithUI() override;
  ProgressWithUI(const ProgressWithUI&) = delete;
  ProgressWithUI& operator=(const ProgressWithUI&) = delete;

  void Initialize(bool standalone);
  bool UIActivate(CLumWindow* parent);
  bool UIConfigure(const char* text, unsigned int units, unsigned int span, unsigned int base);
  void NotifyPos(unsigned int total, unsigned int position, const char* text);
  int Wait(unsigned int timeoutMs, bool modal);
  void NotifyEnd(int code);

  // Session support: a new wait starts pending with its event clear; progress restarts the time-out.
  void MarkPending();
  void RestartClock();
  bool IsShown() const;
  // Any thread: as a click on the window's Cancel, also when the window is not up or no wait runs at this
  // instant (the next wait of the session ends at once).
  void Stop();
  bool IsCancelled() const { return cancelled; }
  void ClearCancelled() { cancelled = false; }
  void EndModal();

  void OnAsyncTimer(long id) override;
  void OnAsyncEvent(long event, long param) override;
  void OnAsyncCanceled() override;

 private:
  // With `lock` held: the window gets the dump's bar and line.
  void ShowBytes(unsigned int position, unsigned int total, unsigned int scaled);
  // Without the window: true once the session ended, false after `ms`.
  bool WaitForEnd(unsigned int ms);

  mutable CLumCriticalSection lock;
  unsigned char tag;
  bool standalone = false;
  XEvent done;
  IAsyncProgressUI* ui = nullptr;
  IAsyncDispatch* dispatcher = nullptr;
  long timerId = 0;
  std::string title;
  unsigned int units = 1;
  unsigned int span = 1;
  unsigned int base = 0;
  unsigned int timeoutMs = 0;
  uint32_t start = 0;
  int32_t result = kRemoteOK;
  // Apart from the result: a handler's own code (1 for an absent option bank) may be any value.
  bool ended = true;
  bool modal = false;
  // A wait without the window serves the host's calls on the plug-in's thread: the end wakes it there.
  bool serving = false;
  // A dump's line is built once a redraw turn; the last report not yet passed on goes when the wait ends.
  uint64_t lastLine = 0;
  bool linePending = false;
  unsigned int pendingPosition = 0, pendingTotal = 1, pendingScaled = 0;
  std::atomic<bool> cancelled{false};
};

}  // namespace Q52230
