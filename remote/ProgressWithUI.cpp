#include "remote/ProgressWithUI.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "compat/Clock.h"
#include "platform/MidiUtils.h"
#include "framework/LumWindow.h"
#include "framework/MessageThread.h"
#include "remote/RemoteResult.h"

namespace Q52230 {

namespace {
constexpr long kTimeoutCheckMs = 100;
constexpr unsigned int kBarSteps = 1024;

uint32_t NowMs() { return uint32_t(MidiUtils::getCurrentTime()); }

std::mutex observerLock;
ProgressWithUI::ByteObserver byteObserver;
}  // namespace

void ProgressWithUI::SetByteObserver(ByteObserver observer) {
  std::lock_guard<std::mutex> hold(observerLock);
  byteObserver = std::move(observer);
}

std::string GetModalCaption(unsigned int, bool standalone) {
  return standalone ? "Zemra Editor" : "Zemra Plug-In Editor";
}

ProgressWithUI::ProgressWithUI(unsigned char t) : tag(t) {
  done.Create();
  ui = AsyncProgressUICreate();
  dispatcher = AsyncDispatchCreate();
  if (dispatcher) dispatcher->CreateTimer(this, &timerId);
}

ProgressWithUI::~ProgressWithUI() {
  if (dispatcher) {
    dispatcher->DestroyTimer(timerId);
    delete dispatcher;
  }
  delete ui;
  done.Destroy();
}

void ProgressWithUI::Initialize(bool isStandalone) {
  standalone = isStandalone;
  if (IsShown()) ui->SetTitle(GetModalCaption(tag, standalone).c_str());
}

bool ProgressWithUI::IsShown() const { return ui && ui->IsActive(); }

bool ProgressWithUI::UIActivate(CLumWindow* parent) {
  // The window is modal to the whole application; it opens centred on its parent.
  if (!ui || !ui->BeginModal(parent ? parent->GetWindowRef() : nullptr, GetModalCaption(tag, standalone).c_str(), true, this)) return false;
  cancelled = false;
  return true;
}

void ProgressWithUI::EndModal() {
  if (ui) ui->EndModal();
}

bool ProgressWithUI::UIConfigure(const char* text, unsigned int u, unsigned int s, unsigned int b) {
  if (!IsShown()) return false;
  {
    CLumAutoLock hold(lock);
    title = text ? text : "Transferring...";
    units = u < 2 ? 1 : u;
    span = s < 2 ? 1 : s;
    base = b;
  }
  NotifyPos(1, 0, "");
  return true;
}

void ProgressWithUI::NotifyPos(unsigned int total, unsigned int position, const char* text) {
  if (!IsShown()) return;
  CLumAutoLock hold(lock);
  unsigned int d = total >= 2 ? total : 1;
  unsigned int scaled = ((position * span / d + base) * kBarSteps) / units;
  if (text) {
    linePending = false;
    ui->NotifyProgress((title + "\n" + text).c_str(), int(kBarSteps), int(scaled));
    return;
  }
  {
    std::lock_guard<std::mutex> observing(observerLock);
    if (byteObserver) byteObserver(title, std::min(position, d), d);
  }
  // A dump reports every piece while its bytes arrive; the window shows one line a redraw turn.
  const uint64_t now = compat::NowMicros();
  if (now - lastLine < kProgressRedrawMicros) {
    linePending = true;
    pendingPosition = position;
    pendingTotal = d;
    pendingScaled = scaled;
    return;
  }
  lastLine = now;
  ShowBytes(position, d, scaled);
}

void ProgressWithUI::ShowBytes(unsigned int position, unsigned int total, unsigned int scaled) {
  linePending = false;
  // The share of the bar and the bytes, so a slow line still shows it is alive.
  char percent[64];
  std::snprintf(percent, sizeof percent, "%u %%  (%u of %u bytes)", std::min(scaled * 100 / kBarSteps, 100u),
                std::min(position, total), total);
  ui->NotifyProgress((title + "\n" + percent).c_str(), int(kBarSteps), int(scaled));
}

void ProgressWithUI::MarkPending() {
  CLumAutoLock hold(lock);
  linePending = false;
  ended = false;
  result = kRemoteOK;
  done.Reset();
}

void ProgressWithUI::RestartClock() {
  CLumAutoLock hold(lock);
  start = NowMs();
}

int ProgressWithUI::Wait(unsigned int ms, bool useModal) {
  {
    CLumAutoLock hold(lock);
    // A stop that came between the session's start and this wait.
    if (cancelled && !ended) {
      ended = true;
      result = kRemoteCancelled;
    }
    // The session marked the result pending at its start; a reply that came before this wait counts.
    if (ended) return result;
    modal = useModal && IsShown();
    timeoutMs = ms;
    start = NowMs();
  }
  int r;
  if (modal) {
    // A wait shorter than the check's period ends when it should, not at the next check.
    dispatcher->SetTimerPeriod(timerId, std::min<long>(kTimeoutCheckMs, long(std::max(ms, 1u))));
    bool ran = ui->RunModal();
    dispatcher->SetTimerPeriod(timerId, 0);
    CLumAutoLock hold(lock);
    if (!ran) result = kRemoteFailed;
    ended = true;
    modal = false;
    r = result;
  } else {
    // Without the window the time-out still counts from the last sign of life, so a long dump that
    // keeps arriving never times out here either.
    for (;;) {
      uint32_t elapsed;
      {
        CLumAutoLock hold(lock);
        elapsed = NowMs() - start;
      }
      if (elapsed >= ms) break;
      if (WaitForEnd(ms - elapsed)) break;
    }
    CLumAutoLock hold(lock);
    if (!ended) {
      ended = true;
      result = kRemoteTimeout;
    }
    r = result;
  }
  return r;
}

void ProgressWithUI::NotifyEnd(int code) {
  CLumAutoLock hold(lock);
  // The first end wins: a cancel click after a success or a failure does not rewrite that result.
  if (ended) return;
  ended = true;
  result = code;
  if (linePending && IsShown()) ShowBytes(pendingPosition, pendingTotal, pendingScaled);
  if (modal && IsShown()) {
    ui->NotifyBreak();
  } else {
    done.Set();
    if (serving) zemra::message_thread::WakeRest();
  }
}

// On the plug-in's own thread a host's calls (a chunk, the editor's close) run while the instrument answers,
// as inside a transfer's window: none waits for a reply that may take seconds or never come.
bool ProgressWithUI::WaitForEnd(unsigned int ms) {
  if (!zemra::message_thread::IsCurrent()) return done.Wait(ms);
  {
    CLumAutoLock hold(lock);
    serving = true;
  }
  const bool over = zemra::message_thread::RestServingCalls(ms, [this] {
    CLumAutoLock hold(lock);
    return ended;
  });
  CLumAutoLock hold(lock);
  serving = false;
  return over;
}

void ProgressWithUI::OnAsyncTimer(long id) {
  if (id != timerId) return;
  uint32_t now = NowMs();
  bool expired = false;
  {
    CLumAutoLock hold(lock);
    if (uint32_t(now - start) >= timeoutMs) {
      if (now > start) {
        expired = true;
      } else {
        start = now - 10;  // the millisecond clock wrapped
      }
    }
  }
  if (expired) NotifyEnd(kRemoteTimeout);
}

void ProgressWithUI::OnAsyncEvent(long, long) {}

void ProgressWithUI::Stop() {
  {
    CLumAutoLock hold(lock);
    cancelled = true;
  }
  NotifyEnd(kRemoteCancelled);
}

void ProgressWithUI::OnAsyncCanceled() {
  cancelled = true;
  NotifyEnd(kRemoteCancelled);
}

}  // namespace Q52230
