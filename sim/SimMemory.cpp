#include "sim/SimMemory.h"

#include "model/data/Catalogue.h"
#include "model/data/InitialImage.h"
#include "sim/SimParams.h"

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

constexpr size_t kCategory = 846, kDrumTrackNumber = 830, kDrumTrackBank = 831, kOscillators = 836;
constexpr uint8_t kDrumCategory = 15;
constexpr uint32_t kRomMonoSamples = 541, kRomStereoSamples = 3;

bool DrumProgram(const CHUNK_PROG& p) { return (p.b[kCategory] & 0x1F) == kDrumCategory; }

// The varied records are made to hold together as the instrument's own would: a drum track plays a drum
// program, an oscillator plays from the built-in banks (no option bank is loaded at first), only a sample with
// extra start points starts anywhere but at its beginning, and the tempo delays' "time over" indicators say
// what their settings give.
void MakeConsistent(SimMemory& m) {
  CHUNK_REMOTESYNTH& image = m.image;
  auto program = [&](unsigned bank, unsigned n) -> CHUNK_PROG& {
    return bank < NUM_PROGBANKS ? image.prog[bank][n] : m.presets.prog[bank - NUM_PROGBANKS][n];
  };
  const unsigned banks = NUM_PROGBANKS + unsigned(std::size(m.presets.prog));
  // Drum tracks name the first drum program of the user banks (one is made when there is none).
  unsigned drumBank = 0, drumNumber = 127;
  bool found = false;
  for (unsigned b = 0; b < NUM_PROGBANKS && !found; ++b)
    for (unsigned n = 0; n < 128 && !found; ++n)
      if (DrumProgram(program(b, n))) drumBank = b, drumNumber = n, found = true;
  if (!found) program(0, 127).b[kCategory] = uint8_t((program(0, 127).b[kCategory] & 0xE0) | kDrumCategory);
  for (auto& bank : image.combi)
    for (CHUNK_COMBI& combi : bank) UpdateTimeOverOfSound(combi.b, 0);
  for (unsigned b = 0; b < banks; ++b) {
    for (unsigned n = 0; n < 128; ++n) {
      uint8_t* p = program(b, n).b;
      const unsigned refBank = p[kDrumTrackBank], refNumber = p[kDrumTrackNumber] & 0x7F;
      if (refBank >= NUM_PROGBANKS || !DrumProgram(program(refBank, refNumber))) {
        p[kDrumTrackBank] = uint8_t(drumBank);
        p[kDrumTrackNumber] = uint8_t(drumNumber);
      }
      UpdateTimeOverOfSound(p, 2);
      const bool drums = (p[kOscillators] & 7) >= 2;  // drum kits have no start points
      for (size_t osc : {168u, 608u}) {
        for (size_t z = 0; z < 8; ++z) {
          uint8_t* zone = p + kOscillators + osc + 8 * z;
          if (zone[1] > 3) zone[1] = 0;
          if (drums) continue;
          const unsigned sample = unsigned(zone[2] | (zone[3] & 0x3F) << 8);
          int starts = 1;
          if (zone[1] == 0) starts = sample < kRomMonoSamples ? aoMultiSampleInfo[sample].secondStart : 0;
          if (zone[1] == 1) starts = sample < kRomStereoSamples ? SAMPLENAMES_MS_Q52230_STEREO[sample].secondStart : 0;
          if (starts == 0) zone[5] &= 0xF0;
        }
      }
    }
  }
}

}  // namespace

void SimMemory::TakeSongControl(unsigned song) {
  if (song >= NUM_SONGS) return;
  const uint8_t* control = songControl[song].data();
  image.song[song].trailer[OFS_SONG_TRACK - SIZE_SEQTIMBRE] = control[1] & 15;
  std::memcpy(image.song[song].timbre.b + OFS_PROG_TEMPO, control + 4, 2);
}

void SeedMemory(SimMemory& m, uint32_t seed, uint8_t globalChannel, bool longestNames) {
  // The instrument starts from the editor's own initial records, varied within each parameter's limits,
  // so that the two sides agree on every byte's meaning and tests still see non-default values.
  const data::ImageVariation variation{seed, 0.25};
  data::FillInitialImage(m.image, &m.presets, &variation);
  if (longestNames) FillLongestNames(m);
  MakeConsistent(m);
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
    UpdateTimeOverOfSound(image.song[s].timbre.b, 4);
    m.songEvents[s].assign(24, 0);
    gen.Fill(m.songEvents[s].data(), m.songEvents[s].size());
  }
  // A000 is current, its tone adjust as a program change leaves it.
  std::memcpy(&image.progEdit, &image.prog[0][0], sizeof(image.progEdit));
  ResetToneAdjust(m);
  std::memcpy(&image.combiEdit, &image.combi[0][0], sizeof(image.combiEdit));
  std::memcpy(&image.seqEdit, &image.song[0].timbre, sizeof(image.seqEdit));
  std::memset(&image.curState, 0, sizeof(image.curState));
  image.mode = 2;
  image.reserved = 0;
}

}  // namespace zemra::sim
