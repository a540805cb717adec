#pragma once
// The editor's connection to the instrument: finds and opens its MIDI pair, runs the system-exclusive
// sessions, classifies everything that arrives for the synth model, and offers every request, dump and
// change of the instrument's protocol.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/AsyncDispatch.h"
#include "platform/MIDIPorts.h"
#include "platform/XThread.h"
#include "remote/IRemoteMIDI.h"
#include "remote/MIDIOut.h"
#include "remote/NotifyReceiver.h"
#include "remote/SXSession.h"
#include "remote/SysExProtocol.h"

namespace Q52230 {

// "COMBIPLAY" ... "GLOBAL" for the instrument's modes, any other value as 0x%02X.
std::string formatmode(unsigned char mode);

class CRemoteMIDIImpl : public IRemoteMIDI, public IAsyncDispatchHandler, public IXThreadProc, public IMIDIInCallback {
 public:
  CRemoteMIDIImpl();
  ~CRemoteMIDIImpl() override;
  CRemoteMIDIImpl(const CRemoteMIDIImpl&) = delete;
  CRemoteMIDIImpl& operator=(const CRemoteMIDIImpl&) = delete;

  // Progress window
  bool UIActivate() override;
  void UIDeactivate() override;
  bool UIIsActive() const override;
  bool UIIsAborted() const override;
  bool UIConfigure(const char* text, unsigned int units, unsigned int span, unsigned int base) override;
  void UIProgress(unsigned int total, unsigned int position, const char* text) override;
  int UIWait(unsigned int ms) override;
  void UIStop() override { session.progress.Stop(); }
  // Also ended by a disconnection.
  void Pause(unsigned int ms) override;
  void UIClearStop() override { session.progress.ClearCancelled(); }

