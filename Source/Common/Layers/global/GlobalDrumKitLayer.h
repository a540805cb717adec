#pragma once
// The drum kit page: one kit and, within it, one key at a time. Its top area picks the kit and the key (a key
// field and a keyboard with an arrow over the key), the key's assign switch and its eight samples; four
// sub-level tabs built from forms edit the rest of the key. With key chase on, a note played at the instrument
// or by the host moves the page to that key. Keys may be asked for from any thread: they queue under the
// page's own lock and are applied at the next idle tick.
#include <atomic>
#include <vector>

#include "Source/Common/Layers/global/GlobalPageLayerBase.h"
#include "framework/LumLock.h"
#include "framework/Parameter.h"

class GlobalDrumKitLayer;
class PageBox;

class CGlobalDrumkitTabPageLayer : public CTabPageLayer {
 public:
  CGlobalDrumkitTabPageLayer(IRemoteSynth* synth, GlobalDrumKitLayer* owner, const std::string& title = "");
  // Binds every bound control of the tab to the key's parameter of the same sub-id.
  void ChangeCurrentNote(int key);

 private:
  GlobalDrumKitLayer* m_pOwner;
};

class GlobalDrumKitLayer : public GlobalPageLayerBase, public IMIDIReceiver, public Q52230::IRemoteSynthMIDISink {
 public:
  static constexpr int kKeyFieldId = 0x100000, kKeyChaseId = 0x100001, kKeySelectorId = 0x100002;
  static constexpr int kKitSub = 1, kKeySub = 2, kAssignSub = 3;
  static constexpr int kFirstForm = 0x45B;
  static constexpr int kDrumKitMode = 8;
  // Sub-id of field k of drum sample n (1 to 8).
  static constexpr int SampleSub(int n, int k) { return 13 + 20 * (n - 1) + k; }

  explicit GlobalDrumKitLayer(IRemoteSynth* synth);
  ~GlobalDrumKitLayer() override;

  int Show(bool update) override;
  int Hide(bool update) override;
  int OnCreate() override;
  int OnDestroy() override;
  void OnIdle(int ms) override;
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* value) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int modifiers) override;
  void OnIdleRemoteSynthModeChanged(IRemoteSynth* synth, int mode) override;
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnSectionParamChanged(ISection* section, int paramId) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;
  // Host MIDI and the instrument's MIDI: any thread.
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override;
  void OnRemoteSynthMIDIIn(IRemoteSynth* synth, const void* data, unsigned int length) override;

  void CreateMainControls();
  void CreateSampleControls(int x, int y, PageBox& box, const char* label, int switchSub, int bankSub, int sampleSub);
  void RequestChangeNote(int key);
  void RequestChangeDrumkit(int kit);
  void ChangeCurrentNote(int key);
  void ChangeSelectedDrumKit(int kit);
  void OnChangeSelectedDrumKit();

  int GetCurrentKey() const { return m_iKey; }
  int GetRememberedKit() const { return m_iRememberedKit; }
  CGlobalDrumkitTabPageLayer* GetTab(int i) const { return m_pTabs[i]; }

 private:
  Q52230::IGlobalArraySection* Kits() const;
  // The kits the section holds: 0 to this.
  int LastKit() const;
  void KeyChase(int status, int note);

  bool m_bKitRequest = false;
  int m_iRequestedKit = 0;
  std::vector<int> m_notes;
  CLumCriticalSection m_queueLock;
  CGlobalDrumkitTabPageLayer* m_pTabs[4] = {};
  int m_iRememberedKit = -1;
  int m_iKey = 60;
  std::atomic<bool> m_bShown{false}, m_bKeyChase{false}, m_bAdvisedMIDI{false};
};

// Binds every control of `layer` bound in the drum kit section to the key's parameter of the same sub-id.
void RebindDrumKitControls(XESynthLayer* layer, int key);
