#pragma once
// The one manager of the process behind a C-style API: results are 0, the platform code of a failed
// platform call, or -1 for any other failure and for "no manager".
#include <cstdint>
#include <vector>

#include "standalone/midi/PatinaHostMIDIManager.h"

int PatinaHostMIDIManager_Initialize(MIDIClientRef client, standalone::HostMIDIUnit* unit);
// The audio IO procedure must be stopped before: it calls InProcess on the manager.
int PatinaHostMIDIManager_Finalize();
standalone::PatinaHostMIDIManager* PatinaHostMIDIManager_Get();

void PatinaHostMIDIManager_Idle();
void PatinaHostMIDIManager_SetSampleRateAndBufferFrameSize(double rate, uint32_t frames);
void PatinaHostMIDIManager_InProcess(uint64_t hostTimeNanos);
// Starts discovering the sources' controllers and returns at once: until `discovered` is called (on the
// discovery's thread) the sources read as they were known before.
int PatinaHostMIDIManager_RebuildDataList(const std::vector<MIDIEndpointRef>& sources, void (*discovered)() = nullptr);
class MIDIEndpointList;
int PatinaHostMIDIManager_RebuildDataList(const MIDIEndpointList& endpoints, void (*discovered)() = nullptr);
int PatinaHostMIDIManager_SetSource(int slot, MIDIEndpointRef endpoint, bool exclusive);
int PatinaHostMIDIManager_SetClockSyncSource(MIDIEndpointRef endpoint);
int PatinaHostMIDIManager_GetSourceType(MIDIEndpointRef endpoint, int* type, int* port);
int PatinaHostMIDIManager_HandleBankOpen();
int PatinaHostMIDIManager_HandleBankSaveAs();
int PatinaHostMIDIManager_HandlePresetImport();
int PatinaHostMIDIManager_HandlePresetExport();
int PatinaHostMIDIManager_SetKnobMode(int mode);
// Beat and tempo for the unit's host callback: beat 0 and the clock input's tempo (120 without one).
int MIDIClockSync_HostCallbacks_GetBeatAndTempoProc(double* beat, double* tempo);
