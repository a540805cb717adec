// The whole memory image as the instrument starts, optionally varied from a seed so that
// tests see values other than the defaults.
#pragma once

#include <cstdint>

#include "model/RemoteSynthChunk.h"

namespace Q52230::data {

struct ImageVariation {
  uint32_t seed = 1;
  // Share of each record's parameters that get a random value inside their limits.
  double share = 0.25;
};

// The image a new instrument holds (`InitAllChunk`) and, when given, its preset programs
// (`InitPresetChunk`). With a variation, every record of the image then gets random values
// for a share of its parameters; names, the global MIDI channel, local control, the clock
// source and memory protection keep theirs, and each effect slot gets a single-size type
// with that type's parameters.
void FillInitialImage(CHUNK_REMOTESYNTH& image, CHUNK_REMOTESYNTH_ROM* presets = nullptr,
                      const ImageVariation* variation = nullptr);

// The variation alone, over an image that already holds valid records.
void VaryImage(CHUNK_REMOTESYNTH& image, const ImageVariation& variation);

}  // namespace Q52230::data
