// The whole memory image as the instrument starts: every region filled from the initial
// records, optionally varied from a seed so that tests see values other than the defaults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Q52230::data {

// Regions of the memory image.
struct ImageLayout {
  static constexpr size_t kGlobal = 0, kDrumKits = 17344, kNumKits = 48, kPatterns = 1222720,
                          kNumPatterns = 1028, kPrograms = 1658592, kNumProgramBanks = 6,
                          kProgramBank = 241152, kCombis = 3105504, kNumCombiBanks = 4, kCombiBank = 336384,
                          kSongs = 4451040, kNumSongs = 128, kSongSize = 2632, kProgEdit = 4787936,
                          kCombiEdit = 4789820, kSongEdit = 4792448, kState = 4795076, kMode = 4795100,
                          kSize = 4795102;
};

struct ImageVariation {
  uint32_t seed = 1;
  // Share of each record's parameters that get a random value inside their limits.
  double share = 0.25;
};

// Fills `image` (kSize bytes; nothing happens for another size) as a new instrument holds
// it: global data, kits "Drumkit000" .., patterns "ArpeggioPat0000" .., programs
// "InitProgram A000" .., combinations "InitCombi A000" .., song 0 "NEW SONG" and 127 empty
// songs, the edit buffers, a zero current-state block and Program Play mode. With a
// variation, every record then gets random values (names, the MIDI channel, local control,
// clock source and memory protection keep theirs). Returns false for a wrong size.
bool FillInitialImage(uint8_t* image, size_t size, const ImageVariation* variation = nullptr);

// Builds the 11 preset program banks (GM, g(1) to g(9), g(d)): 2,652,672 bytes.
bool FillPresetPrograms(uint8_t* presets, size_t size);
constexpr size_t kPresetProgramsSize = 11 * ImageLayout::kProgramBank;

}  // namespace Q52230::data
