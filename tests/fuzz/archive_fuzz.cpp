// Archive decoder on arbitrary bytes; and every archive the encoder writes expands to its input.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "persist/VaelArchiver.h"
#include "tests/fuzz/Exact.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t out[1 << 16];
  Q52230::CVaelArchiver::extractData(data, size, out, sizeof out);

  unsigned int archiveSize = 0;
  std::unique_ptr<unsigned char[]> archive(Q52230::CVaelArchiver::compressData(data, unsigned(size), &archiveSize));
  std::unique_ptr<uint8_t[]> back(new uint8_t[size + 1]);
  // The encoder's buffer has room for an input stored as it is: the decoder gets the archive's bytes alone.
  const fuzz::Exact exact(archive.get(), archiveSize);
  const unsigned n = Q52230::CVaelArchiver::extractData(exact.data(), archiveSize, back.get(), unsigned(size));
  if (n != size || (size && std::memcmp(back.get(), data, size) != 0)) std::abort();
  return 0;
}
