#include "sim/SimMemory.h"

#include <cstdio>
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

void Name(uint8_t* record, const char* format, int a, int b = 0) {
  char text[SIZE_NAME + 1];
  std::snprintf(text, sizeof(text), format, a, b);
  std::memset(record, ' ', SIZE_NAME);
  std::memcpy(record, text, std::strlen(text));
}

void Tempo(uint8_t* record) {
  record[OFS_PROG_TEMPO] = 0xE0;  // 120.00 BPM, low byte first
  record[OFS_PROG_TEMPO + 1] = 0x2E;
}

}  // namespace

void SeedMemory(SimMemory& m, uint32_t seed, uint8_t globalChannel) {
  Generator gen(seed);
  gen.Fill(m.ImageBytes(), sizeof(m.image));
  gen.Fill(reinterpret_cast<uint8_t*>(&m.presets), sizeof(m.presets));
  for (auto& control : m.songControl) gen.Fill(control.data(), control.size());

  CHUNK_REMOTESYNTH& image = m.image;
  image.global.b[OFS_GLOBAL_MIDICH] = globalChannel & 0x0F;
  image.global.b[OFS_GLOBAL_CTRL] = 0x01;
  image.global.b[OFS_GLOBAL_PROTECT] = 0;
  for (uint32_t k = 0; k < NUM_DRUMKITS; ++k) Name(image.drumkit[k].b, "Sim Kit %02d", int(k));
  for (uint32_t p = 0; p < NUM_ARPPATTERNS; ++p) Name(image.arppattern[p].b, "Sim Pattern %04d", int(p));
  for (uint32_t b = 0; b < NUM_PROGBANKS; ++b) {
    for (uint32_t n = 0; n < NUM_PER_BANK; ++n) {
      Name(image.prog[b][n].b, "Sim Prog %c%03d", 'A' + int(b), int(n));
      Tempo(image.prog[b][n].b);
    }
  }
  for (uint32_t b = 0; b < NUM_COMBIBANKS; ++b) {
    for (uint32_t n = 0; n < NUM_PER_BANK; ++n) {
      Name(image.combi[b][n].b, "Sim Combi %c%03d", 'A' + int(b), int(n));
      Tempo(image.combi[b][n].b);
    }
  }
  for (uint32_t s = 0; s < NUM_SONGS; ++s) {
    Name(image.song[s].timbre.b, "Sim Song %03d", int(s));
    Tempo(image.song[s].timbre.b);
    std::memset(image.song[s].trailer, 0, sizeof(image.song[s].trailer));
    m.SetSongExists(s, s < 4);
    m.songEvents[s].assign(24, 0);
    gen.Fill(m.songEvents[s].data(), m.songEvents[s].size());
  }
  for (uint32_t b = 0; b < NUM_PRESET_PROGBANKS; ++b) {
    for (uint32_t n = 0; n < NUM_PER_BANK; ++n) Name(m.presets.prog[b][n].b, "Sim Preset %02d-%03d", int(b + 6), int(n));
  }
  std::memcpy(&image.progEdit, &image.prog[0][0], sizeof(image.progEdit));
  std::memcpy(&image.combiEdit, &image.combi[0][0], sizeof(image.combiEdit));
  std::memcpy(&image.seqEdit, &image.song[0].timbre, sizeof(image.seqEdit));
  std::memset(&image.curState, 0, sizeof(image.curState));
  image.mode = 2;
  image.reserved = 0;
}

}  // namespace zemra::sim
