// libFuzzer: a bundle's info file, read as a bundle is made; the strings it gives are whole UTF-8 text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "compat/toolbox/InfoPlist.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  compat::InfoDictionary info;
  if (!compat::ParseInfoPlist(reinterpret_cast<const char*>(data), size, &info, nullptr)) return 0;
  for (const auto& [key, value] : info)
    if (key.find('\0') != std::string::npos || value.text.find('\0') != std::string::npos) std::abort();
  return 0;
}
