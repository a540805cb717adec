// The option sample banks: their lists and names from the simulated instrument, the checks on each
// reply, and the question after the instrument reports a change.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "remote/SysExProtocol.h"
#include "sim/SimInstrument.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/support/Wait.h"
#include "tests/synth/SynthTestSupport.h"

using namespace Q52230;
using zemra::sim::SimInstrument;
using zemra::sim::SimOptionBank;

namespace {

using Bytes = std::vector<uint8_t>;

// Bank 4 carries true and turns up in the multisample list, bank 5 carries false and turns up in
// the drum-sample list. The empty second name in bank 4 is there to show what a blank name is
// turned into.
std::vector<SimOptionBank> TwoOptionBanks() {
  return {{4, true, "EXB1", "Strings Expansion", {"Violin A", "", "Cello C"}},
          {5, false, "EXD1", "Drum Expansion", {"Kick 1", "Snare 2"}},
          {2, true, "ROM", "Built-in", {"Piano"}}};  // an id of a built-in bank is not an option bank
}

// A bank-list body of `count` 40-byte entries.
Bytes BankList(std::initializer_list<std::pair<uint8_t, unsigned>> banks, unsigned count = 6) {
  // Every byte starts at zero, so entries beyond those in `banks` have id 0 and no samples. The
  // loop writes without a bounds check, so `banks` must not hold more than `count` items.
  Bytes body(40 * count, 0);
  unsigned i = 0;
  for (auto [id, samples] : banks) {
    uint8_t* e = body.data() + 40 * i++;
    e[0] = id;
    std::memcpy(e + 2, "SHRT", 4);
    std::memcpy(e + 6, "A Long Name", 11);
    // The sample count goes in high byte first: 10 becomes 0, 10 and 300 would become 1, 44.
    e[38] = uint8_t(samples >> 8), e[39] = uint8_t(samples);
  }
  return body;
}

// Counts the sample-name refreshes of the drum-kit section, on the main thread.
class PropsCounter : public ISectionSink {
 public:
  std::atomic<int> refreshed{0};
  void OnSectionReinitialized(ISection*) override {}
  void OnSectionParamPropsChanged(ISection*, int pid) override {
    // The sum is 32667. Counting one pid makes the counter step once per refresh rather than once
    // per parameter, so tests can wait for a whole refresh.
    if (pid == 256 * 127 + 155) ++refreshed;  // the last one the refresh fires
  }
  void OnSectionParamChanged(ISection*, int) override {}
};

// Runs a real model against the simulated instrument. Connecting is left to each test, so that it
// can set the option banks first.
class SampleNameSimTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    model->GetDrumKits()->AdviseSink(&refresh);
  }
  void TearDown() override {
    // The sink is a plain pointer into this fixture and has to be taken off while the model, which
    // owns the drum kits, still exists. The model goes before the script is checked, and clearing
    // the script keeps an unused answer from reaching the next test.
    model->GetDrumKits()->UnadviseSink(&refresh);
    model.reset();
    EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
    compat::headless::ClearScript();
  }
  CExBankList& MS() { return *model->GetExBankManager()->GetMSBankList(); }
  CExBankList& DS() { return *model->GetExBankManager()->GetDSBankList(); }
  // Runs the main thread's events until `done` holds. The result is false when the time runs out,
  // which is why callers assert it.
  bool Pump(const std::function<bool()>& done) { return compat::PumpEventsUntil(done, kWaitMillis); }

  static constexpr int kWaitMillis = int(testsupport::kGenerousMicros / 1000);
  synthtest::TempPreferences preferences;
  SimInstrument sim;
  std::unique_ptr<CRemoteSynthImpl> model = std::make_unique<CRemoteSynthImpl>(nullptr);
  PropsCounter refresh;
};

