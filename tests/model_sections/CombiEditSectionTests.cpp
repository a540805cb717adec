/*
 * Edits a combination through its sixteen timbre tracks and checks the record's bytes, the values
 * sent to the instrument and the order of notifications. An id is first resolved to its owner, a
 * track or the section itself, and the edit is then made on that owner. One value can have three
 * forms: bus select "Off" is 6 to the caller, 7 when sent and 13 in the record. Changes received
 * from the instrument arrive in the stored form and must not be sent back. The fixture's log is
 * shared by all watched sections, so the order between them can be checked too.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SectionDoubles.h"
#include "model/CombiEditSection.h"
#include "model/RTCSection.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// Each track owns 0x100 ids from 0x0C00 on: track 3 with k 0x05 gives 0x0F05, and track 15 ends at
// 0x1BFF.
int TimbreId(unsigned track, int k) { return 0x0C00 + 0x100 * static_cast<int>(track) + k; }

struct CombiEditTest : ::testing::Test {
  Image image;
  Host host;
  Log& log = host.log;
  CRTCSectionImpl rtc;
  CCombiEditSectionImpl combi;
  Sink sink{log};

  void SetUp() override {
    host.mode = host.virtualMode = host.soundMode = eModeCombiEdit;
    // The two sections are handed each other's address, so the realtime controls receive combi
    // before it is initialised.
    rtc.Init(&host, nullptr, nullptr, nullptr, &combi, nullptr, nullptr);
    ASSERT_TRUE(combi.Init(&host, &rtc, image.get()));
    sink.Watch(&combi, "combi");
    sink.Watch(&rtc, "rtc");
    // The names given here are the ones the expected logs use; the number is the track counted
    // from 0.
    for (unsigned t = 0; t < NUM_TIMBRES; ++t) sink.Watch(combi.GetTrack()->GetAt(t), "track" + std::to_string(t));
  }

  // A copy of the whole record, so a comparison also catches a write to a byte that should have
  // stayed as it was.
  std::vector<uint8_t> Buffer() { return {image->combiEdit.b, image->combiEdit.b + SIZE_COMBI}; }

  // Fails the test if no owner is found, and then returns null.
  ISection* Owner(int pid) {
    ISection* found = nullptr;
    EXPECT_TRUE(combi.FindSectionByPID(pid, &found));
    return found;
  }
};

// Bits outside the mask belong to other parameters and have to survive the edit.
struct ByteChange {
  uint32_t offset;  // in the timbre
  uint8_t mask, bits;
};

struct TrackCase {
  unsigned track;
  int k;
  int value;
  int sent;  // raw value the instrument receives
  std::vector<ByteChange> bytes;
};

// Two-byte values differ in layout. Detune -1200 is 0xFB50, stored as 0x50 then 0xFB, while
// program 389 is split into 7-bit parts, 5 then 3.
TEST_F(CombiEditTest, TimbreEditsLandOnTheirBytesAndAreSentInMode1) {
  const TrackCase cases[] = {
      {0, 0x02, 100, 100, {{5, 0xFF, 100}}},                       // volume
      {3, 0x05, 42, 42, {{3, 0xFF, 42}}},                          // bank MSB
      {15, 0x0C, -1200, -1200, {{8, 0xFF, 0x50}, {9, 0xFF, 0xFB}}},  // detune, low byte first
      {7, 0x03, 3, 3, {{2, 0xE0, 4 << 5}}},                        // status "EX2", stored one higher
      {9, 0x00, 3 * 128 + 5, 3 * 128 + 5, {{0, 0xFF, 5}, {1, 0xFF, 3}}},  // program in two 7-bit bytes
      {12, 0x39, 6, 7, {{22, 0x1F, 13}}},                          // bus select "Off"
      {12, 0x3E, 6, 6, {{18, 0xFF, 12}}},                          // drum-kit IFX2 patch "Off"
  };
  for (const TrackCase& c : cases) {
    const int pid = TimbreId(c.track, c.k);
    SCOPED_TRACE(Hex(pid));
    ISection* track = Owner(pid);
    ASSERT_EQ(track, combi.GetTrack()->GetAt(c.track));
    std::vector<uint8_t> expected = Buffer();
    for (const ByteChange& b : c.bytes) {
      uint8_t& byte = expected[OFS_COMBI_TIMBRE + SIZE_TIMBRE * c.track + b.offset];
      // Status 3 is stored as 4 in the top three bits, so 0x80 is set and the low five bits keep
      // what they held.
      byte = static_cast<uint8_t>((byte & ~b.mask) | b.bits);
    }
    EXPECT_EQ(track->PutParamI(pid, c.value), c.value);
    EXPECT_EQ(Buffer(), expected);
    EXPECT_EQ(track->GetParamI(pid), c.value);
    ASSERT_FALSE(host.loggingLink.sent.empty());
    // The list keeps growing over the cases, so the last entry is the one to compare.
    EXPECT_EQ(host.loggingLink.sent.back(), (fake::SentChange{eModeCombiEdit, pid, c.sent}));
  }
}

// The cases sit on both edges of the track range: 0x0BFF and 0x1C00 fall just outside it and
// belong to the section.
TEST_F(CombiEditTest, TimbreIdsGoToTheirTrackAndEveryOtherIdHere) {
  const struct {
    int pid;
    int track;  // -1: the section itself
  } cases[] = {{0x0C00, 0}, {0x0F05, 3}, {0x1BFF, 15}, {0x1C00, -1}, {0x0BFF, -1}, {int(0xFFFF0000), -1}};
  for (const auto& c : cases) {
    ISection* expected = c.track < 0 ? static_cast<ISection*>(&combi) : combi.GetTrack()->GetAt(c.track);
    EXPECT_EQ(Owner(c.pid), expected) << Hex(c.pid);
  }
  // Without a place to put the result the search reports failure, even for an id that has an
  // owner.
  EXPECT_FALSE(combi.FindSectionByPID(0x0C00, nullptr));

  // The own table holds the name only: timbre ids and ids beyond them are refused there.
  const auto before = Buffer();
  // A refused edit returns 0, not the value offered.
  EXPECT_EQ(combi.PutParamI(0x0F05, 9), 0);
  EXPECT_EQ(combi.PutParamI(0x1C00, 9), 0);
  EXPECT_EQ(Buffer(), before);
  EXPECT_EQ(combi.GetParamS(int(0xFFFF0000)).substr(0, 24), std::string(reinterpret_cast<char*>(image->combiEdit.b), 24));
  combi.PutParamS(int(0xFFFF0000), "Edited");
  // The name field is 24 characters wide, and a shorter name is filled up with blanks: 6 + 18.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(image->combiEdit.b), 24), "Edited" + std::string(18, ' '));
  EXPECT_TRUE(host.loggingLink.sent.empty()) << "a name is never sent as a parameter";

  EXPECT_EQ(combi.GetTrack()->GetCount(), NUM_TIMBRES);
  EXPECT_EQ(combi.GetTrack()->GetAt(NUM_TIMBRES), nullptr);
  EXPECT_EQ(combi.GetIFX1(), nullptr);
  EXPECT_EQ(combi.GetTFX(), nullptr);
  EXPECT_EQ(combi.GetOSC(), nullptr);
  EXPECT_EQ(combi.GetOSCMode(), -1);
}

TEST_F(CombiEditTest, BusSelectOffersSevenValuesWithoutDKit) {
  const int bus = TimbreId(2, 0x39);
  ISection* track = Owner(bus);
  PARAMDESC d;
  ASSERT_TRUE(track->GetParamDesc(bus, &d));
  EXPECT_EQ(d.minValue, 0);
  EXPECT_EQ(d.maxValue, 6);
  // The length is given explicitly so that the terminating zero takes part in the comparison.
  EXPECT_EQ(d.converter->Format(0).substr(0, 4), std::string("L/R\0", 4));
  EXPECT_EQ(d.converter->Format(6).substr(0, 4), std::string("Off\0", 4));
  EXPECT_EQ(d.converter->Parse("IFX1"), 1);

  uint8_t& field = image->combiEdit.b[OFS_COMBI_TIMBRE + SIZE_TIMBRE * 2 + 22];
  EXPECT_EQ(track->PutParamI(bus, 0), 0);
  EXPECT_EQ(field & 0x1F, 1) << "outer 0 is L/R";
  field &= 0xE0;  // "DKit", as a dump may bring it
  // The stored 0 has no outer value of its own and reads as 0, the same as a stored 1.
  EXPECT_EQ(track->GetParamI(bus), 0);

  ASSERT_TRUE(track->GetParamDesc(TimbreId(2, 0x3D), &d));
  EXPECT_EQ(d.flags & 3u, 3u) << "the first drum-kit patch is always locked";
  ASSERT_TRUE(track->GetParamDesc(TimbreId(2, 0x3E), &d));
  EXPECT_EQ(d.flags & 3u, 0u);
}

// A bus change first announces new properties for the drum-kit patch row 0x3D, then itself. A
// program change replaces more than one row, so the track is reinitialised as a whole.
TEST_F(CombiEditTest, ChangesNotifyAsTheTrackRulesSay) {
  const struct {
    int k;
    Log log;
  } cases[] = {
      {0x39, {"props track2 e3d", "changed track2 e39"}},
      {0x00, {"reinit track2"}},
      {0x05, {"changed track2 e05"}},
  };
  for (const auto& c : cases) {
    log.clear();
    Owner(TimbreId(2, c.k))->PutParamI(TimbreId(2, c.k), 3);
    EXPECT_EQ(log, c.log) << Hex(c.k);
  }
}

// Solo is held outside the record: it reads back as 1 while the bytes of the combination stay the
// same.
TEST_F(CombiEditTest, SoloNeverReachesTheRecord) {
  const int solo = TimbreId(5, 0x29);
  const auto before = Buffer();
  EXPECT_EQ(Owner(solo)->PutParamI(solo, 1), 1);
  EXPECT_EQ(Owner(solo)->GetParamI(solo), 1);
  EXPECT_EQ(Owner(TimbreId(4, 0x29))->GetParamI(TimbreId(4, 0x29)), 0) << "each timbre has its own";
  EXPECT_EQ(Buffer(), before);
}

TEST_F(CombiEditTest, ReloadNotifiesTracksThenTheSectionThenTheRealtimeControls) {
  // The record's own content is put back, so the notifications come although no byte differs.
  const auto dump = Buffer();
  EXPECT_EQ(combi.RawPut(dump.data(), 0, SIZE_COMBI), SIZE_COMBI);
  Log expected;
  for (unsigned t = 0; t < NUM_TIMBRES; ++t) expected.push_back("reinit track" + std::to_string(t));
  expected.push_back("reinit combi");
  expected.push_back("reinit rtc");
  EXPECT_EQ(log, expected);

  // The mode change reaches the realtime controls: coming from a program resets their state.
  log.clear();
  // Moves the knob away from its centre, 0x40, so that the reset can be seen.
  EXPECT_EQ(rtc.PutParamIEx(CRTCSectionImpl::kKnobA, 100, PUTFLAG_NOTIFY, eChgEdit), 100);
  SModeChangeInfo info{eModeProgPlay, eModeCombiEdit};
  combi.OnReinitialized(&info);
  EXPECT_EQ(log.back(), "reinit rtc");
  RTCSTAT state;
  rtc.SaveStat(&state);
  EXPECT_EQ(state.b[0], 0x40) << "coming from a program must reset the knobs";
}

TEST_F(CombiEditTest, ReceivedChangesAreStoredRawInTheirTrackAndNotSentBack) {
  combi.OnRcvMIDIParam(0x0F05, 99, eChgReceived);
  EXPECT_EQ(image->combiEdit.b[OFS_COMBI_TIMBRE + SIZE_TIMBRE * 3 + 3], 99);
  // The raw 13 goes into the record unconverted, and GetParamI turns it back into the outer 6.
  combi.OnRcvMIDIParam(TimbreId(3, 0x39), 13, eChgReceived);  // "Off" as the instrument stores it
  EXPECT_EQ(Owner(TimbreId(3, 0x39))->GetParamI(TimbreId(3, 0x39)), 6);
  const auto before = Buffer();
  combi.OnRcvMIDIParam(TimbreId(3, 0x3D), 2, eChgReceived);  // locked: refused
  EXPECT_EQ(Buffer(), before);
  // The refused change to 0x3D left no entry; the properties line comes from the bus change.
  const Log expected = {"changed track3 f05", "props track3 f3d", "changed track3 f39"};
  EXPECT_EQ(log, expected);
  EXPECT_TRUE(host.loggingLink.sent.empty());
}

}  // namespace
