// A chunk handed back by a host, read as the plug-in reads it before it answers: the frame's checks for the
// kind the call names, then the state-stream loader through the bounded reader over exactly the host's bytes.
// The first byte picks the kind; the rest is the chunk.
#include <cstddef>
#include <cstdint>

#include "plugin/ChunkReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const vstchunk::Kind kind = data[0] & 1 ? vstchunk::Kind::Preset : vstchunk::Kind::Bank;
  vstchunk::DecodeChunk(data + 1, int64_t(size - 1), kind);
  return 0;
}
