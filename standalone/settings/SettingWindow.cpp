/*
 * Holds the settings window's controls and moves settings between them, the saved file, the audio
 * graph and the MIDI manager. The device, format and MIDI callbacks keep dependent popups in step;
 * setupPressed applies the whole selection and may save it, and loadSettings fills the controls
 * from the file without applying them. All functions share one State, which also records what was
 * last applied, so that a failed application can be undone. Popup values count from 1, and 0 means
 * nothing is selected. Device and MIDI popups start with a " -- " item, so their entry k is item k
 * + 2.
 */
#include "standalone/settings/SettingWindow.h"

#include <algorithm>
#include <cstdio>

#include "compat/Clock.h"
#include "compat/window/MenuManager.h"
#include "platform/TMWUtils.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/CalcCPULoad.h"
#include "standalone/IdleTasks.h"
#include "standalone/PatinaApp.h"
#include "standalone/engine/AudioEngine.h"
#include "standalone/midi/PatinaHostMIDIManagerAPI.h"
#include "standalone/settings/BufferSlider.h"
#include "standalone/settings/SettingsFile.h"

using standalone::SaveData;
using standalone::SavedMidiRecord;

namespace {

struct State {
  SettingWindowModel w;
  // The choices behind the MIDI popups. Items are positions in these lists, so replacing a list
  // calls for filling its popups again.
  std::vector<MidiChoice> inputs, clock;
  // The item each input popup held last; midiPopupChanged needs it to know which item to enable
  // again in the other two.
  int lastSelectedMidiIndex[3] = {0, 0, 0};
  // Positions in `clock` of the sources the clock popup offers now: item k + 2 stands for element
  // k.
  std::vector<int> gMIDIClockSourceIndexList;
  // True once the user has released the slider, false again when code sets its value. setupPressed
  // passes the negation on to the graph.
  bool gBufferFrameSizeControlUserTouched = false;
  // True while the format popup ends with an extra item that matches no entry of the device's
  // formats.
  bool gUnsupportedFormatItemIsAppended = false;
  AppliedSettings applied;
  // What the last successful application attached, to go back to when one fails half-way.
  struct Audio {
    AudioDeviceID device = 0;
    bool anyRate = false;
    AudioStreamBasicDescription format{};
    UInt32 frames = 0, channel = 0;
    bool setClock = false;
    UInt32 clockID = 0;
  } audio;
};

// Created on first use and not deleted, so the state stays usable while other static objects are
// destroyed at exit.
State& S() {
  static auto* s = new State;
  return *s;
}

// The caller owns the returned string and must release it.
CFStringRef Key(const char* text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

// Swallows whatever the alert throws, so the key is still released and a failed notice does not
// stop the caller.
void Note(const char* key) {
  CFStringRef k = Key(key);
  try {
    ShowNoteAlert(k);
  } catch (...) {
  }
  CFRelease(k);
}

// The selected device's index in the device list; -1 for none.
int SelectedDevice() {
  const int item = S().w.output.value;
  return item >= 2 && item - 2 < GetDeviceCount() ? item - 2 : -1;
}
// The selected format's index; -1 for none (or the extra "Unsupported format" item).
int SelectedFormat() {
  // This popup has no " -- " item, so item 1 is format 0. The extra unsupported item lies one past
  // the device's count and therefore gives -1.
  const int device = SelectedDevice();
  const int item = S().w.stream.value;
  return device >= 0 && item >= 1 && item <= GetDeviceFormatCount(device) ? item - 1 : -1;
}
// The result points into gAudioDeviceList and must not be kept across a change of that list.
const Stream* SelectedStream() {
  const int d = SelectedDevice(), f = SelectedFormat();
  return d >= 0 && f >= 0 ? &gAudioDeviceList[size_t(d)].formats[size_t(f)] : nullptr;
}

bool PowersOfTwo(AudioDeviceID device) { return getBufferFrameSizeRule(device) & kAudioDeviceFramesPowersOfTwo; }
bool SelectedPowersOfTwo() {
  const int device = SelectedDevice();
  return device >= 0 && PowersOfTwo(gAudioDeviceList[size_t(device)].id);
}

// Frames at a position of the selected device's slider.
int SliderFrames(const Stream& s, int position) {
  return BufferFrameSize_SliderValueToBufferSize(int(s.range.minimumFrames), int(s.range.maximumFrames), position,
                                                 SelectedPowersOfTwo());
}

// Sets both copies of the flag, the applied one and the global `canPlay`, and enables just one of
// the two menu commands.
void SetPlayMenu(bool playing) {
  S().applied.canPlay = playing;
  canPlay = playing;
  if (playing) {
    EnableMenuCommand(nullptr, MakeOSType("STOP"));
    DisableMenuCommand(nullptr, MakeOSType("PLAY"));
  } else {
    EnableMenuCommand(nullptr, MakeOSType("PLAY"));
    DisableMenuCommand(nullptr, MakeOSType("STOP"));
  }
}

std::string Utf8(CFStringRef s) {
  std::string out;
  if (s) CFStringRefUtils::convertCFStringRefToBasicString(s, kCFStringEncodingUTF8, out);
  return out;
}

bool SameEndpointEntry(const SavedMidiRecord& a, const SavedMidiRecord& b) {
  return a.present == b.present && a.exclusive == b.exclusive && a.reserved2 == b.reserved2;
}

// Lookups of the MIDI input list: a popup item (position + 2), or 1 when not found.
int ByUniqueID(const std::vector<MidiChoice>& list, const SavedMidiRecord& r) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].record.exclusive == r.exclusive && list[i].record.uniqueID == r.uniqueID &&
        list[i].record.reserved1 == r.reserved1)
      return int(i) + 2;
  return 1;
}
int ByName(const std::vector<MidiChoice>& list, const std::string& name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].endpointName == name) return int(i) + 2;
  return 1;
}
int ByEndpoint(const std::vector<MidiChoice>& list, const MidiChoice& c) {
  if (!c.endpoint) return 1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].endpoint == c.endpoint && SameEndpointEntry(list[i].record, c.record)) return int(i) + 2;
  return 1;
}
// Without a saved device name the endpoint name has to identify the source; otherwise the IDs
// decide and the names are not compared.
int Lookup(const std::vector<MidiChoice>& list, const standalone::SavedMidiSource& saved) {
  return saved.deviceName.empty() ? ByName(list, saved.endpointName) : ByUniqueID(list, saved.record);
}

