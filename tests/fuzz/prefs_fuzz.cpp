// The preferences file on arbitrary bytes: read as the editor reads it at start-up, then written back
// and read again; a file it cannot parse gives the defaults.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/CFPreferences.h"
#include "tests/support/TempFolder.h"

namespace {

std::string folder;

void Write(const uint8_t* data, size_t size) {
  FILE* f = std::fopen((folder + "/fuzz.app.prefs").c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  folder = testsupport::ProcessTempFolder("zemra-prefs-fuzz");
  if (folder.empty()) std::abort();
  setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Write(data, size);
  compat::ForgetPreferences();
  const CFStringRef app = CFSTR("fuzz.app");
  for (const char* key : {"MIDIInName", "MIDIOutName", "Window", "a"}) {
    CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFPropertyListRef value = CFPreferencesCopyAppValue(k, app);
    if (value) {
      CFPreferencesSetAppValue(k, value, app);
      CFRelease(value);
    }
    CFRelease(k);
  }
  CFPreferencesAppSynchronize(app);
  return 0;
}
