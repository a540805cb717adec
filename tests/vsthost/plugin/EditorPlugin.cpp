// A plug-in whose editor is built on the framework, loaded by the test host like a real one: one layer of
// the panel colour with a switch on it that a click turns on.
#include <memory>

#include "framework/AudioEffect.h"
#include "framework/CLumDrawContext.h"
#include "framework/CLumVstEditor.h"
#include "framework/LumControl.h"
#include "framework/LumWindowLayer.h"
#include "tests/vsthost/plugin/EditorPluginLook.h"

namespace {

using namespace editorplugin;

class Switch : public CLumControl {
 public:
  void Draw(CLumDrawContext* ctx) override {
    if (!ctx) return;
    // The look constants hold only 24-bit colour, so full alpha is added here: kOff 0xCC3322
    // becomes 0xFFCC3322.
    ctx->SetBrushColor(0xFF000000u | (GetIntValue() ? kOn : kOff));
    ctx->FillRect(m_rc.left, m_rc.top, GetWidth(), GetHeight());
  }
  int OnLumMouseLButtonDown(CLumMouse*, int, int, int) override {
    // Sets 1 instead of toggling, so a second click leaves the switch on. The value is set before
    // the update because Draw picks its colour from it.
    SetIntValue(1, false);
    Update(true, true);
    return 1;
  }
};

class Panel : public CLumWindowLayer {
 public:
  int OnCreate() override {
    CLumDrawContext* ctx = GetDrawContext();
    ctx->SetBrushColor(0xFF000000u | kPanel);
    ctx->FillRect(0, 0, kWidth, kHeight);
    return 1;
  }
};

class Editor : public CLumVstEditor {
 public:
  explicit Editor(AudioEffect* effect) : CLumVstEditor(effect) {
    m_rcClient = {0, 0, kWidth, kHeight};
    m_bWantIdleTimer = 1;
  }
  int OnCreate() override {
    // The panel comes first because the switch is attached to it; if it cannot be created, no
    // switch is made.
    panel = std::make_unique<Panel>();
    if (!panel->Create(0, 0, kWidth, kHeight, this)) return 0;
    panel->Show(false);
    control = std::make_unique<Switch>();
    // Covers x 40 to 89 and y 30 to 59, the same area Expected() tests.
    control->Create(kSwitchX, kSwitchY, kSwitchW, kSwitchH, 1);
    control->Enable(false);
    control->Show(false);
    panel->AddControl(control.get(), true);
    return 1;
  }
  void OnDestroy() override {
    // The base class is torn down while both objects still exist; then the switch goes before the
    // panel that holds a plain pointer to it.
    CLumVstEditor::OnDestroy();
    control.reset();
    panel.reset();
  }

 private:
  std::unique_ptr<Panel> panel;
  std::unique_ptr<Switch> control;
};

class Effect : public AudioEffectX {
 public:
  explicit Effect(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumOutputs(2);
    isSynth();
    setUniqueID(VstFourCC('Z', 't', 'e', 'd'));
    setEditor(new Editor(this));
  }
  void processReplacing(float**, float** outputs, int32_t frames) override {
    // Silence on both channels declared by setNumOutputs(2).
    for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.f;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  // No effect exists yet, hence the null first argument; a host that answers version 0 gets no
  // plug-in.
  if (!host(nullptr, audioMasterVersion, 0, 0, nullptr, 0)) return nullptr;
  return (new Effect(host))->getAeffect();
}
