// The link with its progress window on the headless toolbox: a cancel click ends a receive or a send
// (closing the cut message with F7), and a large dump sent from the instrument's panel opens
// "Receiving..." by itself while a small one does not.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "LinkTestSupport.h"
#include "tests/support/ProgressClicks.h"
#include "remote/RemoteResult.h"

namespace {

using namespace Q52230;
using namespace linktest;

struct Window : ::testing::Test {
  // The instrument answers every request here.
  testsupport::GenerousTimeouts generous;
  ScriptedDevice synth{"Zemra", "VAEL INC.", "ZEMRA"};
  MiniInstrument instrument{synth};
  RecordingModel model;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};

  void SetUp() override {
    ASSERT_TRUE(link->Connect(&model, true, "Zemra:MIDI", "Zemra:MIDI"));
  }
  void TearDown() override { link->Disconnect(); }
  static compat::midi::LinkShape Rate(uint32_t bytesPerSecond) {
    compat::midi::LinkShape shape;
    shape.bytesPerSecond = bytesPerSecond;
    return shape;
  }
};

TEST_F(Window, CancelEndsAReceiveAndDropsTheRestOfTheDump) {
  synth.Shape(Rate(31250));
  CancelClick click(2.0);
  EXPECT_EQ(link->SendDrumkitDumpReq(eBankID(1), -1), kRemoteCancelled);
  EXPECT_FALSE(link->UIIsActive());
  ASSERT_TRUE(compat::midi::WaitEndpointIdle(synth.Source(), 60000000));
  EXPECT_TRUE(model.Dumps().empty()) << "the rest of the cancelled dump was dropped";
  synth.Shape(Rate(0));
  EXPECT_EQ(link->SendCurProgDumpReq(), 0) << "the next session runs";
}

TEST_F(Window, RequestAfterACancelWaitsForTheRestOfTheDump) {
  synth.Shape(Rate(31250));  // a program bank, 275,616 bytes, takes 8.8 s
  const uint64_t start = compat::NowMicros();
  {
    CancelClick click(3.0);
    EXPECT_EQ(link->SendProgDumpReq(eBankID(2), -1), kRemoteCancelled);
  }
  EXPECT_EQ(link->SendCurProgDumpReq(), 0) << "sent once the instrument had finished the cancelled dump";
  EXPECT_GT(double(compat::NowMicros() - start) / 1e6, 275616 / 31250.0);
  const auto dumps = model.Dumps();
  ASSERT_EQ(dumps.size(), 1u) << "nothing of the cancelled dump arrived";
  EXPECT_EQ(dumps[0].kind, "curprog");
}

// A stop that lands as the reply ends (the plug-in's restore, run in the wait's loop) leaves no late reply
// behind: the reply came whole, so the next request goes out at once instead of after the reply's window
// (half a minute here).
TEST(WindowStop, AStopAsTheReplyEndsLeavesNothingToWaitFor) {
  struct StoppingModel : RecordingModel {
    IRemoteMIDI* link = nullptr;
    int OnRcvCurProgDump(IRemoteMIDI* from, const void* d, unsigned int n) override {
      const int r = RecordingModel::OnRcvCurProgDump(from, d, n);
      link->UIStop();
      return r;
    }
  };
  testsupport::GenerousTimeouts generous;
  ScriptedDevice synth{"Zemra", "VAEL INC.", "ZEMRA"};
  MiniInstrument instrument{synth};
  StoppingModel model;
  std::unique_ptr<IRemoteMIDI> link{RemoteMIDICreate()};
  model.link = link.get();
  ASSERT_TRUE(link->Connect(&model, true, "Zemra:MIDI", "Zemra:MIDI"));
  EXPECT_EQ(link->SendCurProgDumpReq(), kRemoteCancelled);
  ASSERT_EQ(model.Dumps().size(), 1u) << "the reply came whole";
  link->UIClearStop();
  model.link = nullptr;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(link->SendModeAndStateReq(), 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, testsupport::GenerousTimeouts::kRealMicros / 1e6 / 2)
      << "the request waited for a reply that had come";
  link->Disconnect();
}

TEST_F(Window, CancelStopsASendAndClosesTheMessage) {
  synth.ShapeToDevice(Rate(31250));
  const Bytes bank(SysEx::kProgramBankSize, 0x21);
  CancelClick click(2.0);
  EXPECT_EQ(link->SendProgDump(eBankID(0), -1, bank.data(), unsigned(bank.size()), false), kRemoteCancelled);
  ASSERT_TRUE(WaitFor([&] { return !synth.Received().empty(); }));
  const Bytes cut = synth.Received().back();
  EXPECT_LT(cut.size(), 275616u);
  EXPECT_GT(cut.size(), 12u);
  EXPECT_EQ(cut.back(), 0xF7);
  EXPECT_EQ(cut.size() % 1024, 1u) << "whole blocks, then the closing F7";
}

TEST_F(Window, PanelDumpOpensReceivingWhenLarge) {
  std::atomic<bool> shown{false}, stop{false};
  std::thread watcher([&] {
    while (!stop) {
      if (link->UIIsActive()) shown = true;
      compat::SleepMicros(1000);
    }
  });
  synth.Shape(Rate(31250));
  const Bytes small = MiniInstrument::Body(SysEx::kProgramSize, 1);
  synth.Send(SysEx::DumpMessage(SysEx::DumpHead(0, SysEx::kDumpProgram, SysEx::SoundAddress(0, 1)), small.data(),
                                small.size()));
  PumpUntil([&] { return model.Dumps().size() == 1; }, 30000);
  EXPECT_FALSE(shown) << "2,167 bytes open no window";

  const Bytes bank = MiniInstrument::Body(SysEx::kProgramBankSize, 2);
  synth.Send(SysEx::DumpMessage(SysEx::DumpHead(0, SysEx::kDumpProgramBank, SysEx::SoundAddress(2, 0)), bank.data(),
                                bank.size()));
  PumpUntil([&] { return model.Dumps().size() == 2; }, 60000);
  stop = true;
  watcher.join();
  ASSERT_EQ(model.Dumps().size(), 2u);
  EXPECT_EQ(model.Dumps()[1].body, bank);
  EXPECT_TRUE(shown) << "275,616 bytes open Receiving...";
  EXPECT_FALSE(link->UIIsActive()) << "and close it at the dump's end";
}

}  // namespace
