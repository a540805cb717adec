#pragma once
// The synth model: the instrument's memory image and everything around it. Pages and the plug-in see
// it as IRemoteSynth (the plug-in's audio path also as IRealtimeMIDIOut), sections as IHostProxy, and the
// link calls it back as IRemoteMIDICallback on the MIDI receive thread. Every sink call reaches the main
// thread through the model's own dispatcher.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "compat/LargeBlock.h"
#include "framework/LumLock.h"
#include "model/EnumConverters.h"
#include "model/ExBank.h"
#include "model/RemoteSynthChunk.h"
#include "model/Sound.h"
#include "platform/AsyncDispatch.h"
#include "remote/GlobalModeLink.h"
#include "remote/IHostProxy.h"
#include "remote/IRealtimeMIDIOut.h"
#include "remote/IRemoteMIDI.h"
#include "remote/IRemoteSynth.h"
#include "remote/IRestoreSession.h"
#include "synth/RealtimeSendGate.h"
#include "synth/RemoteSynthSections.h"

namespace Q52230 {

class CDirtyFlagSet;
struct SendAllPlan;

class CBankListImpl : public IBankList {
 public:
  // `count` banks over consecutive equal parts of `data`, named by consecutive NUL-terminated names.
  void AddBanks(unsigned count, unsigned perBank, const char* names, void* data, unsigned total);
  unsigned GetCount() const override { return unsigned(banks.size()); }
  IBank* GetAt(unsigned index) override { return index < banks.size() ? banks[index].get() : nullptr; }

