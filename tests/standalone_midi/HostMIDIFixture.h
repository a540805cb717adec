#pragma once
// A manager on the virtual MIDI system with a recording unit and plug-in object.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "compat/midi/VirtualMIDI.h"
#include "standalone/midi/PatinaHostMIDIManager.h"
#include "tests/support/Wait.h"

namespace hostmidi_test {

struct Event {
  uint8_t status, d1, d2;
  uint32_t offset;
  bool operator==(const Event&) const = default;
};

class RecordingUnit : public standalone::HostMIDIUnit {
 public:
  explicit RecordingUnit(IPATINAPLUGIN_patinavstinterface1* plugin) : plugin(plugin) {}
  void MIDIEvent(uint8_t s, uint8_t a, uint8_t b, uint32_t off) override {
    std::lock_guard<std::mutex> g(lock);
    events.push_back({s, a, b, off});
  }
  void SysEx(const uint8_t* m, size_t n) override {
    std::lock_guard<std::mutex> g(lock);
    sysex.emplace_back(m, m + n);
  }
  IPATINAPLUGIN_patinavstinterface1* ExchangeInterfaces(PatinaHostPropertyData& data) override {
    if (data.version != kPatinaInterfaceVersion || !data.host) return nullptr;
    host = data.host;
    data.result = plugin;
    return plugin;
  }
  std::vector<Event> Events() {
    std::lock_guard<std::mutex> g(lock);
    return events;
  }
  std::vector<std::vector<uint8_t>> SysExes() {
    std::lock_guard<std::mutex> g(lock);
    return sysex;
  }
  IPATINAPLUGIN_patinavstinterface1* plugin;
  IPATINAHOST_patinavstinterface1* host = nullptr;

 private:
  std::mutex lock;
  std::vector<Event> events;
  std::vector<std::vector<uint8_t>> sysex;
};

// Records every call as text, e.g. "connected 0 17", "f03 17 3 -1".
class RecordingPlugin : public IPATINAPLUGIN_patinavstinterface1 {
 public:
  void GetCombiMIDIChannel(uint8_t* c) override { *c = channel; }
  void OnControllerConnected(int type, MIDIEndpointRef s) override { Add("connected", type, int(s)); }
  void OnControllerDisconnected(MIDIEndpointRef s) override { Add("disconnected", int(s)); }
  void OnExclusiveFunction03(MIDIEndpointRef s, int k, int st) override { Add("f03", int(s), k, st); }
  void OnExclusiveFunction04(uint32_t s, uint8_t a, int32_t b) override { Add("f04", int(s), a, b); }
  void OnExclusiveFunction05(MIDIEndpointRef s, int a, int b, int c) override { Add("f05", int(s), a, b, c); }
  void OnExclusiveFunction07(uint32_t s, int32_t a, uint8_t b) override { Add("f07", int(s), a, b); }
  void OnExclusiveFunction08(MIDIEndpointRef s, int id, bool on) override { Add("f08", int(s), id, on); }
  void OnExclusiveFunction0B(MIDIEndpointRef s, int a, int b) override { Add("f0B", int(s), a, b); }
  void OnExclusiveFunction06(uint32_t s, int32_t a, uint8_t b) override { Add("f06", int(s), a, b); }
  void OnBankOpen() override { Add("open"); }
  void Reserved11() override {}
  void OnBankSaveAs() override { Add("saveas"); }
  void OnPresetImport() override { Add("import"); }
  void OnPresetExport() override { Add("export"); }
  void OnKnobModeChanged(int m) override { Add("knob", m); }

  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> g(lock);
    return calls;
  }
  uint8_t channel = 1;

 private:
  template <class... A>
  void Add(const char* what, A... args) {
    std::string s = what;
    ((s += " " + std::to_string(int(args))), ...);
    std::lock_guard<std::mutex> g(lock);
    calls.push_back(s);
  }
  std::mutex lock;
  std::vector<std::string> calls;
};

inline std::vector<MIDIEndpointRef> AllSources() {
  std::vector<MIDIEndpointRef> v;
  for (ItemCount i = 0, n = MIDIGetNumberOfSources(); i < n; ++i) v.push_back(MIDIGetSource(i));
  return v;
}

// The devices of these tests answer on the virtual MIDI system's threads: once the probed destination has
// carried the probe to its device and every source has carried what came back, every answer is in, however
// late a loaded machine ran those threads. The product's window still bounds the wait.
inline void WaitForSimulatedAnswers(MIDIEndpointRef destination, uint64_t windowMicros) {
  compat::midi::WaitEndpointIdle(destination, windowMicros);
  for (MIDIEndpointRef s : AllSources()) compat::midi::WaitEndpointIdle(s, windowMicros);
}

// The simulated devices always answer, so every reply window lasts a loaded machine's worth of real time
// (`generous`); a test that waits for a window to run out resets it first.
class HostMIDITest : public ::testing::Test {
 protected:
  void SetUp() override {
    generous.emplace();
    CFStringRef name = CFStringCreateWithCString(nullptr, "Patina", kCFStringEncodingUTF8);
    ASSERT_EQ(MIDIClientCreate(name, nullptr, nullptr, &client), noErr);
    CFRelease(name);
  }
  void TearDown() override {
    manager.reset();
    MIDIClientDispose(client);
    generous.reset();
  }
  void Start(bool withPlugin = true) {
    unit = std::make_unique<RecordingUnit>(withPlugin ? &plugin : nullptr);
    manager = std::make_unique<standalone::PatinaHostMIDIManager>(client, *unit);
    manager->SetProbeWait(WaitForSimulatedAnswers);
  }
  void Rebuild() {
    manager->RebuildDataList(AllSources());
    manager->WaitDiscovery();
  }

  std::optional<testsupport::GenerousTimeouts> generous;
  MIDIClientRef client = 0;
  RecordingPlugin plugin;
  std::unique_ptr<RecordingUnit> unit;
  std::unique_ptr<standalone::PatinaHostMIDIManager> manager;
};

}  // namespace hostmidi_test
