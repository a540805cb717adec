#include "standalone/midi/MidiInputParser.h"

namespace standalone {

int MidiDataBytes(uint8_t status) {
  if (status < 0x80) return 0;
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 1 : 2;  // Cn and Dn take one
  switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

void MidiInputParser::Reset() {
  runningStatus = 0;
  have = 0;
  inSysEx = false;
  sysExOverflow = false;
  sysExLength = 0;
}

void MidiInputParser::Parse(const uint8_t* bytes, size_t size, MidiInputSink& sink) {
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = bytes[i];
    if (b >= 0xF8) {
      sink.OnRealtime(b);
      continue;
    }
    if (inSysEx) {
      if (b < 0x80) {
        if (sysExLength < maxSysEx) sysEx[sysExLength++] = b;
        else sysExOverflow = true;
        continue;
      }
      const bool whole = b == 0xF7 && !sysExOverflow && sysExLength < maxSysEx;
      if (whole) {
        sysEx[sysExLength++] = b;
        sink.OnSysEx(sysEx, sysExLength);
      }
      inSysEx = false;
      sysExLength = 0;
      sysExOverflow = false;
      if (b == 0xF7) continue;
      // Any other status byte ends the message unfinished (it is dropped) and is parsed below.
    }
    if (b == 0xF0) {
      inSysEx = true;
      sysEx[0] = b;
      sysExLength = 1;
      runningStatus = 0;
      have = 0;
      continue;
    }
    if (b >= 0x80) {
      have = 0;
      const int need = MidiDataBytes(b);
      if (b >= 0xF0) {
        runningStatus = 0;  // system common cancels running status
        if (need == 0) {
          if (b == 0xF6) sink.OnShortMessage(b, 0, 0);
          continue;  // a stray F7 and the undefined F4 and F5 carry nothing
        }
      }
      runningStatus = b;
      continue;
    }
    if (!runningStatus) continue;  // data without a status to belong to
    data[have++] = b;
    if (int(have) == MidiDataBytes(runningStatus)) {
      sink.OnShortMessage(runningStatus, data[0], have > 1 ? data[1] : 0);
      have = 0;
      if (runningStatus >= 0xF0) runningStatus = 0;  // system common has no running status
    }
  }
}

}  // namespace standalone
