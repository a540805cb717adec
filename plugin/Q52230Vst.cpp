#include "plugin/Q52230Vst.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "Source/Common/FontManager/FontManager.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/framework/UIFormInfo.h"
#include "compat/draw/CoreGraphics.h"
#include "compat/toolbox/CFPreferences.h"
#include "compat/toolbox/Dialogs.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "framework/MessageThread.h"
#include "framework/ResourceManager.h"
#include "framework/Trace.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/Tables.h"
#include "persist/SafeSave.h"
#include "plugin/MidiRules.h"
#include "plugin/PluginComponent.h"
#include "framework/Parameter.h"
#include "plugin/Q95VstEditor.h"

using namespace Q52230;

Q52230Vst::Q52230Vst(audioMasterCallback audioMaster) : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
  ResetBankSelect(16);
}

Q52230Vst::~Q52230Vst() {
  // The worker starts only once Initialize has marked the effect initialized, and Uninitialize stops it
  // and destroys its signal: the signal is not touched again here.
  if (initialized) {
    if (Q95VstEditor* e = GetVstEditor()) e->close();
    Uninitialize();
  }
  // After effClose on the host's thread: the effect no longer needs the thread (the last user ends it).
  if (threaded) zemra::message_thread::Release();
}

bool Q52230Vst::Initialize() {
  midiOutToHost = false;
  bypass = false;
  if (!instanceLock.Validate()) return false;
  // Meanwhile the fonts load elsewhere: the connection's progress window soon draws the first text.
  ZemraPrepareTextFaces();
  // The one instance running: a save that a killed process left unfinished is removed now.
  Q52230::RemoveUnfinishedSaves();
  if (!ResourceManager::Initialize()) return false;
  resourcesUp = true;
  // The pages' forms: without them every page built from a form stays empty.
  if (!UIFormManager::Initialize()) return false;
  formsUp = true;
  if (!FontManager::Initialize()) return false;
  fontsUp = true;
  CheckHost();

  isSynth(true);
  setNumInputs(GetNumInputs());
  setNumOutputs(GetNumOutputs());
  canMono(true);
  canProcessReplacing(true);
  programsAreChunks(true);
  setUniqueID(kUniqueID);

  hostQueue = new CMidiFifo(kFifoSize);
  guiQueue = new CMidiFifo(kFifoSize);
  targetQueue = new CMidiFifo(kFifoSize);
  followQueue = new CMidiFifo(kFifoSize);
  outEvents.assign(kFifoSize, VstMidiEvent{});
  // The list's header and one pointer per event, laid out as the host reads VstEvents.
  outList.assign(offsetof(VstEvents, events) + kFifoSize * sizeof(VstEvent*), 0);
  ResetBankSelect(16);
  for (auto& row : heldNotes)
    for (auto& n : row) n = 0;

  // From here on Uninitialize undoes what was made, whatever fails.
  initialized = true;
  synth = RemoteSynthCreate(this);
  if (!synth) return false;
  realtimeOut = dynamic_cast<IRealtimeMIDIOut*>(synth);
  session = std::make_unique<zemra::plugin::HostSession>(synth);
  synth->SetRestoreSession(session.get());
  synth->AdviseSink(this);
  synth->SetRTMIDISink(this);
  for (ISection* section : AutomationSources()) section->AdviseSink(this);
  RefreshParameterMirror();
  dispatch = AsyncDispatchCreate();
  workerSignal.Create();
  workerSignal.Reset();
  running = true;
  worker.Run(this, "zemra-midi-fwd");
  StartChunkArchives();
  OpenController();

  auto* newEditor = new (std::nothrow) Q95VstEditor(this, synth);
  setEditor(newEditor);
  if (!newEditor || !newEditor->Initialize()) return false;
  editorTicksItself = newEditor->WantsIdleTimer();
  // The connection runs later on the main thread, never inside the host's call to the entry point.
  if (!gHoldConnection) dispatch->NotifyEvent(this, kEventConnect, 0, true);
  return true;
}

