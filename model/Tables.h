#pragma once
// The static parameter tables (see model/TableData.h for how one is added).
#include <cstdint>
#include <vector>

#include "model/ParamDesc.h"

namespace Q52230 {

extern const TABLEDESC TABLEDESC_AUTOMATION;
// The automation rows' names for hosts that show at most 7 characters: distinct and readable where the
// captions are cut alike. Null past the table.
const char* AutomationShortCaption(unsigned index);

// The instrument's tables (rows generated in model/data).
extern const TABLEDESC TABLEDESC_PROGPLAY;       // 205 rows
extern const TABLEDESC TABLEDESC_PROGEDIT;       // 1 row: the name
extern const TABLEDESC TABLEDESC_PROGEDITPCM;    // 766 rows over record bytes 836 to 1883
extern const TABLEDESC TABLEDESC_COMBIPLAY;      // 156 rows
extern const TABLEDESC TABLEDESC_COMBIEDIT;      // 1 row: the name
extern const TABLEDESC TABLEDESC_COMBIPLAYTRK;   // 68 rows over one 112-byte timbre
extern const TABLEDESC TABLEDESC_COMBIEDITTRK;   // 56 rows
extern const TABLEDESC TABLEDESC_COMBITRKTADJ;   // 40 rows over a 64-byte tone-adjust block
extern const TABLEDESC TABLEDESC_MULTI;          // 813 rows
extern const TABLEDESC TABLEDESC_MULTITRK;       // 67 rows
extern const TABLEDESC TABLEDESC_MULTITRKEXT;    // 2 rows over one extension byte
extern const TABLEDESC TABLEDESC_GLOBAL;         // 728 rows
extern const TABLEDESC TABLEDESC_DRUMKIT;        // 21633 rows: the name, then 169 per key
extern const TABLEDESC TABLEDESC_ARPPATTERN;     // 835 rows
extern const TABLEDESC TABLEDESC_RTCTL;          // 9 rows over the 17-byte realtime-control image
extern const TABLEDESC TABLEDESC_SETUP;          // 30 rows over the 404-byte setup record
extern const TABLEDESC TABLEDESC_TONEADJUST_PARAMETERS_PCM_TEMPLATE;    // 40 rows
extern const TABLEDESC TABLEDESC_TONEADJUST_COMMON_VALUE_TEMPLATE;      // 35 rows
extern const TABLEDESC TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE;      // 20 rows
extern const TABLEDESC TABLEDESC_TONEADJUST_PCMOSC_COMMON_VALUE_TEMPLATE;  // 3 rows
// One table per effect type 0 to 193, over the slot's 64-byte parameter block.
extern const TABLEDESC* const TABLEARRAY_FX;

struct TableListEntry {
  const TABLEDESC* table;
  const char* name;
  uint32_t recordSize;  // size of the record the offsets count from; 0 for a table without one
};

// Every static table, for the consistency checks.
const std::vector<TableListEntry>& AllTables();

}  // namespace Q52230
