// Prints the wire form of a few protocol messages, one labelled line each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "framework/ToolArgs.h"
#include "remote/SysExProtocol.h"

using namespace Q52230::SysEx;

namespace {

constexpr unsigned kChannel = 0;
constexpr size_t kShownBodyBytes = 16;

// Pads the label to 42 columns so that the bytes of all lines start in the same place; `more`
// marks a message that is cut short.
void Print(const char* label, const uint8_t* data, size_t size, bool more = false) {
  std::printf("%-42s", label);
  for (size_t i = 0; i < size; ++i) std::printf(" %02X", data[i]);
  std::printf("%s\n", more ? " ..." : "");
}

void Print(const char* label, const Message& m) {
  Print(label, m.data(), m.size());
}

}  // namespace

int main(int argc, char** argv) {
  static const char kUsage[] = "usage: zemra-demo [--help]\n  prints the wire form of a few protocol messages\n";
  for (int i = 1; i < argc; ++i) {
    // Help has no return of its own and would run on into the refusal below, so this relies on
    // PrintUsage ending the program.
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) zemra::tools::PrintUsage(kUsage);
    zemra::tools::RefuseUnknownOption("zemra-demo", argv[i], kUsage);
  }
  Print("identity request:", IdentityRequest());
  Print("mode-and-state request:", ModeAndStateRequest(kChannel));
  Print("parameter change (mode 3, id 0x1234, -1):", ParamChange(kChannel, 3, 0x1234, -1));
  Print("program dump request (bank 1, no. 10):", DumpRequest(kChannel, kDumpProgram, SoundAddress(1, 10)));

  // A program whose bytes run 0x00..0xFF, so that the leading bytes show the packing at work.
  std::vector<uint8_t> program(kProgramSize);
  // Cut to a byte, the steps give 00, 25, 4A, 6F, 94 and so on. The step is odd, so no value
  // repeats within 256 bytes, and the top bit, which a MIDI data byte cannot carry, is first set
  // in the fifth.
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 0x25);
  const std::vector<uint8_t> dump =
      DumpMessage(DumpHead(kChannel, kDumpProgram, SoundAddress(1, 10)), program.data(), program.size());
  // Reads 16 bytes past the head, so the packed body must be at least that long.
  Print("program dump head and packed body:", dump.data(), kDumpHeadSize + kShownBodyBytes, true);
  std::printf("%-42s %zu bytes (body %u packs to %zu)\n", "program dump message:", dump.size(), kProgramSize,
              PackedSize(kProgramSize));
  return 0;
}
