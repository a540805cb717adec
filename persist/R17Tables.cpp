// The R17 value maps, written as runs: values first..last map to target + (value - first), or all to
// -1 (no counterpart) when target is kNone. Runs not listed in a table give its fallback.
#include <iterator>

#include "persist/R17Storage.h"

namespace Q52230 {

namespace {

constexpr int kNone = -1;

struct Run {
  int first;
  int last;
  int target;
};

template <size_t N>
int Lookup(const Run (&runs)[N], int value, int fallback) {
  for (const Run& r : runs)
    if (value >= r.first && value <= r.last) return r.target == kNone ? kNone : r.target + value - r.first;
  return fallback;
}

// A run mapping a range to one constant value.
struct Const {
  int first;
  int last;
  int value;
};

template <size_t N>
int LookupConst(const Const (&runs)[N], int value, int fallback) {
  for (const Const& r : runs)
    if (value >= r.first && value <= r.last) return r.value;
  return fallback;
}

// Effect types: the R17's list with this model's extra types inserted between its runs.
constexpr Run kFxType[] = {{0, 1, 0},     {2, 11, 3},     {12, 22, 14},   {23, 26, 26},   {27, 32, 33},
                           {33, 35, 40},  {36, 44, 47},   {45, 54, 57},   {55, 60, 68},   {61, 75, 75},
                           {76, 158, 94}, {159, 159, 181}, {160, 170, 183}};

constexpr Const kInsertFxBus[] = {{0, 0, 0}, {1, 7, 7}};
constexpr Run kBusSelect[] = {{0, 5, 0}};
constexpr Run kTimbreBus[] = {{0, 6, 0}};
constexpr Const kProgramControlAssign[] = {{3, 3, 1}};
constexpr Const kCombinationControlAssign[] = {{4, 4, 1}};
constexpr Run kFootSwitch[] = {{0, 14, 0}, {17, 17, 17}, {20, 37, 20}, {50, 53, 50}};
constexpr Run kFootPedal[] = {{0, 27, 0}};

// Drum-track preset patterns (672 R17 patterns, 606 of this model).
constexpr Run kDrumPattern[] = {{0, 93, 0},      {94, 350, 120},   {351, 400, 377}, {401, 450, kNone},
                                {451, 560, 427}, {561, 600, kNone}, {601, 669, 537}, {670, 671, kNone}};
constexpr int kDrumPatternCount = 672;

// Mono multisamples (1077 R17, 541 here); the first nine have no counterpart.
constexpr Run kMonoMS[] = {{0, 8, kNone}, {9, 399, 0}, {400, 699, kNone}, {700, 849, 391}, {850, 1076, kNone}};
constexpr int kMonoMSCount = 1077;
// Stereo multisamples: a negative entry -m is XL stereo m.
constexpr int kStereoMS[] = {-2, -4, -6, -8, 0, 1, 2};
// Oscillator pictures of the stereo multisamples; the mono ones follow a rule below.
constexpr int kStereoMSImage[] = {1, 1, 1, 1, 24, 24, 30};

// Mono drum samples (1609 R17, 1172 here).
constexpr int kMonoDSHead[] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 6, 4, 5, 6, 7, 0};
constexpr Run kMonoDS[] = {{18, 1181, 8}, {1182, 1608, kNone}};
constexpr int kMonoDSCount = 1609;
// Stereo drum samples (116 R17, 104 here); a negative entry -m is mono m.
constexpr int kStereoDSHead[] = {0, 1, 0, 1, 2, 3, 2, 3};
constexpr Run kStereoDS[] = {{8, 107, 4}};
constexpr int kStereoDSCount = 116;

// This model's sample counts per bank.
constexpr int ulMultiSampleSize = 541;
constexpr int ulStereoMultiSampleSize = 3;
constexpr int ulXLMultiSampleSize = 42;
constexpr int ulXLStereoMultiSampleSize = 9;
constexpr int ulDrumSampleSize = 1172;
constexpr int ulStereoDrumSampleSize = 104;
constexpr int ulXLDrumSampleSize = 908;
constexpr int ulXLStereoDrumSampleSize = 370;

int StereoDS(int n) {
  if (n < int(std::size(kStereoDSHead))) return kStereoDSHead[n];
  if (n >= 108) return -(n - 100);  // the last eight stereo samples live on as mono 8 to 15
  return Lookup(kStereoDS, n, kNone);
}

}  // namespace

int convertFxType(int r17) { return Lookup(kFxType, r17, 0); }
int convertInsertFxBusSelect(int r17) { return LookupConst(kInsertFxBus, r17, 7); }
int convertBusSelect(int r17) { return Lookup(kBusSelect, r17, 12); }
int convertTimbreBusSelect(int r17) { return Lookup(kTimbreBus, r17, 13); }
int convertDrumTrackBusSelect(int r17) { return Lookup(kTimbreBus, r17, 13); }
int convertProgramControlAssign(int r17) { return LookupConst(kProgramControlAssign, r17, 0); }
int convertCombinationControlAssign(int r17) { return LookupConst(kCombinationControlAssign, r17, 0); }
int convertFootSwitchAssign(int r17) { return Lookup(kFootSwitch, r17, 0); }
int convertFootPedalAssign(int r17) { return Lookup(kFootPedal, r17, 0); }

int convertDrumTrackPattern(int r17) {
  if (r17 < 0 || r17 >= kDrumPatternCount) return kNone;
  return Lookup(kDrumPattern, r17, kNone);
}

int oscImageForR17Multisample(int bank, int number) {
  int image = 0;
  if (bank == 0 && number >= 0 && number < kMonoMSCount) image = 1 + number * 49 / kMonoMSCount;
  else if (bank == 1 && number >= 0 && number < int(std::size(kStereoMSImage))) image = kStereoMSImage[number];
  return image > 53 ? 0 : image;
}

bool patchMultiSampleNumber(unsigned char& bank, short& number) {
  if (bank == 0) {
    if (number < 0 || number >= kMonoMSCount) return false;
    const int n = Lookup(kMonoMS, number, kNone);
    if (n < 0 || n >= ulMultiSampleSize) return false;
    number = short(n);
    return true;
  }
  if (bank == 1) {
    if (number < 0 || number >= int(std::size(kStereoMS))) return false;
    const int e = kStereoMS[number];
    if (e < 0) {
      bank = 3;
      if (-e >= ulXLStereoMultiSampleSize) return false;
      number = short(-e);
    } else {
      if (e >= ulStereoMultiSampleSize) return false;
      number = short(e);
    }
    return true;
  }
  (void)ulXLMultiSampleSize;
  return false;
}

bool patchDrumSampleNumber(unsigned char& bank, short& number) {
  if (bank == 0) {
    if (number < 0 || number >= kMonoDSCount) return false;
    const int n = number < int(std::size(kMonoDSHead)) ? kMonoDSHead[number] : Lookup(kMonoDS, number, kNone);
    if (n < 0 || n >= ulDrumSampleSize) return false;
    number = short(n);
    return true;
  }
  if (bank == 1) {
    if (number < 0 || number >= kStereoDSCount) return false;
    const int e = StereoDS(number);
    if (e < 0) {
      bank = 0;
      if (-e >= ulDrumSampleSize) return false;
      number = short(-e);
    } else {
      if (e >= ulStereoDrumSampleSize) return false;
      number = short(e);
    }
    return true;
  }
  (void)ulXLDrumSampleSize;
  (void)ulXLStereoDrumSampleSize;
  return false;
}

}  // namespace Q52230
