// A small plug-in in the standalone host's component form: the real adapter over an effect that reports
// what reached it (host product string, rate, block size, MIDI events) and an editor of two colours.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "compat/toolbox/IdleWork.h"
#include "framework/AudioEffect.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumVstEditor.h"
#include "framework/LumWindowLayer.h"
#include "framework/VstInterface.h"
#include "plugin/PluginComponent.h"
#include "tests/standalone/component/TestComponentState.h"

namespace {

using namespace testcomponent;

// The host's calls into the component leave their trace in this one record, which a test in the
// same process reads through TestComponentState. VSTPluginMain makes an effect, the effect makes
// its editor, and both write here as the host drives them. Nothing here resets the counters, and
// effects made from the same loaded library share them, so a test compares against a value it read
// earlier.
State g_state{};

class Panel : public CLumWindowLayer {
 public:
  // The colour constants leave the top byte zero and it is filled in here, while Expected returns
  // them without it. The mark covers x 20 to 49 and y 10 to 29.
  int OnCreate() override {
    CLumDrawContext* ctx = GetDrawContext();
    ctx->SetBrushColor(0xFF000000u | kPanel);
    ctx->FillRect(0, 0, kWidth, kHeight);
    ctx->SetBrushColor(0xFF000000u | kMark);
    ctx->FillRect(kMarkX, kMarkY, kMarkW, kMarkH);
    return 1;
  }
};

class Editor : public CLumVstEditor {
 public:
  explicit Editor(AudioEffect* effect) : CLumVstEditor(effect) {
    m_rcClient = {0, 0, kWidth, kHeight};
    m_bWantIdleTimer = 1;
  }
  // Counted before the panel is made, so an opening that fails there counts too.
  int OnCreate() override {
    ++g_state.opens;
    panel = std::make_unique<Panel>();
    if (!panel->Create(0, 0, kWidth, kHeight, this)) return 0;
    panel->Show(false);
    return 1;
  }
  void OnIdle() override {
    ++g_state.idles;
    if (g_state.asksForTicks) compat::RequestIdleTick();
    CLumVstEditor::OnIdle();
  }
  void OnDestroy() override {
    CLumVstEditor::OnDestroy();
    panel.reset();
  }

 private:
  std::unique_ptr<Panel> panel;
};

class Effect : public AudioEffectX {
 public:
  explicit Effect(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumOutputs(2);
    isSynth();
    setUniqueID(VstFourCC('V', 'Z', 'M', 'R'));
    setEditor(new Editor(this));
    CallHost(audioMasterGetProductString, 0, 0, g_state.hostProduct);
  }
  intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) override {
    if (opcode == effGetEffectName) {
      std::strcpy(static_cast<char*>(ptr), "Zemra Plug-In Editor");
      return 1;
    }
    // The range check keeps the index inside fileMenu's four entries; a value of 4 goes on to the
    // base class.
    if (opcode == effVendorSpecific && index == zemra::plugin::kFileMenuRequest && value >= 0 && value < 4) {
      ++g_state.fileMenu[value];
      return 1;
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
  void setSampleRate(float rate) override {
    AudioEffectX::setSampleRate(rate);
    g_state.sampleRate = rate;
  }
  void setBlockSize(int32_t size) override {
    AudioEffectX::setBlockSize(size);
    g_state.blockSize = size;
  }
  // If two notes and a program change come in one list, events grows by 3 and eventLists by 1, and
  // lastEvent keeps the program change.
  int32_t processEvents(VstEvents* events) override {
    ++g_state.eventLists;
    for (int32_t i = 0; i < events->numEvents; ++i) {
      auto* e = reinterpret_cast<VstMidiEvent*>(events->events[i]);
      std::memcpy(g_state.lastEvent, e->midiData, 3);
      g_state.lastDelta = e->deltaFrames;
      // Counted last: a host's test watching the count while audio runs sees the event's bytes with it.
      __atomic_add_fetch(&g_state.events, 1, __ATOMIC_RELEASE);
    }
    return 1;
  }
  // Silence has to be written out, as the host's buffers may still hold old samples.
  void processReplacing(float**, float** outputs, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.f;
  }
};

}  // namespace

namespace zemra::plugin {
bool EffectIsConnected(AEffect*) {
  return true;
}
}  // namespace zemra::plugin

extern "C" AEffect* VSTPluginMain(audioMasterCallback host) {
  if (!host(nullptr, audioMasterVersion, 0, 0, nullptr, 0)) return nullptr;
  Dl_info info{};
  // The address of this function leads to the library that contains it; if the lookup fails, path
  // keeps its earlier content.
  if (dladdr(reinterpret_cast<void*>(&VSTPluginMain), &info) && info.dli_fname)
    std::snprintf(g_state.path, sizeof g_state.path, "%s", info.dli_fname);
  return (new Effect(host))->getAeffect();
}

// C linkage keeps the name unmangled for dlsym, and the pointer is good only while the library
// stays loaded.
extern "C" __attribute__((visibility("default"))) State* TestComponentState() {
  return &g_state;
}
