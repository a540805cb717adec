// The settings file's layout byte for byte, its older versions, and what a damaged file gives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "standalone/settings/SaveData.h"

using namespace standalone;

namespace {

// Writes a word low byte first whatever the host's byte order. The four bytes must already exist
// in the buffer.
void Le32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
  b[at + 2] = uint8_t(v >> 16);
  b[at + 3] = uint8_t(v >> 24);
}
// Copies the characters without a NUL. A name gets its end from the zeros already in the buffer,
// and the four-letter magic has none.
void Text(std::vector<uint8_t>& b, size_t at, const char* s) { std::memcpy(&b[at], s, std::strlen(s)); }

// The buffer size, output channel, auto-stop, percent, knob mode and clock source all differ from
// their defaults, so a field that falls back can be told from one that was read. The second input
// is left at its defaults.
SaveData Sample() {
  SaveData d;
  d.deviceName = "Dummy Out";
  d.format = {48000.0, 0x6C70636D, 0x29, 4, 1, 4, 2, 32, 0};
  d.inputs[0] = {"Port 1", "Keys", {false, 4, 1, 1, 0x1234, 0, 0}};
  // A negative ID shows that the sign survives being stored as a 32-bit word.
  d.inputs[2] = {"Solo", "", {false, 4, 3, 1, -7, 0, 0}};
  d.clock = {"Port 1", "Keys", {false, 4, 1, 1, 0x1234, 0, 0}};
  d.bufferFrameSize = 512;
  d.firstOutputChannel = 2;
  d.autoStop = true;
  d.autoStopPercent = 80;
  d.knobMode = 0;
  d.clockSourceID = 0x696E7420;
  return d;
}

// The same record laid out by hand from the file's table.
std::vector<uint8_t> SampleBytes() {
  // Zero-filled, so only what differs from zero is written. After the magic come the device name
  // at 4, the sample rate at 1028 and eight format words at 1036. Eight names of 1024 bytes follow
  // from 1068, an endpoint and a device name for each of the three inputs and the clock, then four
  // 44-byte records from 9260 in the same order, and single fields from 9436.
  std::vector<uint8_t> b(9464, 0);
  Text(b, 0, "CntP");
  Text(b, 4, "Dummy Out");
  const double rate = 48000.0;
  std::memcpy(&b[1028], &rate, 8);  // little-endian host
  const uint32_t words[8] = {0x6C70636D, 0x29, 4, 1, 4, 2, 32, 0};
  for (int i = 0; i < 8; ++i) Le32(b, 1036 + 4 * size_t(i), words[i]);
  Text(b, 1068, "Port 1");
  Text(b, 2092, "Keys");
  // The third input's endpoint name: 1068 + 4 * 1024 = 5164. The second input's two names, at 3116
  // and 4140, stay empty.
  Text(b, 5164, "Solo");
  Text(b, 7212, "Port 1");
  Text(b, 8236, "Keys");
  // The records of the first input, the third input and the clock. The second input's record at
  // 9304 is skipped and stays all zero.
  for (size_t rec : {size_t(9260), size_t(9348), size_t(9392)}) {
    Le32(b, rec + 16, 4);
    Le32(b, rec + 24, 1);
  }
  Le32(b, 9260 + 20, 1);
  Le32(b, 9260 + 28, 0x1234);
  Le32(b, 9348 + 20, 3);
  Le32(b, 9348 + 28, uint32_t(-7));
  Le32(b, 9392 + 20, 1);
  Le32(b, 9392 + 28, 0x1234);
  Le32(b, 9436, 512);
  Le32(b, 9440, 2);
  // The layout's version. It decides which of the later fields are read, as the tests of older
  // files show.
  Le32(b, 9444, 3);
  // The flag takes one byte; the three after it stay zero and bring the percent to 9452.
  b[9448] = 1;
  Le32(b, 9452, 80);
  Le32(b, 9456, 0);
  Le32(b, 9460, 0x696E7420);
  return b;
}

}  // namespace

TEST(SaveData, WritesTheTabledLayoutAndReadsItBack) {
  const std::vector<uint8_t> bytes = EncodeSaveData(Sample());
  const std::vector<uint8_t> golden = SampleBytes();
  // The sizes must agree before the loop indexes both buffers.
  ASSERT_EQ(bytes.size(), golden.size());
  for (size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], golden[i]) << "offset " << i;

  SaveData back;
  std::vector<std::string> notes;
  ASSERT_TRUE(DecodeSaveData(golden.data(), golden.size(), back, notes));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(back, Sample());
}

