// Building the protocol's messages and encoding the numbers inside them.
#include <cstring>

#include "remote/SysExProtocol.h"

namespace Q52230::SysEx {
namespace {

constexpr uint8_t kUniversalNonRealtime = 0x7E;
constexpr uint8_t kUniversalRealtime = 0x7F;
constexpr uint8_t kAllDevices = 0x7F;

// A data byte must have bit 7 clear, or it would read as a status byte. Larger values wrap: 130
// becomes 2.
uint8_t Low7(uint32_t v) {
  return static_cast<uint8_t>(v & 0x7F);
}

// Header and function byte of an instrument message.
Message Instrument(unsigned g, uint8_t function) {
  // Put returns a reference to the temporary header; returning by value copies it before the
  // temporary is gone.
  return Header(g).Put(function);
}

}  // namespace

// ---- Sizes -----------------------------------------------------------------------------------------

uint32_t DumpBodySize(uint8_t kind, uint8_t bankCode) {
  switch (kind) {
    case kDumpProgram:
      return kProgramSize;
    case kDumpCombination:
      return kCombinationSize;
    case kDumpSongTimbres:
      return kSongTimbresSize;
    case kDumpGlobal:
      return kGlobalSize;
    case kDumpDrumKit:
      return kDrumKitSize;
    case kDumpProgramBank:
      return kProgramBankSize;
    case kDumpCombinationBank:
      return kCombinationBankSize;
    case kDumpDrumKitBank:
      // The only kind whose size depends on the bank code; any code but bank 1's counts as bank 0.
      return bankCode == kKitCodeBank1 ? kDrumKitBank1Size : kDrumKitBank0Size;
    case kDumpArpPattern:
      return kArpPatternSize;
    case kDumpAllArpPatterns:
      return kAllArpPatternsSize;
    default:
      // No fixed size: the kind's length varies or the kind is unknown.
      return 0;
  }
}

uint32_t DumpEstimate(uint8_t kind, uint8_t bankCode) {
  switch (kind) {
    case kDumpSongControl:
      return kSongControlEstimate;
    case kDumpSongEvents:
      return kSongEventsEstimate;
    case kDumpSampleBankPresence:
      return kSampleBankPresenceEstimate;
    default: {
      const uint32_t body = DumpBodySize(kind, bankCode);
      // Keeps 0 as "no estimate" instead of returning the size of a message with an empty body.
      return body ? DumpMessageSize(body) : 0;
    }
  }
}

// The current-buffer kinds carry the same records as the stored kinds of the same number.
uint32_t CurDumpBodySize(uint8_t kind) {
  // The unary plus turns each enumerator into a plain integer, so values of two different enums
  // can be compared.
  static_assert(+kCurProgram == +kDumpProgram && +kCurCombination == +kDumpCombination &&
                +kCurSongTimbres == +kDumpSongTimbres);
  // The bound matters, because higher numbers are valid stored kinds and would return sizes for
  // records no current buffer has.
  return kind <= kCurSongTimbres ? DumpBodySize(kind) : 0;
}

uint32_t CurDumpEstimate(uint8_t kind) {
  const uint32_t body = CurDumpBodySize(kind);
  return body ? DumpMessageSize(body, kCurDumpHeadSize) : 0;
}

uint8_t DumpFlagByte(uint8_t kind) {
  return kind == kDumpSongTimbres || kind == kDumpGlobal || kind == kDumpSongControl ? kFlagByteSong : 0;
}

bool IsDumpKind(uint8_t kind) {
  // Relies on the numeric order of the kinds. A new kind outside these ranges has to be added
  // here, or DumpFields reports its dumps as ignored.
  return kind <= kDumpDrumKit || kind == kDumpSongControl || kind == kDumpSongEvents || kind == kDumpProgramBank ||
         (kind >= kDumpCombinationBank && kind <= kDumpAllArpPatterns);
}

// ---- Numbers ---------------------------------------------------------------------------------------

void EncodeParamId(uint32_t id, uint8_t out[4]) {
  // Each half of the 16-bit id is sent as its top bit, then its low seven: ABCD hex becomes 01 2B
  // 01 4D. Bits above 15 are lost.
  out[0] = static_cast<uint8_t>(id >> 15 & 1);
  out[1] = Low7(id >> 8);
  out[2] = static_cast<uint8_t>(id >> 7 & 1);
  out[3] = Low7(id);
}

uint32_t DecodeParamId(const uint8_t in[4]) {
  return (in[0] & 1u) << 15 | (in[1] & 0x7Fu) << 8 | (in[2] & 1u) << 7 | (in[3] & 0x7Fu);
}

void EncodeParamValue(int32_t value, uint8_t out[5]) {
  // Made unsigned so the shifts bring in zeros for negative values: -1 is sent as 0F 7F 7F 7F 7F.
  const uint32_t v = static_cast<uint32_t>(value);
  out[0] = static_cast<uint8_t>(v >> 28);
  out[1] = Low7(v >> 21);
  out[2] = Low7(v >> 14);
  out[3] = Low7(v >> 7);
  out[4] = Low7(v);
}

int32_t DecodeParamValue(const uint8_t in[5]) {
  // Only the low four bits of the first byte survive the shift, which together with four times
  // seven bits makes 32.
  const uint32_t v = static_cast<uint32_t>(in[0]) << 28 | (in[1] & 0x7Fu) << 21 | (in[2] & 0x7Fu) << 14 |
                     (in[3] & 0x7Fu) << 7 | (in[4] & 0x7Fu);
  return static_cast<int32_t>(v);
}

void EncodeSongIndex(uint32_t song, uint8_t out[2]) {
  // Holds 8 bits: song 133 is sent as 01 05.
  out[0] = static_cast<uint8_t>(song >> 7 & 1);
  out[1] = Low7(song);
}

uint32_t DecodeSongIndex(const uint8_t in[2]) {
  // The high byte is not masked, so an oversized index such as 02 00 decodes to 256 and the
  // caller's range check can catch it.
  return static_cast<uint32_t>(in[0]) << 7 | (in[1] & 0x7Fu);
}

void Encode14(uint32_t value, uint8_t out[2]) {
  // Holds 0 to 16383, high part first: 300 becomes 2 and 44, as 2 * 128 + 44 = 300.
  out[0] = Low7(value >> 7);
  out[1] = Low7(value);
}

uint32_t Decode14(const uint8_t in[2]) {
  // Neither byte is masked, so both must already be known to be below 128, as Settle ensures for
  // received messages.
  return static_cast<uint32_t>(in[0]) * 128 + in[1];
}

// ---- Bank codes and addresses ----------------------------------------------------------------------

int ProgramDumpBankCode(int bank) {
  return bank >= 0 && bank < kUserProgramBanks ? bank : -1;
}

uint8_t CombinationBankDumpCode(int bank) {
  // Codes jump from 6 to 64: bank 6 stays 6 and bank 7 becomes 64. Bank 70 is the last that fits,
  // with code 127.
  return Low7(static_cast<uint32_t>(bank > 6 ? bank + 57 : bank));
}

int CombinationBankFromCode(uint8_t code) {
  const int bank = code & 0x7F;
  // Undoes the jump, 64 back to 7. Codes 7 to 63, which the encoder does not produce for banks 0
  // to 70, come back unchanged.
  return bank > 63 ? bank - 57 : bank;
}

DumpAddress SoundAddress(int bankCode, int number) {
  return {Low7(static_cast<uint32_t>(bankCode)), 0, Low7(static_cast<uint32_t>(number))};
}

DumpAddress SongAddress(uint32_t song) {
  uint8_t i[2];
  EncodeSongIndex(song, i);
  // The index goes into the two bytes after the bank, offsets 9 and 10 of the message, where
  // DumpFields reads it.
  return {0, i[0], i[1]};
}

DumpAddress ArpPatternAddress(uint32_t pattern) {
  uint8_t i[2];
  Encode14(pattern, i);
  return {0, i[0], i[1]};
}

uint8_t DrumKitBankCode(int bank) {
  return bank == 1 ? kKitCodeBank1 : kKitCodeBank0;
}

int DrumKitBankFromCode(uint8_t code) {
  // Other codes come back as they are, valid or not, so a caller has to check the code itself.
  return code == kKitCodeBank1 ? 1 : code;
}

DumpAddress DrumKitAddress(int bank, int kit) {
  // A kit number that runs on past bank 0 overrides `bank`: the excess is split into groups of 16,
  // each one bank code higher. An excess of 5 gives kKitCodeBank1 and 5. Smaller numbers are taken
  // as counted within `bank`.
  if (kit >= static_cast<int>(kKitsInBank0)) {
    const uint32_t k = static_cast<uint32_t>(kit) - kKitsInBank0;
    return {Low7(kKitCodeBank1 + (k >> 4)), 0, static_cast<uint8_t>(k & 0x0F)};
  }
  return {DrumKitBankCode(bank), 0, Low7(static_cast<uint32_t>(kit))};
}

DumpAddress SampleBankAddress(bool multisamples, uint32_t bank) {
  return {multisamples ? kSamplesMulti : uint8_t{0}, Low7(bank >> 8), Low7(bank)};
}

// ---- Result reports --------------------------------------------------------------------------------

namespace {
struct ReportRow {
  uint8_t report;
  int32_t code;
  const char* text;
};
// Read in both directions, report to code and code to report, and the first matching row wins;
// keep both columns free of duplicates.
constexpr ReportRow kReports[] = {
    {0x00, kRemoteOK, "Result OK"},
    {0x01, kRemoteWrongLength, "Received Data Length is wrong"},
    {0x02, kRemoteProtected, "Dest Memory is protected"},
    {0x03, kRemoteNotExist, "Dest Bank/Prog/Param is not exist"},
    {0x04, kRemoteWrongMode, "The mode is wrong"},
    {0x05, kRemoteOverflow, "Memory over flow"},
    {0x28, kRemoteOtherError, "Another type error"},
};
constexpr const char* kUndefinedText = "Undefined type error";
constexpr uint8_t kUndefinedReport = 0x7F;
}  // namespace

int32_t ResultCodeFromReport(uint8_t report) {
  for (const ReportRow& row : kReports)
    if (row.report == report) return row.code;
  return kRemoteUndefinedError;
}

uint8_t ReportFromResultCode(int32_t code) {
  for (const ReportRow& row : kReports)
    if (row.code == code) return row.report;
  // Reads back as kRemoteUndefinedError, since no row has this report.
  return kUndefinedReport;
}

const char* ResultReportText(uint8_t report) {
  for (const ReportRow& row : kReports)
    if (row.report == report) return row.text;
  return kUndefinedText;
}

// ---- Messages --------------------------------------------------------------------------------------

Message::Message(std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) Put(b);
}

