/*
 * Turns parameter values into display text and typed text back into values. The pool picks a
 * converter by parameter type and shares one instance among identical descriptions. A continuous
 * converter splits its format into lines, each covering a range of values either with a label or
 * with a printf format and expressions; formatting and parsing try these lines in order. An
 * enumerated one works from a list of names. Formatted values are pairs of a short and a long
 * text, packed by makemultisz.
 */
#include "model/StringConverter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <strings.h>

#include "model/MathExp.h"
#include "model/ModelTrace.h"
#include "model/StringUtils.h"

namespace Q52230 {

namespace {

// This is 2^23 - 1. A float holds each integer up to here exactly; ranges beyond it are computed
// in double.
constexpr int kNarrowLimit = 8388607;
// Must match the largest argument count in FormatDoubles.
constexpr size_t kMaxExpressions = 8;

// Reads "lo~hi" in C notation; returns how many integers were read (0, 1 or 2).
int ReadIntRange(const std::string& text, int32_t* lo, int32_t* hi) {
  const char* p = text.c_str();
  char* end = nullptr;
  // Base 0 accepts prefixes: "0x10~0x1F" reads as 16 and 31, and "010" as 8. When nothing is read,
  // the caller's values stay as they were.
  long a = std::strtol(p, &end, 0);
  if (end == p) return 0;
  *lo = static_cast<int32_t>(a);
  if (*end != '~') return 1;
  const char* q = end + 1;
  long b = std::strtol(q, &end, 0);
  if (end == q) return 1;
  *hi = static_cast<int32_t>(b);
  return 2;
}

// The decimal counterpart of ReadIntRange, with the same return codes. The count from parsedecimal
// tells where the '~' must stand.
int ReadFloatRange(const std::string& text, float* lo, float* hi) {
  double a = 0, b = 0;
  size_t n = parsedecimal(text.c_str(), &a);
  if (n == 0) return 0;
  *lo = static_cast<float>(a);
  if (text[n] != '~') return 1;
  if (parsedecimal(text.c_str() + n + 1, &b) == 0) return 1;
  *hi = static_cast<float>(b);
  return 2;
}

// True when fmt holds exactly `args` floating conversions and nothing else printf would read.
bool IsFloatFormat(const std::string& fmt, size_t args) {
  size_t conversions = 0;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') continue;
    // A doubled percent sign is literal text and takes no argument.
    if (++i < fmt.size() && fmt[i] == '%') continue;
    while (i < fmt.size() && std::strchr("-+ #0'", fmt[i])) ++i;
    while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
    if (i < fmt.size() && fmt[i] == '.') {
      ++i;
      while (i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i]))) ++i;
    }
    // Refuses "%d", "%s", a '*' width, length modifiers and a lone '%' at the end, each of which
    // would make printf read arguments that are not doubles or not there.
    if (i >= fmt.size() || !std::strchr("fFeEgGaA", fmt[i])) return false;
    ++conversions;
  }
  return conversions == args;
}

// One "%[-+ 0][width][.precision]f" among literal text and "%%", formatted as printf would without
// printf (whose general path is most of a page's resync): false for any other format or a value that is
// not finite, which printf then formats.
bool FormatOneFixed(const std::string& format, double v, std::string* out) {
  if (!std::isfinite(v)) return false;
  const std::string_view fmt(format.c_str());  // printf stops at a zero byte
  std::string text;
  bool converted = false;
  for (size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != '%') {
      text += fmt[i];
      continue;
    }
    if (++i < fmt.size() && fmt[i] == '%') {
      text += '%';
      continue;
    }
    bool left = false, plus = false, space = false, zero = false;
    // Flags may come in any order and repeat, as in printf.
    for (; i < fmt.size() && std::strchr("-+ 0", fmt[i]); ++i) {
      left |= fmt[i] == '-';
      plus |= fmt[i] == '+';
      space |= fmt[i] == ' ';
      zero |= fmt[i] == '0';
    }
    // Six decimals are printf's default without a point; a point with no digits after it means
    // none.
    size_t width = 0, precision = 6;
    // Stops as soon as the number reaches 100, so it cannot overflow; the check below then refuses
    // the format.
    for (; i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])) && width < 100; ++i)
      width = width * 10 + size_t(fmt[i] - '0');
    if (i < fmt.size() && fmt[i] == '.') {
      precision = 0;
      for (++i; i < fmt.size() && std::isdigit(static_cast<unsigned char>(fmt[i])) && precision < 100; ++i)
        precision = precision * 10 + size_t(fmt[i] - '0');
    }
    // A second conversion is refused too, because there is one value to print.
    if (converted || i >= fmt.size() || fmt[i] != 'f' || width >= 100 || precision >= 100) return false;
    converted = true;
    char digits[512];
    // The sign is left out here, as zero padding must go between it and the digits. The largest
    // double has 309 digits before the point, so with at most 99 decimals the buffer suffices.
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, std::fabs(v), std::chars_format::fixed,
                                            int(precision));
    if (error != std::errc()) return false;
    const char sign = std::signbit(v) ? '-' : plus ? '+' : space ? ' ' : '\0';
    const size_t length = size_t(end - digits) + (sign ? 1 : 0);
    // For "%+06.1f" and 2.5, the digits are "2.5", the length with sign is 4 and the padding 2,
    // which gives "+002.5".
    const size_t pad = width > length ? width - length : 0;
    // Left alignment wins over zero padding, as in printf.
    if (!left && !zero) text.append(pad, ' ');
    if (sign) text += sign;
    if (!left && zero) text.append(pad, '0');
    text.append(digits, end);
    if (left) text.append(pad, ' ');
  }
  // Text of 128 characters or more goes to snprintf, whose buffer cuts it at 127, so both paths
  // give the same result.
  if (!converted || text.size() >= 128) return false;
  *out = std::move(text);
  return true;
}

