/*
 * Holds the plug-in's setup record, loads and saves it through CLumPreferences, and builds a bank
 * filter from its switches. The PrepareParamDesc hook makes rows read-only according to other
 * switches, and OnParamChanged passes two settings to the synth and tells the sinks. Loading and
 * saving walk the rows with the template's PrepareParamDesc instead, so rows locked at the moment
 * are persisted like the rest. Init must run first, as it binds the record and the table.
 */
#include "model/SetupSection.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/AudioEffect.h"
#include "framework/CLumPreferences.h"
#include "framework/Trace.h"
#include "model/InitChunks.h"
#include "model/Tables.h"
#include "remote/IRemoteSynth.h"

namespace Q52230 {

namespace {

constexpr size_t kPortNameSize = 32;

// Value kinds persistence reads and writes as integers.
bool IsIntegerKind(PTYPE kind) { return kind >= PTYPE_NUMBER && kind <= PTYPE_NUMBER3; }

// Ids from 0x80000000 up are negative as int. Compared as unsigned they follow their hexadecimal
// order, so 0x80008800 lies above 0x7300.
bool InRange(int pid, int first, int last) {
  const auto v = static_cast<uint32_t>(pid);
  return v >= static_cast<uint32_t>(first) && v <= static_cast<uint32_t>(last);
}

// Drops trailing spaces and, for the port names, trailing zero bytes.
std::string Trimmed(std::string text) {
  // The length 2 makes the zero byte part of the set. "AB  " is cut from index 2; if nothing else
  // remains, npos + 1 wraps to 0 and the whole text is erased.
  text.erase(text.find_last_not_of(std::string(" \0", 2)) + 1);
  return text;
}

}  // namespace

bool CSetupSectionImpl::Init(IHostProxy* h, CHUNK_SETUP* record, AudioEffect* plugIn) {
  effect = plugIn;
  // eModeNoSend keeps these rows from being sent to the instrument, and INITCHUNK_SETUP supplies
  // their reset values.
  return CSectionImplBaseT::Init(h, TABLEDESC_SETUP, eModeNoSend, 0, record, SIZE_SETUP, &INITCHUNK_SETUP);
}

std::string CSetupSectionImpl::GetText(int pid) const {
  return Trimmed(std::string(GetParamS(pid).c_str()));
}

// Only null or empty text for a port name is handled here, by filling the field with spaces; the
// returned text is then empty. Everything else goes to the template.
std::string CSetupSectionImpl::PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) {
  const bool portName = pid == SETUP_MIDIINNAME || pid == SETUP_MIDIOUTNAME;
  PARAMDESC d;
  if (!portName || (text && *text) || !GetParamDesc(pid, &d) || !d.data) {
    return CSectionImplBaseT::PutParamSEx(pid, text, flags, source);
  }
  std::memset(static_cast<uint8_t*>(d.data) + d.offset, ' ', kPortNameSize);  // as the initial record has it
  if (flags & PUTFLAG_NOTIFY) OnParamChanged(pid, source);
  return std::string();
}

