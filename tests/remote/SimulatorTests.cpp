// The link against the simulated instrument: found by search behind other devices, by port name among two
// instruments, by names only while present; its whole memory received byte for byte; its refusals.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "LinkTestSupport.h"
#include "remote/RemoteResult.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

namespace {

using namespace Q52230;
using namespace linktest;
using zemra::sim::SimInstrument;

SimInstrument::Options Channel(uint8_t g) {
  SimInstrument::Options o;
  o.globalChannel = g;
  return o;
}

TEST(Simulator, WholeMemoryFoundBySearchAndReceivedByteForByte) {
  ScriptedDevice mute("Mute", "VAEL INC.", "ZEMRA");
  ScriptedDevice other("Other", "VAEL", "ZEMRA-2");
  // Answers an inquiry as the same maker (0x42) but with 0x16 where the instrument sends 0x15, so
  // the search must read the reply and go on, not take the first device that speaks.
  other.SetResponder([](const Bytes& m) -> Bytes {
    if (m.size() < 5 || m[1] != 0x7E) return {};
    return {0xF0, 0x7E, 0x00, 0x06, 0x02, 0x42, 0x16, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7};
  });
  SimInstrument sim(Channel(4));
  ASSERT_TRUE(sim.Register());
  zemra::tools::ImageReceiver receiver;
  // Declared after the receiver, so the link is destroyed first and never outlives the object it
  // delivers to, even when an ASSERT leaves the test early.
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&receiver, true));
  EXPECT_EQ(link->GetGlobalChannel(), 4);

  // The search had to wait out the mute device; from here on the instrument answers everything.
  testsupport::GenerousTimeouts generous;
  for (const zemra::tools::ReceiveStep& step : zemra::tools::WholeMemorySteps()) {
    ASSERT_EQ(step.run(*link), 0) << step.what;
  }
  link->Disconnect();
  EXPECT_EQ(receiver.DumpsRefused(), 0u);

  const auto differ = receiver.Differences([&](size_t offset, size_t size) { return sim.Read(offset, size); });
  // What follows << is evaluated only when the check fails, so front() is reached only with at
  // least one difference.
  EXPECT_TRUE(differ.empty()) << differ.size() << " areas differ, the first " << differ.front();
  int songs = 0;
  for (unsigned s = 0; s < NUM_SONGS; ++s) songs += receiver.Image().song[s].trailer[0] == 0;
  EXPECT_GT(songs, 0);
}

TEST(Simulator, PortNameFindsTheSecondOfTwoInstruments) {
  testsupport::GenerousTimeouts generous;
  SimInstrument first(Channel(1)), second(Channel(5));
  ASSERT_TRUE(first.Register());
  ASSERT_TRUE(second.Register());
  // The literal name used below rests on this: the instrument registered second gets the suffix
  // #2, so the order of the two Register calls matters.
  ASSERT_EQ(second.PortName(), "USB-MIDI #2");
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&model, true, std::string("USB-MIDI #2")));
  // The channels differ (1 and 5), so this shows which of the two instruments the link found.
  EXPECT_EQ(link->GetGlobalChannel(), 5);
  ASSERT_EQ(link->SendCurProgDumpReq(), 0);
  EXPECT_TRUE(model.Dumps()[0].body == second.Read(OFS_PROGEDIT, SIZE_PROG));
}

TEST(Simulator, ConnectByNamesOnlyWhileTheInstrumentIsThere) {
  testsupport::GenerousTimeouts generous;  // the failed connects find no port and ask nothing
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  EXPECT_FALSE(link->Connect(&model, true, "ZEMRA:USB-MIDI", "ZEMRA:USB-MIDI"));
  SimInstrument sim;
  ASSERT_TRUE(sim.Register());
  ASSERT_TRUE(link->Connect(&model, true, "ZEMRA:" + sim.PortName(), "ZEMRA:" + sim.PortName()));
  link->Disconnect();
  // Having connected under these names before must not help: once the instrument is gone, the same
  // call fails as it did at first.
  sim.Unregister();
  EXPECT_FALSE(link->Connect(&model, true, "ZEMRA:" + sim.PortName(), "ZEMRA:" + sim.PortName()));
}

TEST(Simulator, RefusalsAndSilenceComeBackAsCodes) {
  // Optional, so that the long time-outs can be dropped in the middle of the test, before the one
  // request that has to time out.
  std::optional<testsupport::GenerousTimeouts> generous{std::in_place};
  SimInstrument sim;
  ASSERT_TRUE(sim.Register());
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&model, true));
  const Bytes program(SIZE_PROG, 0x55);
  zemra::sim::SimFaults faults;
  faults.refuseReport = 0x02;
  sim.SetFaults(faults);
  EXPECT_EQ(link->SendProgDump(eBankID(0), 3, program.data(), SIZE_PROG, true), kRemoteProtected);
  EXPECT_EQ(link->SendModeChange(2), kRemoteProtected);
  faults = {};
  sim.SetFaults(faults);
  EXPECT_EQ(link->SendProgDump(eBankID(0), 3, program.data(), SIZE_PROG, false), 0);
  // Program 3 of bank 0 starts three records into the program area, hence 3 * SIZE_PROG.
  EXPECT_TRUE(sim.Read(OFS_PROG + 3 * SIZE_PROG, SIZE_PROG) == program) << "the dump reached memory";
  faults.noReply = true;
  sim.SetFaults(faults);
  generous.reset();
  EXPECT_EQ(link->SendGlobalDumpReq(), kRemoteTimeout);
}

}  // namespace
