#pragma once
// The copy, swap, initialise, rotate and reset dialogs the utility menu opens, each its own class so that
// the main window opens it by name.
#include "Source/Common/Layers/ArpPatternDialogs.h"
#include "Source/Common/Layers/CopyFromDialogs.h"
#include "Source/Common/Layers/DrumKitDialogs.h"
#include "Source/Common/Layers/ProgramPartCopyDialogs.h"
#include "Source/Common/Layers/ScaleAndControllerDialogs.h"
#include "Source/Common/Layers/SlotCopyDialogs.h"
#include "Source/Common/Layers/ToneAdjustDialogs.h"
#include "Source/Common/Layers/StoreHiLevelParamBrowser.h"
#include "Source/Common/Layers/UtilityDialogBase.h"
