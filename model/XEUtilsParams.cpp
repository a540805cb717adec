// XEUtils: tempo, switches, knob assignments, global-array names, note names, menus and MIDI ports.
#include "model/XEUtils.h"

#include <algorithm>

#include "framework/LumMenu.h"
#include "model/HighLevelParamSection.h"
#include "model/Section.h"
#include "model/Sound.h"
#include "model/StringConverter.h"
#include "remote/IRemoteSynth.h"

using namespace Q52230;

namespace {

// This limit and the next are the last valid index, not a count.
constexpr int kArpPatternLast = 1032;
constexpr int kHiLevelPresetLast = 763;
constexpr int kHiLevelOtherKnobPid = 0x98000000;

// Writes `out` even when no section is found, so a caller's pointer is never left stale.
ISection* PlaySection(IRemoteSynth* synth, int mode, ISection** out) {
  ISection* section = synth ? synth->GetFakeEditBuffer(mode) : nullptr;
  if (out) *out = section;
  return section;
}

// The edit section of a mode and its knob and switch parameter bases.
struct AssignSection {
  ISection* section = nullptr;
  int knobBase = 0;
  int switchBase = 0;
};

// Takes the play mode and returns the section of the matching edit mode; multi uses its own. The
// knob base lies six ids above the switch base in each case. A null section tells callers that the
// mode has no assignments or that there is no synth.
AssignSection EditSection(IRemoteSynth* synth, int mode) {
  if (!synth) return {};
  switch (mode) {
    case eModeProgPlay: return {synth->GetEditBuffer(eModeProgEdit), 12, 6};
    case eModeMulti: return {synth->GetEditBuffer(eModeMulti), 9, 3};
    case eModeCombiPlay: return {synth->GetEditBuffer(eModeCombiEdit), 268, 262};
    default: return {};
  }
}

// The byte a stored sound holds at the offset of parameter `pid` of `section`; -1 when unreadable.
int StoredByte(IRemoteSynth* synth, int mode, int bank, int prog, ISection* section, int pid, PARAMDESC* desc) {
  // The section serves only to find the parameter's offset; the byte itself comes from the stored
  // sound, so unsaved edits do not show. The section test must stay first: with a null synth
  // EditSection returns a null section, and that keeps the next line from using the synth.
  if (!section || bank == 255 || prog == 255 || !section->GetParamDesc(pid, desc)) return -1;
  IBankList* list = synth->GetAllSounds(mode);
  // The cast makes a negative index huge, so one comparison rejects both ends.
  IBank* b = list && static_cast<unsigned>(bank) < list->GetCount() ? list->GetAt(bank) : nullptr;
  ISound* sound = b && static_cast<unsigned>(prog) < b->GetCount() ? b->GetAt(prog) : nullptr;
  unsigned char byte = 0;
  if (!sound || sound->RawGet(&byte, desc->offset, 1) != 1) return -1;
  return byte;
}

// Shared lookup for the global arrays; a missing section, list or entry gives an empty name, and
// the index is checked against the list's real size.
std::string ListName(IGlobalArraySection* section, int index) {
  IBank* names = section ? section->GetNames() : nullptr;
  if (!names || index < 0 || static_cast<unsigned>(index) >= names->GetCount()) return "";
  ISound* entry = names->GetAt(static_cast<unsigned>(index));
  return entry ? entry->GetName() : "";
}

std::string PortName(const std::vector<MIDIDevKey>* keys, int i) {
  return keys && i >= 0 && static_cast<size_t>(i) < keys->size() ? (*keys)[i].name : "";
}

std::vector<std::string> MakeNoteNames() {
  static const char* const kPitch[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::vector<std::string> names;
  // Octaves start at -1: note 0 is "C-1", 60 is "C4" and 127 is "G9".
  for (int n = 0; n < 128; ++n) names.push_back(kPitch[n % 12] + std::to_string(n / 12 - 1));
  return names;
}

}  // namespace

// The id depends on the sound mode alone and is returned even when the play section is null, so
// callers must check both, as GetTempo and SetTempo do.
int XEUtils::GetTempoParamId(IRemoteSynth* synth, ISection** section) {
  if (section) *section = nullptr;
  if (!synth) return -1;
  int mode = synth->GetSoundMode();
  PlaySection(synth, mode, section);
  switch (mode) {
    case eModeCombiPlay:
    case eModeCombiEdit: return 0x800;
    case eModeProgPlay:
    case eModeProgEdit: return 0x600;
    case eModeMulti: return 0x3B01;
    default: return -1;
  }
}

// The result is in hundredths, so 12000 means 120 beats per minute; -1 means no tempo can be read.
// The int argument is ignored.
int XEUtils::GetTempo(IRemoteSynth* synth, int&) {
  ISection* section = nullptr;
  int pid = GetTempoParamId(synth, &section);
  return pid < 0 || !section ? -1 : section->GetParamI(pid);
}

void XEUtils::SetTempo(IRemoteSynth* synth, int tempo) {
  ISection* section = nullptr;
  int pid = GetTempoParamId(synth, &section);
  // Values outside the range are pulled to its ends, not refused: 3000 is stored as 4000.
  if (pid >= 0 && section) section->PutParamI(pid, std::clamp(tempo, kTempo_Min, kTempo_Max));
}

bool XEUtils::IsClockExternal(IRemoteSynth* synth) {
  if (!synth) return false;
  int clock = synth->GetExtCtlState().midiClock;
  return clock == MIDIClockExtMIDI || clock == MIDIClockExtUSB;
}

// Unlike GetTempoParamId, this returns -1 when the play section is missing. In the edit modes
// `section` may be set although the id is -1, so test the id.
int XEUtils::GetArpeggiatorSWId(IRemoteSynth* synth, ISection** section) {
  if (section) *section = nullptr;
  if (!synth) return -1;
  int mode = synth->GetSoundMode();
  if (!PlaySection(synth, mode, section)) return -1;
  return mode == eModeProgPlay ? 0x601 : mode == eModeMulti ? 0x701 : mode == eModeCombiPlay ? 0x801 : -1;
}

int XEUtils::GetDrumTrackSWId(IRemoteSynth* synth, ISection** section) {
  if (section) *section = nullptr;
  if (!synth) return -1;
  int mode = synth->GetSoundMode();
  if (!PlaySection(synth, mode, section)) return -1;
  return mode == eModeProgPlay || mode == eModeCombiPlay ? 0xB0A : mode == eModeMulti ? 0xA0A : -1;
}

// Reads two neighbouring parameters, ten and nine ids below the switch of GetDrumTrackSWId, and
// reports enabled when either is nonzero.
bool XEUtils::GetDrumTrackEnable(IRemoteSynth* synth, ISection** section) {
  if (section) *section = nullptr;
  if (!synth) return false;
  int mode = synth->GetSoundMode();
  ISection* play = PlaySection(synth, mode, section);
  int first = mode == eModeMulti ? 2560 : mode == eModeProgPlay || mode == eModeCombiPlay ? 2816 : -1;
  // Modes without these parameters count as enabled, and this is decided before the section is
  // looked at.
  if (first < 0) return true;
  return play && (play->GetParamI(first) != 0 || play->GetParamI(first + 1) != 0);
}

// Reads the live edit section, so unsaved changes show; GetKnobAssign reads the same parameter
// from a stored sound. Knobs count from 0: knob 1 of a program is id 13.
int XEUtils::GetCurKnobAssign(IRemoteSynth* synth, int mode, int knob) {
  AssignSection edit = EditSection(synth, mode);
  return edit.section ? edit.section->GetParamI(edit.knobBase + knob) : -1;
}

int XEUtils::GetKnobAssign(IRemoteSynth* synth, int mode, unsigned char bank, unsigned char prog, int knob) {
  AssignSection edit = EditSection(synth, mode);
  PARAMDESC desc;
  return StoredByte(synth, mode, bank, prog, edit.section, edit.knobBase + knob, &desc);
}

std::string XEUtils::GetSWAssign(IRemoteSynth* synth, eMode mode, eBankID bank, unsigned char prog, int sw) {
  AssignSection edit = EditSection(synth, mode);
  PARAMDESC desc;
  int byte = StoredByte(synth, mode, bank, prog, edit.section, edit.switchBase + sw, &desc);
  // The byte is tested first because the description may not have been filled in when StoredByte
  // fails.
  if (byte < 0 || !desc.converter) return "-----";
  return desc.converter->Format(byte);
}

// Reads four ids spaced 0x10 apart, 0x98000010 to 0x98000040. Null outputs are skipped, and
// without a macro section none is written, so callers should set defaults beforehand.
void XEUtils::GetHiLevelOtherKnobValue(IRemoteSynth* synth, int* a, int* b, int* c, int* d) {
  ISection* macro = synth ? synth->GetHighLevelParams() : nullptr;
  if (!macro) return;
  int* out[] = {a, b, c, d};
  for (int k = 0; k < 4; ++k)
    if (out[k]) *out[k] = macro->GetParamI(kHiLevelOtherKnobPid + 0x10 * (k + 1));
}

// Returns the values of the four parameters that follow `pid`, at pid + 1 to pid + 4, with the
// same handling of null outputs and a missing section.
void XEUtils::GetHiLevelOtherKnobPid(IRemoteSynth* synth, int pid, int* a, int* b, int* c, int* d) {
  ISection* macro = synth ? synth->GetHighLevelParams() : nullptr;
  if (!macro) return;
  int* out[] = {a, b, c, d};
  for (int k = 0; k < 4; ++k)
    if (out[k]) *out[k] = macro->GetParamI(pid + k + 1);
}

std::string XEUtils::GetDrumKitName(IRemoteSynth* synth, int index) {
  return synth ? ListName(synth->GetDrumKits(), index) : "";
}

// Only the upper limit is tested here; ListName rejects negative indexes and those past the list's
// end.
std::string XEUtils::GetArpeggioPatternName(IRemoteSynth* synth, int index) {
  return synth && index <= kArpPatternLast ? ListName(synth->GetArpPatterns(), index) : "";
}

std::string XEUtils::GetHiLevelPresetName(IRemoteSynth* synth, int index) {
  return synth && index <= kHiLevelPresetLast ? ListName(synth->GetHighLevelStorage(), index) : "";
}

// Here 0 means off and presets count from 1: n = 1 names preset 0, and n = 764 names the last one,
// 763.
std::string XEUtils::GetHiLevelPresetName2(IRemoteSynth* synth, int n) {
  if (n == 0) return "Off";
  return n >= 1 && n <= kHiLevelPresetLast + 1 ? GetHiLevelPresetName(synth, n - 1) : "";
}

// The macro section is only tested for presence; the name comes from a static function that gets
// the index unchecked.
std::string XEUtils::GetHiLevelPidName(IRemoteSynth* synth, int index) {
  if (!synth || !synth->GetHighLevelParams()) return "";
  return CHighLevelParamSectionImpl::AsignIndex2Name(static_cast<eHighLevelParam_AsignList>(index));
}

const std::vector<std::string>& XEUtils::GetKeyNoteString() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid; C++ makes this initialization thread-safe.
  static const std::vector<std::string> kStrNote = MakeNoteNames();
  return kStrNote;
}

