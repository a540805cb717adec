// The plug-in's exported entry points; everything else in the shared object stays hidden.
#include "framework/MessageThread.h"
#include "plugin/Q52230Vst.h"

// Defined where the shared object carries the simulated instrument.
void RegisterPluginSimulator() __attribute__((weak));

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback audioMaster) {
  if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0) == 0) return nullptr;
  // The effect is made on the plug-in's own message thread, whose loop then runs it whether or not the
  // host ever sends an idle call.
  namespace mt = zemra::message_thread;
  if (!mt::Acquire()) return nullptr;
  AEffect* effect = nullptr;
  mt::Call([&] {
    if (RegisterPluginSimulator) RegisterPluginSimulator();
    effect = ZemraEditorCreateEffectInstance(audioMaster);
    if (effect) static_cast<Q52230Vst*>(static_cast<AudioEffect*>(effect->object))->AdoptMessageThread();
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
