/*
 * Forwards C-style calls to one process-wide manager held in an atomic pointer. Initialize creates
 * the manager and Finalize deletes it. In between, control calls go through Guarded, which turns a
 * missing manager or an exception into a status code, and menu commands go on through ToPlugin to
 * the manager's plugin. The audio path, InProcess, reads the pointer directly and does nothing
 * without a manager.
 */
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"

#include <atomic>

#include "platform/TMWUtils.h"
#include "standalone/MidiEntry.h"

using standalone::PatinaHostMIDIManager;

namespace {

std::atomic<PatinaHostMIDIManager*> gManager{nullptr};

template <class F>
int Guarded(F f) {
  // Loaded once, so the null test and the call use the same pointer. This does not keep the
  // manager alive during the call.
  PatinaHostMIDIManager* m = gManager.load();
  if (!m) return -1;
  try {
    f(*m);
    return 0;
  } catch (const TMWMacOSException& e) {
    return e.getStatus();
  } catch (...) {
    return -1;
  }
}

template <class F>
int ToPlugin(F f) {
  return Guarded([&](PatinaHostMIDIManager& m) {
    // Without a plugin the command is skipped and the result is still 0, so a caller cannot tell
    // this from a handled command.
    if (IPATINAPLUGIN_patinavstinterface1* p = m.Plugin()) f(*p);
  });
}

}  // namespace

int PatinaHostMIDIManager_Initialize(MIDIClientRef client, standalone::HostMIDIUnit* unit) {
  // A repeated call keeps the existing manager, ignores both arguments and reports success.
  if (gManager.load()) return 0;
  if (!unit) return -1;
  try {
    // The pointer is stored only after the constructor has returned, so after a throw the API
    // still answers as having no manager.
    gManager = new PatinaHostMIDIManager(client, *unit);
    return 0;
  } catch (const TMWMacOSException& e) {
    return e.getStatus();
  } catch (...) {
    return -1;
  }
}

int PatinaHostMIDIManager_Finalize() {
  // The pointer is cleared before the deletion starts, so calls that begin later find no manager.
  // Deleting null does nothing, so Finalize may be repeated.
  delete gManager.exchange(nullptr);
  return 0;
}

PatinaHostMIDIManager* PatinaHostMIDIManager_Get() { return gManager.load(); }

void PatinaHostMIDIManager_Idle() {
  Guarded([](PatinaHostMIDIManager& m) { m.Idle(); });
}
void PatinaHostMIDIManager_SetSampleRateAndBufferFrameSize(double rate, uint32_t frames) {
  Guarded([&](PatinaHostMIDIManager& m) { m.SetSampleRateAndBufferFrameSize(rate, frames); });
}
void PatinaHostMIDIManager_InProcess(uint64_t hostTimeNanos) {
  if (PatinaHostMIDIManager* m = gManager.load()) m->InProcess(hostTimeNanos);
}
int PatinaHostMIDIManager_RebuildDataList(const std::vector<MIDIEndpointRef>& sources, void (*discovered)()) {
  return Guarded([&](PatinaHostMIDIManager& m) { m.RebuildDataList(sources, discovered); });
}
int PatinaHostMIDIManager_RebuildDataList(const MIDIEndpointList& endpoints, void (*discovered)()) {
  std::vector<MIDIEndpointRef> sources;
  for (int i = 0; i < endpoints.GetSourceCount(); ++i) sources.push_back(endpoints.GetSource(i));
  return PatinaHostMIDIManager_RebuildDataList(sources, discovered);
}
int PatinaHostMIDIManager_SetSource(int slot, MIDIEndpointRef endpoint, bool exclusive) {
  return Guarded([&](PatinaHostMIDIManager& m) { m.SetSource(slot, endpoint, exclusive); });
}
int PatinaHostMIDIManager_SetClockSyncSource(MIDIEndpointRef endpoint) {
  return Guarded([&](PatinaHostMIDIManager& m) { m.SetClockSyncSource(endpoint); });
}
int PatinaHostMIDIManager_GetSourceType(MIDIEndpointRef endpoint, int* type, int* port) {
  return Guarded([&](PatinaHostMIDIManager& m) {
    // Locals take the answer, so the caller's variables stay untouched if the call throws. Either
    // pointer may be null.
    int t = 0, p = 0;
    m.GetSourceType(endpoint, t, p);
    if (type) *type = t;
    if (port) *port = p;
  });
}
int PatinaHostMIDIManager_HandleBankOpen() {
  return ToPlugin([](IPATINAPLUGIN_patinavstinterface1& p) { p.OnBankOpen(); });
}
int PatinaHostMIDIManager_HandleBankSaveAs() {
  return ToPlugin([](IPATINAPLUGIN_patinavstinterface1& p) { p.OnBankSaveAs(); });
}
int PatinaHostMIDIManager_HandlePresetImport() {
  return ToPlugin([](IPATINAPLUGIN_patinavstinterface1& p) { p.OnPresetImport(); });
}
int PatinaHostMIDIManager_HandlePresetExport() {
  return ToPlugin([](IPATINAPLUGIN_patinavstinterface1& p) { p.OnPresetExport(); });
}
int PatinaHostMIDIManager_SetKnobMode(int mode) {
  return ToPlugin([&](IPATINAPLUGIN_patinavstinterface1& p) { p.OnKnobModeChanged(mode); });
}

int MIDIClockSync_HostCallbacks_GetBeatAndTempoProc(double* beat, double* tempo) {
  PatinaHostMIDIManager* m = gManager.load();
  if (beat) *beat = 0.0;
  if (tempo) *tempo = m ? m->Tempo() : 120.0;
  return 0;
}
