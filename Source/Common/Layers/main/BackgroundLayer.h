#pragma once
// The editor's main window layer: the instrument's front panel (mode switches, LCD, realtime knobs) that
// fills the editor window. It shows the instrument's state at its idle tick, from the synth model's queued
// notifications, and puts what the user does on the panel through the synth model.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Source/Common/Layers/framework/CTabPageLayer.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "Source/Common/Layers/framework/XESynthLayer.h"
#include "framework/LumLock.h"
#include "framework/Parameter.h"

class AudioEffect;
class BlueBrowserData;
class CLumCtrlCharEditText;
class CLumCtrlKeyboard;
class CLumCtrlKnob;
class CLumCtrlWheel;
class CLumCtrlSwitch;
class CLumCtrlTextSwitch;
class CTabControl;
class CTabPageLayer;

// A thread that runs Tick every Period() milliseconds until stopped, and sleeps while there is nothing to
// time (a period of 0) until woken. The ticks only change atomics that the layer's idle tick shows, and ask
// for that tick, so no control is touched off the user-interface thread.
class PanelTimer {
 public:
  virtual ~PanelTimer() = default;
  void Start();
  // Joins the thread; a derived destructor calls it before its fields go.
  void Stop();
  bool IsRunning() const { return running; }
  // Any thread: the period is looked at again now, and counted from now.
  void Wake();

 protected:
  virtual int Period() const = 0;
  virtual void Tick() = 0;

 private:
  std::thread thread;
  std::atomic<bool> running{false};
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false;  // under `lock`
};

// Blinks the tempo LED at half a beat. No tempo (0) means no blinking.
class TempoLedTimer : public PanelTimer {
 public:
  explicit TempoLedTimer(int tempo) : tempo(tempo) {}
  ~TempoLedTimer() override { Stop(); }
  void SetTempo(int bpm) {
    if (tempo.exchange(bpm) != bpm) Wake();
  }
  int GetTempo() const { return tempo; }
  // The LED's state as the thread last set it.
  int GetState() const { return state; }
  // Half a beat in milliseconds; 0 for no tempo.
  static int HalfPeriodMs(int bpm) { return bpm > 0 ? 30000 / bpm : 0; }

 protected:
  // Without a tempo the LED rests until one is set.
  int Period() const override { return HalfPeriodMs(tempo); }
  void Tick() override;

 private:
  std::atomic<int> tempo;
  std::atomic<int> state{0};
};

// Ends a temporary value in the LCD: ten tenths of the display time after the last one was shown.
class EasyEditDispTimer : public PanelTimer {
 public:
  explicit EasyEditDispTimer(int displayMs) : displayMs(displayMs) {}
  ~EasyEditDispTimer() override { Stop(); }
  // A value shown now: the count starts again, and a restore already due for an older one is dropped.
  void ResetTicks() {
    {
      std::lock_guard<std::mutex> hold(lock);
      ticks = 0;
      restoreDue = false;
      shown = true;
    }
    Wake();
  }
  // True once the display time has passed since the last reset (taken by the idle tick).
  bool TakeRestoreDue() {
    std::lock_guard<std::mutex> hold(lock);
    return std::exchange(restoreDue, false);
  }

 protected:
  // Nothing to count while no value is shown.
  int Period() const override {
    std::lock_guard<std::mutex> hold(lock);
    return shown ? displayMs / 10 : 0;
  }
  void Tick() override;

 private:
  const int displayMs;
  mutable std::mutex lock;
  int ticks = 0;
  bool restoreDue = false;
  bool shown = false;
};

