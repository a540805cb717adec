/*
 * Converts text between UTF-8 and Latin-1 and turns raw property bytes into longs; the functions
 * share no state and report no errors.
 */
#include "compat/x11/TransferText.h"

#include <cstdint>
#include <cstring>

namespace compat::x11 {

std::string Utf8ToLatin1(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    uint32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    // A stray continuation byte has n = 1 but c >= 0x80, so it fails here, as does a sequence cut
    // off by the string's end.
    bool ok = (n > 1 || c < 0x80) && i + n <= utf8.size();
    for (size_t k = 1; ok && k < n; ++k) {
      ok = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    }
    out += ok && cp <= 0xFF ? char(cp) : '?';
    // After a broken sequence only one byte is skipped and the rest are judged afresh: E2 82 alone
    // gives two '?', the whole E2 82 AC one.
    i += ok ? n : 1;
  }
  return out;
}

std::string Latin1ToUtf8(const std::string& latin1) {
  std::string out;
  for (const char ch : latin1) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::vector<long> PropertyItems(const std::string& bytes) {
  std::vector<long> items(bytes.size() / sizeof(long));
  if (!items.empty()) std::memcpy(items.data(), bytes.data(), items.size() * sizeof(long));
  return items;
}

}  // namespace compat::x11
