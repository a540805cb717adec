// zemra-editor: the standalone editor. With a display it opens its window, which stays until the user
// quits; without one it runs until the editor has connected and received, saves the window as a PNG and ends.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compat/x11/X11Backend.h"
#include "framework/ToolArgs.h"
#include "standalone/PatinaApp.h"

namespace {

const char kUsage[] =
    "usage: zemra-editor [--simulator] [--png FILE] [--help]\n"
    "  --simulator  switch on the simulated instrument (no hardware needed)\n"
    "  --png FILE   save the editor window once connected (without a display: then end; default zemra-editor.png)\n"
    "  --help       print this text\n";

}  // namespace

int main(int argc, char** argv) {
  PatinaOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--simulator") {
      options.simulator = true;
    } else if (a == "--png") {
      options.png = zemra::tools::OptionValue("zemra-editor", argc, argv, i, "a file name", kUsage);
    } else if (a == "--help" || a == "-h") {
      zemra::tools::PrintUsage(kUsage);
    } else {
      zemra::tools::RefuseUnknownOption("zemra-editor", a, kUsage);
    }
  }
  options.headless = !compat::x11::InstallBackendForEnvironment();
  return PatinaMain(options);
}
