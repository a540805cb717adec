#include "sim/SimMemory.h"

#include <cstring>
#include <string>

#include "model/data/Catalogue.h"
#include "model/data/Formats.h"
#include "model/data/InitRecords.h"
#include "model/data/SoundCommon.h"
#include "model/data/TableRegistry.h"
#include "style/BmpFontMetrics.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

constexpr int kSingleSizeEffects = 172;  // types from here on take two slots
constexpr size_t kOscillatorBytes = OFS_PROG_OSC, kZonesOf = 8;
constexpr size_t kOscillatorBlocks[] = {168, 608};
// A name of every character the instrument's name fields take, as wide as a person's longest would be.
constexpr char kLongestName[] = "Wide Stereo Mellow Pad 1";
static_assert(sizeof kLongestName - 1 == SIZE_NAME);

// Pixels in the pages' plain face, without the blanks that pad a name to its field.
int Width(const char* name, size_t length) {
  const BmpFontMetrics& plain = GetBmpFontMetrics(1);
  length = strnlen(name, length);
  while (length > 0 && name[length - 1] == ' ') --length;
  int width = 0;
  for (size_t i = 0; i < length; ++i) width += plain.advance[static_cast<unsigned char>(name[i]) & 0x7F];
  return width;
}

// The entry whose name takes the most room in the pages' plain face: the one a field must hold.
template <class Name>
unsigned Widest(unsigned count, Name name) {
  unsigned widest = 0;
  for (unsigned i = 1; i < count; ++i)
    if (Width(name(i), 24) > Width(name(widest), 24)) widest = i;
  return widest;
}

void PutSample(uint8_t* field, unsigned number) {
  field[0] = uint8_t(number & 0xFF);
  field[1] = uint8_t((field[1] & 0xC0) | (number >> 8 & 0x3F));
}

void Name(uint8_t* record) { std::memcpy(record, kLongestName, SIZE_NAME); }

// Every effect slot of a sound record holds the single-size type with the widest name, in its own settings.
void Effects(uint8_t* record, int type) {
  for (int slot = 0; slot < 8; ++slot) {
    uint8_t* block = record + data::EffectSlotOffset(slot);
    std::memcpy(block, data::EffectInitBlocks() + type * data::kEffectBlockSize, data::kEffectBlockSize);
    block[OFS_FXSET_TYPE] = uint8_t(type);
  }
}

}  // namespace

void FillLongestNames(SimMemory& m) {
  const int effect = int(Widest(kSingleSizeEffects, [](unsigned t) { return data::kEffectTypeNames[t]; }));
  const unsigned multisample = Widest(unsigned(ulMultiSampleSize), [](unsigned i) { return aoMultiSampleInfo[i].name; });
  const unsigned drumSample = Widest(unsigned(ulDrumSampleSize), [](unsigned i) { return aoDrumSampleInfo[i].name; });
  CHUNK_REMOTESYNTH& image = m.image;
  for (CHUNK_DRUMKIT& kit : image.drumkit) {
    Name(kit.b);
    for (size_t key = 0; key < 128; ++key)
      for (size_t layer = 0; layer < 8; ++layer) {
        uint8_t* at = kit.b + OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * key + 20 * layer;
        at[1] = 0;  // the built-in mono drum samples
        PutSample(at + 2, drumSample);
      }
  }
  for (CHUNK_ARPPATTERN& pattern : image.arppattern) Name(pattern.b);
  for (auto& bank : image.prog)
    for (CHUNK_PROG& program : bank) {
      Name(program.b);
      Effects(program.b, effect);
      if ((program.b[kOscillatorBytes] & 7) >= 2) continue;  // a drum program's zones name kits, already filled
      for (size_t osc : kOscillatorBlocks)
        for (size_t z = 0; z < kZonesOf; ++z) {
          uint8_t* zone = program.b + kOscillatorBytes + osc + 8 * z;
          zone[1] = 0;  // the built-in mono multisamples
          PutSample(zone + 2, multisample);
        }
    }
  for (auto& bank : image.combi)
    for (CHUNK_COMBI& combi : bank) {
      Name(combi.b);
      Effects(combi.b, effect);
    }
  for (CHUNK_SONG& song : image.song) {
    Name(song.timbre.b);
    Effects(song.timbre.b, effect);
  }
}

}  // namespace zemra::sim