void Q52230Vst::StartHeldConnection() {
  if (dispatch) dispatch->NotifyEvent(this, kEventConnect, 0, true);
}

void Q52230Vst::Uninitialize() {
  if (!initialized) return;
  initialized = false;
  try {
    if (synth) {
      synth->Disconnect();
      synth->SetRTMIDISink(nullptr);
      synth->UnadviseSink(this);
      for (ISection* section : AutomationSources()) section->UnadviseSink(this);
    }
    StopChunkArchives();
    CloseController();
    running = false;
    workerSignal.Set();
    worker.Join();
    workerSignal.Destroy();
    // Deleting the dispatcher drops the connection event when it is still queued.
    delete dispatch;
    dispatch = nullptr;
    if (Q95VstEditor* e = GetVstEditor()) e->Uninitialize();
    // The model asks the session until it is gone.
    delete synth;
    synth = nullptr;
    session.reset();
    // What the connection saved in the background is on disk before the plug-in may be unloaded.
    compat::FinishPreferenceWrites();
    realtimeOut = nullptr;
    delete hostQueue;
    delete guiQueue;
    delete targetQueue;
    delete followQueue;
    hostQueue = guiQueue = targetQueue = followQueue = nullptr;
  } catch (const std::exception& e) {
    TRACE("Q52230Vst::Uninitialize: %s\n", e.what());
  }
  if (fontsUp) FontManager::Uninitialize();
  if (formsUp) UIFormManager::Uninitialize();
  if (resourcesUp) ResourceManager::Uninitialize();
  fontsUp = formsUp = resourcesUp = false;
}

Q95VstEditor* Q52230Vst::GetVstEditor() const { return static_cast<Q95VstEditor*>(editor); }

intptr_t Q52230Vst::vendorSpecific(int32_t index, intptr_t value, void*, float) {
  if (index != zemra::plugin::kFileMenuRequest || value < 0 || value > zemra::plugin::kFileExportPreset) return 0;
  Q95VstEditor* e = GetVstEditor();
  BackgroundLayer* layer = e ? e->GetMainLayer() : nullptr;
  if (!layer || !layer->GetMenu()) return 0;
  // A bank is all data, a preset one sound: the Load and Save dialogs, opened on that type.
  const bool save = value == zemra::plugin::kFileSaveBankAs || value == zemra::plugin::kFileExportPreset;
  const bool preset = value >= zemra::plugin::kFileImportPreset;
  layer->GetMenu()->PostCommand(4, save ? 1008 : 1007, preset ? 1 : 0, 0);
  return 1;
}

void Q52230Vst::OnBankOpen() { vendorSpecific(zemra::plugin::kFileMenuRequest, zemra::plugin::kFileOpenBank, nullptr, 0); }
void Q52230Vst::OnBankSaveAs() {
  vendorSpecific(zemra::plugin::kFileMenuRequest, zemra::plugin::kFileSaveBankAs, nullptr, 0);
}
void Q52230Vst::OnPresetImport() {
  vendorSpecific(zemra::plugin::kFileMenuRequest, zemra::plugin::kFileImportPreset, nullptr, 0);
}
void Q52230Vst::OnPresetExport() {
  vendorSpecific(zemra::plugin::kFileMenuRequest, zemra::plugin::kFileExportPreset, nullptr, 0);
}

