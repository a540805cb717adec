// A plug-in whose editor answers each host call with a call back, so the host's tests can see both
// directions: open -> masterIdle, idle -> one MIDI event, mouse (x, y) -> beginEdit(x), endEdit(y).
#include "framework/AudioEffect.h"

namespace {

class TestEditor : public AEffEditor {
 public:
  using AEffEditor::AEffEditor;
  bool getRect(ERect** rect) override {
    *rect = &rect_;
    return true;
  }
  bool open(void* parent) override {
    AEffEditor::open(parent);
    effect->masterIdle();
    return true;
  }
  void idle() override {
    VstMidiEvent note{};
    note.type = kVstMidiType;
    note.byteSize = 24;
    note.midiData[0] = char(0x90);
    note.midiData[1] = 60;
    note.midiData[2] = 1;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = reinterpret_cast<VstEvent*>(&note);
    static_cast<AudioEffectX*>(effect)->sendVstEventsToHost(&list);
  }
  intptr_t mouse(int x, int y) override {
    effect->beginEdit(x);
    effect->endEdit(y);
    return 1;
  }

 private:
  ERect rect_{0, 0, 200, 300};
};

class TestEffect : public AudioEffectX {
 public:
  explicit TestEffect(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumInputs(0);
    setNumOutputs(2);
    isSynth();
    setUniqueID(VstFourCC('Z', 't', 's', 't'));
    setEditor(new TestEditor(this));
  }
  void processReplacing(float**, float** outputs, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) outputs[0][i] = outputs[1][i] = 0.f;
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
  if (!host(nullptr, audioMasterVersion, 0, 0, nullptr, 0)) return nullptr;
  return (new TestEffect(host))->getAeffect();
}
