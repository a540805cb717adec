// An effect edit travels the real link to the simulated instrument and lands in its memory, where
// the instrument's own effect slot applies it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "SectionDoubles.h"
#include "model/FXSection.h"
#include "model/InitChunks.h"
#include "sim/SimInstrument.h"
#include "tests/remote/LinkTestSupport.h"
#include "tools/ImageReceiver.h"

using namespace Q52230;

namespace {

constexpr int kIFX1 = 0x2D00;
constexpr uint32_t kIFX1Block = OFS_COMBIEDIT + 24;  // insert effect 1 of the combination buffer

TEST(FXSectionLink, AnEditReachesTheInstrumentsMemory) {
  // The instrument answers every request; its connect and edits wait on its answers.
  testsupport::GenerousTimeouts generous;
  constexpr unsigned kType = 78;
  std::mutex lock;
  std::vector<int> modes;
  sectiontest::Host instrumentHost;
  instrumentHost.notify = false;  // the receive thread has nobody to tell
  CFXSectionImpl instrumentSlot;
  // Declared after what its receive thread uses, so that it goes first.
  zemra::sim::SimInstrument sim;
  sim.WithMemory([&](zemra::sim::SimMemory& m) {
    ASSERT_TRUE(instrumentSlot.Init(&instrumentHost, 0, eModeCombiPlay, kIFX1, m.image.combiEdit.b + 24));
    instrumentSlot.ResetFXType(kType);
  });
  sim.SetParamApplier([&](zemra::sim::SimMemory&, const SysEx::RxMessage& m) {
    if (m.type != SysEx::RxType::kParamChange) return;
    std::lock_guard<std::mutex> hold(lock);
    modes.push_back(m.mode);
    if (m.mode == eModeCombiPlay && (m.paramId & ~0x3Fu) == kIFX1)
      instrumentSlot.OnRcvMIDIParam(static_cast<int>(m.paramId), m.value, eChgReceived);
  });
  ASSERT_TRUE(sim.Register());

  zemra::tools::ImageReceiver receiver;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&receiver, true));
  sectiontest::Host host;
  host.remote = link.get();
  uint8_t slot[SIZE_FXSET] = {};
  CFXSectionImpl fx;
  ASSERT_TRUE(fx.Init(&host, 0, eModeCombiPlay, kIFX1, slot));
  fx.ResetFXType(kType);

  EXPECT_EQ(fx.PutParamI(kIFX1 + 0, 14250), 14250);  // BPM
  EXPECT_EQ(fx.PutParamI(kIFX1 + 3, 7), 7);          // tap 1 times
  const std::vector<uint8_t> edited(slot, slot + 64);
  ASSERT_NE(edited, std::vector<uint8_t>(VINITCHUNK_FX + 64 * kType, VINITCHUNK_FX + 64 * (kType + 1)));
  EXPECT_TRUE(linktest::WaitFor([&] { return sim.Read(kIFX1Block, 64) == edited; })) << "the edits never arrived";
  link->Disconnect();

  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(modes, (std::vector<int>{eModeCombiPlay, eModeCombiPlay})) << "indicators are never sent";
}

}  // namespace
