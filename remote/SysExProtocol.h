#pragma once
// The instrument's system-exclusive protocol, byte for byte: the messages both sides build, the
// number encodings inside them, the dump kinds with their heads and sizes, and the classifier of
// received messages. The one home of every protocol constant; the link and the simulated
// instrument both build and parse through it.
//
// Offsets count from 0 at the F0 byte. `g` is the global channel 0..15.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "remote/RemoteResult.h"
#include "remote/SysExPack.h"

namespace Q52230 {

// Offsets 5..13 of the identity reply.
struct DEVICEINQUIRYDATA {
  uint8_t manufacturer = 0x42;
  uint8_t familyLow = 0;
  uint8_t familyHigh = 0;
  uint8_t memberLow = 0;
  uint8_t memberHigh = 0;
  uint8_t version[4] = {0, 0, 0, 0};
};
static_assert(sizeof(DEVICEINQUIRYDATA) == 9);

// Offsets 7..11 of the mode-and-state reply, then the constant AA.
struct MODEANDSTATE {
  uint8_t mode = 0;  // eMode numbering
  uint8_t state1 = 0;
  uint8_t state2 = 0;
  uint8_t memoryProtect = 0;  // nonzero: on
  uint8_t state4 = 0;
  uint8_t marker = 0;
};
static_assert(sizeof(MODEANDSTATE) == 6);

// The user-sample-bank list the link is waiting for, lent to the synth model.
struct SMSDSBankDumpInfo {
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kBankList = 20;
  static constexpr uint32_t kSampleNames = 21;
  uint32_t kind = kNone;
  uint32_t size = 0;  // expected message length of that list
};

namespace SysEx {

// ---- Framing --------------------------------------------------------------------------------------

constexpr uint8_t kStart = 0xF0;
constexpr uint8_t kEnd = 0xF7;
constexpr uint8_t kMaker = 0x42;
constexpr uint8_t kFormat = 0x30;  // high nibble of offset 2; the global channel is the low nibble
constexpr uint8_t kModel[3] = {0x00, 0x01, 0x15};
constexpr size_t kHeaderSize = 6;
constexpr size_t kFunctionOffset = 6;
constexpr size_t kDumpHeadSize = 12;     // function 73
constexpr size_t kCurDumpHeadSize = 9;   // function 75
constexpr uint8_t kFlagByteSong = 0x30;  // offset 11 (73) or 8 (75) of song timbre, global and song control dumps
constexpr uint8_t kMemberCode = 0x95;    // (family high << 7) | family low of this instrument
constexpr uint8_t kModeAndStateMarker = 0xAA;

// Offset 2 of an instrument message.
constexpr uint8_t ChannelByte(unsigned g) {
  return static_cast<uint8_t>(kFormat | (g & 0x0F));
}

enum Function : uint8_t {
  kFnModeStateRequest = 0x12,
  kFnResultReport = 0x24,
  kFnParamChange = 0x41,
  kFnModeAndState = 0x42,
  kFnModeChange = 0x4E,
  kFnNotice = 0x4F,  // H 4F tt pp F7: something changed on the instrument itself (NoticeType tt, parameter pp)
  kFnDrumKitParamChange = 0x53,
  kFnArpPatternParamChange = 0x54,
  kFnDumpRequest = 0x72,
  kFnDump = 0x73,
  kFnCurDumpRequest = 0x74,
  kFnCurDump = 0x75,
  kFnStoreRequest = 0x76,
  kFnWriteRequest = 0x77,
};

// Offset 7 of functions 72 and 73.
enum DumpKind : uint8_t {
  kDumpProgram = 0x00,
  kDumpCombination = 0x01,
  kDumpSongTimbres = 0x02,
  kDumpGlobal = 0x03,
  kDumpDrumKit = 0x04,
  kDumpSongControl = 0x08,
  kDumpSongEvents = 0x09,
  kDumpProgramBank = 0x0F,
  kDumpCombinationBank = 0x11,
  kDumpDrumKitBank = 0x12,
  kDumpSampleBankPresence = 0x13,  // request only; the reply's status byte is read raw
  kDumpSampleBankList = 0x14,
  kDumpSampleNames = 0x15,
  kDumpArpPattern = 0x16,
  kDumpAllArpPatterns = 0x17,
};

// Offset 7 of functions 74 and 75.
enum CurrentKind : uint8_t { kCurProgram = 0x00, kCurCombination = 0x01, kCurSongTimbres = 0x02 };

// Offset 7 of function 4F; the link hands the type and parameter on to its notification thread as they are.
enum NoticeType : uint8_t {
  kNoticeOptionBanksChanged = 0x00,  // option sample banks loaded or removed; parameter 00
};

// Offset 7 of function 76.
enum StoreKind : uint8_t {
  kStoreProgramBank = 0x00,
  kStoreCombinationBank = 0x01,
  kStoreSongTimbres = 0x02,
  kStoreDrumKits = 0x04,
  kStoreArpPatterns = 0x17,
};

// Offset 7 of function 77.
enum WriteKind : uint8_t { kWriteProgram = 0x00, kWriteCombination = 0x01 };

// ---- Records and dump sizes ----------------------------------------------------------------------

constexpr uint32_t kProgramSize = 1884;
constexpr uint32_t kCombinationSize = 2628;
constexpr uint32_t kSongTimbresSize = 2628;
constexpr uint32_t kGlobalSize = 17344;
constexpr uint32_t kDrumKitSize = 25112;
constexpr uint32_t kArpPatternSize = 424;
constexpr uint32_t kSoundsPerBank = 128;
constexpr uint32_t kKitsInBank0 = 32;
constexpr uint32_t kKitsInBank1 = 16;
constexpr uint32_t kArpPatternCount = 1028;
constexpr uint32_t kSongCount = 128;
constexpr uint32_t kProgramBankSize = kSoundsPerBank * kProgramSize;          // 241152
constexpr uint32_t kCombinationBankSize = kSoundsPerBank * kCombinationSize;  // 336384
constexpr uint32_t kDrumKitBank0Size = kKitsInBank0 * kDrumKitSize;           // 803584
constexpr uint32_t kDrumKitBank1Size = kKitsInBank1 * kDrumKitSize;           // 401792
constexpr uint32_t kAllArpPatternsSize = kArpPatternCount * kArpPatternSize;  // 435872
constexpr uint32_t kSongControlEstimate = 6784;                               // a 5924-byte body
constexpr uint32_t kSongEventsEstimate = 30;
constexpr uint32_t kSampleBankPresenceEstimate = 1;

constexpr uint8_t kKitCodeBank0 = 0x00;
constexpr uint8_t kKitCodeBank1 = 0x40;
constexpr uint8_t kSamplesMulti = 0x40;  // offset 8 of kinds 14 and 15: multisamples; 00 drum samples
constexpr uint8_t kSampleBankPresent = 3;

// The whole message of a dump with a fixed body: head, packed body, F7.
constexpr uint32_t DumpMessageSize(uint32_t body, size_t headSize = kDumpHeadSize) {
  return static_cast<uint32_t>(headSize + PackedSize(body) + 1);
}

// Decoded body size of a dump kind; 0 when the body has no fixed size (song control and events,
// sample lists) or there is none (presence). kDumpDrumKitBank depends on the bank code at offset 8.
uint32_t DumpBodySize(uint8_t kind, uint8_t bankCode = kKitCodeBank0);
// The link's estimate of the whole dump message (function 73); 0 when the caller supplies it (14, 15)
// or the kind is not a dump kind.
uint32_t DumpEstimate(uint8_t kind, uint8_t bankCode = kKitCodeBank0);
// Same for a current-buffer dump (function 75): 3 bytes less than the stored form.
uint32_t CurDumpBodySize(uint8_t kind);
uint32_t CurDumpEstimate(uint8_t kind);
// Offset 11 of a dump head: 30 for song timbres, global data and song control, else 00.
uint8_t DumpFlagByte(uint8_t kind);
bool IsDumpKind(uint8_t kind);

// ---- Numbers inside messages ---------------------------------------------------------------------

// Parameter id, 16 bits used, in 4 bytes: bit 15; bits 8..14; bit 7; bits 0..6.
void EncodeParamId(uint32_t id, uint8_t out[4]);
uint32_t DecodeParamId(const uint8_t in[4]);
// Parameter value, 32-bit two's complement, in 5 bytes, high part first.
void EncodeParamValue(int32_t value, uint8_t out[5]);
int32_t DecodeParamValue(const uint8_t in[5]);
// Song index 0..127 in 2 bytes (the high byte holds one bit).
void EncodeSongIndex(uint32_t song, uint8_t out[2]);
uint32_t DecodeSongIndex(const uint8_t in[2]);
// Arpeggio-pattern index 0..1027, and the 14-bit parameter numbers of drum-kit and pattern changes.
void Encode14(uint32_t value, uint8_t out[2]);
uint32_t Decode14(const uint8_t in[2]);

// ---- Bank codes and addresses --------------------------------------------------------------------

// Offsets 8, 9 and 10 of a dump head or dump request.
struct DumpAddress {
  uint8_t bank = 0;
  uint8_t index1 = 0;
  uint8_t index2 = 0;
  bool operator==(const DumpAddress&) const = default;
};

constexpr int kUserProgramBanks = 6;  // program dumps take banks 0..5 only
// The program-dump bank code of a user bank, -1 for any other bank.
int ProgramDumpBankCode(int bank);
// Combination-bank dumps send banks above 6 as bank + 57; received codes above 63 map back.
uint8_t CombinationBankDumpCode(int bank);
int CombinationBankFromCode(uint8_t code);
// One program or combination: bank code, 00, number (both sent as their low 7 bits).
DumpAddress SoundAddress(int bankCode, int number);
DumpAddress SongAddress(uint32_t song);
DumpAddress ArpPatternAddress(uint32_t pattern);
// Drum kits: kits from 32 up address code 40 + ((kit - 32) >> 4) with index (kit - 32) & 0F; lower kits
// the code of the given bank (00 unless it is bank 1) with index = kit.
DumpAddress DrumKitAddress(int bank, int kit);
uint8_t DrumKitBankCode(int bank);
int DrumKitBankFromCode(uint8_t code);
DumpAddress SampleBankAddress(bool multisamples, uint32_t bank);

// ---- Result reports ------------------------------------------------------------------------------

// The link's code for a report byte (offset 7 of function 24).
int32_t ResultCodeFromReport(uint8_t report);
// The report byte the instrument sends for a link code; 0x7F for a code it has no byte for.
uint8_t ReportFromResultCode(int32_t code);
// What a report byte says, for the trace.
const char* ResultReportText(uint8_t report);

// ---- Messages ------------------------------------------------------------------------------------

// A short protocol message or dump head, built without allocation.
class Message {
 public:
  static constexpr size_t kCapacity = 20;
  Message() = default;
  Message(std::initializer_list<uint8_t> bytes);

