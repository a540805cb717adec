// An option-bank list across a reset: what a description or a converter took from a bank stays usable, and
// a bank the instrument reports again by its id is the same object with the new report's contents.
#include <gtest/gtest.h>

#include <string>

#include "model/ExBank.h"
#include "model/StringUtils.h"

using namespace Q52230;

TEST(OptionBankList, AResetKeepsWhatWasHandedOutAndABankReportedAgainComesBack) {
  CExBankList list;
  ASSERT_TRUE(list.AddExBank(20, "AB", "Alpha Bank", 3));
  CExBank* bank = list.GetExBankFromExId(20);
  ASSERT_TRUE(bank->AddSampleEntry(7, 1, false, "Seven"));
  const IStringConverter* names = bank->GetNameConverter();
  ASSERT_EQ(shorttext(names->Format(0)), "07:Seven" + std::string(19, ' '));

  list.ClearList(false);
  EXPECT_EQ(list.GetNumOfBanks(), 0);
  EXPECT_EQ(list.GetExBankFromExId(20), nullptr);
  EXPECT_EQ(names->Range(), std::make_pair(0, -1)) << "a bank out of its list holds no names";
  EXPECT_EQ(names->Format(0), std::string(2, '\0'));

  // Reported again, after another bank and with another size and names.
  ASSERT_TRUE(list.AddExBank(31, "CD", "Other Bank", 4));
  ASSERT_TRUE(list.AddExBank(20, "XY", "Renamed", 1000));
  EXPECT_FALSE(list.AddExBank(20, "ZZ", "Twice", 2));
  EXPECT_EQ(list.GetExBankFromExId(20), bank);
  EXPECT_EQ(list.GetBankIndexFromExId(20), 1) << "arrival order";
  EXPECT_STREQ(bank->GetShortName(), "XY  ");
  EXPECT_STREQ(bank->GetLongName(), "Renamed");
  EXPECT_EQ(bank->GetSampleCount(), 1000);
  EXPECT_EQ(bank->GetNameConverter(), names);
  EXPECT_EQ(bank->GetNumOfEntries(), 0u) << "the names of the earlier report are gone";
  EXPECT_TRUE(bank->AddSampleEntry(7, 0, true, "Other"));
  EXPECT_EQ(shorttext(names->Format(0)), "007:Other" + std::string(19, ' ')) << "1000 samples: three digits";
  EXPECT_EQ(bank->GetSampleNameEntry(0)->compressed, 1);
}
