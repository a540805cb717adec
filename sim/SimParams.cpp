// The instrument's own map from parameter ids to record fields. It reads only the static tables' rows and
// the record layouts; how each kind of field stores a value is written out here once more, so that the
// instrument stays a check on the editor's accessors and sections rather than a copy of them.
#include "sim/SimParams.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "model/InitChunks.h"
#include "model/Tables.h"

namespace zemra::sim {
namespace {

using namespace Q52230;

constexpr uint32_t kOwnBuffers = PFLAG_OWNBUFFER | PFLAG_OWNBUFFER2;  // a value held beside the record

// The program's oscillator part starts at byte 836 (a combination's or multi's timbres: sim/SimParams.h).
constexpr size_t kProgOscillators = 836;
constexpr int kNumEffectTypes = 194;
constexpr uint32_t kArpeggiatorChoice = 0x16;
constexpr size_t kTempo = 792, kEffectBlockSize = 64;  // the pattern parameter that picks arpeggiator A or B
// A timbre's program, its "EQ follows program" switch and its six EQ values (sub-ids).
constexpr int32_t kTimbreProgram = 0x00, kEqFollowsProgram = 0x2A, kFirstEq = 0x2B;
constexpr int kEqValues = 6;

// Effect slots of a sound: id base of its parameters, their bytes in the record, the id of its type.
struct Slot {
  int32_t base;
  size_t at;
  int32_t typeId;
};
constexpr Slot kProgramSlots[] = {{0x0E00, 24, 0x0D00},  {0x0F00, 100, 0x0D01}, {0x1000, 176, 0x0D02},
                                  {0x1100, 252, 0x0D03}, {0x1200, 328, 0x0D04}, {0x1400, 404, 0x1300},
                                  {0x1500, 472, 0x1301}, {0x1700, 544, 0x1600}};
constexpr Slot kCombiSlots[] = {{0x2D00, 24, 0x2C00},  {0x2E00, 100, 0x2C01}, {0x2F00, 176, 0x2C02},
                                {0x3000, 252, 0x2C03}, {0x3100, 328, 0x2C04}, {0x3300, 404, 0x3200},
                                {0x3400, 472, 0x3201}, {0x3600, 544, 0x3500}};
constexpr Slot kMultiSlots[] = {{0x6600, 24, 0x6500},  {0x6700, 100, 0x6501}, {0x6800, 176, 0x6502},
                                {0x6900, 252, 0x6503}, {0x6A00, 328, 0x6504}, {0x6C00, 404, 0x6B00},
                                {0x6D00, 472, 0x6B01}, {0x6F00, 544, 0x6E00}};

// The slots of a program (mode 2), combination (0) or multi (4).
const Slot (&SlotsOf(uint8_t mode))[8] {
  return mode == 2 ? kProgramSlots : mode == 0 ? kCombiSlots : kMultiSlots;
}

// The global arpeggiator ids and the ids they stand for in the current sound: program, combination
// arpeggiator A and B, multi arpeggiator A and B.
struct ArpId {
  int32_t global, program, combiA, combiB, multiA, multiB;
};
constexpr ArpId kArpIds[] = {
    {0x7300, 0x0700, 0x0900, 0x0A00, 0x0800, 0x0900}, {0x7301, 0x0701, 0x0901, 0x0A01, 0x0801, 0x0901},
    {0x7302, 0x0702, 0x0902, 0x0A02, 0x0802, 0x0902}, {0x7306, 0x0706, 0x0906, 0x0A06, 0x0806, 0x0906},
    {0x7307, 0x0707, 0x0907, 0x0A07, 0x0807, 0x0907}, {0x7308, 0x0708, 0x0908, 0x0A08, 0x0808, 0x0908},
    {0x7309, 0x0709, 0x0909, 0x0A09, 0x0809, 0x0909}, {0x730F, 0x0602, 0x0804, 0x0804, 0x0704, 0x0704},
    {0x7310, 0x0603, 0x0805, 0x0805, 0x0705, 0x0705}, {0x7311, 0x0604, 0x0806, 0x0806, 0x0706, 0x0706},
    {0x7313, 0x0600, 0x0800, 0x0800, 0x0700, 0x0700}, {0x7314, 0x0601, 0x0801, 0x0801, 0x0701, 0x0701}};

// Bytes of a numeric field, 0 for none; `big` when the high byte comes first.
size_t FieldBytes(ATYPE kind, bool* big) {
  *big = kind == ATYPE_UBF16B || kind == ATYPE_SBF16B || kind == ATYPE_UBF24;
  switch (kind) {
    case ATYPE_UBF8: case ATYPE_CMBSTS: case ATYPE_SBF8: case ATYPE_TADJPCM: case ATYPE_OSCMODE:
    case ATYPE_FXBUS1: case ATYPE_FXBUS2: case ATYPE_FXBUS3: case ATYPE_FOOTSW: case ATYPE_FOOTPEDAL:
    case ATYPE_CLKSRC: case ATYPE_EXBANK: case ATYPE_EXBANK2:
      return 1;
    case ATYPE_EXBANK_TADJ: case ATYPE_SAMPLENUM: case ATYPE_SAMPLENUM2: case ATYPE_SAMPLENUM_TADJ:
    case ATYPE_SAMPLENUM_DKIT: case ATYPE_UBF16B: case ATYPE_SBF16B: case ATYPE_BNKPGM: case ATYPE_UBF16L:
    case ATYPE_SBF16L:
      return 2;
    case ATYPE_UBF24: case ATYPE_UBF24L: case ATYPE_SBF24L:
      return 3;
    default:
      return 0;
  }
}

// The code a one-byte kind stores for a value as the link carries it.
uint32_t StoredCode(ATYPE kind, int32_t v) {
  switch (kind) {
    case ATYPE_CMBSTS: return uint32_t(v >= 2 ? v + 1 : v);  // code 2 is no combination status
    case ATYPE_OSCMODE: return uint32_t(v > 2 ? 5 : v);
    case ATYPE_FXBUS1: return v ? 7 : 0;
    case ATYPE_FXBUS2: return uint32_t(v > 5 ? 12 : v);
    case ATYPE_FXBUS3: return uint32_t(v > 6 ? 13 : v);
    case ATYPE_CLKSRC: return uint32_t(v > 2 ? 4 : v);
    case ATYPE_TADJPCM:
      // Tone-adjust assigns: 0 to 34 as they are, the first oscillator's 35 to 57 at 48 to 70, the second's
      // 58 to 77 at 0x80 + 51 to 70.
      if (v <= 34) return uint32_t(v);
      return v <= 57 ? uint32_t(v + 13) : uint32_t(0x80 | (v - 7));
    default: return uint32_t(v);
  }
}

// The value a stored code stands for on the link: StoredCode's way back. The effect buses travel as their codes.
int32_t LinkValue(ATYPE kind, int32_t code) {
  switch (kind) {
    case ATYPE_CMBSTS: return code >= 3 ? code - 1 : code;
    case ATYPE_OSCMODE: return code > 2 ? 3 : code;
    case ATYPE_TADJPCM: return ToneAdjustAssign(uint8_t(code));
    default: return code;
  }
}

bool Numeric(const PARAMDESC& row) { return row.ptype >= PTYPE_NUMBER && row.ptype <= PTYPE_NUMBER3; }

// A table's rows by id, indexed once per table.
const std::unordered_map<int32_t, const PARAMDESC*>& RowsById(const TABLEDESC& table) {
  static std::mutex lock;
  static std::map<const PARAMDESC*, std::unordered_map<int32_t, const PARAMDESC*>> indexes;
  std::lock_guard<std::mutex> hold(lock);
  auto [it, added] = indexes.try_emplace(table.entries);
  if (added)
    for (uint32_t i = 0; i < table.count; ++i)
      if (table.entries[i].pid != -1) it->second.try_emplace(table.entries[i].pid, &table.entries[i]);
  return it->second;
}

// A parameter of one of a sound's parts: its table, where the part starts and how much of the record follows.
struct Part {
  const TABLEDESC* table = nullptr;
  uint8_t* data = nullptr;
  size_t room = 0;
  int32_t pid = 0;  // the id inside the part's table
};

Part EffectSlot(const Slot& slot, const TABLEDESC& sound, uint8_t* record, size_t size, int32_t id) {
  const PARAMDESC* typeRow = FindRow(sound, slot.typeId);
  const int32_t type = typeRow ? ReadRaw(record, size, *typeRow) : -1;
  if (type < 0 || type >= kNumEffectTypes) return {};
  return {&TABLEARRAY_FX[type], record + slot.at, size - slot.at, id - slot.base};
}

Part Within(const TABLEDESC& table, uint8_t* record, size_t size, size_t at, int32_t pid) {
  return {&table, record + at, size - at, pid};
}

// Timbre (track) t's part of a combination or multi: its 112 bytes, or the tone-adjust block among them, whose
// ids start at `first` + 0x100 t.
Part Timbre(const TABLEDESC& table, uint8_t* record, size_t size, int32_t id, int32_t first, size_t within = 0) {
  const int32_t group = id & 0xFF00;
  return Within(table, record, size, kTimbres + kTimbreSize * size_t((group - first) >> 8) + within, id - group);
}

// An effect slot's parameter, or one of the sound's own table.
Part SlotOrOwn(uint8_t mode, const TABLEDESC& own, uint8_t* record, size_t size, int32_t id) {
  for (const Slot& slot : SlotsOf(mode))
    if ((id & 0xFF00) == slot.base) return EffectSlot(slot, own, record, size, id);
  return Within(own, record, size, 0, id);
}

Part ProgramPart(uint8_t mode, uint8_t* record, int32_t id) {
  if (mode == 3) return Within(TABLEDESC_PROGEDITPCM, record, SIZE_PROG, kProgOscillators, id);
  return SlotOrOwn(2, TABLEDESC_PROGPLAY, record, SIZE_PROG, id);  // tone adjust (0x01xx) included
}

Part CombiPart(uint8_t mode, uint8_t* record, int32_t id) {
  const int32_t group = id & 0xFF00;
  const bool play = mode == 0;
  if (group >= 0x0C00 && group <= 0x1B00)
    return Timbre(play ? TABLEDESC_COMBIPLAYTRK : TABLEDESC_COMBIEDITTRK, record, SIZE_COMBI, id, 0x0C00);
  if (!play) return Within(TABLEDESC_COMBIEDIT, record, SIZE_COMBI, 0, id);
  if (group >= 0x1C00 && group <= 0x2B00)
    return Timbre(TABLEDESC_COMBITRKTADJ, record, SIZE_COMBI, id, 0x1C00, kTimbreToneAdjust);
  return SlotOrOwn(0, TABLEDESC_COMBIPLAY, record, SIZE_COMBI, id);
}

Part MultiPart(uint8_t* record, int32_t id) {
  const int32_t group = id & 0xFF00;
  if (group >= 0x0B00 && group <= 0x1A00) return Timbre(TABLEDESC_MULTITRK, record, SIZE_SEQTIMBRE, id, 0x0B00);
  if (group >= 0x1B00 && group <= 0x2A00) return {};  // a track's extension byte is not kept in the multi
  if (group >= 0x2B00 && group <= 0x3A00)
    return Timbre(TABLEDESC_COMBITRKTADJ, record, SIZE_SEQTIMBRE, id, 0x2B00, kTimbreToneAdjust);
  return SlotOrOwn(4, TABLEDESC_MULTI, record, SIZE_SEQTIMBRE, id);
}

// An insert effect's chain target travels counted from its own first choice (the next slot but one).
int32_t ChainTargetOffset(uint8_t mode, int32_t id) {
  const int32_t first = mode == 2 || mode == 3 ? 0x0D2C : mode == 4 ? 0x652C : 0x2C2C;
  if (mode == 3 || mode == 1 || id < first || id > first + 2) return 0;
  return 2 + (id - first);
}

// A new effect type starts from its initial parameters; a tempo delay's indicators follow its settings.
void AfterEffectChange(uint8_t* record, size_t size, uint8_t mode, int32_t id) {
  const TABLEDESC& sound = mode == 2 ? TABLEDESC_PROGPLAY : mode == 0 ? TABLEDESC_COMBIPLAY : TABLEDESC_MULTI;
  for (const Slot& slot : SlotsOf(mode)) {
    const bool typeChanged = id == slot.typeId;
    if (!typeChanged && (id & 0xFF00) != slot.base) continue;
    const PARAMDESC* typeRow = FindRow(sound, slot.typeId);
    const int32_t type = typeRow ? ReadRaw(record, size, *typeRow) : -1;
    if (type < 0 || type >= kNumEffectTypes) return;
    if (typeChanged) std::memcpy(record + slot.at, VINITCHUNK_FX + kEffectBlockSize * size_t(type), kEffectBlockSize);
    UpdateTimeOver(record + slot.at, size - slot.at, type, SoundTempo(record));
    return;
  }
}

}  // namespace

void UpdateTimeOverOfSound(uint8_t* record, uint8_t mode) {
  const size_t size = mode == 2 ? SIZE_PROG : mode == 0 ? SIZE_COMBI : SIZE_SEQTIMBRE;
  for (const Slot& slot : SlotsOf(mode)) AfterEffectChange(record, size, mode, slot.base);
}

int ToneAdjustAssign(uint8_t code) {
  const int folded = (code & 0x80) ? (code & 0x7F) + 20 : code;
  return folded <= 34 ? folded : folded - 13;
}

int SoundTempo(const uint8_t* record) { return record[kTempo] | record[kTempo + 1] << 8; }

int32_t ReadRaw(const uint8_t* record, size_t size, const PARAMDESC& row) {
  bool big = false;
  const size_t n = FieldBytes(row.atype, &big);
  if (!n || !Numeric(row) || row.offset + n > size) return 0;
  const uint8_t* p = record + row.offset;
  if (row.atype == ATYPE_BNKPGM) return (p[0] & 0x7F) | p[1] << 7;
  uint32_t word = 0;
  for (size_t i = 0; i < n; ++i) word |= uint32_t(p[big ? n - 1 - i : i]) << (8 * i);
  const uint32_t width = row.lastBit - row.firstBit + 1;
  if (width >= 32) return int32_t(word);
  const uint32_t v = (word >> row.firstBit) & ((1u << width) - 1);
  const bool isSigned = row.atype == ATYPE_SBF8 || row.atype == ATYPE_SBF16B || row.atype == ATYPE_SBF16L ||
                        row.atype == ATYPE_SBF24L || row.atype == ATYPE_EXBANK_TADJ ||
                        row.atype == ATYPE_SAMPLENUM_TADJ;
  return isSigned && (v >> (width - 1)) ? int32_t(v) - int32_t(1u << width) : int32_t(v);
}

const PARAMDESC* FindRow(const TABLEDESC& table, int32_t pid) {
  const auto& rows = RowsById(table);
  const auto it = rows.find(pid);
  return it == rows.end() ? nullptr : it->second;
}

bool PutField(uint8_t* record, size_t size, const PARAMDESC& row, int32_t value) {
  bool big = false;
  const size_t n = FieldBytes(row.atype, &big);
  if (!n || !Numeric(row) || (row.flags & kOwnBuffers) || row.offset + n > size) return false;
  uint8_t* p = record + row.offset;
  if (row.atype == ATYPE_BNKPGM) {  // number in the low 7 bits of the first byte, bank in the second
    p[0] = uint8_t(value & 0x7F);
    p[1] = uint8_t((value >> 7) & 0xFF);
    return true;
  }
  const uint32_t width = row.lastBit - row.firstBit + 1;
  const uint32_t mask = (width >= 32 ? ~0u : (1u << width) - 1) << row.firstBit;
  uint32_t word = 0;
  for (size_t i = 0; i < n; ++i) word |= uint32_t(p[big ? n - 1 - i : i]) << (8 * i);
  word = (word & ~mask) | ((StoredCode(row.atype, value) << row.firstBit) & mask);
  for (size_t i = 0; i < n; ++i) p[big ? n - 1 - i : i] = uint8_t(word >> (8 * i));
  return true;
}

bool ApplyParamChange(SimMemory& memory, uint8_t mode, uint32_t id, int32_t value, int32_t* stored) {
  CHUNK_REMOTESYNTH& image = memory.image;
  const auto pid = int32_t(id);
  if (mode == 6) {
    // The global arpeggiator ids act on the current sound's arpeggiator.
    for (const ArpId& a : kArpIds) {
      if (a.global != pid) continue;
      const bool b = memory.arpeggiator != 0;
      switch (memory.soundMode) {
        case 0: case 1: return ApplyParamChange(memory, 0, uint32_t(b ? a.combiB : a.combiA), value, stored);
        case 2: case 3: return ApplyParamChange(memory, 2, uint32_t(a.program), value, stored);
        case 4: return ApplyParamChange(memory, 4, uint32_t(b ? a.multiB : a.multiA), value, stored);
        default: return false;
      }
    }
    return false;  // the global record's own parameters never travel as parameter changes
  }
  Part part;
  if (mode == 2 || mode == 3) part = ProgramPart(mode, image.progEdit.b, pid);
  else if (mode == 0 || mode == 1) part = CombiPart(mode, image.combiEdit.b, pid);
  else if (mode == 4) part = MultiPart(image.seqEdit.b, pid);
  const PARAMDESC* row = part.table ? FindRow(*part.table, part.pid) : nullptr;
  if (!row || !PutField(part.data, part.room, *row, value + ChainTargetOffset(mode, pid))) return false;
  uint8_t* record = mode <= 1 ? image.combiEdit.b : mode <= 3 ? image.progEdit.b : image.seqEdit.b;
  const size_t size = mode <= 1 ? SIZE_COMBI : mode <= 3 ? SIZE_PROG : SIZE_SEQTIMBRE;
  if (mode != 1 && mode != 3) AfterEffectChange(record, size, mode, pid);
  if (mode != 1) FollowToneAdjust(memory, mode, pid);
  if (mode == 0 || mode == 4) FollowTimbreEq(memory, mode, pid);
  if (stored) *stored = LinkValue(row->atype, ReadRaw(part.data, part.room, *row)) - ChainTargetOffset(mode, pid);
  return true;
}

void FollowTimbreEq(SimMemory& memory, uint8_t mode, int32_t id) {
  const int32_t first = mode == 0 ? 0x0C00 : 0x0B00;
  const int t = (id - first) >> 8;
  if ((mode != 0 && mode != 4) || t < 0 || t > 15 || (id & 0xFF) != kTimbreProgram) return;
  const TABLEDESC& timbres = mode == 0 ? TABLEDESC_COMBIPLAYTRK : TABLEDESC_MULTITRK;
  uint8_t* record = mode == 0 ? memory.image.combiEdit.b : memory.image.seqEdit.b;
  uint8_t* timbre = record + kTimbres + kTimbreSize * size_t(t);
  const PARAMDESC* follows = FindRow(timbres, kEqFollowsProgram);
  if (!follows || ReadRaw(timbre, kTimbreSize, *follows) == 0) return;
  const uint8_t* program = TimbreProgram(memory, timbres, timbre);
  if (!program) return;
  // Input trim (seven bits) and its switch share the first byte; the second is not the timbre's.
  const uint8_t* eq = program + OFS_PROG_EQ;
  const int32_t values[kEqValues] = {eq[0] & 0x7F, eq[0] >> 7, eq[2], int8_t(eq[3]), int8_t(eq[4]), int8_t(eq[5])};
  for (int i = 0; i < kEqValues; ++i)
    if (const PARAMDESC* row = FindRow(timbres, kFirstEq + i))
      PutField(timbre, kTimbreSize, *row, std::clamp(values[i], row->minValue, std::max(row->minValue, row->maxValue)));
}

bool ApplyDrumKitParamChange(SimMemory& memory, uint32_t kit, uint32_t key, uint32_t parameter, int32_t value) {
  if (kit >= NUM_DRUMKITS) return false;
  const PARAMDESC* row = FindRow(TABLEDESC_DRUMKIT, int32_t(key << 8 | parameter));
  return row && PutField(memory.image.drumkit[kit].b, SIZE_DRUMKIT, *row, value);
}

bool ApplyArpPatternParamChange(SimMemory& memory, uint32_t pattern, uint32_t step, uint32_t parameter,
                                int32_t value, uint8_t arpeggiator) {
  memory.arpeggiator = arpeggiator ? 1 : 0;
  if (parameter == kArpeggiatorChoice || pattern >= NUM_ARPPATTERNS) return false;
  const PARAMDESC* row = FindRow(TABLEDESC_ARPPATTERN, int32_t(step << 8 | parameter));
  return row && PutField(memory.image.arppattern[pattern].b, SIZE_ARPPATTERN, *row, value);
}

}  // namespace zemra::sim