 private:
  std::vector<std::unique_ptr<CBankImpl>> banks;
};

// Events of the model's dispatcher.
enum : long {
  RSEVENT_ABORTAUDITION = 1,
  RSEVENT_CONNECTION = 4,
  RSEVENT_MASTERVOLUME = 6,
  RSEVENT_MODE = 7,
  RSEVENT_CURSOUND = 8,
  RSEVENT_BANKLIST = 9,
  RSEVENT_AUDITION = 10,
  RSEVENT_MIDIIN = 11,
  RSEVENT_BEGINUTILITY = 13,
  RSEVENT_ENDUTILITY = 14,
  RSEVENT_SEQSTATE = 15,
  RSEVENT_PROGRAMMODE = 16,
  // The instrument's expansion banks changed: the question and the transfer that follow run on the
  // main thread, never on the link's notification thread.
  RSEVENT_PCMBANKCHANGED = 100,
  // The MIDI system's ports changed: whether the instrument is still there is looked at on the main thread.
  RSEVENT_MIDISETUP = 101,
};

// What an audition replaced, to be put back when it is discarded (RemoteSynthAudition.cpp).
struct AUDSTATE {
  static constexpr unsigned kSoundBackupSize = 25112;  // the largest record kept: a drum kit
  std::atomic<int> kind{AUDCTX_NONE};
  uint8_t savedMode = 255, savedVirtualMode = 255, savedSoundMode = 255;
  // Sounds: bank and number (a song: 0 and its number); drum kits: the kit and the section's second
  // selection; patterns: the pattern selection (0 to 4 presets, 5 and up user pattern - 5) and 0.
  unsigned savedSelection = 255, savedNumber = 0;
  uint8_t savedTrack = 0;  // a song's current track
  uint8_t soundBackup[kSoundBackupSize] = {};
  uint8_t patternBackup[SIZE_ARPPATTERN] = {};
  uint8_t savedRealtime[128] = {};
  void clear();
};

// Local control as the model changed it while connecting.
enum eLocalCtrl : int { LOCALCTRL_NONE = 0, LOCALCTRL_TURNED_ON = 1, LOCALCTRL_TURNED_OFF = 2 };

class CRemoteSynthImpl : public IRemoteSynth,
                         public IRealtimeMIDIOut,
                         public IHostProxy,
                         public IAsyncDispatchHandler,
                         public IRemoteMIDICallback {
  friend class CRemoteSynthCommands;  // the editor commands work on the image, link and sections

 public:
  using Sections = RemoteSynthSections;

  // `link` replaces the link the model would create (tests hand in a double); the model owns it.
  explicit CRemoteSynthImpl(AudioEffect* effect, IRemoteMIDI* link = nullptr);
  ~CRemoteSynthImpl() override;
  CRemoteSynthImpl(const CRemoteSynthImpl&) = delete;
  CRemoteSynthImpl& operator=(const CRemoteSynthImpl&) = delete;

  // ---- IRemoteSynth ----
  bool AdviseSink(IRemoteSynthSink* sink) override;
  bool UnadviseSink(IRemoteSynthSink* sink) override;
  bool AdviseMIDISink(IRemoteSynthMIDISink* sink) override;
  bool UnadviseMIDISink(IRemoteSynthMIDISink* sink) override;
  bool SetRTMIDISink(IRTMIDISink* sink) override;
  bool Connect(bool standalone, bool synchronise) override;
  void Disconnect() override;
  bool TransferRunning() const override { return link->UIIsActive(); }
  bool ReceivingAll() const override { return receivingAll; }
  void StopTransfers(bool closing) override;
  bool Connecting() const override { return connecting; }
  bool TakeRestore(std::istream& stream) override;
  bool SendRestore() override;
  bool GetMIDIConnectionState(MIDIDevKey* outKey, MIDIDevKey* inKey, DEVICEINQUIRYDATA* inquiry,
                              MODEANDSTATE* modeAndState, bool* reported) const override;
  int GetGlobalChannel() const override { return link->GetGlobalChannel(); }
  SExtCtlState GetExtCtlState() const override { return extCtlState; }
  bool GetConnected() const override { return connected; }
  void SetRestoreSession(IRestoreSession* session) override { restoreSession = session; }
  bool LoadUIState(unsigned char key, UISTATEDATA* out) override;
  bool SaveUIState(unsigned char key, const UISTATEDATA& word) override;
  unsigned int GetMasterVolume() const override { return masterVolume; }
  void PutMasterVolume(unsigned int volume) override;
  int GetMode() const override;
  int PutMode(eMode mode) override;
  int GetVirtualMode() const override { return virtualMode; }
  int GetSoundMode() const override { return soundMode; }
  int GetProgramMode(eBankID bank, int number) override;
  void SetCurrentArpStep(int step) override { arpPatterns.SetCurrentArpStep(step); }
  eProgOscSel GetProgOsc() const override { return progOsc; }
  void SetProgOsc(eProgOscSel osc) override { progOsc = osc; }
  SSoundIndex GetCurSound(bool unused) const override;
  SSoundIndex PutCurSound(const SSoundIndex& sound) override;
  bool BeginAudition(AUDCTX context) override;
  bool EndAudition(bool keep) override;
  bool GetAuditionState() const override { return audition.kind != AUDCTX_NONE; }
  bool MIDIOut(const void* data, unsigned int length) override;
  bool RTMIDIOut(long long time, const void* data, unsigned int length, eChgSource source) override;
  // ---- IRealtimeMIDIOut ----
  bool SendRTMIDI(long long time, const void* data, unsigned int length) override;
  void FollowRTMIDI(const void* data, unsigned int length, eChgSource source) override;
  bool ExecCommand(int command, int a1, int a2, int a3, int a4, uint32_t* status) override;
  bool LoadStreamFromHost(std::istream& stream, bool isProgramChunk, bool onlyWhenChanged) override;
  int SaveStream(std::ostream& stream, FTYPE type, unsigned int index) override;
  int LoadFile(const char* path, unsigned int index) override;
  int SaveFile(const char* path, FTYPE type, unsigned int index) override;
  int SelectFileName(const char* path, unsigned int unused) override;
  bool AutoLoadData(const char* path) override;
  void BeginUtility() override { Post(RSEVENT_BEGINUTILITY, 0); }
  void EndUtility(bool changed) override { Post(RSEVENT_ENDUTILITY, changed); }
  // Any thread: the MIDI system's ports changed.
  void PostMIDISetupChanged();
  CHUNK_REMOTESYNTH* GetRawChunkPtr() override { return image.get(); }
  IBankList* GetAllSounds(int mode) override;
  ISoundSection* GetEditBuffer(int mode) override;
  ISoundSection* GetFakeEditBuffer(int mode) override;
  ISection* GetRealtimeControl() override { return &rtc; }
  ISection* GetAutomation() override { return &automation; }
  ISection* GetGlobal() override { return &global; }
  IGlobalArraySection* GetDrumKits() override { return &drumKits; }
  IGlobalArraySection* GetArpPatterns() override { return &arpPatterns; }
  ISection* GetSetup() override { return &setup; }
  ISection* GetHighLevelParams() override { return &highLevel; }
  IGlobalArraySection* GetHighLevelStorage() override { return &hiLvlStorage; }
  IGlobalArraySection* GetProgStorages() override { return &progStorages; }
  BankMap GetBankMap() override { return link->GetBankMap(); }
  unsigned int GetSystemVersion() override { return link->GetSystemVersion(); }
  bool IsEnableSyncSampleNames() override;
  CStringConverterEnumDKit* GetDrumKitName() override { return &drumKitNames; }
  CExBankManager* GetExBankManager() override { return &exBanks; }
  bool IsEnableProgramChangeBank(eMode mode, eBankID bank) override;
  bool IsEnableProgramChangeProgram(eMode mode, int number) override;
  bool IsEnableProgramChangeProgBank(eMode mode, eBankID bank, int number) override;
  void ClearMultiEmptyStat(int song) override;
  void SetMultiEmptyStat(int song) override;
  void RenameMultiName(int song, const char* name) override;
  int GetCurTimbreMIDICh(int mode, int track) override;
  void PutCurTimbreSound(int mode, int track, int program) override;
  void PutCurTimbreSound(int mode, int track, SSoundIndex& sound) override;
  void CopySeqCurTrack2CURRENTSTAT() override;
  void SetSeqCurTrack(int track) override;
  void SetSeqArpCurTempo(int tempo) override;
  int GetSeqArpCurTempo() override;
  std::vector<MIDIDevKey>* GetMIDIInKeyDevArray() override { return link->GetMIDIInKeyDevArray(); }
  std::vector<MIDIDevKey>* GetMIDIOutKeyDevArray() override { return link->GetMIDIOutKeyDevArray(); }
  void SetMIDIOUTtoDAW(bool on) override;
  void SetPrgChgToGUI(bool on) override { link->SetPrgChgToGUI(on); }
  bool GetSongRunning() override { return link->GetSongRunning(); }
  void SetParentWindow(CLumWindow* window) override;

  // ---- The model's own operations ----
  void OnAsyncTimer(long timerId) override;
  void OnAsyncEvent(long event, long param) override;
  void SetAudioOutCh(int channel);
  bool Get_NowInitializing() const { return nowInitializing; }
  void Set_NowInitializing(bool on) { nowInitializing = on; }
  // Counts up with true and down with false; above 0 the instrument's own program changes, short
  // messages and current-buffer dumps do not reach the image.
  void SetDumpProgramChangeProtect(bool on);
  int GetDumpProgramChangeProtect() const { return dumpGuard; }
  // Reads a stream into a working copy and applies it by its type (RemoteSynthFiles.cpp); 1, or 0 when
  // the type cannot be applied or a send failed; an unreadable stream raises the reader's exception.
  int LoadStream(std::istream& stream, unsigned int index, bool loadOnly, bool fromHost, CDirtyFlagSet& dirty);
  // Re-initialises every section after the image changed wholesale and tells the sinks.
  void OnApplyAll();
  // Whole-memory transfers (RemoteSynthTransfer.cpp), modal with the link's progress window. Each
  // returns the result of the link operation that ended it (negative: failed).
  // `step` in: the stage to resume at (0: from the start); out: the stage that failed, 0 on success.
  int HandleReceiveAll(const char* caption, int* step, bool selective);
  // The sends write the instrument's memory-protect byte and the current song into `image` first.
  int HandleSendAll(CHUNK_REMOTESYNTH& image, const char* caption, bool store, bool skipSongs);
  int HandleSendAll_withSoftwareSetup(CHUNK_REMOTESYNTH& image, const char* caption, bool store);
  int HandleSendAll_withDirtyFlag(CHUNK_REMOTESYNTH& image, const char* caption, bool store,
                                  const CDirtyFlagSet& dirty);
  // The option banks' lists and sample names from the instrument, then every sample-name parameter
  // refreshed; false when a request failed (what arrived before it stays).
  bool HandleReceivePCMSampleNames();
  // Asks whether to take the instrument's changed option banks, and takes them on OK.
  bool AskSyncSampleNames();
  void SyncParamOnReceiveSampleNames(bool withBanks);
  void SyncParamOnReceiveSampleNamesSubForToneAdjust(int base, ISection* section);
  // Told on the main thread before each stage of a whole-memory transfer and once at its end
  // (index == count).
  using ProgressListener = std::function<void(const char* stage, unsigned index, unsigned count)>;
  void SetProgressListener(ProgressListener listener) { progressListener = std::move(listener); }
  // Why the last Connect or transfer ended as it did, in words ("" after a success).
  const std::string& GetStatusText() const override { return statusText; }
  int GetLocalControlState() const { return localCtrl; }
  // Opens the link's progress window (its All Sound Off with it) with the real-time sends shut out, so
  // that no note let through is queued after the All Sound Off; true when this call opened it.
  bool OpenProgressWindow();
  const CRealtimeSendGate& GetRealtimeSendGate() const { return realtimeGate; }
  int GetPendingSongSelection() const { return pendingSong; }
  void FireOnRemoteSynthMIDIIn(const void* data, unsigned int length);
  // The macro presets to their file (HiLevelDataPath), creating its folder; false when not written.
  bool SaveHiLevelPresets();

  // ---- IHostProxy ----
  IAsyncDispatch* GetDisp() override { return dispatcher.get(); }
  unsigned char GetPMID() const override { return kPMID; }
  eMode GetRemoteMode() const override { return eMode(GetMode()); }
  eMode GetRemoteVirtualMode() const override { return eMode(virtualMode.load()); }
  eMode GetRemoteSoundMode() const override { return eMode(soundMode.load()); }
  int GetRemoteTempo() const override;
  // The sections' link: drum-kit and pattern edits made outside Global mode go out inside it.
  IRemoteMIDI* GetRemoteMidi() override { return sectionLink.get(); }
  CHUNK_REMOTESYNTH* GetRawChunk() const override { return image.get(); }
  CHUNK_REMOTESYNTH_ROM* GetRawChunkROM() const override { return presetImage.get(); }
  void SetExtCtlState(MIDIClock clock) override { extCtlState = SExtCtlState{0, 0, uint8_t(clock)}; }
  void SetBankMap(BankMap map) override { link->SetBankMap(map); }
  void SetGlobalChannel(int channel) override { CStringConverterEnumCombiMIDICh::SetGlobalChannel(channel); }
  bool GetStandAlone() const override { return standalone; }
  CHUNK_PROG* GetProgramBankFromStorage(eBankID bank) override { return GetProgramFromStorage(bank, 0); }
  CHUNK_PROG* GetProgramFromStorage(eBankID bank, int number) override;
  bool SetProgramToStorage(eBankID bank, int number, CHUNK_PROG* record) override;
  CHUNK_PROG* GetProgramFromBuffer(CHUNK_REMOTESYNTH* buffer, eBankID bank, int number) override;
  bool LoadProgramFromStorage(CHUNK_PROG* dst, const CHUNK_PROG* src) override;
  CLumCriticalSection* GetImageLock() override { return &imageLock; }
  IRemoteMIDI* Link() const { return link.get(); }

  // ---- IRemoteMIDICallback (MIDI receive thread) ----
  int OnRcvShortMsg(IRemoteMIDI* link, long long time, const void* data, unsigned int size,
                    eChgSource source) override;
  int OnRcvProgramChange(IRemoteMIDI* link, eBankID bank, unsigned int number) override;
  int OnRcvModeAndState(IRemoteMIDI*, const MODEANDSTATE*) override { return kRemoteOK; }
  int OnRcvCurProgDump(IRemoteMIDI* link, const void* data, unsigned int size) override;
  int OnRcvProgDump(IRemoteMIDI* link, eBankID bank, int number, const void* data, unsigned int size) override;
  int OnRcvCurCombiDump(IRemoteMIDI* link, const void* data, unsigned int size) override;
  int OnRcvCombiDump(IRemoteMIDI* link, eBankID bank, int number, const void* data, unsigned int size) override;
  int OnRcvCurSongTimbreDump(IRemoteMIDI* link, const void* data, unsigned int size) override;
  int OnRcvSongTimbreDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) override;
  int OnRcvSongCtrlDump(IRemoteMIDI* link, int song, const void* data, unsigned int size) override;
  int OnRcvSongEventDump(IRemoteMIDI*, int, const void*, unsigned int) override { return kRemoteOK; }
  int OnRcvGlobalDump(IRemoteMIDI* link, const void* data, unsigned int size) override;
  int OnRcvDrumkitDump(IRemoteMIDI* link, eBankID bank, int kit, const void* data, unsigned int size) override;
  int OnRcvArpPatternDump(IRemoteMIDI* link, int pattern, const void* data, unsigned int size) override;
  int OnRcvPCMBankExistInfo(IRemoteMIDI* link, int status, SMSDSBankDumpInfo* info) override;
  int OnRcvPCMBankInfoBankListDump(IRemoteMIDI* link, bool multisamples, SMSDSBankDumpInfo* info,
                                   const void* data, unsigned int size) override;
  int OnRcvPCMBankInfoSampleNameListDump(IRemoteMIDI* link, bool multisamples, int bank, SMSDSBankDumpInfo* info,
                                         const void* data, unsigned int size) override;
  int OnRcvNotifyExPCMBankChanged() override;
  int OnRcvMasterVolumeChange(IRemoteMIDI* link, unsigned int volume) override;
  int OnRcvModeChange(IRemoteMIDI* link, eMode mode) override;
  int OnRcvParamChange(IRemoteMIDI* link, unsigned char mode, int pid, int value) override;
  int OnRcvDrumkitParamChange(IRemoteMIDI* link, unsigned int kit, unsigned int key, int parameter,
                              int value) override;
  int OnRcvArpPatternParamChange(IRemoteMIDI* link, unsigned int pattern, int parameter, unsigned int step,
                                 int value, int tag) override;
  int OnRcvTimbreSound(IRemoteMIDI* link, int mode, int track, int bank, int number) override;
  int GetCurTimbreMIDICh(IRemoteMIDI*, int mode, int track) override { return GetCurTimbreMIDICh(mode, track); }
  int OnRcvPlayStopContinue(IRemoteMIDI* link, int status, bool running, bool previouslyRunning) override;