TEST(SaveData, NamesAreCutTo1023BytesAndKeepTheirNul) {
  SaveData d;
  d.deviceName = std::string(2000, 'x');
  const std::vector<uint8_t> bytes = EncodeSaveData(d);
  // The name starts at offset 4 and has 1024 bytes of room: the last character is at 1026 and the
  // NUL at 1027, just before the sample rate.
  EXPECT_EQ(bytes[4 + 1022], 'x');
  EXPECT_EQ(bytes[4 + 1023], 0);
  SaveData back;
  std::vector<std::string> notes;
  ASSERT_TRUE(DecodeSaveData(bytes.data(), bytes.size(), back, notes));
  EXPECT_EQ(back.deviceName, std::string(1023, 'x'));
}

TEST(SaveData, OlderVersionsTakeTheDefaultsOfTheFieldsTheyLack) {
  struct Case {
    const char* name;
    const char* magic;
    size_t size;
    uint32_t version;  // at offset 9444 where the file reaches it
    bool autoStop;
    int32_t percent, knob;
    uint32_t clockID;
  };
  // At 9459 bytes the flag and percent are in the file but are not taken, as the file is one byte
  // short of where the knob mode ends. Version 2 leaves the clock source at 0 although the word is
  // there. The first magic at full length goes by its version word like the current one.
  const Case cases[] = {
      {"first layout", "cntP", 9444, 0, false, 100, 2, 0},
      {"first layout, longer", "cntP", 9459, 0, false, 100, 2, 0},
      {"current magic, first length: version reads 0", "CntP", 9444, 0, false, 100, 2, 0},
      {"version 2", "CntP", 9464, 2, true, 80, 0, 0},
      {"version 3", "CntP", 9464, 3, true, 80, 0, 0x696E7420},
      {"first magic, full length, version 2", "cntP", 9464, 2, true, 80, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> b = SampleBytes();
    Text(b, 0, c.magic);
    // Written before the buffer is cut, because at 9444 bytes the version word lies just past the
    // end.
    Le32(b, 9444, c.version);
    b.resize(c.size);
    SaveData d;
    std::vector<std::string> notes;
    ASSERT_TRUE(DecodeSaveData(b.data(), b.size(), d, notes)) << c.name;
    EXPECT_EQ(d.autoStop, c.autoStop) << c.name;
    EXPECT_EQ(d.autoStopPercent, c.percent) << c.name;
    EXPECT_EQ(d.knobMode, c.knob) << c.name;
    EXPECT_EQ(d.clockSourceID, c.clockID) << c.name;
    EXPECT_EQ(d.deviceName, "Dummy Out") << c.name;
    EXPECT_EQ(d.bufferFrameSize, 512u) << c.name;
    EXPECT_EQ(d.inputs[0].record.uniqueID, 0x1234) << c.name;
  }
}

TEST(SaveData, DamagedFieldsFallBackToDefaultsAndKeepTheRest) {
  // Each case spoils one field of a good file and then looks at that field and some of its
  // neighbours. The lambdas capture nothing, which lets them be held as plain function pointers.
  struct Case {
    const char* name;
    void (*damage)(std::vector<uint8_t>&);
    void (*check)(const SaveData&);
  };
  // Filling all 1024 bytes of a name leaves no NUL in its field, and such a name becomes empty
  // instead of running on into the next field. The channel 0xFFFFFFFE is even, so it is its size
  // that gets it refused.
  const Case cases[] = {
      {"device name without NUL", [](std::vector<uint8_t>& b) { std::memset(&b[4], 'A', 1024); },
       [](const SaveData& d) {
         EXPECT_EQ(d.deviceName, "");
         EXPECT_EQ(d.inputs[0].endpointName, "Port 1");
       }},
      {"input 3 endpoint without NUL", [](std::vector<uint8_t>& b) { std::memset(&b[5164], 'B', 1024); },
       [](const SaveData& d) {
         EXPECT_EQ(d.inputs[2].endpointName, "");
         EXPECT_EQ(d.deviceName, "Dummy Out");
         EXPECT_EQ(d.clock.deviceName, "Keys");
       }},
      {"clock device name without NUL", [](std::vector<uint8_t>& b) { std::memset(&b[8236], 'C', 1024); },
       [](const SaveData& d) {
         EXPECT_EQ(d.clock.deviceName, "");
         EXPECT_EQ(d.clock.endpointName, "Port 1");
       }},
      {"buffer size 0", [](std::vector<uint8_t>& b) { Le32(b, 9436, 0); },
       [](const SaveData& d) { EXPECT_EQ(d.bufferFrameSize, 256u); }},
      {"buffer size huge", [](std::vector<uint8_t>& b) { Le32(b, 9436, 0x7FFFFFFF); },
       [](const SaveData& d) { EXPECT_EQ(d.bufferFrameSize, 256u); }},
      {"odd output channel", [](std::vector<uint8_t>& b) { Le32(b, 9440, 3); },
       [](const SaveData& d) { EXPECT_EQ(d.firstOutputChannel, 0u); }},
      {"output channel beyond any device", [](std::vector<uint8_t>& b) { Le32(b, 9440, 0xFFFFFFFE); },
       [](const SaveData& d) { EXPECT_EQ(d.firstOutputChannel, 0u); }},
      {"percent 0", [](std::vector<uint8_t>& b) { Le32(b, 9452, 0); },
       [](const SaveData& d) {
         // Only the percent falls back; the auto-stop flag stays on.
         EXPECT_EQ(d.autoStopPercent, 100);
         EXPECT_TRUE(d.autoStop);
       }},
      {"percent negative", [](std::vector<uint8_t>& b) { Le32(b, 9452, uint32_t(-5)); },
       [](const SaveData& d) { EXPECT_EQ(d.autoStopPercent, 100); }},
      {"knob mode 7", [](std::vector<uint8_t>& b) { Le32(b, 9456, 7); },
       [](const SaveData& d) {
         EXPECT_EQ(d.knobMode, 2);
         EXPECT_EQ(d.autoStopPercent, 80);
       }},
      {"knob mode negative", [](std::vector<uint8_t>& b) { Le32(b, 9456, uint32_t(-1)); },
       [](const SaveData& d) { EXPECT_EQ(d.knobMode, 2); }},
      {"sample rate not a number",
       [](std::vector<uint8_t>& b) {
         const double nan = std::numeric_limits<double>::quiet_NaN();
         std::memcpy(&b[1028], &nan, 8);
       },
       [](const SaveData& d) {
         // A bad sample rate discards the whole format, not the rate alone, because the other
         // words describe the same stream.
         EXPECT_EQ(d.format, SavedFormat{});
         EXPECT_EQ(d.deviceName, "Dummy Out");
       }},
      {"future version", [](std::vector<uint8_t>& b) { Le32(b, 9444, 99); },
       [](const SaveData& d) {
         // A version above the current one is brought down to 3, so the fields known at version 3
         // are still read.
         EXPECT_EQ(d.version, 3u);
         EXPECT_EQ(d.clockSourceID, 0x696E7420u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = SampleBytes();
    c.damage(b);
    SaveData d;
    std::vector<std::string> notes;
    ASSERT_TRUE(DecodeSaveData(b.data(), b.size(), d, notes));
    // Each fallback has to leave a note, since the decode itself still succeeds.
    EXPECT_FALSE(notes.empty());
    c.check(d);
    EXPECT_EQ(d.inputs[0].record.port, 1);
  }
}

TEST(SaveData, RefusesFilesThatAreTooShortOrNotSettings) {
  struct Case {
    const char* name;
    size_t size;
    const char* magic;
  };
  // A null magic leaves the valid one in place, so those cases fail by length alone. The last two
  // have the full length and fail by their magic.
  const Case cases[] = {{"empty", 0, nullptr}, {"three bytes", 3, nullptr}, {"one short of the first layout", 9443, "CntP"},
                        {"unknown magic", 9464, "XXXX"}, {"magic reversed", 9464, "PtnC"}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = SampleBytes();
    if (c.magic) Text(b, 0, c.magic);
    b.resize(c.size);
    SaveData d;
    // Set away from its default so that the comparison below shows a refused file resets the
    // output and doesn't merely leave it alone.
    d.knobMode = 1;
    std::vector<std::string> notes;
    EXPECT_FALSE(DecodeSaveData(b.data(), b.size(), d, notes)) << c.name;
    EXPECT_EQ(d, SaveData{}) << c.name;
    EXPECT_EQ(notes.size(), 1u) << c.name;
  }
}

// Each checked field at its limits: a value at or inside a limit is kept without a note, one past it is
// replaced by the field's default with a note, and the fields around it are kept.
TEST(SaveData, EachCheckedFieldKeepsItsValueUpToItsLimitsAndNotOnePast) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* field;
    size_t at;
    // A double holds each 32-bit value of the table exactly, so one member serves both kinds of
    // field.
    double value;  // a sample rate at offset 1028; otherwise a 32-bit word
    bool kept;
  };
  // The buffer size runs from 32 to 8192 and need not be a power of two, as 33 shows. The output
  // channel must be even and at most 254, the percent 1 to 100, the knob mode 0 to 2. The sample
  // rate may be zero or positive but not infinite; 4.9e-324 is the smallest positive double, and
  // its negative is already refused.
  const Case cases[] = {
      {"buffer size", 9436, 31, false},       {"buffer size", 9436, 32, true},
      {"buffer size", 9436, 33, true},        {"buffer size", 9436, 8191, true},
      {"buffer size", 9436, 8192, true},      {"buffer size", 9436, 8193, false},
      {"output channel", 9440, 0, true},      {"output channel", 9440, 1, false},
      {"output channel", 9440, 252, true},    {"output channel", 9440, 254, true},
      {"output channel", 9440, 255, false},   {"output channel", 9440, 256, false},
      {"percent", 9452, 0, false},            {"percent", 9452, 1, true},
      {"percent", 9452, 100, true},           {"percent", 9452, 101, false},
      {"knob mode", 9456, -1, false},         {"knob mode", 9456, 0, true},
      {"knob mode", 9456, 1, true},           {"knob mode", 9456, 2, true},
      {"knob mode", 9456, 3, false},          {"sample rate", 1028, 0.0, true},
      {"sample rate", 1028, 4.9e-324, true},  {"sample rate", 1028, 192000.0, true},
      {"sample rate", 1028, -1.0, false},     {"sample rate", 1028, -44100.0, false},
      {"sample rate", 1028, -4.9e-324, false}, {"sample rate", 1028, inf, false},
      {"sample rate", 1028, -inf, false},     {"sample rate", 1028, nan, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.field << " " << c.value);
    std::vector<uint8_t> b = SampleBytes();
    // For the word fields the value goes through int32_t first: turning -1.0 straight into an
    // unsigned type is undefined, while by way of the signed one it gives 0xFFFFFFFF.
    if (c.at == 1028) std::memcpy(&b[1028], &c.value, 8);
    else Le32(b, c.at, uint32_t(int32_t(c.value)));
    SaveData d;
    std::vector<std::string> notes;
    ASSERT_TRUE(DecodeSaveData(b.data(), b.size(), d, notes));
    EXPECT_EQ(notes.empty(), c.kept);
    // Starting from the full sample and changing just the field under test makes the final
    // comparison cover every other field too.
    SaveData expected = Sample();
    switch (c.at) {
      case 1028:
        if (c.kept) expected.format.sampleRate = c.value;
        else expected.format = SavedFormat{};
        break;
      case 9436: expected.bufferFrameSize = c.kept ? uint32_t(c.value) : 256; break;
      case 9440: expected.firstOutputChannel = c.kept ? uint32_t(c.value) : 0; break;
      case 9452: expected.autoStopPercent = c.kept ? int32_t(c.value) : 100; break;
      case 9456: expected.knobMode = c.kept ? int32_t(c.value) : 2; break;
    }
    EXPECT_EQ(d, expected);
  }
}

// The length a file must have and the versions it may say: one byte short of the first layout is refused; a
// version past the current one is read as the current one, which still reads the clock source.
TEST(SaveData, FileLengthsAndVersionsAtTheirLimits) {
  struct Case {
    const char* magic;
    size_t size;
    uint32_t version;
    bool read;
    uint32_t versionRead, clockID;
  };
  // The version word ends at 9448, but it counts only from 9460 bytes on: at 9459 the first magic
  // reads as version 1. At 9460 the version is 3, yet the clock source, which takes the last four
  // bytes, is missing and stays 0. A 9465th byte is ignored.
  const Case cases[] = {
      {"CntP", 9443, 3, false, 0, 0},         {"CntP", 9444, 3, true, 0, 0},
      {"cntP", 9443, 3, false, 0, 0},         {"cntP", 9459, 3, true, 1, 0},
      {"cntP", 9460, 3, true, 3, 0},          {"cntP", 9464, 3, true, 3, 0x696E7420},
      {"CntP", 9464, 2, true, 2, 0},          {"CntP", 9464, 3, true, 3, 0x696E7420},
      {"CntP", 9464, 4, true, 3, 0x696E7420}, {"CntP", 9465, 3, true, 3, 0x696E7420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.magic << " " << c.size << " bytes, version " << c.version);
    std::vector<uint8_t> b = SampleBytes();
    Text(b, 0, c.magic);
    Le32(b, 9444, c.version);
    // Where the file grows, the added byte is 0x55 and not zero, so a reader that took it in would
    // be noticed.
    b.resize(c.size, 0x55);
    SaveData d;
    std::vector<std::string> notes;
    ASSERT_EQ(DecodeSaveData(b.data(), b.size(), d, notes), c.read);
    if (!c.read) {
      // A refused file leaves the defaults, and there is no version or clock source to compare.
      EXPECT_EQ(d, SaveData{});
      continue;
    }
    EXPECT_EQ(d.version, c.versionRead);
    EXPECT_EQ(d.clockSourceID, c.clockID);
    EXPECT_EQ(d.bufferFrameSize, 512u);
  }
}
