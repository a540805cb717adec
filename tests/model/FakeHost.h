/*
 * Lets sections run in a test with no instrument attached. Host owns a Dispatch and a RemoteMIDI,
 * hands out pointers to them, and answers questions about mode and tempo from public fields that a
 * test sets directly. A parameter change that a section sends is appended to RemoteMIDI's sent
 * list, where the test reads it. Events run at once on the owning thread or wait in Dispatch's
 * queue for Flush. The remaining calls do nothing or give fixed answers such as false, null or a
 * failure code.
 */
#pragma once
// Test doubles of the synth model's side: a dispatcher that delivers on the thread that made it
// (queued events wait for Flush), a link that records the parameter changes it is asked to send,
// and a host proxy over both.
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/AsyncDispatch.h"
#include "remote/IHostProxy.h"
#include "remote/IRemoteMIDI.h"

namespace fake {

// The queue is the one member that several threads may touch, and the lock guards it. The owner is
// set at construction and not changed afterwards.
class Dispatch : public IAsyncDispatch {
 public:
  // Timers are refused and the id behind the pointer is left unset, so nothing driven by a timer
  // runs under this dispatcher.
  bool CreateTimer(IAsyncDispatchHandler*, long*) override { return false; }
  bool SetTimerPeriod(long, long) override { return false; }
  bool DestroyTimer(long) override { return false; }
  void NotifyEvent(IAsyncDispatchHandler* handler, long event, long param, bool forceAsync) override {
    // On the owner thread the handler runs inside this call, before it returns. The lock is not
    // held, so a handler may notify again, and that event is then delivered nested inside the
    // first.
    if (!forceAsync && std::this_thread::get_id() == owner) {
      handler->OnAsyncEvent(event, param);
      return;
    }
    std::lock_guard<std::mutex> hold(lock);
    // Only the handler's pointer is kept, so the handler has to live until the next Flush has
    // delivered its event.
    queue.emplace_back(handler, event, param);
  }
  // Delivers the queued events in order; call on the owner thread.
  size_t Flush() {
    std::vector<std::tuple<IAsyncDispatchHandler*, long, long>> due;
    {
      std::lock_guard<std::mutex> hold(lock);
      // Taking the whole queue under the lock and delivering after its release lets a handler
      // queue more events. Calling handlers with the lock held would deadlock there, because
      // std::mutex is not recursive. Events added during delivery wait for the next Flush.
      due.swap(queue);
    }
    for (auto& [h, e, p] : due) h->OnAsyncEvent(e, p);
    // Counts what was delivered by this call, without the events that handlers queued meanwhile.
    return due.size();
  }

 private:
  // Whichever thread constructs the dispatcher becomes its owner; in a fixture that is the thread
  // running the test.
  std::thread::id owner = std::this_thread::get_id();
  std::mutex lock;
  std::vector<std::tuple<IAsyncDispatchHandler*, long, long>> queue;
};

// Tests build this by position, as in {eModeCombiPlay, Pid(0), 4000}, so the order of the fields
// matters. The defaulted comparison checks all three.
struct SentChange {
  unsigned char mode;
  int pid;
  int value;
  bool operator==(const SentChange&) const = default;
};

// A link on which parameter changes succeed and the other Send calls fail, with no connection ever
// reported.
class RemoteMIDI : public Q52230::IRemoteMIDI {
 public:
  // Grows until a test clears it. It has no lock, so sections should send from one thread at a
  // time.
  std::vector<SentChange> sent;

  // Answers 0 where the other sends answer kFailed, so the caller sees the change as delivered.
  int32_t SendParamChange(unsigned char mode, int id, int value) override {
    sent.push_back({mode, id, value});
    return 0;
  }