  // Connection and state
  bool Connect(IRemoteMIDICallback* callback, bool standalone) override;
  bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string portName) override;
  bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string inName, std::string outName) override;
  void Disconnect() override;
  bool GetConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                          MODEANDSTATE* state) const override;
  void OnModeChanged() override;
  void OnReinitialized() override;
  unsigned char GetMode() const override;
  BnkPgmPair GetBnkPgmPair() const override;
  int GetGlobalChannel() const override;
  const MODEANDSTATE* GetModeAndState() const override;
  BankMap GetBankMap() override;
  void SetBankMap(BankMap map) override;
  void SetGlobalChannel(int channel) override;
  int GetDevType() override;
  void SetPrgChgToGUI(bool) override;
  bool GetSongRunning() override;
  unsigned int GetSystemVersion() const override;
  int SendShortMsg(long long time, const void* data, unsigned int size) override;

  // Requests, dumps and changes (RemoteMIDIRequests.cpp)
  int SendProgramChange(eBankID bank, unsigned int number) override;
  int SendModeAndStateReq() override;
  int SendCurProgDumpReq() override;
  int SendProgDumpReq(eBankID bank, int number) override;
  int SendCurCombiDumpReq() override;
  int SendCombiDumpReq(eBankID bank, int number) override;
  int SendCurSongTimbreDumpReq() override;
  int SendSongTimbreDumpReq(int song) override;
  int SendSongTimbreCtrlDumpReq(int song) override;
  int SendSongDeleteDump(int song, const void* data) override;
  int SendGlobalDumpReq() override;
  int SendDrumkitDumpReq(eBankID bank, int kit) override;
  int SendArpPatternDump(int pattern, const void* data, unsigned int size, bool store) override;
  int SendArpPatternDumpReq(int pattern) override;
  int SendSongControlDumpReq(int song) override;
  int SendSongEventDumpReq(int song) override;
  int SendLocalBankExistReq() override;
  int SendLocalBankInfoReq(bool multisamples, int size) override;
  int SendLocalSampleInfoReq(bool multisamples, int bank, int size) override;
  SMSDSBankDumpInfo* GetMSDSBankDumpInfo() override;
  int SendProgWriteReq(eBankID bank, int number) override;
  int SendCombiWriteReq(eBankID bank, int number) override;
  int SendProgBankStoreReq(eBankID bank) override;
  int SendCombiBankStoreReq(eBankID bank) override;
  int SendCurSongTimbreStoreReq() override;
  int SendDrumKitStoreBankReq() override;
  int SendArpPatStoreBankReq() override;
  int SendCurProgDump(const void* data, unsigned int size) override;
  int SendProgDump(eBankID bank, int number, const void* data, unsigned int size, bool write) override;
  int SendCurCombiDump(const void* data, unsigned int size) override;
  int SendCombiDump(eBankID bank, int number, const void* data, unsigned int size, bool write) override;
  int SendCurSongTimbreDump(const void* data, unsigned int size) override;
  int SendSongSetDump(int song, const void* timbres, unsigned int timbresSize, const void* control,
                      unsigned int controlSize, const void* events, unsigned int eventsSize, bool initialise) override;
  int SendSongTimbreDump(int song, const void* data, unsigned int size) override;
  int SendSongControlDump(int song, const void* data, unsigned int size) override;
  int SendSongEventDump(int song, const void* data, unsigned int size) override;
  int SendGlobalDump(const void* data, unsigned int size) override;
  int SendDrumkitDump(eBankID bank, int kit, const void* data, unsigned int size, bool store) override;
  int SendMasterVolumeChange(unsigned int level) override;
  int SendGMSystemOn() override;
  int SendModeChange(unsigned char mode) override;
  int SendParamChange(unsigned char mode, int id, int value) override;
  int SendDrumkitParamChange(unsigned int kit, unsigned int sub, int parameter, int value) override;
  int SendArpPatternParamChange(unsigned int pattern, int parameter, unsigned int sub, int value, int tag) override;
  int SendSongSelect(unsigned char song) override;

  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override;
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override;

  bool isMIDIOUTLowSpeed();

  void OnAsyncTimer(long id) override;
  void OnAsyncEvent(long event, long param) override;
  int32_t ThreadProc() override;
  void OnMIDIShort(IMIDIIn* from, long long time, const void* data, unsigned int size) override;
  void OnMIDILong(IMIDIIn* from, long long time, const void* data, unsigned int size) override;
  // The instrument sends the rest of a dump a closed editor asked for: it answers a request only after it.
  void OnMIDIActivity(IMIDIIn* from) override {
    if (from == in) session.NotifyTraffic();
  }

  int DoSXSession_No_Connect_lookup(uint32_t flags, uint32_t txTotal, const void* txHead, unsigned int txHeadSize,
                                    const void* txBody, unsigned int txBodySize, uint32_t rxExpected,
                                    const SXSig& accept, const SXSig& error, unsigned int timeoutMs);
  int HandleSendSysex(const unsigned char* head, unsigned int headSize, const unsigned char* body,
                      unsigned int bodySize);

 private:
  // Connection (RemoteMIDIConnect.cpp)
  bool Prepare(IRemoteMIDICallback* cb, bool isStandalone);
  bool Finish(bool windowOpened);
  void buildMidiDeviceArray();
  bool IdentityExchange(IMIDIIn* input, CMIDIOut* output, const MIDIDevKey& inK, const MIDIDevKey& outK,
                        unsigned int step, unsigned int total, bool traceVersion);
  IMIDIIn* OpenInput(const MIDIDevKey& key);
  CMIDIOut* OpenOutput(const MIDIDevKey& key);
  void ReleaseWaitingSession();
  // Waits while the instrument finishes a dump whose session was cancelled (see the .cpp).
  void FinishCancelledReceive(unsigned int stallMs);
  // The answer to a cancelled request may start only after the cancel (see the .cpp).
  void ExpectLateReply(const SXSig& accept, unsigned int windowMs);
  bool LateReplyDue();
  void DropLateReply();

  // The moment (scaled micros) from which the instrument's next gap counts, and a sleep until `micros` after
  // it (see the .cpp).
  uint64_t QuietSince();
  void PauseAfterQuiet(uint64_t micros);
  // A wait for the receiver (the rest of a cancelled dump), with the loop running where this is its thread.
  void Rest(uint64_t micros);

  // Receiving (RemoteMIDIReceive.cpp)
  void OnRcvSysEx(bool last);
  void OnRcvDump(const SysEx::RxMessage& m, bool last);
  int BankOfPair(unsigned int pair, int fallback) const;
  // The current sounds and bank selects under soundLock.
  void SetSound(uint8_t* pair, int bank, unsigned int program);
  uint8_t BankSelect(unsigned int pair, int slot) const;
  void SetBankSelect(unsigned int pair, int slot, uint8_t value);
  void ResetBankSelects();

  // One session of a request or dump on the instrument's header; not connected: 80000001.
  int Session(uint32_t flags, uint32_t total, const SysEx::Message& head, const void* body, unsigned int bodySize,
              uint32_t expected, const SXSig& accept, const SXSig& error, unsigned int timeoutMs);
  // A message or dump the instrument answers with a result report.
  int ResultSession(uint32_t flags, uint32_t total, const SysEx::Message& head, const void* body,
                    unsigned int bodySize, uint32_t expected, unsigned int timeoutMs);
  // The instrument's header on the current global channel followed by `tail`.
  SXSig H(std::initializer_list<uint8_t> tail) const;
  uint32_t LowSpeedFlags() { return isMIDIOUTLowSpeed() ? 7u : 5u; }
  int SendSongControlRecord(int song, uint8_t* control, unsigned int controlSize, const uint8_t* record);

 public:
  unsigned char memberCode = 0xFF;
  // The open output to the instrument (null while not connected).
  CMIDIOut* Output() const { return out; }
  // Every notice received so far has been handled (its handler runs on the notification thread).
  bool NoticesHandled() const { return notifier.Idle(); }

 private:
  IAsyncDispatch* dispatcher = nullptr;
  CMIDIOut* out = nullptr;
  // Read by every open input's receive thread to tell the link's own input from the others.
  std::atomic<IMIDIIn*> in{nullptr};
  IRemoteMIDICallback* callback = nullptr;
  MIDIDevKey inKey, outKey;
  std::vector<MIDIDevKey> inKeys, outKeys;
  std::atomic<bool> connected{false};
  bool standalone = false;
  std::atomic<uint8_t> globalChannel{0};
  std::atomic<uint8_t> mode{0};
  // The current sounds and the bank selects seen are written by the receive thread and read and reset
  // by the caller's.
  mutable std::mutex soundLock;
  uint8_t progSound[2] = {0xFF, 0xFF};
  uint8_t combiSound[2] = {0xFF, 0xFF};
  uint8_t songSound[2] = {0xFF, 0xFF};
  std::atomic<uint32_t> bankMap{0};
  DEVICEINQUIRYDATA inquiry{};
  MODEANDSTATE modeAndState{};
  uint8_t bankSelect[16][2];
  SXRcvCtx rcv;
  SXSessionCtx session;
  XThread senderThread;
  XEvent sendRequest;
  std::atomic<uint32_t> threadRunning{0};
  // Set by Disconnect: the sender stops at its next block edge.
  std::atomic<bool> stopSending{false};
  std::atomic<uint32_t> songRunning{0};
  XEvent sendDone;
  // Scaled micros: when the last system-exclusive bytes came in, and the end of the last pause the
  // caller asked for.
  std::atomic<uint64_t> lastReceived{0};
  std::atomic<uint64_t> lastPauseEnd{0};
  // A caller's wait that the sender thread ends (scaled micros; 0 when none).
  std::atomic<uint64_t> pauseUntil{0};
  SMSDSBankDumpInfo bankDumpInfo{};
  CNotifyReceiver notifier;

  std::mutex lateReplyLock;
  SXSig lateReply;
  uint64_t lateReplyUntil = 0;

  // Mended: an identity reply counts only while an identity exchange waits for it.
  std::atomic<bool> identityPending{false};
  // One unsolicited-dump event per message is enough.
  bool unsolicitedPosted = false;
  int32_t sendResult = 0;
};

}  // namespace Q52230
