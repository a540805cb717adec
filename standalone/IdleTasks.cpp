/*
 * Keeps a first-in, first-out queue of task ids without duplicates, filled by raising ids and
 * emptied by a tick of the idle timer. The mutex covers the queue alone and is released before a
 * handler runs, so a handler can raise further ids, which the same drain then picks up.
 */
#include "standalone/IdleTasks.h"

#include <algorithm>
#include <atomic>
#include <list>
#include <map>

#include "compat/toolbox/IdleWork.h"
#include "platform/TMWUtils.h"

namespace {

TMWMutex& QueueMutex() {
  static TMWMutex* mutex = new TMWMutex(2);
  return *mutex;
}
std::list<int> gIdleTaskQueue;
std::atomic<int> gDoingIdleTaskID{0};
std::map<int, IdleTaskHandler> g_handlers;
IdleTaskHandler g_whenEmpty = nullptr;

}  // namespace

void DemandIdleTask(int id) {
  TMWStMutexLock lock(QueueMutex());
  if (id >= 1 && id <= 4 && id == gDoingIdleTaskID) return;
  if (std::find(gIdleTaskQueue.begin(), gIdleTaskQueue.end(), id) != gIdleTaskQueue.end()) return;
  gIdleTaskQueue.push_back(id);
  compat::RequestIdleTick();
}

void SetIdleTaskHandler(int id, IdleTaskHandler handler) {
  g_handlers[id] = handler;
}
void SetIdleTaskQueueEmptyHandler(IdleTaskHandler handler) {
  g_whenEmpty = handler;
}

void RunIdleTasks() {
  for (;;) {
    int id = 0;
    {
      TMWStMutexLock lock(QueueMutex());
      if (!gIdleTaskQueue.empty()) {
        id = gIdleTaskQueue.front();
        gIdleTaskQueue.pop_front();
      }
    }
    if (!id) break;
    // The previous id is put back afterwards, so a drain nested inside a handler leaves the outer
    // task marked as running.
    const int before = gDoingIdleTaskID.exchange(id);
    auto it = g_handlers.find(id);
    try {
      if (it != g_handlers.end() && it->second) it->second();
    } catch (const std::exception&) {
      // A failing task ends; the application goes on.
    }
    gDoingIdleTaskID = before;
  }
  if (g_whenEmpty) g_whenEmpty();
}
