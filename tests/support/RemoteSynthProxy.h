/*
 * Stands between a caller and a real synth model, giving back the model's own results, pointers
 * and references unchanged. ExecCommand is the one call that does more: it adds its arguments to
 * the public list before it forwards them. The proxy keeps no other state, so every getter reports
 * what the target holds at that moment. A test builds the model first, wraps it, hands the proxy
 * to the code under test and then compares the list with the commands it expects.
 */
#pragma once
// A synth model that passes every call on to another one and keeps a record of the editor commands it was
// asked to run, so that a test sees exactly what a dialog sent while the real model still carries it out.
#include <cstdint>
#include <string>
#include <vector>

#include "remote/IRemoteSynth.h"

namespace testsupport {

// An aggregate whose order matters: ExecCommand fills it by position, and a test can write an
// expected entry the same way. ExecCommand(7, 1, 2, 0, 0, nullptr) leaves {7, 1, 2, 0, 0, false}.
struct ExecutedCommand {
  int code, a1, a2, a3, a4;
  // Tells only whether the caller passed a place for the status; the value the target writes there
  // is not kept.
  bool withStatus;
  // Compares member by member, which also lets a whole vector of commands be compared with an
  // expected one, order and length included.
  bool operator==(const ExecutedCommand&) const = default;
};

class RemoteSynthProxy : public Q52230::IRemoteSynth {
 public:
  // The target is not owned and not checked: it must be non-null, because every method
  // dereferences it, and it must live as long as the proxy is called.
  explicit RemoteSynthProxy(Q52230::IRemoteSynth* forward) : target(forward) {}

  // Grows in call order and is never emptied here, so a test that looks at one step of several
  // clears it in between. No lock guards it: run the commands and read the list on one thread.
  std::vector<ExecutedCommand> commands;