// Makes the given choices the applied ones; a null pointer leaves its slot empty. The pointers
// must not lead into `applied`, whose entries are overwritten on the way, which is why
// setupPressed passes copies when it goes back.
void AttachMidi(const MidiChoice* inputs[3], const MidiChoice* clock) {
  AppliedSettings& a = S().applied;
  // Everything is detached first. Otherwise a source moving from slot 1 to slot 0 would be set in
  // both until slot 1 has its turn.
  for (int s = 0; s < 3; ++s) PatinaHostMIDIManager_SetSource(s, 0, false);
  PatinaHostMIDIManager_SetClockSyncSource(0);
  for (int s = 0; s < 3; ++s) {
    a.inputs[s] = inputs[s] ? *inputs[s] : MidiChoice{};
    if (inputs[s]) PatinaHostMIDIManager_SetSource(s, inputs[s]->endpoint, inputs[s]->record.exclusive);
  }
  a.clock = clock ? *clock : MidiChoice{};
  if (clock) PatinaHostMIDIManager_SetClockSyncSource(clock->endpoint);
}

void WriteSettings() {
  State& s = S();
  SaveData d;
  const AudioDeviceID device = getCurrentAudioDeviceID();
  const int index = getAudioIndexByAudioDeviceID(device);
  // The index counts from 1, with 0 for a device that is not in the list. In that case the device
  // name and format stay at their defaults.
  if (device && index > 0) {
    d.deviceName = gAudioDeviceList[size_t(index - 1)].name;
    if (!d.deviceName.empty()) {
      const AudioStreamBasicDescription f = getCurrentFormat();
      d.format = {f.sampleRate,    f.formatID,         f.formatFlags,    f.bytesPerPacket, f.framesPerPacket,
                  f.bytesPerFrame, f.channelsPerFrame, f.bitsPerChannel, f.reserved};
    }
  }
  // The inputs are the user's choice whether or not a device is current: a vanished device loses
  // nothing else.
  for (int i = 0; i < 4; ++i) {
    const MidiChoice& c = i < 3 ? s.applied.inputs[i] : s.applied.clock;
    standalone::SavedMidiSource& out = i < 3 ? d.inputs[i] : d.clock;
    if (!c.endpoint) continue;
    out.record = c.record;
    // Names come from the current list, because the applied copy may be older. A source that has
    // left the list keeps its record but gets no names, and loadSettings passes over a source
    // without an endpoint name.
    const int item = ByEndpoint(i < 3 ? s.inputs : s.clock, c);
    if (item > 1) {
      const MidiChoice& live = (i < 3 ? s.inputs : s.clock)[size_t(item - 2)];
      out.endpointName = live.endpointName;
      out.deviceName = live.deviceName;
    }
  }
  d.bufferFrameSize = s.applied.currentBufferFrameSize;
  d.firstOutputChannel = s.applied.currentStartingChannel;
  d.autoStop = s.applied.gUseAutoStop;
  d.autoStopPercent = s.applied.gStopCPUUsage;
  d.knobMode = s.applied.gKnobMode;
  if (device && index > 0) {
    bool has = false, settable = false;
    Device_IsSupportClockSource(device, has, settable);
    // Saved only when the device lets the source be chosen; otherwise the ID stays 0.
    if (has && settable) d.clockSourceID = Device_GetCurrentClockSourceID(device);
  }
  standalone::WriteSettingsFile(standalone::getSettingFilePath(), d);
}