TEST_F(SampleNameSimTest, BanksAndNamesArriveAtConnectionAndOnTheCommand) {
  sim.SetOptionBanks(TwoOptionBanks());
  ASSERT_TRUE(model->Connect(false, false));
  ASSERT_EQ(MS().GetNumOfBanks(), 1) << "bank 2 is built in";
  ASSERT_EQ(DS().GetNumOfBanks(), 1);
  CExBank* strings = MS().GetExBankFromExId(4);
  ASSERT_NE(strings, nullptr);
  EXPECT_STREQ(strings->GetShortName(), "EXB1");
  ASSERT_EQ(strings->GetNumOfEntries(), 3u);
  // Names keep their padding: the 8 characters of "Violin A" are filled up with spaces to 24.
  EXPECT_EQ(std::string(strings->GetSampleNameEntry(0)->name), "Violin A                ");
  EXPECT_EQ(std::string(strings->GetSampleNameEntry(1)->name).substr(0, 4), "----") << "a blank name";
  EXPECT_EQ(strings->GetSampleNameEntry(1)->compressed, 0);
  EXPECT_EQ(strings->GetSampleNameEntry(2)->secondStart, 2);
  EXPECT_EQ(DS().GetExBankFromExId(5)->GetNumOfEntries(), 2u);

  // The instrument reports the change; Cancel keeps the lists, the command then takes the new state.
  compat::headless::ExpectAlert("Halvo Bank was changed.", 2);
  // The answer has to be scripted before this change, since the question comes up while events are
  // pumped. Answer 2 is Cancel; the next test uses 1 to let the exchange run.
  sim.SetOptionBanks({});
  // An empty script is the sign that the question was asked and answered. Only then does an
  // unchanged bank count prove that Cancel kept the lists.
  ASSERT_TRUE(Pump([] { return compat::headless::PendingScriptEntries() == 0; }));
  EXPECT_EQ(MS().GetNumOfBanks(), 1);
  // 7 is an arbitrary marker: the command reports success through its return value and leaves the
  // status as it was.
  uint32_t status = 7;
  EXPECT_TRUE(model->ExecCommand(RSCMD_SYNCSAMPLENAMES, 0, 0, 0, 0, &status));
  EXPECT_EQ(status, 7u);
  EXPECT_EQ(MS().GetNumOfBanks(), 0) << "no option banks any more";
  EXPECT_EQ(DS().GetNumOfBanks(), 0);
}

// The notice travels from the instrument over the link's notification thread; the question and the
// exchange run on the main thread, and every sample-name parameter is told to redraw.
TEST_F(SampleNameSimTest, ABankChangeReportedByTheInstrumentAsksThenSynchronises) {
  ASSERT_TRUE(model->Connect(false, false));
  ASSERT_TRUE(Pump([&] { return refresh.refreshed > 0; })) << "the exchange at connection refreshes too";
  EXPECT_EQ(MS().GetNumOfBanks(), 0);
  // Taken after the refresh from the connection has arrived. Otherwise the wait below could end on
  // that one instead of on the refresh the bank change causes.
  const int before = refresh.refreshed;

  compat::headless::ExpectAlert("Halvo Bank was changed.", 1);
  sim.SetOptionBanks(TwoOptionBanks());
  ASSERT_TRUE(Pump([&] { return refresh.refreshed > before; }));
  EXPECT_EQ(compat::headless::PendingScriptEntries(), 0u);
  EXPECT_EQ(MS().GetNumOfBanks(), 1);
  ASSERT_EQ(DS().GetNumOfBanks(), 1);
  EXPECT_EQ(DS().GetExBankFromExId(5)->GetNumOfEntries(), 2u);
}

// Hands made-up replies straight to the model's handlers, without a simulated instrument. `info`
// is the same in every list and name call, so differing results come from the body, its length or
// the bank id.
class SampleNameHandlerTest : public synthtest::ModelTest {
 protected:
  CExBankList& MS() { return *model->GetExBankManager()->GetMSBankList(); }
  SMSDSBankDumpInfo info{SMSDSBankDumpInfo::kBankList, 276};
};

