// Why a file cannot be loaded, told from its first bytes and its size: any file gets one sentence that
// names it, and the header is read within its bounds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "persist/LoadErrors.h"
#include "tests/support/TempFolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = testsupport::ProcessTempFolder("zemra-load-errors") + "/input";
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) std::abort();
  const std::string why = Q52230::UnrecognisedFileText(path.c_str());
  if (why.find(path) == std::string::npos) std::abort();
  Q52230::SizeFailureText(path.c_str());
  return 0;
}
