/*
 * Holds a constant table that tells, for each listed effect type, which sub-ids carry the tempo,
 * tap and indicator rows of its delay lines and how long the delay may be. The small builders fill
 * in the common layouts, and a lookup by type hands out a pointer into the table.
 */
#include "model/TimeOverTable.h"

#include <algorithm>
#include <iterator>

namespace Q52230 {
namespace {

constexpr TimeOverDelay OneTap(int8_t bpm, int8_t base, int8_t times, int8_t indicator) {
  return {bpm, 1, {{base, times, -1}}, 1, {indicator}};
}
// Each tap has its own indicator: TwoTaps(17, 18, 20, 19, 21, 0, 1) puts the BPM at 17, tap 1 at
// 18 and 20, tap 2 at 19 and 21, and the indicators at 0 and 1.
constexpr TimeOverDelay TwoTaps(int8_t bpm, int8_t b1, int8_t t1, int8_t b2, int8_t t2, int8_t i1, int8_t i2) {
  return {bpm, 2, {{b1, t1, -1}, {b2, t2, -1}}, 2, {i1, i2}};
}
// Three taps share the single indicator at 11.
constexpr TimeOverDelay LCR = {0, 3, {{2, 3, -1}, {5, 6, -1}, {8, 9, -1}}, 1, {11}};
constexpr TimeOverDelay Stereo = {0, 2, {{2, 3, 4}, {6, 7, 8}}, 2, {5, 9}};

// A limit of 131071 samples is about 2.73 seconds. Unused taps and delays are zero, and 0 is also
// a valid sub-id, so loops must stop at the counts.
constexpr TimeOverRule kRules[] = {
    {63, 253952, 1, {OneTap(15, 16, 17, 18)}},
    {78, 262143, 1, {LCR}},
    {79, 131071, 1, {Stereo}},
    {80, 131071, 1, {TwoTaps(17, 18, 20, 19, 21, 0, 1)}},
    {81, 122431, 1, {TwoTaps(26, 27, 29, 28, 30, 12, 13)}},
    {82, 131071, 1, {TwoTaps(23, 24, 26, 25, 27, 0, 1)}},
    {83, 261663, 1, {OneTap(1, 2, 3, 30)}},
    {135, 131071, 1, {TwoTaps(22, 23, 24, 25, 26, 31, 32)}},
    {143, 131071, 1, {TwoTaps(15, 16, 17, 18, 19, 24, 25)}},
    {150, 131071, 1, {TwoTaps(15, 16, 17, 18, 19, 24, 25)}},
    {156, 131071, 1, {TwoTaps(14, 15, 16, 17, 18, 23, 24)}},
    {161, 131071, 1, {TwoTaps(23, 24, 25, 26, 27, 32, 33)}},
    {165, 131071, 1, {TwoTaps(17, 18, 19, 20, 21, 26, 27)}},
    {168, 131071, 1, {TwoTaps(17, 18, 19, 20, 21, 26, 27)}},
    {170, 131071, 1, {TwoTaps(15, 16, 17, 18, 19, 24, 25)}},
    {171, 131071, 2, {TwoTaps(10, 11, 12, 13, 14, 27, 28), TwoTaps(18, 19, 20, 21, 22, 30, 31)}},
    {186, 253952, 1, {TwoTaps(18, 19, 21, 20, 22, 9, 10)}},
    {190, 522802, 1, {OneTap(12, 13, 14, 16)}},
    {191, 524287, 1, {LCR}},
    {192, 262143, 1, {Stereo}},
};

}  // namespace

const TimeOverRule* FindTimeOverRule(unsigned type) {
  // The type is compared at full width, so 300 finds nothing instead of wrapping to 44. The result
  // points into static data and stays valid.
  auto it = std::find_if(std::begin(kRules), std::end(kRules), [&](const TimeOverRule& r) { return r.type == type; });
  return it == std::end(kRules) ? nullptr : &*it;
}

}  // namespace Q52230
