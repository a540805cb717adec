/*
 * Checks a read-only program section that shows one stored record at a time, from either the
 * writable image or the preset image. Select moves the view and tells the sinks; reads by
 * parameter id pass on to the oscillator part, which looks at the same record. The tests change
 * the images directly and expect the section to show it at once, so they depend on the section
 * viewing memory instead of copying it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "highlevel/ProgStorageSection.h"
#include "model/InitChunks.h"
#include "tests/model/FakeHost.h"

using namespace Q52230;

namespace {

constexpr int kOSCModePID = 0x0000;

// One sink listens to both the section and its oscillator part, so the single list shows which of
// them reported first.
struct Order : ISectionSink {
  std::vector<ISection*> reinitialized;
  void OnSectionReinitialized(ISection* s) override { reinitialized.push_back(s); }
  void OnSectionParamPropsChanged(ISection*, int) override {}
  void OnSectionParamChanged(ISection*, int) override {}
};

// The images run to megabytes, so they live on the heap. The section is given raw pointers to
// them, and the fixture keeps them alive.
struct Storage {
  fake::Host host;
  std::unique_ptr<CHUNK_REMOTESYNTH> image = std::make_unique<CHUNK_REMOTESYNTH>();
  std::unique_ptr<CHUNK_REMOTESYNTH_ROM> rom = std::make_unique<CHUNK_REMOTESYNTH_ROM>();
  CProgStorageSectionImpl section;
  Order order;

  Storage() {
    for (auto& bank : image->prog)
      for (auto& p : bank) p = INITCHUNK_PROG;
    for (auto& bank : rom->prog)
      for (auto& p : bank) p = INITCHUNK_PROG;
    // Init runs before the sinks are attached, so nothing it might report ends up in the recorded
    // order.
    section.Init(&host, image.get(), rom.get());
    section.AdviseSink(&order);
    section.OSC().AdviseSink(&order);
  }
};

// Where each selection lands: which image and at what offset in it.
TEST(ProgStorage, SelectionsViewTheirStoredRecord) {
  Storage s;
  EXPECT_EQ(s.section.GetSelection(), std::make_pair(0u, 0u));
  // Banks 0 to 5 lie in the image and 6 to 16 in the preset image, 128 programs each. The offsets
  // fit records of 1884 bytes: 1658592 + (5 * 128 + 127) * 1884 = 3103620, and (10 * 128 + 127) *
  // 1884 = 2650788.
  const struct {
    unsigned bank, number;
    bool preset;
    size_t offset;
  } cases[] = {{0, 0, false, 1658592}, {5, 127, false, 3103620}, {6, 0, true, 0}, {16, 127, true, 2650788}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bank) + ":" + std::to_string(c.number));
    const auto* base = c.preset ? reinterpret_cast<uint8_t*>(s.rom.get()) : reinterpret_cast<uint8_t*>(s.image.get());
    uint8_t* record = const_cast<uint8_t*>(base) + c.offset;
    // The text is exactly 24 characters and fills the field without a terminator, which is why the
    // check below builds its string with an explicit length.
    std::memcpy(record, "Stored program name here", 24);
    record[OFS_PROG_OSC] = 1;  // double
    EXPECT_EQ(s.section.Select(c.bank, c.number), std::make_pair(c.bank, c.number));
    EXPECT_EQ(s.section.RawSize(), SIZE_PROG);
    char name[24];
    ASSERT_EQ(s.section.RawGet(name, 0, 24), 24u);
    EXPECT_EQ(std::string(name, 24), "Stored program name here");
    EXPECT_EQ(s.section.GetParamI(kOSCModePID), 1);
    EXPECT_EQ(s.section.OSC().GetOSCMode(), 1);
    // Undo so the next case starts from a single-mode record everywhere else.
    std::memcpy(record, INITCHUNK_PROG.b, SIZE_PROG);
    // There is no new Select here: the oscillator part reads 0 because it views the record that
    // was just restored.
    EXPECT_EQ(s.section.OSC().GetOSCMode(), 0);
  }
}

TEST(ProgStorage, EverySelectTellsTheSectionThenItsOscillatorPart) {
  Storage s;
  s.section.Select(2, 10);
  s.section.PutCurSel(3);
  const std::vector<ISection*> expected = {&s.section, &s.section.OSC(), &s.section, &s.section.OSC()};
  EXPECT_EQ(s.order.reinitialized, expected);
  // PutCurSel picks a bank and returns to program 0; the 10 selected before is not kept.
  EXPECT_EQ(s.section.GetSelection(), std::make_pair(3u, 0u));
  EXPECT_EQ(s.section.GetCurSel(), 3u);
  EXPECT_EQ(s.section.PutCurSel(4), 4u);
}

TEST(ProgStorage, AProgramThatDoesNotExistKeepsTheView) {
  Storage s;
  s.section.Select(1, 5);
  s.order.reinitialized.clear();
  // Bank and number must be checked separately. 0x02000000 * 128 is 2^32, which wraps to 0 in 32
  // bits, so a check on the flat index alone would take that bank for program 0.
  for (auto [bank, number] : {std::pair{17u, 0u}, {16u, 128u}, {0x02000000u, 0u}, {0xFFFFFFFFu, 0xFFFFFFFFu}})
    EXPECT_EQ(s.section.Select(bank, number), std::make_pair(1u, 5u)) << bank << ":" << number;
  EXPECT_TRUE(s.order.reinitialized.empty());
}

TEST(ProgStorage, WritesAreRefusedAndNothingIsSent) {
  Storage s;
  s.section.Select(5, 127);
  CHUNK_PROG& record = s.image->prog[5][127];
  // A copy is needed, since record refers to the live chunk and would otherwise be compared with
  // itself.
  const CHUNK_PROG before = record;
  EXPECT_EQ(s.section.PutParamI(kOSCModePID, 1), 0);
  EXPECT_EQ(s.section.PutParamIEx(kOSCModePID, 1, PUTFLAG_DEFAULT | PUTFLAG_OVERRIDE, eChgEdit), 0);
  // The refused text is two NUL characters, not an empty string, so a comparison with "" would
  // fail.
  EXPECT_EQ(s.section.PutParamS(kOSCModePID, "Double"), std::string(2, '\0'));
  EXPECT_EQ(std::memcmp(&before, &record, SIZE_PROG), 0);
  EXPECT_EQ(s.section.GetParamI(kOSCModePID), 0);

  // The oscillator part writes the record in memory when reached directly, but sends nothing.
  ISection* osc = nullptr;
  ASSERT_TRUE(s.section.FindSectionByPID(int(0x7FFFFFFF), &osc));
  EXPECT_EQ(osc, &s.section.OSC());
  osc->PutParamI(kOSCModePID, 1);
  EXPECT_EQ(record.GetOSCMode(), 1);
  EXPECT_TRUE(s.host.link.sent.empty());
}

// Ids are answered by the oscillator part, enumeration sees only the name.
TEST(ProgStorage, LookupsByIdGoToTheOscillatorPart) {
  Storage s;
  EXPECT_EQ(s.section.GetParamCount(), 1u);
  EXPECT_EQ(s.section.GetParamIDByIndex(0), int(0xFFFF0000u));
  const int pid = s.section.OSC().GetParamIDByIndex(5);
  // The index is the oscillator part's, so it can be 5 although this section itself counts one
  // parameter.
  EXPECT_EQ(s.section.GetIndexByParamID(pid), 5);
  PARAMDESC d;
  ASSERT_TRUE(s.section.GetParamDesc(pid, &d));
  EXPECT_EQ(d.pid, pid);
  EXPECT_EQ(s.section.GetParamS(pid), s.section.OSC().GetParamS(pid));
  EXPECT_EQ(s.section.GetParamI_AvoidToCallISectionsPrepareParamDesc(pid), 0);
}

}  // namespace