bool Message::operator==(const Message& o) const {
  // Compares only the bytes in use; what lies beyond size_ does not count.
  return size_ == o.size_ && std::memcmp(bytes_.data(), o.bytes_.data(), size_) == 0;
}

Message& Message::Put(uint8_t b) {
  // A byte beyond the capacity is dropped and the caller is not told, so a builder has to stay
  // within kCapacity.
  if (size_ < kCapacity) bytes_[size_++] = b;
  return *this;
}

Message& Message::Put(const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) Put(p[i]);
  return *this;
}

Message IdentityRequest() {
  return {kStart, kUniversalNonRealtime, kAllDevices, 0x06, 0x01, kEnd};
}

Message IdentityReply(unsigned g, const DEVICEINQUIRYDATA& id) {
  Message m{kStart, kUniversalNonRealtime, static_cast<uint8_t>(g & 0x7F), 0x06, 0x02};
  // Sends the struct's memory as it lies, so its members must be single bytes in wire order
  // without padding.
  return m.Put(reinterpret_cast<const uint8_t*>(&id), sizeof id).Put(kEnd);
}

DEVICEINQUIRYDATA InstrumentIdentity(const uint8_t version[4]) {
  DEVICEINQUIRYDATA id;
  id.familyLow = kModel[2];
  id.familyHigh = kModel[1];
  std::memcpy(id.version, version, sizeof id.version);
  return id;
}

