// The music-device component over the VST effect: the host's unit calls become the effect's dispatcher
// calls (sample rate, block size, MIDI events, processReplacing, the editor), and the effect's calls back
// are answered as a small VST host.
#include "plugin/PluginComponent.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "compat/audio/ComponentInterface.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/x11/X11Backend.h"
#include "framework/AudioEffect.h"
#include "framework/MessageThread.h"
#include "framework/VstInterface.h"

extern "C" AEffect* VSTPluginMain(audioMasterCallback host);
// The plug-in's start for a host that runs its loop (see Unit::Open); a plug-in without one has only the above.
AEffect* VSTPluginMainInHostLoop(audioMasterCallback host) __attribute__((weak));

namespace zemra::plugin {

namespace {

// The component list at the end and the answer to kAUPropertyUIComponentList both use this pair,
// so the view the unit names is the one a host finds in the list.
constexpr OSType kVendor = MakeOSType("VAEL"), kSubtype = MakeOSType("VZMR");
// The most events held between two renders. Open reserves this much in both event vectors and in
// the list's storage, so neither MIDIEvent nor Render has to allocate.
constexpr size_t kMaxEvents = 1024;

// The plug-in's object for a host that swaps interfaces: the effect's own when it offers one, else this,
// which takes every call and does nothing.
class QuietPluginInterface : public IPATINAPLUGIN_patinavstinterface1 {
 public:
  // Null until the host sets the 'Ptnc' property; the file menu calls do nothing before that.
  AEffect* effect = nullptr;

  void GetCombiMIDIChannel(uint8_t* channel) override {
    if (channel) *channel = 0;
  }
  void OnControllerConnected(int32_t, uint32_t) override {}
  void OnControllerDisconnected(uint32_t) override {}
  void OnExclusiveFunction03(uint32_t, int32_t, int32_t) override {}
  void OnExclusiveFunction04(uint32_t, uint8_t, int32_t) override {}
  void OnExclusiveFunction05(uint32_t, int32_t, int32_t, int32_t) override {}
  void OnExclusiveFunction07(uint32_t, int32_t, uint8_t) override {}
  void OnExclusiveFunction08(uint32_t, int32_t, bool) override {}
  void OnExclusiveFunction0B(uint32_t, int32_t, int32_t) override {}
  void OnExclusiveFunction06(uint32_t, int32_t, uint8_t) override {}
  void OnBankOpen() override { FileMenu(kFileOpenBank); }
  void Reserved11() override {}
  void OnBankSaveAs() override { FileMenu(kFileSaveBankAs); }
  void OnPresetImport() override { FileMenu(kFileImportPreset); }
  void OnPresetExport() override { FileMenu(kFileExportPreset); }
  void OnKnobModeChanged(int32_t) override {}

 private:
  // The editor opens the dialog at its next idle tick.
  void FileMenu(FileMenuEntry entry) {
    // The request goes in as the dispatcher's index and the menu entry as its value.
    if (effect) effect->dispatcher(effect, effVendorSpecific, kFileMenuRequest, entry, nullptr, 0);
  }
};

// One instance of the effect as a host's unit. The rate and block size are kept here and reach the
// effect in Initialize, or at once when they change while it is initialised, so a host may set
// them in either order before that.
class Unit {
 public:
  bool Open();
  ~Unit();

  OSStatus Initialize();
  OSStatus Uninitialize();
  OSStatus PropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, UInt32* size, Boolean* writable) const;
  OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                       UInt32* size);
  OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, const void* data, UInt32 size);
  OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset);
  static OSStatus Render(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32 bus, UInt32 frames,
                         AudioBufferList* data);

  AEffect* effect = nullptr;
  // Written and read under g_unitsLock, since the effect asks for it from its own thread; null
  // while no host object was handed over.
  IPATINAHOST_patinavstinterface1* host = nullptr;
  // Set by the first idle of an open view and not cleared again; kAUPropertyReady answers 0 until
  // then.
  std::atomic<bool> pumped{false};

 private:
  // A VST callback carries no pointer to its host, so this is static and finds the unit from the
  // effect, or from t_opening while the effect is still being made.
  static intptr_t HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0) {
    return effect->dispatcher(effect, opcode, index, value, ptr, opt);
  }

  bool initialized = false;
  Float64 rate = 44100;
  UInt32 maxFrames = 1024;
  HostCallbackInfo callbacks{};
  QuietPluginInterface quiet;

  std::mutex eventLock;  // `events`, filled by the MIDI threads, emptied by the render
  std::vector<VstMidiEvent> events;
  // The events of the render under way. It trades places with `events`, so both vectors keep the
  // capacity Open reserved.
  std::vector<VstMidiEvent> delivering;
  // Raw storage for a VstEvents with room for kMaxEvents pointers after its header.
  std::vector<uint8_t> eventList;
};

