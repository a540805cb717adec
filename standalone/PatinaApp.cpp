#include "standalone/PatinaApp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "compat/Clock.h"
#include "compat/OutputFile.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/toolbox/IdleWork.h"
#include "compat/toolbox/Headless.h"
#include "compat/toolbox/Nib.h"
#include "compat/toolbox/PrivateFiles.h"
#include "compat/toolbox/SafeSave.h"
#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowToolbox.h"
#include "compat/x11/X11Backend.h"
#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/CFPreferences.h"
#include "platform/AsyncProgressUI.h"
#include "platform/TMWUtils.h"
#include "plugin/AtomicInstance.h"
#include "standalone/Alerts.h"
#include "standalone/AudioDevices.h"
#include "standalone/CalcCPULoad.h"
#include "standalone/IdleTasks.h"
#include "standalone/MidiEntry.h"
#include "standalone/ShellParts.h"
#include "standalone/settings/SettingsFile.h"

bool canPlay = false;
bool isSetupPressed = false;
bool midiBuilding = false;
bool midiAddRemove = false;
void (*gPatinaExit)(int status) = &std::exit;

namespace {

constexpr char kAlreadyRunning[] = "Zemra Editor is already running in another program: close it first.";
constexpr UInt32 kHICommandQuit = MakeOSType("quit");
constexpr UInt32 kCmdPlay = MakeOSType("PLAY"), kCmdStop = MakeOSType("STOP"), kCmdLock = MakeOSType("LOCK"),
                 kCmdUnlock = MakeOSType("ULCK");

struct SynthEntry {
  CFStringRef name;
  ComponentDescription description;
};
std::vector<SynthEntry> synthEntry;
int nSynth = 0;
bool editing = false;
bool editWindowLocked = false;
WindowRef carbonWindow = nullptr;
ComponentInstance editView = nullptr;
AudioUnit editUnit = nullptr;
std::string gUTF8BundleName;
EventLoopTimerRef gIdleTimer = nullptr;
bool gExiting = false;
int gHeadlessStatus = 0;  // the status closing the window ends with
bool gPictureFailed = false;  // the window's picture asked for could not be written

std::string Utf8(CFStringRef text) {
  std::string out;
  if (text) CFStringRefUtils::convertCFStringRefToBasicString(text, kCFStringEncodingUTF8, out);
  return out;
}

// The editor window of the nib "Window": a compositing document window with a close box.
OSStatus BuildEditorWindow(WindowRef* out) {
  const Rect bounds{80, 80, 380, 580};
  return CreateNewWindow(kDocumentWindowClass, kWindowCompositingAttribute | kWindowCloseBoxAttribute, &bounds, out);
}

void EndProcess(int status) {
  if (!gExiting) {
    gExiting = true;
    beforeExit();
  }
  gPatinaExit(status);
}

OSStatus editHandler(EventHandlerCallRef, EventRef event, void*) {
  // A locked window is not dragged by its title bar.
  if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClickDragRgn)
    return editWindowLocked ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
  if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowClose) {
    EndProcess(gHeadlessStatus);
    return noErr;
  }
  return eventNotHandledErr;
}

const int kApplicationLevel = 0;  // the user data of the handler on the application

// The window a menu command is sent to first; the application gets it after that window's handlers.
bool CommandGoesThroughOurWindow() {
  WindowRef focus = GetUserFocusWindow();
  if (!focus) focus = ActiveNonFloatingWindow();
  return focus && (focus == carbonWindow || focus == getSettingWindow());
}

OSStatus commandHandler(EventHandlerCallRef, EventRef event, void* level) {
  if (GetEventClass(event) != kEventClassCommand || GetEventKind(event) != kEventCommandProcess)
    return eventNotHandledErr;
  // A command our window's handler left unhandled ('LOCK', 'ULCK') is not run a second time here.
  if (level == &kApplicationLevel && CommandGoesThroughOurWindow()) return eventNotHandledErr;
  HICommand command{};
  GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
  if (!(command.attributes & kHICommandFromMenu)) return eventNotHandledErr;
  if (command.commandID == kHICommandQuit) {
    QuitApplicationEventLoop();
    return noErr;
  }
  return HandlePatinaCommand(command.commandID) ? OSStatus(noErr) : OSStatus(eventNotHandledErr);
}

void IdleTimerProc(EventLoopTimerRef, void*) {
  RunIdleTasks();
}