namespace {

namespace mt = zemra::message_thread;

// Calls that touch nothing the message thread owns, that the audio thread makes, or that read the model: they
// run on the caller.
bool RunsOnCaller(int32_t opcode) {
  switch (opcode) {
    case effProcessEvents:
    case effStartProcess:
    case effStopProcess:
    case effSetProcessPrecision:
    case effGetTailSize:
    case effSetBypass:
    case effGetPlugCategory:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString:
    case effGetVendorVersion:
    case effGetVstVersion:
    case effCanDo:
    case effKeysRequired:
    case effGetInputProperties:
    case effGetOutputProperties:
    // The start's calls store what the host gives (the effect was made by the entry point): a host opening a
    // session must not wait for the connection that begins meanwhile.
    case effOpen:
    case effSetSampleRate:
    case effSetBlockSize:
    case effMainsChanged:
    // The host's frequent reads of names and values rely on the model's own locking, as they always did:
    // the thread may sit in a stretch of a connection that runs no loop, and a host's GUI must not wait.
    case effGetProgram:
    case effGetProgramName:
    case effGetProgramNameIndexed:
    case effGetParamName:
    case effGetParamLabel:
    case effGetParamDisplay:
    // Only the automation's fixed description, as the names.
    case effCanBeAutomated:
    case effGetParameterProperties:
      return true;
    default:
      return false;
  }
}

}  // namespace

namespace {
// The values its host sets from other threads reach the plug-in's thread at this pace while they keep coming;
// the first of a run asks for the tick itself, so with none coming the timer rests.
constexpr EventTimerInterval kParameterPace = 10 * kEventDurationMillisecond;
constexpr EventTimerInterval kParameterRest = 3600 * kEventDurationSecond;
}  // namespace

void Q52230Vst::AdoptMessageThread() {
  threaded = true;
  if (compat::InstallWorkWaitingTimer(kParameterPace, kParameterPace, kParameterRest, &OnParameterTimer, this,
                                      &parameterTimer) != noErr)
    parameterTimer = nullptr;
}

void Q52230Vst::OnParameterTimer(EventLoopTimerRef, void* self) {
  auto* effect = static_cast<Q52230Vst*>(self);
  if (!effect->hostParametersSet.load()) return;
  // Values set after a program change or chunk still queued land after it: its job asks for the tick.
  if (effect->session && effect->session->CallsQueued()) return;
  // Not inside a transfer's loop: what the transfer brings in would overwrite the values. They wait for the
  // next tick, which is asked for at once.
  if (compat::EventLoopDepth() <= 1)
    effect->ApplyHostParameters();
  else
    compat::RequestIdleTick();
}

