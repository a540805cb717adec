// Walks every parameter table and initial record: counts, formats, fields inside their
// records, no two fields of a record sharing a bit, defaults and initial values in range.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "FormatCheck.h"
#include "model/Tables.h"
#include "model/data/Formats.h"
#include "model/data/InitRecords.h"
#include "model/data/RawField.h"
#include "model/data/TableRegistry.h"

using namespace Q52230;
using namespace Q52230::data;
using zemra_test::ConverterRange;
using zemra_test::FormatProblem;
using zemra_test::ShortText;

namespace {

// The cast prints a negative pid as its 32-bit pattern, so -65536 reads 0xFFFF0000. The longest
// result, with its closing zero, takes 11 of the 16 characters.
std::string Where(const char* table, const Row& row) {
  char id[16];
  std::snprintf(id, sizeof id, "0x%X", unsigned(row.pid));
  return std::string(table) + " id " + id;
}

// A record's bits as the rows claim them; reports the first bit claimed twice.
class BitMap {
public:
  // One entry per bit, with an empty string for a free one. Callers must therefore pass Claim a
  // name that is not empty, or the claimed bits would still look free.
  explicit BitMap(size_t bytes) : owner_(bytes * 8) {}
  // Returns an empty string on success and otherwise the problem as text. The base is in bytes and
  // is where the table's section starts in the record, which lets several tables claim bits in one
  // map.
  std::string Claim(const Row& row, uint32_t base, const std::string& who) {
    uint32_t first = 8 * (base + row.offset), count = 8 * TableData::FieldSize(row);
    // Text and aBankPgm rows keep their whole bytes; other rows shrink to their bit range, both
    // ends included. At byte 3 with bits 3 to 6 this gives first = 27 and count = 4.
    if (!IsTextKind(row) && row.atype != aBankPgm) first += row.firstBit, count = uint32_t(row.lastBit - row.firstBit + 1);
    // Tested before the loop, so the indexing below stays inside the vector and a field that is
    // too long claims nothing.
    if (first + count > owner_.size()) return who + " reaches past the record";
    for (uint32_t b = first; b < first + count; ++b) {
      // Stops at the first clash. Bits taken earlier in the same call keep the new owner's name.
      if (!owner_[b].empty()) return who + " shares bit " + std::to_string(b) + " with " + owner_[b];
      owner_[b] = who;
    }
    return "";
  }

private:
  std::vector<std::string> owner_;
};

// A recordSize of 0 turns off the bounds check at the end. The table id serves IsSectionHeld,
// whose rows are exempt from that check.
void CheckRows(const char* name, const std::vector<Row>& rows, uint32_t recordSize, TableId id) {
  std::set<int32_t> ids;
  for (const Row& row : rows) {
    SCOPED_TRACE(Where(name, row));
    // ASSERT leaves the function, so a null text ends the walk of this table before the row
    // reaches the format helpers.
    ASSERT_NE(row.caption, nullptr);
    ASSERT_NE(row.format, nullptr);
    EXPECT_EQ(FormatProblem(row), "");
    // A row without a value must show it by pid -1 or ptype 0. Skipping it here also keeps
    // repeated -1 ids out of the uniqueness check.
    if (!HasValue(row)) {
      EXPECT_TRUE(row.pid == -1 || row.ptype == 0) << "a value row without accessor kind";
      continue;
    }
    EXPECT_TRUE(ids.insert(row.pid).second) << "id used twice";
    EXPECT_LE(row.firstBit, row.lastBit);
    // The bit range must fit the storage of the field, so a one-byte field ends at bit 7 at the
    // latest. Text and aBankPgm rows are exempt, as Claim ignores their bit range too.
    if (!IsTextKind(row) && row.atype != aBankPgm) {
      EXPECT_LT(row.lastBit, 8 * TableData::FieldSize(row));
    }
    if (!IsTextKind(row)) {
      // The range is inclusive, and the default must also produce a visible text.
      auto [lo, hi] = ConverterRange(row);
      EXPECT_GE(row.defaultValue, lo);
      EXPECT_LE(row.defaultValue, hi);
      EXPECT_FALSE(ShortText(row, row.defaultValue).empty()) << "default shows no text";
    }
    if (recordSize && !IsSectionHeld(id, row)) {
      EXPECT_LE(row.offset + TableData::FieldSize(row), recordSize);
    }
  }
}

// The map belongs to the caller and keeps its claims between calls, so a second table on the same
// map is checked against the first as well.
void CheckNoSharedBits(const char* name, const std::vector<Row>& rows, TableId id, BitMap& bits, uint32_t base) {
  for (const Row& row : rows) {
    if (!HasValue(row) || IsSectionHeld(id, row)) continue;
    std::string problem = bits.Claim(row, base, Where(name, row));
    EXPECT_EQ(problem, "");
  }
}

// Reports each problem as a failure of its own and goes on, so one run lists them all.
void CheckRecord(const char* name, const uint8_t* record, const std::vector<Row>& rows, TableId id) {
  for (const std::string& problem : zemra_test::RecordProblems(record, rows, id)) ADD_FAILURE() << name << ": " << problem;
}

}  // namespace