  // The sink is registered with the target itself, so its notices go straight from there to the
  // sink and do not pass through the proxy. A sink added through the proxy can therefore be
  // removed through either object.
  bool AdviseSink(Q52230::IRemoteSynthSink* sink) override { return target->AdviseSink(sink); }
  bool UnadviseSink(Q52230::IRemoteSynthSink* sink) override { return target->UnadviseSink(sink); }
  bool AdviseMIDISink(Q52230::IRemoteSynthMIDISink* sink) override { return target->AdviseMIDISink(sink); }
  bool UnadviseMIDISink(Q52230::IRemoteSynthMIDISink* sink) override { return target->UnadviseMIDISink(sink); }
  bool SetRTMIDISink(Q52230::IRTMIDISink* sink) override { return target->SetRTMIDISink(sink); }
  bool Connect(bool standalone, bool synchronise) override { return target->Connect(standalone, synchronise); }
  void Disconnect() override { target->Disconnect(); }
  // The output pointers go on untouched, null ones included, so which of them may be null is for
  // the target to decide.
  bool GetMIDIConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, Q52230::DEVICEINQUIRYDATA* inquiry,
                              Q52230::MODEANDSTATE* modeAndState, bool* reported) const override {
    return target->GetMIDIConnectionState(outKey, inKey, inquiry, modeAndState, reported);
  }
  int GetGlobalChannel() const override { return target->GetGlobalChannel(); }
  Q52230::SExtCtlState GetExtCtlState() const override { return target->GetExtCtlState(); }
  bool GetConnected() const override { return target->GetConnected(); }
  bool LoadUIState(unsigned char key, Q52230::UISTATEDATA* out) override { return target->LoadUIState(key, out); }
  bool SaveUIState(unsigned char key, const Q52230::UISTATEDATA& word) override {
    return target->SaveUIState(key, word);
  }
  unsigned int GetMasterVolume() const override { return target->GetMasterVolume(); }
  void PutMasterVolume(unsigned int volume) override { target->PutMasterVolume(volume); }
  int GetMode() const override { return target->GetMode(); }
  int PutMode(Q52230::eMode mode) override { return target->PutMode(mode); }
  int GetVirtualMode() const override { return target->GetVirtualMode(); }
  int GetSoundMode() const override { return target->GetSoundMode(); }
  int GetProgramMode(Q52230::eBankID bank, int number) override { return target->GetProgramMode(bank, number); }
  void SetCurrentArpStep(int step) override { target->SetCurrentArpStep(step); }
  Q52230::eProgOscSel GetProgOsc() const override { return target->GetProgOsc(); }
  void SetProgOsc(Q52230::eProgOscSel osc) override { target->SetProgOsc(osc); }
  Q52230::SSoundIndex GetCurSound(bool unused) const override { return target->GetCurSound(unused); }
  Q52230::SSoundIndex PutCurSound(const Q52230::SSoundIndex& sound) override { return target->PutCurSound(sound); }
  bool BeginAudition(Q52230::AUDCTX context) override { return target->BeginAudition(context); }
  bool EndAudition(bool keep) override { return target->EndAudition(keep); }
  bool GetAuditionState() const override { return target->GetAuditionState(); }
  // Raw MIDI is forwarded but leaves no entry in the list; a test that expects no traffic at all
  // can't conclude it from an empty list.
  bool MIDIOut(const void* data, unsigned int length) override { return target->MIDIOut(data, length); }
  bool RTMIDIOut(long long time, const void* data, unsigned int length, Q52230::eChgSource source) override {
    return target->RTMIDIOut(time, data, length, source);
  }
  bool ExecCommand(int command, int a1, int a2, int a3, int a4, uint32_t* status) override {
    // Recorded before the call is passed on, so a command that the target refuses is in the list
    // too. Should the target's work lead back into this proxy, the outer command still stands
    // before the inner one.
    commands.push_back({command, a1, a2, a3, a4, status != nullptr});
    return target->ExecCommand(command, a1, a2, a3, a4, status);
  }
  // The stream is not read or rewound here, so the target gets it at the caller's position and
  // leaves it wherever its own reading ends.
  bool LoadStreamFromHost(std::istream& stream, bool isProgramChunk, bool onlyWhenChanged) override {
    return target->LoadStreamFromHost(stream, isProgramChunk, onlyWhenChanged);
  }
  int SaveStream(std::ostream& stream, Q52230::FTYPE type, unsigned int index) override {
    return target->SaveStream(stream, type, index);
  }
  int LoadFile(const char* path, unsigned int index) override { return target->LoadFile(path, index); }
  int SaveFile(const char* path, Q52230::FTYPE type, unsigned int index) override {
    return target->SaveFile(path, type, index);
  }
  int SelectFileName(const char* path, unsigned int unused) override { return target->SelectFileName(path, unused); }
  // Returns a reference to the string the target gives, not a copy, so how long it stays valid
  // depends on the target.
  const std::string& GetStatusText() const override { return target->GetStatusText(); }
  bool AutoLoadData(const char* path) override { return target->AutoLoadData(path); }
  void BeginUtility() override { target->BeginUtility(); }
  void EndUtility(bool changed) override { target->EndUtility(changed); }
  // The pointer leads directly into the target's data: what a caller changes through it, or
  // through the sections returned below, is not seen by the proxy and not recorded.
  Q52230::CHUNK_REMOTESYNTH* GetRawChunkPtr() override { return target->GetRawChunkPtr(); }
  Q52230::IBankList* GetAllSounds(int mode) override { return target->GetAllSounds(mode); }
  Q52230::ISoundSection* GetEditBuffer(int mode) override { return target->GetEditBuffer(mode); }
  Q52230::ISoundSection* GetFakeEditBuffer(int mode) override { return target->GetFakeEditBuffer(mode); }
  Q52230::ISection* GetRealtimeControl() override { return target->GetRealtimeControl(); }
  Q52230::ISection* GetAutomation() override { return target->GetAutomation(); }
  Q52230::ISection* GetGlobal() override { return target->GetGlobal(); }
  Q52230::IGlobalArraySection* GetDrumKits() override { return target->GetDrumKits(); }
  Q52230::IGlobalArraySection* GetArpPatterns() override { return target->GetArpPatterns(); }
  Q52230::ISection* GetSetup() override { return target->GetSetup(); }
  Q52230::ISection* GetHighLevelParams() override { return target->GetHighLevelParams(); }
  Q52230::IGlobalArraySection* GetHighLevelStorage() override { return target->GetHighLevelStorage(); }
  Q52230::IGlobalArraySection* GetProgStorages() override { return target->GetProgStorages(); }
  Q52230::BankMap GetBankMap() override { return target->GetBankMap(); }
  unsigned int GetSystemVersion() override { return target->GetSystemVersion(); }
  bool IsEnableSyncSampleNames() override { return target->IsEnableSyncSampleNames(); }
  Q52230::CStringConverterEnumDKit* GetDrumKitName() override { return target->GetDrumKitName(); }
  Q52230::CExBankManager* GetExBankManager() override { return target->GetExBankManager(); }
  bool IsEnableProgramChangeBank(Q52230::eMode mode, Q52230::eBankID bank) override {
    return target->IsEnableProgramChangeBank(mode, bank);
  }
  bool IsEnableProgramChangeProgram(Q52230::eMode mode, int number) override {
    return target->IsEnableProgramChangeProgram(mode, number);
  }
  bool IsEnableProgramChangeProgBank(Q52230::eMode mode, Q52230::eBankID bank, int number) override {
    return target->IsEnableProgramChangeProgBank(mode, bank, number);
  }
  void ClearMultiEmptyStat(int song) override { target->ClearMultiEmptyStat(song); }
  void SetMultiEmptyStat(int song) override { target->SetMultiEmptyStat(song); }
  void RenameMultiName(int song, const char* name) override { target->RenameMultiName(song, name); }
  int GetCurTimbreMIDICh(int mode, int track) override { return target->GetCurTimbreMIDICh(mode, track); }
  void PutCurTimbreSound(int mode, int track, int program) override { target->PutCurTimbreSound(mode, track, program); }
  // The sound is passed as a non-const reference, so any change the target makes to it reaches the
  // caller's object. Both overloads are needed, since each overrides its own virtual function.
  void PutCurTimbreSound(int mode, int track, Q52230::SSoundIndex& sound) override {
    target->PutCurTimbreSound(mode, track, sound);
  }
  void CopySeqCurTrack2CURRENTSTAT() override { target->CopySeqCurTrack2CURRENTSTAT(); }
  void SetSeqCurTrack(int track) override { target->SetSeqCurTrack(track); }
  void SetSeqArpCurTempo(int tempo) override { target->SetSeqArpCurTempo(tempo); }
  int GetSeqArpCurTempo() override { return target->GetSeqArpCurTempo(); }
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return target->GetMIDIInKeyDevArray(); }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return target->GetMIDIOutKeyDevArray(); }
  void SetMIDIOUTtoDAW(bool on) override { target->SetMIDIOUTtoDAW(on); }
  void SetPrgChgToGUI(bool on) override { target->SetPrgChgToGUI(on); }
  bool GetSongRunning() override { return target->GetSongRunning(); }
  void SetParentWindow(CLumWindow* window) override { target->SetParentWindow(window); }

 private:
  // Const methods may still call non-const ones through this pointer: constness covers the pointer
  // and not the model behind it.
  Q52230::IRemoteSynth* target;
};

}  // namespace testsupport
