#pragma once
// Conversions between CF strings and std::string used inside the toolbox.
#include <string>

#include "compat/CoreFoundation.h"

namespace compat {

// False for a null string or one without a form in the encoding; `out` is then untouched.
bool CFStringToUtf8(CFStringRef s, std::string& out, CFStringEncoding encoding = kCFStringEncodingUTF8);
// A new string the caller releases; null for null text.
CFStringRef Utf8ToCFString(const std::string& text);
// Length in UTF-16 units, the platform's character count for names.
size_t Utf16Length(const std::string& utf8);

}  // namespace compat
