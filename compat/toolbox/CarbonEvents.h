#pragma once
// The event loop: one per process, run on the main thread.
//
// Targets. Every event target (the application, and the windows, controls and views that the window
// layer creates with NewEventTarget) holds handlers for lists of (class, kind). Sending an event to a
// target calls the matching handlers of that target, newest first, then those of its parent, then the
// parent's parent (control -> window -> application). A handler returns noErr when it handled the event
// and eventNotHandledErr (-9874) to pass it on; CallNextEventHandler runs the rest of the chain from
// inside a handler and hands back its result. Handlers may install or remove handlers (their own
// included) while they run.
//
// Events. An event has a class, a kind, a time and typed parameters by four-character name. Events
// posted to the main queue (from any thread) are sent, on the main thread when the loop runs, to their
// kEventParamPostTarget target or else to the application target; high priority goes first.
//
// Timers. Event-loop timers fire on the main thread after their first delay, then every interval until
// removed (interval 0: once). Idle timers do the same while the user is idle; user input (NoteUserActivity)
// ends the idle time: the timer gets kEventLoopIdleTimerStopped and starts its delay again. All times are
// on the process clock (compat/Clock.h), so tests with a time scale run timers fast.
//
// Loops. RunCurrentEventLoop, RunApplicationEventLoop and RunAppModalLoopForWindow nest freely; every
// level keeps timers firing and posted events flowing. Quit calls end the innermost matching level.
#include "compat/toolbox/MacTypes.h"

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef struct OpaqueWindowPtr* WindowRef;

using EventTime = double;          // seconds
using EventTimeout = double;       // seconds
using EventTimerInterval = double;  // seconds
using EventParamName = OSType;
using EventParamType = OSType;
using EventPriority = SInt16;
using EventAttributes = UInt32;
using EventLoopIdleTimerMessage = UInt16;

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

enum : OSStatus {
  eventAlreadyPostedErr = -9860,
  eventTargetBusyErr = -9861,
  eventClassInvalidErr = -9862,
  eventParameterNotFoundErr = -9870,
  eventHandlerAlreadyInstalledErr = -9872,
  eventInternalErr = -9868,
  eventNotHandledErr = -9874,
  eventLoopTimedOutErr = -9875,
  eventLoopQuitErr = -9876,
  eventNotInQueueErr = -9877,
};

enum : EventPriority { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };
enum : EventAttributes { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };
enum : EventLoopIdleTimerMessage {
  kEventLoopIdleTimerStarted = 1,
  kEventLoopIdleTimerIdling = 2,
  kEventLoopIdleTimerStopped = 3,
};

// Event classes and the kinds used here.
constexpr OSType kEventClassMouse = MakeOSType("mous");
constexpr OSType kEventClassKeyboard = MakeOSType("keyb");
constexpr OSType kEventClassApplication = MakeOSType("appl");
constexpr OSType kEventClassCommand = MakeOSType("cmds");
constexpr OSType kEventClassControl = MakeOSType("cntl");
constexpr OSType kEventClassWindow = MakeOSType("wind");
constexpr OSType kEventClassMenu = MakeOSType("menu");
constexpr OSType kEventClassUser = MakeOSType("user");
enum : UInt32 {
  kEventCommandProcess = 1,
  kEventControlHit = 1,
  kEventControlDraw = 4,
  kEventControlSetFocusPart = 7,
  kEventControlValueFieldChanged = 151,
  kEventWindowClickDragRgn = 32,  // a press in the title bar: unhandled, the window is dragged
  kEventWindowClose = 72,
  kEventWindowDispose = 1005,
};

