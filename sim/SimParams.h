#pragma once
// Where the instrument keeps what a parameter change names: the record field of each id of the program,
// combination, multi and global parameter spaces, of each drum-kit key and of each arpeggio-pattern step.
// The instrument finds the field from the record layouts and the parameter tables' rows (offset, bits,
// field kind) and writes the value itself, as the field kind stores it.
#include <cstddef>
#include <cstdint>

#include "model/ParamDesc.h"
#include "sim/SimMemory.h"

namespace zemra::sim {

// Applies a parameter change of `mode` to the memory; false when the instrument keeps no such parameter in
// its memory (then nothing changes).
bool ApplyParamChange(SimMemory& memory, uint8_t mode, uint32_t id, int32_t value);
bool ApplyDrumKitParamChange(SimMemory& memory, uint32_t kit, uint32_t key, uint32_t parameter, int32_t value);
// `arpeggiator` is the caller's byte of the message: 0 arpeggiator A, 1 B.
bool ApplyArpPatternParamChange(SimMemory& memory, uint32_t pattern, uint32_t step, uint32_t parameter,
                                int32_t value, uint8_t arpeggiator);

// The row of `pid` in a static table; null when there is none.
const Q52230::PARAMDESC* FindRow(const Q52230::TABLEDESC& table, int32_t pid);
// Stores the value the instrument receives for a row in the field the row describes, `record` holding
// `size` bytes; false when the row has no numeric field or the field lies outside them.
bool PutField(uint8_t* record, size_t size, const Q52230::PARAMDESC& row, int32_t value);

}  // namespace zemra::sim
