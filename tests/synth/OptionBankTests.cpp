// The option sample banks at work: every bank the instrument lists serves the oscillators' zones and the
// drum kits' layers, which show its samples by their place in its list and send the instrument their numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compat/toolbox/EventLoop.h"
#include "model/ExBank.h"
#include "model/StringUtils.h"
#include "model/Tables.h"
#include "tests/support/Wait.h"
#include "tests/synth/SimModelTest.h"

using namespace Q52230;

namespace {

// Three option banks of each kind, one more than the bank rows have names for, their samples numbered away
// from their lists: multisamples 100-102, 200-202, 300-302; drum samples 500-502, 600-602, 700-702. The
// instrument marks every other sample compressed and gives sample i (i mod 8) extra start points.
class OptionBankTest : public synthtest::SimModelTest {
 protected:
  static constexpr int kBanks = 3;
  static int Number(bool multisamples, int bank, int position) {
    return (multisamples ? 100 : 500) + 100 * bank + position;
  }
  static std::string Name(bool multisamples, int bank, int position) {
    return std::string(multisamples ? "M" : "D") + char('A' + bank) + std::to_string(position);
  }

  void SetUp() override {
    std::vector<zemra::sim::SimOptionBank> banks;
    for (int b = 0; b < kBanks; ++b) {
      for (bool ms : {true, false}) {
        std::vector<std::string> names;
        for (int i = 0; i < 3; ++i) names.push_back(Name(ms, b, i));
        banks.push_back({uint8_t((ms ? 0x20 : 0x30) + b), ms, Name(ms, b, 0).substr(0, 2), "Bank " + Name(ms, b, 0),
                         names, uint16_t(Number(ms, b, 0))});
      }
    }
    sim.SetOptionBanks(banks);
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(model->Connect(false, true));
    ASSERT_EQ(model->GetExBankManager()->GetMSBankList()->GetNumOfBanks(), kBanks);
    ASSERT_EQ(model->GetExBankManager()->GetDSBankList()->GetNumOfBanks(), kBanks);
  }

  // Puts a value as a page does and waits until the instrument has taken what it sent.
  void Put(ISection* section, int id, int value) {
    const uint32_t before = sim.MessagesHandled();
    section->PutParamI(id, value);
    ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis))
        << std::hex << id;
  }
  static PARAMDESC Desc(ISection* section, int id) {
    PARAMDESC d{};
    EXPECT_TRUE(section->GetParamDesc(id, &d)) << std::hex << id;
    return d;
  }
  static bool ReadOnly(ISection* section, int id) { return (Desc(section, id).flags & PFLAG_READONLY) != 0; }
  int InstrumentsNumber(size_t at) const {
    const std::vector<uint8_t> bytes = sim.Read(at, 2);
    return (bytes[0] | bytes[1] << 8) & 0x3FFF;
  }

  // Picks each bank for a zone (layer) and in it the second and third samples: the list is the bank's, the
  // instrument gets the samples' numbers, and the start offset and the switch follow each sample's entry.
  struct Ids {
    int bank, sample, start, uncompressedOnly;
  };
  void PickFromEveryBank(ISection* section, bool multisamples, const Ids& ids, size_t sampleAt) {
    const auto [bankId, sample, start, uncompressedOnly] = ids;
    for (int b = 0; b < kBanks; ++b) {
      SCOPED_TRACE("option bank " + std::to_string(b));
      Put(section, bankId, NUM_OF_DEFAULTBANKS + b);
      const PARAMDESC d = Desc(section, sample);
      EXPECT_EQ(d.minValue, 0);
      EXPECT_EQ(d.maxValue, 2);
      ASSERT_NE(d.converter, nullptr);
      EXPECT_NE(shorttext(d.converter->Format(1)).find(Name(multisamples, b, 1)), std::string::npos)
          << shorttext(d.converter->Format(1));
      for (int position : {1, 2}) {
        SCOPED_TRACE("its sample " + std::to_string(position));
        Put(section, sample, position);
        EXPECT_EQ(section->GetParamI(sample), position);
        const int number = Number(multisamples, b, position);
        compat::PumpEventsUntil([&] { return InstrumentsNumber(sampleAt) == number; }, testsupport::kGenerousMillis);
        EXPECT_EQ(InstrumentsNumber(sampleAt), number);
        EXPECT_EQ(Desc(section, start).maxValue, position) << "its extra start points";
        EXPECT_FALSE(ReadOnly(section, start));
        EXPECT_EQ(ReadOnly(section, uncompressedOnly), position == 2) << "only an uncompressed sample";
      }
    }
  }
};

TEST_F(OptionBankTest, EveryListedBankServesTheOscillatorsZones) {
  ISection* osc = nullptr;
  ASSERT_TRUE(model->GetEditBuffer(3)->FindSectionByPID(0x0302, &osc));
  Put(osc, 0x0000, 1);  // Double, so that OSC2 counts
  const size_t oscillators = OFS_PROGEDIT + OFS_PROG_OSC;
  const struct {
    const char* what;
    int type;  // the zone's first id, "in use"
    size_t sampleAt;
  } zones[] = {{"OSC1 zone 1", 0x0300, oscillators + 168 + 2}, {"OSC2 zone 3", 0x130C, oscillators + 608 + 16 + 2}};
  for (const auto& z : zones) {
    SCOPED_TRACE(z.what);
    Put(osc, z.type, 1);
    PickFromEveryBank(osc, true, {z.type + 1, z.type + 2, z.type + 4, z.type + 5}, z.sampleAt);
  }
}

TEST_F(OptionBankTest, EveryListedBankServesTheDrumKitsLayers) {
  constexpr int kKey = 36;
  IGlobalArraySection* kits = model->GetDrumKits();
  const uint32_t before = sim.MessagesHandled();
  kits->Select(0, kKey);
  ASSERT_TRUE(compat::PumpEventsUntil([&] { return sim.MessagesHandled() > before; }, testsupport::kGenerousMillis));
  const int layer0 = kKey << 8 | 13;  // the layer's switch; its bank, sample, start and switch follow
  Put(kits, layer0, 1);
  PickFromEveryBank(kits, false, {layer0 + 1, layer0 + 2, layer0 + 3, layer0 + 4},
                    OFS_DRUMKIT + OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * kKey + 2);
}

}  // namespace
