/*
 * Splits the tables' list formats, builds text pairs, ranks texts against each other and reads
 * numbers from them, keeping no state between calls. For a list format, breakenumstring finds the
 * lines and tabs itself, takes item numbers from parseleadingint and cuts the short and long text
 * with extractsubstring. The splitting functions treat a null text like an empty one.
 */
#include "model/StringUtils.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace Q52230 {

std::string makemultisz(const char* a, const char* b) {
  std::string pair(a);
  pair.push_back('\0');
  pair.append(b && *b ? b : a);
  pair.push_back('\0');
  return pair;
}

std::vector<std::string> breakstring(const char* text, char separator) {
  std::vector<std::string> pieces;
  if (!text) return pieces;
  const char* pos = text;
  const char* end = text + std::strlen(text);
  // An empty piece between two separators is kept, one after the last is not: "a||b" gives "a",
  // "", "b", while "a|" gives only "a".
  while (pos < end) {
    const char* sep = static_cast<const char*>(std::memchr(pos, separator, end - pos));
    if (!sep) sep = end;
    pieces.emplace_back(pos, sep);
    pos = sep + 1;
  }
  return pieces;
}

std::string extractsubstring(const char* text, unsigned index, char separator) {
  if (!text) return {};
  const char* pos = text;
  const char* end = text + std::strlen(text);
  for (unsigned i = 0; i < index; ++i) {
    if (pos >= end) return {};
    const char* sep = static_cast<const char*>(std::memchr(pos, separator, end - pos));
    // Without a further separator pos moves past end, so the checks below report a missing piece
    // as empty instead of returning the last piece again.
    pos = sep ? sep + 1 : end + 1;
  }
  if (pos >= end) return {};
  const char* sep = static_cast<const char*>(std::memchr(pos, separator, end - pos));
  return std::string(pos, sep ? sep : end);
}

void breakenumstring(const char* text, std::vector<int>* values, std::vector<std::string>* shorts,
                     std::vector<std::string>* longs) {
  if (values) values->clear();
  if (shorts) shorts->clear();
  if (longs) longs->clear();
  if (!text) return;
  int value = 0;
  const char* line = text;
  const char* end = text + std::strlen(text);
  while (line < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', end - line));
    if (!lineEnd) lineEnd = end;
    const char* item = line;
    const char* tab = static_cast<const char*>(std::memchr(line, '\t', lineEnd - line));
    if (tab) {
      // A number before the tab restarts the count and lines without one go on from it: "5\tA\nB"
      // numbers A as 5 and B as 6.
      value = parseleadingint(std::string(line, tab).c_str());
      item = tab + 1;
    }
    if (values) values->push_back(value);
    if (shorts || longs) {
      std::string itemText(item, lineEnd);
      std::string shortText = extractsubstring(itemText.c_str(), 0, '|');
      std::string longText = extractsubstring(itemText.c_str(), 1, '|');
      if (longText.empty()) longText = shortText;
      if (shorts) shorts->push_back(std::move(shortText));
      if (longs) longs->push_back(std::move(longText));
    }
    ++value;
    line = lineEnd + 1;
  }
}

std::string formatstring(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

int strcmprank(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  if (std::strcmp(a, b) == 0) return 5;
  if (strcasecmp(a, b) == 0) return 4;
  // Only the common length counts from here on, so "Foot" against "footer" ranks 2 and against
  // "Footer" 3.
  size_t n = std::min(std::strlen(a), std::strlen(b));
  if (std::strncmp(a, b, n) == 0) return 3;
  if (strncasecmp(a, b, n) == 0) return 2;
  return 0;
}

// The length limit comes before the read of p[n], so a name that fills all 24 bytes needs no NUL.
// Padding spaces stay in the result.
std::string extractchunkname(const void* record) {
  const auto* p = static_cast<const unsigned char*>(record);
  size_t n = 0;
  while (n < 24 && p[n] >= 0x20 && p[n] <= 0x7F) ++n;
  return std::string(reinterpret_cast<const char*>(p), n);
}

// Walks the number's syntax first and hands from_chars just that span, which keeps the result
// independent of the locale. "-1.5e2x" stores -150 and returns 6; when 0 is returned, out is left
// untouched.
size_t parsedecimal(const char* text, double* out) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* digits = p;
  bool any = false;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p, any = true;
  if (*p == '.') {
    ++p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p, any = true;
  }
  if (!any) return 0;
  bool tinyIfOutOfRange = false;
  // An exponent counts only if a digit follows: "2em" is read as 2 with one character used.
  if (*p == 'e' || *p == 'E') {
    const char* e = p + 1;
    tinyIfOutOfRange = *e == '-';
    if (*e == '+' || *e == '-') ++e;
    if (std::isdigit(static_cast<unsigned char>(*e))) {
      while (std::isdigit(static_cast<unsigned char>(*e))) ++e;
      p = e;
    }
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits, p, value);
  // from_chars leaves value unchanged when out of range, so the result is set here: "1e-999"
  // becomes 0 and "1e999" HUGE_VAL.
  if (ec == std::errc::result_out_of_range) value = tinyIfOutOfRange ? 0.0 : HUGE_VAL;
  else if (ec != std::errc() || ptr != p) return 0;
  *out = negative ? -value : value;
  return static_cast<size_t>(p - text);
}

int parseleadingint(const char* text) {
  if (!text) return 0;
  return static_cast<int>(std::strtol(text, nullptr, 0));
}

}  // namespace Q52230
