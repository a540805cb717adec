#pragma once
// One parameter row and one static table of rows.
#include <cstdint>

#include "model/ModelTypes.h"

namespace Q52230 {

class IAccessor;
class IStringConverter;

// Row flag bits.
enum : uint32_t {
  PFLAG_READONLY = 0x1,
  PFLAG_READONLY2 = 0x2,
  PFLAG_HIDDEN = 0x4,
  PFLAG_OWNBUFFER = 0x10,
  PFLAG_OWNBUFFER2 = 0x20,
  PFLAG_RESET_IS_DEFAULT = 0xF0,
  PFLAG_NUMERIC_TEXT = 0x100,
  PFLAG_SOUNDNUMBER = 0x800,
  PFLAG_FXBUS1 = 0x1000,
  PFLAG_FXBUS2 = 0x2000,
  PFLAG_FXBUS3 = 0x4000,
  PFLAG_OVERRIDE = 0x8000,  // a write flag, not a row flag: write read-only rows too
};

// An aggregate, so that tables can be written with designated initialisers.
struct PARAMDESC {
  const char* caption = " ";
  const char* unit = "";
  int32_t pid = -1;
  PTYPE ptype = PTYPE_NONE;
  ATYPE atype = ATYPE_NONE;
  uint32_t offset = 0;
  uint16_t firstBit = 0;
  uint16_t lastBit = 7;
  int32_t defaultValue = 0;
  int32_t minValue = 0;
  int32_t maxValue = 0;
  int32_t resetValue = 0;
  uint32_t flags = 0;
  const char* format = "";
  IAccessor* accessor = nullptr;
  IStringConverter* converter = nullptr;
  void* data = nullptr;
};

// The two shared layout rows the effect tables interleave with their parameters: an empty cell, and a line
// break that starts the next column.
inline constexpr PARAMDESC PARAM_ENTRY_SPACING{.caption = "", .pid = -1, .ptype = PTYPE_NONE, .lastBit = 0};
inline constexpr PARAMDESC PARAM_ENTRY_NEXTLINE{.caption = "\n", .pid = -1, .ptype = PTYPE_NONE, .lastBit = 0};

struct TABLEDESC {
  const PARAMDESC* entries;
  uint32_t count;
};

}  // namespace Q52230