void NoteAlertTask(CFStringRef key) {
  ShowNoteAlert(key);
}

template <void (*Task)()>
void ThenShowSettings() {
  Task();
  ShowSettingWindowControls();
}

void RegisterIdleTasks() {
  SetIdleTaskHandler(patina::kIdleTaskDeviceChangedAlert, [] { NoteAlertTask(CFSTR("Device changed")); });
  SetIdleTaskHandler(patina::kIdleTaskDeviceInfoErrorAlert, [] { NoteAlertTask(CFSTR("Device info error")); });
  // The settings window's tasks change its model; its controls show the outcome.
  SetIdleTaskHandler(patina::kIdleTaskHardwareDevicesChanged, &ThenShowSettings<&HardwareDevicesChanged>);
  SetIdleTaskHandler(patina::kIdleTaskMIDIDeviceChanged, &ThenShowSettings<&MIDIDeviceChanged>);
  SetIdleTaskHandler(patina::kIdleTaskMIDISourcesDiscovered, &ThenShowSettings<&MIDISourcesDiscovered>);
  SetIdleTaskHandler(patina::kIdleTaskClockSourceChanged, &ThenShowSettings<&SelectCurrentClockSource>);
  SetIdleTaskHandler(patina::kIdleTaskFormatChanged, &ThenShowSettings<&RefreshFormatAndBufferControls>);
  SetIdleTaskQueueEmptyHandler(&PatinaHostMIDIManager_Idle);
}

void ShowSettingWindow() {
  ShowSettingWindowControls();
  if (WindowRef w = getSettingWindow()) {
    ShowWindow(w);
    SelectWindow(w);
  }
}

void SetPlayCommands(bool playing) {
  if (playing) {
    EnableMenuCommand(nullptr, kCmdStop);
    DisableMenuCommand(nullptr, kCmdPlay);
  } else {
    EnableMenuCommand(nullptr, kCmdPlay);
    DisableMenuCommand(nullptr, kCmdStop);
  }
}

// 0 while the plug-in starts, 1 when it reached the instrument, 2 when it did not.
UInt32 PluginState() {
  UInt32 state = 0, size = sizeof state;
  if (AudioUnitGetProperty(editUnit, kAUPropertyReady, kAUScopeGlobal, 0, &state, &size) != noErr) return 1;
  return state;
}

// The editor window as the display shows it (the plug-in's view is a child window painting itself there),
// copied into the window's port for saving.
bool TakeWindowFromDisplay() {
  compat::x11::Display* display = compat::x11::CurrentDisplay();
  const compat::x11::NativeWindow native = compat::x11::PortWindowOf(carbonWindow);
  if (!display || !native) return false;
  // The view paints in its own window: ask it to, and give it a few ticks to reach the display.
  HIViewSetNeedsDisplay(HIViewGetRoot(carbonWindow), true);
  HIViewRender(HIViewGetRoot(carbonWindow));
  compat::PumpEventsFor(300);
  CGrafPtr port = GetWindowPort(carbonWindow);
  Rect bounds{};
  GetPortBounds(port, &bounds);
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  // The window's pixels on the display take in those of the view's child window.
  std::vector<uint32_t> shown;
  if (!display->ReadPixels(native, 0, 0, w, h, &shown)) return false;
  PixMapHandle pm = GetGWorldPixMap(port);
  auto* base = reinterpret_cast<uint8_t*>(GetPixBaseAddr(pm));
  const int rowBytes = (*pm)->rowBytes & 0x3FFF;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      reinterpret_cast<uint32_t*>(base + y * rowBytes)[x] = 0xFF000000u | shown[size_t(y * w + x)];
  return true;
}