// Guards g_units and each unit's `host`. It is not recursive, so it must not be held across a
// dispatcher call: the effect may call back and HostCallback takes it.
std::mutex g_unitsLock;
std::vector<Unit*> g_units;
// The unit whose effect is being made on this thread. Calls back from the plug-in's entry come
// before `effect` is assigned, so UnitOf could not find the unit by it. Being per thread, it keeps
// units opened on different threads apart.
thread_local Unit* t_opening = nullptr;

// The caller holds g_unitsLock. Null for an effect that is not registered, which includes one
// still inside its entry function.
Unit* UnitOf(const AEffect* effect) {
  for (Unit* u : g_units)
    if (u->effect == effect) return u;
  return nullptr;
}

bool Unit::Open() {
  events.reserve(kMaxEvents);
  delivering.reserve(kMaxEvents);
  eventList.resize(sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*));
  t_opening = this;
  // The standalone's main loop runs the plug-in's loop through the view's idle, on this thread.
  effect = VSTPluginMainInHostLoop ? VSTPluginMainInHostLoop(&HostCallback) : VSTPluginMain(&HostCallback);
  // Cleared whether or not an effect came back; otherwise later callbacks on this thread would be
  // answered for this unit, whichever effect made them.
  t_opening = nullptr;
  if (!effect || effect->magic != kEffectMagic) return false;
  {
    std::lock_guard<std::mutex> guard(g_unitsLock);
    g_units.push_back(this);
  }
  // Sent after the unit is registered and the lock released: a call back from effOpen finds the
  // unit in the list, and can take the lock to look there.
  Dispatch(effOpen);
  return true;
}

// The effect is switched off before it is closed, and the unit stays registered until effClose
// returns, so calls back during the close still find its rate and block size. The lock is taken
// only after that, for the same reason as in Open.
Unit::~Unit() {
  if (!effect) return;
  Uninitialize();
  Dispatch(effClose);
  std::lock_guard<std::mutex> guard(g_unitsLock);
  std::erase(g_units, this);
}

// The effect learns the rate and block size before it is switched on, so it starts with the values
// it will run at. A second call without Uninitialize between changes nothing.
OSStatus Unit::Initialize() {
  if (initialized) return noErr;
  Dispatch(effSetSampleRate, 0, 0, nullptr, float(rate));
  Dispatch(effSetBlockSize, 0, maxFrames);
  Dispatch(effMainsChanged, 0, 1);
  initialized = true;
  return noErr;
}

// The rate and block size stay in the unit, so the next Initialize sends them again.
OSStatus Unit::Uninitialize() {
  if (!initialized) return noErr;
  Dispatch(effMainsChanged, 0, 0);
  initialized = false;
  return noErr;
}

// The one list of properties: GetProperty and SetProperty ask here first for the size and for
// whether writing is allowed, so a new property needs an entry here as well as its case there. The
// scope plays no part, and either output may be null.
OSStatus Unit::PropertyInfo(AudioUnitPropertyID id, AudioUnitScope, UInt32* size, Boolean* writable) const {
  UInt32 bytes = 0;
  Boolean canWrite = true;
  switch (id) {
    case kAUPropertyFastDispatch:
      bytes = sizeof(AudioUnitRenderProc);
      canWrite = false;
      break;
    case kAUPropertyStreamFormat:
      bytes = sizeof(AudioStreamBasicDescription);
      break;
    case kAUPropertyMaximumFramesPerSlice:
      bytes = sizeof(UInt32);
      break;
    case kAUPropertyUIComponentList:
      bytes = sizeof(ComponentDescription);
      canWrite = false;
      break;
    case kAUPropertyHostCallbacks:
      bytes = sizeof(HostCallbackInfo);
      break;
    // The value is a pointer to the record, not the record itself. It can be set but not read:
    // GetProperty has no case for it and answers kAUErrInvalidProperty.
    case kPatinaPropertyID:
      bytes = sizeof(PatinaHostPropertyData*);
      break;
    case kAUPropertyReady:
      bytes = sizeof(UInt32);
      canWrite = false;
      break;
    default:
      return kAUErrInvalidProperty;
  }
  if (size) *size = bytes;
  if (writable) *writable = canWrite;
  return noErr;
}

