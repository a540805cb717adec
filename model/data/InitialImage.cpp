#include "model/data/InitialImage.h"

#include <cstring>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/Accessor.h"
#include "model/data/Formats.h"
#include "model/data/InitRecords.h"
#include "model/data/RawField.h"
#include "model/data/SoundCommon.h"
#include "model/data/TableRegistry.h"
#include "model/data/Twister.h"

namespace Q52230::data {
namespace {

// Random values for a share of the rows of one record. Every simulated instrument varies its image as it
// starts, so the rows each table lets vary, with their accessors, are found once.
class Varier {
public:
  Varier(uint32_t seed, double share) : rng_(seed), share_(Twister::ThresholdOf(share)) {}

  void Record(uint8_t* record, TableId table) { Rows(record, Table(table), table); }

  void Rows(uint8_t* record, const std::vector<Row>& rows, TableId table) {
    const std::vector<Varied>& varied = VariedRows(rows, table);
    for (size_t i = 0; i < varied.size(); ++i) {
      i += rng_.SkipNotBelow(share_, uint32_t(varied.size() - i));
      if (i >= varied.size()) break;
      const Varied& v = varied[i];
      std::uniform_int_distribution<int32_t> value(v.row->minValue, v.row->maxValue);
      const int32_t chosen = value(rng_);
      if (v.accessor) v.accessor->Put(record, v.row->offset, chosen);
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
      std::memcpy(block, EffectInitBlocks() + t * kEffectBlockSize, kEffectBlockSize);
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

  struct Varied {
    const Row* row;
    const IAccessorI* accessor;  // null: the row takes its draws but holds no number
  };
  const std::vector<Varied>& VariedRows(const std::vector<Row>& rows, TableId table) {
    auto [it, added] = varied_.try_emplace(&rows);
    if (added)
      for (const Row& row : rows)
        if (HasValue(row) && !IsTextKind(row) && !IsSectionHeld(table, row) && !Keep(table, row))
          it->second.push_back({&row, NumericAccessor(row)});
    return it->second;
  }

  Twister rng_;
  Twister::Threshold share_;  // a row varies when its draw is below the share
  std::unordered_map<const std::vector<Row>*, std::vector<Varied>> varied_;
};

}  // namespace

void VaryImage(CHUNK_REMOTESYNTH& image, const ImageVariation& variation) {
  Varier vary(variation.seed, variation.share);
  vary.Record(image.global.b, TableId::Global);
  for (CHUNK_DRUMKIT& kit : image.drumkit) vary.Record(kit.b, TableId::DrumKit);
  for (CHUNK_ARPPATTERN& pattern : image.arppattern) vary.Record(pattern.b, TableId::ArpPattern);
  for (auto& bank : image.prog)
    for (CHUNK_PROG& program : bank) {
      vary.Sound(program.b, TableId::ProgPlay, TableId::Count);
      vary.Record(program.b + OFS_PROG_OSC, TableId::ProgEditPcm);
    }
  for (auto& bank : image.combi)
    for (CHUNK_COMBI& combi : bank) vary.Sound(combi.b, TableId::CombiPlay, TableId::CombiPlayTrk);
  for (CHUNK_SONG& song : image.song)
    if (song.trailer[0] == 0) vary.Sound(song.timbre.b, TableId::Multi, TableId::MultiTrk);
  // The edit buffers show the current sounds, which are A000 and song 0.
  image.progEdit = image.prog[0][0];
  image.combiEdit = image.combi[0][0];
  image.seqEdit = image.song[0].timbre;
}

void FillInitialImage(CHUNK_REMOTESYNTH& image, CHUNK_REMOTESYNTH_ROM* presets, const ImageVariation* variation) {
  InitAllChunk(&image);
  if (presets) InitPresetChunk(presets);
  if (variation) VaryImage(image, *variation);
}

}  // namespace Q52230::data
