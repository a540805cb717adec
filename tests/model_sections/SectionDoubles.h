#pragma once
// Doubles around the global and combination edit sections. Everything they are told lands in one
// log, in order: the synth model's settings, the link's global channel, the realtime controls'
// reinitialisation, the arpeggio-pattern selection and the section notifications.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "model/RemoteSynthChunk.h"
#include "model/SectionImpl.h"
#include "model/SectionLinks.h"
#include "model/TableData.h"
#include "remote/IRemoteSynth.h"
#include "tests/model/FakeHost.h"
#include "tests/support/RemoteSynthStub.h"
#include "tests/support/Wait.h"

namespace sectiontest {

using Log = std::vector<std::string>;

inline std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(value));
  return text;
}

using testsupport::WaitFor;

// A whole image holding the initial records.
struct Image {
  std::unique_ptr<Q52230::CHUNK_REMOTESYNTH> chunk = std::make_unique<Q52230::CHUNK_REMOTESYNTH>();
  Image() { Q52230::InitAllChunk(chunk.get()); }
  Q52230::CHUNK_REMOTESYNTH* operator->() { return chunk.get(); }
  Q52230::CHUNK_REMOTESYNTH* get() { return chunk.get(); }
};

class LoggingLink : public fake::RemoteMIDI {
 public:
  explicit LoggingLink(Log& log) : log(log) {}
  void SetGlobalChannel(int channel) override { log.push_back("link channel " + std::to_string(channel)); }
  int GetGlobalChannel() const override { return globalChannel; }
  // Control changes as "cc <channel 1-16> <controller> <value>".
  int32_t SendShortMsg(long long, const void* data, unsigned size) override {
    const auto* b = static_cast<const uint8_t*>(data);
    if (size == 3 && (b[0] & 0xF0) == 0xB0)
      log.push_back("cc " + std::to_string((b[0] & 0x0F) + 1) + " " + std::to_string(b[1]) + " " + std::to_string(b[2]));
    else
      log.push_back("short message of " + std::to_string(size));
    return 0;
  }
  int32_t SendMasterVolumeChange(unsigned level) override {
    log.push_back("master volume " + std::to_string(level));
    return 0;
  }
  int32_t SendCurSongTimbreDump(const void*, unsigned size) override {
    log.push_back("song timbre dump " + std::to_string(size));
    return 0;
  }

  int globalChannel = 0;

 private:
  Log& log;
};

// The synth model as the sections see it: its host proxy and, for the tempo lookup, its sound mode.
class Host : public fake::Host, public stub::RemoteSynth {
 public:
  Log log;
  LoggingLink loggingLink{log};
  Q52230::IRemoteMIDI* remote = &loggingLink;
  Q52230::eMode virtualMode = Q52230::eModeProgPlay;
  Q52230::eMode soundMode = Q52230::eModeProgPlay;
  bool standAlone = false;
  bool notify = true;  // false: no dispatcher, so nothing is ever delivered
  Q52230::ISection* highLevel = nullptr;
  Q52230::CStringConverterEnumDKit* kitNames = nullptr;
  Q52230::CHUNK_REMOTESYNTH* storage = nullptr;  // the image whose stored programs the host hands out
  Q52230::CHUNK_REMOTESYNTH* image = nullptr;    // the image the host hands out, when set
  bool songRunning = false;
  int seqTempo = 12000;

  Q52230::CHUNK_REMOTESYNTH* GetRawChunk() const override { return image; }

  IAsyncDispatch* GetDisp() override { return notify ? &dispatch : nullptr; }
  Q52230::eMode GetRemoteVirtualMode() const override { return virtualMode; }
  Q52230::eMode GetRemoteSoundMode() const override { return soundMode; }
  Q52230::IRemoteMIDI* GetRemoteMidi() override { return remote; }
  bool GetStandAlone() const override { return standAlone; }
  void SetExtCtlState(Q52230::MIDIClock clock) override { log.push_back("clock " + std::to_string(clock)); }
  void SetBankMap(Q52230::BankMap map) override { log.push_back("bank map " + std::to_string(map)); }
  void SetGlobalChannel(int channel) override { log.push_back("host channel " + std::to_string(channel)); }

