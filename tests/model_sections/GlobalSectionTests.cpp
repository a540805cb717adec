/*
 * Drives a real global section, wired to a real RTC section, a pattern section and three plain
 * sound sections that all work over one image. Edits go in through the global section's put calls.
 * Their effects are checked in the image's bytes, in the changes recorded by the host's logging
 * link, and in one log shared by the sinks and doubles, whose line order is part of the
 * expectation. The host's mode fields decide which sound an id acts on, so a test sets them before
 * the call.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SectionDoubles.h"
#include "model/GlobalSection.h"
#include "model/RTCSection.h"
#include "model/InitChunks.h"
#include "model/Tables.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// Ids with the top bit set do not fit a positive int. The cast keeps their bits and makes them
// negative, which is the form the section's methods take.
constexpr int Gid(uint32_t id) { return static_cast<int>(id); }

// Member order matters: log refers into host, and arpPat and sink take log, so host has to be
// constructed before them.
struct GlobalSectionTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  CRTCSectionImpl rtc;
  ArpPat arpPat{log};
  PlainSection progPlay, combiPlay, multi;
  CGlobalSectionImpl global;
  Sink sink{log};

  void SetUp() override {
    progPlay.Init(&host, TABLEDESC_PROGPLAY, eModeProgPlay, 0, image->progEdit.b, SIZE_PROG, INITCHUNK_PROG.b);
    combiPlay.Init(&host, TABLEDESC_COMBIPLAY, eModeCombiPlay, 0, image->combiEdit.b, SIZE_COMBI, INITCHUNK_COMBI.b);
    multi.Init(&host, TABLEDESC_MULTI, eModeMulti, 0, image->seqEdit.b, SIZE_SEQTIMBRE, INITCHUNK_SEQTIMBRE.b);
    arpPat.Init(&host);
    arpPat.global = &global;
    // The RTC section gets the address of global before global is initialised, and global.Init
    // then takes the RTC section, so each ends up knowing the other.
    rtc.Init(&host, nullptr, nullptr, nullptr, nullptr, nullptr, &global);
    ASSERT_TRUE(global.Init(&host, &rtc, &arpPat, &progPlay, nullptr, &combiPlay, nullptr, &multi, image.get()));
    // Two tests compare the log without clearing it first, so setup must leave it empty.
    sink.Watch(&global, "global");
    sink.Watch(&rtc, "rtc");
  }

  std::vector<uint8_t> GlobalRecord() { return {image->global.b, image->global.b + SIZE_GLOBAL}; }

  // A value of the row other than the one it holds.
  int OtherValue(int pid) {
    // Takes the maximum, or the minimum when the row already holds the maximum: a 0 to 1 row
    // holding 1 yields 0. A write of the result is therefore visible as long as the two limits
    // differ.
    PARAMDESC d;
    EXPECT_TRUE(global.GetParamDesc(pid, &d)) << Hex(pid);
    return global.GetParamI(pid) == d.maxValue ? d.minValue : d.maxValue;
  }
};

TEST_F(GlobalSectionTest, LockedParametersRefuseEditsButTakeOverrides) {
  const uint32_t locked[] = {0x80000104, 0x80000105, 0x80000106, 0x80000107, 0x80000108, 0x80000109, 0x80000204,
                             0x80000400, 0x80000405, 0x80000406, 0x8000040A, 0x8000040B, 0x80000412};
  for (uint32_t id : locked) {
    const int pid = Gid(id);
    const int value = OtherValue(pid);
    const auto before = GlobalRecord();
    // A refused edit returns 0, which can also be a legal value, so the comparison of the whole
    // record is what proves that nothing was written.
    EXPECT_EQ(global.PutParamI(pid, value), 0) << Hex(pid);
    EXPECT_EQ(GlobalRecord(), before) << Hex(pid) << " was written";
    EXPECT_EQ(global.PutParamIEx(pid, value, PUTFLAG_OVERRIDE | PUTFLAG_NOTIFY, eChgEdit), value) << Hex(pid);
    EXPECT_EQ(global.GetParamI(pid), value) << Hex(pid);
  }
  // These ids sit directly beside locked ones, 0x80000103 before 0x80000104 for instance, so the
  // lock has to go by single id and not by range.
  for (uint32_t id : {0x80000103u, 0x80000407u, 0x80000413u}) {
    const int value = OtherValue(Gid(id));
    EXPECT_EQ(global.PutParamI(Gid(id), value), value) << Hex(Gid(id)) << " is not locked";
  }
  EXPECT_TRUE(host.loggingLink.sent.empty()) << "global ids are negative and never sent as changes";
}

TEST_F(GlobalSectionTest, LocalTempoLockIsReadOnlyOnlyInTheStandaloneHost) {
  const int pid = Gid(0x80000402);
  PARAMDESC d;
  // The section is not initialised again between the rounds, so the flag has to follow the host's
  // setting at the time of the call.
  for (bool standAlone : {false, true}) {
    host.standAlone = standAlone;
    ASSERT_TRUE(global.GetParamDesc(pid, &d));
    EXPECT_EQ((d.flags & PFLAG_READONLY) != 0, standAlone);
    const int value = OtherValue(pid);
    EXPECT_EQ(global.PutParamI(pid, value) == value, !standAlone) << "standalone " << standAlone;
  }
}

TEST_F(GlobalSectionTest, OnlyTheFourControllerRowsAreHidden) {
  PARAMDESC d;
  // The range reaches two ids past the hidden four on either side, and ids without a row are
  // skipped.
  for (uint32_t id = 0x8100017E; id <= 0x81000185; ++id) {
    if (!global.GetParamDesc(Gid(id), &d)) continue;
    EXPECT_EQ((d.flags & PFLAG_HIDDEN) != 0, id >= 0x81000180 && id <= 0x81000183) << Hex(Gid(id));
  }
}

// One global id and the row it must resolve to. The low byte may carry over, as when 0x7302
// becomes 0x0A02 for the combination with choice 1, or may not, as when 0x7311 becomes 0x0604 for
// the program.
struct ArpCase {
  eMode mode;
  uint8_t choice;
  int globalId;
  const char* section;
  int mappedId;
};

TEST_F(GlobalSectionTest, ArpeggiatorIdsActOnTheCurrentSoundsRow) {
  const std::map<std::string, PlainSection*> sections = {
      {"prog", &progPlay}, {"combi", &combiPlay}, {"multi", &multi}};
  const ArpCase cases[] = {
      {eModeCombiPlay, 1, 0x7302, "combi", 0x0A02}, {eModeMulti, 0, 0x7302, "multi", 0x0802},
      {eModeProgEdit, 1, 0x7311, "prog", 0x0604},   {eModeProgPlay, 0, 0x7313, "prog", 0x0600},
      {eModeCombiEdit, 1, 0x7306, "combi", 0x0A06}, {eModeCombiEdit, 0, 0x730F, "combi", 0x0804},
      {eModeMulti, 1, 0x7314, "multi", 0x0701},     {eModeCombiPlay, 0, 0x7301, "combi", 0x0901},
  };
  for (const ArpCase& c : cases) {
    SCOPED_TRACE(Hex(c.globalId) + " in mode " + std::to_string(c.mode) + " choice " + std::to_string(c.choice));
    host.virtualMode = c.mode;
    arpPat.choice = c.choice;
    PlainSection* target = sections.at(c.section);
    PARAMDESC d, own;
    ASSERT_TRUE(global.GetParamDesc(c.globalId, &d));
    ASSERT_TRUE(target->GetParamDesc(c.mappedId, &own));
    // The descriptor keeps the id that was asked for, while its storage and accessor are those of
    // the sound's own row.
    EXPECT_EQ(d.pid, c.globalId);
    EXPECT_EQ(d.data, own.data);
    EXPECT_EQ(d.offset, own.offset);
    EXPECT_EQ(d.accessor, own.accessor);

    const int value = target->GetParamI(c.mappedId) == own.maxValue ? own.minValue : own.maxValue;
    EXPECT_EQ(global.PutParamI(c.globalId, value), value);
    EXPECT_EQ(target->GetParamI(c.mappedId), value) << "the sound's own row did not change";
    ASSERT_FALSE(host.loggingLink.sent.empty());
    // The change goes out under Global mode and the global id, not the sound's mode and row. Its
    // value is the raw stored one, read back after the write.
    const fake::SentChange expected{eModeGlobal, c.globalId,
                                    static_cast<IAccessorI*>(own.accessor)->GetRaw(own.data, own.offset)};
    EXPECT_EQ(host.loggingLink.sent.back(), expected);
  }
}

TEST_F(GlobalSectionTest, ArpeggiatorIdsWithoutAMappingAreNotFound) {
  const struct {
    eMode mode;
    int pid;
  } cases[] = {{eModeProgPlay, 0x7303}, {eModeMulti, 0x7305}, {eModeGlobal, 0x7300}, {eModeGlobal, 0x7307}};
  // Id 0x7300 does resolve in program play mode, so here it is the mode that leaves it without a
  // row.
  PARAMDESC d;
  for (const auto& c : cases) {
    host.virtualMode = c.mode;
    const auto before = std::vector<uint8_t>(image->combiEdit.b, image->combiEdit.b + SIZE_COMBI);
    EXPECT_FALSE(global.GetParamDesc(c.pid, &d)) << Hex(c.pid);
    EXPECT_EQ(global.GetParamI(c.pid), 0) << Hex(c.pid);
    EXPECT_EQ(global.PutParamI(c.pid, 1), 0) << Hex(c.pid);
    EXPECT_EQ(std::vector<uint8_t>(image->combiEdit.b, image->combiEdit.b + SIZE_COMBI), before);
  }
  EXPECT_TRUE(host.loggingLink.sent.empty());
  // The message is evaluated only on failure, so front() is never called on an empty log.
  EXPECT_TRUE(log.empty()) << log.front();
}

TEST_F(GlobalSectionTest, PatternIdListsThePatternsAndMovesTheSelection) {
  host.virtualMode = eModeProgPlay;
  PARAMDESC d;
  ASSERT_TRUE(global.GetParamDesc(0x7300, &d));
  EXPECT_EQ(d.ptype, PTYPE_LIST);
  EXPECT_EQ(d.minValue, 0);
  EXPECT_EQ(d.maxValue, 1032);

  // The sixth entry is the first pattern of the image, after the built-in ones.
  std::memcpy(image->arppattern[0].b, "Walking Bass            ", 24);
  // Entries count from 0, so 5 is the sixth. The selection lands in the program's own row 0x0700,
  // and the change notice comes before the pattern selection.
  EXPECT_EQ(global.PutParamI(0x7300, 5), 5);
  EXPECT_EQ(progPlay.GetParamI(0x0700), 5);
  EXPECT_NE(global.GetParamS(0x7300).find("Walking Bass"), std::string::npos) << global.GetParamS(0x7300);
  const Log expected = {"changed global 7300", "pattern selection 5"};
  EXPECT_EQ(log, expected);
}

struct CascadeCase {
  int pid;
  int value;
  eMode soundMode;
  uint32_t byte;
  uint8_t mask, bits;  // what the value leaves in the byte
  Log log;
};

TEST_F(GlobalSectionTest, ClockSourceAndBankMapReachTheSynthModel) {
  // Clock source 3 is stored as 4, while 1 and 2 are stored as they are. The sound mode picks the
  // row to refresh: 0x800 for the combination, 0x3b01 for multi, none in Global mode.
  const CascadeCase cases[] = {
      {Gid(0x80000403), 3, eModeCombiPlay, 17336, 0x0E, 4 << 1,
       {"changed global 80000403", "clock 3", "props global 800"}},
      {Gid(0x80000403), 1, eModeMulti, 17336, 0x0E, 1 << 1, {"changed global 80000403", "clock 1", "props global 3b01"}},
      {Gid(0x80000403), 2, eModeGlobal, 17336, 0x0E, 2 << 1, {"changed global 80000403", "clock 2"}},
      {Gid(0x80000200), 1, eModeProgPlay, 17336, 0x10, 0x10, {"changed global 80000200", "bank map 1"}},
      {Gid(0x80000200), 0, eModeProgPlay, 17336, 0x10, 0x00, {"changed global 80000200", "bank map 0"}},
  };
  for (const CascadeCase& c : cases) {
    SCOPED_TRACE(Hex(c.pid) + " = " + std::to_string(c.value));
    host.soundMode = c.soundMode;
    log.clear();
    const uint8_t before = image->global.b[c.byte];
    EXPECT_EQ(global.PutParamI(c.pid, c.value), c.value);
    // Bits outside the mask must survive: with mask 0x0E and bits 0x08, a byte of 0x12 becomes
    // 0x18.
    EXPECT_EQ(image->global.b[c.byte], (before & ~c.mask) | c.bits);
    EXPECT_EQ(log, c.log);
  }
}

TEST_F(GlobalSectionTest, GlobalDumpHandsOverItsSettingsInOrder) {
  // The channel byte is handed over as the instrument reads it: its low four bits.
  for (const auto& [channelByte, channel] : {std::pair{9, 9}, {0x19, 9}, {15, 15}, {0xF0, 0}}) {
    SCOPED_TRACE("channel byte " + Hex(channelByte));
    std::vector<uint8_t> dump(INITCHUNK_GLOBAL.b, INITCHUNK_GLOBAL.b + SIZE_GLOBAL);
    dump[OFS_GLOBAL_MIDICH] = static_cast<uint8_t>(channelByte);
    dump[OFS_GLOBAL_CTRL] = (2 << 1) | 0x10;  // external USB clock, GM bank map
    log.clear();
    EXPECT_EQ(global.RawPut(dump.data(), 0, SIZE_GLOBAL), SIZE_GLOBAL);
    // Clock and bank map are the same in every round and still expected each time, so a dump hands
    // its settings over whether or not they changed. Channel byte 0x19 gives 9 and 0xF0 gives 0.
    const Log expected = {"reinit global", "reinit rtc",
                          "clock 2",       "bank map 1",
                          "link channel " + std::to_string(channel), "host channel " + std::to_string(channel)};
    EXPECT_EQ(log, expected);
  }
}

}  // namespace
