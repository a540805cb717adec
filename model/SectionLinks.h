#pragma once
// What the global and combination edit sections call on two sections that come with their own
// code: the realtime controls follow every reinitialisation of a sound or of the global data, and
// the arpeggio-pattern section follows the global current pattern. Those sections implement these
// interfaces; until they exist the synth model or a test supplies them.
#include "model/ModelTypes.h"

namespace Q52230 {

class IRTCSectionLink {
 public:
  virtual ~IRTCSectionLink() = default;
  // `info` is null after a reload, else the old and the new mode.
  virtual void OnReinitialized(SModeChangeInfo* info) = 0;
};

class IArpPatSectionLink {
 public:
  virtual ~IArpPatSectionLink() = default;
  // Takes the selected pattern from the global section's 0x7300.
  virtual void APATUpdateSel() = 0;
};

}  // namespace Q52230