  static constexpr unsigned char kPMID = 0x95;
  static constexpr unsigned int kMaxMasterVolume = 16383;
  static constexpr unsigned int kSavedToneAdjustSize = 64;
  // The connection timer's period (scaled time).
  static constexpr long kConnectionTimerMs = 2000;

 private:
  void InitSections(AudioEffect* effect);
  void FillBankLists();
  void Post(long event, long param);
  template <typename F>
  void ForEachSink(F f);
  void PostConnectionState();
  // The local-control message {Bn 7A value} on the global channel, stamped now.
  void SendLocalControl(bool on);
  // The instrument's ports are gone from the MIDI system.
  bool InstrumentGone() const;
  // The MIDI system tells of ports that come and go: a lost instrument is noticed then, with no look while
  // nothing changes (RemoteSynthConnect.cpp).
  void WatchMIDISetup(bool on);
  // Ends a connection whose instrument went away, with a status the user can read.
  void DropLostConnection();
  bool KeepWhatWasSent(const CHUNK_REMOTESYNTH& copy, unsigned taken);
  // The host's session, which owns the restore; without one, a session that never holds a restore.
  IRestoreSession& Restore() const {
    static NoRestoreSession none;
    IRestoreSession* session = restoreSession.load();
    return session ? *session : none;
  }
  void ApplyNotStandaloneLocalControl();
  // The connection's last step: the restored state sent, or the instrument's memory received, until one
  // succeeds or the user gives up.
  void Synchronise(const char* caption);
  // Sends the pending restored state; true when the instrument took it.
  bool SendRecall(const char* caption);
  // The pauses of the connection and of a send-all: the thread's loop runs meanwhile (the host's jobs,
  // timers), and a close ends them at once.
  void Pause(unsigned ms);
  // A pause the instrument needs between two steps of one change: a host's calls are served meanwhile and
  // nothing else of the plug-in's thread runs, so no other change reaches the instrument in between. A close
  // ends it.
  void RestBetweenSteps(unsigned ms);
  // The image's local-control switch, read under the image lock.
  bool LocalControlOn() const;
  void SetStatus(const char* text);
  static const char* NoAnswerText();

