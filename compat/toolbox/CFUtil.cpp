/*
 * Converts between CF strings and std::string and counts UTF-16 units without converting.
 */
#include "compat/toolbox/CFUtil.h"

#include <vector>

namespace compat {

bool CFStringToUtf8(CFStringRef s, std::string& out, CFStringEncoding encoding) {
  if (!s) return false;
  std::vector<char> buf(size_t(CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), encoding)) + 1);
  if (!CFStringGetCString(s, buf.data(), CFIndex(buf.size()), encoding)) return false;
  out = buf.data();
  return true;
}

CFStringRef Utf8ToCFString(const std::string& text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

size_t Utf16Length(const std::string& utf8) {
  size_t units = 0;
  for (unsigned char c : utf8) {
    // Continuation bytes add nothing; a lead byte from 0xF0 up counts 2, for a surrogate pair. So
    // a 4-byte character gives 2.
    if ((c & 0xC0) == 0x80) continue;
    units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace compat