// Waits until the plug-in has connected and received (and audio ran a while), saves the editor window, and
// says where and what ran. True when the instrument was reached; gPictureFailed tells whether the window
// was saved.
bool ReportWhenReady(const PatinaOptions& options) {
  const uint64_t start = compat::NowMicros();
  // Receiving a whole memory at cable speed takes minutes; an hour means the plug-in hangs.
  if (!compat::PumpEventsUntil([&] { return PluginState() != 0 && compat::NowMicros() - start >= 1500000; }, 3600000))
    std::fprintf(stderr, "zemra-editor: the editor did not finish starting within an hour\n");
  const bool connected = PluginState() == 1;
  uint64_t frames = 0;
  double seconds = 0;
  GetRenderedFrames(frames, seconds);
  // The pages take what arrived at their next idle ticks: let a few pass, with or without a display.
  compat::PumpEventsFor(300);
  if (!TakeWindowFromDisplay()) {
    HIViewSetNeedsDisplay(HIViewGetRoot(carbonWindow), true);
    HIViewRender(HIViewGetRoot(carbonWindow));
  }
  const std::string png = options.png.empty() ? "zemra-editor.png" : options.png;
  errno = 0;
  gPictureFailed = !compat::headless::SaveWindowAsPNG(carbonWindow, png.c_str());
  if (!gPictureFailed)
    std::printf("Editor window saved as %s\n", compat::QuotedPath(png).c_str());
  else
    std::fprintf(stderr, "zemra-editor: cannot write %s: %s; give --png another file\n", compat::QuotedPath(png).c_str(),
                 errno ? compat::OutputFailure(errno).c_str() : "the picture could not be made");
  std::printf("Instrument: %s\n", connected ? "connected, memory received"
                                            : "not found (connect it and start again, or give --simulator)");
  std::printf("MIDI inputs: %s\n", DescribeMidiInputs().c_str());
  if (const AudioDeviceID device = getCurrentAudioDeviceID()) {
    const int index = getAudioIndexByAudioDeviceID(device);
    std::string name;
    if (index) GetDeviceName(index - 1, name);
    std::printf("Audio: %s, %.0f Hz: %llu frames in %.2f s\n", name.c_str(), GetDeviceCurrentNominalSampleRate(device),
                static_cast<unsigned long long>(frames), seconds);
  } else {
    std::printf("Audio: no device\n");
  }
  std::fflush(stdout);
  return connected;
}

// Without a display: report, then close the window as a user would.
// Returns the status the process ends with: 1 when the instrument was not reached or the picture not saved.
int RunHeadless(const PatinaOptions& options) {
  const bool connected = ReportWhenReady(options);
  EventRef close = nullptr;
  CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &close);
  gHeadlessStatus = connected && !gPictureFailed ? 0 : 1;
  SendEventToEventTarget(close, GetWindowEventTarget(carbonWindow));
  ReleaseEvent(close);
  return gHeadlessStatus;
}

// The windows and names start-up made, given back on every way out.
void ReleaseWindows() {
  if (carbonWindow) DisposeWindow(carbonWindow);
  carbonWindow = nullptr;
  editing = false;
  if (WindowRef settings = getSettingWindow()) DisposeWindow(settings);
  ForgetSettingWindow();
  for (SynthEntry& e : synthEntry)
    if (e.name) CFRelease(e.name);
  synthEntry.clear();
  releaseMidiEntry();
}

// On standard error, and with a display in an alert too.
void TellUser(const std::string& sentence, const PatinaOptions& options) {
  std::fprintf(stderr, "zemra-editor: %s\n", sentence.c_str());
  if (options.headless) return;
  CFStringRef key = CFStringCreateWithCString(nullptr, sentence.c_str(), kCFStringEncodingUTF8);
  ShowNoteAlert(key);
  CFRelease(key);
}

}  // namespace

