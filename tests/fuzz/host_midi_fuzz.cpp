// libFuzzer: the standalone editor's MIDI input: bytes of one source, cut into packets by the input's
// first byte, parsed into messages, and every system-exclusive message read as a controller reply. Each
// packet and each message goes to its reader in an allocation of exactly its size, so a read past its end
// is reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "standalone/midi/ControllerMessages.h"
#include "standalone/midi/MidiInputParser.h"
#include "tests/fuzz/Exact.h"

namespace {
struct Sink : standalone::MidiInputSink {
  void OnShortMessage(uint8_t status, uint8_t d1, uint8_t d2) override {
    if (status < 0x80 || d1 > 0x7F || d2 > 0x7F) std::abort();
  }
  void OnRealtime(uint8_t status) override {
    if (status < 0xF8) std::abort();
  }
  void OnSysEx(const uint8_t* m, size_t n) override {
    if (n < 2 || n > standalone::MidiInputParser::kMaxSysEx || m[0] != 0xF0 || m[n - 1] != 0xF7) std::abort();
    const fuzz::Exact message(m, n);
    standalone::ParseControllerMessage(message.data(), n, n % 2 != 0);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = size_t(data[0] % 16) + 1;
  standalone::MidiInputParser parser;
  Sink sink;
  for (size_t at = 1; at < size; at += piece) {
    const fuzz::Exact packet(data + at, std::min(piece, size - at));
    parser.Parse(packet.data(), packet.size(), sink);
  }
  standalone::ParseControllerMessage(data + 1, size - 1, false);
  return 0;
}
