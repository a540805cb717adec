/*
 * Carries queued MIDI data to a sink on a thread of its own, imitating a link with delay, limited
 * speed, chosen packet sizes, inserted real-time bytes and lost packets. Push and PushSysex queue
 * transfers, Run takes them in order, and Carry cuts each into packets that EmitPacket times and
 * FlushList hands over as lists. The lock guards the queue and the shape; the carrying state is
 * used by the stream thread without it.
 */
#include "compat/midi/MIDIStream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>

#include "compat/Clock.h"
#include "compat/Thread.h"

namespace compat::midi {
namespace {

// The sender sets the flag from its own thread to stop a transfer.
bool Abandoned(MIDISysexSendRequest* request) { return std::atomic_ref<Boolean>(request->complete).load(); }

}  // namespace

MIDIStream::MIDIStream(Sink sink_) : sink(std::move(sink_)) { thread = std::thread([this] { Run(); }); }

// The queue is emptied under the lock, so the thread can't start another transfer. After the join,
// sysex requests that never started are still completed, on this thread, because their senders
// wait for that; plain bytes are dropped.
MIDIStream::~MIDIStream() {
  std::deque<Transfer> pending;
  {
    std::lock_guard<std::mutex> guard(lock);
    stopping = true;
    pending.swap(queue);
  }
  wake.notify_all();
  thread.join();
  for (Transfer& t : pending) {
    if (t.request) Complete(t.request);
  }
}

void MIDIStream::SetShape(const LinkShape& s) {
  std::lock_guard<std::mutex> guard(lock);
  shape = s;
  ++shapeGeneration;
}

void MIDIStream::Push(const Byte* data, size_t size, uint64_t delayMicros, MIDITimeStamp stamp) {
  if (size == 0) return;
  {
    std::lock_guard<std::mutex> guard(lock);
    Transfer t;
    t.bytes.assign(data, data + size);
    t.readyAt = NowMicros() + shape.delayMicros + delayMicros;
    t.stamp = stamp;
    queue.push_back(std::move(t));
    // Set together with the queueing, so a WaitIdle right after Push can't take the stream for
    // idle before the thread wakes.
    busy = true;
  }
  wake.notify_all();
}

void MIDIStream::PushSysex(MIDISysexSendRequest* request) {
  {
    std::lock_guard<std::mutex> guard(lock);
    Transfer t;
    t.request = request;
    t.readyAt = NowMicros() + shape.delayMicros;
    queue.push_back(std::move(t));
    busy = true;
  }
  wake.notify_all();
}

// False means the time ran out. A stream that is stopping counts as idle, so waiters are released.
bool MIDIStream::WaitIdle(uint64_t timeoutMicros) {
  std::unique_lock<std::mutex> l(lock);
  timespec deadline = RealDeadline(timeoutMicros);
  auto until = std::chrono::steady_clock::time_point(std::chrono::seconds(deadline.tv_sec) +
                                                     std::chrono::nanoseconds(deadline.tv_nsec));
  return idle.wait_until(l, until, [this] { return !busy || stopping; });
}

void MIDIStream::Run() {
  NameThisThread("zemra-midi-strm");
  std::unique_lock<std::mutex> l(lock);
  for (;;) {
    while (queue.empty() && !stopping) {
      busy = false;
      idle.notify_all();
      wake.wait(l);
    }
    if (stopping) break;
    Transfer t = std::move(queue.front());
    queue.pop_front();
    if (carryGeneration != shapeGeneration) {
      carryGeneration = shapeGeneration;
      realtimeInserted = 0;  // a new shape inserts its real-time bytes from the first
    }
    // Carry works from this copy without the lock, so a SetShape during a transfer takes effect
    // with the next one.
    carryShape = shape;
    l.unlock();
    Carry(t);
    l.lock();
  }
  busy = false;
  idle.notify_all();
}

// Pushes also signal `wake`, so the time is checked again after each wake-up. False means the
// stream is stopping. The wait is at least one microsecond, to avoid spinning on a rounded zero.
bool MIDIStream::WaitUntil(uint64_t at) {
  std::unique_lock<std::mutex> l(lock);
  for (;;) {
    if (stopping) return false;
    uint64_t now = NowMicros();
    if (now >= at) return true;
    wake.wait_for(l, std::chrono::microseconds(std::max<uint64_t>(RealMicros(at - now), 1)));
  }
}

void MIDIStream::Carry(const Transfer& t) {
  const Byte* data = t.request ? t.request->data : t.bytes.data();
  size_t size = t.request ? t.request->bytesToSend : t.bytes.size();
  bool running = WaitUntil(t.readyAt);
  carryStamp = t.stamp;
  uint64_t now = NowMicros();
  if (!carryShape.bytesPerSecond || wireRate != carryShape.bytesPerSecond ||
      wireStart + wireBytes * 1000000u / carryShape.bytesPerSecond < now) {
    // The wire was idle (or its rate changed): a new run starts now.
    wireRate = carryShape.bytesPerSecond;
    wireStart = now;
    wireBytes = 0;
  }

  uint32_t perList = std::max<uint32_t>(carryShape.packetsPerList, 1);
  listBuffer.resize(MIDIPacketListSize(perList));
  current = MIDIPacketListInit(reinterpret_cast<MIDIPacketList*>(listBuffer.data()));

  Byte packet[256];
  size_t fill = 0;
  size_t sizeIndex = 0;
  // Sizes are used in turn, from the first for each transfer: {3, 10} gives packets of 3, 10, 3
  // bytes and so on. A size of 0 or above 256 means 256.
  auto packetLimit = [&] {
    const std::vector<uint32_t>& sizes = carryShape.packetSizes;
    uint32_t n = sizes.empty() ? 256 : sizes[sizeIndex % sizes.size()];
    return size_t(n == 0 || n > 256 ? 256 : n);
  };
  size_t limit = packetLimit();
  auto put = [&](Byte b) {
    packet[fill++] = b;
    if (fill < limit) return true;
    if (t.request && Abandoned(t.request)) return false;  // the sender gave up
    EmitPacket(packet, fill, false);
    fill = 0;
    ++sizeIndex;
    limit = packetLimit();
    return !stopping;
  };

  const bool insertRealtime = !carryShape.realtimeBytes.empty() && carryShape.realtimeEvery;
  for (size_t i = 0; running && i < size; ++i) {
    if (!insertRealtime && fill + 1 < limit && size - i > 1) {
      // Without real-time bytes to insert, whole runs go into the packet; only the sysex state is followed.
      size_t n = std::min(limit - fill - 1, size - i - 1);
      for (size_t k = 0; k < n; ++k) {
        Byte c = data[i + k];
        if (c == 0xF0) inSysEx = true;
        if (c == 0xF7) inSysEx = false;
      }
      std::memcpy(packet + fill, data + i, n);
      fill += n;
      i += n;
    }
    Byte b = data[i];
    if (b == 0xF0) {
      inSysEx = true;
      sysexSinceRealtime = 0;
    } else if (b == 0xF7) {
      inSysEx = false;
    } else if (inSysEx) {
      ++sysexSinceRealtime;
    }
    running = put(b);
    // With realtimeEvery 2 and the byte F8, F0 01 02 03 04 F7 goes out as F0 01 02 F8 03 04 F8 F7.
    // Inserted bytes fill packets like others but are not counted as sysex data.
    if (running && inSysEx && insertRealtime && sysexSinceRealtime >= carryShape.realtimeEvery) {
      sysexSinceRealtime = 0;
      const std::vector<uint8_t>& bytes = carryShape.realtimeBytes;
      running = put(bytes[realtimeInserted++ % bytes.size()]);
    }
  }
  if (running && fill > 0 && !(t.request && Abandoned(t.request))) EmitPacket(packet, fill, true);
  // Runs for stopped transfers too, so packets already gathered are delivered before the request
  // completes.
  FlushList();
  if (t.request) Complete(t.request);
}

void MIDIStream::EmitPacket(const Byte* data, size_t size, bool flush) {
  if (carryShape.bytesPerSecond) {
    // Packets are timed from the start of the run, so a late wake-up is made up by the next packets.
    wireBytes += size;
    // At 3125 bytes per second, a first packet of 256 bytes is due 81920 microseconds after the
    // run began. If the stream stops meanwhile, the packet is dropped.
    if (!WaitUntil(wireStart + wireBytes * 1000000u / carryShape.bytesPerSecond)) return;
  }
  auto* list = reinterpret_cast<MIDIPacketList*>(listBuffer.data());
  // With dropEvery 3, the 3rd, 6th and 9th packets are lost. They have already taken their time on
  // the wire.
  bool lost = carryShape.dropEvery && ++packetsOnWire % carryShape.dropEvery == 0;
  if (!lost) current = MIDIPacketListAdd(list, listBuffer.size(), current, carryStamp, size, data);
  if (flush || list->numPackets >= std::max<uint32_t>(carryShape.packetsPerList, 1)) FlushList();
}

// The buffer is reused after the sink returns, so a sink that needs the packets later must copy
// them.
void MIDIStream::FlushList() {
  auto* list = reinterpret_cast<MIDIPacketList*>(listBuffer.data());
  if (list->numPackets > 0) sink(list);
  current = MIDIPacketListInit(list);
}

void MIDIStream::Complete(MIDISysexSendRequest* request) {
  // Set before the procedure runs, which may free the request; nothing here touches it afterwards.
  std::atomic_ref<Boolean>(request->complete).store(true);
  if (request->completionProc) request->completionProc(request);
}

}  // namespace compat::midi