void PatinaStartUp(const PatinaOptions& options) {
  SetPatinaBundleInfo();
  midiBuilding = false;
  CFStringRef bundleName = Patina_GetBundleName();
  TMWAlert::SetTitleText(bundleName);
  gUTF8BundleName = Utf8(bundleName);
  InstallPatinaMenus(gUTF8BundleName);
  DisableMenuCommand(nullptr, kCmdUnlock);

  compat::RegisterNibWindow("Window", "CarbonWindowCompositing", &BuildEditorWindow);
  RegisterSettingWindowNib();
  IBNibRef windowNib = nullptr, settingNib = nullptr;
  TMW_THROW_IF_OSERR(CreateNibReference(CFSTR("Window"), &windowNib));
  TMW_THROW_IF_OSERR(CreateNibReference(CFSTR("SettingWindow"), &settingNib));
  TMW_THROW_IF_OSERR(CreateSettingWindowFromNib(settingNib));
  TMW_THROW_IF_OSERR(CreateWindowFromNib(windowNib, CFSTR("CarbonWindowCompositing"), &carbonWindow));
  const EventTypeSpec windowEvents[] = {{kEventClassWindow, kEventWindowClose},
                                        {kEventClassWindow, kEventWindowClickDragRgn}};
  TMW_THROW_IF_OSERR(
      InstallEventHandler(GetWindowEventTarget(carbonWindow), &editHandler, 2, windowEvents, nullptr, nullptr));
  SetWindowTitleWithCFString(carbonWindow, bundleName);
  DisposeNibReference(windowNib);
  DisposeNibReference(settingNib);

  SetSettingDefaults();
  SetupHardwareNotificationListener();
  CreateMidiClient();

  const ComponentDescription looking{MakeOSType("aumu"), MakeOSType("VZMR"), MakeOSType("VAEL"), 0, 0};
  for (Component c = FindNextComponent(nullptr, &looking); c; c = FindNextComponent(c, &looking)) {
    SynthEntry entry{};
    GetComponentInfo(c, &entry.description, &entry.name);
    synthEntry.push_back(entry);
  }
  nSynth = int(synthEntry.size());
  // The window manager shows the plug-in's icon art for our windows; a bundle without it leaves them plain.
  compat::SetApplicationIconFromBundle(
      CFBundleGetBundleWithIdentifier(ZemraConstantCFString(kZemraPluginBundleIdentifier)), "Image_AppIcon");
  if (!nSynth) {
    // Without a display the sentence below is all the user sees, as for the refusals further on.
    const std::string folder = compat::QuotedPath(compat::audio::ComponentFolder());
    if (!options.headless) ShowErrorAlert(CFSTR("Zemra Plug-In Editor was not found: install it again."), "In " + folder + ".");
    throw PatinaStartupFailure{"Zemra Plug-In Editor was not found in " + folder + ": install it again."};
  }
  if (options.simulator) setenv("ZEMRA_SIMULATOR", "1", 1);
  try {
    setupGraph(synthEntry[0].description);
  } catch (const TMWException& e) {
    // The plug-in refuses a second instance; the user is told which, instead of a platform error number.
    // Any other refusal says that the plug-in itself did not start.
    std::string why = kAlreadyRunning;
    if (!compat::PrivateLockIsHeld(CAtomicInstance::kLockName)) {
      const auto* status = dynamic_cast<const TMWMacOSException*>(&e);
      why = "Zemra Plug-In Editor in " + compat::QuotedPath(compat::audio::ComponentFolder()) + " did not start (" +
            (status ? "error " + std::to_string(status->getStatus()) : std::string(e.what())) +
            "): install it again, or start zemra-editor from a terminal to read why.";
    }
    // Without a display the sentence below is all the user sees: no alert tells it a second time.
    if (!options.headless) {
      CFStringRef key = CFStringCreateWithCString(nullptr, why.c_str(), kCFStringEncodingUTF8);
      ShowErrorAlert(key, "");
      CFRelease(key);
    }
    throw PatinaStartupFailure{why};
  }

  CheckUpdated();
  getMidiEntry();
  PrepareSettingWindowLists();
  InstallSettingWindowEventHandler();
  editSynth();

  if (WindowRef settings = getSettingWindow()) InstallPatinaCommandHandler(GetWindowEventTarget(settings));
  InstallPatinaCommandHandler(GetWindowEventTarget(carbonWindow));
  // Chosen while no window of ours has the focus.
  InstallPatinaCommandHandler(GetApplicationEventTarget());

  // What a killed settings save left goes; a settings file that cannot be read, or is read only in part, is
  // kept aside, and the user is told where, rather than finding it replaced at the next OK.
  compat::RemoveUnfinishedSaves();
  try {
    const std::string aside = standalone::SetAsideUnreadableSettingsFile(standalone::getSettingFilePath());
    if (!aside.empty()) TellUser(aside, options);
  } catch (const TMWException&) {
  }
  bool missing = false;
  try {
    missing = loadSettings(true);
  } catch (const std::exception&) {
    missing = false;
  }
  if (!setupPressed(false)) {
    ResetOutputToNone();
    canPlay = false;
    ShowSettingWindow();
  } else if (missing) {
    ShowSettingWindow();
  }
  isSetupPressed = false;
  ShowSettingWindowControls();
  SetPlayCommands(canPlay);
  RegisterIdleTasks();
  compat::InstallWorkWaitingTimer(1.0 / 60, 1.0 / 60, 0.5, &IdleTimerProc, nullptr, &gIdleTimer);
}

PatinaStartupFailure::PatinaStartupFailure(std::string why) : reason(std::move(why)) {}

