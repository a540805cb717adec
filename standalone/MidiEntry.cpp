/*
 * Turns the system's MIDI sources into two popup lists, one for inputs and one for clock sources,
 * and records which sources are attached to the three input slots and to the clock. listMidiEntry
 * reads the named sources into a raw list and builds both popup lists from it; each entry has its
 * own display text but shares the raw list's name references. Lookups compare a saved or current
 * record with a list and give a popup item. Setup changes and finished discovery only queue idle
 * tasks here, so rebuilding is left to the tick that runs them.
 */
#include "standalone/MidiEntry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/TMWUtils.h"
#include "standalone/IdleTasks.h"
#include "standalone/ShellParts.h"

MidiEntry* midiEntry = nullptr;
int nMidi = 0;
MidiEntry* clockMidiEntry = nullptr;
int nClockMidi = 0;
MidiEntry gCurrentMIDISource[3];
MidiEntry gCurrentMIDIClockSource;

namespace {

// The names are released through this list by releaseMidiEntry; the entries of both popup lists
// merely borrow them.
struct RawEntry {
  CFStringRef endpointName;
  CFStringRef deviceName;
  int kind;
  int port;
  int uniqueID;
  MIDIEndpointRef endpoint;
};
std::vector<RawEntry> lmidiEntry;
std::vector<MIDIEndpointRef> g_noted;  // the sources at the last CheckUpdated
MIDIClientRef g_client = 0;
AUMIDIControllerRef g_controller = nullptr;

std::string Utf8(CFStringRef text) {
  std::string out;
  if (text) CFStringRefUtils::convertCFStringRefToBasicString(text, kCFStringEncodingUTF8, out);
  return out;
}

CFStringRef DeviceNameOf(MIDIEndpointRef endpoint) {
  MIDIEntityRef entity = 0;
  MIDIDeviceRef device = 0;
  CFStringRef name = nullptr;
  if (MIDIEndpointGetEntity(endpoint, &entity) != noErr || !entity) return nullptr;
  if (MIDIEntityGetDevice(entity, &device) != noErr || !device) return nullptr;
  if (MIDIObjectGetStringProperty(device, kMIDIPropertyName, &name) != noErr) return nullptr;
  return name;
}

// Gives a popup item, so a match at position 0 is item 2; a null record or no match gives item 1.
int ItemIn(const MidiEntry* list, int n, bool (*match)(const MidiEntry&, const MidiEntry&), const MidiEntry* record) {
  if (!record) return 1;
  for (int i = 0; i < n; ++i)
    if (match(list[i], *record)) return i + 2;
  return 1;
}

// Listed entries have present set to 1, so an empty record, with present 0, matches none of them.
bool SameEndpoint(const MidiEntry& e, const MidiEntry& r) {
  return e.present == r.present && e.exclusive == r.exclusive && e.endpoint == r.endpoint &&
         e.reserved[1] == r.reserved[1];
}

// Leaves the endpoint and present out of the comparison, so a record can be found again after its
// source has got another endpoint reference.
bool SameUniqueID(const MidiEntry& e, const MidiEntry& r) {
  return e.exclusive == r.exclusive && e.uniqueID == r.uniqueID && e.reserved[0] == r.reserved[0];
}

int ItemByName(const MidiEntry* list, int n, const char* text) {
  for (int i = 0; text && i < n; ++i)
    if (Utf8(list[i].endpointName) == text) return i + 2;
  return 1;
}

// Matches by endpoint, also for the callers whose names speak of the unique id. Item 5 reads
// list[3]; below item 2 both names stay null. The names handed out are not retained for the
// caller.
bool NamesOf(const MidiEntry* list, int n, const MidiEntry* record, CFStringRef& endpointName,
             CFStringRef& deviceName) {
  const int item = ItemIn(list, n, &SameEndpoint, record);
  endpointName = deviceName = nullptr;
  if (item < 2) return false;
  endpointName = list[item - 2].endpointName;
  deviceName = list[item - 2].deviceName;
  return true;
}

// Frees the display texts and the array but leaves the borrowed names alone. Resetting the pointer
// and count lets it be called again without effect.
void FreeList(MidiEntry*& list, int& n) {
  if (!list) return;
  for (int i = 0; i < n; ++i) delete[] list[i].displayName;
  delete[] list;
  list = nullptr;
  n = 0;
}

// The message id is the first field of a MIDI notification, so reading one UInt32 is enough to
// tell its kind.
void midiNotify(const void* message, void*) {
  if (message && *static_cast<const UInt32*>(message) == kMIDIMsgSetupChanged)
    DemandIdleTask(patina::kIdleTaskMIDIDeviceChanged);
}

}  // namespace

