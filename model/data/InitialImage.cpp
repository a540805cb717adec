#include "model/data/InitialImage.h"

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "model/data/Formats.h"
#include "model/data/InitRecords.h"
#include "model/data/RawField.h"
#include "model/data/SoundCommon.h"
#include "model/data/TableRegistry.h"

namespace Q52230::data {
namespace {

using L = ImageLayout;

void PutDigits(uint8_t* at, int value, int digits) {
  char text[8];
  std::snprintf(text, sizeof text, "%0*d", digits, value);
  std::memcpy(at, text, size_t(digits));
}

void NameSound(uint8_t* record, const char* prefix, int bank, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s %c%03d", prefix, 'A' + bank, number);
  std::memset(record, ' ', 24);
  std::memcpy(record, name, std::strlen(name));
}

// Random values for a share of the rows of one record.
class Varier {
public:
  Varier(uint32_t seed, double share) : rng_(seed), share_(share) {}

  void Record(uint8_t* record, TableId table) { Rows(record, Table(table), table); }

  void Rows(uint8_t* record, const std::vector<Row>& rows, TableId table) {
    std::uniform_real_distribution<double> pick(0.0, 1.0);
    for (const Row& row : rows) {
      if (!HasValue(row) || IsTextKind(row) || IsSectionHeld(table, row) || Keep(table, row)) continue;
      if (pick(rng_) >= share_) continue;
      std::uniform_int_distribution<int32_t> value(row.minValue, row.maxValue);
      PutValue(record, row, value(rng_));
    }
  }

  // A sound record: its own rows, its effect types (single-size, each with the new type's
  // block, itself varied) and, for combinations and songs, its 16 timbres.
  void Sound(uint8_t* record, TableId table, TableId timbres) {
    Record(record, table);
    std::uniform_int_distribution<int> type(0, 171);
    for (int slot = 0; slot < 8; ++slot) {
      int t = type(rng_);
      uint8_t* block = record + EffectSlotOffset(slot);
      std::memcpy(block, VINITCHUNK_FX() + t * kEffectBlockSize, kEffectBlockSize);
      block[64] = uint8_t(t);
      Rows(block, EffectTable(t), TableId::Count);
    }
    if (timbres == TableId::Count) return;
    for (int i = 0; i < 16; ++i) Record(record + 836 + 112 * size_t(i), timbres);
  }

private:
  static bool Keep(TableId table, const Row& row) {
    // The link depends on these: global channel, local control, clock, memory protection.
    if (table == TableId::Global)
      return (row.pid >= int32_t(0x80000205) && row.pid <= int32_t(0x80000209)) ||
             (row.pid >= int32_t(0x80000400) && row.pid <= int32_t(0x80000403));
    // Effect types are chosen by `Sound` so that each slot holds its type's block.
    return row.format == EffectTypeList();
  }