CFStringRef Patina_GetBundleName() {
  CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(CFBundleGetMainBundle(), CFSTR("CFBundleName"));
  TMW_THROW_IF_NULL(name);
  TMW_THROW_IF_NOT(CFGetTypeID(name) == CFStringGetTypeID());
  return static_cast<CFStringRef>(name);
}

EventHandlerRef InstallPatinaCommandHandler(EventTargetRef target) {
  const EventTypeSpec commandEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  EventHandlerRef handler = nullptr;
  void* level = target == GetApplicationEventTarget() ? const_cast<int*>(&kApplicationLevel) : nullptr;
  InstallEventHandler(target, &commandHandler, 1, commandEvents, level, &handler);
  return handler;
}

WindowRef getEditWindow() {
  return carbonWindow;
}

void setEditUnit(AudioUnit unit) {
  editUnit = unit;
  if (editing) editSynth();
}

void setEditWindowLock(bool lock) {
  editWindowLocked = lock;
  // A window manager drags by its own frame, which our handlers never see: it is asked not to.
  compat::SetWindowUserMovable(carbonWindow, !lock);
  editSynth();
}

void editSynth() {
  ComponentDescription viewDescription{MakeOSType("auvw"), MakeOSType("gnrc"), MakeOSType("appl"), 0, 0};
  UInt32 size = 0;
  Boolean writable = false;
  if (AudioUnitGetPropertyInfo(editUnit, kAUPropertyUIComponentList, kAUScopeGlobal, 0, &size, &writable) == noErr &&
      size >= sizeof(ComponentDescription)) {
    std::vector<ComponentDescription> views(size / sizeof(ComponentDescription));
    if (AudioUnitGetProperty(editUnit, kAUPropertyUIComponentList, kAUScopeGlobal, 0, views.data(), &size) == noErr)
      viewDescription = views[0];
  }
  if (editView) {
    CloseComponent(editView);
    editView = nullptr;
  }
  Component component = FindNextComponent(nullptr, &viewDescription);
  TMW_THROW_IF_NULL(component);
  TMW_THROW_IF_OSERR(OpenAComponent(component, &editView));
  HIViewRef root = HIViewGetRoot(carbonWindow);
  HIRect rootBounds{};
  HIViewGetBounds(root, &rootBounds);
  const Float32Point location{0, 0};
  const Float32Point sizeOf{Float32(rootBounds.size.width), Float32(rootBounds.size.height)};
  ControlRef view = nullptr;
  TMW_THROW_IF_OSERR(AudioUnitCarbonViewCreate(editView, editUnit, carbonWindow, root, &location, &sizeOf, &view));
  HIRect bounds{};
  HIViewGetBounds(view, &bounds);
  const short width = short(bounds.size.width + 0.5), height = short(bounds.size.height + 0.5);
  SizeWindow(carbonWindow, width, height, true);
  // Centred on the main screen, with room above it for the title bar and the menu bar.
  compat::x11::Display* display = compat::x11::CurrentDisplay();
  const int screenWidth = display ? display->ScreenWidth() : 1280,
            screenHeight = display ? display->ScreenHeight() : 800;
  const int titleBar = 22, menuBar = 22;
  const short x = short((screenWidth - width) / 2);
  short y = short((screenHeight - height) / 2);
  if (y - titleBar < menuBar) y = short(titleBar + menuBar + 2);
  MoveWindow(carbonWindow, x, y, false);
  ShowWindow(carbonWindow);
  editing = true;
}

bool HandlePatinaCommand(UInt32 command) {
  try {
    switch (command) {
      case MakeOSType("PLAY"):
        if (!getCurrentAudioDeviceID()) {
          ShowNoteAlert(CFSTR("Can not play Audio"));
          return true;
        }
        startGraph();
        SetPlayCommands(true);
        return true;
      case MakeOSType("STOP"):
        stopGraph();
        SetPlayCommands(false);
        return true;
      case MakeOSType("LOCK"):
        setEditWindowLock(true);
        EnableMenuCommand(nullptr, kCmdUnlock);
        DisableMenuCommand(nullptr, kCmdLock);
        return false;
      case MakeOSType("ULCK"):
        setEditWindowLock(false);
        EnableMenuCommand(nullptr, kCmdLock);
        DisableMenuCommand(nullptr, kCmdUnlock);
        return false;
      case MakeOSType("open"):
        PatinaHostMIDIManager_HandleBankOpen();
        return true;
      case MakeOSType("svas"):
        PatinaHostMIDIManager_HandleBankSaveAs();
        return true;
      case MakeOSType("Impo"):
        PatinaHostMIDIManager_HandlePresetImport();
        return true;
      case MakeOSType("Expo"):
        PatinaHostMIDIManager_HandlePresetExport();
        return true;
      case MakeOSType("pref"):
        ShowSettingWindow();
        return true;
      case MakeOSType("abou"):
        ShowPatinaAboutBox();
        return true;
      default:
        return false;
    }
  } catch (const std::exception&) {
    return false;
  }
}

