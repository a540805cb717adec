#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SectionDoubles.h"
#include "compat/Clock.h"
#include "model/ExBank.h"
#include "model/InitChunks.h"
#include "model/ProgEditSection.h"
#include "model/ProgToneAdjustSection.h"
#include "model/Tables.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

using U = CToneAdjustUtil;

// Ids of slot i of the program's tone adjust.
int AssignId(int slot) { return 0x0100 + U::GetAssignSId(slot); }
int SwitchId(int slot) { return AssignId(slot) + 1; }
int ValueId(int slot) { return 0x0100 + U::GetValueSIdFromAssignSId(U::GetAssignSId(slot)); }

// Sent changes with the scaled time they left at.
class TimedLink : public LoggingLink {
 public:
  using LoggingLink::LoggingLink;
  std::vector<uint64_t> at;
  int32_t SendParamChange(unsigned char mode, int id, int value) override {
    at.push_back(compat::NowMicros());
    return LoggingLink::SendParamChange(mode, id, value);
  }
};

struct ToneAdjustTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  TimedLink link{log};
  CProgEditSectionImpl edit;
  CProgToneAdjustSectionImpl tone;
  Sink sink{log};

  void SetUp() override {
    host.remote = &link;
    ASSERT_TRUE(edit.Init(&host, nullptr, nullptr, nullptr, image.get(), nullptr));
    // Every slot off to start from.
    std::fill(image->progEdit.b + 864, image->progEdit.b + 928, 0);
    tone.Init(&host, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b, &edit);
    sink.Watch(&tone, "tone");
    sink.Watch(&edit.OSC(), "osc");
  }

  // Puts without notification or sending, as a loaded program would hold them.
  void Assign(int slot, int assign) { tone.PutParamIEx(AssignId(slot), assign, 0, eChgEdit); }
  void Switch(int slot, int on) { tone.PutParamIEx(SwitchId(slot), on, 0, eChgEdit); }
  void Value(int slot, int value) { tone.PutParamIEx(ValueId(slot), value, 0, eChgEdit); }
  void SetOscMode(int m) { edit.PutParamIEx(0x0000, m, 0, eChgEdit); }
  PARAMDESC Desc(int pid) {
    PARAMDESC d;
    EXPECT_TRUE(tone.GetParamDesc(pid, &d));
    return d;
  }
  std::string Text(int pid) { return shorttext(tone.GetParamS(pid)); }
  void Clear() {
    log.clear();
    link.sent.clear();
    link.at.clear();
  }
};

// A host whose synth model holds option bank 0x20 of three multisamples numbered 100, 200 and 300 (Alpha, Beta,
// Gamma), away from their list positions 0 to 2.
struct OptionBankHost : Host {
  CExBankManager banks;
  CExBankManager* GetExBankManager() override { return &banks; }
  CExBankList* List() { return banks.GetMSBankList(); }
  OptionBankHost() {
    List()->AddExBank(0x20, "EXB1", "Expansion One", 3);
    CExBank* bank = List()->GetExBankFromExId(0x20);
    bank->AddSampleEntry(100, 0, false, "Alpha");
    bank->AddSampleEntry(200, 0, false, "Beta");
    bank->AddSampleEntry(300, 0, false, "Gamma");
  }
};

