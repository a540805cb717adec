/*
 * Delivers events and timer ticks to handlers through the Carbon main event loop. NotifyEvent
 * either calls the handler directly or appends to a list under the mutex and posts a flush event,
 * which EventHandler turns into OnFlushQueue on the loop's side. Timers go from a Toolbox timer
 * through EventLoopTimerProc to the id their handler knows. A registry shared by all dispatchers
 * lets both callbacks reject a dispatcher that is gone, and lets a dying handler be removed from
 * each one. Where both locks are held, the registry lock is taken first and a dispatcher's mutex
 * second.
 */
#include "platform/AsyncDispatch.h"

#include <pthread.h>

#include <list>
#include <map>
#include <mutex>
#include <set>

#include "compat/Lasting.h"
#include "compat/toolbox/CarbonEvents.h"
#include "platform/TMWUtils.h"

namespace AsyncDispatchMac {
namespace {

constexpr UInt32 kFlushEventKind = 10000;
constexpr long kFirstTimerId = 128;
constexpr long kTimerIdCount = 1024;
constexpr UInt32 kLiveTag = 0x4173796E;  // 'Asyn'

}  // namespace

class CAsyncDispatchMac;

// Live dispatchers, so that an event or timer naming a destroyed one is recognised without touching it,
// and a destroyed handler can be forgotten by all of them.
struct Registry {
  std::mutex lock;
  std::set<CAsyncDispatchMac*> live;
};

static Registry& TheRegistry() {
  static auto* r = compat::Lasting(new Registry);
  return *r;
}

// Compares the address only, so a pointer to a deleted dispatcher can be passed. The registry lock
// is not recursive: a caller that already holds it would deadlock here.
static bool IsLive(CAsyncDispatchMac* d) {
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  return d && TheRegistry().live.count(d) != 0;
}

class CAsyncDispatchMac : public IAsyncDispatch {
 public:
  CAsyncDispatchMac();
  ~CAsyncDispatchMac() override;

  bool CreateTimer(IAsyncDispatchHandler* handler, long* timerId) override;
  bool SetTimerPeriod(long timerId, long periodMs) override;
  bool DestroyTimer(long timerId) override;
  void NotifyEvent(IAsyncDispatchHandler* handler, long event, long param, bool forceAsync) override;

  void ForgetHandler(IAsyncDispatchHandler* handler);

 private:
  struct QueueEvent {
    IAsyncDispatchHandler* handler;
    long event;
    long param;
  };
  struct TimerEvent {
    IAsyncDispatchHandler* handler;
    // Milliseconds; 0 while the timer is stopped.
    long period;
  };

  void KillTimer(long timerId);
  void ReStartTimer(long timerId, long periodMs);
  void OnFlushQueue();
  static OSStatus EventHandler(EventHandlerCallRef callRef, EventRef event, void* userData);
  static void EventLoopTimerProc(EventLoopTimerRef timer, EventLoopIdleTimerMessage message, void* userData);

