// The state-stream loader (native, VST-wrapped and .PCG forms) on arbitrary bytes.
#include <memory>
#include <sstream>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Persist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static auto* image = new Q52230::CHUNK_REMOTESYNTH();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::istringstream in(bytes, std::ios::binary);
    Q52230::FTYPE type;
    unsigned char product;
    Q52230::PersistFindStreamType(in, &type, &product);
  }
  {
    std::istringstream in(bytes, std::ios::binary);
    Q52230::PERSISTPARAMS params{};
    params.image = image;
    params.index = size % 2 ? 12 : 3;  // a valid bank, kit or pattern index for the indexed types, or not
    Q52230::CDirtyFlagSet dirty;
    try {
      Q52230::PersistLoadStream(in, &params, dirty);
    } catch (const std::exception&) {
      // Refusals are the expected answer to most inputs.
    }
  }
  return 0;
}
