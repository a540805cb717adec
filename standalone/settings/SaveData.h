#pragma once
// The standalone editor's settings file: one fixed-size little-endian record of the audio device, its
// format and buffer, the MIDI inputs and clock source, auto stop, knob mode and the device's clock
// source. The file is outside input: every field is checked on reading and a bad one falls back to its
// default with a note, never reaching the settings window unchecked.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standalone {

constexpr size_t kSaveDataSize = 9464;
constexpr size_t kSaveDataMinSize = 9444;  // the first layout ends before auto stop
constexpr size_t kSaveDataNameSize = 1024;
constexpr uint32_t kSaveDataVersion = 3;
// Four-character codes as 32-bit numbers; the file stores them little-endian.
constexpr uint32_t kSaveDataMagic = 0x50746E43;       // 'PtnC'
constexpr uint32_t kSaveDataMagicFirst = 0x50746E63;  // 'Ptnc', the first layout

constexpr int32_t kDefaultAutoStopPercent = 100;
constexpr int32_t kDefaultKnobMode = 2;  // linear
constexpr uint32_t kDefaultBufferFrames = 256;
constexpr uint32_t kMinBufferFrames = 32;
constexpr uint32_t kMaxBufferFrames = 8192;
constexpr uint32_t kMaxFirstOutputChannel = 254;

// The device format as saved: the stream description's fields in their order.
struct SavedFormat {
  double sampleRate = 0;
  uint32_t formatID = 0;
  uint32_t formatFlags = 0;
  uint32_t bytesPerPacket = 0;
  uint32_t framesPerPacket = 0;
  uint32_t bytesPerFrame = 0;
  uint32_t channelsPerFrame = 0;
  uint32_t bitsPerChannel = 0;
  uint32_t reserved = 0;
  bool operator==(const SavedFormat&) const = default;
};

// The lookup part of a MIDI input entry; the entry's run-time references are never stored.
struct SavedMidiRecord {
  bool exclusive = false;
  int32_t kind = 0;
  int32_t port = 0;
  int32_t present = 0;
  int32_t uniqueID = 0;
  uint32_t reserved1 = 0;  // record offset 36
  uint32_t reserved2 = 0;  // record offset 40
  bool operator==(const SavedMidiRecord&) const = default;
};

struct SavedMidiSource {
  std::string endpointName;
  std::string deviceName;
  SavedMidiRecord record;
  bool operator==(const SavedMidiSource&) const = default;
};

struct SaveData {
  std::string deviceName;
  SavedFormat format;
  SavedMidiSource inputs[3];
  SavedMidiSource clock;
  uint32_t bufferFrameSize = kDefaultBufferFrames;
  uint32_t firstOutputChannel = 0;
  uint32_t version = kSaveDataVersion;
  bool autoStop = false;
  int32_t autoStopPercent = kDefaultAutoStopPercent;
  int32_t knobMode = kDefaultKnobMode;
  uint32_t clockSourceID = 0;
  bool operator==(const SaveData&) const = default;
};

// The 9464 bytes written now: magic 'PtnC', version 3, every byte between fields zero, names cut to
// 1023 bytes.
std::vector<uint8_t> EncodeSaveData(const SaveData& data);

// Reads any version. False (and `out` all defaults) when the bytes are too short or the magic is
// unknown; otherwise true, with each bad field at its default. Every fallback adds to `notes` the field
// and what it held, as words of a sentence ("the knob mode (7)").
bool DecodeSaveData(const uint8_t* bytes, size_t size, SaveData& out, std::vector<std::string>& notes);

}  // namespace standalone
