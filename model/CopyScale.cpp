/*
 * Fills a user scale from a built-in temperament or from another user octave scale. Octave sources
 * are first gathered in a local pattern of 12 values, which is then stored as one octave scale or
 * repeated over the 128 notes. The stretch source bypasses the pattern, since it has a value for
 * each note.
 */
#include "model/CopyScale.h"

#include <cstring>

namespace Q52230 {

const int8_t MajorOctTable[12] = {40, -35, 50, 80, 5, 35, -40, 45, -30, 0, 85, 10};
const int8_t MajorOffsetOctTable[12] = {0, -30, 45, -40, 35, 5, 80, 50, -35, 40, 10, 85};
const int8_t MinorOctTable[12] = {40, 125, 50, 80, 5, 35, 120, 45, 75, 0, 85, 10};
const int8_t MinorOffsetOctTable[12] = {0, 75, 45, 120, 35, 5, 80, 50, 125, 40, 10, 85};
const int8_t ArabicOctTable[12] = {0, 0, 0, 0, -52, 0, 0, 0, 0, 0, 0, -52};
const int8_t PythagoreanOctTable[12] = {0, 14, 4, -6, 8, -2, 12, 2, 16, 6, -4, 10};
const int8_t WerckmeisterOctTable[12] = {0, -10, -8, -6, -10, -2, -12, -4, -8, -12, -4, -8};
const int8_t KirnbergerOctTable[12] = {0, -9, -7, -6, -13, -2, -9, -3, -8, -10, -4, -12};
const int8_t SlendroOctTable[12] = {0, 0, 63, 0, 0, -14, 0, 39, 0, 75, 0, 0};
const int8_t PelogOctTable[12] = {0, 0, -33, 0, 12, 37, 0, -17, 0, 35, 0, 0};
// Already in the block's units, like the fixed temperaments; only the pure scales are converted.
const int8_t StretchTable[128] = {
    -12, -12, -12, -12, -11, -11, -11, -11, -10, -10, -10, -10, -9, -9, -9, -9, -8, -8, -8, -8, -7, -7,
    -7,  -7,  -6,  -6,  -6,  -6,  -5,  -5,  -5,  -5,  -4,  -4,  -4, -4, -3, -3, -3, -3, -2, -2, -2, -2,
    -2,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  -1,  0,   0,   0,   0,  0,  0,  0,  0,  0,  -1, 1,  0,  1,
    1,   0,   1,   0,   0,   1,   1,   1,   1,   1,   1,   2,   2,  2,  2,  3,  3,  3,  4,  4,  4,  5,
    5,   5,   6,   6,   6,   6,   7,   7,   7,   7,   8,   8,   8,  8,  9,  9,  9,  9,  10, 10, 10, 10,
    11,  11,  11,  11,  12,  12,  12,  12,  13,  13,  13,  13,  14, 14, 14, 14, 15, 15};

namespace {

// The fixed temperaments, by source 3 to 8.
const int8_t* const kFixedTables[] = {ArabicOctTable,       PythagoreanOctTable, WerckmeisterOctTable,
                                      KirnbergerOctTable,   SlendroOctTable,     PelogOctTable};

// A pure scale shifted to `key`: the cents relative to the key's own offset, in the block's units
// (128 per 330 cents), truncated toward zero.
void PureScale(const int8_t* table, const int8_t* offsets, int key, int8_t* out) {
  // For key 0, an entry of 40 gives 5120 / 330 = 15 and one of -35 gives -13. Differences stay
  // within 125 either way, so results stay within 48 and fit int8_t.
  for (unsigned i = 0; i < 12; ++i) out[i] = int8_t(((table[i] - offsets[key]) * 128) / 330);
}

}  // namespace

bool CHUNK_USERSCALE::CopyScale(int from, int key, int to) {
  if (to < eToUserOctave0 || to > eToAllNote) return false;
  if (from == eFromStretch) {
    if (to == eToAllNote) std::memcpy(b + kAllNoteAt, StretchTable, kNotes);
    return true;
  }
  if (from < 0 || from > eFromLast) return to != eToAllNote;
  // The equal source matches no branch below, so these zeros are what it stores.
  int8_t pattern[12] = {};
  if (from == eFromPureMajor || from == eFromPureMinor) {
    const int k = key < 0 || key > eKeyB ? 0 : key;  // callers pass 0 to 11; never read past the table
    if (from == eFromPureMajor) PureScale(MajorOctTable, MajorOffsetOctTable, k, pattern);
    else PureScale(MinorOctTable, MinorOffsetOctTable, k, pattern);
  } else if (from >= eFromArabic && from <= eFromPelog) {
    // The array order must follow the enum: source 5 takes index 2, Werckmeister.
    std::memcpy(pattern, kFixedTables[from - eFromArabic], 12);
  } else if (from >= eFromUserOctave0) {
    // Source 12 is user octave 2, read from byte 24. Going through the local copy lets source and
    // destination be the same scale.
    std::memcpy(pattern, b + kOctaveSize * unsigned(from - eFromUserOctave0), 12);
  }
  if (to == eToAllNote) {
    // Note 60 takes entry 0, so C repeats in every octave; the writes cover bytes 192 to 319.
    for (unsigned n = 0; n < kNotes; ++n) b[kAllNoteAt + n] = pattern[n % 12];
  } else {
    std::memcpy(b + kOctaveSize * unsigned(to), pattern, 12);
  }
  return true;
}

}  // namespace Q52230