class BackgroundLayer : public XESynthLayer, public IMIDIReceiver, public CParamListener,
                        public CTabPageLayer::IBrowserRequests, public IEditPageSelector {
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
    kIdDrumTrackSwitch = 80168,
    kIdArpSwitch = 80169,
    kIdTempoLed = 80170,
    kIdTempoKnob = 80171,
    kIdUtilitySwitch = 80178,
    kIdBrowseSwitch = 80179,
    kIdCombiTab = 80180,
    kIdMultiTab = 80181,
    kIdProgTab = 80182,
    kIdProgEasyEditTab = 80183,
    kIdGlobalTab = 80184,
    kIdLogo = 80187,
    kIdKeyboard = 80188,
    kIdWheel = 80189,  // user value 0 pitch, 1 modulation
  };

  // What the utility menu, the command queue and the modal dialogs add to the main window. They are built in
  // files of their own and hook in here; without a menu the utility switch only lights while pressed.
  class IMenu {
   public:
    virtual ~IMenu() = default;
    virtual void OnUtilitySwitch() = 0;
    // Each idle tick, after the pages' queued notices: a queued command, dialogs that asked to close.
    virtual void OnIdle(int ms) = 0;
    // The instrument changed its mode: an open dialog closes.
    virtual void OnModeChanged() = 0;
    // Queued for the next idle tick (0: the about box).
    virtual void PostCommand(int command, int a1, int a2, int a3) = 0;
    // The large sound browser (a BigBlueBrowserLayer on GetBlueBrowserData()) over the window, modal; false
    // when it was not opened.
    virtual bool OpenBlueBrowser() = 0;
  };
  // The layer owns the menu from here on.
  void SetMenu(IMenu* menu);
  IMenu* GetMenu() const { return mMenu; }
  // Selector clicks of the pages: queued for the menu's next idle tick.
  void RequestOpenRedBrowser(int kind, int mode, int paramId) override {
    if (mMenu) mMenu->PostCommand(1, kind, mode, paramId);
  }
  void RequestOpenParamBrowser(int kind, int mode, int paramId) override {
    if (mMenu) mMenu->PostCommand(3, kind, mode, paramId);
  }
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
  void UpdateLogoSwitches();
  // The panel has no control for these two: the layer is redrawn.
  void UpdateProgEasySwitch() { RequestRefresh(); }
  void UpdateTrackShiftSwitch() { RequestRefresh(); }
  // A temporary value in the LCD's name field (show), or back to the sound (not show).
  void DispFlavorValueInMainLCD(const std::string& text, bool show);
  void AllSoundOff();
  std::string GetProductName() const;
  // 12000 -> "120.00"; below 4000 (none) -> "---.--".
  static std::string TempoText(int hundredths);
  // "120.5" -> 12050, "98" -> 9800; -1 for text that is no tempo.
  static int ParseTempoText(const char* text);

  // ---- modes and sound selection ----
  int GetGUIMode();
  void OnGUIModeChanged(int guiMode);
  int EditedOscillator() const;
  void OnModeChanged();
  // Shows `page` of the tab control of instrument mode `mode` (putting that mode first when needed) and
  // sub-page `subPage` of it (-1: as it is). Modes 5 and above 6 are refused.
  void SelectEditTabPage(int mode, int page, int subPage) override;
  // 1: the easy-edit tab set takes the program modes' place; any other value the main program tab set.
  void OnProgramModeChanged(int programMode);
  void OnBankSwitch(CLumControl* bankControl);
  void CancelBrowserAudition();
  BlueBrowserData* GetBlueBrowserData() const { return mBlueBrowserData; }
  // The main window a page lies in (through its tab controls); null when there is none.
  static BackgroundLayer* Of(const CTabPageLayer* page);
  unsigned char ProgramNumberInc();
  unsigned char ProgramNumberDec();
  void ChangeCurrentSound(const Q52230::SSoundIndex& sound);
  void SetAutomation(int controlId);

  // ---- notifications, replayed at idle ----
  void OnIdleRemoteSynthModeChanged(IRemoteSynth*, int) override { OnModeChanged(); }
  void OnIdleRemoteSynthProgramModeChanged(IRemoteSynth*, int programMode) override {
    OnProgramModeChanged(programMode);
  }
  void OnIdleRemoteSynthConnectionStateChanged(IRemoteSynth*, bool, bool) override {
    OnModeChanged();
    UpdateLogoSwitches();
  }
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
  int OnLumCtrlKeyChar(CLumControl* control, int c) override;
  void OnLumCtrlBeginEdit(CLumControl* control) override;
  void OnLumCtrlEndEdit(CLumControl* control) override;

  // Host automation: the knob follows at the next idle tick.
  void OnSetParameter(long index, float value) override;
  void OnMidiIn(unsigned char status, unsigned char data1, unsigned char data2) override;
  int PreMouseLButtonDown(CLumMouse* mouse, int x, int y, int modifiers) override;
  void RegistLayerAsMIDIReceiver(XESynthLayer* page);

  TempoLedTimer* GetTempoLedTimer() const { return mTempoLedTimer; }
  EasyEditDispTimer* GetEasyEditDispTimer() const { return mEasyEditDispTimer; }
  // The UI thread's pauses that space out what reaches the instrument (on the one clock).
  static void Pause(int ms);
  // The tab control of GUI mode 0..3 (the program one in use for 2); null otherwise.
  CTabControl* GetMainTab(int guiMode) const;
  CTabControl* GetProgTab() const { return mCurProgTab; }

 private:
  void CreateMainPanel();
  void CreateModeSelectSwitches();
  void CreateMainLCD();
  void CreateRTKnobSelectSwitches();
  void CreateRealTimeKnobs();
  void CreatePanelSwitches();
  void CreateTempoKnob();
  void CreateMainEditTabs();
  void CreateBlueBrowsers();
  void CreateUtilitySwitch();
  void CreateKeyboardControl();
  int CreateWheelControls();
  void CreateLogoSwitches();
  void OnPanelSwitch(CLumControl* control, int value);
  void OnMainTabChosen(int id, int page);
  void OnLogoSwitch(CLumControl* logo);
  bool OpenSoundBrowser();
  int PanelChannel();
  void OnKeyboardNote(int value);
  void OnWheel(CLumControl* wheel, int value);
  CTabControl* CreateMainTab(int id, int row);
  CLumControl* Add(CLumControl* control, bool listen);
  bool Blocked();
  void SetText(int id, const std::string& text);
  void SetDropdownText(int id, const std::string& text);
  // The synth model's sections this layer listens to.
  std::vector<ISection*> WatchedSections() const;

  AudioEffect* mEffect;
  CLumCtrlSwitch* mModeSelectSwitch[4] = {};
  CLumCtrlSwitch* mRTKnobSelectSwitch[3] = {};
  CLumCtrlKnob* mRTKnob[8] = {};
  CLumCtrlKeyboard* mKeyboard = nullptr;
  CLumCtrlWheel* mWheel[2] = {};
  CLumCtrlSwitch* mDrumTrackSwitch = nullptr;
  CLumCtrlSwitch* mArpSwitch = nullptr;
  CLumCtrlSwitch* mTempoLED = nullptr;
  CLumCtrlKnob* mTempoKnob = nullptr;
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
  int mPendingPageIndex = -1;
  int mProgEasyEditActive = 0;
  // When the LCD's category or bank field was pressed; -1 while it is up.
  int64_t mCatDropdownReleaseMs = -1;
  int64_t mBankDropdownReleaseMs = -1;
  int mBrowserUpdatePending = 0;
  BlueBrowserData* mBlueBrowserData = nullptr;
  IMenu* mMenu = nullptr;
  // Raised by host automation, consumed at idle.
  std::atomic<bool> mAutomationPending{false};
  TempoLedTimer* mTempoLedTimer = nullptr;
  EasyEditDispTimer* mEasyEditDispTimer = nullptr;
  int mFlavorValueShown = 0;
};