Message MasterVolume(unsigned g, unsigned volume) {
  // The same seven bits fill both halves, so 0 stays 0 and 127 reaches the full 127 * 128 + 127 =
  // 16383.
  const uint8_t v = Low7(volume);
  return {kStart, kUniversalRealtime, static_cast<uint8_t>(g & 0x0F), 0x04, 0x01, v, v, kEnd};
}

Message GMSystemOn() {
  return {kStart, kUniversalNonRealtime, kAllDevices, 0x09, 0x01, kEnd};
}

uint32_t SystemVersion(const DEVICEINQUIRYDATA& id) {
  // Version bytes 1, 2, 3 give 010203 hex, so versions compare as plain numbers. The fourth byte
  // is left out.
  return static_cast<uint32_t>(id.version[0]) << 16 | static_cast<uint32_t>(id.version[1]) << 8 | id.version[2];
}

uint8_t MemberCode(const DEVICEINQUIRYDATA& id) {
  // Only the lowest bit of the high byte survives, as bit 7: high 01 and low 15 hex give 95 hex.
  return static_cast<uint8_t>(id.familyHigh << 7 | id.familyLow);
}

Message Header(unsigned g) {
  // These are the six bytes InstrumentMessage compares; the function byte has to follow directly.
  return {kStart, kMaker, ChannelByte(g), kModel[0], kModel[1], kModel[2]};
}

