#pragma once
// Telling a list of sinks, guarded by the lock that guards the list. The sinks are called with the lock
// free: a sink reads the model under other locks (the image's), whose holders may register sinks meanwhile,
// so holding the list's lock across a call would take the two locks in both orders.
#include <algorithm>
#include <vector>

#include "framework/LumLock.h"

namespace Q52230 {

// Walks a snapshot, so a sink may register or unregister sinks while it is called; a sink unregistered
// during the walk is not called any more.
template <typename Sink, typename Call>
void CallSinks(CLumCriticalSection& lock, const std::vector<Sink*>& sinks, Call call) {
  std::vector<Sink*> snapshot;
  {
    CLumAutoLock hold(lock);
    snapshot = sinks;
  }
  for (Sink* sink : snapshot) {
    {
      CLumAutoLock hold(lock);
      if (std::find(sinks.begin(), sinks.end(), sink) == sinks.end()) continue;
    }
    call(sink);
  }
}

}  // namespace Q52230