// Enables every item again along with the reset; items disabled by an earlier selection would
// otherwise stay blocked with nobody holding them.
void ResetMidiPopups() {
  State& s = S();
  for (int i = 0; i < 3; ++i) {
    std::fill(s.w.midi[i].enabled.begin(), s.w.midi[i].enabled.end(), true);
    s.w.midi[i].value = s.w.midi[i].Count() ? 1 : 0;
    s.lastSelectedMidiIndex[i] = 1;
  }
}

}  // namespace

SettingWindowModel& SettingWindowControls() { return S().w; }
const AppliedSettings& LastAppliedSettings() { return S().applied; }

// Replaces only the lists. The popups and the clock index list still refer to the former positions
// until setMidiPopup and UpdateClockSourcePopup have run.
void SetMidiChoices(std::vector<MidiChoice> inputs, std::vector<MidiChoice> clock) {
  S().inputs = std::move(inputs);
  S().clock = std::move(clock);
}

// Leaves " -- " selected, so a caller that wants a device must choose it afterwards and call
// outChanged.
void setOutputPopup() {
  PopupModel& p = S().w.output;
  p.Clear();
  p.Add(" -- ");
  for (const OutputDevice& d : gAudioDeviceList) p.Add(d.name);
  p.value = 1;
}

void setLatencyString() {
  State& s = S();
  const Stream* st = SelectedStream();
  const int frames = st ? SliderFrames(*st, s.w.buffer.value) : 0;
  char text[64];
  std::snprintf(text, sizeof text, "(%d)", frames);
  s.w.text[0] = text;
  // Frames over rate in milliseconds: 480 frames at 48000 Hz show as "10.00". Without a selected
  // format both texts show zero.
  std::snprintf(text, sizeof text, "%.2f", st ? frames / st->format.sampleRate * 1000.0 : 0.0);
  s.w.text[1] = text;
}

static void updateFrameSizeControl() {
  State& s = S();
  const Stream* st = SelectedStream();
  s.w.buffer.active = st != nullptr;
  const int min = st ? int(st->range.minimumFrames) : 0, max = st ? int(st->range.maximumFrames) : 0;
  const bool powers = SelectedPowersOfTwo();
  // A server's size is shown as it stands; a device of its own proposes the format's latency.
  UInt32 frames = st ? UInt32(st->range.latency) : 0;
  const int device = SelectedDevice();
  if (st && device >= 0 && (gAudioDeviceList[size_t(device)].framesRule & kAudioDeviceFramesShared)) {
    UInt32 server = 0;
    // A failed query or a size of 0 keeps the format's latency as the proposal.
    if (AudioDeviceGetBufferFrameSize(gAudioDeviceList[size_t(device)].id, &server) == noErr && server) frames = server;
  }
  s.w.buffer.minimum = 0;
  s.w.buffer.maximum = st ? BufferFrameSize_GetSliderMaxValue(min, max, powers) : 0;
  s.w.buffer.value = st ? BufferFrameSize_BufferSizeToSliderValue(min, max, int(frames), powers) : 0;
  setLatencyString();
}

