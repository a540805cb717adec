// A chunk handed back by a host, read as the plug-in reads it: the size and header checks, then the
// state-stream loader through the bounded reader over exactly the host's bytes.
#include <memory>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Persist.h"
#include "plugin/ChunkReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* image = new Q52230::CHUNK_REMOTESYNTH();
  if (vstchunk::CheckChunk(data, int64_t(size))) return 0;
  vstchunk::BoundedReader in(data, size);
  Q52230::PERSISTPARAMS params{};
  params.image = image;
  Q52230::CDirtyFlagSet dirty;
  try {
    Q52230::PersistLoadStream(in, &params, dirty);
  } catch (const std::exception&) {
    // Refusals are the expected answer to most inputs.
  }
  return 0;
}
