// Classifying received system-exclusive messages. Every read is checked against the length first.
#include "remote/SysExProtocol.h"

namespace Q52230::SysEx {
namespace {

constexpr uint8_t kUniversalNonRealtime = 0x7E;
constexpr uint8_t kUniversalRealtime = 0x7F;
constexpr uint8_t kAllDevices = 0x7F;
constexpr uint8_t kGeneralInfo = 0x06;
constexpr uint8_t kIdentityRequestId = 0x01;
constexpr uint8_t kIdentityReplyId = 0x02;
constexpr uint8_t kGMSystem = 0x09;
constexpr uint8_t kGMOn = 0x01;
constexpr uint8_t kDeviceControl = 0x04;
constexpr uint8_t kMasterVolumeId = 0x01;
constexpr size_t kIdentityReplySize = 14;  // up to the F7
constexpr size_t kMasterVolumeSize = 7;
constexpr uint32_t kKitCount = kKitsInBank0 + kKitsInBank1;

bool SevenBit(const uint8_t* p, size_t n) {
  // Starts at 1 because the leading F0 has bit 7 set itself.
  for (size_t i = 1; i < n; ++i)
    if (p[i] & 0x80) return false;
  return true;
}

RxMessage Result(RxType type, RxStatus status) {
  RxMessage m;
  m.type = type;
  m.status = status;
  return m;
}

// Settles the status of a recognised message of minimum length `need`: truncated when shorter,
// out of range when a data byte it reads has bit 7 set.
bool Settle(RxMessage& m, const uint8_t* p, size_t n, size_t need) {
  // The length test comes first, since the next one reads all `need` bytes. Bytes after `need` are
  // not examined.
  if (n < need) {
    m.status = RxStatus::kTruncated;
    return false;
  }
  if (!SevenBit(p, need)) {
    m.status = RxStatus::kOutOfRange;
    return false;
  }
  m.status = RxStatus::kOk;
  return true;
}

// Compares the bytes present against an expected prefix; true when all present ones match.
bool PrefixMatches(const uint8_t* p, size_t n, std::initializer_list<int> expected) {
  size_t i = 0;
  for (int e : expected) {
    // A message that stops inside the prefix still counts as a match, so callers can report it as
    // truncated rather than foreign. Zero bytes match anything, which is why callers check n
    // themselves.
    if (i >= n) break;
    // A negative entry skips its position, as for the device byte.
    if (e >= 0 && p[i] != e) return false;
    ++i;
  }
  return true;
}

// F0 7E dd 06 02 42 15 01 mm mm vv vv vv vv [F7]: every fixed byte but the device byte is checked.
bool IdentityReplyTest(const uint8_t* p, size_t n, RxMessage& m) {
  // F0 alone fits every kind of message, so two bytes are needed before this test may claim it.
  if (n < 2 || !PrefixMatches(p, n, {kStart, kUniversalNonRealtime, -1, kGeneralInfo, kIdentityReplyId})) return false;
  m = Result(RxType::kIdentityReply, RxStatus::kTruncated);
  if (n < kIdentityReplySize) return true;
  // The model bytes come in reverse here, kModel[2] before kModel[1], unlike in the instrument
  // header.
  if (p[5] != kMaker || p[6] != kModel[2] || p[7] != kModel[1]) {
    m.status = RxStatus::kForeign;
  } else if (!SevenBit(p, n)) {
    // Mended: bytes past the table's length are accepted (and ignored) as long as they are data bytes.
    m.status = RxStatus::kOutOfRange;
  } else if (Settle(m, p, n, kIdentityReplySize)) {
    m.channel = p[2];
    // Counted from the maker byte at offset 5, the version is d[5] to d[8], message offsets 10 to
    // 13.
    const uint8_t* d = p + 5;
    m.inquiry = {d[0], d[1], d[2], d[3], d[4], {d[5], d[6], d[7], d[8]}};
  }
  return true;
}

// F0 7F g 04 01 vh vl.
bool MasterVolumeTest(const uint8_t* p, size_t n, unsigned g, RxMessage& m) {
  // A volume message for another channel fails here and later ends up as foreign, because its
  // second byte is not the maker's.
  if (n < 2 || !PrefixMatches(p, n, {kStart, kUniversalRealtime, static_cast<int>(g & 0x0F), kDeviceControl}))
    return false;
  m = Result(RxType::kMasterVolume, RxStatus::kTruncated);
  // The byte that tells master volume from other device controls is at offset 4, so until it
  // arrives the message is reported as a truncated volume.
  if (n < 5) return true;
  if (p[4] != kMasterVolumeId) {
    m.type = RxType::kOtherRealtime;
    m.status = RxStatus::kIgnored;
    m.subId = p[4];
    return true;
  }
  if (Settle(m, p, n, kMasterVolumeSize)) m.volume = static_cast<uint32_t>(p[5]) << 7 | p[6];
  return true;
}

// Offsets 7..10 of a dump head or dump request, by kind.
void DumpFields(const uint8_t* p, size_t n, bool reply, RxMessage& m) {
  // Offsets up to 10 are read without a further check; the caller has already settled the row's
  // minimum length, which is 11 for a dump request.
  const uint8_t kind = p[7];
  m.kind = kind;
  m.address = {p[8], p[9], p[10]};
  // Stays -1 for kinds that address no single program, combination or kit.
  m.number = -1;
  if (!IsDumpKind(kind)) {
    m.status = RxStatus::kIgnored;
    return;
  }
  // The estimate covers the whole message on the wire and the body size only the unpacked data. A
  // body size of 0 means the length is not fixed, and CheckDumpBody then accepts any.
  m.estimate = DumpEstimate(kind, p[8]);
  m.bodySize = DumpBodySize(kind, p[8]);
  bool inRange = true;
  switch (kind) {
    case kDumpProgram:
    case kDumpProgramBank:
      m.bank = p[8] & 0x7F;
      if (kind == kDumpProgram) m.number = p[10] & 0x7F;
      break;
    case kDumpCombination:
    case kDumpCombinationBank:
      m.bank = CombinationBankFromCode(p[8]);
      if (kind == kDumpCombination) m.number = p[10] & 0x7F;
      break;
    case kDumpSongTimbres:
    case kDumpSongControl:
    case kDumpSongEvents:
      // Bytes 01 05 give 1 * 128 + 5 = 133. Two bytes can hold more than there are songs, hence
      // the range check.
      m.song = DecodeSongIndex(p + 9);
      inRange = m.song < kSongCount;
      break;
    case kDumpDrumKit:
    case kDumpDrumKitBank:
      // Only the two kit bank codes exist; a kit number must lie inside its bank.
      m.bank = DrumKitBankFromCode(p[8]);
      // Tests the raw code, because DrumKitBankFromCode hands unknown codes back as if they were
      // bank numbers.
      inRange = p[8] == kKitCodeBank0 || p[8] == kKitCodeBank1;
      if (kind == kDumpDrumKit) {
        m.number = p[10];
        inRange = inRange && static_cast<uint32_t>(m.number) < (m.bank == 1 ? kKitsInBank1 : kKitsInBank0);
      }
      break;
    case kDumpSampleBankPresence:
      if (reply) {
        // The presence byte follows the head, which is all the row's length has guaranteed, so one
        // more byte must be there. A request has none.
        if (n <= kDumpHeadSize) {
          m.status = RxStatus::kTruncated;
          return;
        }
        m.presence = p[kDumpHeadSize];
      }
      break;
    case kDumpSampleNames:
      // The lowest bit of offset 9 becomes bit 7 of the bank: 01 02 gives 128 + 2 = 130.
      m.bank = static_cast<uint8_t>((p[9] << 7 & 0x80) | p[10]);
      [[fallthrough]];
    case kDumpSampleBankList:
      m.multisamples = (p[8] & kSamplesMulti) != 0;
      break;
    case kDumpArpPattern:
      m.pattern = Decode14(p + 9);
      inRange = m.pattern < kArpPatternCount;
      break;
    default:
      break;
  }
  // The decoded fields stay filled in, so a caller has to look at the status before using them.
  if (!inRange) m.status = RxStatus::kOutOfRange;
}

// The instrument message rows one side takes: function and minimum length up to the F7.
struct Row {
  uint8_t function;
  RxType type;
  size_t need;
};
// Lengths leave out the F7. A parameter change has 7 bytes up to the function, 1 of mode, 4 of id
// and 5 of value, 17 in all.
constexpr Row kFromInstrument[] = {
    {kFnResultReport, RxType::kResultReport, 8},
    {kFnModeAndState, RxType::kModeAndState, 12},
    {kFnParamChange, RxType::kParamChange, 17},
    {kFnModeChange, RxType::kModeChange, 8},
    {kFnDrumKitParamChange, RxType::kDrumKitParamChange, 17},
    {kFnArpPatternParamChange, RxType::kArpPatternParamChange, 19},
    {kFnDump, RxType::kDump, kDumpHeadSize},
    {kFnCurDump, RxType::kCurDump, kCurDumpHeadSize},
    {kFnNotice, RxType::kNotice, 9},
};
// Requests appear only in this table, reports and notices only in the other; changes and dumps
// travel both ways.
constexpr Row kToInstrument[] = {
    {kFnModeStateRequest, RxType::kModeStateRequest, 7},
    {kFnParamChange, RxType::kParamChange, 17},
    {kFnModeChange, RxType::kModeChange, 8},
    {kFnDrumKitParamChange, RxType::kDrumKitParamChange, 17},
    {kFnArpPatternParamChange, RxType::kArpPatternParamChange, 19},
    {kFnDumpRequest, RxType::kDumpRequest, 11},
    {kFnDump, RxType::kDump, kDumpHeadSize},
    {kFnCurDumpRequest, RxType::kCurDumpRequest, 8},
    {kFnCurDump, RxType::kCurDump, kCurDumpHeadSize},
    {kFnStoreRequest, RxType::kStoreRequest, 9},
    {kFnWriteRequest, RxType::kWriteRequest, 11},
};

// Decodes the fields of an instrument message whose row and length have been checked.
void InstrumentFields(const uint8_t* p, size_t n, bool reply, RxMessage& m) {
  // The status is kOk on entry; a case lowers it when a decoded number is out of range or a kind
  // is unknown.
  switch (m.type) {
    case RxType::kResultReport:
      m.report = p[7];
      m.result = ResultCodeFromReport(m.report);
      break;
    case RxType::kModeAndState:
      // Five bytes come from the message; the marker is added here and is not on the wire.
      m.modeAndState = {p[7], p[8], p[9], p[10], p[11], kModeAndStateMarker};
      m.mode = p[7];
      break;
    case RxType::kParamChange:
      m.mode = p[7];
      m.paramId = DecodeParamId(p + 8);
      m.value = DecodeParamValue(p + 12);
      break;
    case RxType::kModeChange:
      m.mode = p[7];
      break;
    case RxType::kNotice:
      m.kind = p[7];
      m.noticeParameter = p[8];
      break;
    case RxType::kDrumKitParamChange:
      m.sub = p[7] & 0x7Fu;
      // Bit 6 marks the split form: 64 and 5 give (64 - 62) * 16 + 5 = 37. Without it the second
      // byte alone holds the kit, 0 to 31.
      m.kit = (p[8] & 0x40) ? static_cast<uint32_t>((p[8] - 62) * 16) | (p[9] & 0x0Fu) : p[9] & 0x1Fu;
      m.parameter = Decode14(p + 10);
      m.value = DecodeParamValue(p + 12);
      if (m.kit >= kKitCount) m.status = RxStatus::kOutOfRange;
      break;
    case RxType::kArpPatternParamChange:
      m.tag = p[7];
      m.pattern = Decode14(p + 8);
      m.parameter = p[13];  // the high part at offset 12 is not read back
      // The sub-index sits at offset 11 for parameter 5 and at offset 10 for 6 to 21, as
      // ArpPatternParamChange places it; other parameters have none.
      m.sub = m.parameter == 5 ? p[11] : (m.parameter >= 6 && m.parameter <= 21 ? p[10] : 0);
      m.value = DecodeParamValue(p + 14);
      if (m.pattern >= kArpPatternCount) m.status = RxStatus::kOutOfRange;
      break;
    case RxType::kDumpRequest:
    case RxType::kDump:
      m.headSize = kDumpHeadSize;
      DumpFields(p, n, reply, m);
      break;
    case RxType::kCurDumpRequest:
    case RxType::kCurDump:
      m.kind = p[7];
      m.headSize = m.type == RxType::kCurDump ? kCurDumpHeadSize : 0;
      m.estimate = CurDumpEstimate(m.kind);
      m.bodySize = CurDumpBodySize(m.kind);
      // Kinds above the last current-buffer kind also have an estimate and body size of 0.
      if (m.kind > kCurSongTimbres) m.status = RxStatus::kIgnored;
      break;
    case RxType::kStoreRequest:
      m.kind = p[7];
      m.bank = p[8];
      break;
    case RxType::kWriteRequest:
      m.kind = p[7];
      m.bank = p[8];
      m.number = p[10];
      break;
    default:
      break;
  }
}

template <size_t N>
RxMessage InstrumentMessage(const uint8_t* p, size_t n, unsigned g, const Row (&rows)[N], bool reply) {
  const uint8_t channel = ChannelByte(g);
  // Checked before the length, so a short message with a wrong byte is foreign and a short one
  // that fits so far is truncated.
  if (!PrefixMatches(p, n, {kStart, kMaker, channel, kModel[0], kModel[1], kModel[2]}))
    return Result(RxType::kNone, RxStatus::kForeign);
  if (n <= kFunctionOffset) return Result(RxType::kNone, RxStatus::kTruncated);
  // Stands when no row has this function; the function byte is kept for the caller.
  RxMessage m = Result(RxType::kUnknownFunction, RxStatus::kIgnored);
  m.function = p[kFunctionOffset];
  for (const Row& row : rows) {
    if (row.function != m.function) continue;
    m.type = row.type;
    // A message that fails here keeps its type and function, but none of its fields are decoded.
    if (Settle(m, p, n, row.need)) InstrumentFields(p, n, reply, m);
    break;
  }
  return m;
}

// A closing F7 is optional; everything before it is the message.
size_t WithoutEnd(const uint8_t* p, size_t n) {
  return n > 0 && p[n - 1] == kEnd ? n - 1 : n;
}

}  // namespace

RxMessage ClassifyFromInstrument(const uint8_t* data, size_t size, unsigned g) {
  if (!data) return Result(RxType::kNone, RxStatus::kTruncated);
  const size_t n = WithoutEnd(data, size);
  RxMessage m;
  // The universal messages go first, since the instrument header test would reject them as
  // foreign.
  if (IdentityReplyTest(data, n, m) || MasterVolumeTest(data, n, g, m)) return m;
  return InstrumentMessage(data, n, g, kFromInstrument, true);
}

RxMessage ClassifyToInstrument(const uint8_t* data, size_t size, unsigned g) {
  if (!data) return Result(RxType::kNone, RxStatus::kTruncated);
  const size_t n = WithoutEnd(data, size);
  RxMessage m;
  if (MasterVolumeTest(data, n, g, m)) return m;
  if (n >= 2 && data[0] == kStart && data[1] == kUniversalNonRealtime) {
    // F0 7E dd 06 01 (identity request) or F0 7E dd 09 01 (GM system on), to all devices or to g.
    if (n < 5) return Result(RxType::kNone, RxStatus::kTruncated);
    if (data[2] != kAllDevices && data[2] != (g & 0x0F)) return Result(RxType::kNone, RxStatus::kForeign);
    if (data[3] == kGeneralInfo && data[4] == kIdentityRequestId)
      m.type = RxType::kIdentityRequest;
    else if (data[3] == kGMSystem && data[4] == kGMOn)
      m.type = RxType::kGMSystemOn;
    else
      return Result(RxType::kNone, RxStatus::kForeign);
    // Length and data bytes have been tested above, so this only sets the status to kOk. Bytes
    // after the fifth are ignored.
    Settle(m, data, n, 5);
    return m;
  }
  return InstrumentMessage(data, n, g, kToInstrument, false);
}

RxStatus CheckDumpBody(const RxMessage& dump, size_t bodySize) {
  // Both sizes are of the unpacked body, without head or F7.
  if (dump.bodySize == 0 || bodySize == dump.bodySize) return RxStatus::kOk;
  return bodySize < dump.bodySize ? RxStatus::kTruncated : RxStatus::kOversized;
}

}  // namespace Q52230::SysEx