  std::mt19937 rng_;
  double share_;
};

}  // namespace

bool FillInitialImage(uint8_t* image, size_t size, const ImageVariation* variation) {
  if (!image || size != L::kSize) return false;
  std::memcpy(image + L::kGlobal, INITCHUNK_GLOBAL(), kGlobalSize);
  for (size_t k = 0; k < L::kNumKits; ++k) {
    uint8_t* kit = image + L::kDrumKits + k * kDrumKitSize;
    std::memcpy(kit, INITCHUNK_DRUMKIT(), kDrumKitSize);
    PutDigits(kit + 7, int(k), 3);
  }
  for (size_t p = 0; p < L::kNumPatterns; ++p) {
    uint8_t* pattern = image + L::kPatterns + p * kArpPatternSize;
    std::memcpy(pattern, INITCHUNK_ARPPATTERN(), kArpPatternSize);
    PutDigits(pattern + 11, int(p), 4);
  }
  for (int b = 0; b < int(L::kNumProgramBanks); ++b)
    for (int n = 0; n < 128; ++n) {
      uint8_t* program = image + L::kPrograms + size_t(b) * L::kProgramBank + size_t(n) * kProgramSize;
      std::memcpy(program, INITCHUNK_PROG(), kProgramSize);
      NameSound(program, "InitProgram", b, n);
    }
  for (int b = 0; b < int(L::kNumCombiBanks); ++b)
    for (int n = 0; n < 128; ++n) {
      uint8_t* combi = image + L::kCombis + size_t(b) * L::kCombiBank + size_t(n) * kCombiSize;
      std::memcpy(combi, INITCHUNK_COMBI(), kCombiSize);
      NameSound(combi, "InitCombi", b, n);
    }
  for (size_t s = 0; s < L::kNumSongs; ++s) {
    uint8_t* song = image + L::kSongs + s * L::kSongSize;
    std::memcpy(song, INITCHUNK_SEQTIMBRE(), kSeqTimbreSize);
    const uint8_t trailer[4] = {1, 0, 0, 0};
    std::memcpy(song + kSeqTimbreSize, trailer, 4);
  }
  uint8_t* song0 = image + L::kSongs;
  song0[kSeqTimbreSize] = 0;
  std::memset(song0, ' ', 24);
  std::memcpy(song0, "NEW SONG", 8);

  if (variation) {
    Varier vary(variation->seed, variation->share);
    vary.Record(image + L::kGlobal, TableId::Global);
    for (size_t k = 0; k < L::kNumKits; ++k) vary.Record(image + L::kDrumKits + k * kDrumKitSize, TableId::DrumKit);
    for (size_t p = 0; p < L::kNumPatterns; ++p)
      vary.Record(image + L::kPatterns + p * kArpPatternSize, TableId::ArpPattern);
    for (size_t i = 0; i < L::kNumProgramBanks * 128; ++i) {
      uint8_t* program = image + L::kPrograms + i * kProgramSize;
      vary.Sound(program, TableId::ProgPlay, TableId::Count);
      vary.Record(program + 836, TableId::ProgEditPcm);
    }
    for (size_t i = 0; i < L::kNumCombiBanks * 128; ++i)
      vary.Sound(image + L::kCombis + i * kCombiSize, TableId::CombiPlay, TableId::CombiPlayTrk);
    vary.Sound(song0, TableId::Multi, TableId::MultiTrk);
  }

  std::memcpy(image + L::kProgEdit, image + L::kPrograms, kProgramSize);
  std::memcpy(image + L::kCombiEdit, image + L::kCombis, kCombiSize);
  std::memcpy(image + L::kSongEdit, song0, kSeqTimbreSize);
  std::memset(image + L::kState, 0, 24);
  image[L::kMode] = 2;
  image[L::kMode + 1] = 0;
  return true;
}

bool FillPresetPrograms(uint8_t* presets, size_t size) {
  if (!presets || size != kPresetProgramsSize) return false;
  std::memcpy(presets, VINITCHUNK_PROG_GM_CAPITAL(), L::kProgramBank);
  const uint8_t* gmd = VINITINDICES_PROG_GMD();
  for (size_t n = 0; n < 128; ++n)
    std::memcpy(presets + 10 * L::kProgramBank + n * kProgramSize, VINITCHUNK_PROG_GMD() + gmd[n] * kProgramSize,
                kProgramSize);
  const int8_t* index = VINITINDICES_PROG_GM_VARIATION();
  for (size_t v = 1; v <= 9; ++v)
    for (size_t n = 0; n < 128; ++n) {
      uint8_t* dst = presets + v * L::kProgramBank + n * kProgramSize;
      int8_t i = index[(v - 1) * 128 + n];
      if (i >= 0) {
        std::memcpy(dst, VINITCHUNK_PROG_GM_VARIATION() + size_t(i) * kProgramSize, kProgramSize);
        continue;
      }
      // A starred copy of the GM program: its name moves one place right behind a "*".
      std::memcpy(dst, VINITCHUNK_PROG_GM_CAPITAL() + n * kProgramSize, kProgramSize);
      std::memmove(dst + 1, dst, 23);
      dst[0] = '*';
    }
  return true;
}

}  // namespace Q52230::data
