#pragma once
// One endpoint's byte stream: transfers queued in order and carried on a thread of their own, cut into
// packets and timed as the endpoint's shape says. Internal to the MIDI system.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "compat/midi/VirtualMIDI.h"

namespace compat::midi {

class MIDIStream {
 public:
  using Sink = std::function<void(const MIDIPacketList* list)>;

  explicit MIDIStream(Sink sink);
  // Drops what has not gone out; pending system-exclusive requests complete with their flag set.
  ~MIDIStream();
  MIDIStream(const MIDIStream&) = delete;
  MIDIStream& operator=(const MIDIStream&) = delete;

  void SetShape(const LinkShape& shape);
  // `stamp`: the sender's packet stamp, carried on the packets that take the bytes (0: none).
  void Push(const Byte* data, size_t size, uint64_t delayMicros = 0, MIDITimeStamp stamp = 0);
  // The request stays the caller's; its completion runs on the stream's thread.
  void PushSysex(MIDISysexSendRequest* request);
  bool WaitIdle(uint64_t timeoutMicros);

 private:
  struct Transfer {
    std::vector<Byte> bytes;
    MIDISysexSendRequest* request = nullptr;
    uint64_t readyAt = 0;
    MIDITimeStamp stamp = 0;
  };

  void Run();
  void Carry(const Transfer& transfer);
  // Waits until scaled time `at`; false when the stream stops meanwhile.
  bool WaitUntil(uint64_t at);
  void EmitPacket(const Byte* data, size_t size, bool flush);
  void FlushList();
  static void Complete(MIDISysexSendRequest* request);

  Sink sink;
  std::mutex lock;
  std::condition_variable wake;
  std::condition_variable idle;
  std::deque<Transfer> queue;
  LinkShape shape;
  uint64_t shapeGeneration = 0;
  bool busy = false;
  // Set under the lock; the carrying thread also reads it between packets without the lock.
  std::atomic<bool> stopping{false};

  // Used by the stream's thread only.
  LinkShape carryShape;
  uint64_t carryGeneration = 0;
  bool inSysEx = false;
  uint32_t sysexSinceRealtime = 0;
  uint64_t realtimeInserted = 0;
  uint64_t wireStart = 0;  // a run of back-to-back bytes on a rate-limited wire
  uint64_t wireBytes = 0;
  uint32_t wireRate = 0;
  uint64_t packetsOnWire = 0;
  std::vector<Byte> listBuffer;
  MIDIPacket* current = nullptr;
  MIDITimeStamp carryStamp = 0;

  std::thread thread;
};

}  // namespace compat::midi
