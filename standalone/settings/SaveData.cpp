/*
 * Converts the settings between a SaveData and a fixed byte image. Both directions use the same
 * table of offsets and the same small put and get helpers, so a change to the layout has to be
 * made on both sides. Encoding fills a zeroed buffer; decoding copies the input into a zero-padded
 * one, settles the version first, and then reads the fields, replacing unusable ones by defaults
 * and adding a note.
 */
#include "standalone/settings/SaveData.h"

#include <cmath>
#include <cstring>

namespace standalone {
namespace {

// The offsets follow from the field sizes: name 4 + 1024 = 1028, format 1028 + 8 + 8 * 4 = 1068,
// eight names up to 9260, four records of 44 bytes up to 9436. Changing one size moves everything
// after it and makes existing files unreadable.
constexpr size_t kDeviceNameAt = 4;
constexpr size_t kFormatAt = 1028;
constexpr size_t kInputNamesAt = 1068;  // endpoint name, device name, for inputs 1 to 3 then the clock
constexpr size_t kRecordsAt = 9260;
constexpr size_t kRecordSize = 44;
constexpr size_t kBufferAt = 9436;
constexpr size_t kChannelAt = 9440;
constexpr size_t kVersionAt = 9444;
constexpr size_t kAutoStopAt = 9448;
constexpr size_t kPercentAt = 9452;
constexpr size_t kKnobAt = 9456;
constexpr size_t kClockIDAt = 9460;

// Works byte by byte, so the file is little-endian whatever the host's byte order and `at` needs
// no alignment.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Copies at most 1023 bytes and writes no NUL itself: the terminator that GetName looks for is the
// zero already in the buffer.
void PutName(std::vector<uint8_t>& b, size_t at, const std::string& s) {
  std::memcpy(&b[at], s.data(), std::min(s.size(), kSaveDataNameSize - 1));
}
// A field without its terminating NUL is not trusted as a name.
bool GetName(const uint8_t* b, size_t at, std::string& out) {
  const void* end = std::memchr(b + at, 0, kSaveDataNameSize);
  if (!end) return false;
  out.assign(reinterpret_cast<const char*>(b + at), static_cast<const uint8_t*>(end) - (b + at));
  return true;
}

// Source 3 is the clock; `which` is 0 for the endpoint name and 1 for the device name. NameAt(3,
// 1) is 1068 + 7 * 1024 = 8236, and that field ends at 9260, where the records start.
size_t NameAt(int source, int which) { return kInputNamesAt + (size_t(source) * 2 + which) * kSaveDataNameSize; }

void PutRecord(std::vector<uint8_t>& b, size_t at, const SavedMidiRecord& r) {
  // Offsets 0, 4, 8 and 32 are the entry's run-time references: always written as zero.
  b[at + 12] = r.exclusive ? 1 : 0;
  Put32(b, at + 16, uint32_t(r.kind));
  Put32(b, at + 20, uint32_t(r.port));
  Put32(b, at + 24, uint32_t(r.present));
  Put32(b, at + 28, uint32_t(r.uniqueID));
  Put32(b, at + 36, r.reserved1);
  Put32(b, at + 40, r.reserved2);
}
SavedMidiRecord GetRecord(const uint8_t* b, size_t at) {
  SavedMidiRecord r;
  r.exclusive = b[at + 12] != 0;
  r.kind = int32_t(Get32(b, at + 16));
  r.port = int32_t(Get32(b, at + 20));
  r.present = int32_t(Get32(b, at + 24));
  r.uniqueID = int32_t(Get32(b, at + 28));
  r.reserved1 = Get32(b, at + 36);
  r.reserved2 = Get32(b, at + 40);
  return r;
}

// Lets the loops treat the three inputs and the clock alike, in the order of the file: 0 to 2 are
// the inputs, 3 is the clock.
SavedMidiSource& SourceOf(SaveData& d, int source) { return source < 3 ? d.inputs[source] : d.clock; }

}  // namespace

std::vector<uint8_t> EncodeSaveData(const SaveData& d) {
  // Starting from zeros ends the names and fills the bytes that no field writes, such as the three
  // after the auto-stop flag.
  std::vector<uint8_t> b(kSaveDataSize, 0);
  Put32(b, 0, kSaveDataMagic);
  PutName(b, kDeviceNameAt, d.deviceName);
  uint64_t rate;
  // The double is stored by its bit pattern, low word first, so the rate comes back exactly.
  std::memcpy(&rate, &d.format.sampleRate, 8);
  Put32(b, kFormatAt, uint32_t(rate));
  Put32(b, kFormatAt + 4, uint32_t(rate >> 32));
  const uint32_t words[8] = {d.format.formatID,     d.format.formatFlags,     d.format.bytesPerPacket,
                             d.format.framesPerPacket, d.format.bytesPerFrame, d.format.channelsPerFrame,
                             d.format.bitsPerChannel, d.format.reserved};
  for (int i = 0; i < 8; ++i) Put32(b, kFormatAt + 8 + 4 * size_t(i), words[i]);
  for (int s = 0; s < 4; ++s) {
    // The cast only lets SourceOf serve a const object; nothing is written through the reference.
    const SavedMidiSource& src = SourceOf(const_cast<SaveData&>(d), s);
    PutName(b, NameAt(s, 0), src.endpointName);
    PutName(b, NameAt(s, 1), src.deviceName);
    PutRecord(b, kRecordsAt + size_t(s) * kRecordSize, src.record);
  }
  Put32(b, kBufferAt, d.bufferFrameSize);
  Put32(b, kChannelAt, d.firstOutputChannel);
  // Writes the current version and ignores `d.version`, so settings read from an older file are
  // stored in the new layout.
  Put32(b, kVersionAt, kSaveDataVersion);
  b[kAutoStopAt] = d.autoStop ? 1 : 0;
  Put32(b, kPercentAt, uint32_t(d.autoStopPercent));
  Put32(b, kKnobAt, uint32_t(d.knobMode));
  Put32(b, kClockIDAt, d.clockSourceID);
  return b;
}

bool DecodeSaveData(const uint8_t* bytes, size_t size, SaveData& out, std::vector<std::string>& notes) {
  out = SaveData{};
  if (size < kSaveDataMinSize) {
    notes.push_back("settings file too short (" + std::to_string(size) + " bytes)");
    return false;
  }
  const uint32_t magic = Get32(bytes, 0);
  if (magic != kSaveDataMagic && magic != kSaveDataMagicFirst) {
    notes.push_back("settings file has an unknown magic");
    return false;
  }
  // A shorter file reads as if padded with zeros.
  uint8_t b[kSaveDataSize] = {};
  // Bytes beyond the known size are ignored. After this all reads use the local copy, so no offset
  // can run past a short input.
  const size_t got = std::min(size, kSaveDataSize);
  std::memcpy(b, bytes, got);

  // A first-layout file that ends before the clock ID counts as version 1 without looking at the
  // version field. A 9444-byte file with the newer magic reads version 0 from the padding, and the
  // later fields then keep their defaults.
  uint32_t version = (got < kClockIDAt && magic == kSaveDataMagicFirst) ? 1 : Get32(b, kVersionAt);
  if (version > kSaveDataVersion) {
    notes.push_back("the version (" + std::to_string(version) + ", read as 3)");
    version = kSaveDataVersion;
  }
  out.version = version;

  auto name = [&](size_t at, std::string& field, const char* what) {
    // A failed GetName leaves the field untouched, which is empty here because `out` was reset at
    // the start.
    if (!GetName(b, at, field)) notes.push_back(std::string(what) + " name (it lacks its end)");
  };
  name(kDeviceNameAt, out.deviceName, "the audio device's");
  double rate;
  uint64_t rateBits = uint64_t(Get32(b, kFormatAt)) | uint64_t(Get32(b, kFormatAt + 4)) << 32;
  std::memcpy(&rate, &rateBits, 8);
  // Rejects NaN, infinities and negative rates; zero passes, as it is the default. The format is
  // taken whole or not at all, so no words are kept beside a rejected rate.
  if (std::isfinite(rate) && rate >= 0) {
    uint32_t* words[8] = {&out.format.formatID,     &out.format.formatFlags,     &out.format.bytesPerPacket,
                          &out.format.framesPerPacket, &out.format.bytesPerFrame, &out.format.channelsPerFrame,
                          &out.format.bitsPerChannel, &out.format.reserved};
    out.format.sampleRate = rate;
    for (int i = 0; i < 8; ++i) *words[i] = Get32(b, kFormatAt + 8 + 4 * size_t(i));
  } else {
    notes.push_back("the device format (no valid sample rate)");
  }
  static const char* const kSourceNames[4] = {"MIDI input 1's", "MIDI input 2's", "MIDI input 3's", "the MIDI clock's"};
  for (int s = 0; s < 4; ++s) {
    SavedMidiSource& src = SourceOf(out, s);
    const std::string what = kSourceNames[s];
    name(NameAt(s, 0), src.endpointName, (what + " endpoint").c_str());
    name(NameAt(s, 1), src.deviceName, (what + " device").c_str());
    src.record = GetRecord(b, kRecordsAt + size_t(s) * kRecordSize);
  }

  out.bufferFrameSize = Get32(b, kBufferAt);
  // The value is unsigned, so a negative number in the file reads as a huge one and fails the
  // upper limit.
  if (out.bufferFrameSize < kMinBufferFrames || out.bufferFrameSize > kMaxBufferFrames) {
    notes.push_back("the buffer size (" + std::to_string(out.bufferFrameSize) + ")");
    out.bufferFrameSize = kDefaultBufferFrames;
  }
  out.firstOutputChannel = Get32(b, kChannelAt);
  // Channels are chosen in pairs, so only an even first channel is valid: 2 is kept, while 3 or
  // 256 falls back to 0.
  if (out.firstOutputChannel % 2 != 0 || out.firstOutputChannel > kMaxFirstOutputChannel) {
    notes.push_back("the first output channel (" + std::to_string(out.firstOutputChannel) + ")");
    out.firstOutputChannel = 0;
  }
  // For older versions these bytes may be mere padding. Reading them would report an auto-stop
  // limit of 0 % as a bad field, so the defaults stay without a note.
  if (version >= 2) {
    out.autoStop = b[kAutoStopAt] != 0;
    out.autoStopPercent = int32_t(Get32(b, kPercentAt));
    if (out.autoStopPercent < 1 || out.autoStopPercent > 100) {
      notes.push_back("the auto-stop limit (" + std::to_string(out.autoStopPercent) + " %)");
      out.autoStopPercent = kDefaultAutoStopPercent;
    }
    out.knobMode = int32_t(Get32(b, kKnobAt));
    if (out.knobMode < 0 || out.knobMode > 2) {
      notes.push_back("the knob mode (" + std::to_string(out.knobMode) + ")");
      out.knobMode = kDefaultKnobMode;
    }
  }
  if (version >= 3) out.clockSourceID = Get32(b, kClockIDAt);
  return true;
}

}  // namespace standalone
