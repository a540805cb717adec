/*
 * Gives code that talks to the instrument a link whose overrides ignore their arguments and return
 * constants, so it runs with no port and no replies. The loader target's host hands one instance
 * out through Link() and reports connected or not from its own flag, so the refusals of Connect
 * here do not decide which way a load goes. Nothing is stored, so calls may come in any order and
 * one instance serves every input. Pause is not overridden: its definition in QuietLinkPause.cpp
 * still sleeps, on a clock the loader target speeds up.
 */
#pragma once
// A link for the fuzz targets: takes every send and answers 0, shows no window, holds no state.
#include "remote/IRemoteMIDI.h"
#include "remote/SysExProtocol.h"

namespace fuzz {

using namespace Q52230;

// The loader target's host holds this class by value, so it must stay concrete: a pure virtual
// added to the interface needs an override here too. The override keyword turns a changed
// signature there into a compile error instead of a separate overload.
class QuietLink : public Q52230::IRemoteMIDI {
 public:
  bool UIActivate() override { return false; }
  void UIDeactivate() override {}
  bool UIIsActive() const override { return false; }
  // A caller that polls for a cancelled operation is told to carry on, so a long transfer runs to
  // its end.
  bool UIIsAborted() const override { return false; }
  bool UIConfigure(const char*, unsigned int, unsigned int, unsigned int) override { return false; }
  void UIProgress(unsigned int, unsigned int, const char*) override {}
  // Returns at once, whatever time is asked for.
  int UIWait(unsigned int) override { return 0; }
  // The callback is dropped in all three overloads, so no OnRcv handler is ever called from this
  // link.
  bool Connect(IRemoteMIDICallback*, bool) override { return false; }
  bool Connect(IRemoteMIDICallback*, bool, std::string) override { return false; }
  bool Connect(IRemoteMIDICallback*, bool, std::string, std::string) override { return false; }
  void Disconnect() override {}
  // The four out parameters are left unwritten; a caller may read them only after a true result.
  bool GetConnectionState(MIDIDevKey*, MIDIDevKey*, DEVICEINQUIRYDATA*, MODEANDSTATE*) const override { return false; }
  void OnModeChanged() override {}
  void OnReinitialized() override {}
  unsigned char GetMode() const override { return 0; }
  BnkPgmPair GetBnkPgmPair() const override { return {}; }
  int GetGlobalChannel() const override { return 0; }
  const MODEANDSTATE* GetModeAndState() const override { return nullptr; }
  // Builds a new value-initialised map on each call, so a map given to SetBankMap does not come
  // back from here.
  BankMap GetBankMap() override { return {}; }
  void SetBankMap(BankMap) override {}
  void SetGlobalChannel(int) override {}
  int GetDevType() override { return 0; }
  void SetPrgChgToGUI(bool) override {}
  bool GetSongRunning() override { return false; }
  unsigned int GetSystemVersion() const override { return 0; }
  // The buffer is not read here or in the dump sends below, so a wrong pointer or size passed by
  // the caller does not show up in this class.
  int32_t SendShortMsg(long long, const void*, unsigned int) override { return 0; }
  int32_t SendProgramChange(eBankID, unsigned int) override { return 0; }
  int32_t SendModeAndStateReq() override { return 0; }
  // A request returns 0 like a send, but no dump follows, so code that waits for the reply must
  // not depend on this link.
  int32_t SendCurProgDumpReq() override { return 0; }
  int32_t SendProgDumpReq(eBankID, int) override { return 0; }
  int32_t SendCurCombiDumpReq() override { return 0; }
  int32_t SendCombiDumpReq(eBankID, int) override { return 0; }
  int32_t SendCurSongTimbreDumpReq() override { return 0; }
  int32_t SendSongTimbreDumpReq(int) override { return 0; }
  int32_t SendSongTimbreCtrlDumpReq(int) override { return 0; }
  int32_t SendSongDeleteDump(int, const void*) override { return 0; }
  int32_t SendGlobalDumpReq() override { return 0; }
  int32_t SendDrumkitDumpReq(eBankID, int) override { return 0; }
  int32_t SendArpPatternDump(int, const void*, unsigned int, bool) override { return 0; }
  int32_t SendArpPatternDumpReq(int) override { return 0; }
  int32_t SendSongControlDumpReq(int) override { return 0; }
  int32_t SendSongEventDumpReq(int) override { return 0; }
  int32_t SendLocalBankExistReq() override { return 0; }
  int32_t SendLocalBankInfoReq(bool, int) override { return 0; }
  int32_t SendLocalSampleInfoReq(bool, int, int) override { return 0; }
  SMSDSBankDumpInfo* GetMSDSBankDumpInfo() override { return nullptr; }
  int32_t SendProgWriteReq(eBankID, int) override { return 0; }
  int32_t SendCombiWriteReq(eBankID, int) override { return 0; }
  int32_t SendProgBankStoreReq(eBankID) override { return 0; }
  int32_t SendCombiBankStoreReq(eBankID) override { return 0; }
  int32_t SendCurSongTimbreStoreReq() override { return 0; }
  int32_t SendDrumKitStoreBankReq() override { return 0; }
  int32_t SendArpPatStoreBankReq() override { return 0; }
  int32_t SendCurProgDump(const void*, unsigned int) override { return 0; }
  int32_t SendProgDump(eBankID, int, const void*, unsigned int, bool) override { return 0; }
  int32_t SendCurCombiDump(const void*, unsigned int) override { return 0; }
  int32_t SendCombiDump(eBankID, int, const void*, unsigned int, bool) override { return 0; }
  int32_t SendCurSongTimbreDump(const void*, unsigned int) override { return 0; }
  int32_t SendSongSetDump(int, const void*, unsigned int, const void*, unsigned int, const void*, unsigned int, bool) override { return 0; }
  int32_t SendSongTimbreDump(int, const void*, unsigned int) override { return 0; }
  int32_t SendSongControlDump(int, const void*, unsigned int) override { return 0; }
  int32_t SendSongEventDump(int, const void*, unsigned int) override { return 0; }
  int32_t SendGlobalDump(const void*, unsigned int) override { return 0; }
  int32_t SendDrumkitDump(eBankID, int, const void*, unsigned int, bool) override { return 0; }
  int32_t SendMasterVolumeChange(unsigned int) override { return 0; }
  int32_t SendGMSystemOn() override { return 0; }
  int32_t SendModeChange(unsigned char) override { return 0; }
  int32_t SendParamChange(unsigned char, int, int) override { return 0; }
  int32_t SendDrumkitParamChange(unsigned int, unsigned int, int, int) override { return 0; }
  int32_t SendArpPatternParamChange(unsigned int, int, unsigned int, int, int) override { return 0; }
  int32_t SendSongSelect(unsigned char) override { return 0; }
  // Null, not an empty list: a caller has to test the pointer before it walks the keys.
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return nullptr; }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return nullptr; }
};

}  // namespace fuzz
