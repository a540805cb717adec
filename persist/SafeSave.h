#pragma once
// The banks are saved whole through the platform's save (compat/toolbox/SafeSave.h), which the
// standalone's settings file shares.
#include "compat/toolbox/SafeSave.h"

namespace Q52230 {

using compat::gSaveStepHook;
using compat::RemoveUnfinishedSaves;
using compat::SaveFileWhole;
using compat::SetSaveJournalFolder;
using compat::SetSaveUnnamedFiles;
using compat::gSaveCallHook;

}  // namespace Q52230