  EventQueueRef eventQueue = nullptr;
  pthread_t ownerThread{};
  EventHandlerUPP handlerProc = nullptr;
  EventHandlerRef handlerRef = nullptr;
  TMWMutex* mutex = nullptr;
  EventLoopIdleTimerUPP timerProc = nullptr;
  // Toolbox timer for each id, null while stopped. An id is entered and erased here together with
  // its entry in timerEvents.
  std::map<long, EventLoopTimerRef> timers;
  std::list<QueueEvent> events;
  std::map<long, TimerEvent> timerEvents;
  UInt32 tag = 0;
  // The one flush event, made once and posted again whenever it is not already waiting in the queue: a
  // burst of notifications from other threads is delivered by one flush, and a post allocates nothing.
  EventRef flushEvent = nullptr;
  bool flushWaiting = false;  // under mutex: posted and not yet taken by the event loop
};

CAsyncDispatchMac::CAsyncDispatchMac() {
  tag = kLiveTag;
  ownerThread = pthread_self();
  mutex = new TMWMutex(2);
  timerProc = NewEventLoopIdleTimerUPP(&CAsyncDispatchMac::EventLoopTimerProc);
  eventQueue = GetMainEventQueue();
  handlerProc = NewEventHandlerUPP(&CAsyncDispatchMac::EventHandler);
  if (CreateEvent(nullptr, kEventClassUser, kFlushEventKind, GetCurrentEventTime(), kEventAttributeUserEvent,
                  &flushEvent) == noErr) {
    CAsyncDispatchMac* self = this;
    // Name 0 and type 0 must match what EventHandler reads back. The event keeps its own copy of
    // the pointer, so passing the address of a local is enough.
    SetEventParameter(flushEvent, 0, 0, sizeof self, &self);
  } else {
    flushEvent = nullptr;
  }
  static const EventTypeSpec kFlush{kEventClassUser, kFlushEventKind};
  InstallApplicationEventHandler(handlerProc, 1, &kFlush, this, &handlerRef);
  // Registration comes last: until then IsLive is false and the callbacks ignore this object.
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  TheRegistry().live.insert(this);
}

CAsyncDispatchMac::~CAsyncDispatchMac() {
  {
    // Leaving the registry first makes the callbacks turn this dispatcher away while the rest is
    // torn down.
    std::lock_guard<std::mutex> guard(TheRegistry().lock);
    TheRegistry().live.erase(this);
  }
  if (handlerRef) RemoveEventHandler(handlerRef);
  for (auto& t : timers) {
    if (t.second) RemoveEventLoopTimer(t.second);
  }
  DisposeEventHandlerUPP(handlerProc);
  DisposeEventLoopIdleTimerUPP(timerProc);
  TMWMutex* m = mutex;
  {
    // The lock refers to the mutex object, so this scope has to close before the delete below.
    TMWStMutexLock lock(*m);
    mutex = nullptr;
    events.clear();
  }
  delete m;
  ReleaseEvent(flushEvent);  // a copy still queued names a dispatcher no longer live
  tag = 0;
}

bool CAsyncDispatchMac::CreateTimer(IAsyncDispatchHandler* handler, long* timerId) {
  for (long id = kFirstTimerId; id < kFirstTimerId + kTimerIdCount; ++id) {
    if (timerEvents.count(id)) continue;
    timers[id] = nullptr;
    timerEvents[id] = TimerEvent{handler, 0};
    if (timerId) *timerId = id;
    return true;
  }
  return false;
}

// KillTimer and ReStartTimer change only the other map, so the iterator stays valid across them.
bool CAsyncDispatchMac::SetTimerPeriod(long timerId, long periodMs) {
  auto it = timerEvents.find(timerId);
  if (it == timerEvents.end()) return false;
  if (periodMs < 1) {
    KillTimer(timerId);
    it->second.period = 0;
  } else {
    ReStartTimer(timerId, periodMs);
    it->second.period = periodMs;
  }
  return true;
}

bool CAsyncDispatchMac::DestroyTimer(long timerId) {
  auto it = timerEvents.find(timerId);
  if (it == timerEvents.end()) return false;
  if (it->second.period != 0) KillTimer(timerId);
  timerEvents.erase(it);
  timers.erase(timerId);
  return true;
}

void CAsyncDispatchMac::NotifyEvent(IAsyncDispatchHandler* handler, long event, long param, bool forceAsync) {
  if (!mutex) return;
  // A direct delivery does not wait for the queue: if another thread's event is still queued, one
  // raised here without forceAsync reaches its handler first.
  if (!forceAsync && pthread_equal(pthread_self(), ownerThread)) {
    if (handler) handler->OnAsyncEvent(event, param);
    return;
  }
  // Set only for the caller that turns flushWaiting on; the extra reference keeps the event alive
  // for the post, which is made after the mutex is released.
  EventRef flush = nullptr;
  {
    TMWStMutexLock lock(*mutex);
    events.push_back(QueueEvent{handler, event, param});
    if (flushEvent && !flushWaiting) {
      flushWaiting = true;
      flush = RetainEvent(flushEvent);
    }
  }
  if (!flush) return;
  PostEventToQueue(eventQueue, flush, kEventPriorityHigh);
  ReleaseEvent(flush);
}

void CAsyncDispatchMac::ForgetHandler(IAsyncDispatchHandler* handler) {
  if (mutex) {
    TMWStMutexLock lock(*mutex);
    events.remove_if([&](const QueueEvent& e) { return e.handler == handler; });
  }
  for (auto& t : timerEvents) {
    // Cleared, not erased: the id stays taken until DestroyTimer, and EventLoopTimerProc skips a
    // null handler.
    if (t.second.handler == handler) t.second.handler = nullptr;
  }
}

void CAsyncDispatchMac::KillTimer(long timerId) {
  auto it = timers.find(timerId);
  if (it == timers.end()) return;
  if (it->second) RemoveEventLoopTimer(it->second);
  it->second = nullptr;
}

void CAsyncDispatchMac::ReStartTimer(long timerId, long periodMs) {
  KillTimer(timerId);
  EventLoopTimerRef timer = nullptr;
  // The same value serves as first delay and as interval: 250 ms gives 0.25 s for both.
  const double seconds = double(periodMs) / 1000.0;
  if (InstallEventLoopIdleTimer(GetMainEventLoop(), seconds, seconds, timerProc, this, &timer) == noErr)
    timers[timerId] = timer;
}

void CAsyncDispatchMac::OnFlushQueue() {
  // Taken from the queue: an event raised from now on, while the ones before it are delivered (a handler may
  // run a nested event loop), posts the flush again.
  if (mutex) {
    TMWStMutexLock lock(*mutex);
    flushWaiting = false;
  }
  // Events leave one at a time and the mutex is free during the call, so a handler can notify
  // again, or be destroyed and have its remaining entries removed. A nested flush may empty the
  // list; this loop then finds nothing and returns.
  for (;;) {
    if (!mutex) return;
    QueueEvent next;
    {
      TMWStMutexLock lock(*mutex);
      if (events.empty()) return;
      next = events.front();
      events.pop_front();
    }
    if (next.handler) next.handler->OnAsyncEvent(next.event, next.param);
    // Must precede the next look at mutex, which would otherwise read a deleted object.
    if (!IsLive(this)) return;  // a handler deleted this dispatcher
  }
}

// Each dispatcher installs this for the same event kind, and returning noErr ends the event's
// handling. The one called may therefore not be the one addressed, so the target comes from the
// event and not from the user data.
OSStatus CAsyncDispatchMac::EventHandler(EventHandlerCallRef, EventRef event, void*) {
  CAsyncDispatchMac* named = nullptr;
  if (GetEventParameter(event, 0, 0, nullptr, sizeof named, nullptr, &named) != noErr) return noErr;
  if (GetEventClass(event) != kEventClassUser || GetEventKind(event) != kFlushEventKind) return noErr;
  if (IsLive(named) && named->tag == kLiveTag) named->OnFlushQueue();
  return noErr;
}

void CAsyncDispatchMac::EventLoopTimerProc(EventLoopTimerRef timer, EventLoopIdleTimerMessage, void* userData) {
  auto* self = static_cast<CAsyncDispatchMac*>(userData);
  if (!IsLive(self)) return;
  for (auto& t : self->timers) {
    if (t.second != timer) continue;
    auto ev = self->timerEvents.find(t.first);
    if (ev != self->timerEvents.end() && ev->second.handler) ev->second.handler->OnAsyncTimer(t.first);
    // The handler may have destroyed this timer or the whole dispatcher, so neither the iterator
    // nor self is touched after the call.
    return;
  }
}

}  // namespace AsyncDispatchMac

IAsyncDispatchHandler::~IAsyncDispatchHandler() {
  // Under the registry lock no dispatcher can be destroyed meanwhile.
  using AsyncDispatchMac::TheRegistry;
  std::lock_guard<std::mutex> guard(TheRegistry().lock);
  // ForgetHandler takes each dispatcher's mutex while the registry lock is held, so no code may
  // ask for the registry while holding such a mutex.
  for (auto* d : TheRegistry().live) d->ForgetHandler(this);
}

IAsyncDispatch* AsyncDispatchCreate() { return new AsyncDispatchMac::CAsyncDispatchMac; }
