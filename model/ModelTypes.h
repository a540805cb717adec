#pragma once
// Small value types shared by the whole parameter model.
#include <cstdint>

#include "remote/RemoteTypes.h"

namespace Q52230 {

// Value kind of a parameter row.
enum PTYPE : int32_t {
  PTYPE_NONE = 0,
  PTYPE_CAPTION = 1,
  PTYPE_TITLE = 2,
  PTYPE_FRAME = 3,
  PTYPE_TEXT = 4,
  PTYPE_NUMBER = 5,
  PTYPE_LIST = 6,
  PTYPE_LIST2 = 7,
  PTYPE_SWITCH = 8,
  PTYPE_NUMBER2 = 9,
  PTYPE_NUMBER3 = 10,
};

// Accessor kind of a parameter row: which field codec reads and writes it.
enum ATYPE : int32_t {
  ATYPE_NONE = 0,
  ATYPE_STR16 = 1,
  ATYPE_UBF8 = 2,
  ATYPE_CMBSTS = 3,
  ATYPE_SBF8 = 4,
  ATYPE_TADJPCM = 5,
  ATYPE_OSCMODE = 6,
  ATYPE_FXBUS1 = 7,
  ATYPE_FXBUS2 = 8,
  ATYPE_FXBUS3 = 9,
  ATYPE_FOOTSW = 10,
  ATYPE_FOOTPEDAL = 11,
  ATYPE_CLKSRC = 12,
  ATYPE_EXBANK = 13,
  ATYPE_EXBANK2 = 14,
  ATYPE_EXBANK_TADJ = 15,
  ATYPE_SAMPLENUM = 16,
  ATYPE_SAMPLENUM2 = 17,
  ATYPE_SAMPLENUM_TADJ = 18,
  ATYPE_SAMPLENUM_DKIT = 19,
  ATYPE_UBF16B = 20,
  ATYPE_SBF16B = 21,
  ATYPE_UBF24 = 22,
  ATYPE_BNKPGM = 23,
  ATYPE_UBF16L = 24,
  ATYPE_SBF16L = 25,
  ATYPE_UBF24L = 26,
  ATYPE_SBF24L = 27,
  ATYPE_STR24 = 28,
  ATYPE_STRVZ32 = 29,
  ATYPE_STRV256 = 30,
};

// Passed to a section's reinitialised hook after a mode change.
struct SModeChangeInfo {
  uint8_t previousMode;
  uint8_t newMode;
};

}  // namespace Q52230