TEST(TableConsistency, ModelTablesHaveTheirRowCounts) {
  // Holds a reference, so the test reads the model's own descriptor.
  struct Count { const Q52230::TABLEDESC& table; uint32_t rows; };
  const Count counts[] = {{Q52230::TABLEDESC_PROGPLAY, 205}, {Q52230::TABLEDESC_PROGEDIT, 1},
      {Q52230::TABLEDESC_PROGEDITPCM, 766}, {Q52230::TABLEDESC_COMBIPLAY, 156}, {Q52230::TABLEDESC_COMBIEDIT, 1},
      {Q52230::TABLEDESC_COMBIPLAYTRK, 68}, {Q52230::TABLEDESC_COMBIEDITTRK, 56},
      {Q52230::TABLEDESC_COMBITRKTADJ, 40}, {Q52230::TABLEDESC_MULTI, 813}, {Q52230::TABLEDESC_MULTITRK, 67},
      {Q52230::TABLEDESC_MULTITRKEXT, 2}, {Q52230::TABLEDESC_GLOBAL, 728}, {Q52230::TABLEDESC_DRUMKIT, 21633},
      {Q52230::TABLEDESC_ARPPATTERN, 835}, {Q52230::TABLEDESC_RTCTL, 9}, {Q52230::TABLEDESC_SETUP, 30},
      {Q52230::TABLEDESC_AUTOMATION, 16}, {Q52230::TABLEDESC_TONEADJUST_PARAMETERS_PCM_TEMPLATE, 40},
      {Q52230::TABLEDESC_TONEADJUST_COMMON_VALUE_TEMPLATE, 35},
      {Q52230::TABLEDESC_TONEADJUST_PCMOSC_VALUE_TEMPLATE, 20},
      {Q52230::TABLEDESC_TONEADJUST_PCMOSC_COMMON_VALUE_TEMPLATE, 3}, {Q52230::TABLEARRAY_FX[0], 2},
      {Q52230::TABLEARRAY_FX[1], 24}};
  for (const Count& c : counts) {
    EXPECT_EQ(c.table.count, c.rows);
    EXPECT_NE(c.table.entries, nullptr);
  }
  // Compares addresses, not contents: the model's array must point at the very rows EffectTable
  // returns. A vector that is rebuilt or reallocated after the array was filled would fail here.
  for (int type = 0; type < kNumEffectTypes; ++type) EXPECT_EQ(Q52230::TABLEARRAY_FX[type].entries, EffectTable(type).data());
}

TEST(TableConsistency, EveryTableHasTheRowCountOfTheModel) {
  for (const TableInfo& info : TableInfos()) EXPECT_EQ(Table(info.id).size(), info.rows) << info.name;
  EXPECT_EQ(EffectTable(0).size(), 2u);
  for (const Row& row : EffectTable(0)) EXPECT_EQ(row.pid, -1);
}

TEST(TableConsistency, RowsReadCleanlyAndStayInsideTheirRecords) {
  for (const TableInfo& info : TableInfos()) CheckRows(info.name, Table(info.id), info.recordSize, info.id);
  for (int type = 0; type < kNumEffectTypes; ++type) {
    std::string name = "effect " + std::to_string(type);
    // Effect tables have no TableId of their own, so Count stands in for one.
    CheckRows(name.c_str(), EffectTable(type), kEffectBlockSize, TableId::Count);
  }
}