bool CSetupSectionImpl::PersistLoad() {
  CLumPreferences preferences;
  if (!preferences.Open(kPreferencesId)) return false;
  for (unsigned i = 0; i < GetParamCount(); ++i) {
    PARAMDESC row;
    // Rows with id -1 or 0 are not persisted. PersistSave skips the same ones.
    if (!CSectionImplBaseT::PrepareParamDesc(i, &row) || row.pid == -1 || row.pid == 0) continue;
    if (row.ptype == PTYPE_TEXT) {
      const PARAMDESC* initial = table->GetAt(i);
      const std::string fallback = sectiondetail::TextAccessor(row)
                                       ? std::string(sectiondetail::TextAccessor(row)->Get(&INITCHUNK_SETUP,
                                                                                           initial->offset).c_str())
                                       : std::string();
      // The longest text plus its terminating zero: 256 + 1 or 32 + 1.
      const int room = row.atype == ATYPE_STRV256 ? 257 : 33;
      std::vector<char> text(room);
      int read = preferences.ReadString(row.caption, text.data(), room, fallback.c_str());
      if (read == CLumPreferences::kReadTooLong) {
        // A longer stored text (a long port name) is read whole; the field keeps what fits and the
        // stored value stays as the user left it.
        text.assign(preferences.GetStringSize(row.caption) + 1, 0);
        read = preferences.ReadString(row.caption, text.data(), int(text.size()), fallback.c_str());
        TRACE("Setup: %s is longer than its field; cut to %d bytes\n", row.caption, room - 1);
      }
      // The override lets read-only rows load too. Without PUTFLAG_NOTIFY the rows are stored
      // silently, and the sinks get one reinitialisation after the loop.
      PutParamSEx(row.pid, text.data(), PUTFLAG_OVERRIDE, eChgEdit);
    } else if (IsIntegerKind(row.ptype)) {
      // The fallback is the initial record's value, not the one the record holds now.
      const int initial = sectiondetail::IntAccessor(row)
                              ? sectiondetail::IntAccessor(row)->Get(&INITCHUNK_SETUP, row.offset)
                              : row.defaultValue;
      sectiondetail::IntAccessor(row)->Put(data, row.offset, preferences.ReadInteger(row.caption, initial));
    }
  }
  FireOnSectionReinitialized();
  return true;
}

bool CSetupSectionImpl::SaveRow(CLumPreferences& preferences, const PARAMDESC& row) {
  if (row.ptype == PTYPE_TEXT) {
    preferences.WriteString(row.caption, GetText(row.pid).c_str());
    return true;
  }
  if (IsIntegerKind(row.ptype) && sectiondetail::IntAccessor(row)) {
    preferences.WriteInteger(row.caption, sectiondetail::IntAccessor(row)->Get(data, row.offset));
    return true;
  }
  return false;
}

bool CSetupSectionImpl::PersistSave() {
  CLumPreferences preferences;
  if (!preferences.Open(kPreferencesId)) return false;
  for (unsigned i = 0; i < GetParamCount(); ++i) {
    PARAMDESC row;
    if (CSectionImplBaseT::PrepareParamDesc(i, &row) && row.pid != -1 && row.pid != 0) SaveRow(preferences, row);
  }
  // Here the result includes the flush, unlike the single-row version below.
  return preferences.Synchronize() != 0;
}

bool CSetupSectionImpl::PersistSave(int pid) {
  const int index = GetIndexByParamID(pid);
  PARAMDESC row;
  if (index < 0 || pid == 0 || !CSectionImplBaseT::PrepareParamDesc(unsigned(index), &row)) return false;
  CLumPreferences preferences;
  if (!preferences.Open(kPreferencesId)) return false;
  // Tells whether the row was of a kind that can be saved, not whether it has reached the disk,
  // since the flush comes later.
  const bool saved = SaveRow(preferences, row);
  // On the plug-in's thread during a connection: the disk's write and flush wait on a thread of their own.
  preferences.SynchronizeLater();
  return saved;
}

bool CSetupSectionImpl::BuildFilter(FXBFILTERINFO* filter) const {
  const auto* r = static_cast<const uint8_t*>(data);
  const bool all = IsOn(SETUP_ALLSW);
  // The bank bits are taken over whatever the group switches say. With r[6] = 0x05, b[0] is 0x05,
  // or 0x85 when SETUP_ALLSW is on.
  const uint8_t combiBanks = r[6] & 0x0F, progBanks = r[2] & 0x3F;
  // SETUP_ALLSW stands in for every single switch asked for through this helper.
  auto on = [&](int pid, uint8_t value) -> uint8_t { return all || IsOn(pid) ? value : 0; };
  *filter = {};
  filter->b[0] = uint8_t((all ? 0x80 : 0) | combiBanks);
  filter->b[1] = all ? 0x80 : 0;
  filter->b[2] = on(SETUP_COMBISW, 0x80);
  filter->b[3] = 0xFF;
  filter->b[4] = on(SETUP_MULTISW, 0x80);
  filter->b[5] = uint8_t((all ? 0x80 : 0) | progBanks);
  filter->b[6] = all ? 0x80 : 0;
  filter->b[7] = on(SETUP_PROGSW, 0x80);
  filter->b[8] = on(SETUP_DRUMKITSW, 48);
  filter->b[9] = on(SETUP_ARPPATSW, 0xFF);
  return true;
}

