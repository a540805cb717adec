#pragma once
// The simulated instrument's memory: the same image layout as the editor's (global, kits, patterns,
// program and combination banks, songs, edit buffers, current state, mode), the read-only preset program
// banks, and beside them each song's control and event blocks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/RemoteSynthChunk.h"

namespace zemra::sim {

constexpr size_t kSongControlSize = Q52230::SIZE_SEQCTRL;  // 5,924
constexpr size_t kMaxSongEventsSize = 65536;

struct SimMemory {
  Q52230::CHUNK_REMOTESYNTH image;
  Q52230::CHUNK_REMOTESYNTH_ROM presets;
  std::array<std::array<uint8_t, kSongControlSize>, Q52230::NUM_SONGS> songControl;
  std::array<std::vector<uint8_t>, Q52230::NUM_SONGS> songEvents;
  // What the global arpeggiator parameters act on: the last sound mode (0 to 4) and the arpeggiator (0 A,
  // 1 B) that the last arpeggio-pattern parameter change named.
  uint8_t soundMode = 2;
  uint8_t arpeggiator = 0;
  // Per switch slot of the program edit buffer's tone adjust: the value its absolute parameter takes while
  // the switch is off.
  std::array<int16_t, 8> toneAdjustAside{};
  // Each option multisample bank held, by bank id: its multisamples (0 for a bank not held) and the number
  // of its first, from which the others count up.
  struct OptionMultisamples {
    uint16_t count = 0;
    uint16_t first = 0;
  };
  std::array<OptionMultisamples, 128> optionMultisamples{};

  bool SongExists(unsigned song) const { return song < Q52230::NUM_SONGS && image.song[song].trailer[0] == 0; }
  void SetSongExists(unsigned song, bool exists) { image.song[song].trailer[0] = exists ? 0 : 1; }

  // A song's control block carries its current track (byte 1, bits 0 to 3) and tempo (bytes 4 and 5, in
  // the record's byte order); the song record keeps both too (trailer byte 1, record bytes 792 and 793).
  void TakeSongControl(unsigned song);

  uint8_t GlobalChannel() const { return image.global.b[Q52230::OFS_GLOBAL_MIDICH] & 0x0F; }
  bool MemoryProtected() const { return image.global.b[Q52230::OFS_GLOBAL_PROTECT] != 0; }
  uint8_t* ImageBytes() { return reinterpret_cast<uint8_t*>(&image); }
  const uint8_t* ImageBytes() const { return reinterpret_cast<const uint8_t*>(&image); }
};

// The one place that decides the initial memory: the editor's initial records varied from `seed` (the same
// seed gives the same bytes), song control and event blocks from the same seed, songs 0 to 3 in use and the rest empty,
// the given global channel, memory protect off, local control on, Program Play with A000 current.
// With `longestNames`, every name is then as long as its list allows (FillLongestNames).
void SeedMemory(SimMemory& memory, uint32_t seed, uint8_t globalChannel, bool longestNames = false);

// Every name a page shows at its longest: each stored name (programs, combinations, songs, kits, patterns) all
// 24 characters, each effect slot the single-size type with the widest name, each oscillator zone the
// multisample with the widest name and each kit layer the drum sample with the widest name.
void FillLongestNames(SimMemory& memory);

}  // namespace zemra::sim
