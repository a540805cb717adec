/*
 * Drives one plug-in effect from its start to its close and records what it calls back. Load opens
 * the shared object and hands its entry point to Start, which enters the effect and its host in a
 * process-wide table; requests then go out through Dispatch or the effect's own function pointers.
 * Calls from the plug-in come in at the static Callback, which looks the host up in that table and
 * passes them to Answer, where they are recorded under the host's lock. Close takes things down in
 * order: editor, mains, effect, table entry and, if asked, the library.
 */
#include "tools/VstHost.h"

#include <dlfcn.h>

#include <cstring>
#include <utility>

#include "compat/OutputFile.h"

namespace {

// The host of each effect, and the one whose effect is being started. Plug-ins call back from threads of
// their own (a message thread), also while the entry point runs, so neither is the caller's alone.
std::mutex g_hostsLock;
std::vector<std::pair<AEffect*, VstHost*>> g_hosts;
VstHost* g_starting = nullptr;

// An effect is not in the table until its entry point has returned, so calls made before that go
// to the host being started. With no start under way the fallback is null, and an effect that was
// forgotten finds no host.
VstHost* HostOf(AEffect* effect) {
  std::lock_guard<std::mutex> guard(g_hostsLock);
  for (const auto& [e, h] : g_hosts)
    if (e == effect) return h;
  return g_starting;
}

// HostOf takes the first match, so a stale entry would win over a new effect allocated at the same
// address.
void Forget(AEffect* effect) {
  std::lock_guard<std::mutex> guard(g_hostsLock);
  std::erase_if(g_hosts, [&](const auto& entry) { return entry.first == effect; });
}

// Far outside the usual sample range of -1 to 1, so a sample that still holds it was not written
// by the plug-in.
constexpr float kUntouched = 12345.f;

}  // namespace

// The effect goes first because effClose runs code inside the library. When Close has unloaded
// already, library_ is null and the second Unload does nothing.
VstHost::~VstHost() {
  Close();
  Unload();
}

bool VstHost::Load(const std::string& path) {
  // Kept loaded unless asked otherwise, as most hosts keep plug-ins.
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | (unloadOnClose_ ? 0 : RTLD_NODELETE));
  if (!library_) {
    // The loader's reason starts with the name as given, raw: the name is said once, escaped.
    const char* said = dlerror();
    std::string why = said ? said : "";
    // For the path a.so this drops 4 + 2 characters, so "a.so: cannot open" becomes "cannot open".
    // A reason that does not start with the path is kept whole.
    if (why.compare(0, path.size() + 2, path + ": ") == 0) why.erase(0, path.size() + 2);
    error_ = "cannot load the plug-in " + compat::QuotedPath(path) + (why.empty() ? "" : ": " + compat::EscapedText(why));
    return false;
  }
  void* entry = dlsym(library_, "VSTPluginMain");
  if (!entry) entry = dlsym(library_, "main");
  if (!entry) {
    error_ = compat::QuotedPath(path) + " is no VST 2 plug-in: it has no entry point";
    return false;
  }
  const bool started = Start(reinterpret_cast<VstPluginMainProc>(entry));
  // After a failed Start there is no effect, and Close returns before it reaches its own Unload.
  // Without unloadOnClose_ the handle waits for the destructor.
  if (!started && unloadOnClose_) Unload();
  return started;
}

void VstHost::Unload() {
  if (library_) dlclose(library_);
  library_ = nullptr;
}

bool VstHost::Start(VstPluginMainProc entry) {
  {
    std::lock_guard<std::mutex> guard(g_hostsLock);
    g_starting = this;
  }
  // The lock must not be held here: the entry point may call back at once, and HostOf takes the
  // same non-recursive mutex.
  AEffect* effect = entry ? entry(Callback) : nullptr;
  {
    std::lock_guard<std::mutex> guard(g_hostsLock);
    // Clearing g_starting and adding the effect happen under one lock, so a callback from another
    // thread finds the host by one way or the other, with no gap between.
    g_starting = nullptr;
    if (effect && effect->magic == kEffectMagic) g_hosts.emplace_back(effect, this);
  }
  if (!effect || effect->magic != kEffectMagic) {
    error_ = "the plug-in refused to start (its entry point returned no effect)";
    return false;
  }
  // Dispatch does nothing while effect_ is null, so it is set before effOpen. The sample rate is
  // sent here once, before the mains go on; a later SetSampleRate changes only the answer to
  // audioMasterGetSampleRate.
  effect_ = effect;
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, float(sampleRate_));
  Dispatch(effMainsChanged, 0, 1);
  return true;
}