bool CSetupSectionImpl::PlugInMIDIOutFixed() const {
  // The cast gives null for a missing plug-in or one without IPlugInHostKind, and the setting then
  // stays editable.
  const auto* kind = dynamic_cast<const IPlugInHostKind*>(effect);
  return kind && (kind->IsHostStandalone() || kind->IsHostAUWrapper() || kind->IsHostRTASWrapper());
}

bool CSetupSectionImpl::PrepareParamDesc(unsigned index, PARAMDESC* out) const {
  if (!CSectionImplBaseT::PrepareParamDesc(index, out)) return false;
  const int pid = out->pid;
  // Reads a switch without coming back into this hook, so the read-only rules cannot recurse.
  auto raw = [&](int id) { return GetParamI_AvoidToCallISectionsPrepareParamDesc(id) != 0; };
  bool readOnly = false;
  if (pid == SETUP_PROGSW || pid == SETUP_COMBISW || pid == SETUP_MULTISW || pid == SETUP_DRUMKITSW ||
      pid == SETUP_ARPPATSW || pid == SETUP_AUTOLOADDATA) {
    readOnly = raw(SETUP_ALLSW);
  } else if (InRange(pid, SETUP_PROGASW, int32_t(0x80008800)) || pid == SETUP_PROGNUM) {
    // Editable only with SETUP_ALLSW off and SETUP_PROGSW on. The combination, multi, drum kit and
    // pattern rows below follow the same scheme with their own switch.
    readOnly = raw(SETUP_ALLSW) || !raw(SETUP_PROGSW);
  } else if (InRange(pid, SETUP_COMBIASW, int32_t(0x80009500)) || pid == SETUP_COMBINUM) {
    readOnly = raw(SETUP_ALLSW) || !raw(SETUP_COMBISW);
  } else if (pid == SETUP_MULTINUM) {
    readOnly = raw(SETUP_ALLSW) || !raw(SETUP_MULTISW);
  } else if (pid == SETUP_DRUMKITNUM) {
    readOnly = raw(SETUP_ALLSW) || !raw(SETUP_DRUMKITSW);
  } else if (pid == SETUP_ARPPATNUM) {
    readOnly = raw(SETUP_ALLSW) || !raw(SETUP_ARPPATSW);
  } else if (pid == SETUP_PLUGINMIDIOUT) {
    readOnly = PlugInMIDIOutFixed();
  }
  // The flag is only added, so a row the table marks read-only stays so.
  if (readOnly) out->flags |= PFLAG_READONLY;
  return true;
}

void CSetupSectionImpl::OnParamChanged(int pid, eChgSource) {
  // Null when the host is missing or is no IRemoteSynth; the sinks are told all the same.
  auto* synth = dynamic_cast<IRemoteSynth*>(host);
  if (pid == SETUP_PLUGINMIDIOUT || pid == SETUP_PRGCHGTOGUI) {
    if (synth && pid == SETUP_PLUGINMIDIOUT) synth->SetMIDIOUTtoDAW(GetParamI(pid) != 0);
    if (synth && pid == SETUP_PRGCHGTOGUI) synth->SetPrgChgToGUI(GetParamI(pid) != 0);
    FireOnSectionParamChanged(pid);
  } else if (pid == SETUP_PROGNUM || pid == SETUP_COMBINUM || pid == SETUP_MULTINUM || pid == SETUP_DRUMKITNUM ||
             pid == SETUP_ARPPATNUM || pid == SETUP_GLOBALSW || pid == SETUP_AUTOLOCALCTRL) {
    // No read-only rule in PrepareParamDesc depends on these rows, so announcing the one row is
    // enough.
    FireOnSectionParamChanged(pid);
  } else {
    // The other switches change what the pages may edit.
    FireOnSectionReinitialized();
  }
}

}  // namespace Q52230
