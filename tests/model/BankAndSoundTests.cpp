/*
 * Checks the bookkeeping of expansion banks, the mapping that hides disabled items, and sounds
 * that are views into one block of records. Positions, ids and sample numbers are separate
 * numberings, and much of the file pins down how one is turned into another and what an unknown
 * one yields. The sound tests look at the block itself to prove that raw copies stay within one
 * record.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/ExBank.h"
#include "model/Sound.h"
#include "model/SparseMapping.h"

using namespace Q52230;
using namespace std::string_literals;

TEST(ExBankList, IdsPositionsAndDuplicates) {
  CExBankList list;
  EXPECT_TRUE(list.AddExBank(20, "AB", "Alpha Bank", 250));
  EXPECT_FALSE(list.AddExBank(20, "XY", "Other", 3));
  EXPECT_TRUE(list.AddExBank(31, "SIXCHR", "Beta", 12));
  EXPECT_EQ(list.GetNumOfBanks(), 2);
  // Short names are exactly four characters, padded with spaces or cut. A position past the end
  // gives dashes, not null.
  EXPECT_STREQ(list.GetBankShortNameFromIndex(0), "AB  ");
  EXPECT_STREQ(list.GetBankShortNameFromIndex(1), "SIXC");
  EXPECT_STREQ(list.GetBankShortNameFromIndex(2), "---");
  EXPECT_EQ(list.GetBankIndexFromExId(31), 1);
  EXPECT_EQ(list.GetBankIndexFromExId(5), -1);
  for (int bad : {-1, 2}) {
    EXPECT_EQ(list.GetExIdFromBankIndex(bad), 0);
    EXPECT_EQ(list.GetExBankFromBankIndex(bad), nullptr);
  }

  CExBank* bank = list.GetExBankFromExId(20);
  EXPECT_TRUE(bank->AddSampleEntry(3, 0, false, "abc"));
  EXPECT_FALSE(bank->AddSampleEntry(3, 0, false, "other"));
  EXPECT_TRUE(bank->AddSampleEntry(140, 1, true, "a name of thirty characters!!"));
  // Sample names fill 24 columns: "abc" gains 21 spaces, and the longer name below loses its tail.
  EXPECT_STREQ(bank->GetSampleNameEntry(0)->name, ("abc" + std::string(21, ' ')).c_str());
  EXPECT_STREQ(bank->GetSampleNameEntry(1)->name, "a name of thirty charact");
  EXPECT_EQ(bank->GetSampleNameEntry(2), nullptr);
  EXPECT_EQ(bank->GetSampleIndexFromSampleNumber(140), 1);
  EXPECT_EQ(bank->GetSampleNameEntryFromSampleNumber(4), nullptr);

  const IStringConverter* names = bank->GetNameConverter();
  // Format takes the entry's position, 1, and not the sample number 140. The bank's declared size
  // sets the digits, not the number of entries.
  EXPECT_EQ(shorttext(names->Format(1)), "140:a name of thirty charact") << "250 samples: three digits";
  EXPECT_EQ(names->Range(), std::make_pair(0, 1));
  EXPECT_EQ(names->Format(2), std::string(2, '\0'));

  list.ClearList(true);
  EXPECT_EQ(list.GetNumOfBanks(), 0);
}

TEST(SparseMapping, ConversionsAndWrappers) {
  SparseMapping m;
  EXPECT_EQ(m.OuterCount(), 0u);
  EXPECT_EQ(m.vo2vi(0), 0);
  EXPECT_EQ(m.vi2vo(0), 0);
  m.Resize(4, true);
  // With inner item 0 disabled, outer 0, 1, 2 stand for inner 1, 2, 3. The calls with -1 and 4 are
  // out of range and change nothing.
  m.EnableItem(0, false);
  m.EnableItem(-1, false);
  m.EnableItem(4, false);
  EXPECT_EQ(m.OuterCount(), 3u);
  EXPECT_EQ(m.vo2vi(0), 1);
  EXPECT_EQ(m.vo2vi(2), 3);
  EXPECT_EQ(m.vo2vi(3), 0);
  EXPECT_EQ(m.vi2vo(1), 0);
  EXPECT_EQ(m.vi2vo(3), 2);
  // A disabled or unknown inner item also answers 0, the same as the valid answer for inner 1, so
  // 0 alone does not prove a match.
  EXPECT_EQ(m.vi2vo(0), 0);
  EXPECT_EQ(m.vi2vo(4), 0);

  CAccessorUBF8 field(0, 0, 7);
  CStringConverterEnum items(0, 0, 0, "Zero\nOne\nTwo\nThree");
  CAccessorSparseWrap a;
  a.inner = &field;
  a.mapping = &m;
  CStringConverterSparseWrap c;
  c.inner = &items;
  c.mapping = &m;
  // Inner 2 reads as outer 1. Put turns outer 1 back into 2 before storing, while GetRaw skips the
  // mapping.
  uint8_t r[1] = {2};
  EXPECT_EQ(a.Get(r, 0), 1);
  EXPECT_EQ(a.Put(r, 0, 1), 1) << "Put answers in outer values";
  EXPECT_EQ(r[0], 2);
  EXPECT_EQ(a.GetRaw(r, 0), 2);
  EXPECT_EQ(c.Range(), std::make_pair(0, 2));
  EXPECT_EQ(shorttext(c.Format(0)), "One");
  EXPECT_EQ(c.Parse("Three"), 2);

  SparseMapping empty;
  c.mapping = &empty;
  // The last outer position is the count less one, so an empty mapping gives -1.
  EXPECT_EQ(c.Range().second, -1);
}

TEST(Sounds, NamesAndRawCopies) {
  std::vector<uint8_t> block(128 * 1884, 0);
  std::memcpy(block.data(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26);
  std::memcpy(block.data() + 1884, "Pad\0More", 8);
  // A name ends at a zero, at byte 0x80 here, or after 24 characters, whichever comes first.
  std::memcpy(block.data() + 2 * 1884, "Br\x80ss", 5);
  CBankImpl bank;
  bank.Init("A", 128, block.data(), static_cast<unsigned>(block.size()));
  EXPECT_EQ(bank.GetName(), "A");
  ASSERT_EQ(bank.GetCount(), 128u);
  EXPECT_EQ(bank.GetAt(0)->GetName(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  EXPECT_EQ(bank.GetAt(1)->GetName(), "Pad");
  EXPECT_EQ(bank.GetAt(2)->GetName(), "Br");
  EXPECT_EQ(bank.GetAt(3)->GetName(), "");
  EXPECT_EQ(bank.GetAt(128), nullptr);
  EXPECT_EQ(bank.GetAt(127)->RawSize(), 1884u);

  uint8_t out[16];
  // 1884 - 1880 leaves four bytes of the sixteen asked for.
  EXPECT_EQ(bank.GetAt(1)->RawGet(out, 1880, 16), 4u);
  EXPECT_EQ(bank.GetAt(1)->RawGet(out, 1884, 16), 0u);
  const uint8_t in[2] = {'Z', 'Z'};
  // Only offset 1883 is left in the record; a second 'Z' would overwrite the 'B' that starts sound
  // 2.
  EXPECT_EQ(bank.GetAt(1)->RawPut(in, 1883, 2), 1u);
  EXPECT_EQ(block[2 * 1884 - 1], 'Z');
  EXPECT_EQ(block[2 * 1884], 'B') << "nothing written past the record";

  CBankImpl uneven;
  uneven.Init(nullptr, 3, block.data(), 10);
  EXPECT_EQ(uneven.GetName(), "");
  // Ten bytes over three sounds give three bytes each, and the odd byte belongs to none.
  EXPECT_EQ(uneven.GetAt(2)->RawSize(), 3u);
  CBankImpl none;
  none.AddSounds(0, block.data(), 10);
  EXPECT_EQ(none.GetCount(), 0u);
}