void SetPatinaBundleInfo() {
  compat::SetMainBundleInfo({{"CFBundleName", {true, "Zemra Editor"}},
                             {"CFBundleIdentifier", {true, "com.vael.ZemraEditor"}},
                             {"CFBundleVersion", {true, ZEMRA_VERSION}}});
}

std::string PatinaAboutText(CFBundleRef main, CFBundleRef core) {
  if (!core) core = main;
  const std::pair<CFBundleRef, CFStringRef> wanted[] = {{main, CFSTR("CFBundleName")},
                                                        {main, CFSTR("CFBundleVersion")},
                                                        {core, CFSTR("CFBundleName")},
                                                        {core, CFSTR("CFBundleVersion")}};
  std::string values[4];
  for (size_t i = 0; i < 4; ++i) {
    CFTypeRef value = wanted[i].first ? CFBundleGetValueForInfoDictionaryKey(wanted[i].first, wanted[i].second) : nullptr;
    char text[256];
    if (!value || CFGetTypeID(value) != CFStringGetTypeID() ||
        !CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text, kCFStringEncodingUTF8))
      return {};
    values[i] = text;
  }
  return "Host: " + values[0] + " version " + values[1] + "\nCore: " + values[2] + " version " + values[3];
}

void ShowPatinaAboutBox() {
  CFBundleRef core = CFBundleGetBundleWithIdentifier(ZemraConstantCFString(kZemraPluginBundleIdentifier));
  const std::string text = PatinaAboutText(CFBundleGetMainBundle(), core);
  CFStringRef message = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
  TMWAlert::MessageAlert(message, kAlertNoteAlert, nullptr);
  CFRelease(message);
}

void beforeExit() {
  // Audio stops first: the render thread hands MIDI to the manager until then. The MIDI lists are
  // rebuilt on the main thread, which is here: nothing can be half-built.
  stopGraph();
  PatinaHostMIDIManager_Finalize();
  if (editView) CloseComponent(editView);
  editView = nullptr;
  if (gIdleTimer) RemoveEventLoopTimer(gIdleTimer);
  gIdleTimer = nullptr;
  finishAudio();
  DisposeMidiClient();
  ReleaseWindows();
  // Mended: the listener start-up installed goes with the shell, or each start-up in the process adds one more.
  RemoveHardwareNotificationListener();
}

int PatinaMain(const PatinaOptions& options) {
  // Without a display every alert is told on stderr and answered with its default.
  if (options.headless && !std::getenv("ZEMRA_TEST")) {
    compat::headless::SetUnscriptedModalHandler(
        [](const std::string& what) { std::fprintf(stderr, "zemra-editor: %s\n", what.c_str()); });
    compat::headless::SetAlertTeller(compat::headless::AlertTellerOnStderr("zemra-editor"));
  }
  std::string failed;
  try {
    PatinaStartUp(options);
  } catch (const PatinaStartupFailure& failure) {
    failed = failure.reason;
  } catch (const TMWException& e) {
    std::string message;
    e.getErrorMessage(message);
    failed = std::string("start-up failed: ") + e.what() + " " + message;
  }
  if (!failed.empty()) {
    std::fprintf(stderr, "zemra-editor: %s\n", failed.c_str());
    finishAudio();
    DisposeMidiClient();
    ReleaseWindows();
    RemoveHardwareNotificationListener();
    return 1;
  }
  if (options.headless) return RunHeadless(options);
  // With a display the window stays until the user closes it or quits; a PNG asked for is saved on the way,
  // and the end's status says whether it was.
  if (!options.png.empty()) ReportWhenReady(options);
  gHeadlessStatus = !options.png.empty() && gPictureFailed ? 1 : 0;
  RunApplicationEventLoop();
  EndProcess(gHeadlessStatus);
  return gHeadlessStatus;
}
