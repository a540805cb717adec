// The settings window's side of the MIDI input list and the device list at start-up and after changes.
#include <algorithm>

#include "compat/Clock.h"
#include "platform/TMWUtils.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/MidiEntry.h"
#include "standalone/PatinaApp.h"
#include "standalone/settings/SettingWindow.h"

namespace {

std::string Utf8(CFStringRef s) {
  std::string out;
  if (s) CFStringRefUtils::convertCFStringRefToBasicString(s, kCFStringEncodingUTF8, out);
  return out;
}

std::vector<MidiChoice> Choices(const MidiEntry* list, int count) {
  std::vector<MidiChoice> out;
  for (int i = 0; list && i < count; ++i) {
    const MidiEntry& e = list[i];
    MidiChoice c;
    c.display = e.displayName ? e.displayName : "";
    c.endpointName = Utf8(e.endpointName);
    c.deviceName = Utf8(e.deviceName);
    c.record = {e.exclusive, e.kind, e.port, e.present, e.uniqueID, uint32_t(e.reserved[0]), uint32_t(e.reserved[1])};
    c.endpoint = e.endpoint;
    out.push_back(c);
  }
  return out;
}

}  // namespace

// The shell has noted the sources and built the MIDI input list just before.
void PrepareSettingWindowLists() {
  SetMidiChoices(Choices(midiEntry, nMidi), Choices(clockMidiEntry, nClockMidi));
  setMidiPopup();
  UpdateClockSourcePopup(0);
  getAllDevices();
  setOutputPopup();
  SettingWindowControls().stream.Clear();
  // A first start (no settings file yet) plays on the first device; a file read next overrides this.
  if (GetDeviceCount() > 0) {
    SettingWindowControls().output.value = 2;
    outChanged(1, 0);
  }
}

void SetSettingDefaults() { SetSettingDialogOtherSettings(false, 100, 2); }

void ResetOutputToNone() {
  SettingWindowControls().output.value = 1;
  outChanged(0, 0);
}

void MIDIDeviceChanged() {
  if (!CheckUpdated()) return;
  const bool building = midiBuilding;
  midiBuilding = true;
  const uint64_t noted = compat::NowMicros();
  CFStringRef key = CFStringCreateWithCString(nullptr, "MIDI Device changed", kCFStringEncodingUTF8);
  try {
    ShowNoteAlert(key);
  } catch (...) {
  }
  CFRelease(key);
  // Devices announce themselves in steps; the list is read once they have settled.
  const uint64_t settled = noted + 1000000;
  while (compat::NowMicros() < settled) compat::SleepMicros(std::min<uint64_t>(settled - compat::NowMicros(), 10000));
  releaseMidiEntry();
  getMidiEntry();
  ReplaceMidiChoicesKeepingSelection(Choices(midiEntry, nMidi), Choices(clockMidiEntry, nClockMidi));
  midiBuilding = building;
}

void MIDISourcesDiscovered() {
  releaseMidiEntry();
  listMidiEntry();
  ReplaceMidiChoicesKeepingSelection(Choices(midiEntry, nMidi), Choices(clockMidiEntry, nClockMidi));
}
