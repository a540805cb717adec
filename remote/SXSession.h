#pragma once
// One system-exclusive exchange at a time: the session record the caller, the sender thread and the
// receive thread share, and the receive buffer that reassembles messages and unpacks dumps on arrival.
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/LumLock.h"
#include "platform/XThread.h"
#include "remote/ProgressWithUI.h"
#include "remote/SXChunk.h"

class CLumWindow;

namespace Q52230 {

// Matched against the first bytes of a message; FF matches any byte; an empty signature matches nothing.
class SXSig {
 public:
  SXSig() = default;
  SXSig(unsigned int count, ...);
  SXSig(const void* data, unsigned int size);

  bool Match(const void* data, unsigned int size) const;
  bool Empty() const { return bytes.empty(); }
  const std::vector<uint8_t>& Bytes() const { return bytes; }

 private:
  std::vector<uint8_t> bytes;
};

// Session flags.
constexpr uint32_t kSXTransmit = 1;    // the sender thread sends the head and the packed body
constexpr uint32_t kSXProgressTX = 2;  // progress window while transmitting
constexpr uint32_t kSXWaitReply = 4;   // wait for the accept or the error signature
constexpr uint32_t kSXProgressRX = 8;  // progress window while receiving

class SXSessionCtx {
 public:
  explicit SXSessionCtx(unsigned char tag);
  SXSessionCtx(const SXSessionCtx&) = delete;
  SXSessionCtx& operator=(const SXSessionCtx&) = delete;

  int Begin(uint32_t flags, uint32_t txTotal, const void* txHead, unsigned int txHeadSize, const void* txBody,
            unsigned int txBodySize, uint32_t rxExpected, const SXSig& accept, const SXSig& error);
  void End();

  void NotifyPosTX(unsigned int sent);
  void NotifyPosRX(const void* head, unsigned int size, unsigned int received);
  // The rest of a message begun before the port opened came (a dump a closed editor asked for): the
  // instrument answers only after it, so a wait for its reply counts from it.
  void NotifyTraffic();
  void NotifyPosTask(unsigned int total, unsigned int position, const char* text);
  void NotifyEndRX(const void* head, unsigned int size, int code);

  bool IsActive() const { return active; }
  // The instrument answered this session (its accept or its error signature came whole).
  bool Replied() const { return replied; }
  // A session runs on a thread other than the caller's: its caller waits in it.
  bool IsActiveElsewhere() const;

  CLumWindow* const* parentWindow = nullptr;
  ProgressWithUI progress;
  XMutex busy;
  uint32_t flags = 0;
  uint32_t txTotal = 0;
  const uint8_t* txHead = nullptr;
  unsigned int txHeadSize = 0;
  const uint8_t* txBody = nullptr;
  unsigned int txBodySize = 0;
  struct RX {
    uint32_t expected = 0;
    SXSig accept;
    SXSig error;
  } rx;
  std::atomic<bool> active{false};
  std::atomic<bool> replied{false};
  bool uiActive = false;

 private:
  bool Matches(const SXSig& sig, const void* head, unsigned int size);

  // Guards the fields above against the receive thread while a session starts or ends.
  CLumCriticalSection fieldLock;
  pthread_t owner{};
};

class SXRcvCtx {
 public:
  // A message that is not a dump never legitimately grows past this; the rest of a longer one is dropped.
  static constexpr unsigned int kMaxHead = 65536;
  static constexpr unsigned int kBodyReserve = 0xA00000;

  void reserve(unsigned int headCapacity, unsigned int bodyCapacity);
  void Write(const void* data, unsigned int size, bool last);
  void Estimated(unsigned int estimate, unsigned int headLen, bool last);
  bool GetEstimation(unsigned int* estimate, SXSig* head);
  bool End();

  // The receive thread reads these while it classifies the message it is writing.
  const std::vector<uint8_t>& Head() const { return head; }
  const ChunkDecode& Decoder() const { return decoder; }
  unsigned int Received() const { return received; }
  bool InSysEx() const { return inSysEx; }
  // The rest of a message whose session was cancelled is still arriving and being dropped.
  bool Draining() const { return inSysEx && abort; }
  uint64_t Dropped() const { return dropped; }
  void Begin() {
    CLumAutoLock hold(lock);
    inSysEx = true;
  }
  void Abort() { abort = true; }
  bool Aborted() const { return abort; }

 private:
  CLumCriticalSection lock;
  std::vector<uint8_t> head;
  ChunkDecode decoder;
  unsigned int received = 0;
  unsigned int estimate = 0;
  std::atomic<bool> inSysEx{false};
  std::atomic<bool> abort{false};
  std::atomic<uint64_t> dropped{0};  // bytes of cancelled messages, a sign of life while draining
};

}  // namespace Q52230
