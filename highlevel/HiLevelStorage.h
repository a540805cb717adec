#pragma once
// The macro preset store: 128 presets of one knob each (64 for single programs, 64 for double ones),
// kept only in the editor and saved to a file of its own, byte for byte as in memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Q52230 {

// One place for the store's counts: a preset holds 16 slots (36-byte entries), a knob preset number
// runs 0..64 (0 = none, n = preset n - 1), a slot target 0..764 (an assign-list index).
constexpr int kHiLevelSlotsPerSet = 16;
constexpr int kHiLevelLinksPerSlot = 4;
constexpr int kHiLevelSetsPerHalf = 64;
constexpr int kHiLevelSetCount = 2 * kHiLevelSetsPerHalf;
constexpr int kHiLevelKnobPresetLast = kHiLevelSetsPerHalf;
constexpr uint32_t kHiLevelTargetLast = 764;
constexpr uint32_t kHiLevelNoTarget = 0xFFFFFFFF;

// One translator link as stored: type, six options, and whether the next link follows.
struct STranslatorParam {
  uint8_t type;
  int8_t option[6];
  uint8_t chain;
};

// One target and its chain of up to four links.
struct STranslatorSet {
  uint8_t target[4];  // little-endian whatever the host, as in the file
  STranslatorParam link[kHiLevelLinksPerSlot];

  uint32_t GetTarget() const;
  void SetTarget(uint32_t value);
  // 1..764; 0, 0xFFFFFFFF and anything above 764 mean no target.
  bool HasTarget() const;
};

struct SHilevelParamSet {
  char name[24];  // padded with spaces, no terminator
  STranslatorSet slot[kHiLevelSlotsPerSet];

  // The leading characters in 0x20..0x7F, as every record name reads.
  std::string GetName() const;
};

static_assert(sizeof(STranslatorParam) == 8 && sizeof(STranslatorSet) == 36 && sizeof(SHilevelParamSet) == 600);

using HiLevelStore = std::array<SHilevelParamSet, kHiLevelSetCount>;
constexpr size_t kHiLevelFileSize = sizeof(HiLevelStore);
static_assert(kHiLevelFileSize == 76800);

// Name "Off", no target in any slot.
extern const SHilevelParamSet INIT_PRESET_HILVLPARAMSET;
// Records 0..63 the single half, 64..127 the double half.
extern HiLevelStore theHiLevelParamStorage;

// Fills the store with presets S00..S63 and D00..D63, every slot without a target, and makes the
// store the source of the preset names the converters show.
void InitHighLevelChunk();

// Replaces the file whole, or leaves it as it was and returns false.
bool SaveHiLevelData(const char* path);
// True only when the file held exactly one whole store; otherwise the store is unchanged.
bool LoadHiLevelData(const char* path);
// The same check on bytes already read.
bool LoadHiLevelImage(const void* data, size_t size);

// The preset file: $XDG_DATA_HOME/zemra-editor/macro-presets.bin (else ~/.local/share/...).
std::string HiLevelDataPath();

}  // namespace Q52230