// Expects 1 to 8 values and a format already checked for that many. The default case reads r[7],
// which the eight-element array in FormatValue provides.
std::string FormatDoubles(const std::string& fmt, const double* r, size_t n) {
  if (std::string fast; n == 1 && FormatOneFixed(fmt, r[0], &fast)) return fast;
  char buffer[128];
  const char* f = fmt.c_str();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  switch (n) {
    case 1: std::snprintf(buffer, sizeof buffer, f, r[0]); break;
    case 2: std::snprintf(buffer, sizeof buffer, f, r[0], r[1]); break;
    case 3: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2]); break;
    case 4: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2], r[3]); break;
    case 5: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2], r[3], r[4]); break;
    case 6: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2], r[3], r[4], r[5]); break;
    case 7: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2], r[3], r[4], r[5], r[6]); break;
    default: std::snprintf(buffer, sizeof buffer, f, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]); break;
  }
#pragma GCC diagnostic pop
  return buffer;
}

// Plain digits, for values that no entry covers.
std::string DecimalPair(int value) {
  char text[40];
  std::snprintf(text, sizeof text, "%d", value);
  return makemultisz(text, nullptr);
}

}  // namespace

// ---- CStringConverterStr -------------------------------------------------------------------------

CStringConverterStr::CStringConverterStr(unsigned char, int, int, const char*) {}

std::string CStringConverterStr::Format(int value) const { return DecimalPair(value); }

int CStringConverterStr::Parse(const char* text) const { return parseleadingint(text); }

// Carries no limits: the constructor ignores those it is given.
std::pair<int, int> CStringConverterStr::Range() const { return {0, 0}; }

// ---- CStringConverterCont ------------------------------------------------------------------------

CStringConverterCont::entry::entry(int min, int max, const std::string& line)
    : lo(min), hi(max), flo(static_cast<float>(min)), fhi(static_cast<float>(max)) {
  // A line has up to three tab-separated fields: value range, display range and text. With two,
  // the display range equals the value range; with one, the entry also keeps the whole range of
  // the descriptor. "0~10", "0~1" and a text thus show values 0 to 10 as 0 to 1.
  std::vector<std::string> parts = breakstring(line.c_str(), '\t');
  std::string text;
  if (parts.size() >= 3) {
    // A single number covers just that value. An unreadable range leaves the limits set in the
    // initialiser list.
    if (ReadIntRange(parts[0], &lo, &hi) == 1) hi = lo;
    if (ReadFloatRange(parts[1], &flo, &fhi) == 1) fhi = flo;
    text = parts[2];
  } else if (parts.size() == 2) {
    if (ReadIntRange(parts[0], &lo, &hi) == 1) hi = lo;
    flo = static_cast<float>(lo);
    fhi = static_cast<float>(hi);
    text = parts[1];
  } else if (parts.size() == 1) {
    text = parts[0];
  }
  // The first comma-separated piece is the format or label, the rest are expressions, one for each
  // conversion.
  exprs = breakstring(text.c_str(), ',');
  if (!exprs.empty()) {
    fmt = exprs.front();
    exprs.erase(exprs.begin());
  }
  // Formats come from the compiled-in tables; still, printf only ever sees a checked one.
  if (!IsLabel() && flo != fhi && !exprs.empty() &&
      (exprs.size() > kMaxExpressions || !IsFloatFormat(fmt, exprs.size()))) {
    ModelTrace("CStringConverterCont: WARNING - bad format \"%s\" for %zu expressions\n", fmt.c_str(),
               exprs.size());
    // Without expressions FormatValue cannot reach FormatDoubles, so the rejected format is not
    // handed to printf.
    exprs.clear();
  }
}

