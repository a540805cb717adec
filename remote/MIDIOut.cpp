#include "remote/MIDIOut.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "compat/Clock.h"
#include "framework/Trace.h"
#include "platform/MidiUtils.h"

namespace Q52230 {

namespace {
// Longest wait (scaled) for due short messages when the output closes.
constexpr uint64_t kCloseDrainMicros = 200000;

// Stamps are microseconds of the process clock; a message is due once the clock has reached its stamp.
bool Due(long long stamp) { return stamp <= (long long)compat::NowMicros(); }
}  // namespace

EventQueue::~EventQueue() { decommit(); }

bool EventQueue::commit(int cap) {
  CLumAutoLock hold(*this);
  delete[] events;
  events = cap > 0 ? new (std::nothrow) Event[size_t(cap)]() : nullptr;
  capacity = events ? uint32_t(cap) : 0;
  count = writeIndex = readIndex = 0;
  if (!inbox || inbox->Capacity() < capacity) inbox = std::make_unique<LockFreeRing<Event>>(std::max(capacity, 1u));
  DropInbox();
  queued = 0;
  limit = capacity;
  return events != nullptr;
}

void EventQueue::decommit() {
  CLumAutoLock hold(*this);
  limit = 0;
  queued -= DropInbox() + count;
  delete[] events;
  events = nullptr;
  capacity = count = writeIndex = readIndex = 0;
}

uint32_t EventQueue::DropInbox() {
  uint32_t dropped = 0;
  if (inbox)
    while (inbox->Pop(nullptr)) ++dropped;
  return dropped;
}

bool EventQueue::clear() {
  CLumAutoLock hold(*this);
  queued -= DropInbox() + count;
  count = writeIndex = readIndex = 0;
  return true;
}

bool EventQueue::isfull() { return queued.load() >= limit.load(); }

bool EventQueue::push(const Event& event) {
  if (queued.fetch_add(1) >= limit.load() || !inbox->Push(event)) {
    queued.fetch_sub(1);
    return false;
  }
  return true;
}

void EventQueue::Gather() {
  Event event;
  // The count against the limit keeps the ring from filling before the inbox is empty.
  while (count < capacity && inbox->Pop(&event)) {
    // Walk back from the newest: stamps of "now" land at the end at once.
    uint32_t at = count;
    while (at > 0 && events[(readIndex + at - 1) % capacity].time > event.time) --at;
    for (uint32_t i = count; i > at; --i) events[(readIndex + i) % capacity] = events[(readIndex + i - 1) % capacity];
    events[(readIndex + at) % capacity] = event;
    writeIndex = (writeIndex + 1) % capacity;
    ++count;
  }
}

bool EventQueue::pop(Event* event) {
  CLumAutoLock hold(*this);
  Gather();
  if (count == 0) return false;
  if (event) *event = events[readIndex];
  readIndex = (readIndex + 1) % capacity;
  --count;
  queued.fetch_sub(1);
  return true;
}

bool EventQueue::peeknext(long long* time) {
  CLumAutoLock hold(*this);
  Gather();
  if (count == 0) return false;
  if (time) *time = events[readIndex].time;
  return true;
}

void CMIDISpeedTest::BeginTest() {
  if (done || running) return;
  start = int32_t(MidiUtils::getCurrentTime());
  TRACE("Start = %d(msec)\n", start);
  running = 1;
}

void CMIDISpeedTest::EndTest() {
  if (!running || done) return;
  end = int32_t(MidiUtils::getCurrentTime());
  lap = end - start;
  TRACE("End = %d(msec) Lap = %d(msec)\n", end, lap);
  if (lap > 2000) {
    lowSpeed = 1;
    TRACE("****MIDI is LowSpeed Mode****\n");
  }
  running = 0;
  done = 1;
}

CMIDIOut::CMIDIOut() : coreOut(MIDIOutCreate()) {}

CMIDIOut::~CMIDIOut() {
  Close();
  delete coreOut;
}

bool CMIDIOut::Open(const MIDIDevKey* key, int a, int b, int queueSize) {
  speedTest.Reset();
  if (devType == eDevType_Zemra) Close();
  if (!key || key->type != eDevType_Zemra) return false;
  devType = key->type;
  out = coreOut;
  if (!out->Open(key, a, b)) return false;
  queue.commit(queueSize);
  wake.Create();
  sendLock.Create();
  open = 1;
  wake.Reset();
  thread.Run(this, "zemra-midi-out");
  return true;
}

bool CMIDIOut::Close() {
  // Mended: messages already due go out before the port closes, so a last local-control change that
  // restores the instrument on disconnect is not dropped with the queue.
  if (open && thread.IsRunning()) {
    const uint64_t giveUp = compat::NowMicros() + compat::TimeoutMicros(kCloseDrainMicros);
    long long next = 0;
    while (queue.peeknext(&next) && Due(next) && compat::NowMicros() < giveUp)
      compat::SleepMicros(500);
  }
  open = 0;
  if (thread.IsRunning()) {
    wake.Set();
    thread.Join();
  }
  wake.Destroy();
  if (devType == eDevType_Zemra && out) out->Close();
  devType = eDevType_None;
  queue.decommit();
  return true;
}

int32_t CMIDIOut::SendShort(long long time, const void* data, unsigned int size) {
  if (!open) return kRemoteFailed;
  if (!data || size == 0 || size > sizeof(EventQueue::Event::data)) return kRemoteFailed;
  EventQueue::Event event{};
  event.time = time;
  std::memcpy(event.data, data, size);
  event.size = size;
  // No lock: the audio thread forwards its notes through here.
  if (!queue.push(event)) return kRemoteQueueFull;
  wake.Set();
  return 0;
}

int32_t CMIDIOut::SendLong(const void* data, unsigned int size) {
  if (!open) return kRemoteFailed;
  // Mended: a short message due before the message starts goes first, however late its thread runs (a song
  // select queued before a store request must reach the instrument before it). Blocks that continue a
  // message take none: nothing may land inside it.
  sendLock.Lock();
  if (data && size > 0 && *static_cast<const uint8_t*>(data) == 0xF0) {
    while (SendDueShort()) {
    }
  }
  const bool sent = out->SendLong(data, size, XEvent::kInfinite);
  // When the port finished, not when this thread learnt of it: the instrument's answer may have come and
  // gone meanwhile, and the next pause counts from the later of the two.
  lastSent = sent ? out->LongSentAt() : compat::NowMicros();
  sendLock.Unlock();
  // Only a waiting short message needs the sender to look again; waking it for nothing costs a thread
  // switch between a request and its answer.
  if (queue.peeknext(nullptr)) wake.Set();
  return sent ? 0 : kRemoteFailed;
}

uint64_t CMIDIOut::QuietSince() {
  long long next = 0;
  if (open && queue.peeknext(&next) && Due(next)) return compat::NowMicros();
  return lastSent;
}

bool CMIDIOut::ClearPendings() {
  if (!open) return false;
  queue.clear();
  wake.Set();
  return true;
}

int32_t CMIDIOut::ThreadProc() {
  // Until the first waiting message is due, to the microsecond: a wait in whole milliseconds sent a
  // message stamped for later in the current millisecond up to a millisecond early. A message queued
  // meanwhile sets the event and is looked at at once.
  bool waitForever = true;
  uint64_t wait = 0;
  while (open) {
    if (waitForever) {
      wake.Wait(XEvent::kInfinite);
    } else if (wait != 0) {
      wake.WaitMicros(wait);
    }
    if (!open) break;
    long long time;
    waitForever = !queue.peeknext(&time);
    if (waitForever) continue;
    const long long now = (long long)compat::NowMicros();
    if (time > now) {
      wait = uint64_t(time - now);
      continue;
    }
    sendLock.Lock();
    SendDueShort();  // looks again: a system-exclusive send may have taken it meanwhile
    sendLock.Unlock();
    wait = 0;
  }
  return 0;
}

bool CMIDIOut::SendDueShort() {
  long long time;
  if (!queue.peeknext(&time) || !Due(time)) return false;
  // Stamped before the pop too: a message taken from the queue and not yet out counts as sent.
  lastSent = compat::NowMicros();
  EventQueue::Event event;
  if (queue.pop(&event) && !out->SendShort(event.data, event.size, uint64_t(std::max<long long>(event.time, 0)))) {
    failedShortSends++;
    TRACE("CMIDIOut: short message %02X (%u bytes) could not be sent\n", event.data[0], event.size);
  }
  lastSent = compat::NowMicros();
  return true;
}

}  // namespace Q52230
