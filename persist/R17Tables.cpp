// The R17 value maps, written as runs: values first..last map to target + (value - first), or all to
// -1 (no counterpart) when target is kNone. Runs not listed in a table give its fallback. The long tables
// are expanded from their runs at compile time.
#include <array>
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
constexpr int Lookup(const Run (&runs)[N], int value, int fallback) {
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
constexpr int LookupConst(const Const (&runs)[N], int value, int fallback) {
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

// Mono multisamples (1077 R17, 541 here); the first nine have no counterpart.
constexpr Run kMonoMS[] = {{0, 8, kNone}, {9, 399, 0}, {400, 699, kNone}, {700, 849, 391}, {850, 1076, kNone}};

// Mono drum samples (1609 R17, 1172 here).
constexpr int kMonoDSHead[] = {0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 6, 4, 5, 6, 7, 0};
constexpr Run kMonoDS[] = {{18, 1181, 8}, {1182, 1608, kNone}};
// Stereo drum samples (116 R17, 104 here); a negative entry -m is mono m.
constexpr int kStereoDSHead[] = {0, 1, 0, 1, 2, 3, 2, 3};
constexpr Run kStereoDS[] = {{8, 107, 4}};

// This model's sample counts per bank.
constexpr int ulMultiSampleSize = 541;
constexpr int ulStereoMultiSampleSize = 3;
constexpr int ulXLMultiSampleSize = 42;
constexpr int ulXLStereoMultiSampleSize = 9;
constexpr int ulDrumSampleSize = 1172;
constexpr int ulStereoDrumSampleSize = 104;
constexpr int ulXLDrumSampleSize = 908;
constexpr int ulXLStereoDrumSampleSize = 370;

constexpr int StereoDS(int n) {
  if (n < int(std::size(kStereoDSHead))) return kStereoDSHead[n];
  if (n >= 108) return -(n - 100);  // the last eight stereo samples live on as mono 8 to 15
  return Lookup(kStereoDS, n, kNone);
}

template <class T, size_t N, class F>
constexpr std::array<T, N> Table(F valueOf) {
  std::array<T, N> table{};
  for (size_t i = 0; i < N; ++i) table[i] = T(valueOf(int(i)));
  return table;
}

template <class Array>
constexpr int At(const Array& table, int value, int fallback) {
  return value >= 0 && value < int(table.size()) ? table[size_t(value)] : fallback;
}

}  // namespace

constexpr std::array<short, 171> Q80440_To_Q52230_Conv_FxType =
    Table<short, 171>([](int t) { return Lookup(kFxType, t, 0); });
constexpr std::array<short, 672> convTable_Q80440ToQ52230 =
    Table<short, 672>([](int p) { return Lookup(kDrumPattern, p, kNone); });
constexpr std::array<short, 1077> Q80440_To_Q52230_Conv_MonoMS =
    Table<short, 1077>([](int n) { return Lookup(kMonoMS, n, kNone); });
constexpr std::array<short, 7> Q80440_To_Q52230_Conv_StereoMS = {-2, -4, -6, -8, 0, 1, 2};
constexpr std::array<short, 1609> Q80440_To_Q52230_Conv_MonoDS = Table<short, 1609>([](int n) {
  return n < int(std::size(kMonoDSHead)) ? kMonoDSHead[n] : Lookup(kMonoDS, n, kNone);
});
constexpr std::array<short, 116> Q80440_To_Q52230_Conv_StereoDS = Table<short, 116>(StereoDS);
// The mono pictures spread evenly over the R17's list.
constexpr std::array<unsigned char, 1077> OSCImageForR17MonoMS =
    Table<unsigned char, 1077>([](int n) { return 1 + n * 49 / 1077; });
constexpr std::array<unsigned char, 7> OSCImageForR17StereoMS = {1, 1, 1, 1, 24, 24, 30};

int convertFxType(int r17) { return At(Q80440_To_Q52230_Conv_FxType, r17, 0); }
int convertInsertFxBusSelect(int r17) { return LookupConst(kInsertFxBus, r17, 7); }
int convertBusSelect(int r17) { return Lookup(kBusSelect, r17, 12); }
int convertTimbreBusSelect(int r17) { return Lookup(kTimbreBus, r17, 13); }
int convertDrumTrackBusSelect(int r17) { return Lookup(kTimbreBus, r17, 13); }
int Q80440PcmProgramStorage::convertControlAssign(int r17) { return LookupConst(kProgramControlAssign, r17, 0); }
int Q80440CombinationStorage::convertControlAssign(int r17) { return LookupConst(kCombinationControlAssign, r17, 0); }
int convertFootSwitchAssign(int r17) { return Lookup(kFootSwitch, r17, 0); }
int convertFootPedalAssign(int r17) { return Lookup(kFootPedal, r17, 0); }

int convertDrumTrackPattern(int r17) { return At(convTable_Q80440ToQ52230, r17, kNone); }

int oscImageForR17Multisample(int bank, int number) {
  int image = 0;
  if (bank == 0) image = At(OSCImageForR17MonoMS, number, 0);
  else if (bank == 1) image = At(OSCImageForR17StereoMS, number, 0);
  return image > 53 ? 0 : image;
}

bool patchMultiSampleNumber(unsigned char& bank, short& number) {
  if (bank == 0) {
    const int n = At(Q80440_To_Q52230_Conv_MonoMS, number, kNone);
    if (n < 0 || n >= ulMultiSampleSize) return false;
    number = short(n);
    return true;
  }
  if (bank == 1) {
    if (number < 0 || number >= int(Q80440_To_Q52230_Conv_StereoMS.size())) return false;
    const int e = Q80440_To_Q52230_Conv_StereoMS[size_t(number)];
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
    const int n = At(Q80440_To_Q52230_Conv_MonoDS, number, kNone);
    if (n < 0 || n >= ulDrumSampleSize) return false;
    number = short(n);
    return true;
  }
  if (bank == 1) {
    if (number < 0 || number >= int(Q80440_To_Q52230_Conv_StereoDS.size())) return false;
    const int e = Q80440_To_Q52230_Conv_StereoDS[size_t(number)];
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