TEST_F(SampleNameHandlerTest, PresenceOnlyForState3) {
  // 5 and 9 are markers that show state 2 leaves the structure alone. State 3 returns 0 and fills
  // in both fields.
  SMSDSBankDumpInfo untouched{5, 9};
  EXPECT_EQ(model->OnRcvPCMBankExistInfo(link, 2, &untouched), 1);
  EXPECT_EQ(untouched.kind, 5u);
  EXPECT_EQ(untouched.size, 9u);
  SMSDSBankDumpInfo present{};
  EXPECT_EQ(model->OnRcvPCMBankExistInfo(link, 3, &present), 0);
  EXPECT_EQ(present.kind, SMSDSBankDumpInfo::kBankList);
  EXPECT_EQ(present.size, 276u);
}

TEST_F(SampleNameHandlerTest, BankListsAddEachOptionBankOnce) {
  // Of six entries, 3 is too low an id, 6 has no samples and the last two are all zero. That
  // leaves 4 at index 0 and 7 at index 1, and the second, identical call still returns 0.
  const Bytes list = BankList({{3, 10}, {4, 2}, {6, 0}, {7, 5}});
  EXPECT_EQ(model->OnRcvPCMBankInfoBankListDump(link, true, &info, list.data(), unsigned(list.size())), 0);
  EXPECT_EQ(model->OnRcvPCMBankInfoBankListDump(link, true, &info, list.data(), unsigned(list.size())), 0);
  ASSERT_EQ(MS().GetNumOfBanks(), 2) << "ids below 4 and empty banks are left out; a bank reported twice once";
  EXPECT_EQ(MS().GetExIdFromBankIndex(0), 4);
  EXPECT_EQ(MS().GetExIdFromBankIndex(1), 7);
}

// Mended: a reply is read only as far as its length holds whole entries; anything else changes nothing.
TEST_F(SampleNameHandlerTest, ShortOrOversizedRepliesAreRefused) {
  const Bytes list = BankList({{4, 2}});
  // The accepted body is 6 * 40 = 240 bytes. 0 holds no entry, 239 and 241 break one, and 280 is
  // seven whole entries but still refused.
  for (unsigned size : {0u, 239u, 241u, 280u}) {
    Bytes body(list);
    body.resize(size);
    EXPECT_EQ(model->OnRcvPCMBankInfoBankListDump(link, true, &info, body.data(), size), int(kRemoteFailed)) << size;
  }
  EXPECT_EQ(MS().GetNumOfBanks(), 0);

  // Bank 4 must be known, with its two samples, before its names can be taken. The name reply must
  // then be exactly 2 * 28 = 56 bytes.
  ASSERT_EQ(model->OnRcvPCMBankInfoBankListDump(link, true, &info, list.data(), unsigned(list.size())), 0);
  Bytes names(2 * 28, 0);
  std::memcpy(names.data() + 2, "First", 5);
  // Entry 1 starts at byte 28, so this is its second byte, and its name begins at byte 30. The 24
  // spaces make that name blank, which is stored as dashes.
  names[29] = 1;
  std::memset(names.data() + 30, ' ', 24);
  // 27 and 57 do not hold whole entries. 28 and 84 do, but one or three names do not match the two
  // samples the bank list gave.
  for (unsigned size : {27u, 28u, 57u, 84u}) {
    Bytes body(names);
    body.resize(size);
    EXPECT_EQ(model->OnRcvPCMBankInfoSampleNameListDump(link, true, 4, &info, body.data(), size), int(kRemoteFailed))
        << size;
  }
  EXPECT_EQ(MS().GetExBankFromExId(4)->GetNumOfEntries(), 0u);
  EXPECT_EQ(model->OnRcvPCMBankInfoSampleNameListDump(link, true, 4, &info, names.data(), 56), 0);
  EXPECT_EQ(MS().GetExBankFromExId(4)->GetNumOfEntries(), 2u);
  EXPECT_EQ(std::string(MS().GetExBankFromExId(4)->GetSampleNameEntry(1)->name).substr(0, 4), "----");

  // Names for an id below 4 are accepted without effect, while id 9 fails because no bank list has
  // named it.
  EXPECT_EQ(model->OnRcvPCMBankInfoSampleNameListDump(link, true, 3, &info, names.data(), 56), 0) << "a built-in bank";
  EXPECT_EQ(model->OnRcvPCMBankInfoSampleNameListDump(link, true, 9, &info, names.data(), 56), int(kRemoteFailed));
}

}  // namespace
