// The simulated instrument's answers: what each message of the editor does to its memory and what it sends
// back. Every function here runs under the instrument's lock.
#include <cstring>

#include "sim/SimInstrument.h"

#include "sim/SimParams.h"

namespace zemra::sim {
namespace {

using namespace Q52230;
using namespace Q52230::SysEx;

// Report codes, of which 0 is the only success. Region.refusal takes the same values, so a region
// that cannot be found carries the code that Answer or ReceiveDump then reports.
constexpr uint8_t kReportOK = 0x00;
constexpr uint8_t kReportWrongLength = 0x01;
constexpr uint8_t kReportProtected = 0x02;
constexpr uint8_t kReportMissing = 0x03;
constexpr uint8_t kReportWrongMode = 0x04;
constexpr uint32_t kMultiCurrentTrack = 0x3B00;
constexpr uint8_t kSystemVersion[4] = {0x01, 0x00, 0x00, 0x00};

// These tests decide which edit buffer may be received or written: modes 2 and 3 share the
// program's, 0 and 1 the combination's. KnownMode leaves out 5, 7 and everything above 9, which
// ModeChange refuses.
bool ProgramMode(uint8_t m) { return m == 2 || m == 3; }
bool CombinationMode(uint8_t m) { return m == 0 || m == 1; }
bool KnownMode(uint8_t m) { return m <= 4 || m == 6 || m == 8 || m == 9; }

}  // namespace

// Goes out on replyChannel, which OnSysEx fixes before the message takes effect, rather than on
// the memory's current global channel as the other replies do.
std::vector<uint8_t> SimInstrument::Report(uint8_t report) const {
  return ResultReport(replyChannel, report).ToVector();
}

// Applies the dump faults to a private copy, so the instrument's memory stays intact. The cut
// comes first and is capped at the body's size; the middle byte of what is left is then flipped. A
// 100-byte body with shortDumpBytes 10 goes out as 90 bytes, with byte 45 changed if corruptDump
// is set too.
std::vector<uint8_t> SimInstrument::DumpOf(const Message& head, const uint8_t* body, size_t size) const {
  Bytes own;
  if (faultsApply && (faults.shortDumpBytes || faults.corruptDump)) {
    own.assign(body, body + size - std::min<size_t>(faults.shortDumpBytes, size));
    if (faults.corruptDump && !own.empty()) own[own.size() / 2] ^= 0x5A;
    body = own.data();
    size = own.size();
  }
  return DumpMessage(head, body, size);
}

// Finds the live memory a dump kind covers; requests read from it and ReceiveDump writes into it,
// so both directions share one layout. Only the bank is checked here: number, song and pattern
// index the arrays directly, so the message must have come through ClassifyToInstrument with an ok
// status first. A null pointer means refused, with the reason in the region.
SimInstrument::Region SimInstrument::DumpRegion(uint8_t kind, const RxMessage& m) {
  CHUNK_REMOTESYNTH& image = memory->image;
  auto bytes = [](auto& record) { return reinterpret_cast<uint8_t*>(&record); };
  Region missing{nullptr, 0, kReportMissing};
  int bank = m.bank;
  int number = m.number;
  switch (kind) {
    case kDumpProgram:
      if (bank < 0 || bank >= int(NUM_PROGBANKS)) return missing;
      return {bytes(image.prog[bank][number]), SIZE_PROG, 0};
    case kDumpProgramBank:
      if (bank < 0 || bank >= int(NUM_PROGBANKS)) return missing;
      return {bytes(image.prog[bank]), SIZE_PROGBANK, 0};
    case kDumpCombination:
      if (bank < 0 || bank >= int(NUM_COMBIBANKS)) return missing;
      return {bytes(image.combi[bank][number]), SIZE_COMBI, 0};
    case kDumpCombinationBank:
      if (bank < 0 || bank >= int(NUM_COMBIBANKS)) return missing;
      return {bytes(image.combi[bank]), SIZE_COMBIBANK, 0};
    case kDumpSongTimbres:
      return {bytes(image.song[m.song].timbre), SIZE_SEQTIMBRE, 0};
    case kDumpSongControl:
      return {memory->songControl[m.song].data(), kSongControlSize, 0};
    case kDumpSongEvents:
      // The size is whatever was last stored, not a fixed record size, which is why ReceiveDump
      // replaces the events itself instead of comparing a new body with this region.
      return {memory->songEvents[m.song].data(), memory->songEvents[m.song].size(), 0};
    case kDumpGlobal:
      return {bytes(image.global), SIZE_GLOBAL, 0};
    case kDumpDrumKit:
      // Both kit banks lie in one array, bank 1 following bank 0: number 0 of bank 1 is element
      // kKitsInBank0.
      return {bytes(image.drumkit[bank == 1 ? kKitsInBank0 + number : number]), SIZE_DRUMKIT, 0};
    case kDumpDrumKitBank:
      return bank == 1 ? Region{bytes(image.drumkit[kKitsInBank0]), kDrumKitBank1Size, 0}
                       : Region{bytes(image.drumkit[0]), kDrumKitBank0Size, 0};
    case kDumpArpPattern:
      return {bytes(image.arppattern[m.pattern]), SIZE_ARPPATTERN, 0};
    case kDumpAllArpPatterns:
      return {bytes(image.arppattern), kAllArpPatternsSize, 0};
    default:
      return missing;  // no user sample banks here
  }
}

SimInstrument::Region SimInstrument::CurrentRegion(uint8_t kind) {
  CHUNK_REMOTESYNTH& image = memory->image;
  switch (kind) {
    case kCurProgram: return {image.progEdit.b, SIZE_PROG, 0};
    case kCurCombination: return {image.combiEdit.b, SIZE_COMBI, 0};
    case kCurSongTimbres: return {image.seqEdit.b, SIZE_SEQTIMBRE, 0};
    default: return {nullptr, 0, kReportMissing};
  }
}

// Classifies a message and returns the bytes to send back, empty for no answer. Messages that fail
// classification for any reason but range get silence and are not counted in `handled`; an
// out-of-range one is counted, but answered only if it is a dump or a dump request.
std::vector<uint8_t> SimInstrument::OnSysEx(const Bytes& message) {
  const unsigned g = memory->GlobalChannel();
  replyChannel = g;  // a global dump may move the channel; its report still goes out on the old one
  RxMessage m = ClassifyToInstrument(message.data(), message.size(), g);
  // Decided anew for each message, since DumpOf and Answer read it later: without a filter the
  // faults apply to every message, with one only to those it picks.
  faultsApply = !faults.only || faults.only(m);
  if (!m.ok() && m.status != RxStatus::kOutOfRange) return {};
  ++handled;
  if (m.status == RxStatus::kOutOfRange) {
    // A well-formed request for a song, pattern or kit the instrument does not have.
    bool answered = m.type == RxType::kDumpRequest || m.type == RxType::kDump;
    return answered ? Report(kReportMissing) : Bytes();
  }
  return Answer(message, m);
}

std::vector<uint8_t> SimInstrument::Answer(const Bytes& message, const RxMessage& m) {
  const unsigned g = memory->GlobalChannel();
  bool reported = m.type == RxType::kDumpRequest || m.type == RxType::kCurDumpRequest || m.type == RxType::kDump ||
                  m.type == RxType::kCurDump || m.type == RxType::kStoreRequest || m.type == RxType::kWriteRequest ||
                  m.type == RxType::kModeChange;
  // A negative refuseReport means no forced refusal, so 0 can be forced as well. The return comes
  // before the switch: the refused message changes no memory and no mode.
  if (reported && faultsApply && faults.refuseReport >= 0) return Report(uint8_t(faults.refuseReport));

  switch (m.type) {
    case RxType::kIdentityRequest:
      return IdentityReply(g, InstrumentIdentity(kSystemVersion)).ToVector();
    case RxType::kModeStateRequest: {
      MODEANDSTATE state;
      state.mode = mode;
      state.memoryProtect = memory->MemoryProtected() ? 1 : 0;
      return ModeAndStateReply(g, state).ToVector();
    }
    case RxType::kParamChange:
      // The track is noted here whatever the applier does with the message. The mask keeps it
      // within 0 to 15, so a value of 17 selects track 1.
      if (m.mode == 4 && m.paramId == kMultiCurrentTrack) currentTrack = m.value & 15;
      applier(*memory, m);
      return {};
    case RxType::kDrumKitParamChange:
    case RxType::kArpPatternParamChange:
      applier(*memory, m);
      return {};
    case RxType::kModeChange:
      return ModeChange(m.mode);
    case RxType::kDumpRequest: {
      // DumpRegion does not look at SongExists and would hand out the storage of a deleted song,
      // so the check has to come before it.
      if ((m.kind == kDumpSongTimbres || m.kind == kDumpSongControl || m.kind == kDumpSongEvents) &&
          !memory->SongExists(m.song))
        return Report(kReportMissing);
      // These kinds have no region in memory; their replies are built from optionBanks, and
      // DumpRegion would report them missing.
      if (m.kind == kDumpSampleBankPresence || m.kind == kDumpSampleBankList || m.kind == kDumpSampleNames)
        return OptionBankReply(m);
      Region r = DumpRegion(m.kind, m);
      if (!r.data) return Report(r.refusal);
      return DumpOf(DumpHead(g, DumpKind(m.kind), m.address), r.data, r.size);
    }
    case RxType::kCurDumpRequest: {
      Region r = CurrentRegion(m.kind);
      return DumpOf(CurDumpHead(g, CurrentKind(m.kind)), r.data, r.size);
    }
    case RxType::kDump:
      return ReceiveDump(message, m);
    case RxType::kCurDump:
      return ReceiveCurrentDump(message, m);
    case RxType::kStoreRequest:
      return Store(m);
    case RxType::kWriteRequest:
      return Write(m);
    default:
      return {};  // master volume, GM system on and the rest change nothing here
  }
}

std::vector<uint8_t> SimInstrument::ReceiveDump(const Bytes& message, const RxMessage& m) {
  // The message is whole here: head, packed body, F7.
  Bytes body = Unpack7(message.data() + m.headSize, message.size() - m.headSize - 1);
  // Protection is checked before the length, so a protected memory refuses even a malformed body
  // this way. Only the global dump gets past it.
  if (memory->MemoryProtected() && m.kind != kDumpGlobal) return Report(kReportProtected);
  if (CheckDumpBody(m, body.size()) != RxStatus::kOk) return Report(kReportWrongLength);
  switch (m.kind) {
    case kDumpSongControl:
      if (body.size() == 1) {  // a one-byte control dump deletes the song
        if (!memory->SongExists(m.song)) return Report(kReportMissing);
        memory->SetSongExists(m.song, false);
        return Report(kReportOK);
      }
      // The limit keeps the copy inside the song's control record. Only body.size() bytes are
      // copied, so after a shorter body the rest of the record keeps its earlier contents.
      if (body.size() > kSongControlSize) return Report(kReportWrongLength);
      std::memcpy(memory->songControl[m.song].data(), body.data(), body.size());
      memory->SetSongExists(m.song, true);
      memory->TakeSongControl(m.song);
      return Report(kReportOK);
    case kDumpSongEvents:
      if (body.size() > kMaxSongEventsSize) return Report(kReportWrongLength);
      // Replaces the old events whole, length included. This does not mark the song as existing:
      // until a control dump, a timbre dump or a timbre store does, a request for these events is
      // still reported missing.
      memory->songEvents[m.song] = body;
      return Report(kReportOK);
    case kDumpSongTimbres:
      memory->SetSongExists(m.song, true);
      break;
    default:
      break;
  }
  Region r = DumpRegion(m.kind, m);
  if (!r.data) return Report(r.refusal);
  // The copy below takes r.size bytes, so the sizes must be equal: a shorter body would be read
  // past its end, and a longer one would be cut silently.
  if (body.size() != r.size) return Report(kReportWrongLength);
  std::memcpy(r.data, body.data(), r.size);
  return Report(kReportOK);
}

// Fills an edit buffer, not a stored record, and so ignores memory protection. What counts instead
// is the mode, which is checked before the length: the song timbres, for instance, are taken only
// in mode 4.
std::vector<uint8_t> SimInstrument::ReceiveCurrentDump(const Bytes& message, const RxMessage& m) {
  Bytes body = Unpack7(message.data() + m.headSize, message.size() - m.headSize - 1);
  bool rightMode = m.kind == kCurProgram ? ProgramMode(mode) : m.kind == kCurCombination ? CombinationMode(mode) : mode == 4;
  if (!rightMode) return Report(kReportWrongMode);
  Region r = CurrentRegion(m.kind);
  if (body.size() != r.size) return Report(kReportWrongLength);
  std::memcpy(r.data, body.data(), r.size);
  return Report(kReportOK);
}

std::vector<uint8_t> SimInstrument::Store(const RxMessage& m) {
  if (memory->MemoryProtected()) return Report(kReportProtected);
  CHUNK_REMOTESYNTH& image = memory->image;
  switch (m.kind) {
    // Bank stores copy nothing, because ReceiveDump has already put a received bank straight into
    // the image. Only the report matters here, and the same goes for drum kits and arpeggio
    // patterns below.
    case kStoreProgramBank:
      return Report(m.bank < int(NUM_PROGBANKS) ? kReportOK : kReportMissing);
    case kStoreCombinationBank:
      return Report(m.bank < int(NUM_COMBIBANKS) ? kReportOK : kReportMissing);
    case kStoreSongTimbres: {
      if (mode != 4) return Report(kReportWrongMode);
      // The target song comes from the current state, not from the message: the low seven bits of
      // byte 17.
      unsigned song = image.curState.b[17] & 0x7F;
      std::memcpy(&image.song[song].timbre, &image.seqEdit, sizeof(image.seqEdit));
      memory->SetSongExists(song, true);
      return Report(kReportOK);
    }
    case kStoreDrumKits:
    case kStoreArpPatterns:
      return Report(kReportOK);
    default:
      return Report(kReportMissing);
  }
}

// Copies the edit buffer to the bank and number the message names. Protection is tested first,
// then the mode, then the bank, so with several reasons to refuse, the earliest is the one
// reported.
std::vector<uint8_t> SimInstrument::Write(const RxMessage& m) {
  if (memory->MemoryProtected()) return Report(kReportProtected);
  CHUNK_REMOTESYNTH& image = memory->image;
  // Keeps the index within 0 to 127; 130 would become 2.
  int number = m.number & 0x7F;
  if (m.kind == kWriteProgram) {
    if (!ProgramMode(mode)) return Report(kReportWrongMode);
    if (m.bank >= int(NUM_PROGBANKS)) return Report(kReportMissing);
    std::memcpy(&image.prog[m.bank][number], &image.progEdit, sizeof(image.progEdit));
    return Report(kReportOK);
  }
  if (m.kind == kWriteCombination) {
    if (!CombinationMode(mode)) return Report(kReportWrongMode);
    if (m.bank >= int(NUM_COMBIBANKS)) return Report(kReportMissing);
    std::memcpy(&image.combi[m.bank][number], &image.combiEdit, sizeof(image.combiEdit));
    return Report(kReportOK);
  }
  return Report(kReportMissing);
}

// Three records of the mode move at different times. Going from 2 to 6 and then to 9 leaves `mode`
// at 9, the image's mode at 6 and soundMode at 2, so soundMode still tells which of modes 0 to 4
// was last in use.
std::vector<uint8_t> SimInstrument::ModeChange(uint8_t m) {
  if (!KnownMode(m)) return Report(kReportMissing);
  mode = m;
  if (m <= 4 || m == 6) memory->image.mode = m;
  if (m <= 4) memory->soundMode = m;
  return Report(kReportOK);
}

// Presence is one raw byte; a bank list is six 40-byte entries {id, 0, short name, long name, sample
// count high byte first}; a bank's sample names are 28-byte entries {number high byte first, name,
// flags, second start}.
std::vector<uint8_t> SimInstrument::OptionBankReply(const RxMessage& m) const {
  const unsigned g = memory->GlobalChannel();
  if (m.kind == kDumpSampleBankPresence) {
    // Built by hand because the single byte travels unpacked, so the closing kEnd must be added
    // here. It also bypasses DumpOf, and with it the dump faults.
    Bytes reply = DumpHead(g, kDumpSampleBankPresence, m.address).ToVector();
    reply.push_back(optionBanks.empty() ? 0x00 : kSampleBankPresent);
    reply.push_back(kEnd);
    return reply;
  }
  // Fills a fixed-width field: longer text is cut, shorter text is padded with spaces, and no
  // terminator is written.
  auto put = [](Bytes& out, size_t at, const std::string& text, size_t size) {
    for (size_t i = 0; i < size; ++i) out[at + i] = i < text.size() ? uint8_t(text[i]) : ' ';
  };
  Bytes body;
  if (m.kind == kDumpSampleBankList) {
    constexpr size_t kEntry = 40;
    // The body always has room for the full list; entries without a bank stay zero.
    body.assign(kOptionBanksListed * kEntry, 0);
    size_t n = 0;
    for (const SimOptionBank& bank : optionBanks) {
      // `n` advances only for banks that are kept, so the entries fill from the front without
      // gaps, and matching banks beyond the limit are left out.
      if (bank.multisamples != m.multisamples || n == kOptionBanksListed) continue;
      uint8_t* e = body.data() + kEntry * n++;
      e[0] = bank.id;
      put(body, size_t(e - body.data()) + 2, bank.shortName, 4);
      put(body, size_t(e - body.data()) + 6, bank.longName, 32);
      // High byte first: 300 samples give 0x01, 0x2C.
      e[38] = uint8_t(bank.sampleNames.size() >> 8);
      e[39] = uint8_t(bank.sampleNames.size());
    }
  } else {
    // Id and multisample flag must both match, as the same id may stand for either sort of bank.
    // The loop runs to the end, so with duplicates the last one wins.
    const SimOptionBank* found = nullptr;
    for (const SimOptionBank& bank : optionBanks)
      if (bank.id == m.bank && bank.multisamples == m.multisamples) found = &bank;
    if (!found) return Report(kReportMissing);
    constexpr size_t kEntry = 28;
    body.assign(found->sampleNames.size() * kEntry, 0);
    for (size_t i = 0; i < found->sampleNames.size(); ++i) {
      // Numbers run on from the bank's first: with firstNumber 250, entry 10 is 260, stored as
      // 0x01, 0x04.
      const unsigned number = found->firstNumber + unsigned(i);
      body[kEntry * i] = uint8_t(number >> 8);
      body[kEntry * i + 1] = uint8_t(number);
      put(body, kEntry * i + 2, found->sampleNames[i], 24);
      body[kEntry * i + 26] = uint8_t(i & 1);  // every other sample compressed
      body[kEntry * i + 27] = uint8_t(i % 8);
    }
  }
  return DumpOf(DumpHead(g, DumpKind(m.kind), m.address), body.data(), body.size());
}

// Hands each parameter change to its function in SimParams. `sub` is the key for a drum kit and
// the step for a pattern, and `tag` is the arpeggiator byte. The functions' results are dropped,
// as the sender gets no answer to a parameter change.
void SimInstrument::DefaultApplier(SimMemory& memory, const RxMessage& m) {
  if (m.type == RxType::kParamChange) ApplyParamChange(memory, m.mode, m.paramId, m.value);
  else if (m.type == RxType::kDrumKitParamChange) ApplyDrumKitParamChange(memory, m.kit, m.sub, m.parameter, m.value);
  else if (m.type == RxType::kArpPatternParamChange)
    ApplyArpPatternParamChange(memory, m.pattern, m.sub, m.parameter, m.value, m.tag);
}

// Sends a dump nobody asked for. It builds the matching request and classifies it as if received,
// which gives DumpRegion a checked message. False means nothing was sent.
bool SimInstrument::SendDump(DumpKind kind, DumpAddress address) {
  Bytes dump;
  {
    std::lock_guard<std::mutex> guard(lock);
    // There is no received message to show the filter, so faults limited by one do not touch
    // unprompted dumps.
    faultsApply = !faults.only;
    unsigned g = memory->GlobalChannel();
    Message request = DumpRequest(g, kind, address);
    RxMessage m = ClassifyToInstrument(request.data(), request.size(), g);
    if (!m.ok()) return false;
    Region r = DumpRegion(kind, m);
    if (!r.data) return false;
    dump = DumpOf(DumpHead(g, kind, address), r.data, r.size);
  }
  // The dump is a copy by now, so it goes out after the lock is released; a receiver that calls
  // back into the instrument does not find the lock held.
  Emit(dump);
  return true;
}

// Works like SendDump, but needs no classified request, since the kind alone picks the edit
// buffer. The current mode is not consulted.
bool SimInstrument::SendCurrentDump(CurrentKind kind) {
  Bytes dump;
  {
    std::lock_guard<std::mutex> guard(lock);
    faultsApply = !faults.only;
    Region r = CurrentRegion(kind);
    if (!r.data) return false;
    dump = DumpOf(CurDumpHead(memory->GlobalChannel(), kind), r.data, r.size);
  }
  Emit(dump);
  return true;
}

}  // namespace zemra::sim
