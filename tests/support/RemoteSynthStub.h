/*
 * Gives test doubles a base that has no state and does no work: arguments are dropped and output
 * parameters are left unwritten. Results therefore depend on no order of calls, and a setter never
 * changes what a getter reports later. The one link between methods is PutMode, which asks the
 * virtual GetMode. Not every answer is an empty one: the modes, the oscillator and the bank map
 * are named enum values, and the three program change checks say yes.
 */
#pragma once
// A synth model that answers every IRemoteSynth call with "nothing there": null sections, no
// connection, false. Doubles derive from it and override only what their test looks at.
#include <vector>

#include "remote/IRemoteSynth.h"

namespace stub {

class RemoteSynth : public Q52230::IRemoteSynth {
 public:
  // The sink is not kept, so no notice ever reaches it.
  bool AdviseSink(Q52230::IRemoteSynthSink*) override { return false; }
  bool UnadviseSink(Q52230::IRemoteSynthSink*) override { return false; }
  bool AdviseMIDISink(Q52230::IRemoteSynthMIDISink*) override { return false; }
  bool UnadviseMIDISink(Q52230::IRemoteSynthMIDISink*) override { return false; }
  bool SetRTMIDISink(Q52230::IRTMIDISink*) override { return false; }
  bool Connect(bool, bool) override { return false; }
  void Disconnect() override {}
  // None of the outputs is written, so a caller must set them beforehand or heed the false result.
  bool GetMIDIConnectionState(MIDIDevKey*, MIDIDevKey*, Q52230::DEVICEINQUIRYDATA*, Q52230::MODEANDSTATE*,
                              bool*) const override {
    return false;
  }
  int GetGlobalChannel() const override { return 0; }
  Q52230::SExtCtlState GetExtCtlState() const override { return {}; }
  bool GetConnected() const override { return false; }
  bool LoadUIState(unsigned char, Q52230::UISTATEDATA*) override { return false; }
  bool SaveUIState(unsigned char, const Q52230::UISTATEDATA&) override { return false; }
  unsigned int GetMasterVolume() const override { return 0; }
  void PutMasterVolume(unsigned int) override {}
  int GetMode() const override { return Q52230::eModeProgPlay; }
  // Ignores the mode asked for and answers through virtual dispatch: a double that overrides only
  // GetMode gets the same answer from PutMode.
  int PutMode(Q52230::eMode) override { return GetMode(); }
  // A constant of its own, as in GetSoundMode, so neither follows an overridden GetMode; a double
  // that needs another mode throughout overrides all three.
  int GetVirtualMode() const override { return Q52230::eModeProgPlay; }
  int GetSoundMode() const override { return Q52230::eModeProgPlay; }
  int GetProgramMode(Q52230::eBankID, int) override { return 0; }
  void SetCurrentArpStep(int) override {}
  Q52230::eProgOscSel GetProgOsc() const override { return Q52230::eProgOsc1; }
  void SetProgOsc(Q52230::eProgOscSel) override {}
  Q52230::SSoundIndex GetCurSound(bool) const override { return {}; }
  // Answers with a value-initialised index, not with the sound it was given.
  Q52230::SSoundIndex PutCurSound(const Q52230::SSoundIndex&) override { return {}; }
  bool BeginAudition(Q52230::AUDCTX) override { return false; }
  bool EndAudition(bool) override { return false; }
  bool GetAuditionState() const override { return false; }
  bool MIDIOut(const void*, unsigned int) override { return false; }
  bool RTMIDIOut(long long, const void*, unsigned int, Q52230::eChgSource) override { return false; }
  // The status is left unwritten even when a pointer is given.
  bool ExecCommand(int, int, int, int, int, uint32_t*) override { return false; }
  bool LoadStreamFromHost(std::istream&, bool, bool) override { return false; }
  int SaveStream(std::ostream&, Q52230::FTYPE, unsigned int) override { return 0; }
  int LoadFile(const char*, unsigned int) override { return 0; }
  int SaveFile(const char*, Q52230::FTYPE, unsigned int) override { return 0; }
  int SelectFileName(const char*, unsigned int) override { return 0; }
  bool AutoLoadData(const char*) override { return false; }
  void BeginUtility() override {}
  void EndUtility(bool) override {}
  // Null here and in the section getters below: code under test that dereferences one needs a
  // double that overrides that getter.
  Q52230::CHUNK_REMOTESYNTH* GetRawChunkPtr() override { return nullptr; }
  Q52230::IBankList* GetAllSounds(int) override { return nullptr; }
  Q52230::ISoundSection* GetEditBuffer(int) override { return nullptr; }
  Q52230::ISoundSection* GetFakeEditBuffer(int) override { return nullptr; }
  Q52230::ISection* GetRealtimeControl() override { return nullptr; }
  Q52230::ISection* GetAutomation() override { return nullptr; }
  Q52230::ISection* GetGlobal() override { return nullptr; }
  Q52230::IGlobalArraySection* GetDrumKits() override { return nullptr; }
  Q52230::IGlobalArraySection* GetArpPatterns() override { return nullptr; }
  Q52230::ISection* GetSetup() override { return nullptr; }
  Q52230::ISection* GetHighLevelParams() override { return nullptr; }
  Q52230::IGlobalArraySection* GetHighLevelStorage() override { return nullptr; }
  Q52230::IGlobalArraySection* GetProgStorages() override { return nullptr; }
  Q52230::BankMap GetBankMap() override { return Q52230::BankMapNormal; }
  unsigned int GetSystemVersion() override { return 0; }
  bool IsEnableSyncSampleNames() override { return false; }
  Q52230::CStringConverterEnumDKit* GetDrumKitName() override { return nullptr; }
  Q52230::CExBankManager* GetExBankManager() override { return nullptr; }
  // True, unlike the other yes-or-no answers here, so program changes count as enabled for any
  // bank and number unless a double says otherwise.
  bool IsEnableProgramChangeBank(Q52230::eMode, Q52230::eBankID) override { return true; }
  bool IsEnableProgramChangeProgram(Q52230::eMode, int) override { return true; }
  bool IsEnableProgramChangeProgBank(Q52230::eMode, Q52230::eBankID, int) override { return true; }
  void ClearMultiEmptyStat(int) override {}
  void SetMultiEmptyStat(int) override {}
  void RenameMultiName(int, const char*) override {}
  int GetCurTimbreMIDICh(int, int) override { return 0; }
  void PutCurTimbreSound(int, int, int) override {}
  // A double that overrides just one of the two overloads hides the other for calls made on the
  // double's own type; calls through the interface still find both.
  void PutCurTimbreSound(int, int, Q52230::SSoundIndex&) override {}
  void CopySeqCurTrack2CURRENTSTAT() override {}
  void SetSeqCurTrack(int) override {}
  void SetSeqArpCurTempo(int) override {}
  int GetSeqArpCurTempo() override { return 0; }
  // A null pointer and not an empty list, so a caller can't loop over it unchecked.
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return nullptr; }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return nullptr; }
  void SetMIDIOUTtoDAW(bool) override {}
  void SetPrgChgToGUI(bool) override {}
  bool GetSongRunning() override { return false; }
  void SetParentWindow(CLumWindow*) override {}
};

}  // namespace stub
