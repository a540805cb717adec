/*
 * Checks the SysEx builders, decoders and size calculations against values written out by hand.
 * Most message tests feed a table of built messages and literal bytes to ExpectBytes, where H
 * supplies the six-byte instrument header and the row spells out the rest. Size and result-code
 * tests loop over local rows instead, and the number tests encode and decode whole ranges.
 * Literals pin the layout on the wire, while round trips show only that an encoder and its decoder
 * agree, so a change to the protocol has to be reflected in both kinds. The tests share no state
 * and can run in any order.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "remote/SysExProtocol.h"
#include "tests/remote/SysExTestBytes.h"

using namespace Q52230;
using namespace Q52230::SysEx;

namespace {

using sysex_test::Bytes;
using sysex_test::H;

struct Case {
  const char* what;
  Message built;
  Bytes wire;
};

// Compares whole byte vectors, so a missing or extra byte fails as well as a wrong one. EXPECT
// lets the remaining rows run after a failure, and the label tells which row broke.
void ExpectBytes(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.built.ToVector(), c.wire) << c.what;
}

TEST(SysExMessages, Universal) {
  const uint8_t version[4] = {0x01, 0x02, 0x03, 0x00};
  // The volume value appears twice in the message, cut to 7 bits: 0x1FF & 0x7F is 0x7F. Without
  // that cut a data byte could have bit 7 set, which MIDI reserves for status bytes.
  ExpectBytes({
      {"identity request", IdentityRequest(), {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
      {"identity reply",
       IdentityReply(5, InstrumentIdentity(version)),
       {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x15, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x00, 0xF7}},
      {"master volume", MasterVolume(3, 0x64), {0xF0, 0x7F, 0x03, 0x04, 0x01, 0x64, 0x64, 0xF7}},
      {"master volume keeps 7 bits", MasterVolume(0, 0x1FF), {0xF0, 0x7F, 0x00, 0x04, 0x01, 0x7F, 0x7F, 0xF7}},
      {"GM system on", GMSystemOn(), {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
  });
  const DEVICEINQUIRYDATA id = InstrumentIdentity(version);
  EXPECT_EQ(MemberCode(id), kMemberCode);
  // The first three version bytes form the number, highest first: 01 02 03 gives 0x010203. The
  // fourth byte travels in the identity reply but leaves no trace here.
  EXPECT_EQ(SystemVersion(id), 0x010203u);
}

TEST(SysExMessages, RequestsAndReplies) {
  // Only three fields are set. The two bytes expected between mode and memoryProtect are zero, so
  // a reply must not carry leftover memory there.
  MODEANDSTATE state;
  state.mode = 3;
  state.memoryProtect = 1;
  state.state4 = 0x22;
  // Numbers above 127 are split into 7-bit halves: pattern 1000 is 7 * 128 + 104, sent as 07 68.
  // Drum kits from 32 up move to bank code 0x40 and count from zero again, so kit 40 becomes 40 00
  // 08 even though bank 0 was passed. Kit 10 gets 0x40 only with bank 1; banks 0 and 3 both give
  // 0x00.
  ExpectBytes({
      {"mode-and-state request", ModeAndStateRequest(0), H(0, {0x12, 0xF7})},
      {"mode and state", ModeAndStateReply(2, state), H(2, {0x42, 0x03, 0x00, 0x00, 0x01, 0x22, 0xF7})},
      {"result report", ResultReport(0, 0x04), H(0, {0x24, 0x04, 0xF7})},
      {"current program request", CurDumpRequest(0, kCurProgram), H(0, {0x74, 0x00, 0xF7})},
      {"current combination request", CurDumpRequest(0, kCurCombination), H(0, {0x74, 0x01, 0xF7})},
      {"current song timbres request", CurDumpRequest(15, kCurSongTimbres), H(15, {0x74, 0x02, 0xF7})},
      {"program", DumpRequest(0, kDumpProgram, SoundAddress(3, 100)), H(0, {0x72, 0x00, 0x03, 0x00, 0x64, 0xF7})},
      {"program bank", DumpRequest(0, kDumpProgramBank, SoundAddress(5, 0)), H(0, {0x72, 0x0F, 0x05, 0, 0, 0xF7})},
      {"combination", DumpRequest(1, kDumpCombination, SoundAddress(2, 7)), H(1, {0x72, 0x01, 0x02, 0, 0x07, 0xF7})},
      {"combination bank", DumpRequest(0, kDumpCombinationBank, SoundAddress(3, 0)),
       H(0, {0x72, 0x11, 0x03, 0, 0, 0xF7})},
      {"song 100", DumpRequest(0, kDumpSongTimbres, SongAddress(100)), H(0, {0x72, 0x02, 0x00, 0x00, 0x64, 0xF7})},
      {"song 127 control", DumpRequest(0, kDumpSongControl, SongAddress(127)), H(0, {0x72, 0x08, 0, 0, 0x7F, 0xF7})},
      {"song 5 events", DumpRequest(0, kDumpSongEvents, SongAddress(5)), H(0, {0x72, 0x09, 0, 0, 0x05, 0xF7})},
      {"global", DumpRequest(0, kDumpGlobal), H(0, {0x72, 0x03, 0x00, 0x00, 0x00, 0xF7})},
      {"kit 40", DumpRequest(0, kDumpDrumKit, DrumKitAddress(0, 40)), H(0, {0x72, 0x04, 0x40, 0x00, 0x08, 0xF7})},
      {"kit 10 of bank 1", DumpRequest(0, kDumpDrumKit, DrumKitAddress(1, 10)),
       H(0, {0x72, 0x04, 0x40, 0, 0x0A, 0xF7})},
      {"kit 10 of bank 0", DumpRequest(0, kDumpDrumKit, DrumKitAddress(0, 10)),
       H(0, {0x72, 0x04, 0x00, 0, 0x0A, 0xF7})},
      {"kit 10 of bank 3", DumpRequest(0, kDumpDrumKit, DrumKitAddress(3, 10)),
       H(0, {0x72, 0x04, 0x00, 0, 0x0A, 0xF7})},
      {"kit bank 1", DumpRequest(0, kDumpDrumKitBank, {DrumKitBankCode(1), 0, 0}),
       H(0, {0x72, 0x12, 0x40, 0, 0, 0xF7})},
      {"sample bank presence", DumpRequest(0, kDumpSampleBankPresence), H(0, {0x72, 0x13, 0, 0, 0, 0xF7})},
      {"multisample list", DumpRequest(0, kDumpSampleBankList, SampleBankAddress(true, 0)),
       H(0, {0x72, 0x14, 0x40, 0, 0, 0xF7})},
      {"drum sample names of bank 3", DumpRequest(0, kDumpSampleNames, SampleBankAddress(false, 3)),
       H(0, {0x72, 0x15, 0x00, 0x00, 0x03, 0xF7})},
      {"pattern 1000", DumpRequest(0, kDumpArpPattern, ArpPatternAddress(1000)),
       H(0, {0x72, 0x16, 0, 0x07, 0x68, 0xF7})},
      {"all patterns", DumpRequest(0, kDumpAllArpPatterns), H(0, {0x72, 0x17, 0, 0, 0, 0xF7})},
      {"program write", WriteRequest(0, kWriteProgram, 4, 127), H(0, {0x77, 0x00, 0x04, 0x00, 0x7F, 0xF7})},
      {"combination write", WriteRequest(0, kWriteCombination, 1, 2), H(0, {0x77, 0x01, 0x01, 0x00, 0x02, 0xF7})},
      {"program bank store", StoreRequest(0, kStoreProgramBank, 5), H(0, {0x76, 0x00, 0x05, 0xF7})},
      {"combination bank store", StoreRequest(0, kStoreCombinationBank, 3), H(0, {0x76, 0x01, 0x03, 0xF7})},
      {"song timbres store", StoreRequest(0, kStoreSongTimbres), H(0, {0x76, 0x02, 0x00, 0xF7})},
      {"drum kits store", StoreRequest(0, kStoreDrumKits), H(0, {0x76, 0x04, 0x00, 0xF7})},
      {"patterns store", StoreRequest(0, kStoreArpPatterns), H(0, {0x76, 0x17, 0x00, 0xF7})},
  });
}

TEST(SysExMessages, DumpHeads) {
  // A head has no closing F7, because the packed body still has to follow it. Its last byte is
  // 0x30 for song timbres, song control, global and current song timbres, and 0x00 for the other
  // rows, song events included. Combination bank 7 is coded 0x40, while bank 6 keeps its own
  // number.
  ExpectBytes({
      {"program", DumpHead(0, kDumpProgram, SoundAddress(2, 9)), H(0, {0x73, 0x00, 0x02, 0x00, 0x09, 0x00})},
      {"program bank", DumpHead(0, kDumpProgramBank, SoundAddress(1, 0)), H(0, {0x73, 0x0F, 0x01, 0, 0, 0x00})},
      {"combination", DumpHead(0, kDumpCombination, SoundAddress(3, 127)), H(0, {0x73, 0x01, 0x03, 0, 0x7F, 0x00})},
      {"combination bank 7", DumpHead(0, kDumpCombinationBank, {CombinationBankDumpCode(7), 0, 0}),
       H(0, {0x73, 0x11, 0x40, 0, 0, 0x00})},
      {"combination bank 6", DumpHead(0, kDumpCombinationBank, {CombinationBankDumpCode(6), 0, 0}),
       H(0, {0x73, 0x11, 0x06, 0, 0, 0x00})},
      {"song timbres", DumpHead(0, kDumpSongTimbres, SongAddress(3)), H(0, {0x73, 0x02, 0, 0, 0x03, 0x30})},
      {"global", DumpHead(0, kDumpGlobal), H(0, {0x73, 0x03, 0, 0, 0, 0x30})},
      {"kit", DumpHead(0, kDumpDrumKit, DrumKitAddress(0, 33)), H(0, {0x73, 0x04, 0x40, 0, 0x01, 0x00})},
      {"kit bank", DumpHead(0, kDumpDrumKitBank), H(0, {0x73, 0x12, 0, 0, 0, 0x00})},
      {"song control", DumpHead(0, kDumpSongControl, SongAddress(9)), H(0, {0x73, 0x08, 0, 0, 0x09, 0x30})},
      {"song events", DumpHead(0, kDumpSongEvents, SongAddress(9)), H(0, {0x73, 0x09, 0, 0, 0x09, 0x00})},
      {"pattern", DumpHead(0, kDumpArpPattern, ArpPatternAddress(129)), H(0, {0x73, 0x16, 0, 0x01, 0x01, 0x00})},
      {"all patterns", DumpHead(0, kDumpAllArpPatterns), H(0, {0x73, 0x17, 0, 0, 0, 0x00})},
      {"current program", CurDumpHead(4, kCurProgram), H(4, {0x75, 0x00, 0x00})},
      {"current combination", CurDumpHead(0, kCurCombination), H(0, {0x75, 0x01, 0x00})},
      {"current song timbres", CurDumpHead(0, kCurSongTimbres), H(0, {0x75, 0x02, 0x30})},
  });
}

TEST(SysExMessages, DumpMessageIsHeadPackedBodyAndEnd) {
  std::vector<uint8_t> program(kProgramSize);
  // Since 37 is odd, the low byte runs through all 256 values before repeating. That puts bit 7 in
  // varying places, so the packing of high bits is really exercised; the fifth byte, 148, is the
  // first to have it set.
  for (size_t i = 0; i < program.size(); ++i) program[i] = static_cast<uint8_t>(i * 37);
  const Message head = DumpHead(0, kDumpProgram, SoundAddress(0, 0));
  const Bytes msg = DumpMessage(head, program.data(), program.size());
  // The body of 1884 bytes is 269 groups of seven plus one byte. Packed, that is 269 * 8 + 2 =
  // 2154, and the 12-byte head and the F7 bring it to 2167. This is an ASSERT because the slices
  // below depend on the length.
  ASSERT_EQ(msg.size(), 2167u);
  EXPECT_EQ(Bytes(msg.begin(), msg.begin() + 12), head.ToVector());
  // Skips the 12 head bytes and leaves out the final F7 as well, hence 13 fewer than the whole
  // message.
  EXPECT_EQ(Unpack7(msg.data() + 12, msg.size() - 13), program);
  EXPECT_EQ(msg.back(), 0xF7);
}

// Every estimate of the dump-kind table, and the body sizes behind them.
TEST(SysExMessages, DumpSizes) {
  // For rows with a body, the estimate is the packed size plus 13 bytes of head and F7. The code
  // matters for drum kit banks: 0x00 stands for 32 kits of 25112 bytes and 0x40 for 16. Some kinds
  // have a body size of 0 and yet a fixed estimate, so the estimate cannot be derived from the
  // body for them.
  struct Row {
    uint8_t kind, code;
    uint32_t body, estimate;
  } rows[] = {
      {kDumpProgram, 0, 1884, 2167},
      {kDumpProgramBank, 0, 241152, 275616},
      {kDumpCombination, 0, 2628, 3017},
      {kDumpCombinationBank, 0, 336384, 384452},
      {kDumpSongTimbres, 0, 2628, 3017},
      {kDumpGlobal, 0, 17344, 19835},
      {kDumpDrumKit, 0, 25112, 28713},
      {kDumpDrumKitBank, 0x00, 803584, 918395},
      {kDumpDrumKitBank, 0x40, 401792, 459204},
      {kDumpSongControl, 0, 0, 6784},
      {kDumpSongEvents, 0, 0, 30},
      {kDumpSampleBankPresence, 0, 0, 1},
      {kDumpSampleBankList, 0, 0, 0},
      {kDumpSampleNames, 0, 0, 0},
      {kDumpArpPattern, 0, 424, 498},
      {kDumpAllArpPatterns, 0, 435872, 498153},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(DumpBodySize(r.kind, r.code), r.body) << std::hex << int(r.kind);
    EXPECT_EQ(DumpEstimate(r.kind, r.code), r.estimate) << std::hex << int(r.kind);
  }
  // 5924 bytes are 846 groups and 2 bytes over, so 6768 + 3 + 13 = 6784. This is the same figure
  // as the song control estimate above.
  EXPECT_EQ(DumpMessageSize(5924), 6784u);
  // A current-buffer dump has no three-byte address, so its overhead is 10 rather than 13: 2154 +
  // 10 = 2164.
  EXPECT_EQ(CurDumpEstimate(kCurProgram), 2164u);
  EXPECT_EQ(CurDumpEstimate(kCurCombination), 3014u);
  EXPECT_EQ(CurDumpEstimate(kCurSongTimbres), 3014u);
  EXPECT_EQ(CurDumpEstimate(3), 0u);
  // Kinds outside the table must be refused and estimated at 0. A zero alone does not identify
  // them, since the sample list and sample name rows have it too.
  for (uint8_t kind : {0x05, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x10, 0x18, 0x7F}) {
    EXPECT_FALSE(IsDumpKind(kind)) << int(kind);
    EXPECT_EQ(DumpEstimate(kind), 0u);
  }
}

TEST(SysExMessages, Changes) {
  // A 16-bit parameter id is sent as two bytes, each split into its top bit and low seven: 0x80FF
  // becomes 01 00 01 7F. Values take five bytes, four bits and then four times seven, so -1 is 0F
  // 7F 7F 7F 7F. In pattern changes the argument 9 lands in the second byte after the pattern
  // number for parameter 5, in the first for parameter 6, and is sent as zero for parameter 22.
  ExpectBytes({
      {"parameter change", ParamChange(0, 3, 0x1234, -1),
       H(0, {0x41, 0x03, 0x00, 0x12, 0x00, 0x34, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7})},
      {"parameter id 80FF", ParamChange(1, 6, 0x80FF, 0),
       H(1, {0x41, 0x06, 0x01, 0x00, 0x01, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7})},
      {"most negative value", ParamChange(0, 2, 0, INT32_MIN),
       H(0, {0x41, 0x02, 0, 0, 0, 0, 0x08, 0x00, 0x00, 0x00, 0x00, 0xF7})},
      {"mode change", ModeChange(0, 6), H(0, {0x4E, 0x06, 0xF7})},
      {"kit 10 change", DrumKitParamChange(0, 10, 3, 0x0185, 100),
       H(0, {0x53, 0x03, 0x00, 0x0A, 0x03, 0x05, 0x00, 0x00, 0x00, 0x00, 0x64, 0xF7})},
      {"kit 40 change", DrumKitParamChange(0, 40, 0x81, 2, -2),
       H(0, {0x53, 0x01, 0x40, 0x08, 0x00, 0x02, 0x0F, 0x7F, 0x7F, 0x7F, 0x7E, 0xF7})},
      {"pattern change, parameter 5", ArpPatternParamChange(0, 0x11, 1000, 5, 9, 7),
       H(0, {0x54, 0x11, 0x07, 0x68, 0x00, 0x09, 0x00, 0x05, 0, 0, 0, 0, 0x07, 0xF7})},
      {"pattern change, parameter 6", ArpPatternParamChange(0, 0, 1, 6, 9, 7),
       H(0, {0x54, 0x00, 0x00, 0x01, 0x09, 0x00, 0x00, 0x06, 0, 0, 0, 0, 0x07, 0xF7})},
      {"pattern change, parameter 22", ArpPatternParamChange(0, 0, 1, 22, 9, 7),
       H(0, {0x54, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x16, 0, 0, 0, 0, 0x07, 0xF7})},
  });
  // The lengths stay fixed whatever the arguments: 6 header bytes plus 12, or plus 14 for a
  // pattern change.
  EXPECT_EQ(ParamChange(0, 0, 0, 0).size(), 18u);
  EXPECT_EQ(DrumKitParamChange(0, 0, 0, 0, 0).size(), 18u);
  EXPECT_EQ(ArpPatternParamChange(0, 0, 0, 0, 0, 0).size(), 20u);
}

TEST(SysExMessages, ChannelMessages) {
  // Takes only the first m.size bytes, because program change and song select are two bytes long
  // and the others three.
  auto bytes = [](const ShortMessage& m) { return Bytes(m.bytes, m.bytes + m.size); };
  // Order matters here: both bank select halves, controllers 0x00 and 0x20, must precede the
  // program change, since a MIDI receiver applies the bank when the program change arrives.
  const auto pc = BankSelectProgramChange(2, kMsbExtraBanks, 0x01, 0x0A);
  EXPECT_EQ(bytes(pc[0]), (Bytes{0xB2, 0x00, 0x79}));
  EXPECT_EQ(bytes(pc[1]), (Bytes{0xB2, 0x20, 0x01}));
  EXPECT_EQ(bytes(pc[2]), (Bytes{0xC2, 0x0A}));
  EXPECT_EQ(bytes(SongSelect(0x85)), (Bytes{0xF3, 0x05}));
  EXPECT_EQ(bytes(AllSoundOff(15)), (Bytes{0xBF, 0x78, 0x00}));
}

TEST(SysExMessages, ResultReports) {
  struct Row {
    uint8_t report;
    int32_t code;
  } rows[] = {{0x00, kRemoteOK},         {0x01, kRemoteWrongLength},    {0x02, kRemoteProtected},
              {0x03, kRemoteNotExist},   {0x04, kRemoteWrongMode},      {0x05, kRemoteOverflow},
              {0x28, kRemoteOtherError}, {0x06, kRemoteUndefinedError}, {0x7F, kRemoteUndefinedError}};
  for (const Row& r : rows) EXPECT_EQ(ResultCodeFromReport(r.report), r.code) << int(r.report);
  EXPECT_EQ(static_cast<uint32_t>(ResultCodeFromReport(0x28)), 0xC0000040u);
  for (const Row& r : rows) {
    // Reports 0x06 and 0x7F both map to the undefined error, so that code has no single report to
    // go back to and is left out of the reverse check.
    if (r.code != kRemoteUndefinedError) {
      EXPECT_EQ(ReportFromResultCode(r.code), r.report);
    }
  }
  EXPECT_STREQ(ResultReportText(0x02), "Dest Memory is protected");
  EXPECT_STREQ(ResultReportText(0x06), "Undefined type error");
  EXPECT_TRUE(IsInstrumentResult(kRemoteNotExist));
  EXPECT_FALSE(IsInstrumentResult(kRemoteTimeout));
}

TEST(SysExMessages, BankCodes) {
  EXPECT_EQ(ProgramDumpBankCode(5), 5);
  EXPECT_EQ(ProgramDumpBankCode(6), -1);
  EXPECT_EQ(ProgramDumpBankCode(-1), -1);
  // Covers all 16 banks, including bank 7, whose code 0x40 lies outside the plain numbering and
  // needs its own way back.
  for (int bank = 0; bank < 16; ++bank) EXPECT_EQ(CombinationBankFromCode(CombinationBankDumpCode(bank)), bank);
  EXPECT_EQ(CombinationBankFromCode(0x40), 7);
  EXPECT_EQ(DrumKitBankFromCode(0x40), 1);
  EXPECT_EQ(DrumKitBankFromCode(0x00), 0);
  // Kits 32 to 47 become 0 to 15 under code 0x40, whatever the bank argument of 0 suggests.
  for (int kit = 32; kit < 48; ++kit) EXPECT_EQ(DrumKitAddress(0, kit), (DumpAddress{0x40, 0, uint8_t(kit - 32)}));
}

// ---- Number encodings over their whole ranges ------------------------------------------------------

TEST(SysExNumbers, EveryParameterIdRoundTrips) {
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    uint8_t b[4];
    EncodeParamId(id, b);
    // Or-ing the four bytes tests bit 7 of all of them in one comparison.
    ASSERT_EQ(b[0] | b[1] | b[2] | b[3], (b[0] | b[1] | b[2] | b[3]) & 0x7F) << id;
    ASSERT_EQ(DecodeParamId(b), id);
  }
}

TEST(SysExNumbers, ValuesRoundTripOverThe32BitRange) {
  std::vector<int32_t> values;
  // The counter is 64 bits wide so that it can pass INT32_MAX and end the loop; a 32-bit one would
  // overflow first. The odd step also keeps the low bits changing from value to value.
  for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 65521) values.push_back(static_cast<int32_t>(v));  // dense
  for (int shift = 0; shift < 32; ++shift)                                                            // edges
    for (int64_t d : {-1, 0, 1}) {
      // Adds the neighbours of each power of two, where a bit crosses from one 7-bit byte to the
      // next, such as 127, 128 and 129. The sum is made in 64 bits and then cut to 32, so shift 31
      // yields INT32_MAX, INT32_MIN and INT32_MIN + 1.
      values.push_back(static_cast<int32_t>(static_cast<uint32_t>((int64_t{1} << shift) + d)));
      values.push_back(static_cast<int32_t>(static_cast<uint32_t>(-(int64_t{1} << shift) + d)));
    }
  values.insert(values.end(), {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 1, 0, -1});
  for (int32_t v : values) {
    uint8_t b[5];
    EncodeParamValue(v, b);
    // Four bytes of seven bits hold 28 bits, which leaves only the top four for the first byte.
    ASSERT_LE(b[0], 0x0F) << v;
    for (int i = 1; i < 5; ++i) ASSERT_LE(b[i], 0x7F) << v;
    ASSERT_EQ(DecodeParamValue(b), v);
  }
  // Fixed bytes catch a layout change made alike in encoder and decoder, which the round trip
  // would let through. INT32_MIN has only bit 31 set, and that is bit 3 of the first byte.
  const uint8_t minusOne[5] = {0x0F, 0x7F, 0x7F, 0x7F, 0x7F};
  const uint8_t most[5] = {0x08, 0x00, 0x00, 0x00, 0x00};
  EXPECT_EQ(DecodeParamValue(minusOne), -1);
  EXPECT_EQ(DecodeParamValue(most), INT32_MIN);
}

TEST(SysExNumbers, SongAndPatternIndices) {
  for (uint32_t song = 0; song < 256; ++song) {
    uint8_t b[2];
    EncodeSongIndex(song, b);
    // Songs stop at 255, which is 1 * 128 + 127, so the high byte never exceeds 1.
    ASSERT_LE(b[0], 1);
    ASSERT_EQ(DecodeSongIndex(b), song);
  }
  for (uint32_t v = 0; v < 0x4000; ++v) {
    uint8_t b[2];
    Encode14(v, b);
    ASSERT_EQ(Decode14(b), v);
  }
  // The last of the 1028 patterns: 1027 is 8 * 128 + 3.
  EXPECT_EQ(ArpPatternAddress(1027), (DumpAddress{0, 0x08, 0x03}));
}

}  // namespace