TEST(TableConsistency, NoTwoParametersOfARecordShareABit) {
  for (const TableInfo& info : TableInfos()) {
    // Tables without a record have no bits to map, and rows of the template named here may
    // overlap. Each remaining table gets a fresh map, so clashes between tables are left to the
    // next test.
    if (!info.recordSize || info.id == TableId::ToneAdjustParametersPcmTemplate) continue;
    BitMap bits(info.recordSize);
    CheckNoSharedBits(info.name, Table(info.id), info.id, bits, 0);
  }
  for (int type = 0; type < kNumEffectTypes; ++type) {
    BitMap bits(kEffectBlockSize);
    std::string name = "effect " + std::to_string(type);
    CheckNoSharedBits(name.c_str(), EffectTable(type), TableId::Count, bits, 0);
  }
}

// The sections that view one record together: the program's play and oscillator tables,
// a combination with its timbres and tone adjusts, a multi with its tracks. None of them may
// touch the parameter blocks of the effect slots.
TEST(TableConsistency, SectionsOverOneRecordShareNoBit) {
  // Claims 64 bytes per slot before any table does, so a parameter that strays into a slot is
  // reported as sharing a bit with "effect block". The slots lie apart from each other, as 404 to
  // 467 and 472 to 535 show, so the results of Claim can be dropped.
  auto slots = [](BitMap& bits) {
    Row block;
    block.ptype = PTYPE_NUMBER;
    block.atype = ATYPE_UBF8;
    block.lastBit = 7;
    for (uint32_t slot : {24u, 100u, 176u, 252u, 328u, 404u, 472u, 544u})
      for (uint32_t i = 0; i < 64; ++i) {
        block.offset = slot + i;
        bits.Claim(block, 0, "effect block");
      }
  };
  {
    BitMap bits(1884);
    slots(bits);
    CheckNoSharedBits("PROGPLAY", Table(TableId::ProgPlay), TableId::ProgPlay, bits, 0);
    // Offsets in this table count from byte 836 of the program record, hence the base.
    CheckNoSharedBits("PROGEDITPCM", Table(TableId::ProgEditPcm), TableId::ProgEditPcm, bits, 836);
  }
  {
    // The size is 836 + 16 * 112 = 2628, so the last timbre ends exactly at the end of the record.
    BitMap bits(2628);
    slots(bits);
    CheckNoSharedBits("COMBIPLAY", Table(TableId::CombiPlay), TableId::CombiPlay, bits, 0);
    for (uint32_t t = 0; t < 16; ++t) {
      CheckNoSharedBits("COMBIPLAYTRK", Table(TableId::CombiPlayTrk), TableId::CombiPlayTrk, bits, 836 + 112 * t);
      // Tone adjusts sit 48 bytes into each timbre: for t = 1 the timbre starts at 948 and its
      // tone adjusts at 996.
      CheckNoSharedBits("COMBITRKTADJ", Table(TableId::CombiTrkTAdj), TableId::CombiTrkTAdj, bits, 836 + 112 * t + 48);
    }
  }
  {
    BitMap bits(2628);
    slots(bits);
    CheckNoSharedBits("MULTI", Table(TableId::Multi), TableId::Multi, bits, 0);
    for (uint32_t t = 0; t < 16; ++t)
      CheckNoSharedBits("MULTITRK", Table(TableId::MultiTrk), TableId::MultiTrk, bits, 836 + 112 * t);
  }
}

