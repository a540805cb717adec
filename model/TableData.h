#pragma once
// Where the static parameter tables and the initial records come from.
//
// How a table is added:
//  1. Write a builder in its own model/Table<Name>.cpp that returns the rows as a
//     std::vector<PARAMDESC>, generated from a compact description (rule tables and loops, not
//     thousands of hand-written rows). Designated initialisers keep a row short:
//       rows.push_back({.pid = k * 256 + 10, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8,
//                       .offset = base + 5, .defaultValue = 64, .maxValue = 127, .format = "%.0f,v"});
//     Texts made at run time (captions, formats) go through TableData::Intern, which keeps them
//     for the life of the process; string literals need nothing.
//  2. Define the table next to it:
//       const TABLEDESC TABLEDESC_DRUMKIT = TableData::Make(BuildDrumKitRows());
//  3. Declare it in model/Tables.h and list it, with the size of its record (0 when it has
//     none), in AllTables() of model/Tables.cpp, which the consistency tests walk.
//
// Initial records are likewise built by code in model/InitChunks.cpp (see the helpers below).
//
// Tables and records are built during static initialisation of the library: nothing may read
// them before main() starts.
#include <cstdint>
#include <string>
#include <vector>

#include "model/ParamDesc.h"

namespace Q52230 {

namespace TableData {

// Keeps the rows for the life of the process and returns the table over them.
TABLEDESC Make(std::vector<PARAMDESC> rows);

// A stable copy of a text made at run time; equal texts share one copy.
const char* Intern(const std::string& text);

// Number of bytes a row's field covers in its record (0 for a row without accessor kind).
uint32_t FieldSize(const PARAMDESC& row);

// Helpers for initial records.
void PutName(void* record, const char* name);  // 24 characters, space padded
void PutBytes(void* record, uint32_t offset, const void* bytes, uint32_t n);
void PutU16L(void* record, uint32_t offset, uint16_t value);

}  // namespace TableData

}  // namespace Q52230
