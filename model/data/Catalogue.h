// The instrument's built-in sample catalogue and preset drum-pattern names, as the sample
// and pattern converters read them. Built on first use from naming rules.
#pragma once

#include <cstdint>

namespace Q52230 {

constexpr unsigned long ulMultiSampleSize = 541, ulXLMultiSampleSize = 42;
constexpr unsigned long ulDrumSampleSize = 1172, ulXLDrumSampleSize = 908;
constexpr unsigned long ulSampleRelativeSize = 5812, ulXLSampleRelativeSize = 2190;
constexpr unsigned long ulSampleSize = 5136, ulXLSampleSize = 3058;
constexpr unsigned long ulStereoMultiSampleSize = 3, ulXLStereoMultiSampleSize = 9;
constexpr unsigned long ulStereoDrumSampleSize = 104, ulXLStereoDrumSampleSize = 370;
constexpr unsigned long ulPresetPatternSize = 606;

// Mono multisample record (28 bytes).
struct MultiSampleInfo {
  uint16_t firstZone;
  uint8_t zoneCount;
  uint8_t secondStart;  // number of extra start points
  char name[24];
};
// Mono drum-sample record (28 bytes).
struct DrumSampleInfo {
  int16_t sample;  // negative: none
  uint8_t unused;
  uint8_t secondStart;
  char name[24];
};
// Zone record (20 bytes).
struct SampleRelativeInfo {
  int16_t sample;  // negative: none
  uint8_t bottomKey, topKey, originalKey, level;
  uint8_t reserved[14];
};
// Sample record (60 bytes); bit 0 of the fourth byte marks a compressed sample.
struct SampleInfo {
  uint8_t channels, bits, rateCode, flags;
  uint32_t start, length, loopStart;
  uint8_t reserved[44];
};
// Entry of the stereo lists.
struct StereoSampleName {
  const char* name;  // 24 characters, space padded
  int32_t secondStart;
  int32_t compressed;
};

static_assert(sizeof(MultiSampleInfo) == 28 && sizeof(DrumSampleInfo) == 28);
static_assert(sizeof(SampleRelativeInfo) == 20 && sizeof(SampleInfo) == 60);

extern const MultiSampleInfo* const aoMultiSampleInfo;
extern const MultiSampleInfo* const aoXLMultiSampleInfo;
extern const DrumSampleInfo* const aoDrumSampleInfo;
extern const DrumSampleInfo* const aoXLDrumSampleInfo;
extern const SampleRelativeInfo* const aoSampleRelativeInfo;
extern const SampleRelativeInfo* const aoXLSampleRelativeInfo;
extern const SampleInfo* const aoSampleInfo;
extern const SampleInfo* const aoXLSampleInfo;
extern const StereoSampleName* const SAMPLENAMES_MS_Q52230_STEREO;
extern const StereoSampleName* const SAMPLENAMES_MS_Q52230_XLSTEREO;
extern const StereoSampleName* const SAMPLENAMES_DS_Q52230_STEREO;
extern const StereoSampleName* const SAMPLENAMES_DS_Q52230_XLSTEREO;
// 606 names of 24 characters, space padded, from "Off" and "Pop & Ballad 1 [All]" on.
extern const char* const* const PRESETPATTERNNAMES;

}  // namespace Q52230