std::string CStringConverterCont::entry::FormatValue(int v) const {
  if (IsLabel()) {
    std::string shortText = extractsubstring(fmt.c_str(), 0, '|');
    std::string longText = extractsubstring(fmt.c_str(), 1, '|');
    return makemultisz(shortText.c_str(), longText.c_str());
  }
  // Two zero bytes make an empty pair.
  if (flo == fhi || exprs.empty()) return std::string(2, '\0');
  double results[kMaxExpressions] = {};
  if (lo >= -kNarrowLimit && hi <= kNarrowLimit) {
    // Scales the value linearly onto the display range: with 0 to 100 shown as -1 to 1, 75 becomes
    // -1 + 75 * 2 / 100 = 0.5. Each expression is then evaluated at that x.
    float x = flo + (static_cast<float>(v) - static_cast<float>(lo)) * (fhi - flo) /
                        (static_cast<float>(hi) - static_cast<float>(lo));
    for (size_t i = 0; i < exprs.size(); ++i) {
      float r = 0;
      mathexp::eval(exprs[i].c_str(), x, &r);
      results[i] = r;
    }
  } else {
    double x = flo + (static_cast<double>(v) - lo) * (static_cast<double>(fhi) - flo) /
                         (static_cast<double>(hi) - lo);
    for (size_t i = 0; i < exprs.size(); ++i) {
      double r = 0;
      mathexp::eval(exprs[i].c_str(), x, &r);
      results[i] = r;
    }
  }
  return makemultisz(FormatDoubles(fmt, results, exprs.size()).c_str(), nullptr);
}

// Tries to read typed text as a value of this entry, and writes the result only on success.
// Numbers are taken as positions in the display range; the expressions play no part.
bool CStringConverterCont::entry::Accept(const char* text, int* value) const {
  if (IsLabel()) {
    std::string label = extractsubstring(fmt.c_str(), 0, '|');
    // Compares just the shorter length, ignoring case, so "of" and "offset" both match the label
    // "Off". Empty text matches any label.
    size_t n = std::min(label.size(), std::strlen(text));
    if (strncasecmp(label.c_str(), text, n) != 0) return false;
    *value = lo;
    return true;
  }
  if (flo == fhi || exprs.empty()) return false;
  double number = 0;
  if (parsedecimal(text, &number) == 0) return false;
  double x;
  if (lo >= -kNarrowLimit && hi <= kNarrowLimit) {
    // The inverse of the scaling in FormatValue: 0.5 on a display range of -1 to 1 returns to 75
    // of 100.
    float fx = static_cast<float>(lo) + (static_cast<float>(number) - flo) *
                                            (static_cast<float>(hi) - static_cast<float>(lo)) / (fhi - flo);
    x = fx;
  } else {
    x = lo + (number - flo) * (static_cast<double>(hi) - lo) / (static_cast<double>(fhi) - flo);
  }
  // Rounds half away from zero, as the cast below truncates: 75.4 becomes 75.9, then 75, and -2.5
  // becomes -3.
  x = x >= 0 ? x + 0.5 : x - 0.5;
  // Compare before converting: a typed 1e30 must not overflow the integer.
  if (!(x > static_cast<double>(lo) - 1.0 && x < static_cast<double>(hi) + 1.0)) return false;
  int result = static_cast<int>(x);
  // The check above leaves a margin of one, so a value can still fall outside: with lo 5, an x of
  // 4.6 truncates to 4.
  if (result < lo || result > hi) return false;
  *value = result;
  return true;
}

CStringConverterCont::CStringConverterCont(unsigned char, int min, int max, const char* format)
    : rangeMin(min), rangeMax(max) {
  for (const std::string& line : breakstring(format, '\n')) {
    entries.emplace_back(min, max, line);
    // The range only widens: limits of 0 to 127 with an entry for -1 give -1 to 127.
    rangeMin = std::min(rangeMin, entries.back().lo);
    rangeMax = std::max(rangeMax, entries.back().hi);
  }
}

