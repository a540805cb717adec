#pragma once
// A bundle's info file, Contents/Info.plist: an XML property list whose top level is one dictionary.
// Its string values are kept as text; values of other kinds (numbers, dates, data, true/false, arrays,
// nested dictionaries) are kept only as "not a string". The file comes from outside: sizes, nesting and
// text are checked, and anything else than that shape is refused as a whole.
#include <cstddef>
#include <map>
#include <string>

namespace compat {

struct InfoValue {
  bool isString = false;
  std::string text;  // UTF-8; empty for values that are no string
  bool operator==(const InfoValue&) const = default;
};
using InfoDictionary = std::map<std::string, InfoValue>;

constexpr size_t kMaxInfoFileBytes = 64 * 1024;

// False, with the reason in `error` and `out` untouched, when the bytes are no info file of that shape
// (larger than kMaxInfoFileBytes, nested deeper than 16 levels, a key given twice, a key without value,
// a broken character reference, text that is no UTF-8, or any markup out of place).
bool ParseInfoPlist(const char* data, size_t size, InfoDictionary* out, std::string* error);

}  // namespace compat