// Rebuilds what depends on the format: the output pairs, then the buffer slider.
void streamChanged() {
  State& s = S();
  s.w.channel.Clear();
  if (const Stream* st = SelectedStream()) {
    char text[64];
    // Only whole pairs are offered: five channels give two items, and item 2 is "Output 3 / Output
    // 4".
    for (UInt32 pair = 0; pair < st->channels / 2; ++pair) {
      std::snprintf(text, sizeof text, "Output %u / Output %u", 2 * pair + 1, 2 * pair + 2);
      s.w.channel.Add(text);
    }
    if (s.w.channel.Count()) s.w.channel.value = 1;
  }
  updateFrameSizeControl();
}

// `device` counts from 1 without the " -- " item, so it is the output popup's value minus 1, and 0
// means none. `format` is an item of the format popup; 0 or a value out of range selects the first
// enabled one.
void outChanged(int device, int format) {
  State& s = S();
  s.w.clock.Clear();
  s.w.clock.active = false;
  if (device > 0 && device <= GetDeviceCount()) {
    const OutputDevice& d = gAudioDeviceList[size_t(device - 1)];
    for (UInt32 id : d.clockSources) {
      CFStringRef name = Device_CopyClockSourceName(d.id, id);
      // A source without a name still gets an empty item, so item k + 1 keeps matching
      // clockSources[k], on which setupPressed relies.
      s.w.clock.Add(Utf8(name));
      if (name) CFRelease(name);
    }
    if (s.w.clock.Count()) s.w.clock.value = 1;
    s.w.clock.active = !d.clockSources.empty() && d.clockSourceSettable;
  }
  s.w.stream.Clear();
  s.gUnsupportedFormatItemIsAppended = false;
  if (device <= 0 || device > GetDeviceCount()) {
    s.w.text[0] = "(0)";
    s.w.text[1] = "0.00";
    s.w.buffer.active = false;
    s.w.channel.Clear();
    return;
  }
  const OutputDevice& d = gAudioDeviceList[size_t(device - 1)];
  // Formats below 44100 Hz or with fewer than two channels are listed but disabled rather than
  // left out, so an item minus 1 remains the format's index.
  for (const Stream& f : d.formats) s.w.stream.Add(f.name, f.format.sampleRate >= 44100 && f.channels >= 2);
  int item = format;
  if (item <= 0 || item > s.w.stream.Count()) {
    // If no format is enabled the value stays 0. SelectedStream then gives null and the slider is
    // switched off.
    item = 0;
    for (int i = 0; i < s.w.stream.Count() && !item; ++i)
      if (s.w.stream.enabled[size_t(i)]) item = i + 1;
  }
  s.w.stream.value = item;
  s.gBufferFrameSizeControlUserTouched = false;
  // Must follow the new stream value, since the channel pairs and the slider range are read from
  // the selected format.
  streamChanged();
}

void bufferSliderReleased() {
  S().gBufferFrameSizeControlUserTouched = true;
  setLatencyString();
}

// Shows a known frame count on the slider and records it as the applied size. If the device
// reports no range for the format, the slider keeps its position but the size is recorded all the
// same.
void SetFrameSizeControlByFrameSizeValue(AudioDeviceID device, const AudioStreamBasicDescription& format, UInt32 frames) {
  State& s = S();
  AudioValueRangeAndLatency range{};
  if (getAudioValueAndLatency(device, format, range) == 0)
    s.w.buffer.value = BufferFrameSize_BufferSizeToSliderValue(int(range.minimumFrames), int(range.maximumFrames),
                                                               int(frames), PowersOfTwo(device));
  s.gBufferFrameSizeControlUserTouched = false;
  setLatencyString();
  s.applied.currentBufferFrameSize = frames;
}

void SetSettingDialogOtherSettings(bool autoStop, int percent, int knobMode) {
  SettingWindowModel& w = S().w;
  w.autoStop = autoStop;
  w.autoStopPercent.value = percent;
  // The modes are added only once, so this may be called again without doubling them. Mode 0 to 2
  // becomes item 1 to 3.
  if (w.knob.Count() == 0)
    for (const char* mode : {"Circular", "Relative Circular", "Linear"}) w.knob.Add(mode);
  w.knob.value = std::clamp(knobMode, 0, 2) + 1;
  char text[16];
  // The clamp keeps the text within its 16 bytes; the value stored above stays as given.
  std::snprintf(text, sizeof text, "%d%%", std::clamp(percent, 0, 999));
  w.text[2] = text;
}