// The channels lie in separate buffers, so bytes per packet and per frame count one channel: 32
// bits make 4 bytes, although a frame has two channels.
AudioStreamBasicDescription OutputFormat(Float64 rate) {
  AudioStreamBasicDescription f{};
  f.sampleRate = rate;
  f.formatID = kAudioFormatLinearPCM;
  f.formatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
  f.bytesPerPacket = f.bytesPerFrame = 4;
  f.framesPerPacket = 1;
  f.channelsPerFrame = 2;
  f.bitsPerChannel = 32;
  return f;
}

// `size` brings the room in `data` and takes back the bytes of the value: 16 bytes of room for the
// maximum frames come back as 4. Too little room is refused with `size` unchanged.
OSStatus Unit::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data,
                           UInt32* size) {
  UInt32 need = 0;
  if (OSStatus s = PropertyInfo(id, scope, &need, nullptr)) return s;
  if (!data || !size || *size < need) return kAUErrInvalidParameter;
  *size = need;
  switch (id) {
    case kAUPropertyFastDispatch: {
      // The element carries the selector of the call the host wants directly; rendering is the one
      // offered. The host then calls Render with the unit as its first argument.
      if (element != kAURenderSelect) return kAUErrInvalidProperty;
      AudioUnitRenderProc proc = &Render;
      std::memcpy(data, &proc, sizeof proc);
      return noErr;
    }
    case kAUPropertyStreamFormat: {
      const AudioStreamBasicDescription f = OutputFormat(rate);
      std::memcpy(data, &f, sizeof f);
      return noErr;
    }
    case kAUPropertyMaximumFramesPerSlice:
      std::memcpy(data, &maxFrames, sizeof maxFrames);
      return noErr;
    case kAUPropertyUIComponentList: {
      const ComponentDescription view{MakeOSType("auvw"), kSubtype, kVendor, 0, 0};
      std::memcpy(data, &view, sizeof view);
      return noErr;
    }
    case kAUPropertyHostCallbacks:
      std::memcpy(data, &callbacks, sizeof callbacks);
      return noErr;
    // 0 before a view has idled, then 1 when the effect is connected and 2 when it is not. The
    // effect is asked at each read, so nothing here has to follow its connection.
    case kAUPropertyReady: {
      // The work the effect queued while starting (the connection) has run once the view pumped the
      // platform layer's loop.
      const UInt32 ready = !pumped ? 0 : EffectIsConnected(effect) ? 1 : 2;
      std::memcpy(data, &ready, sizeof ready);
      return noErr;
    }
    default:
      return kAUErrInvalidProperty;
  }
}

