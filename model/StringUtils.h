#pragma once
// Splitting of the tables' format strings and the text pair that every value-to-text operation
// returns: short text, NUL, long text, NUL.
#include <string>
#include <vector>

namespace Q52230 {

// The text pair of a and b; the long text is a again when b is null or empty.
std::string makemultisz(const char* a, const char* b);

// Pieces between separators; a trailing separator adds no empty piece, an empty text none at all.
std::vector<std::string> breakstring(const char* text, char separator);

// Piece number index of text; empty when there is no such piece.
std::string extractsubstring(const char* text, unsigned index, char separator);

// Splits a list format into item values, short texts and long texts (each output optional).
void breakenumstring(const char* text, std::vector<int>* values, std::vector<std::string>* shorts,
                     std::vector<std::string>* longs);

// printf-style formatting, at most 255 characters.
std::string formatstring(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How well b matches a: 5 equal, 4 equal ignoring case, 3 equal over the shorter length,
// 2 that ignoring case, 0 otherwise.
int strcmprank(const char* a, const char* b);

// The name a record starts with: at most 24 characters in 0x20 to 0x7F.
std::string extractchunkname(const void* record);

// The leading integer of text in C notation (0x hex, leading-0 octal, sign); 0 when none.
int parseleadingint(const char* text);

// The decimal number at the start of text in the C locale's notation (leading spaces, a sign, a
// fraction and an exponent; no "inf", "nan" or hex). Returns the characters read, 0 for none.
size_t parsedecimal(const char* text, double* out);

// The short text of a text pair (up to the first NUL).
inline std::string shorttext(const std::string& pair) { return std::string(pair.c_str()); }

}  // namespace Q52230
