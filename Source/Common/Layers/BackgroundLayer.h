#pragma once
// The editor's main window layer: the instrument's front panel (mode switches, LCD, realtime knobs) that
// fills the editor window. It shows the instrument's state at its idle tick, from the synth model's queued
// notifications, and puts what the user does on the panel through the synth model.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Source/Common/Layers/BackgroundLayerMenu.h"
#include "Source/Common/Layers/XESynthLayer.h"
#include "framework/LumLock.h"
#include "framework/Parameter.h"

class AudioEffect;
class CLumCtrlCharEditText;
class CLumCtrlKnob;
class CLumCtrlSwitch;
class CLumCtrlTextSwitch;
class CTabControl;

// Blinks the tempo LED at half a beat. The thread only flips a flag: the layer's idle tick draws it, so no
// control is touched off the user-interface thread. No tempo (0) means no blinking.
class TempoLedTimer {
 public:
  explicit TempoLedTimer(int tempo) : tempo(tempo) {}
  ~TempoLedTimer() { Stop(); }
  void Start();
  void Stop();
  void SetTempo(int bpm) { tempo = bpm; }
  int GetTempo() const { return tempo; }
  // The LED's state as the thread last set it.
  int GetState() const { return state; }
  // Half a beat in milliseconds; 0 for no tempo.
  static int HalfPeriodMs(int bpm) { return bpm > 0 ? 30000 / bpm : 0; }

 private:
  void ThreadProc();
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<int> tempo;
  std::atomic<int> state{0};
};

class BackgroundLayer : public XESynthLayer, public IMIDIReceiver, public CParamListener, public BackgroundLayerMenu {
 public:
  enum ControlId {
    kIdModeSwitch = 80128,  // + GUI mode
    kIdSoundNumber = 80132,
    kIdSoundName = 80133,
    kIdArrowUp = 80134,
    kIdArrowDown = 80135,
    kIdCategory = 80136,
    kIdBank = 80137,
    kIdTempo = 80145,
    kIdKnobLabel = 80146,  // + knob index
    kIdRTKnobSet = 80155,  // + set
    kIdRTKnob = 80160,     // + knob index
    kIdTempoLed = 80170,
    kIdTempoKnob = 80171,
    kIdCombiTab = 80180,
    kIdMultiTab = 80181,
    kIdProgTab = 80182,
    kIdProgEasyEditTab = 80183,
    kIdGlobalTab = 80184,
  };
  static constexpr const char* kBaseImage = "Background_Base";
  // The panel's size when its image cannot be had.
  static constexpr int kDefaultWidth = 810, kDefaultHeight = 600;
  static constexpr int kRealtimeSet = 0x8000, kRealtimeKnob = 0x8011;

  BackgroundLayer(AudioEffect* effect, IRemoteSynth* synth);
  ~BackgroundLayer() override;

  static CLumBmp* GetBaseImage();
  static void GetBaseImageSize(int* width, int* height);
  int Create(CLumWindow* window);

  int OnCreate() override;
  int OnDestroy() override;
  void OnIdle(int ms) override;

  // ---- what the panel shows ----
  void UpdateMainLCD();
  void UpdateSoundDisplay();
  void UpdateSoundDisplaySeqRunning();
  void UpdateTempoEdit();
  void UpdateRealtimeControllers();
  // 12000 -> "120.00"; below 4000 (none) -> "---.--".
  static std::string TempoText(int hundredths);
  // "120.5" -> 12050, "98" -> 9800; -1 for text that is no tempo.
  static int ParseTempoText(const char* text);

  // ---- modes and sound selection ----
  int GetGUIMode();
  void OnGUIModeChanged(int guiMode);
  void OnModeChanged();
  unsigned char ProgramNumberInc();
  unsigned char ProgramNumberDec();
  void ChangeCurrentSound(const Q52230::SSoundIndex& sound);
  void SetAutomation(int controlId);

  // ---- notifications, replayed at idle ----
  void OnIdleRemoteSynthModeChanged(IRemoteSynth*, int) override { OnModeChanged(); }
  void OnIdleRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) override { OnModeChanged(); }
  void OnIdleRemoteSynthCurSoundChanged(IRemoteSynth*, const Q52230::SSoundIndex&) override;
  void OnIdleRemoteSynthBankListChanged(IRemoteSynth*, int, const Q52230::SSoundIndex&) override;
  void OnIdleRemoteSynthSeqStateChanged(IRemoteSynth*, bool) override { UpdateMainLCD(); }
  void OnIdleSectionReinitialized(ISection* section) override;
  void OnIdleSectionParamPropsChanged(ISection* section, int paramId) override;
  void OnIdleSectionParamChanged(ISection* section, int paramId) override;

  // ---- the panel's controls ----
  void OnLumCtrlIntValueChanged(CLumControl* control, int value) override;
  void OnLumCtrlPtrValueChanged(CLumControl* control, void* pointer) override;
  int OnLumCtrlMouseLButtonDown(CLumControl* control, int x, int y, int flags) override;
  int OnLumCtrlMouseLButtonLongDown(CLumControl* control, int x, int y, int flags) override;
  int OnLumCtrlMouseLButtonDoubleClick(CLumControl* control, int x, int y, int flags) override;
  int OnLumCtrlKeyDown(CLumControl* control, int key, int, int) override;
  void OnLumCtrlBeginEdit(CLumControl* control) override;
  void OnLumCtrlEndEdit(CLumControl* control) override;

  // Host automation: the knob follows at the next idle tick.
  void OnSetParameter(long index, float value) override;
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override;
  void RegistLayerAsMIDIReceiver(XESynthLayer* page);

  TempoLedTimer* GetTempoLedTimer() const { return mTempoLedTimer; }
  // The tab control of GUI mode 0..3 (the program one in use for 2); null otherwise.
  CTabControl* GetMainTab(int guiMode) const;

 private:
  void CreateMainPanel();
  void CreateModeSelectSwitches();
  void CreateMainLCD();
  void CreateRTKnobSelectSwitches();
  void CreateRealTimeKnobs();
  void CreateTempoKnob();
  void CreateMainEditTabs();
  CTabControl* CreateMainTab(int id, int row);
  CLumControl* Add(CLumControl* control, bool listen);
  bool Blocked();
  void SetText(int id, const std::string& text);
  // The synth model's sections this layer listens to.
  std::vector<ISection*> WatchedSections() const;

  AudioEffect* mEffect;
  CLumCtrlSwitch* mModeSelectSwitch[4] = {};
  CLumCtrlSwitch* mRTKnobSelectSwitch[3] = {};
  CLumCtrlKnob* mRTKnob[8] = {};
  CLumCtrlSwitch* mTempoLED = nullptr;
  CTabControl* mProgMainTab = nullptr;
  CTabControl* mProgEasyEditTab = nullptr;
  // In GUI-mode order: the tab control of GUI mode g is the g-th.
  CTabControl* mCombiMainTab = nullptr;
  CTabControl* mMultiMainTab = nullptr;
  CTabControl* mCurProgTab = nullptr;
  CTabControl* mGlobalMainTab = nullptr;
  std::vector<IMIDIReceiver*> mMIDIReceivers;
  CLumCriticalSection mCtrlLock;
  int mModeChangePending = 0;
  int mLastGUIMode = -1;
  // Raised by host automation, consumed at idle.
  std::atomic<bool> mAutomationPending{false};
  TempoLedTimer* mTempoLedTimer = nullptr;
};
