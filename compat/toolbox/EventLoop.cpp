/*
 * Runs Carbon-style events, handlers, timers and nested loops over a backend that polls input,
 * waits and wakes. A turn of RunFrame checks for quit and the caller's condition, polls, takes
 * pending idle requests, then fires one due timer or dispatches one posted event, and waits only
 * when there was neither. A dispatched event passes through its target's handlers, newest first,
 * then those of the parents, until one handles it. The queue has a mutex so other threads can
 * post; targets, timers and frames have none and belong to the loop thread, which other threads
 * reach through atomic flags.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "compat/Clock.h"
#include "compat/Lasting.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/toolbox/ToolboxBackend.h"

struct OpaqueEventRef {
  struct Param {
    EventParamType type;
    std::vector<uint8_t> data;
  };
  // The creator owns the first reference. The count is atomic because events cross threads through
  // the queue; the parameters have no lock of their own.
  std::atomic<int> refs{1};
  UInt32 eventClass = 0;
  UInt32 kind = 0;
  EventTime time = 0;
  std::map<EventParamName, Param> params;
};

// Owned by its target's handler list and by the chains built from it. The EventHandlerRef given to
// callers is a bare pointer that owns nothing.
struct OpaqueEventHandlerRef {
  EventTargetRef target = nullptr;
  EventHandlerUPP proc = nullptr;
  std::vector<EventTypeSpec> types;
  void* userData = nullptr;
  // Tells a chain that still holds this record to skip it.
  bool removed = false;

  bool Handles(UInt32 cls, UInt32 kind) const {
    for (const EventTypeSpec& t : types) {
      if (t.eventClass == cls && t.eventKind == kind) return true;
    }
    return false;
  }
};
using HandlerPtr = std::shared_ptr<OpaqueEventHandlerRef>;

// The matching handlers of a target and its parents for one class and kind, in calling order. A dispatch
// holds the one it runs, so handlers installed or removed meanwhile change only later dispatches.
using Chain = std::shared_ptr<const std::vector<HandlerPtr>>;

struct OpaqueEventTargetRef {
  EventTargetRef parent = nullptr;
  std::vector<HandlerPtr> handlers;  // newest first
  // The chains sent to this target so far; one is good while the handlers' generation is unchanged.
  struct CachedChain {
    UInt32 eventClass, kind;
    uint64_t generation;
    Chain chain;
  };
  std::vector<CachedChain> chains;
};

// One dispatch: the chain it runs and where it is.
struct OpaqueEventHandlerCallRef {
  Chain chain;
  size_t pos = 0;
  // Set by CallNextEventHandler: the rest of the chain has had its turn, so RunChain must not run
  // it a second time.
  bool ranRest = false;
};

struct OpaqueEventQueueRef {
  // Events still queued when the state goes (the unload of a plug-in whose loop has ended).
  ~OpaqueEventQueueRef() {
    for (auto& [priority, event] : events) ReleaseEvent(event);
  }
  std::mutex lock;
  std::deque<std::pair<EventPriority, EventRef>> events;
};

// Holds nothing: its address is the handle, and the calls that take a loop ignore the argument.
struct OpaqueEventLoopRef {};

struct OpaqueEventLoopTimerRef {
  EventLoopTimerUPP proc = nullptr;
  EventLoopIdleTimerUPP idleProc = nullptr;
  void* userData = nullptr;
  uint64_t next = 0;  // process microseconds
  uint64_t interval = 0;
  uint64_t delay = 0;
  bool idleStarted = false;
  // Waiting for work: fires every `interval` only while there is some, else every `rest`.
  uint64_t rest = 0;
  uint64_t fired = 0;  // when it last fired
};
using TimerPtr = std::shared_ptr<OpaqueEventLoopTimerRef>;

namespace {

constexpr uint64_t kNever = UINT64_MAX;

enum class FrameKind { Current, Application, Modal, Pump };

// One running loop, kept on the stack of the function that runs it; the state's `frames` holds
// pointers to them, innermost last.
struct LoopFrame {
  FrameKind kind;
  WindowRef window = nullptr;
  bool quit = false;
};

// Everything here but the queue belongs to the event-loop thread.
struct LoopState {
  OpaqueEventTargetRef application;
  OpaqueEventQueueRef queue;
  OpaqueEventLoopRef loop;
  std::vector<LoopFrame*> frames;
  std::vector<TimerPtr> timers;
  // Counts every change to any target's handlers, their types or a target's parent: a chain built
  // under another generation may be out of date.
  uint64_t handlersGeneration = 0;
  std::atomic<bool> threadKnown{false};
  std::atomic<std::thread::id> thread;
  uint64_t lastInput = 0;  // process microseconds; 0: none yet
};

// Outside the state, which is made on first use: a request never waits for or allocates it.
std::atomic<bool> g_tickRequested{false};
std::atomic<uint64_t> g_timersFired{0};
std::atomic<bool> g_inputSeen{false};
// Null until SetIdleRelay installs them, so the callers test them first.
std::atomic<void (*)()> g_relayTick{nullptr}, g_relayInput{nullptr};
// A pump that takes one kind of event leaves the others queued: while one runs, every post wakes it.
std::atomic<int> g_kindPumps{0};
// One second in microseconds, compared with the age of the last input to choose between a
// work-waiting timer's interval and its rest.
constexpr uint64_t kBusyAfterInput = 1000000;

LoopState& State() {
  static LoopState* state = compat::Lasting(new LoopState);
  return *state;
}

void ClaimLoopThread() {
  LoopState& s = State();
  if (!s.threadKnown.load(std::memory_order_acquire)) {
    // The id goes in before the flag is released, so a thread that sees the flag in
    // IsEventLoopThread also sees the id.
    s.thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    s.threadKnown.store(true, std::memory_order_release);
  }
}

// Rounds to the nearest microsecond, so 0.02 gives 20000; zero and negative times both give 0.
uint64_t MicrosFromSeconds(double seconds) { return seconds <= 0 ? 0 : uint64_t(seconds * 1e6 + 0.5); }

void HandlersChanged() { ++State().handlersGeneration; }

// Walks up until a target has no parent, so parent links must never form a ring, and a parent must
// outlive the targets below it or be replaced first.
Chain BuildChain(EventTargetRef target, UInt32 cls, UInt32 kind) {
  auto chain = std::make_shared<std::vector<HandlerPtr>>();
  for (EventTargetRef t = target; t; t = t->parent) {
    for (const HandlerPtr& h : t->handlers) {
      if (h->Handles(cls, kind)) chain->push_back(h);
    }
  }
  return chain;
}

// The target's chain for the class and kind: built once and reused until a handler, a type list or a
// parent changes anywhere, since one event kind is usually sent to the same target many times over.
Chain ChainFor(EventTargetRef target, UInt32 cls, UInt32 kind) {
  constexpr size_t kMostCached = 32;  // kinds sent to one target; past that the cache starts again
  const uint64_t generation = State().handlersGeneration;
  auto& cached = target->chains;
  auto it =
      std::find_if(cached.begin(), cached.end(), [&](const auto& c) { return c.eventClass == cls && c.kind == kind; });
  // The generation is global: a change at a parent makes this entry stale although the target
  // itself was not touched.
  if (it != cached.end() && it->generation == generation) return it->chain;
  Chain chain = BuildChain(target, cls, kind);
  if (it != cached.end()) {
    *it = {cls, kind, generation, chain};
  } else {
    // Clearing is harmless to a dispatch in progress, which holds its own reference to its chain.
    if (cached.size() >= kMostCached) cached.clear();
    cached.push_back({cls, kind, generation, chain});
  }
  return chain;
}

// Starts at `from` and stops at the first handler that returns something other than
// eventNotHandledErr. When a handler has passed the event on itself, its status is final even if
// that is eventNotHandledErr.
OSStatus RunChain(OpaqueEventHandlerCallRef& call, EventRef event, size_t from) {
  const std::vector<HandlerPtr>& chain = *call.chain;
  for (size_t i = from; i < chain.size(); ++i) {
    const HandlerPtr& h = chain[i];
    // The chain was fixed when the dispatch began, so a handler removed by an earlier one in it is
    // still listed here.
    if (h->removed) continue;
    call.pos = i;
    // Cleared before each call, because a nested run over the same record may have left it set.
    call.ranRest = false;
    OSStatus status = h->proc(&call, event, h->userData);
    if (call.ranRest || status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

// Compares addresses without reading through the handle, so a handle that is no longer listed
// gives null.
TimerPtr FindTimer(EventLoopTimerRef timer) {
  for (const TimerPtr& t : State().timers) {
    if (t.get() == timer) return t;
  }
  return nullptr;
}

uint64_t NextTimerDue() {
  uint64_t next = kNever;
  for (const TimerPtr& t : State().timers) next = std::min(next, t->next);
  return next;
}

// A requested tick brings the work-waiting timers forward: to now, or to a pace after they last fired. One
// that never fired keeps its first delay.
void TakeTickRequest(uint64_t now) {
  // The cheap load comes first because this runs on every turn of the loop; the exchange then
  // takes the request exactly once.
  if (g_inputSeen.load(std::memory_order_relaxed) && g_inputSeen.exchange(false)) compat::NoteUserActivity();
  // The flag is cleared before the timers are moved, so a request made meanwhile raises it again
  // and is taken on a later turn.
  if (!g_tickRequested.load(std::memory_order_relaxed) || !g_tickRequested.exchange(false)) return;
  // With an interval of 20000 and a last firing at 5000000, a request at 5005000 brings the timer
  // to 5020000, and one at 5100000 brings it to now. The outer minimum keeps a request from
  // delaying a timer.
  for (const TimerPtr& t : State().timers)
    if (t->rest > 0 && t->fired) t->next = std::min(t->next, std::max(now, t->fired + t->interval));
}

// Fires the earliest timer that is due; false when none is.
bool FireOneDueTimer(uint64_t now) {
  // A counted reference, so the timer survives its own callback removing it. The next time is also
  // set before the callback, which may then change it or run a nested loop without this firing
  // being repeated.
  TimerPtr due;
  for (const TimerPtr& t : State().timers) {
    if (t->next <= now && (!due || t->next < due->next)) due = t;
  }
  if (!due) return false;
  g_timersFired.fetch_add(1, std::memory_order_relaxed);
  due->fired = now;
  if (due->rest > 0) {
    const uint64_t lastInput = State().lastInput;
    due->next = now + (lastInput && now - lastInput < kBusyAfterInput ? due->interval : due->rest);
  } else if (due->interval > 0) {
    // Skips to the first multiple after now: due at 1000 with an interval of 100 and now 1350,
    // missed is 4 and the next time is 1400.
    uint64_t missed = (now - due->next) / due->interval + 1;  // no burst after a stall
    due->next += missed * due->interval;
  } else {
    // A one-shot timer stays in the list, parked, until it is removed or given a new time.
    due->next = kNever;
  }
  if (due->idleProc) {
    // The first firing of an idle period says started and later ones say idling; NoteUserActivity
    // resets the flag.
    EventLoopIdleTimerMessage message = due->idleStarted ? kEventLoopIdleTimerIdling : kEventLoopIdleTimerStarted;
    due->idleStarted = true;
    due->idleProc(due.get(), message, due->userData);
  } else {
    due->proc(due.get(), due->userData);
  }
  return true;
}

// Takes the first posted event that `wanted` accepts (the others keep their places) and sends it to its target.
template <class Wanted>
bool DispatchFirstPosted(Wanted wanted) {
  LoopState& s = State();
  EventRef event = nullptr;
  {
    // Only the search and removal are done under the lock. Handlers run after it is released,
    // since they may post and the mutex is not recursive; `wanted` runs inside it and must not
    // touch the queue.
    std::lock_guard<std::mutex> guard(s.queue.lock);
    auto& events = s.queue.events;
    auto it = std::find_if(events.begin(), events.end(), [&](const auto& e) { return wanted(e.second); });
    if (it == events.end()) return false;
    // The queue's reference passes to this function, which releases it after the dispatch.
    event = it->second;
    events.erase(it);
  }
  EventTargetRef target = nullptr;
  // The target travels as an event parameter; when it is absent, of another type or null, the
  // application target gets the event.
  if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof target, nullptr,
                        &target) != noErr ||
      !target)
    target = GetApplicationEventTarget();
  SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return true;
}

bool DispatchOnePostedEvent() {
  return DispatchFirstPosted([](EventRef) { return true; });
}

bool DispatchOnePostedEventOf(uint32_t eventClass, uint32_t kind) {
  return DispatchFirstPosted([&](EventRef e) { return e->eventClass == eventClass && e->kind == kind; });
}

// Runs the loop until the frame is quit, `done` holds or the deadline passes.
OSStatus RunFrame(LoopFrame& frame, uint64_t deadline, const std::function<bool()>* done) {
  ClaimLoopThread();
  LoopState& s = State();
  s.frames.push_back(&frame);
  // The result when the deadline ends the loop; a quit or a condition that holds replaces it.
  OSStatus result = eventLoopTimedOutErr;
  for (;;) {
    if (frame.quit) {
      result = eventLoopQuitErr;
      break;
    }
    if (done && (*done)()) {
      result = noErr;
      break;
    }
    // Looked up each turn: opening a window inside this loop may install another backend.
    compat::ToolboxBackend& backend = compat::CurrentToolboxBackend();
    backend.PollInput();
    uint64_t now = compat::NowMicros();
    TakeTickRequest(now);
    // One piece of work a turn, so quit and `done` are looked at between any two. A due timer goes
    // before a posted event.
    if (FireOneDueTimer(now) || DispatchOnePostedEvent()) continue;
    // Tested only once nothing is due, so a deadline of now still handles the work already
    // waiting, which PumpPendingEvents relies on.
    if (now >= deadline) break;
    // Cannot wrap: the deadline is past now by the check above, and a timer due by now would have
    // fired instead.
    uint64_t wait = std::min(deadline, NextTimerDue()) - now;
    // A pump also watches conditions that other threads change without posting.
    if (done) wait = std::min<uint64_t>(wait, 20000);
    backend.WaitForWork(wait);
  }
  // The frame is on the caller's stack, so its pointer must leave the list before this returns.
  s.frames.erase(std::find(s.frames.begin(), s.frames.end(), &frame));
  return result;
}

// A negative time means no deadline; zero means now.
uint64_t DeadlineAfter(double seconds) {
  return seconds < 0 ? kNever : compat::NowMicros() + MicrosFromSeconds(seconds);
}

// Only marks the frame. A loop nested inside it has to return before the marked one can see the
// flag; the wake ends a wait in progress.
void QuitFrame(LoopFrame* frame) {
  frame->quit = true;
  compat::CurrentToolboxBackend().Wake();
}

}  // namespace

// ---- events

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes,
                     EventRef* outEvent) {
  if (!outEvent) return paramErr;
  auto* event = new OpaqueEventRef;
  event->eventClass = eventClass;
  event->kind = kind;
  // A time of zero or less stands for the present.
  event->time = when > 0 ? when : GetCurrentEventTime();
  *outEvent = event;
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (event) event->refs.fetch_add(1, std::memory_order_relaxed);
  return event;
}

void ReleaseEvent(EventRef event) {
  if (event && event->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete event;
}

UInt32 GetEventClass(EventRef event) { return event ? event->eventClass : 0; }
UInt32 GetEventKind(EventRef event) { return event ? event->kind : 0; }
EventTime GetEventTime(EventRef event) { return event ? event->time : 0; }
EventTime GetCurrentEventTime() { return double(compat::NowMicros()) / 1e6; }

// Copies the bytes and replaces an earlier value of the same name, whatever its type was. A size
// of zero with null data stores an empty value.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data) {
  if (!event || (size && !data)) return paramErr;
  OpaqueEventRef::Param& p = event->params[name];
  p.type = type;
  p.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  return noErr;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData) {
  if (!event) return paramErr;
  auto it = event->params.find(name);
  if (it == event->params.end()) return eventParameterNotFoundErr;
  const OpaqueEventRef::Param& p = it->second;
  // Nothing is converted: the type must match exactly unless the caller asks for the wildcard.
  if (desiredType != typeWildCard && desiredType != p.type) return errAECoercionFail;
  if (outActualType) *outActualType = p.type;
  if (outActualSize) *outActualSize = p.data.size();
  // A short buffer gets the leading bytes and still noErr: 8 stored bytes read into 4 copy 4 and
  // report an actual size of 8. A null buffer asks for type and size alone.
  if (outData && !p.data.empty()) std::memcpy(outData, p.data.data(), std::min<size_t>(bufferSize, p.data.size()));
  return noErr;
}

// ---- targets and handlers

EventTargetRef GetApplicationEventTarget() { return &State().application; }

EventTargetRef NewEventTarget(EventTargetRef parent) {
  auto* target = new OpaqueEventTargetRef;
  target->parent = parent;
  return target;
}

void DisposeEventTarget(EventTargetRef target) {
  // The application target is a member of the state, not an allocation of its own, so it is never
  // deleted.
  if (!target || target == GetApplicationEventTarget()) return;
  HandlersChanged();
  // A running dispatch may still hold these records; the mark makes it skip them once the target
  // is gone.
  for (const HandlerPtr& h : target->handlers) {
    h->removed = true;
    h->target = nullptr;
  }
  delete target;
}

void SetEventTargetParent(EventTargetRef target, EventTargetRef parent) {
  if (target && target != parent) {
    target->parent = parent;
    HandlersChanged();
  }
}

EventTargetRef GetEventTargetParent(EventTargetRef target) { return target ? target->parent : nullptr; }

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (!target || !handler || (numTypes && !list)) return paramErr;
  ClaimLoopThread();
  auto h = std::make_shared<OpaqueEventHandlerRef>();
  h->target = target;
  h->proc = handler;
  // With no types the handler matches nothing until AddEventTypesToHandler gives it some.
  h->types.assign(list, list + numTypes);
  h->userData = userData;
  // Inserting at the front gives the newest handler the first chance at an event.
  target->handlers.insert(target->handlers.begin(), h);
  HandlersChanged();
  if (outRef) *outRef = h.get();
  return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list) {
  if (!handler || handler->removed || (numTypes && !list)) return paramErr;
  handler->types.insert(handler->types.end(), list, list + numTypes);
  HandlersChanged();
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (!handler || handler->removed || !handler->target) return paramErr;
  std::vector<HandlerPtr>& list = handler->target->handlers;
  auto it = std::find_if(list.begin(), list.end(), [&](const HandlerPtr& h) { return h.get() == handler; });
  if (it == list.end()) return paramErr;
  // Both fields are written before the erase, which may drop the last reference and free the
  // record.
  handler->removed = true;
  handler->target = nullptr;
  list.erase(it);  // a dispatch that is running keeps the record alive until it ends
  HandlersChanged();
  return noErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (!event || !target) return paramErr;
  OpaqueEventHandlerCallRef call;
  // The call holds its own reference to the chain, so a handler may change or dispose the target
  // while it runs.
  call.chain = ChainFor(target, event->eventClass, event->kind);
  // Keeps the event alive through the chain even if a handler releases the caller's reference.
  RetainEvent(event);
  OSStatus status = RunChain(call, event, 0);
  ReleaseEvent(event);
  return status;
}

// Lets a handler run those after it and then act on their result. It runs them before returning,
// so the caller sees their status and their changes to the event.
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
  if (!callRef) return paramErr;
  size_t here = callRef->pos;
  OSStatus status = RunChain(*callRef, event, here + 1);
  // The nested run moved the position; it is put back so that a second call from the same handler
  // starts from the same place.
  callRef->pos = here;
  callRef->ranRest = true;
  return status;
}

// ---- queue

EventQueueRef GetMainEventQueue() { return &State().queue; }
EventQueueRef GetCurrentEventQueue() { return &State().queue; }

OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
  if (!queue || !event) return paramErr;
  bool wasEmpty;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    auto& events = queue->events;
    wasEmpty = events.empty();
    // The queue runs from the highest priority down, each priority in posting order, so an event goes
    // after the last one of its priority or higher: usually the end, found without a search.
    auto at =
        wasEmpty || events.back().first >= priority
            ? events.end()
            : std::partition_point(events.begin(), events.end(), [&](const auto& e) { return e.first >= priority; });
    // The queue takes a reference of its own; the poster still has to release the one it holds.
    // With priorities 2, 1, 1, 0 queued, a new 1 goes between the last 1 and the 0.
    events.insert(at, {priority, RetainEvent(event)});
  }
  // The loop takes every queued event before it waits again, so only the first of a run must wake it.
  if (wasEmpty || g_kindPumps.load() > 0) compat::CurrentToolboxBackend().Wake();
  return noErr;
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, ItemCount numTypes, const EventTypeSpec* list) {
  if (!queue || (numTypes && !list)) return paramErr;
  std::vector<EventRef> dropped;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    auto matches = [&](const std::pair<EventPriority, EventRef>& e) {
      for (ItemCount i = 0; i < numTypes; ++i) {
        if (list[i].eventClass == e.second->eventClass && list[i].eventKind == e.second->kind) return true;
      }
      return false;
    };
    for (auto it = queue->events.begin(); it != queue->events.end();) {
      if (matches(*it)) {
        dropped.push_back(it->second);
        it = queue->events.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Released outside the lock, so freeing events does not hold up threads that post.
  for (EventRef e : dropped) ReleaseEvent(e);
  return noErr;
}

OSStatus FlushEventQueue(EventQueueRef queue) {
  if (!queue) return paramErr;
  std::deque<std::pair<EventPriority, EventRef>> dropped;
  {
    std::lock_guard<std::mutex> guard(queue->lock);
    dropped.swap(queue->events);
  }
  for (auto& e : dropped) ReleaseEvent(e.second);
  return noErr;
}

ItemCount GetNumEventsInQueue(EventQueueRef queue) {
  if (!queue) return 0;
  std::lock_guard<std::mutex> guard(queue->lock);
  return queue->events.size();
}

// ---- loops

EventLoopRef GetMainEventLoop() { return &State().loop; }
EventLoopRef GetCurrentEventLoop() { return &State().loop; }

// A negative timeout runs until quit. The result tells a quit from a timeout.
OSStatus RunCurrentEventLoop(EventTimeout timeout) {
  LoopFrame frame{FrameKind::Current};
  return RunFrame(frame, DeadlineAfter(timeout), nullptr);
}

OSStatus QuitEventLoop(EventLoopRef) {
  LoopState& s = State();
  // Picks the innermost loop not yet told to quit, so two calls in a row end two nested loops.
  for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it) {
    if (!(*it)->quit) {
      QuitFrame(*it);
      return noErr;
    }
  }
  return paramErr;
}

void RunApplicationEventLoop() {
  LoopFrame frame{FrameKind::Application};
  RunFrame(frame, kNever, nullptr);
}

void QuitApplicationEventLoop() {
  LoopState& s = State();
  for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it) {
    if ((*it)->kind == FrameKind::Application && !(*it)->quit) return QuitFrame(*it);
  }
}

OSStatus RunAppModalLoopForWindow(WindowRef window) {
  if (!window) return paramErr;
  // The window only labels the frame for QuitAppModalLoopForWindow; events for other windows are
  // dispatched as usual.
  LoopFrame frame{FrameKind::Modal, window};
  RunFrame(frame, kNever, nullptr);
  return noErr;
}

OSStatus QuitAppModalLoopForWindow(WindowRef window) {
  LoopState& s = State();
  for (auto it = s.frames.rbegin(); it != s.frames.rend(); ++it) {
    if ((*it)->kind == FrameKind::Modal && (*it)->window == window && !(*it)->quit) {
      QuitFrame(*it);
      return noErr;
    }
  }
  return paramErr;
}

// ---- timers

namespace {

// The state's list owns the timer and the returned handle is good until RemoveEventLoopTimer. An
// interval of zero or less makes it fire once.
OSStatus AddTimer(TimerPtr timer, EventTimerInterval fireDelay, EventTimerInterval interval,
                  EventLoopTimerRef* outTimer) {
  ClaimLoopThread();
  timer->delay = MicrosFromSeconds(fireDelay);
  timer->interval = MicrosFromSeconds(interval);
  // A negative first delay leaves the timer parked until something sets its next time.
  timer->next = fireDelay < 0 ? kNever : compat::NowMicros() + timer->delay;
  State().timers.push_back(timer);
  if (outTimer) *outTimer = timer.get();
  // A loop already waiting worked out its wait without this timer and must do so again.
  compat::CurrentToolboxBackend().Wake();
  return noErr;
}

}  // namespace

OSStatus InstallEventLoopTimer(EventLoopRef, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (!proc) return paramErr;
  auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
  timer->proc = proc;
  timer->userData = userData;
  return AddTimer(timer, fireDelay, interval, outTimer);
}

OSStatus InstallEventLoopIdleTimer(EventLoopRef, EventTimerInterval delay, EventTimerInterval interval,
                                   EventLoopIdleTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (!proc) return paramErr;
  auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
  timer->idleProc = proc;
  timer->userData = userData;
  return AddTimer(timer, delay, interval, outTimer);
}

namespace compat {

OSStatus InstallWorkWaitingTimer(EventTimerInterval fireDelay, EventTimerInterval pace, EventTimerInterval rest,
                                 EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  // The rest must be positive because zero marks an ordinary timer, and the pace becomes the
  // timer's interval.
  if (!proc || pace <= 0 || rest < pace) return paramErr;
  auto timer = std::make_shared<OpaqueEventLoopTimerRef>();
  timer->proc = proc;
  timer->userData = userData;
  timer->rest = MicrosFromSeconds(rest);
  return AddTimer(timer, fireDelay, pace, outTimer);
}

void RequestIdleTick() {
  // While a request is pending, more of them cost one exchange: no wake and no relay call.
  if (g_tickRequested.exchange(true)) return;
  CurrentToolboxBackend().Wake();
  if (auto relay = g_relayTick.load()) relay();
}

// Leaves only a flag and a wake; the loop calls NoteUserActivity itself when TakeTickRequest sees
// it.
void NoteUserActivitySoon() {
  if (!g_inputSeen.exchange(true)) CurrentToolboxBackend().Wake();
}

void SetIdleRelay(void (*requestTick)(), void (*userActivity)()) {
  g_relayTick = requestTick;
  g_relayInput = userActivity;
}

}  // namespace compat

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  TimerPtr t = FindTimer(timer);
  if (!t) return paramErr;
  t->next = DeadlineAfter(nextFire);
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  std::vector<TimerPtr>& timers = State().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const TimerPtr& t) { return t.get() == timer; });
  if (it == timers.end()) return paramErr;
  timers.erase(it);  // a timer that is firing stays alive until its call returns
  return noErr;
}

// ---- services

namespace compat {

bool IsEventLoopThread() {
  LoopState& s = State();
  return s.threadKnown.load(std::memory_order_acquire) &&
         s.thread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void ClaimEventLoopThread() {
  LoopState& s = State();
  s.thread.store(std::this_thread::get_id(), std::memory_order_relaxed);
  s.threadKnown.store(true, std::memory_order_release);
}

void LeaveEventLoopThread() {
  if (IsEventLoopThread()) State().threadKnown.store(false, std::memory_order_release);
}

size_t EventLoopDepth() { return State().frames.size(); }

void NoteUserActivity() {
  uint64_t now = NowMicros();
  State().lastInput = now;
  if (auto relay = g_relayInput.load()) relay();
  // Works on a copy, since an idle callback may install or remove timers and so change the list.
  std::vector<TimerPtr> timers = State().timers;
  for (const TimerPtr& t : timers) {
    if (t->rest > 0 && t->fired) t->next = std::min(t->next, std::max(now, t->fired + t->interval));
    if (!t->idleProc) continue;
    // Starts the idle delay over from this input, whether or not the idle period had begun.
    t->next = now + t->delay;
    if (t->idleStarted) {
      // Cleared before the callback, so input noted from inside it does not report the stop twice.
      t->idleStarted = false;
      t->idleProc(t.get(), kEventLoopIdleTimerStopped, t->userData);
    }
  }
}

bool PumpEventsUntil(const std::function<bool()>& done, uint32_t maxLoopMs) {
  LoopFrame frame{FrameKind::Pump};
  // Widened before multiplying, since 32 bits would overflow above 4294967 ms. Both a timeout and
  // a quit give false.
  return RunFrame(frame, NowMicros() + uint64_t(maxLoopMs) * 1000, &done) == noErr;
}

void PumpEventsFor(uint32_t loopMs) {
  LoopFrame frame{FrameKind::Pump};
  RunFrame(frame, NowMicros() + uint64_t(loopMs) * 1000, nullptr);
}

bool PumpEventsOfKindUntil(uint32_t eventClass, uint32_t kind, const std::function<bool()>& done, uint32_t maxLoopMs) {
  ClaimLoopThread();
  LoopState& s = State();
  LoopFrame frame{FrameKind::Pump};
  s.frames.push_back(&frame);
  // Raised before the first look at the queue. Events of other kinds stay queued, so a post may
  // find the queue not empty and would otherwise not wake this wait.
  ++g_kindPumps;
  const uint64_t deadline = NowMicros() + uint64_t(maxLoopMs) * 1000;
  bool held = false;
  for (;;) {
    if ((held = done())) break;
    if (DispatchOnePostedEventOf(eventClass, kind)) continue;
    const uint64_t now = NowMicros();
    if (now >= deadline) break;
    compat::CurrentToolboxBackend().WaitForWork(deadline - now);
  }
  --g_kindPumps;
  s.frames.erase(std::find(s.frames.begin(), s.frames.end(), &frame));
  return held;
}

void PumpPendingEvents() {
  if (State().frames.empty()) PumpEventsFor(0);
}

uint64_t TimersFired() { return g_timersFired.load(std::memory_order_relaxed); }

uint64_t FireDueTimers() {
  // One fixed time for the whole pass: a repeating timer moves beyond it when it fires, which lets
  // the loop below end.
  const uint64_t now = NowMicros();
  TakeTickRequest(now);
  while (FireOneDueTimer(now)) {
  }
  // The clock is read again because the callbacks took time; a timer that came due meanwhile gives
  // 0 instead of a wrapped difference.
  const uint64_t next = NextTimerDue(), after = NowMicros();
  return next == kNever ? UINT64_MAX : next > after ? next - after : 0;
}

}  // namespace compat
