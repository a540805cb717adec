// libFuzzer: what another application hands over on the clipboard or in a drag besides file lists: text in
// either form and the atom lists of 32-bit properties. Latin-1 text survives the trip to UTF-8 and back
// unchanged, and UTF-8 never grows when narrowed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "compat/x11/TransferText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (compat::x11::Utf8ToLatin1(compat::x11::Latin1ToUtf8(bytes)) != bytes) std::abort();
  if (compat::x11::Utf8ToLatin1(bytes).size() > size) std::abort();
  if (compat::x11::PropertyItems(bytes).size() != size / sizeof(long)) std::abort();
  return 0;
}