MIDIEndpointList::MIDIEndpointList() {
  for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) sources.push_back(MIDIGetSource(i));
  for (ItemCount i = 0, n = MIDIGetNumberOfDestinations(); i < n; ++i) destinations.push_back(MIDIGetDestination(i));
}

MIDIEndpointRef MIDIEndpointList::GetSource(int index) const {
  TMW_THROW_IF_NOT(index >= 0 && index < int(sources.size()));
  return sources[size_t(index)];
}

MIDIEndpointRef MIDIEndpointList::GetDest(int index) const {
  TMW_THROW_IF_NOT(index >= 0 && index < int(destinations.size()));
  return destinations[size_t(index)];
}

// An endpoint outside the snapshot throws instead of giving -1, so callers need no check of the
// result.
int MIDIEndpointList::GetIndexOfSource(MIDIEndpointRef endpoint) const {
  auto it = std::find(sources.begin(), sources.end(), endpoint);
  TMW_THROW_IF_NOT(it != sources.end());
  return int(it - sources.begin());
}

int MIDIEndpointList::GetIndexOfDest(MIDIEndpointRef endpoint) const {
  auto it = std::find(destinations.begin(), destinations.end(), endpoint);
  TMW_THROW_IF_NOT(it != destinations.end());
  return int(it - destinations.begin());
}

namespace {

void SourcesDiscovered() { DemandIdleTask(patina::kIdleTaskMIDISourcesDiscovered); }

}  // namespace

// The rebuild comes first, so the list made right after it already has whatever port numbers the
// manager knows; the callback's idle task follows for the rest.
void getMidiEntry() {
  MIDIEndpointList endpoints;
  PatinaHostMIDIManager_RebuildDataList(endpoints, &SourcesDiscovered);
  listMidiEntry();
}

void listMidiEntry() {
  MIDIEndpointList endpoints;
  lmidiEntry.clear();
  for (int i = 0; i < endpoints.GetSourceCount(); ++i) {
    const MIDIEndpointRef source = endpoints.GetSource(i);
    RawEntry raw{};
    // A source without a name is left out, so list positions can differ from the system's source
    // indexes.
    if (MIDIObjectGetStringProperty(source, kMIDIPropertyName, &raw.endpointName) != noErr || !raw.endpointName)
      continue;
    SInt32 id = 0;
    if (MIDIObjectGetIntegerProperty(source, kMIDIPropertyUniqueID, &id) != noErr) id = 0;
    raw.uniqueID = id;
    raw.deviceName = DeviceNameOf(source);
    int type = 0, port = 0;
    // A source whose type lookup fails gets port 0, which sorts it ahead of higher port numbers.
    raw.port = PatinaHostMIDIManager_GetSourceType(source, &type, &port) == 0 ? port : 0;
    raw.kind = 4;
    raw.endpoint = source;
    lmidiEntry.push_back(raw);
  }
  const auto fill = [](MidiEntry& e, const RawEntry& raw) {
    std::string display = Utf8(raw.endpointName);
    if (raw.deviceName) display = Utf8(raw.deviceName) + " " + display;
    if (display.size() > 1023) display.resize(1023);
    e.displayName = new char[display.size() + 1];
    std::memcpy(e.displayName, display.c_str(), display.size() + 1);
    e.endpointName = raw.endpointName;
    e.deviceName = raw.deviceName;
    e.exclusive = false;
    e.kind = 4;
    e.port = raw.port;
    e.present = 1;
    e.uniqueID = raw.uniqueID;
    e.endpoint = raw.endpoint;
  };
  FreeList(midiEntry, nMidi);
  FreeList(clockMidiEntry, nClockMidi);
  nMidi = nClockMidi = int(lmidiEntry.size());
  midiEntry = new MidiEntry[lmidiEntry.size()];
  clockMidiEntry = new MidiEntry[lmidiEntry.size()];
  for (size_t i = 0; i < lmidiEntry.size(); ++i) {
    fill(midiEntry[i], lmidiEntry[i]);
    fill(clockMidiEntry[i], lmidiEntry[i]);
  }
  // Only the input list is sorted; the clock list keeps the system's order. Sources with ports 2,
  // 0, 1 become inputs 0, 1, 2, so input position 0 is clock position 1. Equal ports keep their
  // system order.
  std::stable_sort(midiEntry, midiEntry + nMidi,
                   [](const MidiEntry& a, const MidiEntry& b) { return a.port < b.port; });
}