TEST(TableConsistency, InitialRecordsHoldValidValues) {
  CheckRecord("PROGPLAY", InitProgRecord(), Table(TableId::ProgPlay), TableId::ProgPlay);
  CheckRecord("PROGEDITPCM", InitProgRecord() + 836, Table(TableId::ProgEditPcm), TableId::ProgEditPcm);
  for (const uint8_t* sound : {InitCombiRecord(), InitSeqTimbreRecord()}) {
    // Tells the two records apart by address, which relies on InitCombiRecord returning the same
    // pointer on each call.
    bool combi = sound == InitCombiRecord();
    CheckRecord("sound", sound, Table(combi ? TableId::CombiPlay : TableId::Multi), combi ? TableId::CombiPlay : TableId::Multi);
    for (size_t t = 0; t < 16; ++t) {
      const uint8_t* timbre = sound + 836 + 112 * t;
      CheckRecord("timbre", timbre, Table(combi ? TableId::CombiPlayTrk : TableId::MultiTrk),
                  combi ? TableId::CombiPlayTrk : TableId::MultiTrk);
      CheckRecord("tone adjust", timbre + 48, Table(TableId::CombiTrkTAdj), TableId::CombiTrkTAdj);
    }
  }
  CheckRecord("GLOBAL", InitGlobalRecord(), Table(TableId::Global), TableId::Global);
  CheckRecord("DRUMKIT", InitDrumKitRecord(), Table(TableId::DrumKit), TableId::DrumKit);
  CheckRecord("ARPPATTERN", InitArpPatternRecord(), Table(TableId::ArpPattern), TableId::ArpPattern);
  CheckRecord("SETUP", InitSetupRecord(), Table(TableId::Setup), TableId::Setup);
  CheckRecord("RTCTL", InitRtcImage(), Table(TableId::RtCtl), TableId::RtCtl);
  // The initial blocks lie end to end in order of type, so the type number times the block size
  // finds each one.
  for (int type = 0; type < kNumEffectTypes; ++type)
    CheckRecord("effect", EffectInitBlocks() + type * kEffectBlockSize, EffectTable(type), TableId::Count);
}

TEST(TableConsistency, PresetRecordsHoldValidValues) {
  for (int n = 0; n < 128; ++n) {
    for (const uint8_t* bank : {GmPrograms(), GmVariationPrograms()}) {
      // Programs are packed SIZE_PROG bytes apart in both banks, and each is checked through its
      // two sections as the initial program is.
      const uint8_t* program = bank + n * SIZE_PROG;
      CheckRecord("GM PROGPLAY", program, Table(TableId::ProgPlay), TableId::ProgPlay);
      CheckRecord("GM PROGEDITPCM", program + 836, Table(TableId::ProgEditPcm), TableId::ProgEditPcm);
    }
  }
  for (size_t k = 0; k < NUM_PRESET_DRUMKITS; ++k)
    CheckRecord("preset kit", PresetDrumKits() + k * SIZE_DRUMKIT, Table(TableId::DrumKit), TableId::DrumKit);
}

// The checks above must see the faults they look for.
TEST(TableConsistency, ChecksSeeTheFaults) {
  // The builder appends to this vector, so the checks below refer to rows by index; a pointer to a
  // row could dangle after the next append.
  std::vector<Row> rows;
  TableBuilder t(rows);
  t.Num(1, 3, 0, 15, 0, "%.0f,v", aU8, 0, 3);
  t.Num(2, 3, 0, 15, 0, "%.0f,v", aU8, 3, 6);
  BitMap bits(8);
  // The first row takes bits 24 to 27. The second would start at bit 27 and clashes at once. With
  // base 6 the field lands in byte 9 of an 8-byte record.
  EXPECT_EQ(bits.Claim(rows[0], 0, "a"), "");
  EXPECT_NE(bits.Claim(rows[1], 0, "b"), "");
  EXPECT_NE(bits.Claim(rows[0], 6, "c"), "") << "a field past the record";

  // The format prints two numbers but names one argument.
  t.Num(3, 0, 0, 10, 0, "0~10\t0~1\t%.1f %.1f,v");
  t.List(4, 1, "0\tOff\n2\tOn");
  EXPECT_NE(FormatProblem(rows[2]), "");
  uint8_t record[8] = {0, 1, 0, 0, 0, 0, 0, 0};
  // The braces pass a list of one row, so the faulty format of rows[2] cannot add to the count.
  // Byte 1 holds 1, while the list offers 0 and 2.
  EXPECT_EQ(zemra_test::RecordProblems(record, {rows[3]}, TableId::Count).size(), 1u) << "code 1 is no item";
  record[1] = 2;
  // The same row with a listed code must give no problem, which shows that the check does not
  // simply reject everything.
  EXPECT_TRUE(zemra_test::RecordProblems(record, {rows[3]}, TableId::Count).empty());
}