std::string CStringConverterCont::Format(int value) const {
  // The first entry that covers the value wins, so a label for one value must stand before a range
  // that includes it.
  for (const entry& e : entries)
    if (e.lo <= value && value <= e.hi) return e.FormatValue(value);
  return DecimalPair(value);
}

int CStringConverterCont::Parse(const char* text) const {
  if (!text) text = "";
  int value = 0;
  // Entries are asked in the same order as in Format. If none accepts, the leading integer is
  // returned without a range check.
  for (const entry& e : entries)
    if (e.Accept(text, &value)) return value;
  return parseleadingint(text);
}

std::pair<int, int> CStringConverterCont::Range() const { return {rangeMin, rangeMax}; }

// ---- CStringConverterEnum ------------------------------------------------------------------------

CStringConverterEnum::CStringConverterEnum(unsigned char, int, int, const char* format) {
  // A null format leaves the lists empty, and Range then ends at -1.
  if (format) breakenumstring(format, nullptr, &shorts, &longs);
}

std::string CStringConverterEnum::Format(int value) const {
  // Values without a name give an empty pair instead of digits.
  if (value < 0 || static_cast<size_t>(value) >= shorts.size()) return std::string(2, '\0');
  return makemultisz(shorts[value].c_str(), longs[value].c_str());
}

int CStringConverterEnum::Parse(const char* text) const {
  if (!text) text = "";
  int best = 0, bestRank = 0;
  for (size_t i = 0; i < shorts.size(); ++i) {
    int rank = strcmprank(shorts[i].c_str(), text);
    // The strict comparison keeps the earlier name on a tie; if no name ranks above 0, the result
    // is 0.
    if (rank > bestRank) best = static_cast<int>(i), bestRank = rank;
  }
  return best;
}

std::pair<int, int> CStringConverterEnum::Range() const { return {0, static_cast<int>(shorts.size()) - 1}; }

// ---- CStringConverterPool ------------------------------------------------------------------------

std::string CStringConverterPool::SCDESC::tostring() const {
  // Yields the same text as the key built in Find, so change both together.
  return formatstring("%u,%u,%d,%d,", pmid, ptype, min, max) + (format ? format : "");
}

CStringConverterPool& CStringConverterPool::Instance() {
  // Built on first use; the language makes this initialisation safe across threads.
  static CStringConverterPool pool;
  return pool;
}

IStringConverter* CStringConverterPool::Get(unsigned char pmid, PTYPE ptype, int min, int max, const char* format) {
  return Instance().Find(pmid, ptype, min, max, format);
}

IStringConverter* CStringConverterPool::Find(unsigned char pmid, PTYPE ptype, int min, int max,
                                             const char* format) {
  bool number = ptype == PTYPE_NUMBER || ptype == PTYPE_NUMBER2 || ptype == PTYPE_NUMBER3;
  bool list = ptype == PTYPE_LIST || ptype == PTYPE_LIST2 || ptype == PTYPE_SWITCH;
  // Other types have no converter, so callers must expect null.
  if (!number && !list && ptype != PTYPE_TEXT) return nullptr;
  // The limits go into the key whole: they can exceed the 16 bits of the descriptor.
  // Looked up for every row of every table built: made without the printf machinery.
  char head[64];
  char* at = head;
  for (const long long n : {static_cast<long long>(pmid), static_cast<long long>(ptype), static_cast<long long>(min),
                            static_cast<long long>(max)}) {
    at = std::to_chars(at, head + sizeof head, n).ptr;
    *at++ = ',';
  }
  // A null and an empty format give the same key and so share a converter.
  std::string key(head, at);
  key += format ? format : "";
  // Held through both lookup and construction, so two threads asking for the same description get
  // one instance.
  std::lock_guard<std::mutex> hold(lock);
  auto it = converters.find(key);
  if (it != converters.end()) return it->second.get();
  std::unique_ptr<IStringConverter> made;
  if (number) made = std::make_unique<CStringConverterCont>(pmid, min, max, format);
  else if (list) made = std::make_unique<CStringConverterEnum>(pmid, min, max, format);
  else made = std::make_unique<CStringConverterStr>(pmid, min, max, format);
  // The pool keeps ownership; callers must not delete what they receive.
  return converters.emplace(std::move(key), std::move(made)).first->second.get();
}

size_t CStringConverterPool::Count() const {
  std::lock_guard<std::mutex> hold(lock);
  return converters.size();
}

CStringConverterPool::~CStringConverterPool() {
  ModelTrace("CStringConverterPool: last count=%u\n", static_cast<unsigned>(converters.size()));
}

}  // namespace Q52230
