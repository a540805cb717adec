#pragma once
// The few Core Foundation string calls the code uses: reference-counted immutable strings held as UTF-8.
#include <atomic>
#include <cstdint>

using CFIndex = long;
using CFStringEncoding = uint32_t;
using Boolean = unsigned char;
using CFTypeRef = const void*;

// Every object behind a CF reference derives from this, first, so CFRetain/CFRelease work on any of them.
struct __CFRuntimeBase {
  std::atomic<int> cfRefs{1};
  virtual ~__CFRuntimeBase() = default;
};
using CFStringRef = const struct __CFString*;

enum : CFStringEncoding {
  kCFStringEncodingMacRoman = 0,
  kCFStringEncodingASCII = 0x0600,
  kCFStringEncodingUTF8 = 0x08000100,
};

CFStringRef CFStringCreateWithCString(void* allocator, const char* text, CFStringEncoding encoding);
// Characters (code points) in the string.
CFIndex CFStringGetLength(CFStringRef s);
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// False when the buffer is too small or a character has no form in the encoding.
Boolean CFStringGetCString(CFStringRef s, char* buffer, CFIndex size, CFStringEncoding encoding);
CFTypeRef CFRetain(CFTypeRef ref);
void CFRelease(CFTypeRef ref);
