/*
 * Names a port by its kind and numbers it among the listed keys of that kind: the second of three
 * Zemra keys becomes "USB-MIDI #2".
 */
#include "platform/XEUtils.h"

std::string XEUtils::GetMIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key) {
  int sameType = 0;
  for (const MIDIDevKey& k : keys) sameType += k.type == key.type;
  int earlier = 0;
  for (const MIDIDevKey& k : keys) {
    if (k == key) {
      std::string suffix = sameType > 1 ? " #" + std::to_string(earlier + 1) : std::string();
      return (key.type == eDevType_Zemra ? "USB-MIDI" : "Unknown") + suffix;
    }
    earlier += k.type == key.type;
  }
  return "";
}
