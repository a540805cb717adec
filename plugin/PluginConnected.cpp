// The editor plug-in's answer to the standalone host's question whether it reached the instrument.
#include "framework/AudioEffect.h"
#include "plugin/PluginComponent.h"
#include "plugin/Q52230Vst.h"

namespace zemra::plugin {

bool EffectIsConnected(AEffect* effect) {
  auto* vst = effect ? dynamic_cast<Q52230Vst*>(static_cast<AudioEffect*>(effect->object)) : nullptr;
  return vst && vst->GetSynth() && vst->GetSynth()->GetConnected();
}

}  // namespace zemra::plugin
