#pragma once
// The plug-in in the form the standalone host opens: a music-device component (and its view) over the
// plug-in's VST effect, listed by the shared object's ZemraComponentList. The effect sees a VST host whose
// product string is its own name followed by "Host", so it knows it runs in the standalone editor.
#include <cstdint>

#include "plugin/PatinaInterface.h"

struct AEffect;

namespace zemra::plugin {

constexpr char kComponentName[] = "Zemra Plug-In Editor";

// The standalone's File menu reaches the editor's file dialogs through the effect's vendor-specific call:
// index kFileMenuRequest, value one of the entries below.
constexpr int32_t kFileMenuRequest = 0x5A66696C;  // 'Zfil'
enum FileMenuEntry : int32_t { kFileOpenBank = 0, kFileSaveBankAs = 1, kFileImportPreset = 2, kFileExportPreset = 3 };

// The standalone host's interface object handed to the unit of `effect` through 'Ptnc' (null when the
// effect runs in another host, or before the host handed it over).
IPATINAHOST_patinavstinterface1* StandaloneHostOf(const AEffect* effect);

// Whether the effect is connected to its instrument (the editor: connected and received), for the host's
// headless run. Each plug-in built with the component defines it.
bool EffectIsConnected(AEffect* effect);

}  // namespace zemra::plugin
