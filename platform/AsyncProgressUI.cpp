#include "platform/AsyncProgressUI.h"

#include <string>

#include "compat/Clock.h"
#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/Nib.h"
#include "compat/window/WindowToolbox.h"
#include "platform/TMWUtils.h"

namespace AsyncProgressUIMac {
namespace {

constexpr UInt32 kUpdateKind = 0;
constexpr UInt32 kBreakKind = 1;
constexpr OSType kSignature = MakeOSType("????");
constexpr SInt32 kBarId = 1000;
constexpr SInt32 kTextId = 100;
constexpr SInt32 kCancelId = 1005;
// A dump reports every piece. A report is never drawn as it comes, while the rest of its dump may still be
// coming and the redraw would slow it: a timer draws it one turn later in whichever loop runs next, or the
// end of the wait, when its turn has come.
constexpr uint64_t kRedrawMicros = kProgressRedrawMicros;

// Texts come in the system's encoding, which is UTF-8 here.
CFStringRef SystemString(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

ControlRef FindControl(WindowRef window, SInt32 id) {
  const ControlID cid{kSignature, id};
  ControlRef control = nullptr;
  return GetControlByID(window, &cid, &control) == noErr ? control : nullptr;
}

}  // namespace

class CAsyncProgressUIMac : public IAsyncProgressUI {
 public:
  CAsyncProgressUIMac();
  ~CAsyncProgressUIMac() override;

  bool BeginModal(void* parent, const char* title, bool cancellable, IAsyncProgressHandler* handler) override;
  bool RunModal() override;
  void EndModal() override;
  bool IsActive() override { return window != nullptr; }
  bool SetTitle(const char* title) override;
  bool SetCancellable(bool enable) override;
  void NotifyProgress(const char* text, int total, int current) override;
  void NotifyBreak() override;

 private:
  static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  static void RedrawLater(EventLoopTimerRef, void* userData);
  void Post(UInt32 kind);
  // Main thread: the latest report into the bar and the line.
  void Redraw();

  IAsyncProgressHandler* handler = nullptr;
  // Also asked from the link's receive thread whether the window is up.
  std::atomic<WindowRef> window{nullptr};
  bool inModalLoop = false;
  EventQueueRef eventQueue = nullptr;
  EventHandlerUPP handlerProc = nullptr;
  EventHandlerRef handlerRef = nullptr;
  CFBundleRef bundle = nullptr;
  const char* nibName = "main";
  const char* windowName = "Progress";
  TMWMutex* mutex = nullptr;
  std::string text;
  int percent = 0;
  // An update event is queued and not yet drawn: later reports only change what it will show, so a
  // dump that reports every piece costs one redraw per turn of the main loop, not one per piece.
  bool updateQueued = false;
  // Main thread: when the window was last redrawn, and the timer of a redraw that waits for its turn.
  uint64_t lastRedraw = 0;
  EventLoopTimerRef redrawTimer = nullptr;
};

CAsyncProgressUIMac::CAsyncProgressUIMac() {
  eventQueue = GetMainEventQueue();
  CFStringRef id = CFStringCreateWithCString(nullptr, kZemraPluginBundleIdentifier, kCFStringEncodingMacRoman);
  bundle = CFBundleGetBundleWithIdentifier(id);
  CFRelease(id);
  mutex = new TMWMutex(2);
}

CAsyncProgressUIMac::~CAsyncProgressUIMac() {
  EndModal();
  delete mutex;
}

bool CAsyncProgressUIMac::BeginModal(void* parent, const char* title, bool, IAsyncProgressHandler* progressHandler) {
  {
    TMWStMutexLock lock(*mutex);
    if (window) return false;
  }
  handler = progressHandler;
  CFStringRef nib = CFStringCreateWithCString(nullptr, nibName, kCFStringEncodingMacRoman);
  CFStringRef name = CFStringCreateWithCString(nullptr, windowName, kCFStringEncodingMacRoman);
  IBNibRef nibRef = nullptr;
  WindowRef built = nullptr;
  if (CreateNibReferenceWithCFBundle(bundle ? bundle : CFBundleGetMainBundle(), nib, &nibRef) == noErr) {
    CreateWindowFromNib(nibRef, name, &built);
    DisposeNibReference(nibRef);
  }
  CFRelease(nib);
  CFRelease(name);
  if (!built) return false;
  {
    TMWStMutexLock lock(*mutex);
    window = built;
  }
  SetTitle(title);
  // Centred on the window it belongs to (the front one when none is named), else on the screen.
  RepositionWindow(window, parent ? static_cast<WindowRef>(parent) : FrontWindow(), kWindowCenterOnParentWindow);
  static const EventTypeSpec kTypes[] = {{kEventClassUser, kUpdateKind},      {kEventClassUser, kBreakKind},
                                         {kEventClassWindow, kEventWindowDispose}, {kEventClassControl, kEventControlHit},
                                         {kEventClassControl, kEventControlValueFieldChanged},
                                         {kEventClassCommand, kEventCommandProcess}};
  handlerProc = NewEventHandlerUPP(&CAsyncProgressUIMac::EventHandler);
  InstallApplicationEventHandler(handlerProc, sizeof kTypes / sizeof kTypes[0], kTypes, this, &handlerRef);
  InstallEventLoopTimer(GetMainEventLoop(), kEventDurationForever, 0, &CAsyncProgressUIMac::RedrawLater, this,
                        &redrawTimer);
  ShowWindow(window);
  return true;
}

bool CAsyncProgressUIMac::RunModal() {
  if (!window) return false;
  inModalLoop = true;
  RunAppModalLoopForWindow(window);
  inModalLoop = false;
  return true;
}

void CAsyncProgressUIMac::EndModal() {
  if (inModalLoop) {
    QuitAppModalLoopForWindow(window);
    inModalLoop = false;
  }
  if (!window) return;
  static const EventTypeSpec kUpdate{kEventClassUser, kUpdateKind};
  FlushEventsMatchingListFromQueue(eventQueue, 1, &kUpdate);
  {
    TMWStMutexLock lock(*mutex);
    updateQueued = false;
  }
  if (redrawTimer) RemoveEventLoopTimer(redrawTimer);
  redrawTimer = nullptr;
  lastRedraw = 0;
  RemoveEventHandler(handlerRef);
  DisposeEventHandlerUPP(handlerProc);
  handlerRef = nullptr;
  WindowRef old = window;
  {
    TMWStMutexLock lock(*mutex);
    window = nullptr;
  }
  DisposeWindow(old);
}

bool CAsyncProgressUIMac::SetTitle(const char* title) {
  if (!window || !title) return false;
  CFStringRef s = SystemString(title);
  if (!s) return false;
  OSStatus status = SetWindowTitleWithCFString(window, s);
  CFRelease(s);
  return status == noErr;
}

bool CAsyncProgressUIMac::SetCancellable(bool enable) {
  if (ControlRef cancel = window ? FindControl(window, kCancelId) : nullptr) {
    if (enable) {
      EnableControl(cancel);
    } else {
      DisableControl(cancel);
    }
  }
  return true;
}

void CAsyncProgressUIMac::NotifyProgress(const char* newText, int total, int current) {
  const int newPercent = total == 0 ? 0 : int(int64_t(current) * 100 / total);
  const std::string t = newText ? newText : "";
  TMWStMutexLock lock(*mutex);
  if (t == text && newPercent == percent) return;
  text = t;
  percent = newPercent;
  if (updateQueued) return;
  updateQueued = true;
  Post(kUpdateKind);
}

void CAsyncProgressUIMac::NotifyBreak() {
  TMWStMutexLock lock(*mutex);
  Post(kBreakKind);
}

void CAsyncProgressUIMac::Post(UInt32 kind) {
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassUser, kind, GetCurrentEventTime(), kEventAttributeUserEvent, &event) != noErr)
    return;
  PostEventToQueue(eventQueue, event, kEventPriorityHigh);
  ReleaseEvent(event);
}

