/*
 * Checks the converters that turn a list index into a display text and a typed text back into an
 * index. The sample lists are tested first against the real catalogue for counts and prefixes,
 * then against a tiny hand-made catalogue in which the zone walk behind IsCompressSample can be
 * followed by hand. The last test covers names that come from a function registered for the whole
 * process, which it sets at the start and clears at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include "model/EnumConverters.h"
#include "model/SampleConverters.h"
#include "model/data/Catalogue.h"

using namespace Q52230;

namespace {

// Count, prefix of the last item, and whether Parse finds an item by its typed prefix.
template <typename C>
void ExpectList(const C& c, unsigned count, const std::string& lastPrefix) {
  EXPECT_EQ(c.count(), count);
  EXPECT_EQ(c.Range(), std::make_pair(0, int(count) - 1));
  EXPECT_EQ(shorttext(c.Format(int(count) - 1)).substr(0, lastPrefix.size()), lastPrefix);
  // An index outside 0 to count - 1 gives two NUL bytes, an empty short text and an empty long
  // one. Parse has no such mark: unknown text gives 0, the same as the first item.
  EXPECT_EQ(c.Format(int(count)), std::string(2, '\0'));
  EXPECT_EQ(c.Format(-1), std::string(2, '\0'));
  EXPECT_EQ(c.Parse(lastPrefix.c_str()), int(count) - 1);
  EXPECT_EQ(c.Parse("no such item"), 0);
}

template <typename C>
C Made(bool drums) {
  C c;
  c.Init(drums);
  return c;
}

TEST(SampleConverters, CountsPrefixesAndParse) {
  // The flag passed to Init picks the drum sample list when true and the multisample list when
  // false. The prefix is the zero-based index in four digits, so 3 items end at 0002.
  ExpectList(Made<CStringConverterEnumMSDSROMStereo>(false), 3, "0002:");
  ExpectList(Made<CStringConverterEnumMSDSROMStereo>(true), 104, "0103:");
  ExpectList(Made<CStringConverterEnumMSDSXLStereo>(false), 9, "0008:");
  ExpectList(Made<CStringConverterEnumMSDSXLStereo>(true), 370, "0369:");
  ExpectList(Made<CStringConverterEnumMSDSROMMono>(false), 541, "0540:");
  ExpectList(Made<CStringConverterEnumMSDSROMMono>(true), 1172, "1171:");
  ExpectList(Made<CStringConverterEnumMSDSXLMono>(false), 42, "0041:");
  ExpectList(Made<CStringConverterEnumMSDSXLMono>(true), 908, "0907:");
  // The item's name follows its prefix directly.
  EXPECT_EQ(shorttext(Made<CStringConverterEnumMSDSROMMono>(false).Format(3)),
            "0003:" + extractchunkname(aoMultiSampleInfo[3].name));
}

TEST(SampleConverters, StereoQueriesOutsideTheListLockTheOptions) {
  auto c = Made<CStringConverterEnumMSDSROMStereo>(true);
  EXPECT_EQ(c.Use2ndStart(0), SAMPLENAMES_DS_Q52230_STEREO[0].secondStart);
  EXPECT_EQ(c.IsCompressSample(1), SAMPLENAMES_DS_Q52230_STEREO[1].compressed);
  // Index 104 is one past the list. The stereo list then reports no second start but a compressed
  // sample, whereas the mono lists below answer false for compression.
  EXPECT_EQ(c.Use2ndStart(104), 0);
  EXPECT_EQ(c.IsCompressSample(104), 1);
}

// A catalogue small enough to show the walk over zones and samples.
struct TinyCatalogue {
  SampleInfo samples[3] = {};
  SampleRelativeInfo zones[6] = {};
  MultiSampleInfo ms[5] = {};
  DrumSampleInfo ds[3] = {};
  TinyCatalogue() {
    samples[1].flags = 1;  // the only compressed sample
    const int16_t zoneSamples[6] = {0, 1, 0, -1, 1, 7};
    for (int z = 0; z < 6; ++z) zones[z].sample = zoneSamples[z];
    // Compressed second zone; walk ends at a zone without sample; a sample past the table;
    // zones past the table; no zones.
    const uint16_t first[5] = {0, 2, 5, 5, 0};
    const uint8_t counts[5] = {2, 3, 1, 4, 0};
    for (int m = 0; m < 5; ++m) ms[m].firstZone = first[m], ms[m].zoneCount = counts[m];
    ms[0].secondStart = 3;
    const int16_t drumSamples[3] = {1, -1, 40};
    for (int d = 0; d < 3; ++d) ds[d].sample = drumSamples[d];
  }
};

class TinyMono : public CStringConverterEnumMSDSMonoBase {
 public:
  // The table sizes passed along with the pointers are what bounds the walk over zones and
  // samples.
  TinyMono(const TinyCatalogue& c, bool drums) { Select({c.ms, 5, c.ds, 3, c.zones, 6, c.samples, 3}, drums); }
};

TEST(SampleConverters, MonoCompressionWalksTheZonesWithinTheTables) {
  TinyCatalogue catalogue;
  TinyMono multisamples(catalogue, false), drums(catalogue, true);
  // Multisample 0 finds compressed sample 1 in its second zone. Multisample 1 covers zones 2 to 4,
  // but zone 3 has sample -1 and ends the walk before zone 4, which uses sample 1. Multisamples 2
  // and 3 start at zone 5, whose sample 7 is past the three samples, and 3 would also run past the
  // six zones. Multisample 4 has none.
  const bool expected[5] = {true, false, false, false, false};
  for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(multisamples.IsCompressSample(i), expected[i]) << "multisample " << i;
  EXPECT_FALSE(multisamples.IsCompressSample(5));
  EXPECT_EQ(multisamples.Use2ndStart(0), 3);
  EXPECT_EQ(multisamples.Use2ndStart(5), 0);
  // Drum samples name their sample directly, without zones: sample 1 is compressed, -1 is no
  // sample, and 40 is past the table.
  const bool drumExpected[3] = {true, false, false};
  for (unsigned i = 0; i < 3; ++i) EXPECT_EQ(drums.IsCompressSample(i), drumExpected[i]) << "drum sample " << i;
}

TEST(PresetDrumPatternConverter, Names) {
  CStringConverterEnumPresetDrumPattern c;
  c.Init();
  EXPECT_EQ(c.count(), 606u);
  EXPECT_EQ(shorttext(c.Format(0)), "P000:" + extractchunkname(PRESETPATTERNNAMES[0]));
  EXPECT_EQ(c.Parse("P605"), 605);
  EXPECT_EQ(c.Format(606), std::string(2, '\0'));
}

std::string NameOf(int index) { return index < 0 ? "Init" : "Set" + std::to_string(index); }

TEST(HiLevelConverters, HalvesOfTheStore) {
  SetHiLevelPresetNameSource(NameOf);
  CStringConverterEnumHiLevelParam all;
  EXPECT_EQ(all.count(), 128u);
  EXPECT_EQ(shorttext(all.Format(5)), "(S)05:Set5");
  // The list has 128 numbers for a half of 64 sets, so 69 shows set 69 - 64 = 5. After Init(false)
  // the upper half is used, and number 5 shows set 5 + 64 = 69.
  EXPECT_EQ(shorttext(all.Format(69)), "(S)69:Set5");
  all.Init(false);
  EXPECT_EQ(shorttext(all.Format(5)), "(D)05:Set69");
  EXPECT_EQ(all.Parse("(D)69"), 69);

  CStringConverterEnumHiLevelParam2 withInit;
  withInit.Init(false);
  // Init comes before the 64 sets of the half, which shifts entries by one: entry 64 is number 63
  // and shows set 64 + 63 = 127.
  EXPECT_EQ(withInit.count(), 65u);
  EXPECT_EQ(shorttext(withInit.Format(0)), "Init");
  EXPECT_EQ(shorttext(withInit.Format(1)), "(D)00:Set64");
  EXPECT_EQ(shorttext(withInit.Format(64)), "(D)63:Set127");
  EXPECT_EQ(withInit.Format(65), std::string(2, '\0'));

  SetHiLevelPresetNameSource(nullptr);
  // The converter was set up while a source was registered, yet the name is now empty: names are
  // fetched when formatting, and without a source only the prefix remains.
  EXPECT_EQ(shorttext(withInit.Format(1)), "(D)00:");
}

}  // namespace
