// A combination edit travels the real link to the simulated instrument, whose memory takes the
// change as the instrument's own combination edit section would apply it.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "SectionDoubles.h"
#include "compat/Clock.h"
#include "model/CombiEditSection.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

TEST(CombiEditLink, EditsAreSentInMode1AndChangeTheInstrumentsMemory) {
  // The instrument answers every request; its connect and edits wait on its answers.
  testsupport::GenerousTimeouts generous;
  std::mutex lock;
  std::vector<int> modes;
  Host instrumentHost;
  instrumentHost.notify = false;  // the receive thread has nobody to tell
  CCombiEditSectionImpl instrumentSide;
  // Declared after what its receive thread uses, so that it goes first.
  zemra::sim::SimInstrument sim;
  sim.WithMemory([&](zemra::sim::SimMemory& m) { ASSERT_TRUE(instrumentSide.Init(&instrumentHost, nullptr, &m.image)); });
  sim.SetParamApplier([&](zemra::sim::SimMemory&, const SysEx::RxMessage& m) {
    if (m.type != SysEx::RxType::kParamChange) return;
    std::lock_guard<std::mutex> hold(lock);
    modes.push_back(m.mode);
    if (m.mode == eModeCombiEdit) instrumentSide.OnRcvMIDIParam(static_cast<int>(m.paramId), m.value, eChgReceived);
  });
  ASSERT_TRUE(sim.Register());

  zemra::tools::ImageReceiver receiver;
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&receiver, true));
  Image image;
  Host host;
  host.remote = link.get();
  CCombiEditSectionImpl combi;
  ASSERT_TRUE(combi.Init(&host, nullptr, image.get()));

  const uint32_t timbre3 = OFS_COMBIEDIT + OFS_COMBI_TIMBRE + SIZE_TIMBRE * 3;
  const uint8_t bankMsb = static_cast<uint8_t>((sim.Read(timbre3 + 3, 1).at(0) + 1) & 0x7F);
  ISection* track = combi.GetTrack()->GetAt(3);
  EXPECT_EQ(track->PutParamI(0x0F05, bankMsb), bankMsb);
  EXPECT_TRUE(WaitFor([&] { return sim.Read(timbre3 + 3, 1).at(0) == bankMsb; })) << "bank MSB never arrived";

  // "Off" of the bus select travels as its raw value and lands as the instrument stores it.
  EXPECT_EQ(track->PutParamI(0x0F39, 6), 6);
  const uint8_t editorBus = image->combiEdit.b[OFS_COMBI_TIMBRE + SIZE_TIMBRE * 3 + 22] & 0x1F;
  EXPECT_TRUE(WaitFor([&] { return (sim.Read(timbre3 + 22, 1).at(0) & 0x1F) == editorBus; }))
      << "bus select: editor " << int(editorBus) << ", instrument " << int(sim.Read(timbre3 + 22, 1).at(0) & 0x1F);
  link->Disconnect();

  std::lock_guard<std::mutex> hold(lock);
  EXPECT_EQ(modes, (std::vector<int>{eModeCombiEdit, eModeCombiEdit}));
}

}  // namespace
