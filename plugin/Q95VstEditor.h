#pragma once
// The plug-in's editor window: it makes the main window layer when the host opens the window, drives the
// idle of the layers that are shown, shows the main layer the MIDI that passes through the plug-in (its
// own queue, filled from the audio, worker and MIDI threads, drained at idle) and relays host automation
// to parameter listeners.
#include <atomic>
#include <cstdint>
#include <vector>

#include "framework/CLumVstEditor.h"
#include "plugin/MidiFifo.h"
#include "framework/Parameter.h"
#include "remote/IRemoteSynth.h"

class BackgroundLayer;
class XELayerBase;

class Q95VstEditor : public CLumVstEditor, public Q52230::IRemoteSynthSink {
 public:
  Q95VstEditor(AudioEffect* effect, Q52230::IRemoteSynth* synth);
  ~Q95VstEditor() override;

  virtual bool Initialize();
  virtual void Uninitialize();
  virtual void GetDefaultWindowSize(int* width, int* height);
  void OnDestroy() override;

  void OnRemoteSynthConnectionStateChanged(Q52230::IRemoteSynth*, bool, bool) override {}
  void OnRemoteSynthExtCtlStateChanged(Q52230::IRemoteSynth*, const Q52230::SExtCtlState&) override {}
  void OnRemoteSynthMasterVolumeChanged(Q52230::IRemoteSynth*, unsigned int) override {}
  void OnRemoteSynthModeChanged(Q52230::IRemoteSynth*, int) override {}
  void OnRemoteSynthCurSoundChanged(Q52230::IRemoteSynth*, const Q52230::SSoundIndex&) override {}
  void OnRemoteSynthBankListChanged(Q52230::IRemoteSynth*, Q52230::eMode, const Q52230::SSoundIndex&) override {}
  void OnRemoteSynthAuditionStateChanged(Q52230::IRemoteSynth*, bool) override {}
  virtual void OnRemoteSynthMIDIBroken(Q52230::IRemoteSynth*) {}
  void OnRemoteSynthProgramModeChanged(Q52230::IRemoteSynth*, int) override {}
  void OnRemoteSynthBeginUIUtility(Q52230::IRemoteSynth*) override {}
  void OnRemoteSynthEndUIUtility(Q52230::IRemoteSynth*, bool) override {}
  void OnRemoteSynthSeqStateChanged(Q52230::IRemoteSynth*, bool) override {}

  // A host handle the platform layer cannot adopt (no display) gets a window of the editor's own.
  bool open(void* window) override;
  void close() override;
  // The view leaves the screen and stops its idle, to be closed later (the host's window may go first).
  void HideView();
  void draw(ERect* rect) override;
  bool setKnobMode(int) override { return false; }
  int OnCreate() override;
  void OnIdle() override;

  // Any thread: the message is shown to the main layer at the next idle, which it asks for.
  void MidiIn(uint8_t status, uint8_t data1, uint8_t data2);
  // Parameters 0 to 3, or all four (kAllParameters), whose listeners are to hear the effect's value at the
  // next idle; other indexes are ignored. Any thread.
  void RequestUpdate(int index);
  void DoUpdate();
  void TellListeners(long index);
  bool AddParamListener(CParamListener* listener);
  bool RemoveParamListener(CParamListener* listener);
  void UpdateNoFlush(tagLumRect* rect);
  const std::vector<XELayerBase*>& GetShownLayers() const { return shownLayers; }

  BackgroundLayer* GetMainLayer() const { return mainLayer; }
  bool WantsIdleTimer() const { return m_bWantIdleTimer != 0; }
  static constexpr int kAllParameters = 4;

 private:
  void FindShownLayers();

  AudioEffect* vstEffect;
  Q52230::IRemoteSynth* synth;
  // Raised on the host's threads, consumed at idle.
  std::atomic<bool> pending[5] = {};
  std::vector<CParamListener*> listeners;
  BackgroundLayer* mainLayer = nullptr;
  // The layers that get idle ticks: found again only when the window's layers or their visibility change.
  std::vector<XELayerBase*> shownLayers;
  uint32_t shownGeneration = 0;
  bool shownKnown = false;
  uint32_t lastIdle;
  CMidiFifo* queue = nullptr;
  WindowRef ownWindow = nullptr;
};
