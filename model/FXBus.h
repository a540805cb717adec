#pragma once
// Effect-bus selectors on the wire: the sound and drum-kit sections send and receive them in the
// instrument's codes, chosen by the row's whole flag word. The codes are the bus accessors' own:
// a value is sent as the accessor would store it and taken back as the accessor would read it.
#include <cstdint>

#include "model/Accessor.h"
#include "model/ParamDesc.h"

namespace Q52230 {

inline int FXBusToInstrument(uint32_t flags, int raw) {
  using namespace accessorcodes;
  const uint32_t field = static_cast<uint32_t>(raw);
  if (flags == PFLAG_FXBUS1) return static_cast<int>(WriteFXBUS1(ReadFXBUS1(field)));
  if (flags == PFLAG_FXBUS2) return static_cast<int>(WriteFXBUS2(ReadFXBUS2(field)));
  if (flags == PFLAG_FXBUS3) return static_cast<int>(WriteFXBUS3(ReadFXBUS3(field)));
  return raw;
}

inline int FXBusFromInstrument(uint32_t flags, int raw) {
  using namespace accessorcodes;
  const uint32_t field = static_cast<uint32_t>(raw);
  if (flags == PFLAG_FXBUS1) return ReadFXBUS1(field);
  if (flags == PFLAG_FXBUS2) return ReadFXBUS2(field);
  if (flags == PFLAG_FXBUS3) return ReadFXBUS3(field);
  return raw;
}

}  // namespace Q52230
