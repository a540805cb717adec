#pragma once
// The editor's connection to the instrument as the synth model and the sections see it, and the
// synth model's side that the link calls back on the MIDI receive thread. Results are 32-bit
// codes: 0 success, 0x8000000x the link's failures, 0xC00000xx the instrument's refusals.
#include <cstdint>
#include <string>
#include <vector>

#include "remote/RemoteTypes.h"

class CLumWindow;
struct MIDIDevKey;

namespace Q52230 {

struct DEVICEINQUIRYDATA;
struct MODEANDSTATE;
struct SMSDSBankDumpInfo;

// The event block sent with every song set dump.
inline constexpr uint8_t MINIMUM_SEQEVENT[24] = {0x01, 0x00, 0x00, 0x13, 0x02, 0x00, 0x00, 0x00, 0x0B, 0x6B, 0x00, 0x80,
                                                0xE0, 0x2E, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

class IRemoteMIDICallback;

class IRemoteMIDI {
 public:
  virtual ~IRemoteMIDI() = default;

  // Progress window over parentWindow.
  virtual bool UIActivate() = 0;
  virtual void UIDeactivate() = 0;
  virtual bool UIIsActive() const = 0;
  virtual bool UIIsAborted() const = 0;
  virtual bool UIConfigure(const char* text, unsigned int units, unsigned int span, unsigned int base) = 0;
  virtual void UIProgress(unsigned int total, unsigned int position, const char* text) = 0;
  virtual int UIWait(unsigned int ms) = 0;
  // Any thread: ends the session that runs as the window's Cancel does, and every later one until the
  // window closes.
  virtual void UIStop() {}
  // Lifts a UIStop while the window stays up: the sessions after it run again.
  virtual void UIClearStop() {}
  // A pause between a transfer's messages. On the event loop's thread the loop runs meanwhile (a plug-in's
  // host jobs, timers, the window's Cancel), and a cancel ends it at once; elsewhere it sleeps.
  virtual void Pause(unsigned int ms);

  // Connection and state.
  virtual bool Connect(IRemoteMIDICallback* callback, bool standalone) = 0;
  virtual bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string portName) = 0;
  virtual bool Connect(IRemoteMIDICallback* callback, bool standalone, std::string inName,
                       std::string outName) = 0;
  virtual void Disconnect() = 0;
  virtual bool GetConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                                  MODEANDSTATE* modeAndState) const = 0;
  virtual void OnModeChanged() = 0;
  virtual void OnReinitialized() = 0;
  virtual unsigned char GetMode() const = 0;
  virtual BnkPgmPair GetBnkPgmPair() const = 0;
  virtual int GetGlobalChannel() const = 0;
  virtual const MODEANDSTATE* GetModeAndState() const = 0;
  virtual BankMap GetBankMap() = 0;
  virtual void SetBankMap(BankMap map) = 0;
  virtual void SetGlobalChannel(int channel) = 0;
  virtual int GetDevType() = 0;
  virtual void SetPrgChgToGUI(bool on) = 0;
  virtual bool GetSongRunning() = 0;
  virtual unsigned int GetSystemVersion() const = 0;

  // Messages to the instrument.
  virtual int32_t SendShortMsg(long long time, const void* data, unsigned int size) = 0;
  virtual int32_t SendProgramChange(eBankID bank, unsigned int number) = 0;
  virtual int32_t SendModeAndStateReq() = 0;
  virtual int32_t SendCurProgDumpReq() = 0;
  virtual int32_t SendProgDumpReq(eBankID bank, int number) = 0;
  virtual int32_t SendCurCombiDumpReq() = 0;
  virtual int32_t SendCombiDumpReq(eBankID bank, int number) = 0;
  virtual int32_t SendCurSongTimbreDumpReq() = 0;
  virtual int32_t SendSongTimbreDumpReq(int song) = 0;
  virtual int32_t SendSongTimbreCtrlDumpReq(int song) = 0;
  virtual int32_t SendSongDeleteDump(int song, const void* data) = 0;
  virtual int32_t SendGlobalDumpReq() = 0;
  virtual int32_t SendDrumkitDumpReq(eBankID bank, int kit) = 0;
  virtual int32_t SendArpPatternDump(int pattern, const void* data, unsigned int size, bool store) = 0;
  virtual int32_t SendArpPatternDumpReq(int pattern) = 0;
  virtual int32_t SendSongControlDumpReq(int song) = 0;
  virtual int32_t SendSongEventDumpReq(int song) = 0;
  virtual int32_t SendLocalBankExistReq() = 0;
  virtual int32_t SendLocalBankInfoReq(bool multisamples, int size) = 0;
  virtual int32_t SendLocalSampleInfoReq(bool multisamples, int bank, int size) = 0;
  virtual SMSDSBankDumpInfo* GetMSDSBankDumpInfo() = 0;
  virtual int32_t SendProgWriteReq(eBankID bank, int number) = 0;
  virtual int32_t SendCombiWriteReq(eBankID bank, int number) = 0;
  virtual int32_t SendProgBankStoreReq(eBankID bank) = 0;
  virtual int32_t SendCombiBankStoreReq(eBankID bank) = 0;
  virtual int32_t SendCurSongTimbreStoreReq() = 0;
  virtual int32_t SendDrumKitStoreBankReq() = 0;
  virtual int32_t SendArpPatStoreBankReq() = 0;
  virtual int32_t SendCurProgDump(const void* data, unsigned int size) = 0;
  virtual int32_t SendProgDump(eBankID bank, int number, const void* data, unsigned int size, bool write) = 0;
  virtual int32_t SendCurCombiDump(const void* data, unsigned int size) = 0;
  virtual int32_t SendCombiDump(eBankID bank, int number, const void* data, unsigned int size, bool write) = 0;
  virtual int32_t SendCurSongTimbreDump(const void* data, unsigned int size) = 0;
  virtual int32_t SendSongSetDump(int song, const void* timbres, unsigned int timbresSize, const void* control,
                                  unsigned int controlSize, const void* events, unsigned int eventsSize,
                                  bool initialise) = 0;
  virtual int32_t SendSongTimbreDump(int song, const void* data, unsigned int size) = 0;
  virtual int32_t SendSongControlDump(int song, const void* data, unsigned int size) = 0;
  virtual int32_t SendSongEventDump(int song, const void* data, unsigned int size) = 0;
  virtual int32_t SendGlobalDump(const void* data, unsigned int size) = 0;
  virtual int32_t SendDrumkitDump(eBankID bank, int kit, const void* data, unsigned int size, bool store) = 0;
  virtual int32_t SendMasterVolumeChange(unsigned int level) = 0;
  virtual int32_t SendGMSystemOn() = 0;
  virtual int32_t SendModeChange(unsigned char mode) = 0;
  virtual int32_t SendParamChange(unsigned char mode, int id, int value) = 0;
  virtual int32_t SendDrumkitParamChange(unsigned int kit, unsigned int sub, int parameter, int value) = 0;
  virtual int32_t SendArpPatternParamChange(unsigned int pattern, int parameter, unsigned int sub, int value,
                                            int tag) = 0;
  virtual int32_t SendSongSelect(unsigned char song) = 0;