Message ModeAndStateRequest(unsigned g) {
  return Instrument(g, kFnModeStateRequest).Put(kEnd);
}

Message ModeAndStateReply(unsigned g, const MODEANDSTATE& s) {
  return Instrument(g, kFnModeAndState)
      .Put(s.mode)
      .Put(s.state1)
      .Put(s.state2)
      .Put(s.memoryProtect)
      .Put(s.state4)
      .Put(kEnd);
}

Message ResultReport(unsigned g, uint8_t report) {
  return Instrument(g, kFnResultReport).Put(report).Put(kEnd);
}

Message CurDumpRequest(unsigned g, CurrentKind kind) {
  return Instrument(g, kFnCurDumpRequest).Put(kind).Put(kEnd);
}

Message DumpRequest(unsigned g, DumpKind kind, DumpAddress a) {
  return Instrument(g, kFnDumpRequest).Put(kind).Put(a.bank).Put(a.index1).Put(a.index2).Put(kEnd);
}

Message DumpHead(unsigned g, DumpKind kind, DumpAddress a) {
  // Ends without F7, because the packed body still has to follow.
  return Instrument(g, kFnDump).Put(kind).Put(a.bank).Put(a.index1).Put(a.index2).Put(DumpFlagByte(kind));
}

Message CurDumpHead(unsigned g, CurrentKind kind) {
  // No address bytes here, as a current buffer has no bank or number, so the flag byte follows the
  // kind directly.
  return Instrument(g, kFnCurDump).Put(kind).Put(kind == kCurSongTimbres ? kFlagByteSong : 0);
}

Message WriteRequest(unsigned g, WriteKind kind, int bank, int number) {
  // The fixed 0 keeps the number at offset 10, where InstrumentFields reads it.
  return Instrument(g, kFnWriteRequest)
      .Put(kind)
      .Put(Low7(static_cast<uint32_t>(bank)))
      .Put(0)
      .Put(Low7(static_cast<uint32_t>(number)))
      .Put(kEnd);
}

Message StoreRequest(unsigned g, StoreKind kind, uint8_t bank) {
  return Instrument(g, kFnStoreRequest).Put(kind).Put(Low7(bank)).Put(kEnd);
}

