#include "Source/Common/Controls/XETypedValue.h"

#include <charconv>

namespace {
// The text without surrounding blanks and a leading '+', which from_chars does not take.
std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() > 1 && text.front() == '+' && text[1] != '-') text.remove_prefix(1);
  return text;
}
}  // namespace

bool XEParseTypedInt(std::string_view text, int* value) {
  text = Trimmed(text);
  int parsed = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  *value = parsed;
  return true;
}

bool XEParseTypedDouble(std::string_view text, double* value) {
  text = Trimmed(text);
  double parsed = 0;
  // Fixed notation only: "1e3" and "inf" are not numbers a user types into a knob.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::fixed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return false;
  *value = parsed;
  return true;
}
