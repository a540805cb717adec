#pragma once
// The instrument's MIDI input and output ports over the MIDI system, opened by device key. The input
// splits packets into short messages and collects system-exclusive data, handed on in pieces when large;
// real-time bytes are taken out wherever they fall and delivered as the short messages they are.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/midi/CoreMIDI.h"
#include "framework/LumLock.h"
#include "platform/XThread.h"

enum eDevType { eDevType_None = 0, eDevType_Zemra = 1 };

struct MIDIDevKey {
  eDevType type = eDevType_None;
  std::string name;
  std::vector<unsigned char> inst;

  MIDIDevKey() = default;
  MIDIDevKey(eDevType type, const char* name, const void* data, unsigned int size);
  bool operator==(const MIDIDevKey& other) const;
};

class IMIDIIn;

class IMIDIInCallback {
 public:
  virtual ~IMIDIInCallback() = default;
  virtual void OnMIDIShort(IMIDIIn* from, long long time, const void* data, unsigned int size) = 0;
  virtual void OnMIDILong(IMIDIIn* from, long long time, const void* data, unsigned int size) = 0;
  // Data bytes without a status came: the rest of a message begun before the port opened (the other side is
  // busy sending it). Short messages, real-time bytes and whole system-exclusive messages do not count.
  virtual void OnMIDIActivity(IMIDIIn* /*from*/) {}
};

class IMIDIIn {
 public:
  virtual ~IMIDIIn() = default;
  virtual void AppendEnumDevices(std::vector<MIDIDevKey>* keys) = 0;
  virtual bool Open(const MIDIDevKey* key, IMIDIInCallback* callback, int, int) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
};

class IMIDIOut {
 public:
  virtual ~IMIDIOut() = default;
  virtual void AppendEnumDevices(std::vector<MIDIDevKey>* keys) = 0;
  virtual bool Open(const MIDIDevKey* key, int, int) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
  // `stampMicros`: the scaled time (compat/Clock.h) the message was due to go out, carried in its packet;
  // 0 stamps it on its way.
  virtual bool SendShort(const void* data, unsigned int size, uint64_t stampMicros = 0) = 0;
  virtual bool SendLong(const void* data, unsigned int size, unsigned int timeoutMs) = 0;
  // Scaled time (compat/Clock.h) at which the port finished the last long message SendLong saw through:
  // the sender may learn of it much later, when its thread gets the processor back.
  virtual uint64_t LongSentAt() const = 0;
};

std::string getPropertyName(void* object, CFStringRef property, CFStringEncoding encoding);
std::string getEndPointString(MIDIEndpointRef endpoint);
bool isZemrasEndpoint(MIDIEndpointRef endpoint, eDevType& type);
// The name by which the link finds a port of `keys`: "USB-MIDI" for an instrument port, with " #n" when
// the list holds several of its kind; "Unknown" for other kinds; "" for a key not in the list.
std::string MIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key);

class CCoreMIDIIn : public IMIDIIn {
 public:
  // An open message is dropped, with a trace, once it grows past this: the largest dump is 918,395 bytes.
  static constexpr size_t kMaxSysExSize = 1u << 20;
  static constexpr size_t kPieceSize = 4096;

  CCoreMIDIIn();
  ~CCoreMIDIIn() override;

  void AppendEnumDevices(std::vector<MIDIDevKey>* keys) override;
  bool Open(const MIDIDevKey* key, IMIDIInCallback* callback, int, int) override;
  void Close() override;
  bool IsOpen() override;

  static void MIDIReadProcStatic(const MIDIPacketList* list, void* readProcRefCon, void* srcConnRefCon);
  void MIDIReadProc(const MIDIPacketList* list);

 private:
  void ReadPacket(const MIDIPacket& packet);
  void ReadByte(unsigned char b);
  void EndSysEx();

  MIDIClientRef client = 0;
  MIDIPortRef port = 0;
  MIDIEndpointRef endpoint = 0;
  IMIDIInCallback* callback = nullptr;
  int32_t inSysEx = 0;
  CLumMutex lock;
  std::vector<unsigned char> sysexBuffer;
  size_t sysexTotal = 0;  // bytes of the open message, handed-on pieces included
  bool strayBytes = false;  // data bytes without a status came: the rest of a message begun before the port opened
  std::vector<unsigned char> shortMessage;  // a short message whose data bytes have not all come
};

class CoreMIDIOut : public IMIDIOut {
 public:
  CoreMIDIOut();
  ~CoreMIDIOut() override;

  void AppendEnumDevices(std::vector<MIDIDevKey>* keys) override;
  bool Open(const MIDIDevKey* key, int, int) override;
  void Close() override;
  bool IsOpen() override;
  bool SendShort(const void* data, unsigned int size, uint64_t stampMicros = 0) override;
  bool SendLong(const void* data, unsigned int size, unsigned int timeoutMs) override;
  uint64_t LongSentAt() const override { return longSentAt.load(); }

  static void Completion(MIDISysexSendRequest* request);

 private:
  struct PendingSend;

  MIDIClientRef client = 0;
  MIDIPortRef port = 0;
  MIDIEndpointRef endpoint = 0;
  XEvent sendDone;
  PendingSend* pending = nullptr;  // the send this port still waits for
  std::atomic<uint64_t> longSentAt{0};
};

IMIDIIn* MIDIInCreate();
IMIDIOut* MIDIOutCreate();
