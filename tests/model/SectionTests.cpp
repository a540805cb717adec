/*
 * Checks a section, which presents a byte record as numbered parameters described by a table of
 * rows. The fixture connects one section to a fake host, a 40-byte record, an initial record and a
 * sink that logs its calls. A write is limited to the row's range and stored; flags, mode and id
 * then decide whether the host's link and the sinks hear of it. Sinks are called directly for
 * changes made on the main thread, while changes from another thread wait until the dispatcher is
 * flushed there. Small derived sections count or replace single steps to show which calls depend
 * on them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "FakeHost.h"
#include "model/SectionImpl.h"
#include "model/TableData.h"

using namespace Q52230;
using namespace std::string_literals;

namespace {

// Added to the row ids, so row 0x10 is addressed as 0x110, and the bare id finds nothing.
constexpr int kBase = 0x100;
constexpr unsigned kSize = 40;

// The rows cover the separate cases: plain numbers, a read-only one, a one-bit switch, a text, a
// signed number with its own default, a layout row without an id, and an id with the top bit set,
// which is negative as an int.
const TABLEDESC kRows = TableData::Make({
    {.pid = 0x10, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = 0, .defaultValue = 64, .maxValue = 127,
     .format = "%.0f,v"},
    {.pid = 0x11, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = 1, .maxValue = 127,
     .flags = PFLAG_READONLY2, .format = "%.0f,v"},
    {.pid = 0x12, .ptype = PTYPE_SWITCH, .atype = ATYPE_UBF8, .offset = 2, .firstBit = 0, .lastBit = 0,
     .format = "0\tOff\n1\tOn"},
    {.pid = 0x13, .ptype = PTYPE_TEXT, .atype = ATYPE_STR24, .offset = 8},
    {.pid = 0x14, .ptype = PTYPE_NUMBER, .atype = ATYPE_SBF8, .offset = 3, .defaultValue = 5, .minValue = -64,
     .maxValue = 63, .flags = PFLAG_OWNBUFFER, .format = "%+.0f,v"},
    {.pid = 0x15, .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = 4, .maxValue = 100, .format = "%.0f,v"},
    {.caption = "\n"},
    {.pid = static_cast<int32_t>(0x80000000u), .ptype = PTYPE_NUMBER, .atype = ATYPE_UBF8, .offset = 5,
     .maxValue = 127, .format = "%.0f,v"},
});

class TestSection : public CSectionImplBaseT<TestSection, ISection> {};

// Counts the preparations of its descriptions.
class CountingSection : public CSectionImplBaseT<CountingSection, ISection> {
 public:
  // Mutable because descriptions are prepared in const calls.
  mutable int prepared = 0;
  bool PrepareParamDesc(unsigned index, PARAMDESC* out) const {
    ++prepared;
    return CSectionImplBaseT::PrepareParamDesc(index, out);
  }
};

// Reads its values its own way.
class OwnReadSection : public CSectionImplBaseT<OwnReadSection, ISection> {
 public:
  // The added 1000 makes it visible whether a value came through this override or around it.
  int GetParamI(int pid) const override { return CSectionImplBaseT::GetParamI(pid) + 1000; }
};

struct Sink : ISectionSink {
  struct Call {
    ISection* section;
    // 1 stands for a reinitialized section, 2 for changed properties and 3 for a changed value;
    // kind 1 has no parameter and logs pid 0.
    int kind;
    int pid;
    std::thread::id thread;
  };
  std::vector<Call> calls;
  // When set, every call removes this sink from the section in from, which therefore has to be set
  // as well.
  ISectionSink* unadviseOnCall = nullptr;
  ISection* from = nullptr;
  void Record(ISection* s, int kind, int pid) {
    // Logged before the removal below, so a sink that removes itself still shows the call during
    // which it did so.
    calls.push_back({s, kind, pid, std::this_thread::get_id()});
    if (unadviseOnCall) from->UnadviseSink(unadviseOnCall);
  }
  void OnSectionReinitialized(ISection* s) override { Record(s, 1, 0); }
  void OnSectionParamPropsChanged(ISection* s, int pid) override { Record(s, 2, pid); }
  void OnSectionParamChanged(ISection* s, int pid) override { Record(s, 3, pid); }
};

struct SectionTest : ::testing::Test {
  // Members are destroyed in reverse order, so the section goes before the record and the host
  // whose pointers it was given.
  fake::Host host;
  uint8_t record[kSize] = {};
  uint8_t initial[kSize] = {};
  TestSection section;
  Sink sink;

  void SetUp() override {
    // Differs from the row's defaultValue of 64, so a reset value of 100 can only come from the
    // initial record.
    initial[0] = 100;
    section.Init(&host, kRows, eModeProgEdit, kBase, record, kSize, initial);
    section.AdviseSink(&sink);
  }
  int Pid(int relative) const { return relative + kBase; }
};

}  // namespace

TEST_F(SectionTest, DescriptionsCarryTheBaseTheRecordAndTheResetValue) {
  EXPECT_EQ(section.GetParamCount(), 8u);
  EXPECT_EQ(section.GetParamIDByIndex(2), Pid(0x12));
  EXPECT_EQ(section.GetParamIDByIndex(6), -1);
  EXPECT_EQ(section.GetIndexByParamID(Pid(0x15)), 5);
  EXPECT_EQ(section.GetIndexByParamID(0x15), -1);
  PARAMDESC d;
  ASSERT_TRUE(section.GetParamDesc(Pid(0x10), &d));
  EXPECT_EQ(d.pid, Pid(0x10));
  EXPECT_EQ(d.data, record);
  EXPECT_EQ(d.resetValue, 100) << "read from the initial record";
  ASSERT_TRUE(section.GetParamDesc(Pid(0x14), &d));
  // The initial record holds 0 at this row's offset 3, so 5 cannot have been read from there.
  EXPECT_EQ(d.resetValue, 5) << "flag 0x10: the default";
  EXPECT_FALSE(section.GetParamDesc(Pid(0x99), &d));
  EXPECT_FALSE(section.GetParamDescByIndex(8, &d));
}

TEST_F(SectionTest, ADescriptionAndItsValueComeFromOnePreparation) {
  CountingSection counting;
  counting.Init(&host, kRows, eModeProgEdit, kBase, record, kSize, initial);
  // Put into the record directly, past the limit of 100, so the value returned below shows whether
  // reading applies the range.
  record[4] = 120;
  PARAMDESC d, alone;
  int value = -1;
  ASSERT_TRUE(counting.GetParamDescAndI(Pid(0x15), &d, &value));
  EXPECT_EQ(counting.prepared, 1);
  EXPECT_EQ(value, 100) << "limited to the range, as GetParamI reads it";
  ASSERT_TRUE(counting.GetParamDesc(Pid(0x15), &alone));
  EXPECT_EQ(std::make_tuple(d.pid, d.offset, d.minValue, d.maxValue, d.resetValue, d.data, d.converter),
            std::make_tuple(alone.pid, alone.offset, alone.minValue, alone.maxValue, alone.resetValue, alone.data,
                            alone.converter));
  ASSERT_TRUE(counting.GetParamDescAndI(Pid(0x13), &d, &value));
  EXPECT_EQ(d.ptype, PTYPE_TEXT);
  EXPECT_EQ(value, 0) << "a text row has no value";
  EXPECT_FALSE(counting.GetParamDescAndI(Pid(0x99), &d, &value));

  OwnReadSection own;
  own.Init(&host, kRows, eModeProgEdit, kBase, record, kSize, initial);
  // The record still holds 120: limited to 100, plus the override's 1000, gives 1100. Taking the
  // value straight from the prepared description would bypass the derived GetParamI.
  ASSERT_TRUE(own.GetParamDescAndI(Pid(0x15), &d, &value));
  EXPECT_EQ(value, 1100) << "a section that reads its values its own way is asked for them";
}

TEST_F(SectionTest, WritesAreLimitedSentAndNotified) {
  EXPECT_EQ(section.PutParamI(Pid(0x10), 200), 127);
  EXPECT_EQ(record[0], 127);
  EXPECT_EQ(section.PutParamI(Pid(0x14), -100), -64);
  // -64 is stored as one signed byte: 256 - 64 = 192 = 0xC0. The link below gets the limited
  // number, not the byte.
  EXPECT_EQ(record[3], 0xC0);
  ASSERT_EQ(host.link.sent.size(), 2u);
  EXPECT_EQ(host.link.sent[0], (fake::SentChange{3, Pid(0x10), 127}));
  EXPECT_EQ(host.link.sent[1], (fake::SentChange{3, Pid(0x14), -64}));
  ASSERT_EQ(sink.calls.size(), 2u) << "delivered at once on the main thread";
  EXPECT_EQ(sink.calls[0].section, &section);
  EXPECT_EQ(sink.calls[0].kind, 3);
  EXPECT_EQ(sink.calls[0].pid, Pid(0x10));
}

TEST_F(SectionTest, FlagsChooseWriteNotifyAndSend) {
  struct Case {
    unsigned flags;
    bool notified, sent;
  } cases[] = {{0, false, false}, {PUTFLAG_NOTIFY, true, false}, {PUTFLAG_SEND, false, true}, {0xFF, true, true}};
  int value = 10;
  for (const Case& c : cases) {
    sink.calls.clear();
    host.link.sent.clear();
    // Each case writes a new value, so the record check proves that the store happens even with
    // flags 0, where nobody is told.
    EXPECT_EQ(section.PutParamIEx(Pid(0x15), ++value, c.flags, eChgEdit), value);
    EXPECT_EQ(record[4], value) << c.flags;
    EXPECT_EQ(sink.calls.size(), c.notified ? 1u : 0u) << c.flags;
    EXPECT_EQ(host.link.sent.size(), c.sent ? 1u : 0u) << c.flags;
  }
}

TEST_F(SectionTest, ReadOnlyRowsRefuseUnlessOverridden) {
  record[1] = 7;
  // A refused write returns 0 or two empty texts, not the current value, which is 7 here.
  EXPECT_EQ(section.PutParamI(Pid(0x11), 9), 0);
  EXPECT_EQ(section.PutParamS(Pid(0x11), "9"), std::string(2, '\0'));
  EXPECT_EQ(record[1], 7);
  EXPECT_TRUE(sink.calls.empty());
  // These flags carry the write past the read-only row. They notify the sink but do not send.
  EXPECT_EQ(section.PutParamIEx(Pid(0x11), 9, 0x8001, eChgEdit), 9);
  EXPECT_EQ(record[1], 9);
  EXPECT_EQ(sink.calls.size(), 1u);
  EXPECT_TRUE(host.link.sent.empty());
  section.OnRcvMIDIParam(Pid(0x11), 3, eChgReceived);
  EXPECT_EQ(record[1], 9) << "received values do not pass a read-only row either";
}

TEST_F(SectionTest, TextsInAndOut) {
  // The text is parsed and limited like a number, and the answer is the short and the long text,
  // each ended by a NUL. The literal is split because \0127 would be read as the octal escape \012
  // followed by 7.
  EXPECT_EQ(section.PutParamS(Pid(0x10), "300"), "127\0" "127\0"s) << "the text of the value stored";
  EXPECT_EQ(section.GetParamS(Pid(0x12)), "Off\0Off\0"s);
  // List items are matched without regard to case, and the stored item's own spelling is returned.
  EXPECT_EQ(section.PutParamS(Pid(0x12), "on"), "On\0On\0"s);
  EXPECT_EQ(record[2], 1);
  // The text writes to the number and the switch above were sent, so the list is emptied before
  // checking that names are not.
  host.link.sent.clear();
  // Ten characters and 14 spaces fill the 24 of the field. Read as a number, the text gives its
  // leading 42, and writing the number 7 stores it as text, padded again.
  std::string name = "42 Strings" + std::string(14, ' ');
  EXPECT_EQ(section.PutParamS(Pid(0x13), "42 Strings"), name + '\0' + name + '\0');
  EXPECT_EQ(section.GetParamI(Pid(0x13)), 42);
  EXPECT_EQ(section.PutParamIEx(Pid(0x13), 7, 0xFF, eChgEdit), 7);
  EXPECT_EQ(shorttext(section.GetParamS(Pid(0x13))), "7" + std::string(23, ' '));
  EXPECT_TRUE(host.link.sent.empty()) << "texts are never sent";
  EXPECT_EQ(section.GetParamS(Pid(0x99)), std::string(2, '\0'));
}

TEST_F(SectionTest, NothingIsSentInModeNoSendOrForNegativeIds) {
  // 0x80000000 + 0x100 is negative as an int. The value is stored as usual, but an id below zero
  // is not sent.
  section.PutParamI(static_cast<int>(0x80000000u + kBase), 5);
  EXPECT_EQ(record[5], 5);
  EXPECT_TRUE(host.link.sent.empty());
  TestSection quiet;
  // This section shares the fixture's record and has no initial record; its mode alone keeps an
  // otherwise ordinary write from being sent.
  quiet.Init(&host, kRows, eModeNoSend, kBase, record, kSize, nullptr);
  EXPECT_EQ(quiet.PutParamI(Pid(0x10), 5), 5);
  EXPECT_TRUE(host.link.sent.empty());
}

TEST_F(SectionTest, ReceivedValuesAreStoredRawAndNeverSentBack) {
  section.OnRcvMIDIParam(Pid(0x15), 120, eChgReceived);
  // The row ends at 100, but a received value is stored as it came. Limiting happens in GetParamI,
  // while the reader with the long name and the text both show the stored 120.
  EXPECT_EQ(record[4], 120);
  EXPECT_TRUE(host.link.sent.empty());
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].pid, Pid(0x15));
  EXPECT_EQ(section.GetParamI(Pid(0x15)), 100) << "limited on read";
  EXPECT_EQ(section.GetParamI_AvoidToCallISectionsPrepareParamDesc(Pid(0x15)), 120);
  EXPECT_EQ(shorttext(section.GetParamS(Pid(0x15))), "120");
}

TEST_F(SectionTest, RawCopiesAreCutAtTheRecordEnd) {
  uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Only byte 39 is left in the 40-byte record, so one of the ten bytes is copied. A raw copy is
  // reported as a reinitialized section, not parameter by parameter, and starting at the end
  // copies nothing and reports nothing.
  EXPECT_EQ(section.RawPut(bytes, kSize - 1, 10), 1u);
  EXPECT_EQ(record[kSize - 1], 1);
  ASSERT_EQ(sink.calls.size(), 1u);
  EXPECT_EQ(sink.calls[0].kind, 1);
  EXPECT_EQ(section.RawPut(bytes, kSize, 10), 0u);
  EXPECT_EQ(sink.calls.size(), 1u) << "nothing copied, nobody told";
  uint8_t out[10] = {};
  EXPECT_EQ(section.RawGet(out, kSize - 1, 10), 1u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(section.RawSize(), kSize);
}

TEST_F(SectionTest, SinkRegistration) {
  Sink other;
  // Registering the same sink twice is refused, as are a null sink and the removal of one that was
  // not registered.
  EXPECT_FALSE(section.AdviseSink(&sink));
  EXPECT_FALSE(section.AdviseSink(nullptr));
  EXPECT_FALSE(section.UnadviseSink(&other));
  EXPECT_FALSE(section.UnadviseSink(nullptr));
  EXPECT_TRUE(section.AdviseSink(&other));
  EXPECT_TRUE(section.UnadviseSink(&other));
}

TEST_F(SectionTest, ASinkMayUnregisterSinksDuringANotification) {
  Sink second;
  section.AdviseSink(&second);
  sink.from = &section;
  // The first sink was registered earlier and is called first, so it removes the second while the
  // same notification is still under way. Delivery has to look at the registration again before
  // each sink.
  sink.unadviseOnCall = &second;
  section.PutParamIEx(Pid(0x15), 1, PUTFLAG_NOTIFY, eChgEdit);
  EXPECT_EQ(sink.calls.size(), 1u);
  EXPECT_TRUE(second.calls.empty()) << "unregistered before its turn";
  sink.unadviseOnCall = &sink;
  section.PutParamIEx(Pid(0x15), 2, PUTFLAG_NOTIFY, eChgEdit);
  section.PutParamIEx(Pid(0x15), 3, PUTFLAG_NOTIFY, eChgEdit);
  // The sink hears the second change, removes itself during it, and misses the third: one call
  // from before plus one makes 2.
  EXPECT_EQ(sink.calls.size(), 2u);
}

// A sink that waits, while it is told, for another thread that registers a sink (as a sink reading the model
// under the image's lock waits for a thread holding that lock): the section's lock is free meanwhile.
TEST_F(SectionTest, SinksAreToldWithTheSectionsLockFree) {
  struct WaitingSink : ISectionSink {
    TestSection* section = nullptr;
    Sink other;
    std::future<bool> done;  // kept past the call: where the lock is held, the thread ends only after it
    std::future_status registered = std::future_status::deferred;
    void OnSectionReinitialized(ISection*) override {}
    void OnSectionParamPropsChanged(ISection*, int) override {}
    void OnSectionParamChanged(ISection*, int) override {
      // The future stays valid because its result is never fetched, so only the first notification
      // starts a thread.
      if (done.valid()) return;
      done = std::async(std::launch::async, [this] { return section->AdviseSink(&other); });
      // The time limit turns a held lock into a failed expectation instead of a deadlock.
      registered = done.wait_for(std::chrono::seconds(10));
    }
  } waiting;
  waiting.section = &section;
  section.AdviseSink(&waiting);
  section.PutParamIEx(Pid(0x15), 1, PUTFLAG_NOTIFY, eChgEdit);
  host.dispatch.Flush();
  EXPECT_EQ(waiting.registered, std::future_status::ready) << "the other thread waited for the section's lock";
  section.PutParamIEx(Pid(0x15), 2, PUTFLAG_NOTIFY, eChgEdit);
  host.dispatch.Flush();
  EXPECT_EQ(waiting.other.calls.size(), 1u) << "the sink registered meanwhile hears the next change";
  // Both sinks end with this test body, before the fixture's section does, so they are taken off
  // its list.
  section.UnadviseSink(&waiting);
  section.UnadviseSink(&waiting.other);
}

TEST_F(SectionTest, ChangesFromAnotherThreadReachSinksOnTheMainThread) {
  std::thread receiver([&] {
    section.OnRcvMIDIParam(Pid(0x15), 33, eChgReceived);
    section.PutParamIEx(Pid(0x10), 5, PUTFLAG_NOTIFY, eChgEdit);
  });
  // Joining first means that the receiver no longer runs when the log is read, so an empty log
  // shows that both calls were queued.
  receiver.join();
  EXPECT_TRUE(sink.calls.empty()) << "not called on the receive thread";
  EXPECT_EQ(host.dispatch.Flush(), 2u);
  ASSERT_EQ(sink.calls.size(), 2u);
  for (const auto& call : sink.calls) {
    EXPECT_EQ(call.section, &section);
    EXPECT_EQ(call.thread, std::this_thread::get_id());
  }
  // The flush delivers changes in the order in which they were made.
  EXPECT_EQ(sink.calls[0].pid, Pid(0x15));
  EXPECT_EQ(sink.calls[1].pid, Pid(0x10));
  EXPECT_TRUE(host.link.sent.empty());
}

TEST(EmptySection, AnswersNothing) {
  // Init is never called: without a host, rows or a record, lookups must miss, and reads and
  // writes must return their empty results.
  TestSection s;
  PARAMDESC d;
  EXPECT_EQ(s.GetParamCount(), 0u);
  EXPECT_EQ(s.GetParamIDByIndex(0), -1);
  EXPECT_EQ(s.GetIndexByParamID(5), -1);
  EXPECT_FALSE(s.GetParamDesc(5, &d));
  EXPECT_EQ(s.GetParamI(5), 0);
  EXPECT_EQ(s.PutParamI(5, 1), 0);
  EXPECT_EQ(s.GetParamS(5), std::string(2, '\0'));
  EXPECT_EQ(s.RawSize(), 0u);
  uint8_t b[1] = {};
  EXPECT_EQ(s.RawPut(b, 0, 1), 0u);
  EXPECT_EQ(s.GetOSCMode(), 0);
}
