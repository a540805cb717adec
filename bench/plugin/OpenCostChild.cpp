// One open of a plug-in, timed, in a process that holds nothing else: the host's own share of its resident
// memory is as small as a host's can be, so the peak is the plug-in's. From the library's entry through effOpen
// (and, for ours, the connection to the simulated instrument) to effEditOpen returning, or without the editor.
// Prints "wall_ms cpu_ms peak_MB"; exits 1 when the plug-in did not open. The process ends without tearing
// the plug-in down: that is not part of the open.
// Usage: zemra-open-cost PLUGIN.so editor|no-editor connects|alone
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/support/TempFolder.h"
#include "tools/VstHost.h"

namespace {

double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (double(u.ru_utime.tv_sec) + double(u.ru_stime.tv_sec)) * 1e3 +
         (double(u.ru_utime.tv_usec) + double(u.ru_stime.tv_usec)) * 1e-3;
}

// The peak of this process image's resident memory. Not getrusage's: that keeps the peak of the image before
// exec, here the spawning benchmark's.
double PeakKB() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmHWM: %lf kB", &kb) == 1) break;
  std::fclose(status);
  return kb;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: zemra-open-cost PLUGIN.so editor|no-editor connects|alone\n");
    return 2;
  }
  const bool editor = std::strcmp(argv[2], "editor") == 0;
  const bool connects = std::strcmp(argv[3], "connects") == 0;
  const testsupport::TempFolder dir("zemra-open");
  if (dir.path.empty()) return 1;
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(var, dir.path.c_str(), 1);
  setenv("ZEMRA_SIMULATOR", "1", 1);
  const double cpu0 = ProcessCpuMs();
  const auto t0 = std::chrono::steady_clock::now();
  auto* host = new VstHost;
  host->SetSampleRate(48000);
  if (!host->Load(argv[1])) return 1;
  // The plug-in connects on a thread of its own; its first program is named once the memory came in.
  bool connected = !connects;
  for (int i = 0; i < 30000 && !connected; ++i) {
    if (!(connected = host->ProgramNameIndexed(0).rfind("InitProgram", 0) == 0)) usleep(1000);
  }
  int token = 0;
  if (!connected || (editor && !host->OpenEditor(&token))) return 1;
  const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  const double cpuMs = ProcessCpuMs() - cpu0;
  std::printf("%.3f %.3f %.3f\n", wallMs, cpuMs, PeakKB() / 1024.0);
  std::fflush(stdout);
  // Ends without closing the plug-in (its close is not what is measured): the folder goes first.
  testsupport::RemoveFolder(dir.path);
  _exit(0);
}