// Values are copied out with memcpy, so `data` needs no particular alignment. More bytes than
// needed are accepted, except for 'Ptnc', which wants the exact size.
OSStatus Unit::SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, const void* data, UInt32 size) {
  UInt32 need = 0;
  Boolean writable = false;
  if (OSStatus s = PropertyInfo(id, scope, &need, &writable)) return s;
  if (!writable) return kAUErrPropertyNotWritable;
  if (!data || size < need) return kAUErrInvalidParameter;
  switch (id) {
    case kAUPropertyStreamFormat: {
      AudioStreamBasicDescription f;
      std::memcpy(&f, data, sizeof f);
      // Built at the offered rate, so any rate above zero passes, 48000 as well as 44100. Written
      // as "not above zero", the test below refuses a NaN too.
      const AudioStreamBasicDescription ours = OutputFormat(f.sampleRate);
      // Only the rate may change: two channels of 32-bit float, one buffer each.
      if (f.formatID != ours.formatID || f.channelsPerFrame != 2 || f.bitsPerChannel != 32 ||
          !(f.formatFlags & kAudioFormatFlagIsFloat) || !(f.formatFlags & kAudioFormatFlagIsNonInterleaved) ||
          !(f.sampleRate > 0))
        return kAUErrInvalidParameter;
      rate = f.sampleRate;
      // Before Initialize the rate is only stored; sent here as well, it would reach the effect
      // twice.
      if (initialized) Dispatch(effSetSampleRate, 0, 0, nullptr, float(rate));
      return noErr;
    }
    case kAUPropertyMaximumFramesPerSlice: {
      UInt32 frames;
      std::memcpy(&frames, data, sizeof frames);
      // Zero would leave Render refusing every block that holds a frame, since it compares with
      // maxFrames.
      if (!frames) return kAUErrInvalidParameter;
      maxFrames = frames;
      if (initialized) Dispatch(effSetBlockSize, 0, maxFrames);
      return noErr;
    }
    case kAUPropertyHostCallbacks:
      std::memcpy(&callbacks, data, sizeof callbacks);
      return noErr;
    case kPatinaPropertyID: {
      // A pointer to the record, of the interface both sides were built for; anything else is refused
      // before the record is touched.
      PatinaHostPropertyData* record = nullptr;
      if (size != sizeof record) return kAUErrInvalidParameter;
      std::memcpy(&record, data, sizeof record);
      if (!record || record->version != kPatinaInterfaceVersion) return kAUErrInvalidParameter;
      {
        // A host that goes away hands over no object; the effect asks for it from its own thread.
        std::lock_guard<std::mutex> guard(g_unitsLock);
        host = record->host;
      }
      // The effect's object comes as a void pointer, so it is first taken as the AudioEffect it
      // is, then cast across to the interface at run time. The cast gives null when the effect's
      // class does not implement it, and `quiet` stands in.
      auto* own = dynamic_cast<IPATINAPLUGIN_patinavstinterface1*>(static_cast<AudioEffect*>(effect->object));
      quiet.effect = effect;
      // The host gets a pointer it does not own. `quiet` is a member of the unit, so that pointer
      // must not be used once the unit is deleted.
      record->result = own ? own : &quiet;
      return noErr;
    }
    default:
      return kAUErrInvalidProperty;
  }
}

// Called on the MIDI threads; the event waits here until the next render. Status and data are cut
// to one byte each, and `offset` becomes the event's sample position in that block.
OSStatus Unit::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = sizeof(VstMidiEvent);
  e.deltaFrames = int32_t(offset);
  e.midiData[0] = char(status);
  e.midiData[1] = char(data1);
  e.midiData[2] = char(data2);
  std::lock_guard<std::mutex> guard(eventLock);
  // With 1024 events waiting the next one is refused, and room comes back when a render takes
  // them. The vector therefore stays within its reserved capacity, and the lock is not held over
  // an allocation.
  if (events.size() >= kMaxEvents) return kAUErrTooManyFrames;
  events.push_back(e);
  return noErr;
}

// The entry the host gets from kAUPropertyFastDispatch. Events go to the effect before the audio
// is made, so they take effect in this block. A block longer than maxFrames is refused because the
// effect was told that size as its limit.
OSStatus Unit::Render(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                      AudioBufferList* data) {
  auto* u = static_cast<Unit*>(self);
  if (!u->initialized) return kAUErrUninitialized;
  if (frames > u->maxFrames) return kAUErrTooManyFrames;
  if (!data || data->numberBuffers < 2) return kAUErrInvalidParameter;
  {
    // The lock covers only the exchange, so a MIDI thread does not wait while the effect works.
    // `delivering` was emptied by the render before, so `events` is left empty and ready.
    std::lock_guard<std::mutex> guard(u->eventLock);
    u->delivering.swap(u->events);
    u->events.clear();
  }
  if (!u->delivering.empty()) {
    auto* list = reinterpret_cast<VstEvents*>(u->eventList.data());
    list->numEvents = int32_t(u->delivering.size());
    list->reserved = 0;
    // The list holds pointers to the events, and its array runs past the declared end of VstEvents
    // into eventList. `delivering` must not change while the effect reads it.
    for (size_t i = 0; i < u->delivering.size(); ++i) list->events[i] = reinterpret_cast<VstEvent*>(&u->delivering[i]);
    u->Dispatch(effProcessEvents, 0, 0, list);
    u->delivering.clear();
  }
  // The first two buffers are the effect's two output channels; further ones are left untouched.
  // The effect gets no inputs.
  float* outputs[2] = {static_cast<float*>(data->buffers[0].data), static_cast<float*>(data->buffers[1].data)};
  if (u->effect->processReplacing) u->effect->processReplacing(u->effect, nullptr, outputs, int32_t(frames));
  return noErr;
}

