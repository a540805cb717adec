/*
 * Runs bit-field and text accessors over small hand-made byte buffers and checks both the values
 * they return and the bytes they leave behind. Most accessors come from CAccessorPool, chosen by
 * parameter type, storage kind, bit range and text; a few are built directly so that a mode or a
 * bank list can be set on them. Numeric fields go through a table of before and after records,
 * while drum kits, expansion banks, mapped lists and texts have their own tests. Pooled accessors
 * are shared objects and hold no data, so each call takes the record and an offset into it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "model/Accessor.h"
#include "model/ExBank.h"

using namespace Q52230;
using namespace std::string_literals;

namespace {

using Bytes = std::array<uint8_t, 4>;

// The bit range is inclusive and counts from the least significant bit: bits 2 to 4 of 0xFF,
// written with 0, leave 0xE3. The cast gives null both when the pool refuses the combination and
// when the accessor it returns is not an integer one.
IAccessorI* Numeric(ATYPE atype, unsigned first, unsigned last) {
  return dynamic_cast<IAccessorI*>(CAccessorPool::Get(0, PTYPE_NUMBER, atype, first, last, ""));
}

// One call on a four-byte record. For a read, `value` is unused and `after` repeats `before`,
// which makes the row also prove that Get writes nothing.
struct FieldCase {
  const char* what;
  ATYPE atype;
  unsigned first, last;
  Bytes before;
  bool put;
  int value;   // written value (put only)
  int result;  // value read, or Put's read-back
  Bytes after;
};

// Byte 3 of every record is a sentinel that no field of these cases covers.
const FieldCase kFieldCases[] = {
    {"UBF8 keeps bits outside", ATYPE_UBF8, 2, 4, {0xFF, 0, 0, 0x5A}, true, 0, 0, {0xE3, 0, 0, 0x5A}},
    {"UBF8 reads its bits", ATYPE_UBF8, 4, 7, {0xA5, 0, 0, 0x5A}, false, 0, 0xA, {0xA5, 0, 0, 0x5A}},
    {"CMBSTS writes 2 as 3", ATYPE_CMBSTS, 0, 7, {0, 0, 0, 0x5A}, true, 2, 2, {3, 0, 0, 0x5A}},
    {"CMBSTS reads 2 as 2", ATYPE_CMBSTS, 0, 7, {2, 0, 0, 0x5A}, false, 0, 2, {2, 0, 0, 0x5A}},
    {"CMBSTS reads 4 as 3", ATYPE_CMBSTS, 0, 7, {4, 0, 0, 0x5A}, false, 0, 3, {4, 0, 0, 0x5A}},
    {"SBF8 writes -1 in 4 bits", ATYPE_SBF8, 0, 3, {0xA0, 0, 0, 0x5A}, true, -1, -1, {0xAF, 0, 0, 0x5A}},
    {"SBF8 reads 1000 as -8", ATYPE_SBF8, 0, 3, {0x08, 0, 0, 0x5A}, false, 0, -8, {0x08, 0, 0, 0x5A}},
    {"TAdjPCM 34", ATYPE_TADJPCM, 0, 7, {0, 0, 0, 0x5A}, true, 34, 34, {34, 0, 0, 0x5A}},
    {"TAdjPCM 35", ATYPE_TADJPCM, 0, 7, {0, 0, 0, 0x5A}, true, 35, 35, {48, 0, 0, 0x5A}},
    {"TAdjPCM 57", ATYPE_TADJPCM, 0, 7, {0, 0, 0, 0x5A}, true, 57, 57, {70, 0, 0, 0x5A}},
    {"TAdjPCM 58", ATYPE_TADJPCM, 0, 7, {0, 0, 0, 0x5A}, true, 58, 58, {179, 0, 0, 0x5A}},
    {"TAdjPCM 77", ATYPE_TADJPCM, 0, 7, {0, 0, 0, 0x5A}, true, 77, 77, {198, 0, 0, 0x5A}},
    {"TAdjPCM reads 128", ATYPE_TADJPCM, 0, 7, {128, 0, 0, 0x5A}, false, 0, 20, {128, 0, 0, 0x5A}},
    {"OSCMODE writes 3 as 5", ATYPE_OSCMODE, 0, 7, {0, 0, 0, 0x5A}, true, 3, 3, {5, 0, 0, 0x5A}},
    {"OSCMODE reads 4 as 3", ATYPE_OSCMODE, 0, 7, {4, 0, 0, 0x5A}, false, 0, 3, {4, 0, 0, 0x5A}},
    {"FXBUS1 writes 1 as 7", ATYPE_FXBUS1, 0, 7, {0, 0, 0, 0x5A}, true, 1, 1, {7, 0, 0, 0x5A}},
    {"FXBUS1 reads 3 as 1", ATYPE_FXBUS1, 0, 7, {3, 0, 0, 0x5A}, false, 0, 1, {3, 0, 0, 0x5A}},
    {"FXBUS2 writes 6 as 12", ATYPE_FXBUS2, 0, 7, {0, 0, 0, 0x5A}, true, 6, 6, {12, 0, 0, 0x5A}},
    {"FXBUS2 reads 9 as 6", ATYPE_FXBUS2, 0, 7, {9, 0, 0, 0x5A}, false, 0, 6, {9, 0, 0, 0x5A}},
    {"FXBUS3 writes 7 as 13", ATYPE_FXBUS3, 0, 7, {0, 0, 0, 0x5A}, true, 7, 7, {13, 0, 0, 0x5A}},
    {"FXBUS3 reads 8 as 7", ATYPE_FXBUS3, 0, 7, {8, 0, 0, 0x5A}, false, 0, 7, {8, 0, 0, 0x5A}},
    {"FOOTSW writes 15 as 17", ATYPE_FOOTSW, 0, 7, {0, 0, 0, 0x5A}, true, 15, 15, {17, 0, 0, 0x5A}},
    {"FOOTSW writes 16 as 20", ATYPE_FOOTSW, 0, 7, {0, 0, 0, 0x5A}, true, 16, 16, {20, 0, 0, 0x5A}},
    {"FOOTSW writes 33 as 37", ATYPE_FOOTSW, 0, 7, {0, 0, 0, 0x5A}, true, 33, 33, {37, 0, 0, 0x5A}},
    {"FOOTSW writes 34 as 50", ATYPE_FOOTSW, 0, 7, {0, 0, 0, 0x5A}, true, 34, 34, {50, 0, 0, 0x5A}},
    {"FOOTSW reads 16 as 0", ATYPE_FOOTSW, 0, 7, {16, 0, 0, 0x5A}, false, 0, 0, {16, 0, 0, 0x5A}},
    {"FOOTSW reads 45 as 0", ATYPE_FOOTSW, 0, 7, {45, 0, 0, 0x5A}, false, 0, 0, {45, 0, 0, 0x5A}},
    {"FOOTPEDAL reads 28 as 0", ATYPE_FOOTPEDAL, 0, 7, {28, 0, 0, 0x5A}, false, 0, 0, {28, 0, 0, 0x5A}},
    {"FOOTPEDAL writes 30 plain", ATYPE_FOOTPEDAL, 0, 7, {0, 0, 0, 0x5A}, true, 30, 0, {30, 0, 0, 0x5A}},
    {"CLKSRC writes 3 as 4", ATYPE_CLKSRC, 0, 7, {0, 0, 0, 0x5A}, true, 3, 3, {4, 0, 0, 0x5A}},
    {"UBF16B bits 4-11", ATYPE_UBF16B, 4, 11, {0x12, 0x34, 0, 0x5A}, false, 0, 0x23, {0x12, 0x34, 0, 0x5A}},
    {"UBF16L bits 4-11", ATYPE_UBF16L, 4, 11, {0x12, 0x34, 0, 0x5A}, false, 0, 0x41, {0x12, 0x34, 0, 0x5A}},
    {"UBF16L keeps neighbours", ATYPE_UBF16L, 4, 11, {0xFF, 0xFF, 0xFF, 0x5A}, true, 0, 0, {0x0F, 0xF0, 0xFF, 0x5A}},
    {"UBF16L low byte first", ATYPE_UBF16L, 0, 15, {0, 0, 0xEE, 0x5A}, true, 0x1234, 0x1234, {0x34, 0x12, 0xEE, 0x5A}},
    {"SBF16B -2", ATYPE_SBF16B, 0, 15, {0, 0, 0, 0x5A}, true, -2, -2, {0xFF, 0xFE, 0, 0x5A}},
    {"SBF16L -300", ATYPE_SBF16L, 0, 15, {0, 0, 0, 0x5A}, true, -300, -300, {0xD4, 0xFE, 0, 0x5A}},
    {"UBF24 high byte first", ATYPE_UBF24, 0, 23, {0x12, 0x34, 0x56, 0x5A}, false, 0, 0x123456, {0x12, 0x34, 0x56, 0x5A}},
    {"UBF24L low byte first", ATYPE_UBF24L, 0, 23, {0x12, 0x34, 0x56, 0x5A}, false, 0, 0x563412, {0x12, 0x34, 0x56, 0x5A}},
    {"SBF24L reads -1", ATYPE_SBF24L, 0, 23, {0xFF, 0xFF, 0xFF, 0x5A}, false, 0, -1, {0xFF, 0xFF, 0xFF, 0x5A}},
    {"SBF24L writes -2", ATYPE_SBF24L, 0, 23, {0, 0, 0, 0x5A}, true, -2, -2, {0xFE, 0xFF, 0xFF, 0x5A}},
    {"UBF24L 12000 tempo", ATYPE_UBF24L, 0, 15, {0, 0, 0x77, 0x5A}, true, 12000, 12000, {0xE0, 0x2E, 0x77, 0x5A}},
    {"BNKPGM 261", ATYPE_BNKPGM, 0, 15, {0, 0, 0, 0x5A}, true, 261, 261, {0x05, 0x02, 0, 0x5A}},
    {"BNKPGM reads 7 bits", ATYPE_BNKPGM, 0, 15, {0x85, 0x02, 0, 0x5A}, false, 0, 261, {0x85, 0x02, 0, 0x5A}},
    {"U8ExBank without list", ATYPE_EXBANK, 0, 7, {20, 0, 0, 0x5A}, false, 0, 20, {20, 0, 0, 0x5A}},
    {"SampleNum without list", ATYPE_SAMPLENUM, 0, 15, {0x34, 0x12, 0, 0x5A}, false, 0, 0x1234, {0x34, 0x12, 0, 0x5A}},
    {"S16 sample number negative", ATYPE_SAMPLENUM_TADJ, 0, 15, {0, 0, 0, 0x5A}, true, -1, -1, {0xFF, 0xFF, 0, 0x5A}},
    {"SI16 bank negative", ATYPE_EXBANK_TADJ, 0, 15, {0xFE, 0xFF, 0, 0x5A}, false, 0, -2, {0xFE, 0xFF, 0, 0x5A}},
};

}  // namespace

// Several kinds store a code that differs from the value, with jumps between ranges: TAdjPCM
// stores 34 as 34, 35 as 48 (13 more) and 58 as 179 (121 more). The rows therefore sit on both
// sides of such a jump, and a change to a translation needs its boundary rows changed too.
TEST(Accessors, EveryKindOnCraftedRecords) {
  for (const FieldCase& c : kFieldCases) {
    IAccessorI* a = Numeric(c.atype, c.first, c.last);
    ASSERT_NE(a, nullptr) << c.what;
    // The case's four bytes go to record[2] through record[5], with 0xCC guards at both ends to
    // reveal a write that strays to either of them.
    uint8_t record[8] = {0xCC, 0, 0, 0, 0, 0, 0, 0xCC};
    std::memcpy(record + 2, c.before.data(), 4);
    // Put's result is not simply the argument handed back: the FOOTPEDAL row stores 30 unchanged
    // yet expects 0.
    int result = c.put ? a->Put(record + 2, 0, c.value) : a->Get(record + 2, 0);
    EXPECT_EQ(result, c.result) << c.what;
    // All four bytes are compared, so neighbouring bits and the sentinel must survive a write as
    // well.
    EXPECT_EQ(0, std::memcmp(record + 2, c.after.data(), 4)) << c.what;
    EXPECT_EQ(record[0], 0xCC) << c.what;
    EXPECT_EQ(record[7], 0xCC) << c.what;
  }
}

TEST(Accessors, OffsetAndNullData) {
  IAccessorI* a = Numeric(ATYPE_UBF16L, 0, 15);
  uint8_t record[6] = {0};
  // The offset is in bytes from the record pointer, so the low byte lands in record[3] and the
  // high byte in record[4].
  EXPECT_EQ(a->Put(record, 3, 0xBEEF), 0xBEEF);
  EXPECT_EQ(record[3], 0xEF);
  EXPECT_EQ(record[4], 0xBE);
  // A null record is a permitted input: both directions answer 0, and Put does not echo the 5.
  EXPECT_EQ(a->Get(nullptr, 0), 0);
  EXPECT_EQ(a->Put(nullptr, 0, 5), 0);
}

// With the mode on, the distance between stored and shown number is not constant: stored 100 shows
// as 36 (64 less), while stored 200 shows as 104 (96 less). On writing, 48 is stored as 144 but 47
// stays 47, so the shift begins between those two.
TEST(Accessors, DrumKitNumbers) {
  CAcccessorU16ExBankSampleNumWithDKIT a(0, 0, 15);
  uint8_t r[2] = {100, 0};
  EXPECT_EQ(a.Get(r, 0), 100) << "mode off passes through";
  a.SetDKITSelectMode(true);
  EXPECT_EQ(a.Get(r, 0), 36);
  EXPECT_EQ(a.Put(r, 0, 48), 48);
  EXPECT_EQ(r[0], 144);
  EXPECT_EQ(a.Put(r, 0, 47), 47);
  EXPECT_EQ(r[0], 47);
  r[0] = 200;
  EXPECT_EQ(a.Get(r, 0), 104);
}

// The instrument's bytes hold identifiers, the callers work with list positions. Here identifier
// 20 is position 4, and inside that bank the stored samples 7 and 9 are positions 0 and 1.
TEST(Accessors, ExpansionBankTranslation) {
  CExBankList banks;
  banks.AddExBank(20, const_cast<char*>("EXA"), const_cast<char*>("Expansion A"), 3);
  // The bank has to be in the list before its samples, since the entries are added through a
  // lookup by identifier.
  banks.GetExBankFromExId(20)->AddSampleEntry(7, 0, false, "Seven");
  banks.GetExBankFromExId(20)->AddSampleEntry(9, 1, true, "Nine");

  CAccessorU8ExBank bank(0, 0, 7);
  bank.InitBankList(&banks);
  uint8_t r[2] = {20, 0};
  EXPECT_EQ(bank.Get(r, 0), 4);
  // An identifier that the list doesn't know reads as 0, whereas a low number such as 2 below
  // passes through untranslated.
  r[0] = 21;
  EXPECT_EQ(bank.Get(r, 0), 0);
  r[0] = 2;
  EXPECT_EQ(bank.Get(r, 0), 2);
  EXPECT_EQ(bank.Put(r, 0, 4), 20) << "returns the stored identifier";
  // Position 5 has no bank behind it, so 0 is stored instead of a leftover 20.
  EXPECT_EQ(bank.Put(r, 0, 5), 0);
  EXPECT_EQ(r[0], 0);

  CAcccessorU16ExBankSampleNum sample(0, 0, 15);
  sample.InitBankList(&banks);
  // The sample accessor is told the bank's position, 4, not its identifier, 20. It must be set
  // before a read, as the same stored number means different things in different banks.
  sample.SetBankIndex(4);
  r[0] = 9;
  EXPECT_EQ(sample.Get(r, 0), 1);
  r[0] = 8;
  EXPECT_EQ(sample.Get(r, 0), 8) << "not in the list: raw";
  // Position 0 is stored as sample 7, and Put returns that stored number. The 7 stays in the
  // record for the next two reads, where it would show as 0 if it were still translated.
  EXPECT_EQ(sample.Put(r, 0, 0), 7);
  sample.SetBankIndex(2);
  EXPECT_EQ(sample.Get(r, 0), 7) << "built-in bank: raw";
  sample.SetBankIndex(5);
  EXPECT_EQ(sample.Get(r, 0), 7) << "no bank at that position: raw";

  auto* mapped = dynamic_cast<CAccessorU8ExBank*>(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_EXBANK2, 0, 7, "A\nB\nC\nD\nE"));
  ASSERT_NE(mapped, nullptr) << "kinds 13 and 14 share the bank class";
}

// Each line of such a list is a stored value, a tab and a text. Get returns the position of the
// line whose value matches, so stored 2 is position 1; Put goes the other way, so position 2
// stores 4.
TEST(Accessors, MappedListItems) {
  auto* a = dynamic_cast<IAccessorI*>(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_UBF8, 0, 7, "0\ta\n2\tb\n4\tc"));
  ASSERT_NE(a, nullptr);
  uint8_t r[1] = {2};
  EXPECT_EQ(a->Get(r, 0), 1);
  r[0] = 3;
  // A stored value that matches no line falls back to position 0.
  EXPECT_EQ(a->Get(r, 0), 0);
  EXPECT_EQ(a->Put(r, 0, 2), 2);
  EXPECT_EQ(r[0], 4);
  // A position past the end stores 0 and overwrites the 4 from before.
  EXPECT_EQ(a->Put(r, 0, 7), 0);
  EXPECT_EQ(r[0], 0);
  EXPECT_EQ(a->GetRaw(r, 0), 0);

  // Two lines share the value 1; the first of them, position 1, wins.
  auto* dup = dynamic_cast<IAccessorI*>(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_UBF8, 0, 7, "0\ta\n1\tb\n1\tc"));
  r[0] = 1;
  EXPECT_EQ(dup->Get(r, 0), 1);
}

TEST(Accessors, PoolSharingAndRefusals) {
  IAccessor* a = CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_UBF8, 0, 6, "");
  // A number's format text is no part of what identifies an accessor, so differing formats share
  // one object, while a different last bit gives another.
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_UBF8, 0, 6, "%.0f,v"), a);
  EXPECT_NE(CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_UBF8, 0, 7, ""), a);
  // Plain and mapped lists need separate objects because they translate the same byte differently.
  EXPECT_NE(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_UBF8, 0, 6, "a\nb"), CAccessorPool::Get(0, PTYPE_LIST, ATYPE_UBF8, 0, 6, "1\ta\n2\tb"));
  // The pool answers null for these pairings of parameter type and storage kind, so callers must
  // check before use.
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_UBF24, 0, 23, "a\nb"), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_LIST, ATYPE_BNKPGM, 0, 15, "a\nb"), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_TEXT, ATYPE_UBF8, 0, 7, ""), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_STR16, 0, 7, ""), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_NUMBER, static_cast<ATYPE>(31), 0, 7, ""), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_FRAME, ATYPE_UBF8, 0, 7, ""), nullptr);
  EXPECT_EQ(CAccessorPool::Get(0, PTYPE_TEXT, ATYPE_STR24, 0, 0, ""), CAccessorPool::Get(1, PTYPE_TEXT, ATYPE_STR24, 0, 0, ""));
  // Kinds 5/8 and 5/24 would pack to one word where ptype and atype overlap; they stay apart.
  auto* bus = dynamic_cast<IAccessorI*>(CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_FXBUS2, 0, 7, ""));
  auto* wide = dynamic_cast<IAccessorI*>(CAccessorPool::Get(0, PTYPE_NUMBER, ATYPE_UBF16L, 0, 7, ""));
  ASSERT_NE(bus, wide);
  uint8_t r[2] = {9, 0};
  // The same byte 9 tells the two apart: the bus kind translates it to 6, the plain field returns
  // 9.
  EXPECT_EQ(bus->Get(r, 0), 6);
  EXPECT_EQ(wide->Get(r, 0), 9);
}

TEST(TextAccessors, FixedAndVariableTexts) {
  auto* s16 = dynamic_cast<IAccessorS*>(CAccessorPool::Get(0, PTYPE_TEXT, ATYPE_STR16, 0, 0, ""));
  uint8_t f[300];
  std::memset(f, 0, sizeof f);
  // The control byte 0x01 ends the text: it and the C after it read as spaces.
  f[0] = 'A', f[1] = 'B', f[2] = 0x01, f[3] = 'C';
  std::string ab = "AB" + std::string(14, ' ');
  // The returned string holds the padded text twice, each copy followed by a zero byte, so its
  // length is 34.
  EXPECT_EQ(s16->Get(f, 0), ab + '\0' + ab + '\0');
  s16->Put(f, 0, "abcdefghijklmnopqrst");
  // Twenty characters are cut to sixteen; the seventeenth byte compared is still the zero from the
  // memset.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 17), "abcdefghijklmnop\0"s);
  // For this fixed-width kind an empty text blanks the field, unlike the two variable kinds below,
  // which keep their old content.
  s16->Put(f, 0, "");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f), 16), std::string(16, ' '));

  auto* v256 = dynamic_cast<IAccessorS*>(CAccessorPool::Get(0, PTYPE_TEXT, ATYPE_STRV256, 0, 0, ""));
  std::memset(f, 0, sizeof f);
  EXPECT_EQ(v256->Put(f, 0, "/tmp/file.ZMRall"), "/tmp/file.ZMRall\0/tmp/file.ZMRall\0"s);
  // The rest of the field is padded with spaces, yet Get returns the path without them.
  EXPECT_EQ(f[20], ' ');
  EXPECT_EQ(v256->Get(f, 0), "/tmp/file.ZMRall\0/tmp/file.ZMRall\0"s);
  v256->Put(f, 0, "");
  EXPECT_EQ(f[0], '/') << "an empty text leaves the field";

  auto* vz32 = dynamic_cast<IAccessorS*>(CAccessorPool::Get(0, PTYPE_TEXT, ATYPE_STRVZ32, 0, 0, ""));
  // Clearing again matters for the last check: the previous field left spaces in the buffer, and
  // f[32] has to start at 0.
  std::memset(f, 0, sizeof f);
  EXPECT_EQ(vz32->Get(f, 0), "");
  // Put returns the text with its trailing space, but Get drops it, so the two results differ
  // here.
  EXPECT_EQ(vz32->Put(f, 0, "USB-MIDI "), "USB-MIDI ");
  EXPECT_EQ(vz32->Get(f, 0), "USB-MIDI");
  vz32->Put(f, 0, "");
  EXPECT_EQ(f[0], 'U');
  std::string full(40, 'x');
  EXPECT_EQ(vz32->Put(f, 0, full.c_str()), std::string(32, 'x'));
  EXPECT_EQ(f[32], 0) << "nothing written past the field";
}
