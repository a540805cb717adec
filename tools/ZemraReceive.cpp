// Starts the editor's synth model, connects it to the instrument (the simulated one unless --hardware),
// receives the instrument's whole memory with a progress line, and prints what the image now holds; with
// --load it then loads a file into the editor and the instrument, or says in one sentence why not.
// The progress line is rewritten in place on a terminal only; into a file or pipe each stage is one line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "compat/Clock.h"
#include "compat/OutputFile.h"
#include "compat/toolbox/Headless.h"
#include "framework/ToolArgs.h"
#include "framework/Trace.h"
#include "platform/MIDIPorts.h"
#include "remote/ProgressWithUI.h"
#include "remote/RemoteMIDIImpl.h"
#include "remote/SysExProtocol.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthImpl.h"

namespace {

using namespace Q52230;

const char kUsage[] =
    "usage: zemra-receive [--hardware] [--din] [--load FILE] [--trace] [--help]\n"
    "  --hardware  search the MIDI ports only; do not switch on the simulated instrument\n"
    "  --din       let the simulated instrument send at MIDI cable speed (3,125 bytes/s)\n"
    "  --load FILE then load FILE (an editor file or a .PCG) into the editor and the instrument\n"
    "  --trace     print the editor's debug trace\n"
    "  --help      print this text\n";

struct Options {
  bool hardware = false;
  bool din = false;
  std::string load;
};

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--hardware") options.hardware = true;
    else if (a == "--din") options.din = true;
    else if (a == "--load") options.load = zemra::tools::OptionValue("zemra-receive", argc, argv, i, "a file name", kUsage);
    else if (a == "--trace") g_enabletrace = 1;
    else if (a == "--help" || a == "-h") zemra::tools::PrintUsage(kUsage);
    else zemra::tools::RefuseUnknownOption("zemra-receive", a, kUsage);
  }
  if (options.hardware && options.din)
    zemra::tools::RefuseArgument("zemra-receive", "--din applies to the simulated instrument only", kUsage);
  return options;
}

double Seconds(uint64_t since) { return double(compat::NowMicros() - since) / 1e6; }