TEST(ToneAdjustUtilTest, AssignRules) {
  struct Case {
    int assign, type, widget, target;
    bool twoState;
  } cases[] = {
      {0, 0, 0, -1, false},       {19, 0, 0, -1, false},     {1, 2, 2, -1, false},       {25, 1, 1, -1, false},
      {31, 1, 1, 0x0009, true},   {34, 1, 1, 0x000B, false}, {35, 2, 2, -1, false},      {36, 1, 1, 0x0001, true},
      {40, 1, 3, -1, false},      {41, 1, 1, -1, false},     {42, 3, 3, -1, false},      {43, 3, 3, -1, false},
      {45, 1, 2, 0x0C01, false},  {48, 1, 1, 0x0400, false}, {58, 2, 2, -1, false},      {63, 3, 3, -1, false},
      {65, 1, 2, 0x1C01, false},  {77, 1, 2, 0x1618, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("assign " + std::to_string(c.assign));
    EXPECT_EQ(U::GetAssignType(c.assign), c.type);
    EXPECT_EQ(U::GetValueWidgetType(0, c.assign), c.widget);
    EXPECT_EQ(U::GetAbsoluteAssignTargetSysExPId(c.assign), c.target);
    EXPECT_EQ(U::IsTwoStateAssign(c.assign), c.twoState);
    if (c.target != -1) {
      EXPECT_EQ(U::GetAbsoluteAssignFromProgEditSysExPId(c.target), c.assign);
    }
  }
  EXPECT_EQ(U::GetAbsoluteAssignFromProgEditSysExPId(0x0C02), 0);
  EXPECT_STREQ(U::GetAssignTypeStr(3), "Meta");
  EXPECT_STREQ(U::GetAssignTypeStr(7), "------");
}

TEST(ToneAdjustUtilTest, SlotsAndAssignIds) {
  for (int slot = 0; slot < 16; ++slot) {
    const int s = U::GetAssignSId(slot);
    EXPECT_EQ(U::GetAssignIndexFromSubId(s), slot);
    EXPECT_EQ(U::GetValueSIdFromAssignSId(s), slot < 8 ? s + 2 : s + 1);
    EXPECT_EQ(U::GetControlYPos(slot), 64 + 18 * (slot % 8));
  }
  struct Case {
    eMode mode;
    int pid;
    bool assign;
  } cases[] = {
      {eModeProgPlay, 0x0103, true},  {eModeProgPlay, 0x0104, false}, {eModeProgPlay, 0x0226, false},
      {eModeCombiPlay, 0x1C18, true}, {eModeCombiPlay, 0x2B26, true}, {eModeCombiPlay, 0x2C00, false},
      {eModeMulti, 0x2B00, true},     {eModeMulti, 0x3A26, true},     {eModeMulti, 0x3B00, false},
      {eModeGlobal, 0x0103, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(U::IsToneAdjustAssignParameter(c.mode, c.pid), c.assign) << std::hex << c.pid << " mode " << c.mode;
}

TEST(ToneAdjustUtilTest, SwitchValueBufferIsNeverTorn) {
  // Two writers store values whose bytes differ; a reader sees only whole values.
  constexpr int16_t kA = 0x1234, kB = -0x0F0F;
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  auto writer = [&](int16_t v) {
    for (int i = 0; i < 20000; ++i) U::sm_asProgSwitchValueBuffer.Set(3, v);
  };
  std::thread reader([&] {
    while (!stop) {
      const int16_t v = U::sm_asProgSwitchValueBuffer.Get(3);
      if (v != kA && v != kB && v != 0) ++torn;
    }
  });
  U::sm_asProgSwitchValueBuffer.Set(3, 0);
  std::thread a(writer, kA), b(writer, kB);
  a.join();
  b.join();
  stop = true;
  reader.join();
  EXPECT_EQ(torn, 0);
  U::sm_asProgSwitchValueBuffer.Set(16, 7);  // outside: ignored
  EXPECT_EQ(U::sm_asProgSwitchValueBuffer.Get(16), 0);
}

TEST_F(ToneAdjustTest, DescriptorsFollowTheSlotAssign) {
  Assign(0, 1);  // Filter Cutoff, relative
  Assign(1, 0);  // Off
  Assign(2, 31);  // Unison: the switch carries it
  Assign(8, 32);  // Number of Voices
  EXPECT_EQ(Desc(ValueId(0)).minValue, -99);
  EXPECT_EQ(Desc(ValueId(0)).maxValue, 99);
  EXPECT_STREQ(Desc(ValueId(0)).caption, "Filter Cutoff");
  EXPECT_STREQ(Desc(AssignId(0)).caption, "ToneAdjAsgnKnob0");
  EXPECT_TRUE(Desc(SwitchId(1)).flags & PFLAG_READONLY);
  EXPECT_TRUE(Desc(ValueId(1)).flags & PFLAG_READONLY);
  EXPECT_FALSE(Desc(SwitchId(2)).flags & PFLAG_READONLY);
  EXPECT_TRUE(Desc(ValueId(2)).flags & PFLAG_READONLY);
  EXPECT_EQ(Desc(ValueId(8)).minValue, 2);
  EXPECT_EQ(Desc(ValueId(8)).maxValue, 6);
  // The template keeps the slot's own place in the record.
  EXPECT_EQ(Desc(ValueId(8)).offset, 866u);
  EXPECT_EQ(Desc(ValueId(0)).offset, 898u);
}

TEST_F(ToneAdjustTest, ResetOfMaxOnASwitchSlot) {
  struct Case {
    bool resetValue, meta;
    int value, switchOn;
  } cases[] = {{true, true, 540, 1}, {false, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meta ? "with meta flag" : "without");
    Assign(4, 43);  // [OSC1] MS/DKit Max #, ROM mono bank
    Value(4, 0);
    U::sm_asProgSwitchValueBuffer.Set(4, -5);
    tone.ResetToneAdjsutValue(AssignId(4), 43, 0, c.resetValue, c.meta);
    EXPECT_EQ(U::sm_asProgSwitchValueBuffer.Get(4), 540);
    EXPECT_EQ(image->progEdit.b[896 + 16 + 1] & 1, c.switchOn);
    EXPECT_EQ(tone.GetParamI_AvoidToCallISectionsPrepareParamDesc(ValueId(4)), c.value);
  }
}

TEST_F(ToneAdjustTest, SelectBoundedByMinAndMax) {
  Assign(0, 40);  // Select
  Assign(8, 42);  // Min # 10
  Value(8, 10);
  Assign(9, 43);  // Max # 20
  Value(9, 20);
  Switch(0, 1);
  PARAMDESC d = Desc(ValueId(0));
  EXPECT_EQ(d.minValue, 9);
  EXPECT_EQ(d.maxValue, 20);

  // Min # - 1 means "as the program": stored as -1 and shown as PROG.
  tone.PutParamIEx(ValueId(0), 9, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(static_cast<int16_t>(image->progEdit.b[898] | image->progEdit.b[899] << 8), -1);
  EXPECT_EQ(Text(ValueId(0)), "PROG");

  // A stored value above Max # reads as Max #.
  image->progEdit.b[898] = 30;
  image->progEdit.b[899] = 0;
  EXPECT_EQ(tone.GetParamI(ValueId(0)), 20);
  EXPECT_EQ(Text(ValueId(0)).substr(0, 5), "0020 ");

  // Min # above Max #: Select drops to 0.
  image->progEdit.b[866] = 25;
  EXPECT_EQ(Desc(ValueId(0)).minValue, 0);
}

TEST_F(ToneAdjustTest, ASlotBoundsOnlyWhileItsSwitchIsOnAndOnlyWithinItsRange) {
  Assign(0, 40);  // Select on a switch slot
  Switch(0, 1);
  Assign(1, 42);  // Min # 10 on a switch slot, switched off
  Value(1, 10);
  EXPECT_EQ(Desc(ValueId(0)).minValue, -1) << "a slot switched off bounds nothing";
  Switch(1, 1);
  EXPECT_EQ(Desc(ValueId(0)).minValue, 9);

  // A Min # outside 0..Max # (from a file or the instrument) reads as 0, not as the maximum.
  Assign(8, 43);  // Max # 20
  Value(8, 20);
  Assign(9, 42);
  for (int stored : {30, -2}) {
    image->progEdit.b[870] = uint8_t(stored & 0xFF);
    image->progEdit.b[871] = uint8_t((stored >> 8) & 0xFF);
    EXPECT_EQ(tone.GetParamI(ValueId(9)), 0) << "stored " << stored;
  }
}

TEST_F(ToneAdjustTest, AReassignedSlotStartsFromItsNewAssignsResetValue) {
  // Assigns whose list starts at "PROG" reset to -1, whatever the slot held.
  for (int assign : {25, 29, 37}) {
    SCOPED_TRACE("assign " + std::to_string(assign));
    Assign(10, 22);
    Value(10, 5);
    tone.PutParamIEx(AssignId(10), assign, PUTFLAG_NOTIFY, eChgEdit);
    EXPECT_EQ(tone.GetParamI_AvoidToCallISectionsPrepareParamDesc(ValueId(10)), -1);
  }
  // A two-state slot takes the program's own state in switch and value at each reassign.
  edit.OSC().PutParamIEx(0x0009, 1, PUTFLAG_OVERRIDE, eChgEdit);  // unison on
  edit.OSC().PutParamIEx(0x0001, 0, PUTFLAG_OVERRIDE, eChgEdit);  // hold off
  ASSERT_EQ(edit.GetParamI(0x0009), 1);
  tone.PutParamIEx(AssignId(2), 31, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(tone.GetParamI(SwitchId(2)), 1);
  EXPECT_EQ(tone.GetParamI_AvoidToCallISectionsPrepareParamDesc(ValueId(2)), 1);
  tone.PutParamIEx(AssignId(2), 36, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(tone.GetParamI(SwitchId(2)), 0);
  EXPECT_EQ(tone.GetParamI_AvoidToCallISectionsPrepareParamDesc(ValueId(2)), 0);
}

TEST_F(ToneAdjustTest, DrumModesSelectKits) {
  SetOscMode(2);
  Assign(8, 40);
  EXPECT_EQ(Desc(ValueId(8)).maxValue, 56);
  Value(8, 48);
  EXPECT_EQ(Text(ValueId(8)), "048 DrumKit048");

  // With the synth model's kit names.
  struct KitHost : Host {
    CStringConverterEnumDKit kits;
    CStringConverterEnumDKit* GetDrumKitName() override { return &kits; }
  } kitHost;
  kitHost.kits.Init(image->drumkit, NUM_DRUMKITS);
  CProgToneAdjustSectionImpl named;
  named.Init(&kitHost, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b, &edit);
  EXPECT_EQ(shorttext(named.GetParamS(ValueId(8))).substr(0, 17), "048 (GM)STANDARD ");
}

TEST_F(ToneAdjustTest, ExpansionBankSamplesReadAsListPositions) {
  OptionBankHost bankHost;
  bankHost.remote = &link;
  CProgToneAdjustSectionImpl expansion;
  expansion.Init(&bankHost, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b,
                 &edit);
  Assign(0, 41);  // MS Bank: the expansion bank by its id
  Switch(0, 1);
  image->progEdit.b[898] = 0x20;
  Assign(1, 40);  // Select
  Switch(1, 1);
  image->progEdit.b[902] = 200 & 0xFF;
  image->progEdit.b[903] = 200 >> 8;

  PARAMDESC d;
  ASSERT_TRUE(expansion.GetParamDesc(ValueId(1), &d));
  EXPECT_EQ(d.maxValue, 2) << "the bank's last position";
  EXPECT_EQ(expansion.GetParamI(ValueId(1)), 1);
  EXPECT_EQ(shorttext(expansion.GetParamS(ValueId(1))).substr(0, 8), "200 Beta");
  EXPECT_EQ(expansion.GetParamI(ValueId(0)), 4) << "the bank reads as its index";
  expansion.PutParamIEx(ValueId(1), 2, PUTFLAG_DEFAULT, eChgEdit);
  EXPECT_EQ(image->progEdit.b[902] | image->progEdit.b[903] << 8, 300);
  EXPECT_EQ(link.sent.back(), (fake::SentChange{eModeProgPlay, 0x0105, 300}));
}

// Min #, Max # and Select bound one another as positions in the oscillator bank's list, which in an option bank
// are not the sample numbers the slots keep (100, 200, 300 at positions 0, 1, 2).
TEST_F(ToneAdjustTest, MultisampleBoundsAreListPositionsInEveryBank) {
  using Range = std::pair<int, int>;  // minimum, maximum
  struct Case {
    const char* what;
    int programBank, min, max;  // the program's OSC1 bank; Min # and Max # as the slots keep them
    Range select, minRange, maxRange;
  } cases[] = {
      {"option bank, Min # = Max # = its last sample", 0x20, 300, 300, {1, 2}, {0, 2}, {2, 2}},
      {"option bank, Min # its second sample", 0x20, 200, 300, {0, 2}, {0, 2}, {1, 2}},
      {"ROM mono", 0, 10, 20, {9, 20}, {0, 20}, {10, 540}},
  };
  OptionBankHost bankHost;
  bankHost.remote = &link;
  CProgToneAdjustSectionImpl banked;
  banked.Init(&bankHost, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b, &edit);
  auto range = [&](int pid) {
    PARAMDESC d;
    EXPECT_TRUE(banked.GetParamDesc(pid, &d));
    return Range{d.minValue, d.maxValue};
  };
  auto raw = [&](int slot) {
    uint8_t* at = image->progEdit.b + 896 + 4 * slot + 2;
    return int16_t(at[0] | at[1] << 8);
  };
  auto setRaw = [&](int slot, int v) {
    uint8_t* at = image->progEdit.b + 896 + 4 * slot + 2;
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    image->progEdit.b[836 + 168 + 1] = uint8_t(c.programBank);
    for (auto [slot, assign] : {std::pair{0, 42}, {1, 43}, {2, 40}}) {
      Assign(slot, assign);
      Switch(slot, 1);
    }
    setRaw(0, c.min);
    setRaw(1, c.max);
    setRaw(2, c.max);
    EXPECT_EQ(range(ValueId(2)), c.select) << "Select";
    EXPECT_EQ(range(ValueId(0)), c.minRange) << "Min #";
    EXPECT_EQ(range(ValueId(1)), c.maxRange) << "Max #";
    // Below the bounds: Select at its lowest is "as the program", Max # stays at Min #.
    banked.PutParamIEx(ValueId(2), c.select.first, PUTFLAG_DEFAULT, eChgEdit);
    EXPECT_EQ(raw(2), -1);
    banked.PutParamIEx(ValueId(1), 0, PUTFLAG_DEFAULT, eChgEdit);
    EXPECT_EQ(raw(1), c.min);
  }
}

// Max # starts from the highest multisample of its oscillator's bank: an option bank's last one when the
// instrument holds it, kept as that multisample's number as every Max # value is, 999 when it does not hold the
// bank (the bank row itself reads an unknown bank as ROM mono). A bank whose names have not arrived is bounded by
// the count it announced. A switch slot and a knob slot start alike.
TEST_F(ToneAdjustTest, MaxResetsToTheHighestMultisampleOfTheBankHeld) {
  struct Case {
    const char* what;
    int programBank;  // OSC1's first trigger: 0 to 3 built in, else an option bank's id
    int slotBank;     // an MS Bank slot's value, -1 for none
    int expected;
  } cases[] = {
      {"an option bank held", 0x20, -1, 300},
      {"an option bank not held", 0x22, -1, 999},
      {"an option bank held but empty", 0x21, -1, 999},
      {"an option bank whose names have not arrived", 0x23, -1, 249},
      {"an MS Bank slot naming an option bank not held", 0, 0x04, 999},
      {"an MS Bank slot naming an option bank held", 0, 0x20, 300},
      {"a built-in bank", 2, -1, 41},
  };
  OptionBankHost bankHost;
  ASSERT_TRUE(bankHost.List()->AddExBank(0x21, "EXB2", "Expansion Two", 0));
  ASSERT_TRUE(bankHost.List()->AddExBank(0x23, "EXB3", "Expansion Three", 250));
  CProgToneAdjustSectionImpl banked;
  banked.Init(&bankHost, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b, &edit);
  for (const Case& c : cases) {
    for (int slot : {2, 8}) {
      SCOPED_TRACE(std::string(c.what) + (slot < 8 ? ", switch slot" : ", knob slot"));
      image->progEdit.b[836 + 168 + 1] = uint8_t(c.programBank);
      Assign(0, c.slotBank < 0 ? 0 : 41);
      Switch(0, 1);
      image->progEdit.b[898] = uint8_t(c.slotBank);
      image->progEdit.b[899] = 0;
      Assign(2, 0);
      Assign(8, 0);
      banked.PutParamIEx(AssignId(slot), 43, PUTFLAG_NOTIFY, eChgEdit);
      const uint8_t* value = image->progEdit.b + (slot < 8 ? 896 + 4 * slot : 864 + 4 * (slot - 8)) + 2;
      EXPECT_EQ(int16_t(value[0] | value[1] << 8), c.expected);
    }
  }
}

TEST_F(ToneAdjustTest, NamesOfOutOfRangeNumbersReadNoTable) {
  CStringConverterContForToneAdjustMSDKNum names(0);
  struct Case {
    int bank, value;
    const char* text;
  } cases[] = {
      {0, 541, "0541 "}, {1, 3, "003 "}, {2, 42, "0042 "}, {3, 9, "009 "}, {0, -1, "PROG"}, {9, 12, "0012 Multisample0012"},
  };
  for (const Case& c : cases) {
    names.Setup(0, 16383, false, c.bank);
    EXPECT_EQ(shorttext(names.Format(c.value)), c.text) << "bank " << c.bank;
  }
  names.Setup(5, 20, true, 0);
  EXPECT_EQ(shorttext(names.Format(5)), "PROG");
  EXPECT_EQ(names.Parse("PROG"), 5);
  EXPECT_EQ(names.Parse("0012 whatever"), 12);
}

TEST_F(ToneAdjustTest, ReceivedSwitchIsStoredWhileReadOnly) {
  Assign(3, 0);
  ASSERT_TRUE(Desc(SwitchId(3)).flags & PFLAG_READONLY);
  tone.OnRcvMIDIParam(SwitchId(3), 1, eChgReceived);
  EXPECT_EQ(image->progEdit.b[896 + 12 + 1] & 1, 1);
  tone.OnRcvMIDIParam(ValueId(3), 7, eChgReceived);  // the value row stays refused
  EXPECT_EQ(image->progEdit.b[896 + 12 + 2], 0);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ToneAdjustTest, AssigningMaxWritesTheHighestIndexAndInitTurnsItsSwitchOn) {
  tone.PutParamIEx(AssignId(5), 43, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(tone.GetParamI_AvoidToCallISectionsPrepareParamDesc(ValueId(5)), 540);
  EXPECT_EQ(tone.GetParamI(SwitchId(5)), 0);
  tone.InitToneAdjust();
  EXPECT_EQ(tone.GetParamI(SwitchId(5)), 1);
  EXPECT_TRUE(link.sent.empty());
}

TEST_F(ToneAdjustTest, LeavingMSBankRefreshesTheGroupAndResetsTheSlot) {
  Assign(0, 41);
  Switch(0, 1);
  Value(0, 1);
  Assign(1, 43);
  Assign(2, 42);
  Assign(8, 40);
  Clear();
  tone.PutParamIEx(AssignId(0), 1, PUTFLAG_DEFAULT, eChgEdit);
  EXPECT_EQ(log, (Log{"changed tone 100", "props tone 101", "props tone 102", "props tone 105", "props tone 108",
                      "props tone 119"}));
  EXPECT_EQ(tone.GetParamI(SwitchId(0)), 0);
  EXPECT_EQ(tone.GetParamI(ValueId(0)), 0);
  // Only the assign itself went out.
  EXPECT_EQ(link.sent, (std::vector<fake::SentChange>{{eModeProgPlay, 0x0100, 1}}));
}

TEST_F(ToneAdjustTest, AbsoluteAssignsMirrorIntoTheProgram) {
  // Drive: the switch going off brings back the buffered value.
  Assign(0, 45);
  Value(0, 80);
  U::sm_asProgSwitchValueBuffer.Set(0, 33);
  Clear();
  tone.PutParamIEx(SwitchId(0), 1, PUTFLAG_DEFAULT, eChgEdit);
  EXPECT_EQ(edit.GetParamI(0x0C01), 80);
  tone.PutParamIEx(SwitchId(0), 0, PUTFLAG_DEFAULT, eChgEdit);
  EXPECT_EQ(edit.GetParamI(0x0C01), 33);
  EXPECT_NE(std::find(log.begin(), log.end(), "changed osc c01"), log.end());
  // Only the two switches were sent, nothing of the program.
  EXPECT_EQ(link.sent, (std::vector<fake::SentChange>{{eModeProgPlay, 0x0101, 1}, {eModeProgPlay, 0x0101, 0}}));

  // Unison: the switch is the value.
  Assign(1, 31);
  tone.PutParamIEx(SwitchId(1), 1, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(edit.GetParamI(0x0009), 1);
  tone.PutParamIEx(SwitchId(1), 0, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(edit.GetParamI(0x0009), 0);
}

// An absolute slot replaces its parameter, so it ranges as the parameter does: a wider slot would be cut back
// when mirrored into the program, and the program's change mirrored back would overwrite the slot the
// instrument keeps.
TEST_F(ToneAdjustTest, AnAbsoluteSlotRangesAsTheParameterItReplaces) {
  for (int assign = 1; assign < U::kAssignCount; ++assign) {
    const int target = U::GetAbsoluteAssignTargetSysExPId(assign);
    if (target < 0) continue;
    Assign(8, assign);
    SCOPED_TRACE(shorttext(tone.GetParamS(AssignId(8))));
    const PARAMDESC slot = Desc(ValueId(8));
    ISection* owner = nullptr;
    ASSERT_TRUE(edit.FindSectionByPID(target, &owner));
    PARAMDESC replaced;
    ASSERT_TRUE(owner->GetParamDesc(target, &replaced));
    EXPECT_EQ(slot.minValue, U::SlotValueFromTarget(assign, replaced.minValue));
    EXPECT_EQ(slot.maxValue, U::SlotValueFromTarget(assign, replaced.maxValue));
  }
  // Beyond the other intensities' reach: the slot, the program and the instrument keep the same value.
  Assign(8, 56);  // [OSC1] Pitch LFO1 AMS
  Clear();
  tone.PutParamIEx(ValueId(8), 110, PUTFLAG_DEFAULT, eChgEdit);
  EXPECT_EQ(tone.GetParamI(ValueId(8)), 110);
  EXPECT_EQ(edit.GetParamI(0x0616), 110);
  EXPECT_EQ(link.sent, (std::vector<fake::SentChange>{{eModeProgPlay, ValueId(8), 110}}));
}

TEST_F(ToneAdjustTest, ResendPutsBoundsLastAndApart) {
  Assign(0, 1);  // Filter Cutoff on a switch slot: its value goes, not its switch
  Switch(0, 1);
  Value(0, -7);
  Assign(1, 40);
  Switch(1, 1);
  Value(1, 12);
  Assign(8, 42);
  Value(8, 10);
  Assign(9, 43);
  Value(9, 20);
  Assign(10, 22);  // LFO1 Speed
  Value(10, 5);
  Clear();
  tone.SendToneAdjustValues();
  ASSERT_EQ(link.sent.size(), 16u);
  EXPECT_EQ(link.sent[0], (fake::SentChange{eModeProgPlay, 0x0102, -7}));
  EXPECT_EQ(link.sent[7], (fake::SentChange{eModeProgPlay, 0x011D, 5}));
  const std::vector<fake::SentChange> last(link.sent.end() - 3, link.sent.end());
  EXPECT_EQ(last, (std::vector<fake::SentChange>{{eModeProgPlay, 0x011B, 20}, {eModeProgPlay, 0x0119, 10},
                                                 {eModeProgPlay, 0x0105, 12}}));
  for (size_t i = 13; i < 16; ++i) EXPECT_GE(link.at[i] - link.at[i - 1], 200000u) << "send " << i;
}

}  // namespace
