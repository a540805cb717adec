// Combination play and multi edits travel the real link to the simulated instrument, whose memory
// takes them as the instrument's own sections would; edits made on the instrument come back into
// the image and reach the pages without being sent again.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "SoundWorld.h"
#include "compat/Clock.h"
#include "model/ParamTable.h"
#include "model/Tables.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

// The synth model's receiving side as far as parameter changes go: each reaches the sound section
// of its mode on the receive thread.
class Receiver : public zemra::tools::ImageReceiver {
 public:
  Receiver(CCombiPlaySectionImpl& combi, CMultiSectionImpl& multi) : combi(combi), multi(multi) {}
  int OnRcvParamChange(IRemoteMIDI*, unsigned char mode, int pid, int value) override {
    if (mode == eModeCombiPlay) combi.OnRcvMIDIParam(pid, value, eChgReceived);
    if (mode == eModeMulti) multi.OnRcvMIDIParam(pid, value, eChgReceived);
    received++;
    return 0;
  }
  std::atomic<int> received{0};

 private:
  CCombiPlaySectionImpl& combi;
  CMultiSectionImpl& multi;
};

TEST(CombiMultiLink, EditsReachTheInstrumentInTheirModeAndItsEditsComeBack) {
  // The instrument answers every request; its connect and edits wait on its answers.
  testsupport::GenerousTimeouts generous;
  std::mutex lock;
  std::vector<int> modes;
  Host instrumentHost;
  instrumentHost.notify = false;  // the instrument's receive thread has nobody to tell
  CCombiPlaySectionImpl instrumentCombi;
  CMultiSectionImpl instrumentMulti;
  // Declared after what its receive thread uses, so that it goes first.
  zemra::sim::SimInstrument sim;
  sim.WithMemory([&](zemra::sim::SimMemory& m) {
    ASSERT_TRUE(instrumentCombi.Init(&instrumentHost, nullptr, nullptr, nullptr, &m.image, nullptr, nullptr));
    ASSERT_TRUE(instrumentMulti.Init(&instrumentHost, nullptr, &m.image, nullptr, nullptr, nullptr));
  });
  sim.SetParamApplier([&](zemra::sim::SimMemory&, const SysEx::RxMessage& m) {
    if (m.type != SysEx::RxType::kParamChange) return;
    std::lock_guard<std::mutex> hold(lock);
    modes.push_back(m.mode);
    const int pid = static_cast<int>(m.paramId);
    if (m.mode == eModeCombiPlay) instrumentCombi.OnRcvMIDIParam(pid, m.value, eChgReceived);
    if (m.mode == eModeMulti) instrumentMulti.OnRcvMIDIParam(pid, m.value, eChgReceived);
  });
  ASSERT_TRUE(sim.Register());

  SoundWorld w(eModeCombiPlay);
  Receiver receiver(w.combi, w.multi);
  std::unique_ptr<IRemoteMIDI> link(RemoteMIDICreate());
  ASSERT_TRUE(link->Connect(&receiver, true));
  w.host.remote = link.get();

  // Insert 2 chained to "IFX4" (position 1, slot 4, sent as 1) and timbre 3's bus "Off" (sent as 13).
  const uint32_t combi = OFS_COMBIEDIT, chainTarget = 100 + 64 + 2, bus3 = 836 + 112 * 3 + 22;
  EXPECT_EQ(w.combi.PutParamI(0x2C2D, 1), 1);
  EXPECT_EQ(w.Combi(0x0F39)->PutParamI(0x0F39, 7), 7);
  EXPECT_TRUE(WaitFor([&] { return sim.Read(combi + chainTarget, 1).at(0) == w.image->combiEdit.b[chainTarget]; }))
      << "chain target: editor " << int(w.image->combiEdit.b[chainTarget]) << ", instrument "
      << int(sim.Read(combi + chainTarget, 1).at(0));
  EXPECT_TRUE(WaitFor([&] { return (sim.Read(combi + bus3, 1).at(0) & 0x1F) == (w.image->combiEdit.b[bus3] & 0x1F); }))
      << "bus select: editor " << int(w.image->combiEdit.b[bus3] & 0x1F) << ", instrument "
      << int(sim.Read(combi + bus3, 1).at(0) & 0x1F);

  // Multi: track 2's pan.
  const uint32_t multi = OFS_SEQEDIT, pan2 = 836 + 112 * 2 + 14;
  const uint8_t pan = static_cast<uint8_t>((sim.Read(multi + pan2, 1).at(0) + 7) & 0x7F);
  EXPECT_EQ(w.Multi(0x0D01)->PutParamI(0x0D01, pan), pan);
  EXPECT_TRUE(WaitFor([&] { return sim.Read(multi + pan2, 1).at(0) == pan; })) << "multi pan never arrived";

  // Tone adjust: knob 1's assign of combination timbre 1 and of multi track 5 reaches the
  // instrument's block.
  const CParamTable* tone = CParamTable::GetInstance(TABLEDESC_COMBITRKTADJ, 0);
  const uint32_t knob1 = 836 + 48 + tone->GetAt(static_cast<uint32_t>(tone->PIDToIndex(24)))->offset;
  ASSERT_NE(sim.Read(combi + knob1 + 112 * 1, 1).at(0), 5);
  ASSERT_NE(sim.Read(multi + knob1 + 112 * 5, 1).at(0), 5);
  EXPECT_EQ(w.Combi(0x1D18)->PutParamI(0x1D18, 5), 5);
  EXPECT_EQ(w.Multi(0x3018)->PutParamI(0x3018, 5), 5);
  EXPECT_TRUE(WaitFor([&] { return sim.Read(combi + knob1 + 112 * 1, 1).at(0) == 5; })) << "combination tone adjust";
  EXPECT_TRUE(WaitFor([&] { return sim.Read(multi + knob1 + 112 * 5, 1).at(0) == 5; })) << "multi tone adjust";
  EXPECT_EQ(w.image->combiEdit.b[knob1 + 112 * 1], 5);
  EXPECT_EQ(w.image->seqEdit.b[knob1 + 112 * 5], 5);
  {
    std::lock_guard<std::mutex> hold(lock);
    EXPECT_EQ(modes, (std::vector<int>{eModeCombiPlay, eModeCombiPlay, eModeMulti, eModeCombiPlay, eModeMulti}));
  }

  // From the instrument: timbre 1's send 2 and the multi's insert 1 bus switch ("L/R" as 7).
  w.sink.Watch(w.Combi(0x0D3C), "timbre1");
  w.sink.Watch(&w.multi, "multi");
  const uint32_t handled = sim.MessagesHandled();
  sim.SendParamChange(eModeCombiPlay, 0x0D3C, 77);
  sim.SendParamChange(eModeMulti, 0x650F, 7);
  EXPECT_TRUE(WaitFor([&] { return receiver.received == 2; }));
  w.host.dispatch.Flush();
  EXPECT_EQ(w.Combi(0x0D3C)->GetParamI(0x0D3C), 77);
  EXPECT_EQ(w.multi.GetParamI(0x650F), 1);
  EXPECT_EQ(w.log, (Log{"changed timbre1 d3c", "changed multi 650f"}));
  // And a tone-adjust assign of combination timbre 2.
  w.sink.Watch(w.Combi(0x1E1A), "tone2");
  w.Clear();
  sim.SendParamChange(eModeCombiPlay, 0x1E1A, 5);
  EXPECT_TRUE(WaitFor([&] { return receiver.received == 3; }));
  w.host.dispatch.Flush();
  EXPECT_EQ(w.Combi(0x1E1A)->GetParamI(0x1E1A), 5);
  ASSERT_FALSE(w.log.empty());
  EXPECT_EQ(w.log.front(), "changed tone2 1e1a");
  // A marker the link sends behind anything the edits sent: once the instrument has it, they have arrived.
  std::atomic<bool> marked{false};
  sim.SetMessageObserver([&](const std::vector<uint8_t>& m) {
    if (m == std::vector<uint8_t>{0xF6}) marked = true;
  });
  const uint8_t marker = 0xF6;
  ASSERT_EQ(0, link->SendShortMsg((long long)compat::NowMicros(), &marker, 1));
  EXPECT_TRUE(WaitFor([&] { return marked.load(); })) << "the marker never came";
  sim.SetMessageObserver(nullptr);
  EXPECT_EQ(sim.MessagesHandled(), handled) << "an edit from the instrument went back to it";
  link->Disconnect();
}

}  // namespace
