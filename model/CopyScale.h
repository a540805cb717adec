#pragma once
// The user scales of the global record: sixteen octave scales of 12 signed tuning offsets (C first)
// and one all-note scale of 128 offsets (MIDI note 0 first), and the copy from the built-in
// temperaments into them.
#include <cstdint>

namespace Q52230 {

enum eFromUserScale : int {
  eFromEqual = 0,
  eFromPureMajor = 1,
  eFromPureMinor = 2,
  eFromArabic = 3,
  eFromPythagorean = 4,
  eFromWerckmeister = 5,
  eFromKirnberger = 6,
  eFromSlendro = 7,
  eFromPelog = 8,
  eFromStretch = 9,
  eFromUserOctave0 = 10,  // + u for user octave scale u
  eFromLast = 25,
};

enum eKeyOffset : int { eKeyC = 0, eKeyB = 11 };

enum eToUserScale : int { eToUserOctave0 = 0, eToAllNote = 16 };

constexpr unsigned OFS_GLOBAL_USERSCALE = 9238;
constexpr unsigned SIZE_USERSCALE = 320;

// A view over the 320-byte block (not owning it).
struct CHUNK_USERSCALE {
  static constexpr unsigned kOctaves = 16, kOctaveSize = 12, kAllNoteAt = kOctaves * kOctaveSize, kNotes = 128;
  int8_t b[SIZE_USERSCALE];

  // False for a destination above 16, or a source above 25 into the all-note scale; the stretch
  // source (all-note only) or a source above 25 into an octave scale changes nothing and is true.
  bool CopyScale(int from, int key, int to);
};

extern const int8_t MajorOctTable[12];
extern const int8_t MajorOffsetOctTable[12];
extern const int8_t MinorOctTable[12];
extern const int8_t MinorOffsetOctTable[12];
extern const int8_t ArabicOctTable[12];
extern const int8_t PythagoreanOctTable[12];
extern const int8_t WerckmeisterOctTable[12];
extern const int8_t KirnbergerOctTable[12];
extern const int8_t SlendroOctTable[12];
extern const int8_t PelogOctTable[12];
extern const int8_t StretchTable[128];

}  // namespace Q52230