  // Dump helpers (RemoteSynthReceive.cpp).
  int RefuseSize(const char* what, unsigned expected, unsigned size);
  // A program or combination dump into `count` banks of 128 records from `first`: every bank
  // (bank < 0), one bank (number < 0) or one record; `modeBits` goes into the bank-list event.
  int LandSoundDump(const char* what, uint8_t* first, unsigned count, unsigned recordSize, long modeBits, int bank,
                    int number, const void* data, unsigned size);
  bool CurrentDumpsIgnored() const;
  // The image's part of a program or mode change, under the image lock; the caller tells the sinks.
  int TakeProgramChange(eBankID bank, unsigned int number);
  void TakeModeChange(eMode mode);
  // Writes the mode byte under the image lock and publishes it.
  void SetModeByte(uint8_t mode);
  // GetMode's copy of the byte, made by the image lock's holder: whoever wrote the byte under it (a
  // handler, a load's whole-image copy) publishes it before letting go, and a save's passing change never.
  void PublishMode();
  void SaveToneAdjustParams(uint8_t* saved) const;
  void RestoreToneAdjustParamsForProgDump(const uint8_t* saved, bool restore, bool send);
  uint8_t* CurState() { return image->curState.b; }
  void LoadSongIntoEdit(int song);

  // The file operations' view of the model (RemoteSynthFiles.cpp).
  class FileHost;