// Parameter names and types (typeWildCard accepts any type when reading).
constexpr OSType typeWildCard = MakeOSType("****");
constexpr OSType typeSInt16 = MakeOSType("shor");
constexpr OSType typeSInt32 = MakeOSType("long");
constexpr OSType typeUInt32 = MakeOSType("magn");
constexpr OSType typeSInt64 = MakeOSType("comp");
constexpr OSType typeBoolean = MakeOSType("bool");
constexpr OSType typeFloat = MakeOSType("doub");
constexpr OSType typeType = MakeOSType("type");
constexpr OSType typeChar = MakeOSType("TEXT");
constexpr OSType typeUnicodeText = MakeOSType("utxt");
constexpr OSType typeCFStringRef = MakeOSType("cfst");
constexpr OSType typeQDPoint = MakeOSType("QDpt");
constexpr OSType typeQDRectangle = MakeOSType("qdrt");
constexpr OSType typeHICommand = MakeOSType("hcmd");
constexpr OSType typeWindowRef = MakeOSType("wind");
constexpr OSType typeControlRef = MakeOSType("ctrl");
constexpr OSType typeEventTargetRef = MakeOSType("etrg");
constexpr OSType typeVoidPtr = MakeOSType("void");
constexpr OSType kEventParamDirectObject = MakeOSType("----");
constexpr OSType kEventParamPostTarget = MakeOSType("ptrg");
constexpr OSType kEventParamWindowRef = MakeOSType("wind");
constexpr OSType kEventParamControlRef = MakeOSType("ctrl");

struct EventTypeSpec {
  UInt32 eventClass;
  UInt32 eventKind;
};

// A command record; the cancel button's command is kHICommandCancel.
struct HICommand {
  UInt32 attributes;
  UInt32 commandID;
};
constexpr UInt32 kHICommandOK = MakeOSType("ok  ");
constexpr UInt32 kHICommandCancel = MakeOSType("not!");

using EventHandlerProcPtr = OSStatus (*)(EventHandlerCallRef callRef, EventRef event, void* userData);
using EventHandlerUPP = EventHandlerProcPtr;
using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;
using EventLoopIdleTimerProcPtr = void (*)(EventLoopTimerRef timer, EventLoopIdleTimerMessage message,
                                           void* userData);
using EventLoopIdleTimerUPP = EventLoopIdleTimerProcPtr;

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr p) { return p; }
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr p) { return p; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}
inline EventLoopIdleTimerUPP NewEventLoopIdleTimerUPP(EventLoopIdleTimerProcPtr p) { return p; }
inline void DisposeEventLoopIdleTimerUPP(EventLoopIdleTimerUPP) {}

// Events (any thread; an event must not be changed while another thread reads it).
OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 kind, EventTime when, EventAttributes flags,
                     EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
EventTime GetEventTime(EventRef event);
EventTime GetCurrentEventTime();
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, ByteCount size,
                           const void* data);
// eventParameterNotFoundErr when absent; errAECoercionFail when the stored type differs from desiredType
// (unless typeWildCard). At most bufferSize bytes are copied; outActualSize gets the stored size.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, ByteCount bufferSize, ByteCount* outActualSize,
                           void* outData);

// Targets and handlers (main thread).
EventTargetRef GetApplicationEventTarget();
// A target for a window, control or view; its handlers are removed when it is disposed.
EventTargetRef NewEventTarget(EventTargetRef parent);
void DisposeEventTarget(EventTargetRef target);
void SetEventTargetParent(EventTargetRef target, EventTargetRef parent);
EventTargetRef GetEventTargetParent(EventTargetRef target);
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
inline OSStatus InstallApplicationEventHandler(EventHandlerUPP h, ItemCount n, const EventTypeSpec* list,
                                               void* userData, EventHandlerRef* outRef) {
  return InstallEventHandler(GetApplicationEventTarget(), h, n, list, userData, outRef);
}
OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes, const EventTypeSpec* list);
OSStatus RemoveEventHandler(EventHandlerRef handler);
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event);

// The main queue (posting from any thread).
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, ItemCount numTypes, const EventTypeSpec* list);
OSStatus FlushEventQueue(EventQueueRef queue);
ItemCount GetNumEventsInQueue(EventQueueRef queue);

// Loops and timers (main thread).
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
// eventLoopTimedOutErr after the timeout (kEventDurationForever: none), eventLoopQuitErr after QuitEventLoop.
OSStatus RunCurrentEventLoop(EventTimeout timeout);
OSStatus QuitEventLoop(EventLoopRef loop);
void RunApplicationEventLoop();
void QuitApplicationEventLoop();
// Runs until QuitAppModalLoopForWindow for this window (paramErr when no loop runs for it).
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
OSStatus InstallEventLoopIdleTimer(EventLoopRef loop, EventTimerInterval delay, EventTimerInterval interval,
                                   EventLoopIdleTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
// The timer fires `nextFire` seconds from now (kEventDurationForever: not until set again).
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