// Fills the three input popups alike. midiPopupChanged depends on that, because it uses an item
// number of one popup in the other two.
void setMidiPopup() {
  State& s = S();
  for (int i = 0; i < 3; ++i) {
    s.w.midi[i].Clear();
    s.w.midi[i].Add(" -- ");
    for (const MidiChoice& c : s.inputs) s.w.midi[i].Add(c.display);
    s.w.midi[i].value = 1;
    s.lastSelectedMidiIndex[i] = 1;
  }
}

// Keeps a source from being chosen in two inputs by disabling it in the other popups. If slot 0
// goes from item 3 to item 4, slots 1 and 2 get item 3 back and lose item 4. The " -- " item is
// left enabled, as several inputs may be empty.
void midiPopupChanged(int slot, int item) {
  State& s = S();
  if (slot < 0 || slot > 2 || item < 1 || item > s.w.midi[slot].Count()) return;
  for (int o = 0; o < 3; ++o) {
    if (o == slot) continue;
    PopupModel& p = s.w.midi[o];
    const int former = s.lastSelectedMidiIndex[slot];
    // The former item is enabled before the new one is disabled, so choosing the same item again
    // leaves it disabled in the others.
    if (former > 1 && former <= p.Count()) p.enabled[size_t(former - 1)] = true;
    if (item > 1) p.enabled[size_t(item - 1)] = false;
  }
  s.lastSelectedMidiIndex[slot] = item;
  s.w.midi[slot].value = item;
}

// Offers as clock only sources that one of the three inputs has chosen, so it must run after the
// inputs change. `select` is the endpoint to keep; if it is 0 or no longer offered, " -- " is
// selected.
void UpdateClockSourcePopup(MIDIEndpointRef select) {
  State& s = S();
  std::vector<int> positions;
  for (int i = 0; i < 3; ++i) {
    const int item = s.w.midi[i].value;
    if (item <= 1 || size_t(item - 2) >= s.inputs.size()) continue;
    const MIDIEndpointRef e = s.inputs[size_t(item - 2)].endpoint;
    for (size_t c = 0; c < s.clock.size(); ++c)
      if (s.clock[c].endpoint == e) positions.push_back(int(c));
  }
  // Collected in the order of the inputs, shown in the order of the clock list: positions 4 and 1
  // become 1 and 4, so item 2 is clock[1] and item 3 is clock[4].
  std::sort(positions.begin(), positions.end());
  PopupModel& p = s.w.midi[3];
  p.Clear();
  p.Add(" -- ");
  for (int pos : positions) p.Add(s.clock[size_t(pos)].display);
  s.gMIDIClockSourceIndexList = positions;
  p.value = 1;
  for (size_t k = 0; select && k < positions.size(); ++k)
    if (s.clock[size_t(positions[k])].endpoint == select) {
      p.value = int(k) + 2;
      break;
    }
}

// Goes from the popup item through the index list to the clock list, and gives 0 for " -- " or for
// a position outside either list.
MIDIEndpointRef SelectedClockEndpoint() {
  State& s = S();
  const int item = s.w.midi[3].value;
  if (item <= 1 || size_t(item - 2) >= s.gMIDIClockSourceIndexList.size()) return 0;
  const size_t pos = size_t(s.gMIDIClockSourceIndexList[size_t(item - 2)]);
  return pos < s.clock.size() ? s.clock[pos].endpoint : 0;
}

