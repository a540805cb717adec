/*
 * Checks converters whose items come from data supplied at run time: arrays of kits and patterns,
 * the list of expansion banks, and the global MIDI channel. Each numbers its built-in items and
 * the supplied ones in a single range, so most checks sit where one kind gives way to the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/EnumConverters.h"
#include "model/ExBank.h"
#include "model/InitChunks.h"

using namespace Q52230;
using namespace std::string_literals;

TEST(DKitConverter, PrefixesByKitKind) {
  // make_unique zeroes the array, so kits that are not filled in have empty names and show just
  // their prefix.
  auto kits = std::make_unique<CHUNK_DRUMKIT[]>(NUM_DRUMKITS);
  std::memcpy(kits[31].b, "Jazz Kit", 8);
  CStringConverterEnumDKit c;
  c.Init(kits.get(), NUM_DRUMKITS);
  EXPECT_EQ(c.Range(), std::make_pair(0, 56));
  EXPECT_EQ(c.Format(31), "031:(INT)Jazz Kit\0" "031:(INT)Jazz Kit\0"s);
  EXPECT_EQ(shorttext(c.Format(32)), "032:(USER)");
  // Kit 48 is the first GM kit; its name is read from entry 0 of the built-in table instead of the
  // array given to Init.
  EXPECT_EQ(shorttext(c.Format(48)), "048:(GM)" + extractchunkname(VINITCHUNK_DRUMKIT_Q52230[0].b));
  EXPECT_EQ(c.Format(57), std::string(2, '\0'));
  EXPECT_EQ(c.Format(-1), std::string(2, '\0'));
  EXPECT_EQ(c.Parse("031:(INT)J"), 31);
}

TEST(ArppatConverter, PresetThenUserPatterns) {
  auto patterns = std::make_unique<CHUNK_ARPPATTERN[]>(NUM_ARPPATTERNS);
  std::memcpy(patterns[0].b, "Groove", 6);
  CStringConverterEnumArppat c;
  c.Init(patterns.get(), NUM_ARPPATTERNS);
  EXPECT_EQ(c.Range(), std::make_pair(0, 1032));
  // Five preset patterns come first, so user pattern n is item n + 5. The prefix changes between
  // U0899, item 904, and U0900, item 905.
  EXPECT_EQ(shorttext(c.Format(5)), "U0000(INT):Groove");
  EXPECT_EQ(shorttext(c.Format(904)), "U0899(INT):");
  EXPECT_EQ(shorttext(c.Format(905)), "U0900(USER):");
  EXPECT_EQ(c.Parse("U0000(INT):"), 5);
  EXPECT_EQ(c.Parse("Groove"), 0) << "every item text begins with its prefix";
  EXPECT_EQ(c.Parse(""), 0);
  EXPECT_EQ(c.Parse("nothing like it"), 0);
}

TEST(CombiMIDIChConverter, GlobalChannelMarks) {
  CStringConverterEnumCombiMIDICh c;
  // 18 wraps to 2 in a cycle of sixteen. Channels count from zero, so channel 2 is the item shown
  // as "3G".
  EXPECT_EQ(CStringConverterEnumCombiMIDICh::SetGlobalChannel(18), 2);
  EXPECT_EQ(c.Format(2), "3G\0" "3G\0"s);
  EXPECT_EQ(c.Format(1), "2\0" "2\0"s);
  EXPECT_EQ(c.Format(16), "Global Channel\0Global Channel\0"s);
  c.Init("Gch");
  // Init replaces the short text of item 16 and leaves the long one.
  EXPECT_EQ(c.Format(16), "Gch\0Global Channel\0"s);
  EXPECT_EQ(c.Range(), std::make_pair(0, 16));
  // The channel is static and shared by all converters of this class, so it is put back for later
  // tests.
  CStringConverterEnumCombiMIDICh::SetGlobalChannel(0);
}

TEST(BankListConverter, BuiltInBanksThenExpansionBanks) {
  CStringConverterEnumBankList c;
  EXPECT_EQ(c.Range(), std::make_pair(0, 3));
  EXPECT_EQ(shorttext(c.Format(3)), "XL Stereo");
  CExBankList list;
  list.AddExBank(20, "A", "Bank A", 10);
  list.AddExBank(21, "B", "Bank B", 10);
  list.AddExBank(22, "CC", "Bank C", 10);
  c.Init(&list);
  EXPECT_EQ(c.Range(), std::make_pair(0, 6));
  // Position 4 shows a fixed name instead of the first bank's "A", while position 6 builds its
  // text from the third bank's short name.
  EXPECT_EQ(shorttext(c.Format(4)), "Opt.Mono");
  EXPECT_EQ(shorttext(c.Format(6)), "Opt.CC");
  EXPECT_EQ(c.Parse("xl s"), 3);
}
