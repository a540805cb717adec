#pragma once
// The listener half of every page: the synth model's and the sections' notifications are only recorded
// here, and the page replays them from its idle tick, so nothing is redrawn inside a notification. Runs of
// current-sound changes and of section reinitialisations collapse to their last event.
//
// A hidden page gets no idle ticks, so its queue would grow without end under a flood of parameter
// changes: past kQueueBound events, the queued parameter changes give way to one reinitialisation, which
// resynchronises every control just as well.
#include <deque>

#include "framework/LumLock.h"
#include "model/Section.h"
#include "remote/IRemoteSynth.h"

struct EventInfo {
  int kind;
  void* source;  // the IRemoteSynth* or ISection* that told
  int a, b, c;
};

class XERemoteSynthEventHandler : public Q52230::IRemoteSynthSink, public Q52230::ISectionSink {
 public:
  enum Kind {
    kConnectionState = 0, kExtCtlState, kMasterVolume, kMode, kCurSound, kBankList, kAudition, kMIDIBroken,
    kProgramMode, kBeginUtility, kEndUtility, kSeqState, kSectionReinitialized, kSectionParamPropsChanged,
    kSectionParamChanged
  };
  static constexpr size_t kQueueBound = 4096;

  using IRemoteSynth = Q52230::IRemoteSynth;
  using ISection = Q52230::ISection;

  void OnRemoteSynthConnectionStateChanged(IRemoteSynth* synth, bool connected, bool reported) override;
  void OnRemoteSynthExtCtlStateChanged(IRemoteSynth* synth, const Q52230::SExtCtlState& state) override;
  void OnRemoteSynthMasterVolumeChanged(IRemoteSynth* synth, unsigned int volume) override;
  void OnRemoteSynthModeChanged(IRemoteSynth* synth, int mode) override;
  void OnRemoteSynthCurSoundChanged(IRemoteSynth* synth, const Q52230::SSoundIndex& sound) override;
  void OnRemoteSynthBankListChanged(IRemoteSynth* synth, Q52230::eMode mode, const Q52230::SSoundIndex& sound) override;
  void OnRemoteSynthAuditionStateChanged(IRemoteSynth* synth, bool running) override;
  void OnRemoteSynthProgramModeChanged(IRemoteSynth* synth, int programMode) override;
  void OnRemoteSynthBeginUIUtility(IRemoteSynth* synth) override;
  void OnRemoteSynthEndUIUtility(IRemoteSynth* synth, bool ok) override;
  void OnRemoteSynthSeqStateChanged(IRemoteSynth* synth, bool running) override;
  virtual void OnRemoteSynthMIDIBroken(IRemoteSynth* synth);
  void OnSectionReinitialized(ISection* section) override;
  void OnSectionParamPropsChanged(ISection* section, int paramId) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;

  virtual void OnIdleRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) {}
  virtual void OnIdleRemoteSynthExtCtlStateChanged(IRemoteSynth*, const Q52230::SExtCtlState&) {}
  virtual void OnIdleRemoteSynthMasterVolumeChanged(IRemoteSynth*, unsigned int) {}
  virtual void OnIdleRemoteSynthModeChanged(IRemoteSynth*, int) {}
  virtual void OnIdleRemoteSynthProgramModeChanged(IRemoteSynth*, int) {}
  virtual void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) {}
  virtual void OnIdleRemoteSynthBankListChanged(IRemoteSynth*, int, const Q52230::SSoundIndex&) {}
  virtual void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth*, bool) {}
  virtual void OnIdleRemoteSynthMIDIBroken(IRemoteSynth*) {}
  virtual void OnIdleRemoteSynthSeqStateChanged(IRemoteSynth*, bool) {}
  virtual void OnIdleSectionReinitialized(ISection*) {}
  virtual void OnIdleSectionParamPropsChanged(ISection*, int) {}
  virtual void OnIdleSectionParamChanged(ISection*, int) {}
  virtual void ProcessEvent(const EventInfo& event);

  void PostEvent(int kind, void* source, int a, int b, int c);
  void ProcessEventQueue();
  size_t GetQueuedEventCount();
  // Whether a change of `paramId` waits for the next idle tick (a late notice of another id may wait beside it).
  bool IsParamChangeQueued(int paramId);

 private:
  std::deque<EventInfo> m_queue;
  // Parameter changes posted since the queue last held none past the bound: never fewer than it holds.
  size_t m_paramPosts = 0;
  CLumCriticalSection m_queueLock;
};