intptr_t VstHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return effect_ ? effect_->dispatcher(effect_, opcode, index, value, ptr, opt) : 0;
}

void VstHost::EffectIdle() { Dispatch(effIdle); }

void VstHost::Process(int frames, const std::vector<MidiEvent>& events) {
  if (!effect_) return;
  std::vector<VstMidiEvent> midi(events.size());
  // VstEvents ends in an array of pointers whose length depends on the event count, so the block
  // is sized by hand: 3 events get the header and room for 5 pointers. The list and midi must both
  // live until processReplacing returns, since a plug-in may keep the pointers until then.
  std::vector<char> listBytes(offsetof(VstEvents, events) + (events.size() + 2) * sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
  list->numEvents = int32_t(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    midi[i].type = kVstMidiType;
    midi[i].byteSize = int32_t(sizeof(VstMidiEvent));
    midi[i].deltaFrames = events[i].deltaFrames;
    for (int b = 0; b < 3; ++b) midi[i].midiData[b] = char(events[i].bytes[b]);
    list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
  }
  if (!events.empty()) Dispatch(effProcessEvents, 0, 0, list);
  for (auto& out : outputs_) out.assign(size_t(frames > 0 ? frames : 0), kUntouched);
  float* outs[2] = {outputs_[0].data(), outputs_[1].data()};
  // The input array is null, so this suits only effects that do not read inputs.
  effect_->processReplacing(effect_, nullptr, outs, frames);
}

std::string VstHost::Text(int32_t opcode, int index, int bufferSize, bool* overran) {
  // A guard area behind the buffer shows a plug-in that writes more than the host gave it.
  std::vector<char> buffer(size_t(bufferSize) + 64, '\x7F');
  // An opcode the plug-in ignores then gives an empty text instead of the guard bytes.
  buffer[0] = 0;
  Dispatch(opcode, index, 0, buffer.data());
  bool over = false;
  // With a bufferSize of 8 the buffer has 72 bytes, and 8 to 71 must still hold the guard value.
  // The returned text is cut at bufferSize even when no terminator was written.
  for (size_t i = size_t(bufferSize); i < buffer.size(); ++i) over |= buffer[i] != '\x7F';
  if (overran) *overran = over;
  return std::string(buffer.data(), strnlen(buffer.data(), size_t(bufferSize)));
}

std::string VstHost::ProgramName() { return Text(effGetProgramName, 0, kVstMaxProgNameLen); }

std::string VstHost::ProgramNameIndexed(int index) {
  char buffer[kVstMaxProgNameLen + 64] = {};
  if (Dispatch(effGetProgramNameIndexed, index, -1, buffer) != 1) return {};
  return std::string(buffer, strnlen(buffer, kVstMaxProgNameLen));
}

void VstHost::SetParameter(int index, float value) {
  if (effect_) effect_->setParameter(effect_, index, value);
}

float VstHost::GetParameter(int index) { return effect_ ? effect_->getParameter(effect_, index) : 0.f; }

std::string VstHost::ParameterName(int index, bool* overran) {
  return Text(effGetParamName, index, kVstMaxParamStrLen, overran);
}
std::string VstHost::ParameterLabel(int index, bool* overran) {
  return Text(effGetParamLabel, index, kVstMaxParamStrLen, overran);
}
std::string VstHost::ParameterDisplay(int index, bool* overran) {
  return Text(effGetParamDisplay, index, kVstMaxParamStrLen, overran);
}

std::string VstHost::GetChunk(bool preset) {
  void* data = nullptr;
  // The plug-in points data at a block it owns, so nothing is freed here; no block or a size of 0
  // or less gives an empty string.
  const intptr_t size = Dispatch(effGetChunk, preset ? 1 : 0, 0, &data);
  if (!data || size <= 0) return {};
  return std::string(static_cast<const char*>(data), size_t(size));
}

intptr_t VstHost::SetChunk(const void* data, int32_t size, bool preset) {
  return Dispatch(effSetChunk, preset ? 1 : 0, size, const_cast<void*>(data));
}

bool VstHost::EditorSize(int* width, int* height) {
  if (!effect_ || !(effect_->flags & effFlagsHasEditor)) return false;
  ERect* rect = nullptr;
  Dispatch(effEditGetRect, 0, 0, &rect);
  if (!rect) return false;
  *width = rect->right - rect->left;
  *height = rect->bottom - rect->top;
  return true;
}

bool VstHost::OpenEditor(void* parent) {
  if (!effect_ || editorOpen_) return false;
  // When the plug-in answers 0 the editor counts as closed, and Idle, Draw, Mouse and CloseEditor
  // send nothing.
  editorOpen_ = Dispatch(effEditOpen, 0, 0, parent) != 0;
  return editorOpen_;
}

void VstHost::Idle() {
  if (editorOpen_) Dispatch(effEditIdle);
}

void VstHost::Draw() {
  if (editorOpen_) Dispatch(effEditDraw);
}

intptr_t VstHost::Mouse(int x, int y) { return editorOpen_ ? Dispatch(effEditMouse, x, y) : 0; }

void VstHost::CloseEditor() {
  if (!editorOpen_) return;
  Dispatch(effEditClose);
  editorOpen_ = false;
}

void VstHost::Close(bool editorFirst) {
  if (!effect_) return;
  if (editorFirst) CloseEditor();
  Dispatch(effMainsChanged, 0, 0);
  Dispatch(effClose);
  // The entry stays until effClose has returned, so calls the plug-in makes while closing still
  // find this host. The pointer is only compared here, as the effect may be gone.
  Forget(effect_);
  effect_ = nullptr;
  // Still set when the editor was not closed first; left so, it would make OpenEditor refuse after
  // another Start.
  editorOpen_ = false;
  if (unloadOnClose_) Unload();
}

std::vector<VstHost::Call> VstHost::Calls() const {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

size_t VstHost::CountCalls(int32_t opcode) const {
  std::lock_guard<std::mutex> hold(lock_);
  size_t n = 0;
  for (const Call& c : calls_) n += c.opcode == opcode;
  return n;
}

std::vector<VstHost::MidiEvent> VstHost::EventsReceived() const {
  std::lock_guard<std::mutex> hold(lock_);
  return received_;
}

void VstHost::ClearRecords() {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.clear();
  received_.clear();
}

intptr_t VstHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  VstHost* host = HostOf(effect);
  // Answered even when no host is found, and not recorded, so it does not show up in Calls().
  if (opcode == audioMasterVersion) return kVstVersion;
  return host ? host->Answer(opcode, index, value, ptr, opt) : 0;
}

intptr_t VstHost::Answer(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  std::lock_guard<std::mutex> hold(lock_);
  // Recorded before the switch, so opcodes answered with 0 are kept too. Nothing below calls into
  // the plug-in, which keeps the held lock from being taken twice by one thread.
  calls_.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterProcessEvents: {
      const auto* list = static_cast<const VstEvents*>(ptr);
      for (int32_t i = 0; list && i < list->numEvents; ++i) {
        const VstEvent* e = list->events[i];
        if (!e || e->type != kVstMidiType) continue;
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        received_.push_back(
            {m->deltaFrames, m->flags, {uint8_t(m->midiData[0]), uint8_t(m->midiData[1]), uint8_t(m->midiData[2])}});
      }
      return 1;
    }
    case audioMasterGetSampleRate:
      return sampleRate_;
    case audioMasterGetBlockSize:
      return 512;
    case audioMasterGetProductString:
      if (product_.empty() || !ptr) return 0;
      std::strncpy(static_cast<char*>(ptr), product_.c_str(), kVstMaxProductStrLen - 1);
      // strncpy writes no terminator when the product fills the space it is given.
      static_cast<char*>(ptr)[kVstMaxProductStrLen - 1] = 0;
      return 1;
    case audioMasterGetVendorString:
      if (!ptr) return 0;
      std::strcpy(static_cast<char*>(ptr), "Zemra test host");
      return 1;
    case audioMasterGetVendorVersion:
      return vendorVersion_;
    case audioMasterCanDo:
      return 0;
    case audioMasterVendorSpecific:
      return vendorAnswer_ && index == vendorIndex_ ? vendorAnswer_ : 0;
    default:
      return 0;
  }
}
