#pragma once
// The plug-in made on its own message thread, as the shared object makes it, in a host that calls in the
// orders real ones do, against the simulated instrument: what the instrument holds and which dumps reach it
// are what a session with a host leaves behind.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "framework/MessageThread.h"
#include "compat/midi/VirtualMIDI.h"
#include "remote/SysExProtocol.h"
#include "tests/plugin/PluginFixture.h"

namespace plugintest {

class HostSessionTest : public testing::Test, protected PluginRig {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim.Register());
    sim.SetMessageObserver([this](const std::vector<uint8_t>& m) {
      if (m.size() < 8 || m[0] != 0xF0) return;
      const auto rx = Q52230::SysEx::ClassifyToInstrument(m.data(), m.size(), m[2] & 0x0F);
      const bool dump = rx.type == Q52230::SysEx::RxType::kDump || rx.type == Q52230::SysEx::RxType::kCurDump;
      // The connection brings the instrument's global data back to it each time: no state of a host's.
      if (dump && !(rx.type == Q52230::SysEx::RxType::kDump && rx.kind == Q52230::SysEx::kDumpGlobal)) ++dumps;
      if (rx.type == Q52230::SysEx::RxType::kDumpRequest) ++requests;
    });
  }
  void TearDown() override {
    host.Close();
    sim.SetMessageObserver(nullptr);
  }

  // The plug-in, not yet connected: its connection is queued on its thread.
  void Start(const char* product = "Plain Host", int32_t version = 1) {
    host.SetProduct(product, version);
    ASSERT_TRUE(host.Start(&OnMessageThread)) << host.Error();
    effect = EffectOf(host);
    ASSERT_NE(nullptr, effect);
  }
  // Once the connection is over, and every call queued before this one has run (a job queued for the top
  // level runs after all queued before it).
  bool Settled() {
    if (!testsupport::WaitFor([&] { return State() != zemra::plugin::SessionState::Loaded &&
                                           State() != zemra::plugin::SessionState::Connecting &&
                                           State() != zemra::plugin::SessionState::Receiving; }))
      return false;
    for (int round = 0; round < 3; ++round) {
      auto ran = std::make_shared<std::promise<void>>();
      std::future<void> done = ran->get_future();
      zemra::message_thread::Post([ran] { ran->set_value(); });
      done.wait();
      if (State() == zemra::plugin::SessionState::Connected && !effect->HasPendingChunk()) return true;
    }
    return State() == zemra::plugin::SessionState::Connected;
  }
  // Settled, the values the host set applied, and everything sent so far handled by the instrument.
  bool Quiet() {
    if (!Settled() || !testsupport::WaitFor([&] { return !effect->HostValuesWaiting(); })) return false;
    for (uint32_t handled = ~0u; handled != sim.MessagesHandled();) {
      handled = sim.MessagesHandled();
      if (!compat::midi::WaitEndpointIdle(sim.Destination(), testsupport::kGenerousMicros) || !Settled()) return false;
    }
    return true;
  }
  // The instrument's memory, once it holds `memory` (what it still gets lands first); the first byte that
  // differs, or -1.
  long EndsAs(const std::vector<uint8_t>& memory) {
    testsupport::WaitFor([&] { return DiffersAt(memory) == -1; }, kSettleMicros);
    return DiffersAt(memory);
  }
  static constexpr uint64_t kSettleMicros = 5000000;
  zemra::plugin::SessionState State() {
    zemra::plugin::SessionState state{};
    zemra::message_thread::Call([&] { state = effect->SessionStateNow(); });
    return state;
  }
  // The instrument's first byte that differs from `memory`, or -1.
  long DiffersAt(const std::vector<uint8_t>& memory) const { return sim.FirstDifference(memory.data(), memory.size()); }

  // Dumps of a state (not the connection's global data) and dump requests the instrument heard.
  std::atomic<int> dumps{0}, requests{0};
};

}  // namespace plugintest
