// Reading and writing a row's value in a record while the initial records are generated and
// checked, through the model's shared accessors (no expansion banks: bank and sample numbers
// pass unchanged).
#pragma once

#include <cstdint>
#include <string>

#include "model/data/TableRows.h"

namespace Q52230 {
class IAccessorI;
}

namespace Q52230::data {

// The shared accessor of a numeric row (null for others), for callers that write one row many times.
const IAccessorI* NumericAccessor(const Row& row);

int32_t GetRawField(const uint8_t* record, const Row& row);
void PutRawField(uint8_t* record, const Row& row, int32_t raw);

// The parameter value: list rows give the item position of the raw value (0 when absent).
int32_t GetValue(const uint8_t* record, const Row& row);
void PutValue(uint8_t* record, const Row& row, int32_t value);

bool IsTextKind(const Row& row);
bool HasValue(const Row& row);  // kinds 4 to 10 with an accessor kind

}  // namespace Q52230::data