  virtual std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() = 0;
  virtual std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() = 0;

  // Set by the synth model only; the progress window opens over it (no parent when null).
  CLumWindow* parentWindow = nullptr;
};

// Implemented by the synth model; called on the MIDI receive thread (OnRcvNotifyExPCMBankChanged
// on the link's notification thread). A handler's result ends the session waiting for its message.
class IRemoteMIDICallback {
 public:
  virtual ~IRemoteMIDICallback() = default;
  virtual int OnRcvShortMsg(IRemoteMIDI* link, long long time, const void* data, unsigned int size,
                            eChgSource source) = 0;
  virtual int OnRcvProgramChange(IRemoteMIDI* link, eBankID bank, unsigned int number) = 0;
  virtual int OnRcvModeAndState(IRemoteMIDI* link, const MODEANDSTATE* modeAndState) = 0;
  virtual int OnRcvCurProgDump(IRemoteMIDI* link, const void* data, unsigned int size) = 0;
  virtual int OnRcvProgDump(IRemoteMIDI* link, eBankID bank, int number, const void* data, unsigned int size) = 0;
  virtual int OnRcvCurCombiDump(IRemoteMIDI* link, const void* data, unsigned int size) = 0;
  virtual int OnRcvCombiDump(IRemoteMIDI* link, eBankID bank, int number, const void* data,
                             unsigned int size) = 0;
  virtual int OnRcvCurSongTimbreDump(IRemoteMIDI* link, const void* data, unsigned int size) = 0;
  virtual int OnRcvSongTimbreDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) = 0;
  virtual int OnRcvSongCtrlDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) = 0;
  virtual int OnRcvSongEventDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) = 0;
  virtual int OnRcvGlobalDump(IRemoteMIDI* link, const void* data, unsigned int size) = 0;
  virtual int OnRcvDrumkitDump(IRemoteMIDI* link, eBankID bank, int kit, const void* data,
                               unsigned int size) = 0;
  virtual int OnRcvArpPatternDump(IRemoteMIDI* link, int pattern, const void* data, unsigned int size) = 0;
  virtual int OnRcvPCMBankExistInfo(IRemoteMIDI* link, int status, SMSDSBankDumpInfo* info) = 0;
  virtual int OnRcvPCMBankInfoBankListDump(IRemoteMIDI* link, bool multisamples, SMSDSBankDumpInfo* info,
                                           const void* data, unsigned int size) = 0;
  virtual int OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI* link, bool multisamples, int bank,
                                                 SMSDSBankDumpInfo* info, const void* data,
                                                 unsigned int size) = 0;
  virtual int OnRcvNotifyExPCMBankChanged() = 0;
  virtual int OnRcvMasterVolumeChange(IRemoteMIDI* link, unsigned int volume) = 0;
  virtual int OnRcvModeChange(IRemoteMIDI* link, eMode mode) = 0;
  virtual int OnRcvParamChange(IRemoteMIDI* link, unsigned char mode, int pid, int value) = 0;
  virtual int OnRcvDrumkitParamChange(IRemoteMIDI* link, unsigned int kit, unsigned int sub, int parameter,
                                      int value) = 0;
  virtual int OnRcvArpPatternParamChange(IRemoteMIDI* link, unsigned int pattern, int parameter,
                                         unsigned int sub, int value, int tag) = 0;
  virtual int OnRcvTimbreSound(IRemoteMIDI* link, int mode, int track, int bank, int program) = 0;
  virtual int GetCurTimbreMIDICh(IRemoteMIDI* link, int mode, int track) = 0;
  virtual int OnRcvPlayStopContinue(IRemoteMIDI* link, int status, bool running, bool previouslyRunning) = 0;
};

// Creates the link; the caller deletes it through the interface.
IRemoteMIDI* RemoteMIDICreate();

}  // namespace Q52230
