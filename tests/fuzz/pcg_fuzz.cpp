// The .PCG reader on arbitrary bytes, for both products.
#include <sstream>
#include <string>

#include "model/RemoteSynthChunk.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Pcg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once and not reset, so each import writes over what earlier inputs left in the image.
  static auto* image = new Q52230::CHUNK_REMOTESYNTH();
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
  Q52230::CDirtyFlagSet dirty;
  Q52230::CImportPcg(image, dirty).import(in);
  // A second stream starts at the first byte, whatever position or error state the import left in
  // the other.
  std::istringstream sniff(std::string(reinterpret_cast<const char*>(data), size), std::ios::binary);
  int kind = 0;
  Q52230::CImportPcg::getPcgStreamInfoEx(sniff, &kind);
  return 0;
}
