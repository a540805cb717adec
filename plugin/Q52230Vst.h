#pragma once
// The plug-in as the music host sees it: a VST 2 instrument that makes no sound. It owns the synth model,
// the MIDI queues between the host, the editor and the instrument, its own dispatcher, the worker thread
// that sends the editor's MIDI and has the model follow the host's, and the editor window. It offers the
// host 128 programs (the current bank), 16 automatable parameters, its whole state as chunks, and MIDI in
// and out as VST events.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compat/toolbox/CarbonEvents.h"
#include "framework/AudioEffect.h"
#include "framework/Parameter.h"
#include "platform/AsyncDispatch.h"
#include "platform/XThread.h"
#include "plugin/AtomicInstance.h"
#include "plugin/HostKind.h"
#include "plugin/HostSession.h"
#include "plugin/MidiFifo.h"
#include "plugin/PatinaInterface.h"
#include "model/Section.h"
#include "persist/ArchiveMemo.h"
#include "remote/IRealtimeMIDIOut.h"
#include "remote/IRemoteSynth.h"

class Q95VstEditor;

class Q52230Vst : public IXThreadProc,
                  public AudioEffectX,
                  public Q52230::IRemoteSynthSink,
                  public Q52230::IRTMIDISink,
                  public IAsyncDispatchHandler,
                  public Q52230::IPlugInHostKind,
                  public IGUIMidiSink,
                  public Q52230::ISectionSink,
                  public IPATINAPLUGIN_patinavstinterface1 {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = 16;
  static constexpr int kFifoSize = 1024;
  static constexpr int32_t kUniqueID = VstFourCC('V', 'Z', 'M', 'R');
  static constexpr const char* kEffectName = "Zemra Plug-In Editor";
  static constexpr const char* kStandaloneProduct = "Zemra Editor";
  static constexpr const char* kVendor = "VAEL";
  static constexpr int32_t kVendorVersion = 0x01000000;
  // The dispatcher's event that connects the synth model.
  static constexpr long kEventConnect = 1;
  // A change to the state's large blocks was seen off the main thread: the archives are looked at soon.
  static constexpr long kEventArchiveLook = 2;
  // The standalone host's controller events, run on the main thread (Q52230VstController.cpp).
  static constexpr long kEventControllerKnob = 0x50, kEventControllerSwitch = 0x51,
                        kEventControllerDisplay = 0x52, kEventKnobMode = 0x53;

  explicit Q52230Vst(audioMasterCallback audioMaster);
  ~Q52230Vst() override;

  bool Initialize();
  void Uninitialize();
  // The effect was made on the plug-in's message thread (see framework/MessageThread.h) and holds one use
  // of it: host calls hand their work there from now on, and the destructor gives the use back.
  void AdoptMessageThread();

  // ---- AudioEffectX ----
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override;
  void setParameter(int32_t index, float value) override;
  // Tests: runs on a host's thread other than the plug-in's between storing the value it sets and marking
  // it for the plug-in's thread, which may take what is marked at any moment.
  static inline void (*gHostValueStoredHook)(int32_t index) = nullptr;
  // Tests: runs on the plug-in's thread with the values `set` (a bit an index) taken from the host and not
  // yet applied, the moment a program's or chunk's job begins, or the parameter timer's look.
  static inline void (*gHostValuesTakenHook)(uint32_t set) = nullptr;
  // Tests: set while an effect is made, its connection is not queued until StartHeldConnection (on the
  // plug-in's thread): a host's first calls then meet the plug-in before its connection has begun, as they
  // may in any host, whatever the plug-in's thread takes first. The thread runs on meanwhile.
  static inline bool gHoldConnection = false;
  void StartHeldConnection();
  float getParameter(int32_t index) override;
  void getParameterName(int32_t index, char* text) override;
  void getParameterLabel(int32_t index, char* text) override;
  void getParameterDisplay(int32_t index, char* text) override;
  bool canParameterBeAutomated(int32_t index) override;
  bool getParameterProperties(int32_t index, VstParameterProperties* properties) override;
  int32_t getProgram() override;
  void setProgram(int32_t index) override;
  void setProgramName(char*) override {}
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
  int32_t getChunk(void** data, bool isPreset) override;
  int32_t setChunk(void* data, int32_t size, bool isPreset) override;
  int32_t processEvents(VstEvents* events) override;
  void process(float** inputs, float** outputs, int32_t frames) override;
  void processReplacing(float** inputs, float** outputs, int32_t frames) override;
  bool setBypass(bool on) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  int32_t getVendorVersion() override { return kVendorVersion; }
  int32_t canDo(char* text) override;
  int32_t keysRequired() override { return 1; }
  // The standalone's File menu entries (kFileMenuRequest): the editor's load or save dialog; 1 when queued.
  intptr_t vendorSpecific(int32_t index, intptr_t value, void*, float) override;
  void suspend() override {}
  void resume() override { wantEvents(1); }
  void setSampleRate(float rate) override;
  int32_t getPlugCategory() override { return instrument ? kPlugCategSynth : kPlugCategEffect; }
  bool getInputProperties(int32_t index, VstPinProperties* properties) override;
  bool getOutputProperties(int32_t index, VstPinProperties* properties) override;

  virtual int GetNumInputs() { return 0; }
  virtual int GetNumOutputs() { return 2; }
  virtual bool IsInst() { return instrument; }
  virtual int GetAudioOutCh() { return audioOutChannel; }

  // ---- Host kinds (each runs CheckHost first) ----
  bool IsHostStandalone() const override;
  bool IsHostAUWrapper() const override;
  bool IsHostRTASWrapper() const override;
  // No wrapper of that kind exists on Linux: always null, so the entry point returns the effect record.
  void* GetRTASInfo() const { return nullptr; }
  bool isStandalone() const;
  const HostKind& GetHostKind() const;

  // ---- IRemoteSynthSink ----
  void OnRemoteSynthConnectionStateChanged(Q52230::IRemoteSynth*, bool, bool) override { ArchiveChangesSoon(); }
  void OnRemoteSynthExtCtlStateChanged(Q52230::IRemoteSynth*, const Q52230::SExtCtlState&) override {}
  void OnRemoteSynthMasterVolumeChanged(Q52230::IRemoteSynth*, unsigned int) override {}
  void OnRemoteSynthModeChanged(Q52230::IRemoteSynth* synth, int mode) override;
  void OnRemoteSynthCurSoundChanged(Q52230::IRemoteSynth*, const Q52230::SSoundIndex&) override {
    RefreshParameterMirror();
    updateDisplay();
    QueueDisplayRefresh();
  }
  void OnRemoteSynthBankListChanged(Q52230::IRemoteSynth*, Q52230::eMode, const Q52230::SSoundIndex&) override {
    ArchiveChangesSoon();
    updateDisplay();
    QueueDisplayRefresh();
  }
  void OnRemoteSynthAuditionStateChanged(Q52230::IRemoteSynth*, bool) override {}
  void OnRemoteSynthProgramModeChanged(Q52230::IRemoteSynth*, int) override {
    updateDisplay();
    QueueDisplayRefresh();
  }
  void OnRemoteSynthBeginUIUtility(Q52230::IRemoteSynth*) override {}
  void OnRemoteSynthEndUIUtility(Q52230::IRemoteSynth*, bool changed) override {
    if (changed) ArchiveChangesSoon();
  }
  // A chunk that came while a song played is applied once it stops.
  void OnRemoteSynthSeqStateChanged(Q52230::IRemoteSynth* synth, bool running) override;

  // ---- ISectionSink: the sections behind the automation (main thread), and the drum kits and arpeggio
  // patterns, whose blocks are archived (their receives tell on the MIDI thread) ----
  void OnSectionReinitialized(Q52230::ISection* section) override { OnSectionChanged(section); }
  void OnSectionParamPropsChanged(Q52230::ISection*, int) override {}
  void OnSectionParamChanged(Q52230::ISection* section, int) override { OnSectionChanged(section); }
  void OnSectionChanged(Q52230::ISection* section);

  // ---- IRTMIDISink (the instrument's MIDI, on the MIDI receive thread) ----
  void OnRTMIDIIn(long long time, const void* data, unsigned int length) override;
  void SetMIDIOUTtoDAW(bool on) override { midiOutToHost = on; }
  void SetAudioOutCh(int channel) override { audioOutChannel = channel; }

  // ---- IAsyncDispatchHandler ----
  void OnAsyncTimer(long) override {}  // the plug-in runs no dispatcher timers
  static void OnParameterTimer(EventLoopTimerRef timer, void* self);
  void OnAsyncEvent(long event, long param) override;

  // ---- MIDI routing ----
  int32_t ThreadProc() override;
  // The editor's keyboard, wheels and all-sound-off (main thread).
  void MidiInFromGUI(uint8_t status, uint8_t data1, uint8_t data2) override;
  void MidiInFromMaster(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time);
  void MidiInFromTarget(uint8_t status, uint8_t data1, uint8_t data2);
  void NoteOn(int channel, int note);
  void NoteOff(int channel, int note);
  // Notes held on `note` over the channels of `channelMask` (bit 16: the extra row).
  int GetNoteInfo(int note, unsigned channelMask) const;
  uint8_t GetBankSelect(int track, int which) const { return bankSelect[track & 15][which & 1].load(); }

  int GetMode() const { return synth ? synth->GetMode() : 0; }
  void SetMode(int mode) {
    if (synth) synth->PutMode(Q52230::eMode(mode));
  }
  Q52230::IRemoteSynth* GetSynth() const { return synth; }
  Q95VstEditor* GetVstEditor() const;
  bool IsInitialized() const { return initialized; }
  // ---- The standalone host's controller devices and settings (Q52230VstController.cpp) ----
  void GetCombiMIDIChannel(uint8_t* channel) override;
  void OnControllerConnected(int32_t type, uint32_t source) override;
  void OnControllerDisconnected(uint32_t source) override;
  void OnExclusiveFunction03(uint32_t source, int32_t knob, int32_t step) override;
  void OnExclusiveFunction04(uint32_t, uint8_t, int32_t) override {}
  void OnExclusiveFunction05(uint32_t, int32_t, int32_t, int32_t) override {}
  void OnExclusiveFunction07(uint32_t, int32_t, uint8_t) override {}
  void OnExclusiveFunction08(uint32_t source, int32_t switchId, bool on) override;
  void OnExclusiveFunction0B(uint32_t, int32_t, int32_t) override {}
  void OnExclusiveFunction06(uint32_t, int32_t, uint8_t) override {}
  // The standalone's File menu: the editor opens its Load or Save dialog at its next idle tick.
  void OnBankOpen() override;
  void Reserved11() override {}
  void OnBankSaveAs() override;
  void OnPresetImport() override;
  void OnPresetExport() override;
  void OnKnobModeChanged(int32_t mode) override;
  int GetControllerKnobMode() const { return knobMode; }

  // Whether the archives of the large blocks that effGetChunk reuses are all current (main thread).
  bool ChunkArchivesCurrent();
  // Whether a look for changed blocks is due or a copy still in work (main thread): false once the
  // archives have settled, after which nothing looks again until something changes.
  bool ChunkArchivesBusy() const;

  // The state a host restored, as it gave it, while the instrument has still to get it; empty otherwise.
  const std::string& HeldRestore() const { return session ? session->Restore() : noRestore; }
  // The image holds a restore the instrument has still to get (plug-in's thread).
  bool RestorePending() const { return session && session->RestorePending(); }
  // Where the session with the host stands, for tests and the session's table (plug-in's thread).
  zemra::plugin::SessionState SessionStateNow() const {
    return session ? session->State() : zemra::plugin::SessionState::Closing;
  }

  // Values the host set that the plug-in's thread has still to apply (tests).
  bool HostValuesWaiting() const { return (hostParametersSet.load() | hostParametersHeld.load()) != 0; }

  bool HasPendingChunk() {
    std::lock_guard<std::mutex> hold(pendingLock);
    return !pendingChunk.empty();
  }

 private:
  void CheckHost() const;
  // A host's program call, made when the plug-in had taken `restoresWhenCalled` restores: the program of the
  // current bank selected, unless the call is an echo of a chunk or a song plays.
  void ProgramFromHost(int32_t index, unsigned restoresWhenCalled);
  // effClose: the editor, the effect's model and threads, then the editor object.
  void CloseEverything();
  void ResetBankSelect(int pairs);
  void CountNote(int channel, uint8_t status, uint8_t note, uint8_t velocity);
  void MidiProcFromMaster(CMidiFifo* queue, int channel);
  void MidiProcFromGUI(CMidiFifo* queue, int channel);
  void MidiProcFromTarget(CMidiFifo* queue, int channel);
  // The model's part of a host event, queued by the audio thread and run on the worker thread.
  void Follow(const tagMidiData& event, int mode, bool selects);
  void MidiProcFollow(CMidiFifo* queue);
  void Forward(const tagMidiData& event, uint64_t time, Q52230::eChgSource source);
  int ChannelOfHeldNotes();
  // Controller devices: the work of a host call, posted to the main thread; the displays refreshed there.
  void PostController(long event, long param);
  void QueueDisplayRefresh();
  void OpenController();
  void CloseController();
  void RunControllerEvent(long event, long param);
  void TurnRealtimeKnob(int knob, int step);
  void PressControllerSwitch(int id);
  void RefreshControllerDisplays();
  // Parses and applies one chunk; 1 when the state was taken.
  int32_t LoadChunk(const void* data, size_t size, bool isPreset);
  // A preset chunk already checked, loaded at the loop's top level in the host's order.
  void LoadChunkLater(const void* data, size_t size);
  // A bank chunk becomes the pending restore: in the image at once, sent to the instrument by the
  // connection or, with `send`, at the loop's top level. 1 when taken.
  int32_t TakeRestore(const void* data, size_t size, bool send);
  // The archives of the state's large blocks, kept current in the background so that effGetChunk compresses
  // nothing that did not change since (Q52230VstChunks.cpp).
  void StartChunkArchives();
  void StopChunkArchives();
  static void OnArchiveTimer(EventLoopTimerRef timer, void* self);
  // Any thread: the state's large blocks may have changed; their archives are looked at shortly, once for a
  // run of changes. Nothing looks while nothing changes.
  void ArchiveChangesSoon();
  // Main thread: the look is due after `delay` unless one is due already; the event's, after the pace.
  void ArmArchiveLook(EventTimerInterval delay);
  void OnArchiveLookAsked();
  // The sections whose blocks are archived and that tell of their changes themselves.
  std::vector<Q52230::ISection*> ArchivedSections() const;
  // The 16 values as the model holds them, for the host's threads (main thread).
  void RefreshParameterMirror();
  // effEditClose: the view goes; while a modal loop runs (a transfer, a question) it is hidden now and
  // taken down when the loop is over. The transfer goes on; a question ends with its default answer.
  void CloseEditorView();
  // The sections behind the automation, whose changes refresh the mirror.
  std::vector<Q52230::ISection*> AutomationSources() const;
  // The automation row's range, or false when the row is unknown.
  bool ParameterRange(int32_t index, int* pid, int* min, int* max) const;
  // The plug-in's thread: the model takes a value the host set.
  void ApplyParameter(int32_t index, float value);
  // The plug-in's thread: the values the host set from its other threads since the last time, each at its
  // last value. Run by a timer and before the plug-in's thread takes a value of its own.
  void ApplyHostParameters();
  void TakeHostParametersForSave();
  // The values the host set so far, taken on its thread with a program change or chunk it gives: applied
  // just before that (values it sets after stay pending and land after it, as the host ordered them).
  struct HostValues {
    uint32_t set = 0;
    float value[kNumParams] = {};
  };
  HostValues TakeHostParameters();
  // effSetProgram's job, with the values the host set before it.
  void RunProgramCall(int32_t index, const HostValues& before, unsigned restoresWhenCalled);
  void ApplyHostParameters(const HostValues& taken);

  std::string presetChunk, bankChunk;
  // Shared with the worker's jobs, which may outlive the instance.
  std::shared_ptr<Q52230::CArchiveMemo> chunkArchives;
  EventLoopTimerRef archiveTimer = nullptr;  // on the main thread
  bool archiveLookArmed = false;             // the timer is due (main thread)
  std::atomic<bool> archiveLookAsked{false};  // a kEventArchiveLook is on its way
  bool archiveWorker = false;                // holds a use of the worker
  // Where the session with the host stands and what each call does in it (made with the synth model).
  std::unique_ptr<zemra::plugin::HostSession> session;
  static inline const std::string noRestore;
  // Opens of the editor, so a close put off while a loop ran leaves a view opened since alone.
  unsigned editorOpens = 0;
  bool editorClosePending = false;
  // The 16 values the host reads (getParameter): written on the main thread, read on any without a lock.
  std::atomic<float> shownParameters[kNumParams] = {};
  // A chunk that came while a song played, applied when it stops; empty when none.
  std::string pendingChunk;
  bool pendingIsPreset = false;
  std::mutex pendingLock;
  const bool instrument = true;
  bool initialized = false;
  bool threaded = false;
  bool editorTicksItself = false;  // the editor runs its own idle timer (set before the host has the effect)
  bool resourcesUp = false, formsUp = false, fontsUp = false;
  std::atomic<bool> bypass{false};
  std::atomic<bool> midiOutToHost{false};
  std::atomic<int> audioOutChannel{0};
  CAtomicInstance instanceLock;
  Q52230::IRemoteSynth* synth = nullptr;
  // The same model, as the audio thread sends through it.
  Q52230::IRealtimeMIDIOut* realtimeOut = nullptr;
  IAsyncDispatch* dispatch = nullptr;
  std::atomic<uint64_t> blockTime{0};
  CMidiFifo* hostQueue = nullptr;
  CMidiFifo* guiQueue = nullptr;
  CMidiFifo* targetQueue = nullptr;
  CMidiFifo* followQueue = nullptr;
  // Sounds the host selected that the worker has not sent yet.
  std::atomic<int> selectsPending{0};
  // Changed from the audio, worker and MIDI threads: single atomic words need no lock between them.
  std::atomic<int> heldNotes[17][128] = {};
  std::atomic<uint8_t> bankSelect[16][2] = {};
  // Wakes the worker for the editor's MIDI and for the model's part of the host's.
  XEvent workerSignal;
  XThread worker;
  std::atomic<bool> running{false};
  mutable HostKind hostKind;
  mutable bool hostChecked = false;
  // Read by effGetProgram on the host's threads while the plug-in's thread selects.
  std::atomic<int> lastProgram{0};
  // Controller sources the host connected (its MIDI source endpoints) with their type (0 and 2 with
  // displays, 1 LEDs only) and what each last showed; `controllerLock` guards them and the posting.
  struct ControllerShown {
    uint32_t source = 0;
    int type = 0;
    bool fresh = true;  // nothing sent yet: the next refresh sends everything
    std::string lcd[5];
    static constexpr int kLeds = 11;  // by LED id; -1: not sent yet
    int led[kLeds] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  };
  std::mutex controllerLock;
  std::vector<ControllerShown> controllers;
  bool controllerOpen = false;
  bool displayQueued = false;
  std::atomic<int> knobMode{2};
  // What the host's threads set, taken by the plug-in's thread: its audio thread neither locks nor allocates.
  std::atomic<float> hostParameters[kNumParams] = {};
  std::atomic<uint32_t> hostParametersSet{0};   // a bit for each value not yet taken
  std::atomic<uint32_t> hostParametersHeld{0};  // taken with a program or chunk whose job has not run yet
  EventLoopTimerRef parameterTimer = nullptr;  // on the message thread
  // The list of events for the host, made once: the audio thread neither allocates nor locks.
  std::vector<VstMidiEvent> outEvents;
  std::vector<uint8_t> outList;
};

// Builds the effect and initialises it; its record, or null when it cannot start.
AEffect* ZemraEditorCreateEffectInstance(audioMasterCallback audioMaster);
