// Reading and writing a row's value in a record while the initial records are generated
// and checked. The sections use the accessors; this mirrors their field codecs for the rows
// the generators emit (bank and sample translations pass values through).
#pragma once

#include <cstdint>
#include <string>

#include "model/data/TableRows.h"

namespace Q52230::data {

// Raw field value (after the accessor kind's fixed translation).
int32_t GetRawField(const uint8_t* record, const Row& row);
void PutRawField(uint8_t* record, const Row& row, int32_t raw);

// The parameter value: list rows give the item position of the raw value (0 when absent).
int32_t GetValue(const uint8_t* record, const Row& row);
void PutValue(uint8_t* record, const Row& row, int32_t value);

// Size in bytes of the field a row addresses (text fields by their kind).
uint32_t FieldBytes(const Row& row);
bool IsTextKind(const Row& row);
bool HasValue(const Row& row);  // kinds 4 to 10 with an accessor kind

// Writes a text into a fixed field, padded with spaces (or zero bytes for kind 29).
void PutText(uint8_t* record, const Row& row, const std::string& text);

}  // namespace Q52230::data
