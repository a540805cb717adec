/*
 * Edits drum kits by selected kit, key and layer, and checks the kit bytes, the recorded sends and
 * the notifications. A parameter id names the key and the row but not the kit, so reads and edits
 * act on whichever kit is selected, and a change reported for another kit moves the selection
 * first. Locks and ranges depend on other stored bytes: the layer's switch, its bank and its
 * sample. Tests therefore write those bytes directly and then ask for the description. Expansion
 * banks add a translation, as the image holds ids and sample numbers where the caller sees list
 * positions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ArrayLinkDouble.h"
#include "model/DrumKitSection.h"
#include "model/ExBank.h"
#include "model/data/Catalogue.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// Sub-ids of layer j of a key.
constexpr int LayerSwitch(int j) { return 13 + 20 * j; }
// Layers are 20 sub-ids apart: layer 3 has its bank at 74 and its sample at 75.
constexpr int Bank(int j) { return 14 + 20 * j; }
constexpr int Sample(int j) { return 15 + 20 * j; }
constexpr int Start(int j) { return 16 + 20 * j; }
// The key is the high byte, so key 1 with sub-id 75 is 0x14B, the "14b" seen in the log.
constexpr int Pid(int key, int sub) { return key << 8 | sub; }

// link and sink write into host.log through the reference, so host and log have to come before
// them.
struct DrumKitTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  ArrayLink link{log};
  CDrumKitSectionImpl kits;
  Sink sink{log};

  void SetUp() override {
    host.remote = &link;
    ASSERT_TRUE(kits.Init(&host, image->drumkit, nullptr, nullptr));
    sink.Watch(&kits, "kits");
  }
  // A kit has 24 bytes ahead of its keys and 196 bytes per key, so key 4 starts at 808. Within a
  // key, each layer takes 20 bytes from the start.
  uint8_t* Key(unsigned kit, int key) { return image->drumkit[kit].b + 24 + 196 * key; }
  bool ReadOnly(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(kits.GetParamDesc(pid, &d)) << std::hex << pid;
    return d.flags & PFLAG_READONLY;
  }
  void Clear() {
    log.clear();
    link.sentArray.clear();
  }
};

// 50 and 200 are cut to the last kit, 47, and the last key, 127. Selecting the same pair again
// still reinitialises the rows but sends nothing.
TEST_F(DrumKitTest, SelectLimitsAndSendsOnlyANewSelection) {
  EXPECT_EQ(kits.Select(50, 200), std::make_pair(47u, 127u));
  EXPECT_EQ(link.sentArray, (std::vector<std::string>{"kit 47 key 127 p 2 = 127"}));
  EXPECT_EQ(log, (Log{"reinit kits"}));
  Clear();
  EXPECT_EQ(kits.Select(47, 127), std::make_pair(47u, 127u));
  EXPECT_TRUE(link.sentArray.empty());
  EXPECT_EQ(log, (Log{"reinit kits"}));
  // Choosing a kit alone puts the key back to 0.
  EXPECT_EQ(kits.PutCurSel(3), 3u);
  EXPECT_EQ(kits.GetSelection(), std::make_pair(3u, 0u));
  // Every row now views kit 3.
  Key(3, 0)[162] = 99;
  EXPECT_EQ(kits.GetParamI(Pid(0, 8)), 99);
}

TEST_F(DrumKitTest, ReportedChangeForAnotherKitSwitchesToIt) {
  kits.Select(2, 9);
  Clear();
  kits.OnRcvMIDIGlobalArrayParam(Pid(4, 8), 5, 77, eChgReceived);
  // The key goes to 0, not to key 4 which the change was about.
  EXPECT_EQ(kits.GetSelection(), std::make_pair(5u, 0u));
  EXPECT_EQ(Key(5, 4)[162], 77);
  EXPECT_EQ(Key(2, 4)[162], image->drumkit[2].b[24 + 196 * 4 + 162]);
  // The switch reinitialises everything, so the parameter gets no separate "changed" entry.
  EXPECT_EQ(log, (Log{"reinit kits"}));
  EXPECT_TRUE(link.sentArray.empty());
  // The same kit again: a plain parameter change.
  kits.OnRcvMIDIGlobalArrayParam(Pid(4, 8), 5, 78, eChgReceived);
  EXPECT_EQ(log.back(), "changed kits 408");
}

// The start offset is cleared whichever side made the change. An edit from the page also sets the
// sample to 0 and sends it after the bank; a change from the instrument leaves the sample at 5 and
// sends nothing.
TEST_F(DrumKitTest, LayerBankChangeResetsStartAndSample) {
  struct Case {
    const char* name;
    eChgSource source;
    std::vector<std::string> sent;
  } cases[] = {
      {"from the page", eChgEdit, {"kit 0 key 1 p 74 = 1", "kit 0 key 1 p 75 = 0"}},
      {"from the instrument", eChgReceived, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint8_t* layer = Key(0, 1) + 20 * 3;
    // Bit 0 is the layer switch and the upper four bits the start offset, giving 0x21.
    layer[0] = 1 | 2 << 4;  // on, start offset 2
    layer[1] = 0;
    layer[2] = 5;
    layer[3] = 0;
    Clear();
    if (c.source == eChgReceived) kits.OnRcvMIDIGlobalArrayParam(Pid(1, Bank(3)), 0, 1, c.source);
    else kits.PutParamI(Pid(1, Bank(3)), 1);
    EXPECT_EQ(layer[0] >> 4 & 0xF, 0) << "start offset";
    EXPECT_EQ(layer[2], c.source == eChgReceived ? 5 : 0) << "sample";
    EXPECT_EQ(link.sentArray, c.sent);
    // Searched for anywhere in the log, since other notifications may stand around it.
    EXPECT_NE(std::find(log.begin(), log.end(), "props kits 14b"), log.end());
  }
}

TEST_F(DrumKitTest, LayerSwitchedOffLocksItsSampleRowsOnly) {
  Key(0, 0)[20 * 2] = 0;  // layer 2 off
  for (int sub : {Bank(2), Sample(2), Start(2), 29 + 40}) EXPECT_TRUE(ReadOnly(Pid(0, sub))) << sub;
  // The switch has to stay open, or a layer that is off could not be turned on again.
  for (int sub : {LayerSwitch(2), 30 + 40, 32 + 40}) EXPECT_FALSE(ReadOnly(Pid(0, sub))) << sub;
  Key(0, 0)[20 * 2] = 1;
  EXPECT_FALSE(ReadOnly(Pid(0, Bank(2))));
}

TEST_F(DrumKitTest, StartOffsetFollowsTheSample) {
  struct Case {
    int bank, sample;
    bool locked;
    int max;
  } cases[] = {
      {0, 0, false, aoDrumSampleInfo[0].secondStart},  // a ROM sample with start points
      {0, 1, true, 0},                                 // none: forced to the start
      {1, 0, false, SAMPLENAMES_DS_Q52230_STEREO[0].secondStart},
      {2, 0, true, 0},  // XL banks have no start points
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("bank " + std::to_string(c.bank) + " sample " + std::to_string(c.sample));
    uint8_t* layer = Key(0, 0);
    // A start offset of 3, so that a forced 0 is noticed.
    layer[0] = 1 | 3 << 4;
    layer[1] = uint8_t(c.bank);
    layer[2] = uint8_t(c.sample);
    PARAMDESC d;
    ASSERT_TRUE(kits.GetParamDesc(Pid(0, Start(0)), &d));
    EXPECT_EQ(bool(d.flags & PFLAG_READONLY), c.locked);
    if (c.bank < 2) {
      EXPECT_EQ(d.maxValue, c.max);
    }
    // Asking for the description is enough to clear the stored offset here: GetParamDesc changes
    // the image, and the check after the loop shows that this is not sent.
    if (c.bank == 0 && c.locked) {
      EXPECT_EQ(layer[0] >> 4, 0);
    }
  }
  EXPECT_TRUE(link.sentArray.empty());
}

// The sample range is taken from the bank stored in the layer at the time of asking.
TEST_F(DrumKitTest, SampleListFollowsTheBank) {
  struct Case {
    int bank, max;
  } cases[] = {{0, 1171}, {1, 103}, {2, 907}, {3, 369}};
  for (const Case& c : cases) {
    Key(0, 0)[1] = uint8_t(c.bank);
    PARAMDESC d;
    ASSERT_TRUE(kits.GetParamDesc(Pid(0, Sample(0)), &d));
    EXPECT_EQ(d.maxValue, c.max) << "bank " << c.bank;
  }
  // An expansion bank the instrument did not report: nothing to choose.
  Key(0, 0)[1] = 4;
  PARAMDESC d;
  ASSERT_TRUE(kits.GetParamDesc(Pid(0, Sample(0)), &d));
  // The range must not turn inside out when the bank has no list.
  EXPECT_GE(d.maxValue, d.minValue);
}

// Positions are what the caller sees: bank 0x31 is position 4, after the built-in 0 to 3, and
// sample number 20 is position 1 in its list. The range therefore ends at 1 although the stored
// numbers are 10 and 20.
TEST(DrumKitExpansion, LayersOfAnExpansionBankReadItsSampleList) {
  Image image;
  Host host;
  CExBankList banks;
  ASSERT_TRUE(banks.AddExBank(0x31, "DRM1", "Drum Expansion", 250));
  CExBank* bank = banks.GetExBankFromExId(0x31);
  bank->AddSampleEntry(10, 2, false, "Kick A");
  bank->AddSampleEntry(20, 0, true, "Snare B");
  CDrumKitSectionImpl kits;
  // kits is given the address of banks and is declared after it, so it is destroyed first.
  ASSERT_TRUE(kits.Init(&host, image->drumkit, nullptr, &banks));
  uint8_t* layer = image->drumkit[0].b + 24;
  layer[0] = 1;
  layer[1] = 0x31;  // stored as the bank's id
  struct Case {
    int sample;
    int maxStart;
    bool startLocked, optionLocked;
  } cases[] = {{10, 2, false, false}, {20, 0, true, true}, {99, 0, true, true}};
  // Sample 99 is not in the bank, and both rows are then locked as for a sample without start
  // points.
  for (const Case& c : cases) {
    SCOPED_TRACE("sample " + std::to_string(c.sample));
    layer[2] = uint8_t(c.sample);
    PARAMDESC d;
    ASSERT_TRUE(kits.GetParamDesc(Sample(0), &d));
    EXPECT_EQ(d.maxValue, 1) << "two samples in the bank";
    ASSERT_TRUE(kits.GetParamDesc(Start(0), &d));
    EXPECT_EQ(bool(d.flags & PFLAG_READONLY), c.startLocked);
    if (!c.startLocked) {
      EXPECT_EQ(d.maxValue, c.maxStart);
    }
    ASSERT_TRUE(kits.GetParamDesc(Start(0) + 1, &d));
    EXPECT_EQ(bool(d.flags & PFLAG_READONLY), c.optionLocked);
  }
  EXPECT_EQ(kits.GetParamI(Bank(0)), 4);
  layer[2] = 20;
  EXPECT_EQ(kits.GetParamI(Sample(0)), 1);
  EXPECT_EQ(shorttext(kits.GetParamS(Sample(0))).substr(0, 11), "020:Snare B");
  // A built-in bank is stored as its position, so 1 stays 1; going back to 4 must find the id
  // again.
  kits.PutParamIEx(Bank(0), 1, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(layer[1], 1);
  kits.PutParamIEx(Bank(0), 4, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(layer[1], 0x31) << "an expansion bank is stored by its id";
}

// "Off" is 6 to the caller and 12 on the link, converted in both directions.
TEST_F(DrumKitTest, EffectBusOffTravelsAsTwelve) {
  kits.PutParamI(Pid(7, 11), 6);
  EXPECT_EQ(link.sentArray, (std::vector<std::string>{"kit 0 key 7 p 11 = 12"}));
  // Leaves 6 first, so that the final read can come from the received 12 alone.
  kits.PutParamI(Pid(7, 11), 2);
  kits.OnRcvMIDIGlobalArrayParam(Pid(7, 11), 0, 12, eChgReceived);
  EXPECT_EQ(kits.GetParamI(Pid(7, 11)), 6);
}

}  // namespace
