#pragma once
// The main thread's queue of idle tasks: any thread raises a task id, which asks for a tick of the idle
// timer (60 a second after input, else resting) that runs it.
namespace patina {

enum IdleTask : int {
  kIdleTaskDeviceChangedAlert = 2,    // note alert "Device changed"
  kIdleTaskDeviceInfoErrorAlert = 4,  // note alert "Device info error"
  kIdleTaskHardwareDevicesChanged = 6,
  kIdleTaskMIDIDeviceChanged = 7,
  kIdleTaskClockSourceChanged = 8,
  kIdleTaskFormatChanged = 9,
  // (10 is the audio engine's own.)
  kIdleTaskMIDISourcesDiscovered = 11,  // the MIDI input list takes the controllers' kinds and numbers
};

}  // namespace patina

// Queues `id` unless it is queued already, or is an alert task (1 to 4) that is being shown.
void DemandIdleTask(int id);
// One tick of the idle timer: runs queued tasks (and those they raise) until the queue is empty, then the
// MIDI manager's idle.
void RunIdleTasks();
// The work of each task id; a task id without a handler does nothing. The shell and the settings window
// register theirs at start-up.
using IdleTaskHandler = void (*)();
void SetIdleTaskHandler(int id, IdleTaskHandler handler);
// Called when the queue runs empty in a tick (the MIDI manager's idle).
void SetIdleTaskQueueEmptyHandler(IdleTaskHandler handler);
