/*
 * Parses the format strings of table rows and reports rows or records whose texts, ranges or
 * values do not fit together. Split is the base: NumberEntries cuts a format into lines,
 * tab-separated parts and comma-separated expressions, and FormatProblem walks the result.
 * RecordProblems instead reads a record row by row and asks the model's own converter for the
 * range and the text. NumberEntries keeps its results in one static map shared by its calls, so it
 * expects to be called from one thread.
 */
#include "FormatCheck.h"

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include "model/MathExp.h"
#include "model/StringConverter.h"
#include "model/data/InitRecords.h"
#include "model/data/RawField.h"

using namespace Q52230;
using namespace Q52230::data;

namespace zemra_test {

// Empty pieces in the middle are kept, but a trailing separator adds none: "a\n\nb\n" gives "a",
// "" and "b". Empty text gives no pieces at all.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(separator, pos);
    if (end == std::string::npos) end = text.size();
    pieces.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return pieces;
}

namespace {

bool IsList(const Row& row) { return row.ptype >= 6 && row.ptype <= 8; }
// Row types in neither group have no format to check here, so FormatProblem returns "" for them.
bool IsNumber(const Row& row) { return row.ptype == 5 || row.ptype == 9 || row.ptype == 10; }

int CountConversions(const std::string& fmt) {
  int n = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    // "%%" prints a percent sign and takes no argument, so both characters are skipped: "%03.0f%%"
    // counts as one conversion.
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      ++i;
      continue;
    }
    ++n;
  }
  return n;
}

}  // namespace

bool Evaluate(const std::string& expression, double v, double& result) {
  return mathexp::eval(expression.c_str(), v, &result);
}

std::vector<NumberEntry> NumberEntries(const Row& row) {
  // The key holds the address of the format, not its characters, so format strings must stay in
  // place and unchanged while the tests run. The limits belong to the key because lines without a
  // range of their own take them over.
  static std::map<std::tuple<const char*, int, int>, std::vector<NumberEntry>> cache;
  auto key = std::make_tuple(row.format, row.minValue, row.maxValue);
  auto hit = cache.find(key);
  if (hit != cache.end()) return hit->second;
  std::vector<NumberEntry>& entries = cache[key];
  for (const std::string& line : Split(row.format, '\n')) {
    NumberEntry e;
    e.lo = row.minValue;
    e.hi = row.maxValue;
    e.flo = row.minValue;
    e.fhi = row.maxValue;
    std::vector<std::string> parts = Split(line, '\t');
    e.parts = int(parts.size());
    auto range = [&](const std::string& text, int& lo, int& hi) {
      // A lone number is a range of one value, so "100" gives 100 to 100. Text that does not start
      // with a number leaves the row's limits in place.
      int n = std::sscanf(text.c_str(), "%i~%i", &lo, &hi);
      if (n == 1) hi = lo;
    };
    std::string text;
    if (parts.size() >= 3) {
      // Three parts are raw range, shown range and text: with "0~8\t1~9\t%.0f,v" raw 0 is shown as
      // 1.
      range(parts[0], e.lo, e.hi);
      float a = 0, b = 0;
      int n = std::sscanf(parts[1].c_str(), "%f~%f", &a, &b);
      if (n >= 1) e.flo = a, e.fhi = n == 2 ? b : a;
      text = parts[2];
    } else if (parts.size() == 2) {
      range(parts[0], e.lo, e.hi);
      // With two parts there is no separate scale, so the shown value equals the raw one.
      e.flo = e.lo;
      e.fhi = e.hi;
      text = parts[1];
    } else if (parts.size() == 1) {
      text = parts[0];
    }
    // The first piece is the text and the others are its expressions: "%2.0f:%2.0f,v,100-v" gives
    // two expressions. A comma therefore cannot be part of the text.
    std::vector<std::string> exprs = Split(text, ',');
    if (!exprs.empty()) {
      e.fmt = exprs.front();
      e.exprs.assign(exprs.begin() + 1, exprs.end());
    }
    entries.push_back(e);
  }
  return entries;
}

const IStringConverter* Converter(const Row& row) {
  return CStringConverterPool::Get(0, row.ptype, row.minValue, row.maxValue, row.format);
}

std::pair<int, int> ConverterRange(const Row& row) {
  const IStringConverter* c = Converter(row);
  return c && row.ptype != kText ? c->Range() : std::make_pair(0, 0);
}

