#pragma once
// What every open sound browser shares: the bank and category filters and the sound being auditioned. It
// listens to the synth model for the main window's whole life, so a change of connection, mode or stored
// sounds ends an audition whether or not a browser is open.
#include <vector>

#include "Source/Common/Layers/framework/XERemoteSynthEventHandler.h"

class BlueBrowserBase;

class BlueBrowserData : public XERemoteSynthEventHandler {
 public:
  static constexpr Q52230::SSoundIndex kNoSound{255, 255};

  explicit BlueBrowserData(IRemoteSynth* synth);
  ~BlueBrowserData() override;

  // Auditions `sound` ({255, 255}: only forgets the auditioned one).
  void SetCurrentSound(const Q52230::SSoundIndex& sound);
  void UpdateSelection();
  void UpdateAllBrowsers(BlueBrowserBase* caller, bool full);
  // Ends a running audition; the sound current before it returns.
  void CancelAudition();
  // Ends the audition, keeping the auditioned sound when `keep`.
  void OKAudition(bool keep);
  void OnIdle(int) { ProcessEventQueue(); }

  void AddBrowser(BlueBrowserBase* browser);
  void ClearBrowsers() { browsers.clear(); }
  const std::vector<BlueBrowserBase*>& GetBrowsers() const { return browsers; }

  void OnIdleRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) override { Reset(); }
  void OnIdleRemoteSynthModeChanged(IRemoteSynth*, int) override { Reset(); }
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth*, int, const Q52230::SSoundIndex&) override { Reset(); }
  void OnIdleRemoteSynthAuditionStateChanged(IRemoteSynth*, bool running) override;

  IRemoteSynth* GetSynth() const { return synth; }
  int categoryFilter = -1;  // 0..17, -1 all
  int bankFilter = -1;      // a bank, -1 all
  Q52230::SSoundIndex auditionSound = kNoSound;

 private:
  // The list the browsers show no longer holds: the audition ends unkept and the filters open.
  void Reset();
  IRemoteSynth* synth;
  std::vector<BlueBrowserBase*> browsers;
};

// bank * 256 + number; -1 when either is 255.
inline int SoundKey(const Q52230::SSoundIndex& s) { return s.bank == 255 || s.number == 255 ? -1 : s.bank * 256 + s.number; }
