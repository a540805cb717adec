// Reads format strings the way the converters do, to check the tables' formats.
#pragma once

#include <string>
#include <vector>

#include "model/data/TableRegistry.h"
#include "model/data/TableRows.h"

namespace zemra_test {

struct NumberEntry {
  int lo = 0, hi = 0;
  double flo = 0, fhi = 0;
  std::string fmt;
  std::vector<std::string> exprs;
  int parts = 0;
};

std::vector<std::string> Split(const std::string& text, char separator);
// The entries of a number format with the row's limits (empty lines included).
std::vector<NumberEntry> NumberEntries(const Q52230::data::Row& row);
// Left-to-right evaluation of an expression in v; false when malformed.
bool Evaluate(const std::string& expression, double v, double& result);
// The range a converter would give the row: lists 0 .. items-1, numbers the union of the
// limits and every entry's raw range, texts 0 .. 0.
std::pair<int, int> ConverterRange(const Q52230::data::Row& row);
// Describes what is wrong with the row's format ("" when it reads cleanly).
std::string FormatProblem(const Q52230::data::Row& row);
// The short text the converter shows for a value ("" when none).
std::string ShortText(const Q52230::data::Row& row, int value);

// What is wrong with the values of a record (each value inside its row's range, with a
// text, and a list's stored code one of its items; texts printable).
std::vector<std::string> RecordProblems(const uint8_t* record, const std::vector<Q52230::data::Row>& rows,
                                        Q52230::data::TableId table);

}  // namespace zemra_test
