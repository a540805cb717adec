#pragma once
// The editor's own options over the 404-byte setup record: which data a transfer or a saved file
// covers, the auto-load file, the MIDI ports, MIDI out to the host, program changes to the pages and
// automatic local control. Kept as preferences of "Zemra Editor", one per option, keyed by caption;
// never sent to the instrument.
#include <cstdint>

#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"

class AudioEffect;
class CLumPreferences;

namespace Q52230 {

// The ids of the options.
enum : int32_t {
  SETUP_ALLSW = int32_t(0x80008100),
  SETUP_PROGSW = int32_t(0x80008200),
  SETUP_PROGASW = int32_t(0x80008300),  // to 0x80008800, banks A to F
  SETUP_PROGNUM = int32_t(0x80009000),
  SETUP_COMBISW = int32_t(0x80009100),
  SETUP_COMBIASW = int32_t(0x80009200),  // to 0x80009500, banks A to D
  SETUP_COMBINUM = int32_t(0x8000a000),
  SETUP_MULTISW = int32_t(0x8000a100),
  SETUP_MULTINUM = int32_t(0x8000a200),
  SETUP_DRUMKITSW = int32_t(0x8000a300),
  SETUP_DRUMKITNUM = int32_t(0x8000a400),
  SETUP_ARPPATSW = int32_t(0x8000a500),
  SETUP_ARPPATNUM = int32_t(0x8000a600),
  SETUP_GLOBALSW = int32_t(0x8000a700),
  SETUP_AUTOLOCALCTRL = int32_t(0x8000a800),
  SETUP_AUTOLOADDATA = int32_t(0x8000aa00),
  SETUP_AUTOLOADFILENAME = int32_t(0x8000ab00),
  SETUP_MIDIINNAME = int32_t(0x8000ac00),
  SETUP_MIDIOUTNAME = int32_t(0x8000ad00),
  SETUP_PLUGINMIDIOUT = int32_t(0x8000b000),
  SETUP_PRGCHGTOGUI = int32_t(0x8000b200),
};

// The preferences' application id.
constexpr const char* kPreferencesId = "Zemra Editor";

// Which data a bank chunk carries; bytes 10 and 11 stay 0.
struct FXBFILTERINFO {
  uint8_t b[12];
};

class CSetupSectionImpl : public CSectionImplBaseT<CSetupSectionImpl, ISection> {
 public:
  bool Init(IHostProxy* host, CHUNK_SETUP* record, AudioEffect* effect);

  // False when the preferences cannot be opened (the second form also for an id that is no option).
  bool PersistLoad();
  bool PersistSave();
  bool PersistSave(int pid);
  bool BuildFilter(FXBFILTERINFO* filter) const;

  // The option's text (trailing spaces dropped) or value.
  std::string GetText(int pid) const;
  bool IsOn(int pid) const { return GetParamI(pid) != 0; }

  // An empty port name is stored as empty (the next connection searches); the text field alone would
  // keep the old name. Every other put is the framework's.
  std::string PutParamSEx(int pid, const char* text, unsigned flags, eChgSource source) override;

  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const;
  void OnParamChanged(int pid, eChgSource source);

 private:
  bool SaveRow(::CLumPreferences& preferences, const PARAMDESC& row);
  bool PlugInMIDIOutFixed() const;

  AudioEffect* effect = nullptr;
};

}  // namespace Q52230