std::string Trimmed(const uint8_t* text, size_t size) {
  std::string s(reinterpret_cast<const char*>(text), size);
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

std::string ProgramBankName(int bank) {
  static const char* const kNames[] = {"A",    "B",    "C",    "D",    "E",    "F",    "GM",   "g(1)", "g(2)",
                                       "g(3)", "g(4)", "g(5)", "g(6)", "g(7)", "g(8)", "g(9)", "g(d)"};
  return bank >= 0 && bank <= 16 ? kNames[bank] : "?";
}

// The mode in the words of the instrument's mode buttons.
std::string ModeName(int mode) {
  switch (mode) {
    case 0: return "Combination Play";
    case 1: return "Combination Edit";
    case 2: return "Program Play";
    case 3: return "Program Edit";
    case 4: return "Multi";
    case 6: return "Global";
    default: return "unknown (" + std::to_string(mode) + ")";
  }
}

void PrintSummary(CRemoteSynthImpl& model) {
  const CHUNK_REMOTESYNTH& image = *model.GetRawChunkPtr();
  const uint8_t* state = image.curState.b;
  std::printf("Global channel %d, mode %s.\n", model.GetGlobalChannel() + 1, ModeName(image.mode).c_str());
  const int progBank = state[0], progNumber = state[1] & 127;
  const CHUNK_PROG* program = model.GetProgramFromStorage(eBankID(progBank), progNumber);
  std::printf("Current program:     %s%03d %s\n", ProgramBankName(progBank).c_str(), progNumber,
              program ? Trimmed(image.progEdit.b, SIZE_NAME).c_str() : "");
  const int combiBank = state[8] & 3, combiNumber = state[9] & 127;
  std::printf("Current combination: %c%03d %s\n", 'A' + combiBank, combiNumber,
              Trimmed(image.combiEdit.b, SIZE_NAME).c_str());
  const int song = state[17] & 127;
  std::printf("Current song:        S%03d %s\n", song, Trimmed(image.seqEdit.b, SIZE_NAME).c_str());
  int songs = 0;
  for (const CHUNK_SONG& s : image.song) songs += s.trailer[0] == 0;
  std::printf("Songs in use: %d of %u.\nPrograms of bank A:\n", songs, NUM_SONGS);
  for (int n = 0; n < 5; ++n) std::printf("  A%03d %s\n", n, Trimmed(image.prog[0][n].b, SIZE_NAME).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = ParseOptions(argc, argv);

  zemra::sim::SimInstrument* sim = nullptr;
  if (!options.hardware) {
    setenv("ZEMRA_SIMULATOR", "1", 1);
    sim = zemra::sim::RegisterSimulatorFromEnvironment();
    if (sim && options.din) {
      compat::midi::LinkShape din;
      din.bytesPerSecond = compat::midi::kDinBytesPerSecond;
      sim->SetLinkShape(din, din);
    }
    std::printf("Simulated instrument switched on%s.\n", options.din ? " (MIDI cable speed)" : "");
  }
  // Without a display the editor's questions cannot be shown: say them, and take Cancel.
  compat::headless::SetUnscriptedModalHandler(
      [](const std::string& what) { std::fprintf(stderr, "zemra-receive: %s (answered Cancel)\n", what.c_str()); });
  compat::headless::SetAlertTeller(compat::headless::AlertTellerOnStderr("zemra-receive"));

  std::unique_ptr<CRemoteSynthImpl> model(new (std::nothrow) CRemoteSynthImpl(nullptr));
  if (!model) {
    std::fprintf(stderr, "zemra-receive: the editor's model could not be built (out of memory)\n");
    return 1;
  }
  const uint64_t start = compat::NowMicros();
  std::mutex printing;
  unsigned stageIndex = 0, stageCount = 1;
  uint64_t dumpStart = start;
  unsigned lastBytes = 0;
  uint64_t lastLine = 0;
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  // On a terminal: clears the line and starts it with the stage and the time since the start.
  auto stageHead = [&] {
    if (terminal) std::printf("\r%-100s\r", "");
    std::printf("[stage %2u of %u] %6.2f s  ", std::min(stageIndex + 1, stageCount), stageCount, Seconds(start));
  };
  model->SetProgressListener([&](const char* stage, unsigned index, unsigned count) {
    std::lock_guard<std::mutex> hold(printing);
    stageIndex = index, stageCount = count ? count : 1;
    dumpStart = compat::NowMicros();
    lastBytes = 0;
    stageHead();
    std::printf("%s%s", stage, terminal ? "" : "\n");
    std::fflush(stdout);
  });
  // Within a stage the line moves with the bytes: how many, how fast, and how long the rest will take.
  if (terminal) {
    ProgressWithUI::SetByteObserver([&](const std::string& title, unsigned bytes, unsigned total) {
      std::lock_guard<std::mutex> hold(printing);
      const uint64_t now = compat::NowMicros();
      // A stage may move several dumps (the songs): each counts from its own start.
      const bool newDump = bytes < lastBytes;
      if (newDump) dumpStart = now;
      lastBytes = bytes;
      // Ten lines a second are enough to read; every piece of a dump would cost a terminal write each.
      if (!newDump && bytes < total && now - lastLine < 100000) return;
      lastLine = now;
      const double seconds = double(now - dumpStart) / 1e6;
      const double rate = seconds > 0 ? bytes / seconds : 0;
      char left[32] = "";
      if (rate > 0) std::snprintf(left, sizeof left, "%.0f s left", double(total - bytes) / rate);
      stageHead();
      std::printf("%-28.28s %9u of %9u bytes  %7.1f KB/s  %s", title.c_str(), bytes, total, rate / 1000, left);
      std::fflush(stdout);
    });
  }
  std::printf("Connecting and receiving the instrument's memory...\n");
  const bool connected = model->Connect(true, true);
  if (terminal) std::printf("\n");
  if (!connected) {
    std::fprintf(stderr, "zemra-receive: not connected: %s\n", model->GetStatusText().c_str());
    return 1;
  }
  MIDIDevKey out, in;
  model->GetMIDIConnectionState(&out, &in, nullptr, nullptr, nullptr);
  std::printf("Connected: out \"%s\", in \"%s\" (%.2f s).\n", out.name.c_str(), in.name.c_str(), Seconds(start));
  if (!model->GetStatusText().empty()) std::fprintf(stderr, "zemra-receive: %s\n", model->GetStatusText().c_str());
  PrintSummary(*model);
  bool loaded = true;
  if (!options.load.empty()) {
    try {
      loaded = model->LoadFile(options.load.c_str(), 0) == 1;
      if (loaded) std::printf("Loaded %s.\n", compat::QuotedPath(options.load).c_str());
      else std::fprintf(stderr, "zemra-receive: not loaded: %s\n", model->GetStatusText().c_str());
    } catch (const std::exception& e) {
      loaded = false;
      std::fprintf(stderr, "zemra-receive: not loaded: %s\n", e.what());
    }
  }
  model->Disconnect();
  return loaded && model->GetStatusText().empty() ? 0 : 1;
}
