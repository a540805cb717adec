#pragma once
// System facts by selector.
#include "compat/toolbox/MacTypes.h"

constexpr OSType gestaltSystemVersion = MakeOSType("sysv");
constexpr OSType gestaltMenuMgrAttr = MakeOSType("menu");
enum : SInt32 { gestaltMenuMgrAquaLayoutBit = 1, gestaltMenuMgrAquaLayoutMask = 1 << 1 };

// 'sysv' answers 0x1049 (newer than every version the code tests for); 'menu' has the Aqua layout bit.
// gestaltUndefSelectorErr for other selectors.
OSErr Gestalt(OSType selector, SInt32* response);

namespace compat {
// Tests pretend to run on another system: `selector` answers `value` until cleared.
void OverrideGestalt(OSType selector, SInt32 value);
void ClearGestaltOverrides();
}  // namespace compat
