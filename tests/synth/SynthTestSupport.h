#pragma once
// What the synth model's tests share: a preference store of their own, a link double that records
// what the model sends, and a sink that records what the model tells its listeners.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compat/toolbox/CFPreferences.h"
#include "synth/RemoteSynthImpl.h"
#include "tests/framework/TestTempDir.h"
#include "tests/model/FakeHost.h"

namespace synthtest {

using Log = std::vector<std::string>;

// Connected or not as the test says; records short messages and mode changes.
class RecordingLink : public fake::RemoteMIDI {
 public:
  bool connects = true;
  int globalChannel = 0;
  Log sent;
  int32_t SendShortMsg(long long, const void* data, unsigned size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    std::string text = "short";
    for (unsigned i = 0; i < size; ++i) text += " " + std::to_string(b[i]);
    sent.push_back(text);
    return 0;
  }
  int32_t SendModeChange(unsigned char mode) override {
    sent.push_back("mode " + std::to_string(mode));
    return 0;
  }
  bool Connect(Q52230::IRemoteMIDICallback*, bool) override { return connects; }
  int GetGlobalChannel() const override { return globalChannel; }
};

class RecordingSink : public Q52230::IRemoteSynthSink, public Q52230::IRemoteSynthMIDISink {
 public:
  Log events;
  void OnRemoteSynthConnectionStateChanged(Q52230::IRemoteSynth*, bool c, bool r) override {
    Add("connection " + std::to_string(c) + std::to_string(r));
  }
  void OnRemoteSynthExtCtlStateChanged(Q52230::IRemoteSynth*, const Q52230::SExtCtlState&) override {
    Add("extctl");
  }
  void OnRemoteSynthMasterVolumeChanged(Q52230::IRemoteSynth*, unsigned v) override {
    Add("volume " + std::to_string(v));
  }
  void OnRemoteSynthModeChanged(Q52230::IRemoteSynth*, int m) override { Add("mode " + std::to_string(m)); }
  void OnRemoteSynthCurSoundChanged(Q52230::IRemoteSynth*, const Q52230::SSoundIndex& s) override {
    Add("sound " + std::to_string(s.bank) + "/" + std::to_string(s.number));
  }
  void OnRemoteSynthBankListChanged(Q52230::IRemoteSynth*, Q52230::eMode m, const Q52230::SSoundIndex& s) override {
    Add("banks " + std::to_string(m) + " " + std::to_string(s.bank) + "/" + std::to_string(s.number));
  }
  void OnRemoteSynthAuditionStateChanged(Q52230::IRemoteSynth*, bool r) override {
    Add("audition " + std::to_string(r));
  }
  void OnRemoteSynthProgramModeChanged(Q52230::IRemoteSynth*, int) override { Add("program mode"); }
  void OnRemoteSynthBeginUIUtility(Q52230::IRemoteSynth*) override { Add("begin utility"); }
  void OnRemoteSynthEndUIUtility(Q52230::IRemoteSynth*, bool c) override { Add("end utility " + std::to_string(c)); }
  void OnRemoteSynthSeqStateChanged(Q52230::IRemoteSynth*, bool r) override { Add("seq " + std::to_string(r)); }
  void OnRemoteSynthMIDIIn(Q52230::IRemoteSynth*, const void* data, unsigned length) override {
    const auto* b = static_cast<const uint8_t*>(data);
    std::string text = "midi";
    for (unsigned i = 0; i < length; ++i) text += " " + std::to_string(b[i]);
    Add(text);
  }

 private:
  void Add(const std::string& e) { events.push_back(e); }
};

// Each test gets preferences and data files of its own, so the options start from their defaults.
class TempPreferences {
 public:
  TempPreferences() {
    setenv("XDG_CONFIG_HOME", dir.path.c_str(), 1);
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);  // the macro preset file
    compat::ForgetPreferences();
  }
  ~TempPreferences() { compat::ForgetPreferences(); }
  TestTempDir dir;
};

// A model over a recording link.
class ModelTest : public testing::Test {
 protected:
  TempPreferences preferences;
  // Outlive the model, which tells its sinks when it disconnects on destruction.
  RecordingSink sink, other;
  RecordingLink* link = new RecordingLink;
  std::unique_ptr<Q52230::CRemoteSynthImpl> model = std::make_unique<Q52230::CRemoteSynthImpl>(nullptr, link);
  Q52230::CHUNK_REMOTESYNTH& image = *model->GetRawChunkPtr();
};

}  // namespace synthtest
