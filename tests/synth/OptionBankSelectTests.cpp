// A tone-adjust Select over an option bank: the page picks positions in the bank's list, the instrument gets
// sample numbers, and the lowest value ("PROG", as the program) reaches it as the -1 both sides keep. A
// built-in bank's lowest goes as it is, Min # - 1 in the instrument's own numbers, which it keeps.
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "model/ExBank.h"
#include "model/StringUtils.h"
#include "model/Tables.h"
#include "remote/SysExProtocol.h"
#include "tests/synth/SimModelTest.h"

using namespace Q52230;

namespace {

constexpr int kMinAssign = 0x011C, kSelectAssign = 0x011E;  // knob slots 10 and 11; their values follow
constexpr size_t kSelectValueAt = 864 + 4 * 3 + 2;          // knob slot 11's value in the program record

class OptionBankSelectTest : public synthtest::SimModelTest {
 protected:
  void SetUp() override {
    // Samples numbered away from their list positions: 100, 101, 102.
    sim.SetOptionBanks({{0x20, true, "EXM", "Multisamples", {"Strings", "Brass", "Choir"}, 100}});
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, false));
    ASSERT_EQ(model->GetExBankManager()->GetMSBankList()->GetNumOfBanks(), 1);
    sim.SetParamApplier([this](zemra::sim::SimMemory& m, const SysEx::RxMessage& r) {
      if (r.paramId == uint32_t(kSelectAssign + 1)) selectSent = r.value;
      zemra::sim::SimInstrument::DefaultApplier(m, r);
    });
    ASSERT_TRUE(model->GetEditBuffer(3)->FindSectionByPID(0x0301, &osc));
    ASSERT_TRUE(model->GetEditBuffer(2)->FindSectionByPID(kSelectAssign, &toneAdjust));
  }
  void TearDown() override {
    sim.SetParamApplier(nullptr);
    SimModelTest::TearDown();
  }
  // Puts a value as a page does and waits until the instrument has taken what it sent.
  void Put(ISection* section, int id, int value) {
    if (section->GetParamI(id) == value) return;
    const uint32_t before = sim.MessagesHandled();
    section->PutParamI(id, value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis))
        << std::hex << id;
  }
  int16_t InstrumentsSelect() const {
    const std::vector<uint8_t> bytes = sim.Read(OFS_PROGEDIT + kSelectValueAt, 2);
    return int16_t(bytes[0] | bytes[1] << 8);
  }
  int16_t EditorsSelect() const {
    const uint8_t* at = model->GetRawChunkPtr()->progEdit.b + kSelectValueAt;
    return int16_t(at[0] | at[1] << 8);
  }

  std::atomic<int32_t> selectSent{INT_MIN};
  ISection* osc = nullptr;
  ISection* toneAdjust = nullptr;
};

TEST_F(OptionBankSelectTest, ProgReachesTheInstrumentAsWhatBothSidesKeep) {
  const struct {
    const char* what;
    int bank, min;     // OSC1's bank; Min # as the page picks it
    int pick, number;  // a Select the page picks, and the number the instrument gets for it
    int progSent;      // what the instrument gets (and keeps) for "PROG"
  } cases[] = {
      {"an option bank, Min # its second sample", NUM_OF_DEFAULTBANKS, 1, 2, 102, -1},
      {"ROM mono, Min # 10", 0, 10, 12, 12, 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Put(osc, 0x0300, 1);
    Put(osc, 0x0301, c.bank);
    Put(toneAdjust, kMinAssign, 42);
    Put(toneAdjust, kMinAssign + 1, c.min);
    Put(toneAdjust, kSelectAssign, 40);

    Put(toneAdjust, kSelectAssign + 1, c.pick);
    EXPECT_EQ(selectSent.load(), c.number);
    EXPECT_EQ(InstrumentsSelect(), c.number);
    EXPECT_EQ(EditorsSelect(), c.number);

    PARAMDESC d{};
    ASSERT_TRUE(toneAdjust->GetParamDesc(kSelectAssign + 1, &d));
    ASSERT_EQ(shorttext(d.converter->Format(d.minValue)), "PROG");
    Put(toneAdjust, kSelectAssign + 1, d.minValue);
    EXPECT_EQ(selectSent.load(), c.progSent);
    EXPECT_EQ(InstrumentsSelect(), c.progSent);
    EXPECT_EQ(EditorsSelect(), -1);
  }
}

}  // namespace