// Serves every unit. When neither t_opening nor the list gives a unit, the rate and block size are
// answered with the defaults a new Unit has, 44100 and 1024.
intptr_t Unit::HostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t, void* ptr, float) {
  Unit* unit = t_opening;
  if (!unit) {
    // Released before the switch: the vendor call below takes it again through StandaloneHostOf,
    // and asking the effect for its name may bring another call back.
    std::lock_guard<std::mutex> guard(g_unitsLock);
    unit = UnitOf(effect);
  }
  switch (opcode) {
    case audioMasterVersion:
      return 2400;
    case audioMasterGetProductString: {
      // The effect recognises the standalone host by its own name followed by "Host".
      char name[64] = {};
      // While the effect is being made it may pass null for itself; the name then stays empty and
      // the answer is just "Host".
      if (effect) effect->dispatcher(effect, effGetEffectName, 0, 0, name, 0);
      // At most 58 characters of the name, 4 of "Host" and the closing zero make 63 bytes, so the
      // suffix is not cut off in the 64 written to.
      if (ptr) std::snprintf(static_cast<char*>(ptr), 64, "%.58sHost", name);
      return 1;
    }
    case audioMasterGetVendorString:
      if (ptr) std::snprintf(static_cast<char*>(ptr), 64, "%s", "VAEL");
      return 1;
    case audioMasterGetVendorVersion:
      return 0x01000000;
    case audioMasterGetSampleRate:
      return unit ? intptr_t(unit->rate) : 44100;
    case audioMasterGetBlockSize:
      return unit ? intptr_t(unit->maxFrames) : 1024;
    case audioMasterVendorSpecific:
      // The effect asks for the standalone host's interface object.
      return index == int32_t(kPatinaPropertyID) ? reinterpret_cast<intptr_t>(StandaloneHostOf(effect)) : 0;
    // Answered as accepted; nothing is done for them here.
    case audioMasterWantMidi:
    case audioMasterIdle:
    case audioMasterUpdateDisplay:
    case audioMasterProcessEvents:
      return 1;
    default:
      return 0;
  }
}

// ---- the view -------------------------------------------------------------------------------------------------------

class View {
 public:
  ~View() { Close(); }
  OSStatus Create(Unit* unit, unsigned long nativeParent, int* width, int* height);
  void Idle();
  OSStatus Draw(UInt32* pixels, int width, int height, int rowPixels);
  int RelayIdle(void (*requestTick)(), void (*userActivity)());

 private:
  void Close();
  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr) {
    return unit_->effect->dispatcher(unit_->effect, opcode, index, value, ptr, 0);
  }
  // Not owned. The unit must outlive the view's open editor, since Close still calls its effect.
  Unit* unit_ = nullptr;
  WindowRef own_ = nullptr;  // without a display: the editor's window in this copy of the platform layer
  bool open_ = false;
  // True when this view set the idle relay, so Close takes back only a relay it set itself.
  bool relaying_ = false;
};