  const uint8_t* data() const { return bytes_.data(); }
  size_t size() const { return size_; }
  const uint8_t* begin() const { return bytes_.data(); }
  const uint8_t* end() const { return bytes_.data() + size_; }
  uint8_t operator[](size_t i) const { return bytes_[i]; }
  std::vector<uint8_t> ToVector() const { return {begin(), end()}; }
  bool operator==(const Message& o) const;

  Message& Put(uint8_t b);
  Message& Put(const uint8_t* p, size_t n);

 private:
  std::array<uint8_t, kCapacity> bytes_{};
  uint8_t size_ = 0;
};

// Universal messages.
Message IdentityRequest();                                       // F0 7E 7F 06 01 F7
Message IdentityReply(unsigned g, const DEVICEINQUIRYDATA& id);  // 15 bytes
DEVICEINQUIRYDATA InstrumentIdentity(const uint8_t version[4]);  // 42 15 01 member, version
Message MasterVolume(unsigned g, unsigned volume);               // F0 7F g 04 01 vv vv F7
Message GMSystemOn();                                            // F0 7E 7F 09 01 F7
// The system version: the first three version bytes as one number.
uint32_t SystemVersion(const DEVICEINQUIRYDATA& id);
// (family high << 7) | family low, in 8 bits.
uint8_t MemberCode(const DEVICEINQUIRYDATA& id);

// Instrument messages, each with its closing F7 unless it is a dump head.
Message Header(unsigned g);  // F0 42 3g 00 01 15
Message ModeAndStateRequest(unsigned g);
Message ModeAndStateReply(unsigned g, const MODEANDSTATE& state);  // 13 bytes
Message ResultReport(unsigned g, uint8_t report);                  // H 24 rr F7
Message CurDumpRequest(unsigned g, CurrentKind kind);
Message DumpRequest(unsigned g, DumpKind kind, DumpAddress address = {});
Message DumpHead(unsigned g, DumpKind kind, DumpAddress address = {});  // 12 bytes, no F7
Message CurDumpHead(unsigned g, CurrentKind kind);                      // 9 bytes, no F7
Message WriteRequest(unsigned g, WriteKind kind, int bank, int number);
Message StoreRequest(unsigned g, StoreKind kind, uint8_t bank = 0);
Message ParamChange(unsigned g, uint8_t mode, uint32_t id, int32_t value);
Message ModeChange(unsigned g, uint8_t mode);
Message Notice(unsigned g, NoticeType type, uint8_t parameter = 0);  // 10 bytes
Message DrumKitParamChange(unsigned g, uint32_t kit, uint32_t sub, uint32_t parameter, int32_t value);
Message ArpPatternParamChange(unsigned g, uint8_t tag, uint32_t pattern, uint32_t parameter, uint32_t sub,
                              int32_t value);

// A whole dump message: the head, the packed body and F7.
std::vector<uint8_t> DumpMessage(const Message& head, const uint8_t* body, size_t size);

// Channel messages on channel n.
struct ShortMessage {
  uint8_t bytes[3] = {0, 0, 0};
  uint8_t size = 0;
};
ShortMessage ControlChange(unsigned n, uint8_t controller, uint8_t value);
ShortMessage ProgramChange(unsigned n, uint8_t program);
ShortMessage SongSelect(unsigned song);  // F3 ss
ShortMessage AllSoundOff(unsigned n);    // Bn 78 00
// Bn 00 msb, Bn 20 lsb, Cn program: sent together, stamped with one time.
std::array<ShortMessage, 3> BankSelectProgramChange(unsigned n, uint8_t msb, uint8_t lsb, uint8_t program);

constexpr uint8_t kCtrlBankMsb = 0x00;
constexpr uint8_t kCtrlBankLsb = 0x20;
constexpr uint8_t kCtrlAllSoundOff = 0x78;
constexpr uint8_t kMsbUserBanksMapped = 0x3F;  // with the bank map set the user banks answer to MSB 3F
constexpr uint8_t kMsbUserBanks = 0x00;
constexpr uint8_t kMsbExtraBanks = 0x79;  // program banks 6..15, LSB bank - 6
constexpr uint8_t kMsbGMDrumBank = 0x78;  // program bank 16

// ---- Classification of received messages ---------------------------------------------------------

enum class RxType : uint8_t {
  kNone,  // foreign: not ours, or not on our channel
  kIdentityRequest,
  kIdentityReply,
  kMasterVolume,
  kOtherRealtime,  // universal real-time on our channel with a sub-id other than master volume
  kGMSystemOn,
  kModeStateRequest,
  kModeAndState,
  kResultReport,
  kParamChange,
  kModeChange,
  kDrumKitParamChange,
  kArpPatternParamChange,
  kDumpRequest,
  kDump,
  kCurDumpRequest,
  kCurDump,
  kStoreRequest,
  kWriteRequest,
  kNotice,
  kUnknownFunction,  // our header, a function byte the side does not take
};

enum class RxStatus : uint8_t {
  kOk,
  kTruncated,   // shorter than its kind needs
  kOversized,   // longer than its kind allows
  kForeign,     // another maker, model, format or channel
  kIgnored,     // ours, but of a kind that is dropped (unknown function, ignored dump kind)
  kOutOfRange,  // a field outside its range: a data byte with bit 7 set, a song, pattern or kit too high
};

// Everything the classifier decodes; which fields are set depends on `type`.
struct RxMessage {
  RxType type = RxType::kNone;
  RxStatus status = RxStatus::kForeign;
  uint8_t function = 0;  // offset 6 of instrument messages
  uint8_t kind = 0;      // dump, request, store or write kind, notice type (offset 7)
  size_t headSize = 0;   // dumps: 12 or 9; the packed body follows

