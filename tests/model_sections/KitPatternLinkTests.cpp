// Kit and pattern edits made while the instrument plays a program travel the real link to the
// simulated instrument inside Global mode, and the instrument returns to the program.
#include <gtest/gtest.h>

#include <memory>

#include "SectionDoubles.h"
#include "compat/Clock.h"
#include "model/ArpPatSection.h"
#include "model/DrumKitSection.h"
#include "remote/GlobalModeLink.h"
#include "remote/RemoteResult.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

TEST(KitPatternLink, EditsInProgramModeReachTheInstrumentInGlobalMode) {
  // The instrument answers every request; its connect and edits wait on its answers.
  testsupport::GenerousTimeouts generous;
  // The instrument applies what it receives through sections of its own over its memory.
  Host instrumentHost;
  instrumentHost.notify = false;
  CDrumKitSectionImpl instrumentKits;
  CArpPatSectionImpl instrumentPatterns;
  zemra::sim::SimInstrument sim;
  sim.WithMemory([&](zemra::sim::SimMemory& m) {
    ASSERT_TRUE(instrumentKits.Init(&instrumentHost, m.image.drumkit, nullptr, nullptr));
    ASSERT_TRUE(instrumentPatterns.Init(&instrumentHost, m.image.arppattern, nullptr));
  });
  sim.SetParamApplier([&](zemra::sim::SimMemory&, const SysEx::RxMessage& m) {
    const int pid = static_cast<int>(m.sub << 8 | m.parameter);
    if (m.type == SysEx::RxType::kDrumKitParamChange)
      instrumentKits.OnRcvMIDIGlobalArrayParam(pid, m.kit, m.value, eChgReceived);
    else if (m.type == SysEx::RxType::kArpPatternParamChange)
      instrumentPatterns.OnRcvMIDIGlobalArrayParam(pid, m.pattern + 5, m.value, eChgReceived);
  });
  ASSERT_TRUE(sim.Register());

  zemra::tools::ImageReceiver receiver;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&receiver, true));
  ASSERT_EQ(link->SendModeChange(eModeProgPlay), kRemoteOK);
  // The plain link refuses these edits outside Global mode.
  ASSERT_EQ(link->SendDrumkitParamChange(3, 4, 8, 1), kRemoteWrongMode);

  CGlobalModeEditLink globalModeLink(*link);
  Image image;
  Host host;
  host.remote = &globalModeLink;
  CDrumKitSectionImpl kits;
  CArpPatSectionImpl patterns;
  ASSERT_TRUE(kits.Init(&host, image->drumkit, nullptr, nullptr));
  ASSERT_TRUE(patterns.Init(&host, image->arppattern, nullptr));

  kits.Select(3, 4);
  EXPECT_EQ(kits.PutParamI(4 << 8 | 8, 99), 99);
  const size_t level = OFS_DRUMKIT + 3 * SIZE_DRUMKIT + 24 + 196 * 4 + 162;
  EXPECT_TRUE(WaitFor([&] { return sim.Read(level, 1).at(0) == 99; })) << "the kit edit never arrived";

  patterns.Select(7, 0);
  EXPECT_EQ(patterns.PutParamI(0x0208, 100), 100);  // user pattern 2, step 3 velocity
  const size_t velocity = OFS_ARPPATTERN + 2 * SIZE_ARPPATTERN + 40 + 8 * 2 + 2;
  EXPECT_TRUE(WaitFor([&] { return sim.Read(velocity, 1).at(0) == 100; })) << "the pattern edit never arrived";

  EXPECT_EQ(sim.Mode(), eModeProgPlay);
  EXPECT_EQ(link->GetMode(), eModeProgPlay);
  link->Disconnect();
}

}  // namespace
