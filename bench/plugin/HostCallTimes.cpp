// How long a host's calls take, for any build of the plug-in: it loads the shared object named on the command
// line (its own build's or another's: the calls are the binary interface's) against the simulated instrument,
// as a host that opens a new session and then reopens it does:
// - start-up: the load and effOpen (the entry point through effOpen, effSetSampleRate and effMainsChanged),
//   then the editor opened and closed and a chunk asked for every 10 ms while the start-up receives the
//   instrument's whole memory;
// - restore: the saved chunk given at once after a new load, then the same calls until the instrument holds it.
// For each call kind the longest wall time, and the process's processor time during that call (every thread's:
// what the call's work can have cost at most), in ms. Run it several times for a spread.
// Usage: zemra-host-calls PLUGIN.so [LINK_RATE]
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tools/VstHost.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Longest {
  double wallMs = 0, cpuMs = 0;
  int calls = 0;
};

template <class Call>
void Timed(Longest& l, Call call) {
  const double cpu0 = ProcessCpuMs();
  const auto t0 = Clock::now();
  call();
  const double wall = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  const double cpu = ProcessCpuMs() - cpu0;
  ++l.calls;
  if (wall > l.wallMs) l.wallMs = wall, l.cpuMs = cpu;
}

int CountInLog(const std::string& path, const std::string& text) {
  std::ifstream in(path);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

struct Phase {
  Longest open, getChunk, setChunk, editOpen, editClose;
  bool done = false;
};

std::string g_dir;

std::string Load(VstHost& host, const std::string& plugin, Longest* open) {
  static int loads = 0;
  const std::string log = g_dir + "/instrument-" + std::to_string(++loads) + ".log";
  setenv("ZEMRA_SIMULATOR_LOG", log.c_str(), 1);
  host.SetProduct("Plain Host", 1);
  bool loaded = false;
  Timed(*open, [&] { loaded = host.Load(plugin); });
  return loaded ? log : std::string();
}

// A GUI thread's calls until the instrument has had the start-up's last word (local control, twice) or two
// minutes have passed: a chunk every 10 ms, the editor opened at the first turn and closed at the tenth.
template <class Done>
void Drive(VstHost& host, Phase& p, Done done) {
  const auto until = Clock::now() + std::chrono::minutes(2);
  for (int turn = 0; Clock::now() < until; ++turn) {
    if (done()) {
      p.done = true;
      break;
    }
    if (turn == 0) Timed(p.editOpen, [&] { host.OpenEditor(reinterpret_cast<void*>(intptr_t(1))); });
    if (turn == 10) Timed(p.editClose, [&] { host.CloseEditor(); });
    Timed(p.getChunk, [&] { host.GetChunk(false); });
    usleep(10000);
  }
  host.CloseEditor();
}

void Print(const char* phase, const char* call, const Longest& l) {
  if (l.calls) std::printf("%-8s %-14s %8.2f %8.2f %5d\n", phase, call, l.wallMs, l.cpuMs, l.calls);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: zemra-host-calls PLUGIN.so [LINK_RATE]\n");
    return 2;
  }
  char tmpl[] = "/tmp/zemra-host-calls-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  for (const char* var : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) setenv(var, g_dir.c_str(), 1);
  unsetenv("DISPLAY");
  setenv("ZEMRA_SIMULATOR", "1", 1);
  setenv("ZEMRA_SIMULATOR_RATE", argc > 2 ? argv[2] : "1000000", 1);
  const std::string plugin = argv[1];

  Phase start, restore;
  std::string chunk;
  {
    VstHost host;
    const std::string log = Load(host, plugin, &start.open);
    if (log.empty()) return 1;
    Drive(host, start, [&] { return CountInLog(log, " b0 7a 00") >= 2; });
    host.SetParameter(0, 0.80f);
    for (int i = 0; i < 500 && host.ParameterDisplay(0) != "102"; ++i) usleep(10000);
    chunk = host.GetChunk(false);
    host.Close();
  }
  {
    VstHost host;
    const std::string log = Load(host, plugin, &restore.open);
    if (log.empty()) return 1;
    Timed(restore.setChunk, [&] { host.SetChunk(chunk.data(), int32_t(chunk.size()), false); });
    Drive(host, restore, [&] { return CountInLog(log, " b0 7a 00") >= 2 && host.ParameterDisplay(0) == "102"; });
    host.Close();
  }
  std::printf("%-8s %-14s %8s %8s %5s\n", "phase", "call", "wall_ms", "cpu_ms", "calls");
  Print("start", "load+effOpen", start.open);
  Print("start", "effEditOpen", start.editOpen);
  Print("start", "effEditClose", start.editClose);
  Print("start", "effGetChunk", start.getChunk);
  Print("restore", "load+effOpen", restore.open);
  Print("restore", "effSetChunk", restore.setChunk);
  Print("restore", "effEditOpen", restore.editOpen);
  Print("restore", "effGetChunk", restore.getChunk);
  if (!start.done || !restore.done) std::printf("a phase did not end within two minutes\n");
  return start.done && restore.done ? 0 : 1;
}
