#pragma once
// One MIDI input's byte stream turned into whole messages. Each source keeps its own parser, so
// running status and a system-exclusive message in progress never mix with another source's bytes.
// Real-time bytes (F8 to FF) come out as themselves wherever they stand, even inside a message.
#include <cstddef>
#include <cstdint>

namespace standalone {

class MidiInputSink {
 public:
  virtual ~MidiInputSink() = default;
  // A channel or system-common message: status and its data bytes (0 where it has fewer).
  virtual void OnShortMessage(uint8_t status, uint8_t data1, uint8_t data2) = 0;
  virtual void OnRealtime(uint8_t status) = 0;
  // A whole system-exclusive message, F0 to F7 included.
  virtual void OnSysEx(const uint8_t* message, size_t length) = 0;
};

class MidiInputParser {
 public:
  // System-exclusive messages longer than `maxSysEx` bytes (F0 and F7 included) are dropped whole.
  explicit MidiInputParser(size_t maxSysEx = kMaxSysEx) : maxSysEx(maxSysEx < kMaxSysEx ? maxSysEx : kMaxSysEx) {}

  void Parse(const uint8_t* bytes, size_t size, MidiInputSink& sink);
  void Reset();

  static constexpr size_t kMaxSysEx = 128;

 private:
  size_t maxSysEx;
  uint8_t runningStatus = 0;  // 0: none
  uint8_t data[2] = {};
  size_t have = 0;            // data bytes of the message in progress
  bool inSysEx = false;
  bool sysExOverflow = false;
  uint8_t sysEx[kMaxSysEx] = {};
  size_t sysExLength = 0;
};

// Data bytes that follow a status byte; 0 for real-time bytes, F0, F7 and the undefined F4 and F5.
int MidiDataBytes(uint8_t status);

}  // namespace standalone
