// The option banks' sample names received again (the synchronise command, or the instrument reporting that
// its banks changed) while a page still holds a description it took before: its converter stays usable and
// shows the bank's new names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/Headless.h"
#include "model/ExBank.h"
#include "model/StringUtils.h"
#include "synth/RemoteSynthCommands.h"
#include "tests/support/Wait.h"
#include "tests/synth/SimModelTest.h"

using namespace Q52230;
using zemra::sim::SimOptionBank;

namespace {

constexpr int kKey = 36;
constexpr int kLayer0 = kKey << 8 | 13;  // the key's first layer: switch, bank, sample follow

// A multisample bank and a drum-sample bank of three samples each, their names tagged.
std::vector<SimOptionBank> Banks(const std::string& tag) {
  return {{0x20, true, "EXM", "Multisamples", {"Strings " + tag, "Brass " + tag, "Choir " + tag}, 100},
          {0x30, false, "EXD", "Drum Samples", {"Kick " + tag, "Snare " + tag, "Hat " + tag}, 500}};
}

class OptionBankResyncTest : public synthtest::SimModelTest {
 protected:
  void SetUp() override {
    sim.SetOptionBanks(Banks("one"));
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, false));
    ASSERT_EQ(model->GetExBankManager()->GetMSBankList()->GetNumOfBanks(), 1);
    ASSERT_EQ(model->GetExBankManager()->GetDSBankList()->GetNumOfBanks(), 1);
  }
  void Put(ISection* section, int id, int value) {
    const uint32_t before = sim.MessagesHandled();
    section->PutParamI(id, value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis))
        << std::hex << id;
  }
  bool Pump(const std::function<bool()>& done) { return compat::PumpEventsUntil(done, testsupport::kGenerousMillis); }
};

TEST_F(OptionBankResyncTest, ADescriptionTakenBeforeTheNamesAreReceivedAgainStaysUsable) {
  ISection* osc = nullptr;
  ASSERT_TRUE(model->GetEditBuffer(3)->FindSectionByPID(0x0302, &osc));
  IGlobalArraySection* kits = model->GetDrumKits();
  const uint32_t before = sim.MessagesHandled();
  kits->Select(0, kKey);
  ASSERT_TRUE(Pump([&] { return sim.MessagesHandled() > before; }));
  Put(osc, 0x0300, 1);  // OSC1 zone 1 in use, on the option bank
  Put(osc, 0x0301, NUM_OF_DEFAULTBANKS);
  Put(kits, kLayer0, 1);  // the kit's first layer on, on the option bank
  Put(kits, kLayer0 + 1, NUM_OF_DEFAULTBANKS);

  const struct {
    const char* what;
    std::function<void()> receiveAgain;
    std::string tag;  // of the names the instrument then holds
  } receives[] = {
      {"the synchronise command",
       [&] {
         uint32_t status = 0;
         EXPECT_TRUE(model->ExecCommand(RSCMD_SYNCSAMPLENAMES, 0, 0, 0, 0, &status));
       },
       "one"},
      {"the instrument's banks changed",
       [&] {
         compat::headless::ExpectAlert("Halvo Bank was changed.", 1);
         sim.SetOptionBanks(Banks("two"));
         ASSERT_TRUE(Pump([] { return compat::headless::PendingScriptEntries() == 0; }));
         ASSERT_TRUE(Pump([&] {
           CExBank* bank = model->GetExBankManager()->GetDSBankList()->GetExBankFromExId(0x30);
           return bank && bank->GetNumOfEntries() == 3;
         }));
       },
       "two"},
  };
  for (const auto& receive : receives) {
    SCOPED_TRACE(receive.what);
    // As a page holds them: the sample parameters' descriptions, whose converters are the banks' own.
    const struct {
      const char* what;
      ISection* section;
      int id;
      std::string second;  // the bank's second sample after the receive
    } held[] = {{"OSC1 zone 1 multisample", osc, 0x0302, "Brass " + receive.tag},
                {"drum-kit layer sample", kits, kLayer0 + 2, "Snare " + receive.tag}};
    PARAMDESC descs[2]{};
    for (int i = 0; i < 2; ++i) {
      ASSERT_TRUE(held[i].section->GetParamDesc(held[i].id, &descs[i]));
      ASSERT_NE(descs[i].converter, nullptr) << held[i].what;
    }
    receive.receiveAgain();
    for (int i = 0; i < 2; ++i) {
      SCOPED_TRACE(held[i].what);
      EXPECT_EQ(descs[i].converter->Range(), std::make_pair(0, 2));
      const std::string text = shorttext(descs[i].converter->Format(1));
      EXPECT_NE(text.find(held[i].second), std::string::npos) << text;
    }
  }
}

}  // namespace