void CAsyncProgressUIMac::Redraw() {
  if (!window) return;
  int value;
  std::string line;
  {
    TMWStMutexLock lock(*mutex);
    if (!updateQueued) return;
    value = percent;
    line = text;
    updateQueued = false;
  }
  SetEventLoopTimerNextFireTime(redrawTimer, kEventDurationForever);
  lastRedraw = compat::NowMicros();
  if (ControlRef bar = FindControl(window, kBarId)) SetControl32BitValue(bar, value);
  if (ControlRef label = FindControl(window, kTextId)) {
    CFStringRef s = SystemString(line.c_str());
    if (s) {
      SetControlData(label, kControlEntireControl, kControlStaticTextCFStringTag, sizeof s, &s);
      CFRelease(s);
    }
    Draw1Control(label);
  }
}

void CAsyncProgressUIMac::RedrawLater(EventLoopTimerRef, void* userData) {
  static_cast<CAsyncProgressUIMac*>(userData)->Redraw();
}

OSStatus CAsyncProgressUIMac::EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData) {
  auto* self = static_cast<CAsyncProgressUIMac*>(userData);
  const UInt32 cls = GetEventClass(event), kind = GetEventKind(event);
  if (cls == kEventClassUser && kind == kUpdateKind && self->window) {
    SetEventLoopTimerNextFireTime(self->redrawTimer, double(kRedrawMicros) / 1e6);
  } else if (cls == kEventClassUser && kind == kBreakKind && self->window) {
    if (compat::NowMicros() - self->lastRedraw >= kRedrawMicros) self->Redraw();
    QuitAppModalLoopForWindow(self->window);
  } else if (cls == kEventClassCommand && kind == kEventCommandProcess) {
    HICommand command{};
    if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                          &command) == noErr &&
        command.commandID == kHICommandCancel && self->handler)
      self->handler->OnAsyncCanceled();
  }
  return CallNextEventHandler(callRef, event);
}

}  // namespace AsyncProgressUIMac

IAsyncProgressUI* AsyncProgressUICreate() { return new AsyncProgressUIMac::CAsyncProgressUIMac; }