  uint8_t channel = 0;        // identity reply: offset 2
  DEVICEINQUIRYDATA inquiry;  // identity reply
  uint32_t volume = 0;        // master volume
  uint8_t subId = 0;          // universal real-time: offset 4
  uint8_t report = 0;         // result report byte
  int32_t result = 0;         // its link code
  MODEANDSTATE modeAndState;  // mode and state (marker AA)
  uint8_t mode = 0;           // mode and state, parameter change, mode change
  uint32_t paramId = 0;       // parameter change
  int32_t value = 0;          // parameter changes
  uint32_t kit = 0;           // drum-kit parameter change
  uint32_t sub = 0;           // drum-kit and pattern parameter changes
  uint32_t parameter = 0;     // drum-kit and pattern parameter changes
  uint32_t pattern = 0;       // pattern parameter change, dump kind 16
  uint8_t tag = 0;            // pattern parameter change: the caller's byte at offset 7
  uint8_t noticeParameter = 0;  // notice: offset 8
  DumpAddress address;        // dumps and requests: offsets 8..10 as received
  int bank = 0;               // dumps: by kind (program, combination, kit, sample bank)
  int number = 0;             // dumps of one sound or kit; -1 for banks
  uint32_t song = 0;          // dump kinds 02, 08, 09
  bool multisamples = false;  // dump kinds 14, 15
  uint8_t presence = 0;       // dump kind 13: offset 12, raw
  uint32_t estimate = 0;      // dumps: the link's whole-message estimate (0: the caller's)
  uint32_t bodySize = 0;      // dumps: the decoded body size of the kind, 0 when not fixed

  bool ok() const { return status == RxStatus::kOk; }
};

// Classifies a message the instrument sent, as the link does: identity reply first, then master
// volume on channel g, then the instrument header on channel g. `data` runs from F0 up to, and
// optionally including, the closing F7; a dump may be given as its head alone (the body streams).
RxMessage ClassifyFromInstrument(const uint8_t* data, size_t size, unsigned g);
// Classifies a message the editor sent, as the instrument does: the identity request and GM system on
// (device 7F or g), master volume, and every instrument message of the editor's side.
RxMessage ClassifyToInstrument(const uint8_t* data, size_t size, unsigned g);

// Checks a received dump's decoded body size against its record: truncated, oversized or ok
// (kinds without a fixed body are always ok).
RxStatus CheckDumpBody(const RxMessage& dump, size_t bodySize);

}  // namespace SysEx
}  // namespace Q52230
