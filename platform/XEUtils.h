#pragma once
// Static helpers shared by the pages, browsers and dialogs.
#include <string>
#include <vector>

#include "platform/MIDIPorts.h"

class XEUtils {
 public:
  // "USB-MIDI" for an instrument port, with " #n" when the list holds several of its kind; "Unknown" for
  // other kinds; "" for a key not in the list.
  static std::string GetMIDIPortName(const std::vector<MIDIDevKey>& keys, const MIDIDevKey& key);
};
