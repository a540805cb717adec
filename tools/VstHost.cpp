#include "tools/VstHost.h"

#include <dlfcn.h>

namespace {

// The effect being started, before its record can carry the host's pointer in `user`.
thread_local VstHost* t_starting = nullptr;

}  // namespace

VstHost::~VstHost() {
  Close();
  if (library_) dlclose(library_);
}

bool VstHost::Load(const std::string& path) {
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path;
    return false;
  }
  void* entry = dlsym(library_, "VSTPluginMain");
  if (!entry) entry = dlsym(library_, "main");
  if (!entry) {
    error_ = "no VSTPluginMain in " + path;
    return false;
  }
  return Start(reinterpret_cast<VstPluginMainProc>(entry));
}

bool VstHost::Start(VstPluginMainProc entry) {
  t_starting = this;
  AEffect* effect = entry ? entry(Callback) : nullptr;
  t_starting = nullptr;
  if (!effect || effect->magic != kEffectMagic) {
    error_ = "the entry point returned no effect";
    return false;
  }
  effect_ = effect;
  effect_->user = this;
  Dispatch(effOpen);
  return true;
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

void VstHost::Close() {
  if (!effect_) return;
  CloseEditor();
  Dispatch(effClose);
  effect_ = nullptr;
}

size_t VstHost::CountCalls(int32_t opcode) const {
  size_t n = 0;
  for (const Call& c : calls_) n += c.opcode == opcode;
  return n;
}

intptr_t VstHost::Dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

intptr_t VstHost::Callback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void*, float opt) {
  VstHost* host = effect && effect->user ? static_cast<VstHost*>(effect->user) : t_starting;
  if (opcode == audioMasterVersion) return kVstVersion;
  if (!host) return 0;
  host->calls_.push_back({opcode, index, value, opt});
  switch (opcode) {
    case audioMasterProcessEvents:
      return 1;
    case audioMasterGetSampleRate:
      return 44100;
    case audioMasterGetBlockSize:
      return 512;
    default:
      return 0;
  }
}