  // Whole-memory transfers (RemoteSynthTransfer.cpp).
  int SendAllStages(CHUNK_REMOTESYNTH& sent, const char* caption, bool store, const SendAllPlan& plan);
  void TellProgress(const char* stage, unsigned index, unsigned count);

  // Members, in the order the model builds them.
  CLumWindow* parentWindow = nullptr;
  CHUNK_SETUP setupRecord{};
  compat::LargePtr<CHUNK_REMOTESYNTH> image;
  compat::LargePtr<CHUNK_REMOTESYNTH_ROM> presetImage;
  const CHUNK_DRUMKIT* presetDrumKits = nullptr;

  Sections::Setup setup;
  Sections::Global global;
  Sections::DrumKits drumKits;
  Sections::ArpPatterns arpPatterns;
  Sections::RealtimeControls rtc;
  Sections::Automation automation;
  Sections::HighLevelParams highLevel;
  Sections::ProgPlay progPlay;
  Sections::ProgEdit progEdit;
  Sections::CombiPlay combiPlay;
  Sections::CombiEdit combiEdit;
  Sections::Multi multi;

  CBankListImpl programBanks, combiBanks, songBanks;
  CHUNK_SEQCTRL songControl{};
  std::atomic<int> pendingSong{-1};
  Sections::ProgStorages progStorages;
  Sections::HiLvlStorage hiLvlStorage;
  CStringConverterEnumDKit drumKitNames;
  CStringConverterEnumHiLevelParam hiLevelNames[2];        // single half, double half
  CStringConverterEnumHiLevelParam2 hiLevelKnobNames[2];   // the same after a "no preset" entry
  AUDSTATE audition;

