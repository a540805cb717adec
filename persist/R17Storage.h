#pragma once
// Records of the sibling model R17, converted into this model's records on .PCG import. Each storage
// keeps a private copy of one R17 record; convertToQ52230Storage fills the caller's vector.
#include <array>
#include <cstdint>
#include <vector>

namespace Q52230 {

constexpr unsigned kR17ProgramSize = 1788;
constexpr unsigned kR17CombinationSize = 2628;
constexpr unsigned kR17DrumKitSize = 12824;
constexpr unsigned kR17DrumKeySize = 100;
constexpr unsigned kR17ArpPatternSize = 424;
constexpr unsigned kR17GlobalSize = 17344;

// Value maps; a value past a table's end gives its fallback.
int convertFxType(int r17);
int convertInsertFxBusSelect(int r17);
int convertBusSelect(int r17);
int convertTimbreBusSelect(int r17);
int convertDrumTrackBusSelect(int r17);
int convertFootSwitchAssign(int r17);
int convertFootPedalAssign(int r17);
// R17 preset drum-track pattern to this model's (0 to 605), or -1 without a counterpart.
int convertDrumTrackPattern(int r17);
// Oscillator picture (0 to 53) of an R17 multisample; 0 for anything unknown.
int oscImageForR17Multisample(int bank, int number);

// The conversion tables, indexed by the R17 value; -1 marks a value without counterpart.
extern const std::array<short, 171> Q80440_To_Q52230_Conv_FxType;
extern const std::array<short, 672> convTable_Q80440ToQ52230;  // drum-track preset patterns
extern const std::array<short, 1077> Q80440_To_Q52230_Conv_MonoMS;
extern const std::array<short, 7> Q80440_To_Q52230_Conv_StereoMS;  // -m: XL stereo multisample m
extern const std::array<short, 1609> Q80440_To_Q52230_Conv_MonoDS;
extern const std::array<short, 116> Q80440_To_Q52230_Conv_StereoDS;  // -m: mono drum sample m
// The oscillator picture of an R17 mono or stereo multisample.
extern const std::array<unsigned char, 1077> OSCImageForR17MonoMS;
extern const std::array<unsigned char, 7> OSCImageForR17StereoMS;

// Multisample and drum-sample numbers: bank 0 mono, 1 stereo, 2 XL mono, 3 XL stereo. Both change in
// place; false when the sample has no counterpart (the bank may already have changed).
bool patchMultiSampleNumber(unsigned char& bank, short& number);
bool patchDrumSampleNumber(unsigned char& bank, short& number);

class Q80440PcmProgramStorage {
 public:
  Q80440PcmProgramStorage(const unsigned char* data, unsigned int size) : record(data, data + size) {}
  // Empty unless the record is 1788 bytes.
  void convertToQ52230Storage(std::vector<unsigned char>& out) const;
  // The program's control assignment (3 bits).
  static int convertControlAssign(int r17);

 private:
  std::vector<unsigned char> record;
};

class Q80440CombinationStorage {
 public:
  Q80440CombinationStorage(const unsigned char* data, unsigned int size) : record(data, data + size) {}
  void convertToQ52230Storage(std::vector<unsigned char>& out) const;
  // The combination's control assignment (3 bits).
  static int convertControlAssign(int r17);

 private:
  std::vector<unsigned char> record;
};

class Q80440DrumKitStorage {
 public:
  Q80440DrumKitStorage(const unsigned char* data, unsigned int size) : record(data, data + size) {}
  // The 25,112-byte kit; empty unless the record is 12,824 bytes, so nothing is read past its end.
  void convertToQ52230Storage(std::vector<unsigned char>& out) const;

 private:
  std::vector<unsigned char> record;
};

class Q80440GlobalStorage {
 public:
  explicit Q80440GlobalStorage(const std::vector<unsigned char>& r17) : record(r17) {}
  // Merges into global, which holds the current global record; nothing changes unless both are 17,344 bytes.
  void convertToQ52230Storage(std::vector<unsigned char>& global) const;

 private:
  std::vector<unsigned char> record;
};

class Q80440ArpPatternStorage {
 public:
  Q80440ArpPatternStorage(const unsigned char* data, unsigned int size) : record(data, data + size) {}
  void convertToQ52230Storage(std::vector<unsigned char>& out) const;

 private:
  std::vector<unsigned char> record;
};

}  // namespace Q52230
