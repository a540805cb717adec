// Pacing writes to a hardware port against a modelled port: a 4,096-byte output buffer draining at a set
// rate, which loses whatever is handed over beyond its room (as the kernel's sequencer-to-MIDI client does).
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "compat/Clock.h"
#include "compat/midi/PortPacer.h"
#include "compat/midi/VirtualMIDI.h"

namespace {

using namespace compat::midi;

class ModelledHardwarePort : public PacedPort {
 public:
  explicit ModelledHardwarePort(uint32_t bytesPerSecond) : rate(bytesPerSecond) {}

  size_t Room() override {
    Drain();
    return kBuffer - buffered.size();
  }
  long Write(const Byte* data, size_t size) override {
    Drain();
    const size_t fits = std::min(size, kBuffer - buffered.size());
    buffered.insert(buffered.end(), data, data + fits);
    lost += size - fits;
    return long(size);  // the port does not say that it dropped bytes
  }
  void WaitRoom(uint64_t micros) override { compat::SleepMicros(std::min<uint64_t>(micros, 1000000 / rate + 1)); }

  std::vector<Byte> Arrived() {
    Drain();
    std::vector<Byte> all = arrived;
    all.insert(all.end(), buffered.begin(), buffered.end());
    return all;
  }
  size_t lost = 0;

 private:
  static constexpr size_t kBuffer = 4096;
  void Drain() {
    const uint64_t now = compat::NowMicros();
    if (!start) start = now;
    const size_t drained = size_t((now - start) * rate / 1000000) - drainedTotal;
    const size_t n = std::min(drained, buffered.size());
    arrived.insert(arrived.end(), buffered.begin(), buffered.begin() + long(n));
    buffered.erase(buffered.begin(), buffered.begin() + long(n));
    drainedTotal += drained;  // an empty buffer drains nothing, but the wire's time still passes
  }

  uint32_t rate;
  uint64_t start = 0;
  size_t drainedTotal = 0;
  std::vector<Byte> buffered, arrived;
};

std::vector<Byte> Bank() {
  std::vector<Byte> bank(241152);
  for (size_t i = 0; i < bank.size(); ++i) bank[i] = Byte((i * 13) & 0x7F);
  return bank;
}

TEST(Pacing, AWholeBankArrivesWholeAtDinAndAtUsbRates) {
  const std::vector<Byte> bank = Bank();
  for (uint32_t rate : {kDinBytesPerSecond, 100000u}) {
    ModelledHardwarePort port(rate);
    const uint64_t start = compat::NowMicros();
    ASSERT_TRUE(PacedWrite(port, bank.data(), bank.size(), 5000000)) << rate;
    // The write returns once the last bytes are in the buffer: the time of the rest at the port's rate.
    const double seconds = double(compat::NowMicros() - start) / 1e6;
    EXPECT_GT(seconds, double(bank.size() - 4096) / rate * 0.95) << rate;
    EXPECT_EQ(port.lost, 0u) << rate;
    EXPECT_EQ(port.Arrived(), bank) << rate;
  }
}

TEST(Pacing, APortThatReportsNoRoomIsPacedAsADinPort) {
  const std::vector<Byte> bank = Bank();
  ModelledHardwarePort port(kDinBytesPerSecond);
  DrainModel model(kModelledPortBuffer, kDinBytesPerSecond);
  for (size_t at = 0; at < bank.size(); at += 256) {
    const size_t n = std::min<size_t>(256, bank.size() - at);
    model.Take(n);
    port.Write(bank.data() + at, n);
  }
  EXPECT_EQ(port.lost, 0u);
  EXPECT_EQ(port.Arrived(), bank);
}

TEST(Pacing, WithoutPacingTheSameSendLosesBytes) {
  const std::vector<Byte> bank = Bank();
  ModelledHardwarePort port(100000);
  for (size_t at = 0; at < bank.size(); at += 256) port.Write(bank.data() + at, std::min<size_t>(256, bank.size() - at));
  EXPECT_GT(port.lost, bank.size() / 2);
  EXPECT_NE(port.Arrived(), bank);
}

}  // namespace