// A view that is already open is closed first, while unit_ still names the unit its editor belongs
// to. The size is asked before the editor opens because the window made here needs it.
OSStatus View::Create(Unit* unit, unsigned long nativeParent, int* width, int* height) {
  Close();
  unit_ = unit;
  ERect* rect = nullptr;
  Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return couldNotOpenComponentErr;
  *width = rect->right - rect->left;
  *height = rect->bottom - rect->top;
  void* parent = reinterpret_cast<void*>(uintptr_t(nativeParent));
  // No native parent means no display: the editor opens in a window made here. Its bounds run top,
  // left, bottom, right, so an editor 800 wide and 600 high gives 0, 0, 600, 800.
  if (!nativeParent) {
    // Our copy of the platform layer's windows belong to the plug-in's message thread.
    const Rect bounds{0, 0, short(*height), short(*width)};
    zemra::message_thread::Call([&] {
      if (CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &own_) == noErr) ShowWindow(own_);
    });
    // Tested instead of a result because the window is made inside the call to the message thread,
    // which must have finished by now.
    if (!own_) return couldNotOpenComponentErr;
    parent = own_;
  }
  open_ = Dispatch(effEditOpen, 0, 0, parent) != 0;
  if (!open_) {
    // open_ is false here, so this disposes of the window without sending effEditClose for an
    // editor that did not open.
    Close();
    return couldNotOpenComponentErr;
  }
  return noErr;
}

void View::Idle() {
  if (!open_) return;
  // Without a display and without the plug-in's message thread nothing else runs this copy of the platform
  // layer's loop: its timers and posted events (the editor's idle, the synth model's connection) run here.
  if (own_ && !zemra::message_thread::Running()) compat::PumpPendingEvents();
  Dispatch(effEditIdle);
  // Set after the pump and the editor's idle, so kAUPropertyReady does not leave 0 before one full
  // round is done. It is atomic because the property may be read on another thread.
  unit_->pumped = true;
}

// The editor is told to draw first, and null `pixels` asks for no more than that. A copy can be
// had only from the window made here; with a native parent it is refused.
OSStatus View::Draw(UInt32* pixels, int width, int height, int rowPixels) {
  if (!open_) return paramErr;
  Dispatch(effEditDraw);
  if (!pixels) return noErr;
  if (!own_) return paramErr;
  zemra::message_thread::Call([&] {
    PixMapHandle pm = GetGWorldPixMap(GetWindowPort(own_));
    const auto* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pm));
    Rect bounds{};
    GetPortBounds(GetWindowPort(own_), &bounds);
    // The top two bits of a PixMap's rowBytes are flags, not length: 0x8C80 becomes 0x0C80, which
    // is 3200 bytes or 800 pixels of 4 bytes.
    const int rowBytes = (*pm)->rowBytes & 0x3FFF;
    // The smaller of both sizes, so the copy stays inside the window and the caller's picture. A
    // window of 800 by 600 and a picture of 640 by 480 copy 640 by 480 from the top left corner;
    // the rest of a larger picture stays as it was.
    const int w = std::min(width, bounds.right - bounds.left), h = std::min(height, bounds.bottom - bounds.top);
    for (int y = 0; y < h; ++y)
      std::memcpy(pixels + size_t(y) * size_t(rowPixels), base + y * rowBytes, size_t(w) * 4);
  });
  return noErr;
}

// This copy's loop runs only from the host's idle calls (unless the message thread runs it): what would
// wake it goes to the host's loop instead.
int View::RelayIdle(void (*requestTick)(), void (*userActivity)()) {
  // The result is the display connection's descriptor, for the host's loop to watch. -1 means
  // there is none to watch, which does not tell whether the relay was set: without a display it is
  // set and -1 still comes back.
  if (!open_ || zemra::message_thread::Running()) return -1;
  compat::SetIdleRelay(requestTick, userActivity);
  relaying_ = true;
  compat::x11::Display* display = compat::x11::CurrentDisplay();
  return display ? display->Fd() : -1;
}

// The relay goes first, so closing the editor no longer wakes the host's loop through it; the
// editor closes before the window it lives in. Each step clears its own mark, so a second call, as
// from the destructor after a failed Create, does nothing.
void View::Close() {
  if (relaying_) compat::SetIdleRelay(nullptr, nullptr);
  relaying_ = false;
  if (open_) Dispatch(effEditClose);
  open_ = false;
  // Disposed of on the thread that made it.
  if (own_) zemra::message_thread::Call([this] { DisposeWindow(own_); });
  own_ = nullptr;
}

// ---- the component table --------------------------------------------------------------------------------------------