// The popup lists go before the names they borrow are released.
void releaseMidiEntry() {
  FreeList(midiEntry, nMidi);
  FreeList(clockMidiEntry, nClockMidi);
  for (RawEntry& raw : lmidiEntry) {
    if (raw.endpointName) CFRelease(raw.endpointName);
    if (raw.deviceName) CFRelease(raw.deviceName);
  }
  lmidiEntry.clear();
}

int getMidiIndexByEndpointRef(const MidiEntry* record) {
  return ItemIn(midiEntry, nMidi, &SameEndpoint, record);
}
int getMidiIndexByUniqueID(const MidiEntry* record) {
  return ItemIn(midiEntry, nMidi, &SameUniqueID, record);
}
int getClockMidiIndexByUniqueID(const MidiEntry* record) {
  return ItemIn(clockMidiEntry, nClockMidi, &SameUniqueID, record);
}
int getMidiIndexByName(const char* text) {
  return ItemByName(midiEntry, nMidi, text);
}
int getClockMidiIndexByName(const char* text) {
  return ItemByName(clockMidiEntry, nClockMidi, text);
}

// Takes and returns plain list positions, not popup items, and needs the endpoint to match because
// the two lists are ordered differently. Gives -1 for a position out of range or a source missing
// from the clock list.
int GetClockSourceIndexByMIDIInIndex(int inputPosition) {
  if (inputPosition < 0 || inputPosition >= nMidi) return -1;
  for (int i = 0; i < nClockMidi; ++i)
    if (clockMidiEntry[i].endpoint == midiEntry[inputPosition].endpoint) return i;
  return -1;
}

bool getMidiNamesByUniqueID(const MidiEntry* record, CFStringRef& endpointName, CFStringRef& deviceName) {
  return NamesOf(midiEntry, nMidi, record, endpointName, deviceName);
}

bool getClockMidiNamesByUniqueID(const MidiEntry* record, CFStringRef& endpointName, CFStringRef& deviceName) {
  return NamesOf(clockMidiEntry, nClockMidi, record, endpointName, deviceName);
}

// Each call stores what it saw, so a change is reported once. The comparison includes order, and
// the first call reports a change if there is at least one source.
bool CheckUpdated() {
  std::vector<MIDIEndpointRef> now;
  for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) now.push_back(MIDIGetSource(i));
  const bool changed = now != g_noted;
  g_noted = std::move(now);
  return changed;
}

// A null entry passes endpoint 0 to the manager and stores an empty record. The record is replaced
// after the manager call, so an exception there leaves the previous one in place.
void AttachMIDISource(int slot, const MidiEntry* entry) {
  TMW_THROW_IF_NOT(slot >= 0 && slot < 3);
  PatinaHostMIDIManager_SetSource(slot, entry ? entry->endpoint : 0, entry && entry->exclusive);
  gCurrentMIDISource[slot] = entry ? *entry : MidiEntry{};
  gCurrentMIDISource[slot].displayName = nullptr;  // the copy does not own the list's text
}

void AttachMIDIClockSource(const MidiEntry* entry) {
  PatinaHostMIDIManager_SetClockSyncSource(entry ? entry->endpoint : 0);
  gCurrentMIDIClockSource = entry ? *entry : MidiEntry{};
  gCurrentMIDIClockSource.displayName = nullptr;
}

void GetCurrentMIDISource(int slot, MidiEntry& out) {
  TMW_THROW_IF_NOT(slot >= 0 && slot < 3);
  out = gCurrentMIDISource[slot];
}

void GetCurrentMIDIClockSource(MidiEntry& out) {
  out = gCurrentMIDIClockSource;
}

// Each object is created only if absent; after a failure of the second step, another call keeps
// the client and tries just the controller.
void CreateMidiClient() {
  if (!g_client) TMW_THROW_IF_OSERR(MIDIClientCreate(CFSTR("Patina"), &midiNotify, nullptr, &g_client));
  if (!g_controller) TMW_THROW_IF_OSERR(AUMIDIControllerCreate(nullptr, &g_controller));
}

MIDIClientRef PatinaMIDIClient() {
  return g_client;
}

AUMIDIControllerRef PatinaMIDIController() {
  return g_controller;
}

// Clearing both references makes a second call harmless and lets CreateMidiClient start afresh.
void DisposeMidiClient() {
  if (g_controller) AUMIDIControllerDispose(g_controller);
  g_controller = nullptr;
  if (g_client) MIDIClientDispose(g_client);
  g_client = 0;
}

std::string DescribeMidiInputs() {
  std::string text;
  for (int i = 0; i < nMidi; ++i) text += (i ? ", " : "") + std::string(midiEntry[i].displayName);
  return text.empty() ? "none" : text;
}
