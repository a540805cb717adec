#pragma once
// The copy, swap, initialise, rotate and reset dialogs the utility menu opens, each its own class so that
// the main window opens it by name.
#include "Source/Common/Layers/dialogs/ArpPatternDialogs.h"
#include "Source/Common/Layers/dialogs/CopyFromDialogs.h"
#include "Source/Common/Layers/dialogs/DrumKitDialogs.h"
#include "Source/Common/Layers/dialogs/ProgramPartCopyDialogs.h"
#include "Source/Common/Layers/dialogs/ScaleAndControllerDialogs.h"
#include "Source/Common/Layers/dialogs/SlotCopyDialogs.h"
#include "Source/Common/Layers/dialogs/ToneAdjustDialogs.h"
#include "Source/Common/Layers/dialogs/StoreHiLevelParamBrowser.h"
#include "Source/Common/Layers/dialogs/UtilityDialogBase.h"
