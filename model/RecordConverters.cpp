// Byte maps between the envelope and LFO records of different kinds.
#include "model/RemoteSynthChunk.h"

#include <initializer_list>

namespace Q52230 {

namespace {

constexpr int kZero = -1;

// count bytes from source byte src (kZero: zeros) to destination byte dst.
struct Move {
  int dst;
  int src;
  int count;
};

// Runs the moves in list order; destination bytes that no move covers keep their old value.
// Offsets are not checked against D or S, so every list has to stay inside both arrays.
template <size_t D, size_t S>
void Apply(uint8_t (&d)[D], const uint8_t (&s)[S], std::initializer_list<Move> moves) {
  for (const Move& m : moves)
    for (int i = 0; i < m.count; ++i) d[m.dst + i] = m.src == kZero ? 0 : s[m.src + i];
}

// Destinations are relative to base, so one list serves both LFO slots: with base 96, source bytes
// 16 and 17 land at 96 and 97. Unlisted bytes, such as base + 10, keep what the oscillator had.
template <size_t D>
void ApplyLFO(uint8_t (&d)[D], const CHUNK_COMMONLFO& lfo, int base) {
  Apply(d, lfo.b,
        {{base + 0, 16, 2}, {base + 2, kZero, 1}, {base + 3, 19, 3}, {base + 6, kZero, 2}, {base + 8, 0, 1},
         {base + 9, 12, 1}, {base + 12, 4, 2}, {base + 16, 8, 2}, {base + 20, 12, 2}, {base + 24, kZero, 2}});
}

}  // namespace

void CHUNK_PCMOSCCOMMON::SetCommonLFO(const CHUNK_LFO& s) {
  Apply(b, s.b,
        {{28, 8, 2}, {32, 12, 2}, {36, 16, 2}, {40, 20, 2}, {44, 0, 2}, {47, 3, 3}, {50, kZero, 1}});
}

// The filter EG holds bytes 0 to 3 ahead of the six that open the pitch EG, so the two groups
// change places. Pitch bytes 16 to 19 have no source and are cleared; filter byte 10 is dropped.
void CHUNK_PCMOSCCOMMON::SetPitchEG(const CHUNK_FILTEREG& s) {
  Apply(b, s.b,
        {{0, 4, 6}, {6, 11, 2}, {8, 0, 4}, {12, 13, 4}, {16, kZero, 4}, {20, 17, 4}, {24, 32, 2}});
}

void CHUNK_PCMOSCCOMMON::SetPitchEG(const CHUNK_AMPEG& s) {
  Apply(b, s.b,
        {{0, 0, 6}, {6, 7, 1}, {7, kZero, 1}, {8, 8, 8}, {16, kZero, 4}, {20, 16, 3}, {23, 18, 1}, {24, 31, 2}});
}

void CHUNK_SINGLEPCMOSC::SetLFO1(const CHUNK_COMMONLFO& lfo) { ApplyLFO(b, lfo, 96); }

void CHUNK_SINGLEPCMOSC::SetLFO2(const CHUNK_COMMONLFO& lfo) { ApplyLFO(b, lfo, 124); }

void CHUNK_SINGLEPCMOSC::SetFilterEG(const CHUNK_AMPEG& s) {
  Apply(b, s.b, {{268, 8, 4}, {272, 0, 8}, {280, kZero, 1}, {281, 12, 21}});
}

void CHUNK_SINGLEPCMOSC::SetFilterEG(const CHUNK_PITCHEG& s) {
  Apply(b, s.b,
        {{268, 8, 4}, {272, 0, 6}, {278, kZero, 1}, {279, 6, 2}, {281, 16, 8}, {289, kZero, 11}, {300, 24, 2}});
}

// Byte 365 lies between the two zero runs and keeps its value. The sign check reads the copied
// bytes, so it has to follow the copy: 0xF0, which is -16, becomes 0.
void CHUNK_SINGLEPCMOSC::SetAmpEG(const CHUNK_PITCHEG& s) {
  Apply(b, s.b,
        {{340, 0, 6}, {346, kZero, 1}, {347, 6, 1}, {348, 8, 4}, {352, 16, 8}, {360, kZero, 5}, {366, kZero, 5},
         {371, 24, 2}});
  // The pitch EG's levels are signed; the amp EG has no negative levels.
  for (int d : {340, 342, 344})
    if (static_cast<int8_t>(b[d]) < 0) b[d] = 0;
}

void CHUNK_SINGLEPCMOSC::SetAmpEG(const CHUNK_FILTEREG& s) {
  Apply(b, s.b, {{340, 4, 8}, {348, 0, 4}, {352, 13, 13}, {366, 27, 7}});
}

}  // namespace Q52230