  // Tells the sinks when the current program's oscillator mode changes, whether it was edited or another
  // program came into the edit buffer; advised to the program edit section for the model's life.
  class ProgramModeWatch : public ISectionSink {
   public:
    explicit ProgramModeWatch(CRemoteSynthImpl& model) : model(model) {}
    void OnSectionReinitialized(ISection*) override { Check(); }
    void OnSectionParamPropsChanged(ISection*, int) override {}
    void OnSectionParamChanged(ISection*, int) override { Check(); }
    void Check();
    // The mode the model starts with is no change.
    void Start() { last = model.progEdit.GetOSCMode(); }

   private:
    CRemoteSynthImpl& model;
    std::atomic<int> last{-1};
  };
  ProgramModeWatch programModeWatch{*this};

  std::unique_ptr<IAsyncDispatch> dispatcher;
  long connectionTimer = 0;
  uint32_t setupWatch = 0;  // the MIDI client whose notifications tell of port changes; 0 for none
  std::vector<IRemoteSynthSink*> sinks;
  std::vector<IRemoteSynthMIDISink*> midiSinks;
  std::atomic<IRTMIDISink*> rtMIDISink{nullptr};
  CRealtimeSendGate realtimeGate;
  mutable CLumCriticalSection sinkLock;
  // Held by the receive handlers and by loads while they write the image, and by the sections around
  // each read and write of it, so neither a page nor a host chunk loaded on the host's thread meets a
  // record half written on the MIDI thread.
  mutable CLumCriticalSection imageLock;
  // The image's mode byte as its last writer left it under the image lock; whatever reads the mode
  // without holding that lock reads this copy (GetMode).
  std::atomic<uint8_t> publishedMode{0};
  // Guarded by imageLock, so declared after it: the lists still hold it while they are destroyed.
  CExBankManager exBanks;
  std::unique_ptr<IRemoteMIDI> link;
  std::unique_ptr<CGlobalModeEditLink> sectionLink;

  std::atomic<bool> connected{false};
  std::atomic<bool> connectionReported{false};
  bool standalone = false;
  bool autoLoaded = false;
  bool nowInitializing = false;
  std::atomic<int> dumpGuard{0};
  std::atomic<uint8_t> virtualMode{eModeProgPlay};
  std::atomic<uint8_t> soundMode{eModeProgPlay};
  std::atomic<unsigned int> masterVolume{kMaxMasterVolume};
  SExtCtlState extCtlState{};
  uint8_t savedRTCStat[128] = {};  // guarded by imageLock
  eProgOscSel progOsc = eProgOsc1;
  int localCtrl = LOCALCTRL_NONE;
  std::string statusText;
  ProgressListener progressListener;
  std::atomic<bool> lostPosted{false};
  // True while HandleReceiveAll runs.
  std::atomic<bool> receivingAll{false};
  // The model is closing: transfers end at once and ask nothing.
  std::atomic<bool> transfersStopped{false};
  // True while Connect runs.
  std::atomic<bool> connecting{false};
  // Where a restore the host gave stands: the host's session owns it (set before the link's threads may ask).
  std::atomic<IRestoreSession*> restoreSession{nullptr};
};

}  // namespace Q52230
