#pragma once
// The plug-in's worker thread for background work that would hold its message thread too long: compressing
// the state's changed blocks for the chunk memo. One per process, started with the first instance and ended
// and joined with the last, so that a host may unload the plug-in. The audio thread never touches it.
#include <functional>

namespace zemra::archive_worker {

// How the system lists the thread.
inline constexpr const char* kThreadName = "zemra-archives";

// Starts the thread for the first user; every Acquire takes one Release, and the last one drops the jobs not
// yet started, waits for the one running and joins the thread.
void Acquire();
void Release();
// Queues `job` for the thread; dropped when no instance holds it.
void Post(std::function<void()> job);
// Whether the thread has run every job it was given and waits for the next (a job whose block was archived
// meanwhile by a save still runs, and only then finds nothing to do).
bool Waiting();

}  // namespace zemra::archive_worker