// Applies the controls in a fixed order: MIDI sources, audio device, then the other settings and
// the file. Returns true when all of it was applied, the graph's own result when the user
// cancelled, and false after a failure, when the former sources and device are put back.
bool setupPressed(bool save) {
  State& s = S();
  isSetupPressed = true;
  const State::Audio before = s.audio;
  const bool wasPlaying = isPlaying();
  // Copies, because AttachMidi overwrites the applied choices before the audio device is tried.
  const MidiChoice formerInputs[3] = {s.applied.inputs[0], s.applied.inputs[1], s.applied.inputs[2]};
  const MidiChoice formerClock = s.applied.clock;
  try {
    const int device = SelectedDevice();
    const int position = s.w.buffer.value;
    // Pair item 1 starts at channel 0 and item 2 at channel 2; an empty popup has value 0 and is
    // held at 0 instead of going negative.
    const UInt32 firstChannel = UInt32(std::max(0, 2 * s.w.channel.value - 2));
    // The index in the device's clockSources, or -1 when the popup is inactive and the clock must
    // be left alone.
    const int clockPosition = s.w.clock.active ? s.w.clock.value - 1 : -1;
    if (s.gUnsupportedFormatItemIsAppended) {
      s.w.stream.items.pop_back();
      s.w.stream.enabled.pop_back();
      // If the extra item was the selected one, the selection becomes empty, and the device is
      // then set to none below.
      if (s.w.stream.value > s.w.stream.Count()) s.w.stream.value = 0;
      s.gUnsupportedFormatItemIsAppended = false;
    }
    const MidiChoice* inputs[3] = {};
    for (int i = 0; i < 3; ++i) {
      const int item = s.w.midi[i].value;
      if (item > 1 && size_t(item - 2) < s.inputs.size()) inputs[i] = &s.inputs[size_t(item - 2)];
    }
    const MidiChoice* clock = nullptr;
    const int clockItem = s.w.midi[3].value;
    if (clockItem > 1 && size_t(clockItem - 2) < s.gMIDIClockSourceIndexList.size())
      clock = &s.clock[size_t(s.gMIDIClockSourceIndexList[size_t(clockItem - 2)])];
    AttachMidi(inputs, clock);
    // The graph is stopped before the device or format under it is changed; startGraph runs again
    // only after the new device was accepted.
    stopGraph();
    const Stream* st = SelectedStream();
    if (device < 0 || !st) {
      graphSetOutputDeviceToNone();
      // Forgetting the device means that a later failure has none to go back to. Choosing no
      // device counts as success, so the other settings are still applied and saved.
      s.audio = {};
      SetPlayMenu(false);
    } else {
      const OutputDevice& d = gAudioDeviceList[size_t(device)];
      const UInt32 frames = UInt32(SliderFrames(*st, position));
      s.applied.currentBufferFrameSize = frames;
      s.applied.currentStartingChannel = firstChannel;
      const bool setClock = clockPosition >= 0;
      UInt32 clockID = 0;
      if (setClock) {
        TMW_THROW_IF_NOT(size_t(clockPosition) < d.clockSources.size());
        clockID = d.clockSources[size_t(clockPosition)];
      }
      bool cancelled = false;
      const bool ok = graphSetOutputDeviceAndStream(d.id, d.anyRate, st->format, frames, firstChannel, setClock, clockID,
                                                    !s.gBufferFrameSizeControlUserTouched, cancelled);
      // Leaves before the record of the device, auto stop, knob mode and file are touched. The
      // MIDI sources attached above stay attached.
      if (cancelled) return ok;
      // Keeps the size the device reports after the change, which may differ from the one asked
      // for; the handler compares against it.
      s.audio = {d.id, d.anyRate, st->format, getCurrentBufferFrameSize(), firstChannel, setClock, clockID};
      startGraph();
      SetPlayMenu(true);
    }
    s.applied.gUseAutoStop = s.w.autoStop;
    s.applied.gStopCPUUsage = s.w.autoStopPercent.value;
    // Popup item 1 to 3 back to mode 0 to 2; an empty popup also gives 0.
    s.applied.gKnobMode = std::max(0, s.w.knob.value - 1);
    CalcCPULoad_SetAutoStop(s.applied.gUseAutoStop, s.applied.gStopCPUUsage);
    PatinaHostMIDIManager_SetKnobMode(s.applied.gKnobMode);
    // Written last, so a selection that failed on the way does not reach the file.
    if (save) WriteSettings();
    return true;
  } catch (...) {
    // Said, and the former state comes back rather than silence.
    CFStringRef key = Key("Cannot set settings to audio device.");
    try {
      ShowErrorAlert(key, "");
    } catch (...) {
    }
    CFRelease(key);
    try {
      const MidiChoice* inputs[3] = {};
      // An endpoint of 0 marks a slot that was empty before and must be passed as null.
      for (int i = 0; i < 3; ++i) inputs[i] = formerInputs[i].endpoint ? &formerInputs[i] : nullptr;
      AttachMidi(inputs, formerClock.endpoint ? &formerClock : nullptr);
      s.audio = before;
      if (before.device) {
        bool cancelled = false;
        // The device is set again only if it or its buffer size differs from before, so a failure
        // that came earlier does not disturb it.
        if (getCurrentAudioDeviceID() != before.device || getCurrentBufferFrameSize() != before.frames)
          graphSetOutputDeviceAndStream(before.device, before.anyRate, before.format, before.frames, before.channel,
                                        before.setClock, before.clockID, true, cancelled);
        // Starts only what was running when the button was pressed.
        if (wasPlaying && !cancelled) startGraph();
      }
      SetPlayMenu(isPlaying());
    } catch (...) {
      // If going back fails too, the menu shows a stopped state, and the error alert above remains
      // the only message.
      SetPlayMenu(false);
    }
    return false;
  }
}

