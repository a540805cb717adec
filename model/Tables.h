#pragma once
// The static parameter tables (see model/TableData.h for how one is added).
#include <cstdint>
#include <vector>

#include "model/ParamDesc.h"

namespace Q52230 {

extern const TABLEDESC TABLEDESC_AUTOMATION;

struct TableListEntry {
  const TABLEDESC* table;
  const char* name;
  uint32_t recordSize;  // size of the record the offsets count from; 0 for a table without one
};

// Every static table, for the consistency checks.
const std::vector<TableListEntry>& AllTables();

}  // namespace Q52230