std::string FormatProblem(const Row& row) {
  if (IsList(row)) {
    std::vector<std::string> lines = Split(row.format, '\n');
    if (lines.empty()) return "empty list";
    for (const std::string& line : lines) {
      size_t tab = line.find('\t');
      std::string text = tab == std::string::npos ? line : line.substr(tab + 1);
      if (tab != std::string::npos) {
        char* end = nullptr;
        std::string value = line.substr(0, tab);
        // Base 0 also accepts hexadecimal codes. Parsing must stop at the terminator, and the
        // empty string needs its own test because it would stop there too.
        std::strtol(value.c_str(), &end, 0);
        if (value.empty() || *end != '\0') return "bad item value in \"" + line + "\"";
      }
      if (text.empty()) return "empty item text";
    }
    return "";
  }
  if (!IsNumber(row)) return "";
  for (const NumberEntry& e : NumberEntries(row)) {
    if (e.parts == 0) continue;
    if (e.lo > e.hi) return "raw range reversed";
    // A single raw value needs nothing but a label, such as "Wet" for 100, so the expression
    // checks do not apply.
    if (e.lo == e.hi) {
      if (e.fmt.empty()) return "empty label";
      continue;
    }
    if (e.exprs.empty()) return "no expression in \"" + e.fmt + "\"";
    if (CountConversions(e.fmt) != int(e.exprs.size())) return "conversions and expressions differ: " + e.fmt;
    for (const std::string& x : e.exprs) {
      double r = 0;
      if (!Evaluate(x, e.flo, r) || !Evaluate(x, e.fhi, r)) return "expression does not evaluate: " + x;
    }
    // The scale must map the raw ends onto the shown ends and back.
    if (e.fhi != e.flo) {
      // For "-30~30\t-15~15", raw 30 is shown as 15 and must come back as 30. lround absorbs the
      // floating-point error of the division.
      for (int raw : {e.lo, e.hi}) {
        double x = e.flo + double(raw - e.lo) * (e.fhi - e.flo) / double(e.hi - e.lo);
        double back = e.lo + (x - e.flo) * double(e.hi - e.lo) / (e.fhi - e.flo);
        if (std::lround(back) != raw) return "scale does not invert";
      }
    }
  }
  return "";
}

std::string ShortText(const Row& row, int value) {
  const IStringConverter* c = Converter(row);
  return c ? std::string(c->Format(value).c_str()) : "";
}

// Row offsets count from the record pointer, so a caller with a part of a larger record passes the
// start of that part. All problems are collected, not just the first.
std::vector<std::string> RecordProblems(const uint8_t* record, const std::vector<Row>& rows, TableId table) {
  std::vector<std::string> problems;
  auto where = [](const Row& row) {
    char id[16];
    std::snprintf(id, sizeof id, "0x%X", unsigned(row.pid));
    return std::string("id ") + id;
  };
  for (const Row& row : rows) {
    if (!HasValue(row) || IsSectionHeld(table, row)) continue;
    if (IsTextKind(row)) {
      for (uint32_t i = 0; i < TableData::FieldSize(row); ++i) {
        uint8_t c = record[row.offset + i];
        // A zero byte is accepted in aStr32Z texts alone; other texts are padded with printable
        // characters.
        if (!(c == 0 ? row.atype == aStr32Z : c >= 0x20 && c < 0x7F))
          problems.push_back(where(row) + ": text byte " + std::to_string(i) + " is " + std::to_string(c));
      }
      continue;
    }
    int32_t value = GetValue(record, row);
    auto [lo, hi] = ConverterRange(row);
    if (value < lo || value > hi || ShortText(row, value).empty())
      problems.push_back(where(row) + ": value " + std::to_string(value) + " outside " + std::to_string(lo) + ".." +
                         std::to_string(hi) + " or without text");
    if (row.ptype >= kList && row.ptype <= kSwitch) {
      // The range above counts list items from 0, while the record stores their codes. For
      // "3\tIFX3\n4\tIFX4\n5\tIFX5" the range is 0 to 2 but the stored code must be 3, 4 or 5, so
      // the raw field is checked as well.
      const std::vector<int>& values = CachedItemValues(row.format);
      if (std::find(values.begin(), values.end(), GetRawField(record, row)) == values.end())
        problems.push_back(where(row) + ": stored code " + std::to_string(GetRawField(record, row)) + " is no item");
    }
  }
  return problems;
}

}  // namespace zemra_test