  int GetSoundMode() const override { return soundMode; }
  Q52230::CHUNK_PROG* GetProgramFromStorage(Q52230::eBankID bank, int number) override {
    if (!storage || bank < 0 || bank >= static_cast<int>(Q52230::NUM_PROGBANKS) || number < 0 || number > 127)
      return nullptr;
    return &storage->prog[bank][number];
  }
  Q52230::ISection* GetHighLevelParams() override { return highLevel; }
  Q52230::CStringConverterEnumDKit* GetDrumKitName() override { return kitNames; }
  void SetSeqCurTrack(int track) override { log.push_back("synth track " + std::to_string(track)); }
  void SetSeqArpCurTempo(int tempo) override { log.push_back("synth tempo " + std::to_string(tempo)); }
  int GetSeqArpCurTempo() override { return seqTempo; }
  bool GetSongRunning() override { return songRunning; }
};

class RTC : public Q52230::IRTCSectionLink {
 public:
  explicit RTC(Log& log) : log(log) {}
  void OnReinitialized(Q52230::SModeChangeInfo* info) override { log.push_back(info ? "rtc with info" : "rtc"); }
  void ResetRTCKnobBValue(int knob, int assign, int page) override {
    log.push_back("rtc knob " + std::to_string(knob) + " assign " + std::to_string(assign) + " page " +
                  std::to_string(page));
  }

 private:
  Log& log;
};

// Any section over a real table, with the framework's behaviour only.
class PlainSection : public Q52230::CSectionImplBaseT<PlainSection, Q52230::ISection> {};

// A sound section with the framework's behaviour and no sub-sections (the program play section
// as far as the realtime controls read it).
class PlainSoundSection : public Q52230::CSectionImplBaseT<PlainSoundSection, Q52230::ISoundSection> {
 public:
  bool FindSectionByPID(int, Q52230::ISection** found) override { return (*found = this) != nullptr; }
  Q52230::ISection* GetIFX1() override { return nullptr; }
  Q52230::ISection* GetIFX2() override { return nullptr; }
  Q52230::ISection* GetIFX3() override { return nullptr; }
  Q52230::ISection* GetIFX4() override { return nullptr; }
  Q52230::ISection* GetIFX5() override { return nullptr; }
  Q52230::ISection* GetMFX1() override { return nullptr; }
  Q52230::ISection* GetMFX2() override { return nullptr; }
  Q52230::ISection* GetTFX() override { return nullptr; }
  Q52230::ISection* GetOSC() override { return nullptr; }
  Q52230::ISectionList* GetTrack() override { return nullptr; }
  int GetOSCMode() override { return -1; }
  using Q52230::ISection::GetOSCMode;
};

// The arpeggio-pattern section as far as the global section uses it: its A/B choice (0x16) and
// the selection that follows the global current pattern.
class ArpPat : public Q52230::CSectionImplBaseT<ArpPat, Q52230::ISection>, public Q52230::IArpPatSectionLink {
 public:
  explicit ArpPat(Log& log) : log(log) {}
  void Init(Q52230::IHostProxy* h) {
    static const Q52230::TABLEDESC choiceRow = Q52230::TableData::Make({{.pid = 0x16,
                                                                         .ptype = Q52230::PTYPE_LIST,
                                                                         .atype = Q52230::ATYPE_UBF8,
                                                                         .maxValue = 1,
                                                                         .format = "0\tA\n1\tB"}});
    CSectionImplBaseT::Init(h, choiceRow, Q52230::eModeNoSend, 0, &choice, 1, nullptr);
  }
  void APATUpdateSel() override {
    log.push_back("pattern selection " + std::to_string(global ? global->GetParamI(0x7300) : -1));
  }

  Q52230::ISection* global = nullptr;
  uint8_t choice = 0;

 private:
  Log& log;
};

// Logs the notifications of the sections it watches, by the names it was given.
class Sink : public Q52230::ISectionSink {
 public:
  explicit Sink(Log& log) : log(log) {}
  void Watch(Q52230::ISection* section, const std::string& name) {
    names[section] = name;
    section->AdviseSink(this);
  }
  void OnSectionReinitialized(Q52230::ISection* s) override { log.push_back("reinit " + names[s]); }
  void OnSectionParamPropsChanged(Q52230::ISection* s, int pid) override {
    log.push_back("props " + names[s] + " " + Hex(pid));
  }
  void OnSectionParamChanged(Q52230::ISection* s, int pid) override {
    log.push_back("changed " + names[s] + " " + Hex(pid));
  }

 private:
  Log& log;
  std::map<Q52230::ISection*, std::string> names;
};

}  // namespace sectiontest