  bool UIActivate() override { return false; }
  void UIDeactivate() override {}
  bool UIIsActive() const override { return false; }
  bool UIIsAborted() const override { return false; }
  bool UIConfigure(const char*, unsigned, unsigned, unsigned) override { return false; }
  void UIProgress(unsigned, unsigned, const char*) override {}
  int UIWait(unsigned) override { return 0; }
  bool Connect(Q52230::IRemoteMIDICallback*, bool) override { return false; }
  bool Connect(Q52230::IRemoteMIDICallback*, bool, std::string) override { return false; }
  bool Connect(Q52230::IRemoteMIDICallback*, bool, std::string, std::string) override { return false; }
  void Disconnect() override {}
  // Returns false without filling any of its output arguments, so a caller must not read them.
  bool GetConnectionState(MIDIDevKey*, MIDIDevKey*, Q52230::DEVICEINQUIRYDATA*, Q52230::MODEANDSTATE*) const override {
    return false;
  }
  void OnModeChanged() override {}
  void OnReinitialized() override {}
  // Fixed at 0 and not tied to Host::mode; a test that sets the host's mode does not change what
  // the link itself reports.
  unsigned char GetMode() const override { return 0; }
  Q52230::BnkPgmPair GetBnkPgmPair() const override { return {0, 0}; }
  int GetGlobalChannel() const override { return 0; }
  const Q52230::MODEANDSTATE* GetModeAndState() const override { return nullptr; }
  Q52230::BankMap GetBankMap() override { return Q52230::BankMapNormal; }
  void SetBankMap(Q52230::BankMap) override {}
  void SetGlobalChannel(int) override {}
  int GetDevType() override { return 0; }
  void SetPrgChgToGUI(bool) override {}
  bool GetSongRunning() override { return false; }
  unsigned GetSystemVersion() const override { return 0; }
  // From here on, messages, dump requests, writes and dumps are refused and leave no trace in the
  // sent list. Code that depends on one of them takes its failure path.
  int32_t SendShortMsg(long long, const void*, unsigned) override { return kFailed; }
  int32_t SendProgramChange(Q52230::eBankID, unsigned) override { return kFailed; }
  int32_t SendModeAndStateReq() override { return kFailed; }
  int32_t SendCurProgDumpReq() override { return kFailed; }
  int32_t SendProgDumpReq(Q52230::eBankID, int) override { return kFailed; }
  int32_t SendCurCombiDumpReq() override { return kFailed; }
  int32_t SendCombiDumpReq(Q52230::eBankID, int) override { return kFailed; }
  int32_t SendCurSongTimbreDumpReq() override { return kFailed; }
  int32_t SendSongTimbreDumpReq(int) override { return kFailed; }
  int32_t SendSongTimbreCtrlDumpReq(int) override { return kFailed; }
  int32_t SendSongDeleteDump(int, const void*) override { return kFailed; }
  int32_t SendGlobalDumpReq() override { return kFailed; }
  int32_t SendDrumkitDumpReq(Q52230::eBankID, int) override { return kFailed; }
  int32_t SendArpPatternDump(int, const void*, unsigned, bool) override { return kFailed; }
  int32_t SendArpPatternDumpReq(int) override { return kFailed; }
  int32_t SendSongControlDumpReq(int) override { return kFailed; }
  int32_t SendSongEventDumpReq(int) override { return kFailed; }
  int32_t SendLocalBankExistReq() override { return kFailed; }
  int32_t SendLocalBankInfoReq(bool, int) override { return kFailed; }
  int32_t SendLocalSampleInfoReq(bool, int, int) override { return kFailed; }
  Q52230::SMSDSBankDumpInfo* GetMSDSBankDumpInfo() override { return nullptr; }
  int32_t SendProgWriteReq(Q52230::eBankID, int) override { return kFailed; }
  int32_t SendCombiWriteReq(Q52230::eBankID, int) override { return kFailed; }
  int32_t SendProgBankStoreReq(Q52230::eBankID) override { return kFailed; }
  int32_t SendCombiBankStoreReq(Q52230::eBankID) override { return kFailed; }
  int32_t SendCurSongTimbreStoreReq() override { return kFailed; }
  int32_t SendDrumKitStoreBankReq() override { return kFailed; }
  int32_t SendArpPatStoreBankReq() override { return kFailed; }
  int32_t SendCurProgDump(const void*, unsigned) override { return kFailed; }
  int32_t SendProgDump(Q52230::eBankID, int, const void*, unsigned, bool) override { return kFailed; }
  int32_t SendCurCombiDump(const void*, unsigned) override { return kFailed; }
  int32_t SendCombiDump(Q52230::eBankID, int, const void*, unsigned, bool) override { return kFailed; }
  int32_t SendCurSongTimbreDump(const void*, unsigned) override { return kFailed; }
  int32_t SendSongSetDump(int, const void*, unsigned, const void*, unsigned, const void*, unsigned, bool) override {
    return kFailed;
  }
  int32_t SendSongTimbreDump(int, const void*, unsigned) override { return kFailed; }
  int32_t SendSongControlDump(int, const void*, unsigned) override { return kFailed; }
  int32_t SendSongEventDump(int, const void*, unsigned) override { return kFailed; }
  int32_t SendGlobalDump(const void*, unsigned) override { return kFailed; }
  int32_t SendDrumkitDump(Q52230::eBankID, int, const void*, unsigned, bool) override { return kFailed; }
  int32_t SendMasterVolumeChange(unsigned) override { return kFailed; }
  int32_t SendGMSystemOn() override { return kFailed; }
  int32_t SendModeChange(unsigned char) override { return kFailed; }
  int32_t SendDrumkitParamChange(unsigned, unsigned, int, int) override { return kFailed; }
  int32_t SendArpPatternParamChange(unsigned, int, unsigned, int, int) override { return kFailed; }
  int32_t SendSongSelect(unsigned char) override { return kFailed; }
  // There is no device list, so callers get null rather than an empty vector.
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return nullptr; }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return nullptr; }

 private:
  // The top bit is set, so the value is negative as a 32-bit integer and a check for a result
  // below zero sees a failure.
  static constexpr int32_t kFailed = static_cast<int32_t>(0x80000001u);
};

