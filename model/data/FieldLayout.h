// Compact descriptions of parameter groups: a list of fields that a layouter places on
// consecutive bytes of a record, packing one-bit and narrow fields into shared bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "model/data/TableRows.h"

namespace Q52230::data {

struct Field {
  const char* name;        // parameter name (used for captions where a table shows them)
  int32_t ptype;
  int32_t atype;
  int bits;                // 1..7: packed into a shared byte; 8, 16 or 24: whole bytes
  int32_t min, max, def;
  const char* format;
  uint32_t flags = 0;
};

// Field makers.
Field F_Num(const char* name, int32_t min, int32_t max, int32_t def = 0, const char* format = "%.0f,v");
Field F_SNum(const char* name, int32_t min, int32_t max, int32_t def = 0, const char* format = "%+03.0f,v");
Field F_Wide(const char* name, int32_t min, int32_t max, int32_t def, const char* format, bool isSigned);
Field F_List(const char* name, const char* format, int32_t def = 0, int bits = 8);
Field F_Sw(const char* name, int32_t def = 0, const char* format = "0\tOff\n1\tOn");
Field F_Note(const char* name, int32_t def);
Field F_Ams(const char* name);

// Places the fields from `offset` on, one id each starting at `firstId`; returns the first
// byte after the group. Packed fields share a byte until its eight bits are used.
uint32_t LayOut(TableBuilder& table, int32_t firstId, uint32_t offset, const std::vector<Field>& fields,
                bool captions = false);

}  // namespace Q52230::data
