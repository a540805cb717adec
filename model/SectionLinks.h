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
  // A sound's realtime-knob assign `knob` (0 to 3) became `assign`; `page` is the page the knob
  // values of which follow it (3: page B).
  virtual void ResetRTCKnobBValue(int /*knob*/, int /*assign*/, int /*page*/) {}
};

class IArpPatSectionLink {
 public:
  virtual ~IArpPatSectionLink() = default;
  // Takes the selected pattern from the global section's 0x7300.
  virtual void APATUpdateSel() = 0;
};

// A section whose pages re-read a parameter's description when another section says so (its
// descriptor depends on that section's values).
class IParamPropsSource {
 public:
  virtual ~IParamPropsSource() = default;
  virtual void RefreshParamProps(int pid) = 0;
};

// What the program edit section tells the macro-knob section: every change of the program name and
// every reinitialisation of the program; and, as a props source, that its 0x98000000 descriptor
// depends on the oscillator mode.
class IHighLevelSectionLink : public IParamPropsSource {
 public:
  virtual void OnParamChanged(int pid, eChgSource source) = 0;
  virtual void OnReinitialized(SModeChangeInfo* info) = 0;
};

}  // namespace Q52230