// Reads the file into the controls without touching the graph or the MIDI manager. Returns true if
// something saved could not be found again: the device, its format or a MIDI source. The device
// and MIDI lists must be filled before.
bool loadSettings(bool showFormatAlert) {
  State& s = S();
  SaveData d;
  std::vector<std::string> notes;
  // What fell back to its default was told once, at start-up, with where the file was kept.
  standalone::ReadSettingsFile(standalone::getSettingFilePath(), d, notes);
  bool missing = false;
  AudioDeviceID id = 0;
  // An item of the output popup, so the device's own index is item - 2. 0 means that it was not
  // found.
  const int item = d.deviceName.empty() ? 0 : getAudioDeviceIndexByName(d.deviceName, id);
  if (item == 0) {
    // An empty name means no device was saved, which is not a loss to report.
    missing = !d.deviceName.empty();
    s.w.output.value = 1;
    outChanged(0, 0);
    s.applied.canPlay = canPlay = false;
  } else {
    s.w.output.value = item;
    const AudioStreamBasicDescription saved{d.format.sampleRate,      d.format.formatID,      d.format.formatFlags,
                                            d.format.bytesPerPacket,  d.format.framesPerPacket, d.format.bytesPerFrame,
                                            d.format.channelsPerFrame, d.format.bitsPerChannel, d.format.reserved};
    const int format = getAudioStreamIndexByAudioStreamBasicDescription(id, saved);
    outChanged(item - 1, format);
    // No listed format equals the saved one; outChanged has already selected the first enabled
    // format in its place.
    if (format == 0) {
      missing = true;
      if (showFormatAlert) Note("Device format changed");
    }
    // Must come after outChanged, which sets the slider to the format's own proposal.
    if (const Stream* st = SelectedStream()) SetFrameSizeControlByFrameSizeValue(id, st->format, d.bufferFrameSize);
    // A first channel of 4 gives item 3, "Output 5 / Output 6". If the format has fewer pairs, the
    // first one stays selected.
    const int pair = int(d.firstOutputChannel / 2) + 1;
    if (pair <= s.w.channel.Count()) s.w.channel.value = pair;
  }
  // Clears the blocks between the popups, so the saved inputs are set from a clean start.
  ResetMidiPopups();
  for (int i = 0; i < 3; ++i) {
    if (d.inputs[i].endpointName.empty()) continue;
    const int found = Lookup(s.inputs, d.inputs[i]);
    if (found > 1) midiPopupChanged(i, found);
    else missing = true;
  }
  MIDIEndpointRef clock = 0;
  if (!d.clock.endpointName.empty()) {
    const int found = Lookup(s.clock, d.clock);
    if (found > 1) clock = s.clock[size_t(found - 2)].endpoint;
    else missing = true;
  }
  // Has to wait for the input popups, because only their sources are offered as clock.
  UpdateClockSourcePopup(clock);
  SetSettingDialogOtherSettings(d.autoStop, d.autoStopPercent, d.knobMode);
  if (item > 0) {
    const OutputDevice& dev = gAudioDeviceList[size_t(item - 2)];
    if (!dev.clockSources.empty()) {
      auto it = std::find(dev.clockSources.begin(), dev.clockSources.end(), d.clockSourceID);
      // An ID the device does not list selects its first clock source.
      s.w.clock.value = it == dev.clockSources.end() ? 1 : int(it - dev.clockSources.begin()) + 1;
    }
  }
  return missing;
}

// Puts the controls back to the saved settings. If reading them fails, the window falls back to no
// device, no MIDI sources and the default values.
void recoverAfterCancel() {
  try {
    loadSettings(false);
  } catch (...) {
    State& s = S();
    s.w.output.value = 1;
    outChanged(0, 0);
    s.applied.canPlay = canPlay = false;
    setLatencyString();
    ResetMidiPopups();
    UpdateClockSourcePopup(0);
    SetSettingDialogOtherSettings(false, standalone::kDefaultAutoStopPercent, standalone::kDefaultKnobMode);
  }
}

