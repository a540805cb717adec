// The sixteen host-automatable rows: eight knobs, then the eight effect on/off switches.
// They describe no record of their own; the automation section forwards every access.

#include <vector>

#include "model/TableData.h"
#include "model/Tables.h"

namespace Q52230 {

namespace {

// Builds rows 0 to 7 for the knobs and 8 to 15 for the switches, with consecutive pids from
// 0xA0000000. The captions and formats are string literals, so the pointers kept in the rows stay
// valid.
std::vector<PARAMDESC> BuildAutomationRows() {
  static const char* const knobs[8] = {"Filter Cutoff", "Filter Resonance", "EG-Intensity", "EG-Release",
                                       "Knob 1",        "Knob 2",           "Knob 3",       "Knob 4"};
  static const char* const switches[8] = {"IFX1 On/Off", "IFX2 On/Off", "IFX3 On/Off", "IFX4 On/Off",
                                          "IFX5 On/Off", "MFX1 On/Off", "MFX2 On/Off", "TFX On/Off"};
  std::vector<PARAMDESC> rows;
  // Each knob has a byte of its own, at offset i.
  for (int i = 0; i < 8; ++i)
    rows.push_back({.caption = knobs[i], .pid = static_cast<int32_t>(0xA0000000u + i), .ptype = PTYPE_NUMBER,
                    .atype = ATYPE_UBF8, .offset = static_cast<uint32_t>(i), .maxValue = 127,
                    .format = "%.0f,v"});
  // All eight switches share byte 8, one bit each: "MFX1 On/Off" has i = 5, hence pid 0xA000000D
  // and bit 5.
  for (int i = 0; i < 8; ++i)
    rows.push_back({.caption = switches[i], .pid = static_cast<int32_t>(0xA0000008u + i), .ptype = PTYPE_SWITCH,
                    .atype = ATYPE_UBF8, .offset = 8, .firstBit = static_cast<uint16_t>(i),
                    .lastBit = static_cast<uint16_t>(i), .maxValue = 1, .format = "0\tOff\n1\tOn"});
  return rows;
}

}  // namespace

// The names must stay in the row order of BuildAutomationRows, since index is the row number: 9
// gives "IFX2 On", the row of "IFX2 On/Off".
const char* AutomationShortCaption(unsigned index) {
  static const char* const names[16] = {"Cutoff",  "Reso",    "EG Int",  "EG Rel",  "Knob 1",  "Knob 2",
                                        "Knob 3",  "Knob 4",  "IFX1 On", "IFX2 On", "IFX3 On", "IFX4 On",
                                        "IFX5 On", "MFX1 On", "MFX2 On", "TFX On"};
  return index < 16 ? names[index] : nullptr;
}

const TABLEDESC TABLEDESC_AUTOMATION = TableData::Make(BuildAutomationRows());

}  // namespace Q52230
