/*
 * Checks the SysEx classifier in both directions: what the instrument sends and what the editor
 * sends. Wire bytes, written out by hand or made by the protocol's own builders, pass through From
 * or To and come back as an RxMessage, whose type says what was recognised and whose status says
 * whether it is usable. A message can have a type and still be refused: a dump of song 128 is
 * kDump with kOutOfRange. The last test also unpacks a dump's body and holds its size against the
 * classified head.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "remote/SysExProtocol.h"
#include "tests/remote/SysExTestBytes.h"

using namespace Q52230;
using namespace Q52230::SysEx;

namespace {

using sysex_test::Bytes;
using sysex_test::H;

// Classifies from an exact-size heap copy, so that any read past the end is an ASan report.
RxMessage From(const Bytes& b, unsigned g = 0) {
  Bytes copy(b);
  // The copy is gone once this returns, so whatever a test reads from the result must be held in
  // the RxMessage itself, not point into the bytes.
  return ClassifyFromInstrument(copy.data(), copy.size(), g);
}
// The instrument's side of the same check: requests are recognised here, while a result report,
// which From knows, is kUnknownFunction.
RxMessage To(const Bytes& b, unsigned g = 0) {
  Bytes copy(b);
  return ClassifyToInstrument(copy.data(), copy.size(), g);
}

// Offset 2 is the channel, 5 the maker, 6 and 7 the member code, 10 to 13 the version and 14 the
// closing F7; the tests below change bytes by these offsets.
const Bytes kIdentity = {0xF0, 0x7E, 0x05, 0x06, 0x02, 0x42, 0x15, 0x01, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04, 0xF7};

TEST(SysExClassify, IdentityReply) {
  const RxMessage m = From(kIdentity, 0);
  ASSERT_EQ(m.type, RxType::kIdentityReply);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.channel, 5);  // whatever the current channel
  // Two seven-bit halves, the low one first: 0x15 + 0x01 * 128 = 0x95.
  EXPECT_EQ(MemberCode(m.inquiry), 0x95);
  // Only the first three version bytes go in, the first one highest; the fourth is checked by
  // itself.
  EXPECT_EQ(SystemVersion(m.inquiry), 0x010203u);
  EXPECT_EQ(m.inquiry.version[3], 0x04);
  // Without its F7 it is the same message.
  EXPECT_TRUE(From(Bytes(kIdentity.begin(), kIdentity.end() - 1)).ok());
}

TEST(SysExClassify, IdentityReplyChecksEveryFixedByte) {
  // Offsets 0, 1, 3..7 and the F7 at 14.
  for (size_t at : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 14u}) {
    Bytes b = kIdentity;
    // Flipping the lowest bit leaves a data byte below 0x80, so offsets 1 to 7 fail for their
    // value, not their range; at 14 it turns F7 into F6.
    b[at] ^= 0x01;
    EXPECT_FALSE(From(b).ok()) << "offset " << at;
    // The bytes up to offset 4 make the message an identity reply; a wrong byte after them leaves
    // the type set and shows only in the status.
    if (at >= 5) {
      EXPECT_EQ(From(b).type, RxType::kIdentityReply) << "offset " << at;
    }
  }
  Bytes maker = kIdentity;
  maker[5] = 0x41;
  EXPECT_EQ(From(maker).status, RxStatus::kForeign);
  EXPECT_EQ(From(Bytes(kIdentity.begin(), kIdentity.begin() + 13)).status, RxStatus::kTruncated);
  // A longer reply is still the instrument's: the extra data bytes are ignored.
  Bytes longer = kIdentity;
  longer.insert(longer.end() - 1, 0x00);
  ASSERT_TRUE(From(longer).ok());
  EXPECT_EQ(MemberCode(From(longer).inquiry), 0x95);
  EXPECT_EQ(SystemVersion(From(longer).inquiry), 0x010203u);
  Bytes longerHigh = longer;
  // Offset 14 is now the inserted byte. Its value is ignored as long as it is a data byte, but
  // with bit 7 set it spoils the message.
  longerHigh[14] = 0x90;
  EXPECT_FALSE(From(longerHigh).ok());
  Bytes high = kIdentity;
  high[10] = 0x81;
  EXPECT_EQ(From(high).status, RxStatus::kOutOfRange);
}

TEST(SysExClassify, MasterVolume) {
  RxMessage m = From({0xF0, 0x7F, 0x02, 0x04, 0x01, 0x40, 0x00, 0xF7}, 2);
  ASSERT_EQ(m.type, RxType::kMasterVolume);
  ASSERT_TRUE(m.ok());
  EXPECT_EQ(m.volume, 0x2000u);
  EXPECT_EQ(From({0xF0, 0x7F, 0x02, 0x04, 0x01, 0x40, 0x00, 0xF7}, 3).type, RxType::kNone);  // other channel
  m = From({0xF0, 0x7F, 0x02, 0x04, 0x03, 0x40, 0x00, 0xF7}, 2);
  EXPECT_EQ(m.type, RxType::kOtherRealtime);
  EXPECT_EQ(m.subId, 0x03);
  EXPECT_EQ(From({0xF0, 0x7F, 0x02, 0x04, 0x01, 0x40, 0xF7}, 2).status, RxStatus::kTruncated);
}

// The fields of every message the instrument sends, as the link reads them.
TEST(SysExClassify, InstrumentMessages) {
  struct Case {
    const char* what;
    Bytes wire;
    RxType type;
    std::function<void(const RxMessage&)> check;
  };
  const Case cases[] = {
      {"result report 28", H(0, {0x24, 0x28, 0xF7}), RxType::kResultReport,
       [](const RxMessage& m) { EXPECT_EQ(static_cast<uint32_t>(m.result), 0xC0000040u); }},
      {"result report 06", H(0, {0x24, 0x06, 0x00, 0xF7}), RxType::kResultReport,
       [](const RxMessage& m) { EXPECT_EQ(m.result, kRemoteUndefinedError); }},
      {"mode and state", H(0, {0x42, 0x02, 0x11, 0x22, 0x01, 0x33, 0xF7}), RxType::kModeAndState,
       [](const RxMessage& m) {
         EXPECT_EQ(m.mode, 2);
         // The wire carries five data bytes before the F7. The sixth byte compared, 0xAA, does not
         // come from the message.
         const uint8_t want[6] = {0x02, 0x11, 0x22, 0x01, 0x33, 0xAA};
         EXPECT_EQ(0, memcmp(&m.modeAndState, want, 6));
       }},
      {"parameter change", H(0, {0x41, 0x03, 0x01, 0x00, 0x01, 0x7F, 0x0F, 0x7F, 0x7F, 0x7F, 0x7F, 0xF7}),
       RxType::kParamChange,
       [](const RxMessage& m) {
         EXPECT_EQ(m.mode, 3);
         // Two bytes, each split in two: 01 00 gives 0x80 and 01 7F gives 0xFF, together 0x80FF.
         EXPECT_EQ(m.paramId, 0x80FFu);
         // Five bytes carry 32 bits, four in the first and seven in each of the others, so 0F 7F
         // 7F 7F 7F is all ones, or -1.
         EXPECT_EQ(m.value, -1);
       }},
      {"parameter change, most negative", H(0, {0x41, 0x00, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0xF7}), RxType::kParamChange,
       [](const RxMessage& m) { EXPECT_EQ(m.value, INT32_MIN); }},
      {"mode change", H(0, {0x4E, 0x06, 0xF7}), RxType::kModeChange,
       [](const RxMessage& m) { EXPECT_EQ(m.mode, 6); }},
      {"option banks changed", H(0, {0x4F, 0x00, 0x05, 0xF7}), RxType::kNotice,
       [](const RxMessage& m) {
         EXPECT_EQ(m.kind, kNoticeOptionBanksChanged);
         EXPECT_EQ(m.noticeParameter, 5);
       }},
      {"kit 40 parameter", H(0, {0x53, 0x81 & 0x7F, 0x40, 0x08, 0x01, 0x05, 0, 0, 0, 0, 0x09, 0xF7}),
       RxType::kDrumKitParamChange,
       [](const RxMessage& m) {
         // Kits count through both banks here: code 0x40 is bank 1, which starts at 32, so 32 + 8
         // = 40. A kit dump gives bank and number apart instead.
         EXPECT_EQ(m.kit, 40u);
         EXPECT_EQ(m.sub, 1u);
         // 0x85 does not fit in seven bits and travels as 1 and 5: 1 * 128 + 5.
         EXPECT_EQ(m.parameter, 0x85u);
         EXPECT_EQ(m.value, 9);
       }},
      {"kit 10 parameter", H(0, {0x53, 0x02, 0x00, 0x2A, 0x00, 0x05, 0, 0, 0, 0, 0x01, 0xF7}),
       RxType::kDrumKitParamChange, [](const RxMessage& m) { EXPECT_EQ(m.kit, 10u); }},
      {"pattern parameter 5", H(0, {0x54, 0x11, 0x07, 0x68, 0x03, 0x09, 0x7F, 0x05, 0, 0, 0, 0, 0x07, 0xF7}),
       RxType::kArpPatternParamChange,
       [](const RxMessage& m) {
         EXPECT_EQ(m.pattern, 1000u);
         EXPECT_EQ(m.parameter, 5u);  // offset 12 is not read
         // Which byte holds this depends on the parameter: 5 takes offset 11 (0x09), 21 below
         // takes offset 10 (0x03), and 22 takes neither and reads 0.
         EXPECT_EQ(m.sub, 9u);
         EXPECT_EQ(m.tag, 0x11);
         EXPECT_EQ(m.value, 7);
       }},
      {"pattern parameter 21", H(0, {0x54, 0, 0, 1, 0x03, 0x09, 0, 0x15, 0, 0, 0, 0, 0, 0xF7}),
       RxType::kArpPatternParamChange, [](const RxMessage& m) { EXPECT_EQ(m.sub, 3u); }},
      {"pattern parameter 22", H(0, {0x54, 0, 0, 1, 0x03, 0x09, 0, 0x16, 0, 0, 0, 0, 0, 0xF7}),
       RxType::kArpPatternParamChange, [](const RxMessage& m) { EXPECT_EQ(m.sub, 0u); }},
      {"program dump", H(0, {0x73, 0x00, 0x03, 0x00, 0x7F, 0x00}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.bank, 3);
         EXPECT_EQ(m.number, 127);
         EXPECT_EQ(m.headSize, 12u);
         // The length of the whole message: 1884 bytes pack to 2154 (269 groups of 7 become 8
         // each, the one byte left over becomes 2), and the head's 12 and the F7 make 2167.
         EXPECT_EQ(m.estimate, 2167u);
         EXPECT_EQ(m.bodySize, 1884u);
       }},
      {"program bank dump", H(0, {0x73, 0x0F, 0x05, 0, 0, 0}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.bank, 5);
         EXPECT_EQ(m.number, -1);
       }},
      {"combination dump, bank byte 40", H(0, {0x73, 0x01, 0x40, 0, 0x05, 0}), RxType::kDump,
       [](const RxMessage& m) {
         // Code 0x40 means bank 7 for combinations but bank 1 for the drum kits below, so a bank
         // byte can be read only together with the dump kind.
         EXPECT_EQ(m.bank, 7);
         EXPECT_EQ(m.number, 5);
       }},
      {"combination bank dump", H(0, {0x73, 0x11, 0x02, 0, 0, 0}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.bank, 2); }},
      {"song 100 timbres", H(0, {0x73, 0x02, 0, 0x00, 0x64, 0x30}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.song, 100u); }},
      {"song control", H(0, {0x73, 0x08, 0, 0x00, 0x05, 0x30}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.song, 5u);
         EXPECT_EQ(m.estimate, 6784u);
         // Zero does not mean an empty dump: the estimate still expects 6784 bytes.
         EXPECT_EQ(m.bodySize, 0u);
       }},
      {"global dump", H(0, {0x73, 0x03, 0, 0, 0, 0x30}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.estimate, 19835u); }},
      {"kit 8 of bank 1", H(0, {0x73, 0x04, 0x40, 0, 0x08, 0}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.bank, 1);
         EXPECT_EQ(m.number, 8);
       }},
      {"kit bank 1", H(0, {0x73, 0x12, 0x40, 0, 0, 0}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.bank, 1);
         EXPECT_EQ(m.estimate, 459204u);
         EXPECT_EQ(m.bodySize, 401792u);
       }},
      {"sample banks present", H(0, {0x73, 0x13, 0, 0, 0, 0, 0x03}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.presence, kSampleBankPresent); }},
      {"multisample bank list", H(0, {0x73, 0x14, 0x40, 0, 0, 0}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_TRUE(m.multisamples);
         EXPECT_EQ(m.estimate, 0u);
       }},
      {"drum sample names of bank 130", H(0, {0x73, 0x15, 0x00, 0x01, 0x02, 0}), RxType::kDump,
       [](const RxMessage& m) {
         EXPECT_FALSE(m.multisamples);
         EXPECT_EQ(m.bank, 130);
       }},
      {"pattern 1000", H(0, {0x73, 0x16, 0, 0x07, 0x68, 0}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.pattern, 1000u); }},
      {"all patterns", H(0, {0x73, 0x17, 0, 0, 0, 0}), RxType::kDump,
       [](const RxMessage& m) { EXPECT_EQ(m.bodySize, 435872u); }},
      {"current combination", H(0, {0x75, 0x01, 0x00}), RxType::kCurDump,
       [](const RxMessage& m) {
         EXPECT_EQ(m.kind, kCurCombination);
         EXPECT_EQ(m.headSize, 9u);
         EXPECT_EQ(m.estimate, 3014u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RxMessage m = From(c.wire);
    // ASSERT ends the whole test at the first wrong case, so check never reads the fields of a
    // message that was refused or has another type.
    ASSERT_EQ(m.type, c.type);
    ASSERT_EQ(m.status, RxStatus::kOk);
    c.check(m);
  }
}

// How far a message gets decides its result. A wrong header gives kNone and kForeign; an unused
// function or dump kind is kIgnored, the kind still with its dump type; a number past the last is
// kOutOfRange, as song 01 00 = 128 and pattern 08 04 = 8 * 128 + 4 = 1028.
TEST(SysExClassify, ForeignAndIgnored) {
  struct Case {
    const char* what;
    Bytes wire;
    RxType type;
    RxStatus status;
  } cases[] = {
      {"other channel", H(1, {0x24, 0x00, 0xF7}), RxType::kNone, RxStatus::kForeign},
      {"other maker", {0xF0, 0x41, 0x30, 0x00, 0x01, 0x15, 0x24, 0x00, 0xF7}, RxType::kNone, RxStatus::kForeign},
      {"other model", {0xF0, 0x42, 0x30, 0x00, 0x01, 0x16, 0x24, 0x00, 0xF7}, RxType::kNone, RxStatus::kForeign},
      {"other format", {0xF0, 0x42, 0x40, 0x00, 0x01, 0x15, 0x24, 0x00, 0xF7}, RxType::kNone, RxStatus::kForeign},
      {"header only", H(0, {0xF7}), RxType::kNone, RxStatus::kTruncated},
      {"empty", {}, RxType::kNone, RxStatus::kTruncated},
      {"lone F7", {0xF7}, RxType::kNone, RxStatus::kTruncated},
      {"not a SysEx", {0x90, 0x40, 0x7F}, RxType::kNone, RxStatus::kForeign},
      {"identity request is not taken", {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, RxType::kNone, RxStatus::kForeign},
      {"request function from the instrument", H(0, {0x72, 0, 0, 0, 0, 0xF7}), RxType::kUnknownFunction,
       RxStatus::kIgnored},
      {"unknown function", H(0, {0x10, 0xF7}), RxType::kUnknownFunction, RxStatus::kIgnored},
      {"ignored dump kind 05", H(0, {0x73, 0x05, 0, 0, 0, 0}), RxType::kDump, RxStatus::kIgnored},
      {"ignored dump kind 18", H(0, {0x73, 0x18, 0, 0, 0, 0}), RxType::kDump, RxStatus::kIgnored},
      {"ignored current kind 03", H(0, {0x75, 0x03, 0}), RxType::kCurDump, RxStatus::kIgnored},
      {"song 128", H(0, {0x73, 0x02, 0, 0x01, 0x00, 0x30}), RxType::kDump, RxStatus::kOutOfRange},
      {"pattern 1028", H(0, {0x73, 0x16, 0, 0x08, 0x04, 0}), RxType::kDump, RxStatus::kOutOfRange},
      {"kit code 41", H(0, {0x73, 0x04, 0x41, 0, 0x00, 0}), RxType::kDump, RxStatus::kOutOfRange},
      {"kit 16 of bank 1", H(0, {0x73, 0x04, 0x40, 0, 0x10, 0}), RxType::kDump, RxStatus::kOutOfRange},
      {"kit 48 parameter", H(0, {0x53, 0, 0x41, 0x00, 0, 0, 0, 0, 0, 0, 0, 0xF7}), RxType::kDrumKitParamChange,
       RxStatus::kOutOfRange},
      {"pattern 1028 parameter", H(0, {0x54, 0, 0x08, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF7}),
       RxType::kArpPatternParamChange, RxStatus::kOutOfRange},
      {"data byte with bit 7", H(0, {0x41, 0x03, 0x00, 0x92, 0x00, 0x34, 0, 0, 0, 0, 0, 0xF7}), RxType::kParamChange,
       RxStatus::kOutOfRange},
      {"presence without its status byte", H(0, {0x73, 0x13, 0, 0, 0, 0, 0xF7}), RxType::kDump, RxStatus::kTruncated},
  };
  for (const Case& c : cases) {
    const RxMessage m = From(c.wire);
    EXPECT_EQ(m.type, c.type) << c.what;
    EXPECT_EQ(m.status, c.status) << c.what;
  }
  // A null pointer is answered without a read, even though the size claims ten bytes.
  EXPECT_EQ(ClassifyFromInstrument(nullptr, 10, 0).type, RxType::kNone);
}

// Every complete message, cut short at every length below its minimum, is reported truncated
// (or, before its header is complete, as not yet ours), and never read past its end.
TEST(SysExClassify, EveryPrefixIsTruncated) {
  const uint8_t version[4] = {1, 2, 3, 4};
  const Bytes fromInstrument[] = {
      IdentityReply(0, InstrumentIdentity(version)).ToVector(),
      ResultReport(0, 0).ToVector(),
      ModeAndStateReply(0, MODEANDSTATE{}).ToVector(),
      ParamChange(0, 3, 0x1234, -1).ToVector(),
      ModeChange(0, 2).ToVector(),
      Notice(0, kNoticeOptionBanksChanged).ToVector(),
      DrumKitParamChange(0, 40, 1, 2, 3).ToVector(),
      ArpPatternParamChange(0, 1, 1000, 5, 2, 3).ToVector(),
      DumpHead(0, kDumpProgram, SoundAddress(1, 2)).ToVector(),
      CurDumpHead(0, kCurProgram).ToVector(),
      MasterVolume(0, 100).ToVector(),
  };
  for (const Bytes& full : fromInstrument) {
    // The closing F7 is optional, so a message that has one is complete a byte earlier; dump heads
    // have none and count in full.
    const size_t complete = full.back() == 0xF7 ? full.size() - 1 : full.size();
    // Offset 6 is the function only in the instrument's own messages. In the identity reply it is
    // half of the member code, so a failure there is labelled 15.
    ASSERT_TRUE(From(full).ok()) << std::hex << int(full[6]);
    for (size_t n = 0; n < complete; ++n) {
      const RxMessage m = From(Bytes(full.begin(), full.begin() + n));
      EXPECT_FALSE(m.ok()) << "function " << std::hex << int(full[6]) << " cut to " << std::dec << n;
      // The type is left unchecked because a prefix that ends before its function byte is still
      // kNone.
      EXPECT_EQ(m.status, RxStatus::kTruncated) << "function " << std::hex << int(full[6]) << " cut to " << n;
    }
  }
}

// What the editor sends reads back, on the instrument's side, as what it was built from.
TEST(SysExClassify, EditorMessagesReadBackOnTheInstrumentSide) {
  RxMessage m = To(IdentityRequest().ToVector());
  EXPECT_EQ(m.type, RxType::kIdentityRequest);
  EXPECT_TRUE(m.ok());
  m = To(GMSystemOn().ToVector());
  EXPECT_EQ(m.type, RxType::kGMSystemOn);
  EXPECT_TRUE(m.ok());
  m = To(MasterVolume(4, 99).ToVector(), 4);
  // 99 goes out in both seven-bit halves: 99 * 128 + 99 = 12771.
  EXPECT_EQ(m.volume, 99u * 128 + 99);
  EXPECT_EQ(To(ModeAndStateRequest(7).ToVector(), 7).type, RxType::kModeStateRequest);
  EXPECT_EQ(To(ModeAndStateRequest(7).ToVector(), 6).type, RxType::kNone);

  m = To(ParamChange(0, 3, 0xBEEF, -123456).ToVector());
  EXPECT_EQ(m.type, RxType::kParamChange);
  EXPECT_EQ(m.mode, 3);
  EXPECT_EQ(m.paramId, 0xBEEFu);
  EXPECT_EQ(m.value, -123456);

  // 32 kits in bank 0 and 16 in bank 1, so the loop crosses the step from 31 to 32 where the bank
  // code changes. The values reach 47000, more than the 16383 that two seven-bit bytes hold.
  for (uint32_t kit = 0; kit < 48; ++kit) {
    m = To(DrumKitParamChange(0, kit, 5, 0x1ABC, kit * 1000).ToVector());
    ASSERT_TRUE(m.ok()) << kit;
    EXPECT_EQ(m.kit, kit);
    EXPECT_EQ(m.sub, 5u);
    EXPECT_EQ(m.parameter, 0x1ABCu);
    EXPECT_EQ(m.value, static_cast<int32_t>(kit * 1000));
  }
  // Both edges of the range that has a sub-index, 5 and 21, a neighbour of each, and the far ends
  // 0 and 127. Outside the range the 9 passed in does not come back.
  for (uint32_t parameter : {0u, 5u, 6u, 21u, 22u, 127u}) {
    m = To(ArpPatternParamChange(0, 0x22, 1027, parameter, 9, -5).ToVector());
    ASSERT_TRUE(m.ok());
    EXPECT_EQ(m.pattern, 1027u);
    EXPECT_EQ(m.parameter, parameter);
    EXPECT_EQ(m.sub, parameter >= 5 && parameter <= 21 ? 9u : 0u);
    EXPECT_EQ(m.tag, 0x22);
    EXPECT_EQ(m.value, -5);
  }

  m = To(DumpRequest(0, kDumpDrumKit, DrumKitAddress(0, 45)).ToVector());
  EXPECT_EQ(m.type, RxType::kDumpRequest);
  // The address was built from 45, counted through both banks: 45 - 32 = 13 in bank 1.
  EXPECT_EQ(m.bank, 1);
  EXPECT_EQ(m.number, 13);
  m = To(DumpRequest(0, kDumpSongTimbres, SongAddress(100)).ToVector());
  EXPECT_EQ(m.song, 100u);
  m = To(DumpRequest(0, kDumpSampleBankPresence).ToVector());
  EXPECT_TRUE(m.ok());  // a request has no status byte
  m = To(CurDumpRequest(0, kCurSongTimbres).ToVector());
  EXPECT_EQ(m.type, RxType::kCurDumpRequest);
  EXPECT_EQ(m.kind, kCurSongTimbres);
  m = To(WriteRequest(0, kWriteCombination, 3, 77).ToVector());
  EXPECT_EQ(m.type, RxType::kWriteRequest);
  EXPECT_EQ(m.kind, kWriteCombination);
  EXPECT_EQ(m.bank, 3);
  EXPECT_EQ(m.number, 77);
  m = To(StoreRequest(0, kStoreArpPatterns).ToVector());
  EXPECT_EQ(m.type, RxType::kStoreRequest);
  EXPECT_EQ(m.kind, kStoreArpPatterns);
  EXPECT_EQ(To(ModeChange(0, 4).ToVector()).mode, 4);

  // Replies are not taken by the instrument.
  EXPECT_EQ(To(ResultReport(0, 0).ToVector()).type, RxType::kUnknownFunction);
  EXPECT_EQ(To({0xF0, 0x7E, 0x7F, 0x06, 0x02, 0xF7}).type, RxType::kNone);
  // Addressed to device 3, so an instrument on channel 4 leaves it alone. In the other direction
  // an identity reply is taken whatever its channel.
  EXPECT_EQ(To({0xF0, 0x7E, 0x03, 0x06, 0x01, 0xF7}, 4).status, RxStatus::kForeign);
}

// A whole dump read back: the head classifies, the body unpacks to the record, and its size is
// checked against the kind's record.
TEST(SysExClassify, DumpBodiesAreCheckedAgainstTheirRecord) {
  // 0xA5 has bit 7 set, which a SysEx data byte cannot hold, so the record survives only if
  // packing and unpacking carry the top bits separately.
  std::vector<uint8_t> kit(kDrumKitSize, 0xA5);
  const Bytes msg = DumpMessage(DumpHead(0, kDumpDrumKit, DrumKitAddress(1, 3)), kit.data(), kit.size());
  const RxMessage m = From(msg);
  ASSERT_TRUE(m.ok());
  // The head comes off the front and the F7 off the end; left in, the F7 would be unpacked as part
  // of the body.
  const Bytes body = Unpack7(msg.data() + m.headSize, msg.size() - m.headSize - 1);
  EXPECT_EQ(body, kit);
  EXPECT_EQ(CheckDumpBody(m, body.size()), RxStatus::kOk);
  EXPECT_EQ(CheckDumpBody(m, body.size() - 1), RxStatus::kTruncated);
  EXPECT_EQ(CheckDumpBody(m, body.size() + 1), RxStatus::kOversized);
  const RxMessage events = From(H(0, {0x73, 0x09, 0, 0, 1, 0}));
  EXPECT_EQ(CheckDumpBody(events, 12345), RxStatus::kOk);  // as long as the caller's record
}

}  // namespace