void HardwareDevicesChanged() {
  State& s = S();
  getAllDevices();
  setOutputPopup();
  s.w.stream.Clear();
  const AudioDeviceID current = getCurrentAudioDeviceID();
  // The device in use has left the list, so having no device is applied and saved at once. The
  // MIDI inputs stay, as they do not depend on it.
  if (current && getAudioIndexByAudioDeviceID(current) == 0) {
    s.w.output.value = 1;
    outChanged(0, 0);
    setupPressed(true);
  } else {
    try {
      // The popups were just rebuilt and lost their selection, so it is taken from the file again;
      // the running device is not changed.
      loadSettings(false);
    } catch (...) {
    }
  }
  DemandIdleTask(patina::kIdleTaskDeviceChangedAlert);
}

// Swaps the MIDI lists while the window is in use. Selections are remembered by endpoint, since a
// position may mean another source in the new list.
void ReplaceMidiChoicesKeepingSelection(std::vector<MidiChoice> inputs, std::vector<MidiChoice> clock) {
  State& s = S();
  MIDIEndpointRef chosen[3] = {};
  for (int i = 0; i < 3; ++i) {
    const int item = s.w.midi[i].value;
    if (item > 1 && size_t(item - 2) < s.inputs.size()) chosen[i] = s.inputs[size_t(item - 2)].endpoint;
  }
  // Must be read before the lists are replaced, because it goes through the old index list into
  // the old clock list.
  const MIDIEndpointRef clockEndpoint = SelectedClockEndpoint();
  SetMidiChoices(std::move(inputs), std::move(clock));
  setMidiPopup();
  // An input whose source went away shows " -- "; the others stay chosen, each in one popup only.
  for (int i = 0; i < 3; ++i)
    for (size_t k = 0; chosen[i] && k < s.inputs.size(); ++k)
      if (s.inputs[k].endpoint == chosen[i]) midiPopupChanged(i, int(k) + 2);
  // Runs after the inputs are chosen again; a clock source whose input went away falls back to "
  // -- ".
  UpdateClockSourcePopup(clockEndpoint);
}

// Shows the clock source the device uses now, or the first item if its ID is not listed. Does
// nothing without a listed current device.
void SelectCurrentClockSource() {
  const AudioDeviceID device = getCurrentAudioDeviceID();
  const int index = getAudioIndexByAudioDeviceID(device);
  if (!device || index == 0) return;
  const OutputDevice& d = gAudioDeviceList[size_t(index - 1)];
  const UInt32 current = Device_GetCurrentClockSourceID(device);
  auto it = std::find(d.clockSources.begin(), d.clockSources.end(), current);
  S().w.clock.value = it == d.clockSources.end() ? 1 : int(it - d.clockSources.begin()) + 1;
}

// Brings the format and buffer controls in line with what the current device reports, whatever was
// selected in the window.
void RefreshFormatAndBufferControls() {
  State& s = S();
  const AudioDeviceID device = getCurrentAudioDeviceID();
  const int index = getAudioIndexByAudioDeviceID(device);
  if (!device || index == 0) return;
  AudioStreamBasicDescription format{};
  GetStreamPhysicalFormat(GetFirstStreamID(device, false), format);
  const OutputDevice& d = gAudioDeviceList[size_t(index - 1)];
  // A device that takes any rate may report none in its format; the nominal rate stands in, so
  // that the format can be looked up.
  if (d.anyRate && format.sampleRate == 0) format.sampleRate = GetDeviceCurrentNominalSampleRate(device);
  const int item = getAudioStreamIndexByAudioStreamBasicDescription(device, format);
  if (item > 0) {
    s.w.stream.value = item;
  } else {
    // Added once at most and as a disabled last item, so the items before it still match the
    // device's formats and setupPressed can remove it from the end.
    if (!s.gUnsupportedFormatItemIsAppended) s.w.stream.Add(LocalizedString("Unsupported format"), false);
    s.gUnsupportedFormatItemIsAppended = true;
    s.w.stream.value = s.w.stream.Count();
  }
  AudioValueRangeAndLatency range{};
  const bool listed = getAudioValueAndLatency(device, format, range) == 0;
  const int min = listed ? int(range.minimumFrames) : 0, max = listed ? int(range.maximumFrames) : 0;
  const bool powers = PowersOfTwo(device);
  // Without a range for the format there is nothing to slide over, so the maximum and the position
  // are both 0.
  s.w.buffer.maximum = listed ? BufferFrameSize_GetSliderMaxValue(min, max, powers) : 0;
  s.w.buffer.value = listed ? BufferFrameSize_BufferSizeToSliderValue(min, max, int(getCurrentBufferFrameSize()), powers) : 0;
  setLatencyString();
}
