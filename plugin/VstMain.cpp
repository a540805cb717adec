// The plug-in's exported entry points; everything else in the shared object stays hidden.
#include <atomic>

#include "compat/Lasting.h"
#include "compat/audio/AudioDevice.h"
#include "compat/draw/CoreGraphics.h"
#include "compat/midi/VirtualMIDI.h"
#include "compat/x11/X11Backend.h"
#include "framework/MessageThread.h"
#include "plugin/Q52230Vst.h"
#include "plugin/SecondInstance.h"

// Defined where the shared object carries the simulated instrument.
void RegisterPluginSimulator() __attribute__((weak));
void UnregisterPluginSimulator() __attribute__((weak));

namespace {

// After the last instance, on the message thread as it ends: what the plug-in opened for the process goes,
// so that a host may unload it.
std::atomic<bool> g_ended{false};

void EndPluginServices() {
  if (UnregisterPluginSimulator) UnregisterPluginSimulator();
  compat::midi::CloseSystemPorts();
  compat::audio::EndAudioSystem();
  compat::x11::UninstallX11Backend();
  ZemraFinishPreparingTextFaces();
  g_ended = true;
}

// Made before any other static object of the plug-in, so destroyed after all of them, as the host unloads
// it (or the process ends): what the plug-in kept for the process is freed, once its last instance has ended
// every thread it started. A host's process that ends with an instance open keeps it all, as the standalone
// editor, which runs the plug-in's loop itself, always does.
struct Unload {
  ~Unload() {
    if (g_ended) compat::FreeLasting();
  }
};
__attribute__((init_priority(101))) Unload g_unload;

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  // The effect is made on the plug-in's own message thread, whose loop then runs it whether or not the
  // host ever sends an idle call.
  namespace mt = zemra::message_thread;
  mt::SetEndHook(&EndPluginServices);
  if (!mt::Acquire()) return nullptr;
  g_ended = false;
  AEffect* effect = nullptr;
  mt::Call([&] {
    if (RegisterPluginSimulator) RegisterPluginSimulator();
    effect = ZemraEditorCreateEffectForHost(audioMaster);
    auto* made = effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
    if (auto* plugIn = dynamic_cast<Q52230Vst*>(made)) plugIn->AdoptMessageThread();
    else if (auto* standIn = dynamic_cast<SecondInstanceEffect*>(made)) standIn->AdoptMessageThread();
  });
  if (!effect) mt::Release();
  return effect;
}

// The standalone editor's component form: that host runs this copy of the platform layer's loop itself, from
// its own main loop (its view's idle), as the plug-in's main thread; no message thread is started.
AEffect* VSTPluginMainInHostLoop(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  if (RegisterPluginSimulator) RegisterPluginSimulator();
  return ZemraEditorCreateEffectInstance(audioMaster);
}

// The older hosts' name of the entry point; "main" cannot be declared in C++, so the symbol is named.
extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMainAlias(audioMasterCallback audioMaster)
    __asm__("main");
AEffect* VSTPluginMainAlias(audioMasterCallback audioMaster) { return VSTPluginMain(audioMaster); }

extern "C" __attribute__((visibility("default"))) AEffect* main_macho(audioMasterCallback audioMaster) {
  return VSTPluginMain(audioMaster);
}
