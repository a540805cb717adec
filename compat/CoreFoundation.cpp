/*
 * Strings are held as UTF-8 whatever encoding they arrive in, converted once on creation and again
 * when copied out to a caller's buffer, and live until the release that brings their reference
 * count to zero.
 */
#include "compat/CoreFoundation.h"

#include <atomic>
#include <cstring>
#include <string>

struct __CFString : __CFRuntimeBase {
  std::string utf8;
};

namespace {

// Latin-1 text to UTF-8 (Mac Roman's upper half differs, but device names here are ASCII).
std::string Latin1ToUtf8(const char* text) {
  std::string out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p < 0x80) {
      out += char(*p);
    } else {
      // Two bytes hold the eight bits: 0xE9 becomes 0xC3 0xA9.
      out += char(0xC0 | (*p >> 6));
      out += char(0x80 | (*p & 0x3F));
    }
  }
  return out;
}

}  // namespace

CFStringRef CFStringCreateWithCString(void*, const char* text, CFStringEncoding encoding) {
  if (!text) return nullptr;
  auto* s = new __CFString;
  s->utf8 = encoding == kCFStringEncodingUTF8 ? std::string(text) : Latin1ToUtf8(text);
  return s;
}

CFIndex CFStringGetLength(CFStringRef s) {
  if (!s) return 0;
  CFIndex n = 0;
  // Continuation bytes (10xxxxxx) are skipped, so 0xC3 0xA9 counts as one character.
  for (unsigned char c : s->utf8) n += (c & 0xC0) != 0x80;
  return n;
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
  // The terminator is not included; a buffer for CFStringGetCString needs one byte more.
  return encoding == kCFStringEncodingUTF8 ? length * 3 : length;
}

Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex size, CFStringEncoding encoding) {
  if (!s || !buffer || size <= 0) return false;
  std::string out;
  if (encoding == kCFStringEncodingUTF8) {
    out = s->utf8;
  } else {
    const std::string& in = s->utf8;
    for (size_t i = 0; i < in.size(); ++i) {
      unsigned char c = in[i];
      if (c < 0x80) {
        out += char(c);
      } else if ((c & 0xE0) == 0xC0 && c <= 0xC3 && encoding != kCFStringEncodingASCII && i + 1 < in.size()) {
        // A lead byte of at most 0xC3 keeps the result within one byte: 0xC3 0xA9 gives back 0xE9.
        out += char(((c & 0x03) << 6) | (in[++i] & 0x3F));
      } else {
        // One character the encoding cannot hold fails the whole call, with the buffer untouched.
        return false;
      }
    }
  }
  // Text is never cut short: five bytes need a size of at least 6.
  if (CFIndex(out.size()) + 1 > size) return false;
  std::memcpy(buffer, out.c_str(), out.size() + 1);
  return true;
}

CFTypeRef CFRetain(CFTypeRef ref) {
  if (ref) const_cast<__CFRuntimeBase*>(static_cast<const __CFRuntimeBase*>(ref))->cfRefs++;
  return ref;
}

void CFRelease(CFTypeRef ref) {
  if (!ref) return;
  auto* o = const_cast<__CFRuntimeBase*>(static_cast<const __CFRuntimeBase*>(ref));
  if (--o->cfRefs == 0) delete o;
}