std::string XEUtils::GetKeyNoteString(int n) { return n >= 0 && n < 128 ? GetKeyNoteString()[n] : ""; }

// The match is exact and case-sensitive, with sharps only: "C#4" gives 61, while "c#4" and "Db4"
// give -1.
int XEUtils::SearchKeyNoteNo(const char* text) {
  if (!text) return -1;
  const std::vector<std::string>& notes = GetKeyNoteString();
  for (int n = 0; n < 128; ++n)
    if (notes[n] == text) return n;
  return -1;
}

int XEUtils::GetMIDIInEntrySize(IRemoteSynth* synth) {
  std::vector<MIDIDevKey>* keys = synth ? synth->GetMIDIInKeyDevArray() : nullptr;
  return keys ? static_cast<int>(keys->size()) : 0;
}

int XEUtils::GetMIDIOutEntrySize(IRemoteSynth* synth) {
  std::vector<MIDIDevKey>* keys = synth ? synth->GetMIDIOutKeyDevArray() : nullptr;
  return keys ? static_cast<int>(keys->size()) : 0;
}

std::string XEUtils::GetMIDIInName(IRemoteSynth* synth, int i) {
  return synth ? PortName(synth->GetMIDIInKeyDevArray(), i) : "";
}

std::string XEUtils::GetMIDIOutName(IRemoteSynth* synth, int i) {
  return synth ? PortName(synth->GetMIDIOutKeyDevArray(), i) : "";
}

// Without a menu the result is 0, the same as a dismissed menu, so a command with id 0 could not
// be told apart.
int XEUtils::TrackPopupMenu(CLumPopupMenu* menu, int x, int y, CLumWindow* window) {
  return menu ? menu->TrackPopupById(x, y, window, 0) : 0;
}

std::string XEUtils::GetMIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key) {
  return MIDIPortName(keys, key);
}
