#pragma once
// Numbers typed into knobs and value bars, read the same whatever the process locale: an optional sign,
// digits, optionally one '.' and more digits, blanks around. Anything else is refused and changes nothing.
#include <string_view>

// An integer; a fraction is refused.
bool XEParseTypedInt(std::string_view text, int* value);
// A decimal number with '.' as the point.
bool XEParseTypedDouble(std::string_view text, double* value);
