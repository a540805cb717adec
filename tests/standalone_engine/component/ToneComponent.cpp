// A plug-in in the standalone host's component form that renders a steady tone the engine's fades and
// channel placement can be read from: 1.0 on the left, 0.5 on the right.
#include <atomic>

#include "framework/AudioEffect.h"

namespace {

std::atomic<int> g_renders{0};

class Effect : public AudioEffectX {
 public:
  explicit Effect(audioMasterCallback host) : AudioEffectX(host, 1, 0) {
    setNumOutputs(2);
    isSynth();
    setUniqueID(VstFourCC('V', 'Z', 'M', 'R'));
  }
  void processReplacing(float**, float** outputs, int32_t frames) override {
    for (int32_t i = 0; i < frames; ++i) {
      outputs[0][i] = 1.0f;
      outputs[1][i] = 0.5f;
    }
    ++g_renders;
  }
};

}  // namespace

namespace zemra::plugin {
bool EffectIsConnected(AEffect*) { return true; }
}  // namespace zemra::plugin

extern "C" AEffect* VSTPluginMain(audioMasterCallback host) {
  if (!host(nullptr, audioMasterVersion, 0, 0, nullptr, 0)) return nullptr;
  return (new Effect(host))->getAeffect();
}

extern "C" __attribute__((visibility("default"))) int ToneComponentRenders() { return g_renders; }
