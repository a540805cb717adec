#pragma once
// Brings work onto the thread that created the dispatcher (the main thread): events raised there are
// delivered at once unless queuing is asked for; events from other threads are queued and delivered
// there in arrival order; timers (ids 128 to 1151) call their handler there every period.
// A handler that is destroyed gets nothing more: its queued events and its timers' calls are dropped.

class IAsyncDispatchHandler {
 public:
  virtual ~IAsyncDispatchHandler();
  virtual void OnAsyncTimer(long timerId) = 0;
  virtual void OnAsyncEvent(long event, long param) = 0;
};

class IAsyncDispatch {
 public:
  virtual ~IAsyncDispatch() = default;
  // The lowest free id from 128; false when all 1024 are taken. The timer does not run until
  // SetTimerPeriod.
  virtual bool CreateTimer(IAsyncDispatchHandler* handler, long* timerId) = 0;
  // periodMs < 1 stops the timer; otherwise (re)starts it with that period. False for an unknown id.
  virtual bool SetTimerPeriod(long timerId, long periodMs) = 0;
  virtual bool DestroyTimer(long timerId) = 0;
  // Any thread. On the creating thread without forceAsync the handler runs before this returns.
  virtual void NotifyEvent(IAsyncDispatchHandler* handler, long event, long param, bool forceAsync) = 0;
};

// Create on the thread that will receive the deliveries (it must run the event loop); the caller owns it.
IAsyncDispatch* AsyncDispatchCreate();