// The fixtures declare the host ahead of the sections that point to it, so it is destroyed after
// them.
class Host : public Q52230::IHostProxy {
 public:
  // Held by value, so the pointers from GetDisp and GetRemoteMidi stay valid as long as the host
  // does.
  Dispatch dispatch;
  RemoteMIDI link;
  // One field answers for the remote, virtual and sound modes alike, so a test cannot make the
  // three differ.
  Q52230::eMode mode = Q52230::eModeProgPlay;
  unsigned char pmid = 0;
  // In hundredths of a beat per minute, so 12000 is 120.00 BPM. Changing it notifies nobody.
  int tempo = 12000;

  IAsyncDispatch* GetDisp() override { return &dispatch; }
  unsigned char GetPMID() const override { return pmid; }
  Q52230::eMode GetRemoteMode() const override { return mode; }
  Q52230::eMode GetRemoteVirtualMode() const override { return mode; }
  Q52230::eMode GetRemoteSoundMode() const override { return mode; }
  int GetRemoteTempo() const override { return tempo; }
  Q52230::IRemoteMIDI* GetRemoteMidi() override { return &link; }
  // No raw memory image is offered; the sections in these tests receive their records through Init
  // instead.
  Q52230::CHUNK_REMOTESYNTH* GetRawChunk() const override { return nullptr; }
  Q52230::CHUNK_REMOTESYNTH_ROM* GetRawChunkROM() const override { return nullptr; }
  void SetExtCtlState(Q52230::MIDIClock) override {}
  void SetBankMap(Q52230::BankMap) override {}
  void SetGlobalChannel(int) override {}
  bool GetStandAlone() const override { return false; }
  // The program storage behaves as if nothing were there: lookups give null, and storing or
  // loading reports false.
  Q52230::CHUNK_PROG* GetProgramBankFromStorage(Q52230::eBankID) override { return nullptr; }
  Q52230::CHUNK_PROG* GetProgramFromStorage(Q52230::eBankID, int) override { return nullptr; }
  bool SetProgramToStorage(Q52230::eBankID, int, Q52230::CHUNK_PROG*) override { return false; }
  Q52230::CHUNK_PROG* GetProgramFromBuffer(Q52230::CHUNK_REMOTESYNTH*, Q52230::eBankID, int) override {
    return nullptr;
  }
  bool LoadProgramFromStorage(Q52230::CHUNK_PROG*, const Q52230::CHUNK_PROG*) override { return false; }
};

}  // namespace fake
