#include "sim/SimMemory.h"

#include "model/data/InitialImage.h"

#include <cstring>

namespace zemra::sim {
namespace {

using namespace Q52230;

// splitmix64: small, fast and the same on every platform.
class Generator {
 public:
  explicit Generator(uint64_t seed) : state(seed) {}
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  void Fill(uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; i += 8) {
      uint64_t v = Next();
      std::memcpy(p + i, &v, n - i < 8 ? n - i : 8);
    }
  }

 private:
  uint64_t state;
};

}  // namespace

void SimMemory::TakeSongControl(unsigned song) {
  if (song >= NUM_SONGS) return;
  const uint8_t* control = songControl[song].data();
  image.song[song].trailer[OFS_SONG_TRACK - SIZE_SEQTIMBRE] = control[1] & 15;
  std::memcpy(image.song[song].timbre.b + OFS_PROG_TEMPO, control + 4, 2);
}

void SeedMemory(SimMemory& m, uint32_t seed, uint8_t globalChannel) {
  // The instrument starts from the editor's own initial records, varied within each parameter's limits,
  // so that the two sides agree on every byte's meaning and tests still see non-default values.
  const data::ImageVariation variation{seed, 0.25};
  data::FillInitialImage(m.image, &m.presets, &variation);
  Generator gen(seed);
  for (auto& control : m.songControl) gen.Fill(control.data(), control.size());

  CHUNK_REMOTESYNTH& image = m.image;
  image.global.b[OFS_GLOBAL_MIDICH] = globalChannel & 0x0F;
  image.global.b[OFS_GLOBAL_CTRL] = 0x01;
  image.global.b[OFS_GLOBAL_PROTECT] = 0;
  for (uint32_t s = 0; s < NUM_SONGS; ++s) {
    std::memset(image.song[s].trailer, 0, sizeof(image.song[s].trailer));
    m.SetSongExists(s, s < 4);
    // The control block agrees with the record: a track of its own for each song, the record's tempo.
    uint8_t* control = m.songControl[s].data();
    control[1] = uint8_t((control[1] & 0xF0) | (s & 15));
    std::memcpy(control + 4, image.song[s].timbre.b + OFS_PROG_TEMPO, 2);
    m.TakeSongControl(s);
    m.songEvents[s].assign(24, 0);
    gen.Fill(m.songEvents[s].data(), m.songEvents[s].size());
  }
  std::memcpy(&image.progEdit, &image.prog[0][0], sizeof(image.progEdit));
  std::memcpy(&image.combiEdit, &image.combi[0][0], sizeof(image.combiEdit));
  std::memcpy(&image.seqEdit, &image.song[0].timbre, sizeof(image.seqEdit));
  std::memset(&image.curState, 0, sizeof(image.curState));
  image.mode = 2;
  image.reserved = 0;
}

}  // namespace zemra::sim
