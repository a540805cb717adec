// Program edits travel the real link to the simulated instrument, whose memory takes each change
// as the instrument's own program sections would apply it. A last, known change closes each run,
// so that everything sent before it has arrived when it has.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "ProgDoubles.h"
#include "compat/Clock.h"
#include "model/InitChunks.h"
#include "model/ProgEditSection.h"
#include "model/ProgPlaySection.h"
#include "sim/SimInstrument.h"
#include "tools/ImageReceiver.h"

using namespace Q52230;
using namespace sectiontest;

namespace {

struct Received {
  int mode, pid, value;
  bool operator==(const Received&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Received& r) {
  return os << "{" << r.mode << ", " << Hex(r.pid) << ", " << r.value << "}";
}

struct ProgLinkTest : ::testing::Test {
  // The instrument answers every request; first in, last out, it covers the connect and the disconnection.
  testsupport::GenerousTimeouts generous;
  std::mutex lock;
  std::vector<Received> received;
  Host instrumentHost;
  CProgEditSectionImpl instrumentEdit;
  CProgPlaySectionImpl instrumentPlay;
  // Declared after what its receive thread uses, so that it goes first.
  zemra::sim::SimInstrument sim;
  zemra::tools::ImageReceiver receiver;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};
  Image image;
  Host host;

  void SetUp() override {
    instrumentHost.notify = false;  // the receive thread has nobody to tell
    sim.WithMemory([&](zemra::sim::SimMemory& m) {
      m.image.progEdit = INITCHUNK_PROG;
      ASSERT_TRUE(instrumentEdit.Init(&instrumentHost, nullptr, &instrumentPlay, nullptr, &m.image, nullptr));
      ASSERT_TRUE(instrumentPlay.Init(&instrumentHost, nullptr, nullptr, &instrumentEdit, nullptr, &m.image));
    });
    sim.SetParamApplier([&](zemra::sim::SimMemory&, const SysEx::RxMessage& m) {
      if (m.type != SysEx::RxType::kParamChange) return;
      std::lock_guard<std::mutex> hold(lock);
      received.push_back({m.mode, static_cast<int>(m.paramId), m.value});
      if (m.mode == eModeProgEdit) instrumentEdit.OnRcvMIDIParam(static_cast<int>(m.paramId), m.value, eChgReceived);
      if (m.mode == eModeProgPlay) instrumentPlay.OnRcvMIDIParam(static_cast<int>(m.paramId), m.value, eChgReceived);
    });
    ASSERT_TRUE(sim.Register());
    ASSERT_TRUE(link->Connect(&receiver, true));
    host.remote = link.get();
  }
  void TearDown() override {
    link->Disconnect();
  }

  // Sends the closing change and returns everything the instrument took before and with it.
  std::vector<Received> Close(ISection& section, int pid, int value, int mode) {
    section.PutParamI(pid, value);
    const Received last{mode, pid, section.GetParamI(pid)};
    EXPECT_TRUE(WaitFor([&] {
      std::lock_guard<std::mutex> hold(lock);
      return !received.empty() && received.back() == last;
    })) << "the closing change never arrived";
    std::lock_guard<std::mutex> hold(lock);
    return received;
  }
  std::vector<uint8_t> InstrumentProgram() { return sim.Read(OFS_PROGEDIT, SIZE_PROG); }
};

TEST_F(ProgLinkTest, OscillatorEditsArriveInTheInstrumentsNumbers) {
  CProgEditSectionImpl edit;
  ASSERT_TRUE(edit.Init(&host, nullptr, nullptr, nullptr, image.get(), nullptr));
  edit.OnReinitialized(nullptr);
  CProgEditOSCSectionImpl& osc = edit.OSC();

  osc.PutParamI(0x030C, 1);   // trigger 3 in use
  osc.PutParamI(0x030D, 1);   // its bank: the selection starts over, offset and reverse cleared locally
  edit.PutParamI(0x0000, 2);  // Drums: the remembered kit comes back
  osc.PutParamI(0x0302, 50);  // a preset kit
  edit.PutParamI(0x0000, 3);  // Double Drums
  const auto all = Close(osc, 0x0100, 10, eModeProgEdit);
  const std::vector<Received> expected = {
      {3, 0x030C, 1}, {3, 0x030D, 1}, {3, 0x030E, 0}, {3, 0x0000, 2}, {3, 0x0302, 0},
      {3, 0x0302, 146}, {3, 0x0000, 5}, {3, 0x0302, 146}, {3, 0x1302, 0}, {3, 0x0100, 10},
  };
  EXPECT_EQ(all, expected);
  const auto mine = std::vector<uint8_t>(image->progEdit.b, image->progEdit.b + SIZE_PROG);
  EXPECT_EQ(InstrumentProgram(), mine) << "the instrument's program differs from the editor's";
}

TEST_F(ProgLinkTest, PlayEditsArriveAsTheInstrumentCountsThem) {
  CProgEditSectionImpl edit;
  CProgPlaySectionImpl play;
  ASSERT_TRUE(edit.Init(&host, nullptr, &play, nullptr, image.get(), nullptr));
  ASSERT_TRUE(play.Init(&host, nullptr, nullptr, &edit, nullptr, image.get()));
  play.OnReinitialized(nullptr);

  play.PutParamI(0x0B00, 1);    // user patterns ...
  play.PutParamI(0x0B01, 900);  // ... number 900
  play.PutParamI(0x0B00, 0);    // back to the presets: the number follows
  play.PutParamI(0x0008, 1);    // SW1 on ...
  play.PutParamI(0x000A, 1);    // ... and momentary: released here and there without a message
  play.PutParamI(0x0D28, 1);    // IFX1 chained to IFX4
  play.PutParamI(0x0D2C, 2);
  play.PutParamI(0x0D10, 1);    // IFX2 bus Off
  play.PutParamI(0x0D01, 172);  // a double-size effect: the instrument resets the block itself
  const auto all = Close(play, 0x0012, 77, eModeProgPlay);
  const std::vector<Received> expected = {
      {2, 0x0B00, 1}, {2, 0x0B01, 900}, {2, 0x0B00, 0}, {2, 0x0B01, 605}, {2, 0x0008, 1}, {2, 0x000A, 1},
      {2, 0x0D28, 1}, {2, 0x0D2C, 2},   {2, 0x0D10, 7}, {2, 0x0D01, 172}, {2, 0x0012, 77},
  };
  EXPECT_EQ(all, expected);
  const auto mine = std::vector<uint8_t>(image->progEdit.b, image->progEdit.b + SIZE_PROG);
  EXPECT_EQ(InstrumentProgram(), mine) << "the instrument's program differs from the editor's";
}

}  // namespace
