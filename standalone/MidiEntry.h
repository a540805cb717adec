#pragma once
// The MIDI inputs and clock sources the settings window offers: one entry per MIDI source with its display
// name, found again by unique id, by endpoint name or by endpoint; and the snapshot of endpoints that the
// MIDI manager works on. A popup item is the list position + 2 (item 1 is " -- ").
#include <string>
#include <vector>

#include "compat/audio/AUMIDIController.h"
#include "compat/midi/CoreMIDI.h"

class MIDIEndpointList {
 public:
  MIDIEndpointList();
  int GetSourceCount() const { return int(sources.size()); }
  int GetDestCount() const { return int(destinations.size()); }
  MIDIEndpointRef GetSource(int index) const;  // TMWIfNotException outside the snapshot
  MIDIEndpointRef GetDest(int index) const;
  int GetIndexOfSource(MIDIEndpointRef endpoint) const;  // TMWIfNotException when not in the snapshot
  int GetIndexOfDest(MIDIEndpointRef endpoint) const;

 private:
  std::vector<MIDIEndpointRef> sources, destinations;
};

// One entry; the field order is also the settings file's record.
struct MidiEntry {
  char* displayName = nullptr;  // owned
  CFStringRef endpointName = nullptr;
  CFStringRef deviceName = nullptr;
  bool exclusive = false;
  int kind = 0;
  int port = 0;
  int present = 0;
  int uniqueID = 0;
  MIDIEndpointRef endpoint = 0;
  int reserved[2] = {0, 0};
};

extern MidiEntry* midiEntry;
extern int nMidi;
extern MidiEntry* clockMidiEntry;
extern int nClockMidi;
extern MidiEntry gCurrentMIDISource[3];
extern MidiEntry gCurrentMIDIClockSource;

// Lists the system's sources and starts discovering their controllers; idle task
// kIdleTaskMIDISourcesDiscovered follows once the kinds and numbers are known.
void getMidiEntry();
// The lists again from the system's sources, with the kinds and numbers known now (no discovery).
void listMidiEntry();
void releaseMidiEntry();
int getMidiIndexByEndpointRef(const MidiEntry* record);
int getMidiIndexByUniqueID(const MidiEntry* record);
int getClockMidiIndexByUniqueID(const MidiEntry* record);
int getMidiIndexByName(const char* text);
int getClockMidiIndexByName(const char* text);
int GetClockSourceIndexByMIDIInIndex(int inputPosition);
bool getMidiNamesByUniqueID(const MidiEntry* record, CFStringRef& endpointName, CFStringRef& deviceName);
bool getClockMidiNamesByUniqueID(const MidiEntry* record, CFStringRef& endpointName, CFStringRef& deviceName);
bool CheckUpdated();

void AttachMIDISource(int slot, const MidiEntry* entry);
void AttachMIDIClockSource(const MidiEntry* entry);
void GetCurrentMIDISource(int slot, MidiEntry& out);
void GetCurrentMIDIClockSource(MidiEntry& out);

// The client "Patina" (a change of the MIDI setup raises idle task 7) and the audio units' MIDI
// controller, without a virtual destination.
void CreateMidiClient();
MIDIClientRef PatinaMIDIClient();
AUMIDIControllerRef PatinaMIDIController();
// Disposes of the controller and the client (the exit handler, after the unit is closed).
void DisposeMidiClient();
// The input list's display names, for the headless run's report ("none" when empty).
std::string DescribeMidiInputs();