Message ParamChange(unsigned g, uint8_t mode, uint32_t id, int32_t value) {
  uint8_t p[4], d[5];
  EncodeParamId(id, p);
  EncodeParamValue(value, d);
  return Instrument(g, kFnParamChange).Put(Low7(mode)).Put(p, 4).Put(d, 5).Put(kEnd);
}

Message ModeChange(unsigned g, uint8_t mode) {
  return Instrument(g, kFnModeChange).Put(Low7(mode)).Put(kEnd);
}

Message Notice(unsigned g, NoticeType type, uint8_t parameter) {
  return Instrument(g, kFnNotice).Put(Low7(type)).Put(Low7(parameter)).Put(kEnd);
}

Message DrumKitParamChange(unsigned g, uint32_t kit, uint32_t sub, uint32_t parameter, int32_t value) {
  uint8_t kc = 0, ki = Low7(kit);
  if (kit >= kKitsInBank0) {
    // When kit 37 is past bank 0 it is sent as (37 >> 4) + 62 = 64 and 37 & 15 = 5, which
    // InstrumentFields turns back into 37.
    kc = Low7((kit >> 4) + 62);
    ki = static_cast<uint8_t>(kit & 0x0F);
  }
  uint8_t p[2], d[5];
  Encode14(parameter, p);
  EncodeParamValue(value, d);
  return Instrument(g, kFnDrumKitParamChange).Put(Low7(sub)).Put(kc).Put(ki).Put(p, 2).Put(d, 5).Put(kEnd);
}

Message ArpPatternParamChange(unsigned g, uint8_t tag, uint32_t pattern, uint32_t parameter, uint32_t sub,
                              int32_t value) {
  uint8_t q[2], p[2], d[5];
  Encode14(pattern, q);
  Encode14(parameter, p);
  EncodeParamValue(value, d);
  // At most one of the two index bytes is used, depending on the parameter. The ranges must stay
  // the same as in InstrumentFields, or the sub-index is read from the wrong place.
  const uint8_t t0 = parameter >= 6 && parameter <= 21 ? Low7(sub) : 0;
  const uint8_t t1 = parameter == 5 ? Low7(sub) : 0;
  return Instrument(g, kFnArpPatternParamChange).Put(Low7(tag)).Put(q, 2).Put(t0).Put(t1).Put(p, 2).Put(d, 5).Put(kEnd);
}

std::vector<uint8_t> DumpMessage(const Message& head, const uint8_t* body, size_t size) {
  // Room for the head, the packed body and one F7; the head must therefore come without its own,
  // as DumpHead and CurDumpHead return it.
  std::vector<uint8_t> out(head.size() + PackedSize(size) + 1);
  std::memcpy(out.data(), head.data(), head.size());
  Pack7(body, size, out.data() + head.size(), out.size() - head.size());
  out.back() = kEnd;
  return out;
}

ShortMessage ControlChange(unsigned n, uint8_t controller, uint8_t value) {
  return {{static_cast<uint8_t>(0xB0 | (n & 0x0F)), Low7(controller), Low7(value)}, 3};
}

ShortMessage ProgramChange(unsigned n, uint8_t program) {
  // Two bytes go out; the third is only filler.
  return {{static_cast<uint8_t>(0xC0 | (n & 0x0F)), Low7(program), 0}, 2};
}

ShortMessage SongSelect(unsigned song) {
  return {{0xF3, Low7(song), 0}, 2};
}

ShortMessage AllSoundOff(unsigned n) {
  return ControlChange(n, kCtrlAllSoundOff, 0);
}

std::array<ShortMessage, 3> BankSelectProgramChange(unsigned n, uint8_t msb, uint8_t lsb, uint8_t program) {
  // The order matters: in MIDI a bank select takes effect only with the program change that
  // follows it.
  return {ControlChange(n, kCtrlBankMsb, msb), ControlChange(n, kCtrlBankLsb, lsb), ProgramChange(n, program)};
}

}  // namespace Q52230::SysEx