const ZemraComponentOps kUnitOps = {
    kZemraComponentInterfaceVersion,
    [](void* self) { delete static_cast<Unit*>(self); },
    [](void* self) { return static_cast<Unit*>(self)->Initialize(); },
    [](void* self) { return static_cast<Unit*>(self)->Uninitialize(); },
    [](void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement, UInt32* size, Boolean* writable) {
      return static_cast<Unit*>(self)->PropertyInfo(id, scope, size, writable);
    },
    [](void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* data, UInt32* size) {
      return static_cast<Unit*>(self)->GetProperty(id, scope, element, data, size);
    },
    [](void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement, const void* data, UInt32 size) {
      return static_cast<Unit*>(self)->SetProperty(id, scope, data, size);
    },
    [](void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offset) {
      return static_cast<Unit*>(self)->MIDIEvent(status, data1, data2, offset);
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The slots go by position: the nulls here stand for the unit's calls, as the nulls ending
// kUnitOps stand for the view's. A call added to the table has to be filled in at the same place
// in both.
const ZemraComponentOps kViewOps = {
    kZemraComponentInterfaceVersion,
    [](void* self) { delete static_cast<View*>(self); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](void* self, void* unit, unsigned long parent, int* width, int* height) {
      // `unit` arrives untyped and must be the pointer OpenUnit returned, since nothing here can
      // check it.
      return static_cast<View*>(self)->Create(static_cast<Unit*>(unit), parent, width, height);
    },
    [](void* self) { static_cast<View*>(self)->Idle(); },
    [](void* self, UInt32* pixels, int width, int height, int rowPixels) {
      return static_cast<View*>(self)->Draw(pixels, width, height, rowPixels);
    },
    [](void* self, void (*requestTick)(), void (*userActivity)()) {
      return static_cast<View*>(self)->RelayIdle(requestTick, userActivity);
    },
};

// Without a display and outside the tests, an alert of the plug-in is told on stderr in its own words and
// answered with its default instead of stopping the program.
void TellUnscriptedModals() {
  // With the variable set, even to nothing, the handlers stay as the tests left them.
  if (std::getenv("ZEMRA_TEST")) return;
  compat::headless::SetUnscriptedModalHandler(
      [](const std::string& what) { std::fprintf(stderr, "zemra-editor: %s\n", what.c_str()); });
  compat::headless::SetAlertTeller(compat::headless::AlertTellerOnStderr("zemra-editor"));
}

// The alert handlers are set before the effect starts, so an alert raised during its start is
// already covered. When the effect does not open, the host gets null and `ops` is not written.
void* OpenUnit(const ZemraComponentEntry*, const ZemraComponentOps** ops) {
  TellUnscriptedModals();
  auto* unit = new Unit;
  if (!unit->Open()) {
    delete unit;
    return nullptr;
  }
  *ops = &kUnitOps;
  return unit;
}

// The view belongs to no unit yet; Create binds it to one.
void* OpenView(const ZemraComponentEntry*, const ZemraComponentOps** ops) {
  *ops = &kViewOps;
  return new View;
}

// The two entries differ in type and opener but share subtype and vendor, which is how the view
// belongs to the unit. ZemraComponentList gives their number by hand, so it must change with this
// list.
const ZemraComponentEntry kComponents[] = {
    {{MakeOSType("aumu"), kSubtype, kVendor, 0, 0}, kComponentName, &OpenUnit},
    {{MakeOSType("auvw"), kSubtype, kVendor, 0, 0}, kComponentName, &OpenView},
};

}  // namespace

// Null when the host has set no object or has taken it back, and for an effect not yet registered,
// so an effect that asks from its entry function has to ask again later. The lock covers the
// lookup, not the use of the object.
IPATINAHOST_patinavstinterface1* StandaloneHostOf(const AEffect* effect) {
  std::lock_guard<std::mutex> guard(g_unitsLock);
  Unit* unit = UnitOf(effect);
  return unit ? unit->host : nullptr;
}

}  // namespace zemra::plugin

// The library's exported entry, kept unmangled so that a host can find it by name. The array is
// static and stays the library's; `count` must not be null.
extern "C" __attribute__((visibility("default"))) const ZemraComponentEntry* ZemraComponentList(UInt32* count) {
  *count = 2;
  return zemra::plugin::kComponents;
}
