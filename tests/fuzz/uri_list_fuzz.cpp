// libFuzzer: the uri-list of drops and copies from other applications.
#include <cstddef>
#include <cstdint>

#include "compat/x11/UriList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  compat::x11::FilePathsFromUriList(reinterpret_cast<const char*>(data), size);
  return 0;
}