intptr_t Q52230Vst::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  if (!threaded || mt::IsCurrent()) {
    // Without a thread of its own the plug-in's loop runs only from the host's idle calls, on the loop's thread.
    if ((opcode == effIdle || opcode == effEditIdle) && !threaded && compat::IsEventLoopThread())
      compat::PumpPendingEvents();
    if (opcode == effIdle) return 1;
    if (opcode == effClose) {
      compat::BeginNobodyToAsk();
      CloseEverything();
      compat::EndNobodyToAsk();
      return 0;
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
  // The message thread runs the loop and the editor's own idle timer; a host's effEditIdle still gives the
  // editor a tick there (a short job, run even while a transfer's window is up) unless that timer ticks it,
  // effIdle nothing. A host idles sixty times a second: a job each time would wake both threads for nothing.
  if (opcode == effIdle) return 1;
  if (opcode == effEditIdle && editorTicksItself) return 0;
  if (RunsOnCaller(opcode)) return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  switch (opcode) {
    case effClose:
      // The close waits for the loop's top level: a transfer running (24 minutes for a receive-all at the
      // instrument's rate) ends now, and every question, dialog and menu, those the stopped command opens after
      // included, ends with its default instead of holding the host.
      compat::BeginNobodyToAsk();
      if (synth) synth->StopTransfers(true);
      mt::Call([this] { CloseEverything(); }, mt::When::TopLevel);
      compat::EndNobodyToAsk();
      return 0;
    case effEditClose:
      mt::Call([this] { CloseEditorView(); });
      return 0;
    case effEditOpen: {
      intptr_t opened = 0;
      mt::Call([&] {
        ++editorOpens;
        opened = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
      });
      return opened;
    }
    case effEditMouse:
    case effEditKey: {
      // The editor takes no input while a modal loop (a transfer, a question) has it: nothing to wait for.
      intptr_t result = 0;
      mt::Call([&] {
        if (compat::EventLoopDepth() <= 1) result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
      });
      return result;
    }
    case effSetProgram:
      if (!session) return 0;
      session->CallQueued();
      mt::Post([this, value, before = TakeHostParameters(), restores = session->RestoresTaken()] {
        RunProgramCall(int32_t(value), before, restores);
      });
      return 0;
    case effSetChunk: {
      // Read at any depth, so the answer says whether it was taken: a transfer running (the connection's)
      // sends it or is stopped for it, and holds the host no longer than the reading.
      intptr_t taken = 0;
      mt::Call([&] {
        ApplyHostParameters();
        taken = setChunk(ptr, int32_t(value), index != 0);
      });
      return taken;
    }
    default:
      break;
  }
  intptr_t result = 0;
  mt::Call([&] { result = AudioEffectX::dispatcher(opcode, index, value, ptr, opt); });
  return result;
}

void Q52230Vst::CloseEverything() {
  if (session) session->Closing();
  if (parameterTimer) RemoveEventLoopTimer(parameterTimer);
  parameterTimer = nullptr;
  // The editor goes first: its pages' teardown still calls into the synth model.
  if (Q95VstEditor* e = GetVstEditor()) e->close();
  Uninitialize();
  // Deleted here, on the thread its windows and timers belong to, not later by the host's thread.
  delete editor;
  editor = nullptr;
}

void Q52230Vst::OnAsyncEvent(long event, long param) {
  if (event == kEventArchiveLook) return OnArchiveLookAsked();
  if (event != kEventConnect) return RunControllerEvent(event, param);
  if (!synth) return;
  CheckHost();
  try {
    synth->Connect(IsHostStandalone(), true);
  } catch (...) {
    std::printf("Exception at RemoteSynth::Connection()\n");
  }
  if (!synth || !session) return;
  session->ConnectionOver();
  // A restore that came after the connection's last transfer, or one the user kept from a retry.
  if (synth->GetConnected() && !session->Restore().empty()) session->SendRestore();
}

void Q52230Vst::CloseEditorView() {
  // Nobody answers the editor's questions, dialogs and menus from here until its close is done.
  compat::BeginNobodyToAsk();
  Q95VstEditor* e = GetVstEditor();
  // What a running loop stands on may be the editor's (a transfer its menu started): the close waits for it.
  if (e && compat::EventLoopDepth() > 1) {
    e->HideView();
    if (!editorClosePending) {
      editorClosePending = true;
      mt::Post([this, opens = editorOpens] {
        editorClosePending = false;
        Q95VstEditor* view = GetVstEditor();
        if (view && opens == editorOpens) view->close();
        compat::EndNobodyToAsk();
      });
      return;
    }
  } else if (e) {
    e->close();
  }
  compat::EndNobodyToAsk();
}

// ---- Host kinds ----

void Q52230Vst::CheckHost() const {
  if (hostChecked) return;
  char product[kVstMaxProductStrLen] = {};
  auto* self = const_cast<Q52230Vst*>(this);
  self->getHostProductString(product);
  hostKind = ClassifyHost(product, self->getHostVendorVersion(), kEffectName);
  hostChecked = true;
}

const HostKind& Q52230Vst::GetHostKind() const {
  CheckHost();
  return hostKind;
}

bool Q52230Vst::IsHostStandalone() const { return GetHostKind().standalone; }
bool Q52230Vst::IsHostAUWrapper() const { return GetHostKind().auWrapper; }
bool Q52230Vst::IsHostRTASWrapper() const { return GetHostKind().rtasWrapper; }

bool Q52230Vst::isStandalone() const {
  char product[kVstMaxProductStrLen] = {};
  const_cast<Q52230Vst*>(this)->getHostProductString(product);
  return std::string(product) == std::string(kEffectName) + "Host";
}

// ---- Names and properties ----

bool Q52230Vst::getEffectName(char* name) {
  VstCopyString(name, kEffectName, kVstMaxEffectNameLen);
  return true;
}

bool Q52230Vst::getVendorString(char* text) {
  VstCopyString(text, kVendor, kVstMaxVendorStrLen);
  return true;
}

bool Q52230Vst::getProductString(char* text) {
  VstCopyString(text, IsHostStandalone() ? kStandaloneProduct : kEffectName, kVstMaxProductStrLen);
  return true;
}

int32_t Q52230Vst::canDo(char* text) {
  static const char* const kCanDo[] = {"Q52230",          "sendVstEvents",       "sendVstMidiEvent",
                                       "receiveVstEvents", "receiveVstMidiEvent", "receiveVstTimeInfo"};
  if (!text || !*text) return 0;
  for (const char* c : kCanDo)
    if (!std::strcmp(text, c)) return 1;
  return 0;
}

bool Q52230Vst::setBypass(bool on) {
  bypass = on;
  return false;
}

void Q52230Vst::setSampleRate(float rate) {
  if (rate > 0) AudioEffectX::setSampleRate(rate);
}

bool Q52230Vst::getInputProperties(int32_t index, VstPinProperties* properties) {
  if (index < 0 || index >= GetNumInputs()) return false;
  VstCopyString(properties->label, kEffectName, kVstMaxLabelLen);
  properties->flags = kVstPinIsActive | kVstPinIsStereo;
  return true;
}

bool Q52230Vst::getOutputProperties(int32_t index, VstPinProperties* properties) {
  if (index < 0 || index >= GetNumOutputs()) return false;
  VstCopyString(properties->label, kEffectName, kVstMaxLabelLen);
  properties->flags = kVstPinIsActive | (index < 2 ? kVstPinIsStereo : 0);
  return true;
}

// ---- Parameters ----

bool Q52230Vst::ParameterRange(int32_t index, int* pid, int* min, int* max) const {
  ISection* automation = synth ? synth->GetAutomation() : nullptr;
  PARAMDESC desc;
  if (!automation || index < 0 || !automation->GetParamDescByIndex(unsigned(index), &desc)) return false;
  *pid = desc.pid, *min = desc.minValue, *max = desc.maxValue;
  return true;
}

void Q52230Vst::setParameter(int32_t index, float value) {
  if (index < 0 || index >= kNumParams) return;
  if (threaded && !zemra::message_thread::IsCurrent()) {
    hostParameters[index].store(value);
    if (gHostValueStoredHook) gHostValueStoredHook(index);
    // Without a lock or an allocation: the audio thread sets values too.
    if (hostParametersSet.fetch_or(1u << index) == 0) compat::RequestIdleTick();
    return;
  }
  // A value set earlier from another thread must not land after this one.
  ApplyHostParameters();
  ApplyParameter(index, value);
}

// Held until applied: taken and not yet in the mirror, a value would read back as the one it replaces.
void Q52230Vst::ApplyHostParameters() { ApplyHostParameters(TakeHostParameters()); }

Q52230Vst::HostValues Q52230Vst::TakeHostParameters() {
  HostValues taken;
  taken.set = hostParametersSet.exchange(0);
  // Until the job applies them they still read back as the host set them.
  hostParametersHeld.fetch_or(taken.set);
  for (int32_t index = 0; index < kNumParams; ++index)
    if (taken.set & (1u << index)) taken.value[index] = hostParameters[index].load();
  return taken;
}

void Q52230Vst::ApplyHostParameters(const HostValues& taken) {
  if (gHostValuesTakenHook && taken.set) gHostValuesTakenHook(taken.set);
  for (int32_t index = 0; index < kNumParams; ++index)
    if (taken.set & (1u << index)) ApplyParameter(index, taken.value[index]);
  hostParametersHeld.fetch_and(~taken.set);
}

void Q52230Vst::ApplyParameter(int32_t index, float value) {
  int pid, min, max;
  if (!ParameterRange(index, &pid, &min, &max)) return;
  ISection* automation = synth->GetAutomation();
  const int q = CParameter::QuantizeToInt(value, max - min + 1, min);
  if (q != automation->GetParamI(pid)) automation->PutParamI(pid, q);
  // A program call after a value is the host's own, not an echo of a chunk before it.
  if (session) session->Changed();
  RefreshParameterMirror();
  // The panel's first four knobs follow the host's automation at the editor's next idle.
  Q95VstEditor* e = GetVstEditor();
  if (e && index < Q95VstEditor::kAllParameters) e->RequestUpdate(index);
}

// The audio thread calls it too: it reads atomics only, and waits for no other thread.
float Q52230Vst::getParameter(int32_t index) {
  if (index < 0 || index >= kNumParams) return 0.f;
  // A value the plug-in's thread has not taken yet reads back as the host set it.
  if ((hostParametersSet.load() | hostParametersHeld.load()) & (1u << index)) return hostParameters[index].load();
  return shownParameters[index].load();
}

void Q52230Vst::RefreshParameterMirror() {
  for (int32_t index = 0; index < kNumParams; ++index) {
    int pid, min, max;
    const bool known = ParameterRange(index, &pid, &min, &max);
    shownParameters[index].store(
        known ? CParameter::RegulateFromInt(synth->GetAutomation()->GetParamI(pid), max - min + 1, min) : 0.f);
  }
}

std::vector<ISection*> Q52230Vst::AutomationSources() const {
  std::vector<ISection*> sources;
  if (!synth) return sources;
  for (ISection* section : {static_cast<ISection*>(synth->GetRealtimeControl()),
                            static_cast<ISection*>(synth->GetEditBuffer(eModeProgPlay)),
                            static_cast<ISection*>(synth->GetEditBuffer(eModeCombiPlay)),
                            static_cast<ISection*>(synth->GetEditBuffer(eModeMulti))})
    if (section) sources.push_back(section);
  return sources;
}

// Hosts show the 8-byte name where they have nothing better: the full captions would be cut alike.
void Q52230Vst::getParameterName(int32_t index, char* text) {
  ISection* automation = synth ? synth->GetAutomation() : nullptr;
  PARAMDESC desc;
  if (automation && index >= 0 && automation->GetParamDescByIndex(unsigned(index), &desc)) {
    const char* shortName = AutomationShortCaption(unsigned(index));
    VstCopyString(text, shortName ? shortName : desc.caption, kVstMaxParamStrLen);
  }
}

bool Q52230Vst::canParameterBeAutomated(int32_t index) {
  int pid, min, max;
  return ParameterRange(index, &pid, &min, &max);
}

bool Q52230Vst::getParameterProperties(int32_t index, VstParameterProperties* properties) {
  ISection* automation = synth ? synth->GetAutomation() : nullptr;
  PARAMDESC desc;
  if (!automation || index < 0 || !automation->GetParamDescByIndex(unsigned(index), &desc)) return false;
  const char* shortName = AutomationShortCaption(unsigned(index));
  VstCopyString(properties->label, desc.caption, kVstMaxLabelLen);
  VstCopyString(properties->shortLabel, shortName ? shortName : desc.caption, kVstMaxShortLabelLen);
  return true;
}

void Q52230Vst::getParameterLabel(int32_t index, char* text) {
  ISection* automation = synth ? synth->GetAutomation() : nullptr;
  PARAMDESC desc;
  if (automation && index >= 0 && automation->GetParamDescByIndex(unsigned(index), &desc))
    VstCopyString(text, desc.unit, kVstMaxParamStrLen);
}

void Q52230Vst::getParameterDisplay(int32_t index, char* text) {
  int pid, min, max;
  if (ParameterRange(index, &pid, &min, &max))
    VstCopyString(text, synth->GetAutomation()->GetParamS(pid).c_str(), kVstMaxParamStrLen);
}

// ---- Programs ----

int32_t Q52230Vst::getProgram() {
  if (synth) {
    const SSoundIndex sound = synth->GetCurSound(true);
    if (sound.number < kNumPrograms) lastProgram = sound.number;
  }
  return lastProgram;
}

// Before the connection has run, a program call waits for it: selected now, it would reach the instrument
// after the state a chunk the host gives next has the connection send.
void Q52230Vst::RunProgramCall(int32_t index, const HostValues& before, unsigned restoresWhenCalled) {
  if (!session) return;
  if (session->State() == zemra::plugin::SessionState::Loaded) {
    session->HoldUntilConnected([this, index, before, restoresWhenCalled] { RunProgramCall(index, before, restoresWhenCalled); });
    return;
  }
  session->QueuedCallRan();
  ApplyHostParameters(before);
  ProgramFromHost(index, restoresWhenCalled);
  if (hostParametersSet.load()) compat::RequestIdleTick();
}

void Q52230Vst::setProgram(int32_t index) {
  if (session) ProgramFromHost(index, session->RestoresTaken());
}

void Q52230Vst::ProgramFromHost(int32_t index, unsigned restoresWhenCalled) {
  TRACE("setProgram(%d) from Host\n", index);
  if (!synth || !session || session->ProgramCallIsEcho(index, restoresWhenCalled)) return;
  if (index < 0 || index >= kNumPrograms) return;
  if (synth->GetMode() == eModeMulti && synth->GetSongRunning()) return;
  curProgram = lastProgram = index;
  SSoundIndex sound = synth->GetCurSound(true);
  sound.number = uint8_t(index);
  synth->PutCurSound(sound);
}

namespace {

// The stored sound `number` of the current bank of the sound mode; null when any step is missing.
ISound* SoundOfCurrentBank(IRemoteSynth* synth, int number) {
  if (!synth || number < 0) return nullptr;
  IBankList* banks = synth->GetAllSounds(synth->GetSoundMode());
  IBank* bank = banks ? banks->GetAt(synth->GetCurSound(true).bank) : nullptr;
  return bank ? bank->GetAt(unsigned(number)) : nullptr;
}

}  // namespace

void Q52230Vst::getProgramName(char* name) {
  if (!synth) return;
  if (ISound* sound = SoundOfCurrentBank(synth, synth->GetCurSound(true).number))
    VstCopyString(name, sound->GetName().c_str(), kVstMaxProgNameLen);
}

bool Q52230Vst::getProgramNameIndexed(int32_t, int32_t index, char* text) {
  ISound* sound = SoundOfCurrentBank(synth, index);
  if (!sound) return false;
  VstCopyString(text, sound->GetName().c_str(), kVstMaxProgNameLen);
  return true;
}

// ---- Synth model events ----

void Q52230Vst::OnRemoteSynthModeChanged(IRemoteSynth*, int mode) {
  // The eight switches belong to the mode's sound.
  RefreshParameterMirror();
  updateDisplay();
  QueueDisplayRefresh();
  if (mode == eModeMulti) ResetBankSelect(16);
  else if (mode == eModeCombiPlay || mode == eModeProgPlay) ResetBankSelect(1);
}

void Q52230Vst::ResetBankSelect(int pairs) {
  for (int t = 0; t < pairs && t < 16; ++t) bankSelect[t][0] = bankSelect[t][1] = vstmidi::kNoBankSelect;
}

// ---- Factory ----

AEffect* ZemraEditorCreateEffectInstance(audioMasterCallback audioMaster) {
  Q52230Vst* effect = new (std::nothrow) Q52230Vst(audioMaster);
  if (!effect) return nullptr;
  bool started = false;
  try {
    started = effect->Initialize() && effect->getEditor();
  } catch (const std::exception& e) {
    TRACE("ZemraEditorCreateEffectInstance: %s\n", e.what());
  }
  if (started) return effect->getAeffect();
  delete effect;
  return nullptr;
}
