#pragma once
// What other applications hand over besides file lists: clipboard text in X's Latin-1 form, and the
// atom lists of 32-bit properties (offered types, clipboard targets) as Xlib widens them to longs.
#include <string>
#include <vector>

namespace compat::x11 {

// Characters past Latin-1 (and broken sequences) become '?'.
std::string Utf8ToLatin1(const std::string& utf8);
std::string Latin1ToUtf8(const std::string& latin1);
// The whole items of a 32-bit property read as bytes; a partial item at the end is left out.
std::vector<long> PropertyItems(const std::string& bytes);

}  // namespace compat::x11
