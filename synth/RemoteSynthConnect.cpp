// Connecting to the instrument and bringing it in line with the image, and letting go of it again.
#include <cstring>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

#include "compat/Clock.h"
#include "compat/toolbox/EventLoop.h"
#include "compat/midi/CoreMIDI.h"
#include "compat/midi/MIDIServer.h"
#include "framework/LumMessageBox.h"
#include "framework/Trace.h"
#include "platform/MIDIPorts.h"
#include "platform/MidiUtils.h"
#include "remote/ProgressWithUI.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {

constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongBank = 16, kCurSongNumber = 17;
constexpr uint8_t kLocalControlCC = 0x7A;

const char kRescanQuestion[] = "Zemra Hardware not found.\nRescan all the MIDI devices?";
const char kSynchronizeQuestion[] =
    "- If you're using a USB hub, try connecting the Zemra directly to a USB port on the computer.\n\n"
    "- Don't touch the keyboard or the mouse while data dump.\n\n"
    "When you lose synchronization, perform \"Receive \nAll\" in the \"Utility\" menu.\n\nRetry?";
const char kRecallFailed[] =
    "The Zemra did not take the data saved with this song.\nIt will be sent again at the next connection.";


// Style and icon of LumMessageBoxForWindow.
constexpr int kOKCancel = 1, kOKOnly = 0, kIconDefault = 0, kIconCaution = 3;
constexpr int kAnswerOK = 1;

}  // namespace

// Why no instrument was found, so that a machine without MIDI reads differently from a silent instrument.
const char* CRemoteSynthImpl::NoAnswerText() {
  if (MIDIGetNumberOfSources() > 0 && MIDIGetNumberOfDestinations() > 0) return "No Zemra answered on the MIDI ports.";
  if (!compat::midi::alsa::Available())
    return "No MIDI ports: this machine has no ALSA sequencer (/dev/snd/seq), so no instrument can be reached.";
  return "No MIDI ports were found: is the instrument connected and switched on?";
}

void CRemoteSynthImpl::SetStatus(const char* text) {
  statusText = text;
  if (*text) TRACE("RemoteSynth: %s\n", text);
}

void CRemoteSynthImpl::SendLocalControl(bool on) {
  const uint8_t message[3] = {uint8_t(0xB0 | (link->GetGlobalChannel() & 0x0F)), kLocalControlCC,
                              uint8_t(on ? 0x7F : 0x00)};
  link->SendShortMsg((long long)MidiUtils::getCurrentTime() * 1000, message, sizeof message);
}

bool CRemoteSynthImpl::LocalControlOn() const {
  CLumAutoLock imageGuard(imageLock);
  return (image->global.b[OFS_GLOBAL_CTRL] & 1) != 0;
}

void CRemoteSynthImpl::ApplyNotStandaloneLocalControl() {
  const bool localOn = LocalControlOn();
  if (!standalone && localOn && setup.IsOn(SETUP_AUTOLOCALCTRL)) {
    localCtrl = LOCALCTRL_TURNED_OFF;
    SendLocalControl(false);
  }
}

bool CRemoteSynthImpl::InstrumentGone() const {
  MIDIDevKey inKey, outKey;
  if (!link->GetConnectionState(&outKey, &inKey, nullptr, nullptr) && inKey.name.empty()) return false;
  if (inKey.name.empty()) return false;
  std::unique_ptr<IMIDIIn> probe(MIDIInCreate());
  std::vector<MIDIDevKey> present;
  if (probe) probe->AppendEnumDevices(&present);
  for (const MIDIDevKey& key : present)
    if (key == inKey) return false;
  return true;
}

namespace {
// The models that watch the MIDI system, by the number their client's notifications carry: a notification
// that comes as a model goes finds it gone rather than freed.
std::mutex g_watchLock;
std::map<uintptr_t, CRemoteSynthImpl*> g_watchers;
uintptr_t g_lastWatcher = 0;

void OnMIDISetupChanged(const void* message, void* refCon) {
  if (!message || *static_cast<const UInt32*>(message) != kMIDIMsgSetupChanged) return;
  std::lock_guard<std::mutex> hold(g_watchLock);
  auto it = g_watchers.find(reinterpret_cast<uintptr_t>(refCon));
  if (it != g_watchers.end()) it->second->PostMIDISetupChanged();
}
}  // namespace

void CRemoteSynthImpl::PostMIDISetupChanged() { Post(RSEVENT_MIDISETUP, 0); }

void CRemoteSynthImpl::WatchMIDISetup(bool on) {
  if (on == (setupWatch != 0)) return;
  if (!on) {
    {
      std::lock_guard<std::mutex> hold(g_watchLock);
      for (auto it = g_watchers.begin(); it != g_watchers.end(); ++it)
        if (it->second == this) {
          g_watchers.erase(it);
          break;
        }
    }
    MIDIClientDispose(setupWatch);
    setupWatch = 0;
    return;
  }
  uintptr_t id;
  {
    std::lock_guard<std::mutex> hold(g_watchLock);
    id = ++g_lastWatcher;
    g_watchers[id] = this;
  }
  MIDIClientRef client = 0;
  if (MIDIClientCreate(nullptr, &OnMIDISetupChanged, reinterpret_cast<void*>(id), &client) == noErr) {
    setupWatch = client;
    return;
  }
  std::lock_guard<std::mutex> hold(g_watchLock);
  g_watchers.erase(id);
}

void CRemoteSynthImpl::DropLostConnection() {
  if (!connected) return;
  SetStatus("The Zemra went away: its MIDI ports are no longer there. Disconnected.");
  localCtrl = LOCALCTRL_NONE;  // nothing can reach it any more
  Disconnect();
  connectionReported = true;
}

void CRemoteSynthImpl::Pause(unsigned ms) {
  if (transfersStopped) return;
  if (!compat::IsEventLoopThread()) {
    compat::SleepMicros(uint64_t(ms) * 1000);
    return;
  }
  compat::PumpEventsUntil([this] { return transfersStopped.load(); }, ms);
}

bool CRemoteSynthImpl::Connect(bool isStandalone, bool synchronise) {
  if (connected) {
    PostConnectionState();
    return true;
  }
  connecting = true;
  // However it ends: a restore it did not send is sent by SendRestore or the next connection.
  struct Done {
    CRemoteSynthImpl& m;
    ~Done() {
      m.connecting = false;
      m.Restore().ConnectionEnded();
    }
  } done{*this};
  TRACE("RemoteSynth: SetConnected(%s)\n", "FALSE");
  connected = false;
  link->parentWindow = parentWindow;
  bool activated = OpenProgressWindow();
  connectionReported = true;
  standalone = isStandalone;
  const std::string captionText = GetModalCaption(kPMID, standalone);
  const char* caption = captionText.c_str();
  SetStatus("");

  if (!autoLoaded && !Restore().RestorePending()) {
    // Mended: under the lock the receive handlers write under, and its mode byte published.
    CLumAutoLock imageGuard(imageLock);
    InitAllChunk(image.get());
    PublishMode();
  }

  const std::string inName = setup.GetText(SETUP_MIDIINNAME), outName = setup.GetText(SETUP_MIDIOUTNAME);
  // The link opens and closes its output as it searches: no note of the audio thread's is sent meanwhile.
  auto search = [&] {
    CRealtimeSendGate::Closed closed(realtimeGate);
    return link->Connect(this, standalone);
  };
  bool linked = false;
  if (inName.empty()) {
    linked = search();
  } else {
    {
      CRealtimeSendGate::Closed closed(realtimeGate);
      linked = link->Connect(this, standalone, inName, outName);
    }
    if (!linked && !transfersStopped) {
      // The question stands alone: the progress window has nothing to show until a search runs.
      if (activated) link->UIDeactivate();
      activated = false;
      if (LumMessageBoxForWindow(kRescanQuestion, caption, parentWindow, kOKCancel, kIconDefault) == kAnswerOK) {
        activated = OpenProgressWindow();
        linked = search();
      }
    }
  }
  if (!linked) {
    TRACE("RemoteSynth: SetConnected(%s)\n", "FALSE");
    connected = false;
    link->SendModeChange(uint8_t(GetMode()));
    if (activated) link->UIDeactivate();
    SetStatus(NoAnswerText());
    return false;
  }

  Set_NowInitializing(true);
  TRACE("RemoteSynth: SetConnected(%s)\n", "TRUE");
  connected = true;
  SetMIDIOUTtoDAW(setup.IsOn(SETUP_PLUGINMIDIOUT));
  SetPrgChgToGUI(setup.IsOn(SETUP_PRGCHGTOGUI));

  MIDIDevKey outKey, inKey;
  link->GetConnectionState(&outKey, &inKey, nullptr, nullptr);
  if (inKey.name != inName) {
    setup.PutParamSEx(SETUP_MIDIINNAME, inKey.name.c_str(), PUTFLAG_DEFAULT, eChgEdit);
    setup.PersistSave(SETUP_MIDIINNAME);
  }
  if (outKey.name != outName) {
    setup.PutParamSEx(SETUP_MIDIOUTNAME, outKey.name.c_str(), PUTFLAG_DEFAULT, eChgEdit);
    setup.PersistSave(SETUP_MIDIOUTNAME);
  }

  // Bring the instrument's current sounds, global data and mode in line with the image; meanwhile
  // its own answers to these changes must not reach the image.
  SetDumpProgramChangeProtect(true);
  // Mended: the current sounds are read under the image lock, and the global data sent from a copy made
  // under it, since the global dump requested below lands meanwhile; the lock is never held across a send
  // (a handler waiting for it would stall the link's receive thread).
  uint8_t state[kCurSongNumber + 1];
  {
    CLumAutoLock imageGuard(imageLock);
    std::memcpy(state, CurState(), sizeof state);
  }
  // The search left its own scale on the window; the global dump's bytes move the bar on a fresh one.
  link->UIConfigure("Receiving...", 1000, 1000, 0);
  link->SendGlobalDumpReq();
  Pause(100);
  link->SendModeChange(eModeMulti);
  Pause(2000);
  link->SendProgramChange(eBankID(state[kCurSongBank]), state[kCurSongNumber]);
  Pause(100);
  link->SendModeChange(eModeProgPlay);
  Pause(200);
  link->SendProgramChange(eBankID(state[kCurProgBank]), state[kCurProgNumber]);
  Pause(500);
  link->SendModeChange(eModeCombiPlay);
  Pause(200);
  link->SendProgramChange(eBankID(state[kCurCombiBank]), state[kCurCombiNumber]);
  Pause(100);
  {
    std::vector<uint8_t> global(SIZE_GLOBAL);
    {
      CLumAutoLock imageGuard(imageLock);
      std::memcpy(global.data(), image->global.b, SIZE_GLOBAL);
    }
    link->SendGlobalDump(global.data(), SIZE_GLOBAL);
  }
  link->SendModeChange(uint8_t(GetMode()));
  Pause(200);
  SetDumpProgramChangeProtect(false);
  Set_NowInitializing(false);

  if (standalone && !LocalControlOn()) {
    localCtrl = LOCALCTRL_TURNED_ON;
    SendLocalControl(true);
  } else {
    ApplyNotStandaloneLocalControl();
  }

  if (synchronise) Synchronise(caption);
  if (!connected) {
    if (activated) link->UIDeactivate();
    return false;
  }

  if (IsEnableSyncSampleNames() && !HandleReceivePCMSampleNames())
    TRACE("RemoteSynth: Connect(), HandleReceivePCMSampleNames() failed\n");
  arpPatterns.APATUpdateSel();
  // The timer only reports a connection not reported yet: with nothing to report it would wake the loop.
  if (connectionTimer && dispatcher && !connectionReported) dispatcher->SetTimerPeriod(connectionTimer, kConnectionTimerMs);
  WatchMIDISetup(true);
  PostConnectionState();
  if (activated) link->UIDeactivate();
  return true;
}

void CRemoteSynthImpl::Synchronise(const char* caption) {
  int step = 0;
  for (;;) {
    // A restore that came before or during the connection goes out instead of the receive.
    if (Restore().RestorePending()) {
      if (SendRecall(caption)) ApplyNotStandaloneLocalControl();
      return;
    }
    if (HandleReceiveAll("Synchronizing...", &step, true) >= 0) {
      ApplyNotStandaloneLocalControl();
      return;
    }
    // Stopped for a restore the host gave meanwhile.
    if (Restore().RestorePending()) continue;
    // Mended: when the instrument went away there is nothing to retry or to keep talking to.
    if (InstrumentGone()) {
      DropLostConnection();
      return;
    }
    if (link->UIIsAborted() || transfersStopped ||
        LumMessageBoxForWindow(kSynchronizeQuestion, caption, parentWindow, kOKCancel, kIconDefault) != kAnswerOK)
      return;
  }
}

bool CRemoteSynthImpl::SendRecall(const char* caption) {
  // The stop that ended the receive was for this send, not the user's.
  if (Restore().RestoreSendBegins() && !transfersStopped) link->UIClearStop();
  // Mended: a recall that did not reach the instrument stays pending, and the user is told. What is sent
  // is a copy made under the image lock.
  auto copy = std::make_unique<CHUNK_REMOTESYNTH>();
  unsigned taken;
  {
    CLumAutoLock imageGuard(imageLock);
    *copy = *image;
    taken = Restore().RestoresTaken();
  }
  const bool sent = HandleSendAll_withSoftwareSetup(*copy, "Transmitting...", false) >= 0;
  // A newer restore came meanwhile: the image is that one's, and its own send keeps what it sends.
  if (!KeepWhatWasSent(*copy, taken)) return false;
  Restore().RestoreSendEnds(sent);
  if (!sent) {
    SetStatus("The data saved with the song could not be sent; it stays pending.");
    if (!transfersStopped) LumMessageBoxForWindow(kRecallFailed, caption, parentWindow, kOKOnly, kIconCaution);
    return false;
  }
  uint8_t rtcState[sizeof savedRTCStat];
  {
    CLumAutoLock imageGuard(imageLock);
    std::memcpy(rtcState, savedRTCStat, sizeof rtcState);
  }
  if (GetMode() != eModeMulti) rtc.RestoreStat(rtcState, 0xFF);
  return true;
}

bool CRemoteSynthImpl::TakeRestore(std::istream& stream) {
  // With no host session there is nobody to hold the restore until it is sent.
  if (!restoreSession.load()) return false;
  // Read and put into the image under the image lock, and the instrument's dumps held off in the same
  // hold: none lands between the two. The session says whether the receive running stops for it.
  CLumAutoLock imageGuard(imageLock);
  IRestoreSession& restore = Restore();
  restore.RestoreReadBegins();
  const bool taken = LoadStreamFromHost(stream, false, false);
  if (restore.RestoreRead(taken)) link->UIStop();
  return taken;
}

bool CRemoteSynthImpl::SendRestore() {
  if (!connected || connecting || !Restore().RestorePending()) return false;
  const std::string caption = GetModalCaption(kPMID, standalone);
  const bool activated = OpenProgressWindow();
  const bool sent = SendRecall(caption.c_str());
  if (sent) ApplyNotStandaloneLocalControl();
  if (activated) link->UIDeactivate();
  return sent;
}

// The send-all puts two things into what it sends: the instrument's own memory protect into the global
// data, and the song edit buffer into the current song when the songs go out. The image keeps them too, unless
// a newer restore (`taken` counts them) replaced the image meanwhile: false then.
bool CRemoteSynthImpl::KeepWhatWasSent(const CHUNK_REMOTESYNTH& copy, unsigned taken) {
  const bool songs = setup.IsOn(SETUP_ALLSW) || setup.IsOn(SETUP_MULTISW);
  CLumAutoLock imageGuard(imageLock);
  if (Restore().RestoresTaken() != taken) return false;
  image->global.b[OFS_GLOBAL_PROTECT] = copy.global.b[OFS_GLOBAL_PROTECT];
  if (songs) {
    const unsigned song = copy.curState.b[kCurSongNumber] & 127;
    image->song[song].timbre = copy.song[song].timbre;
  }
  return true;
}

void CRemoteSynthImpl::Disconnect() {
  if (localCtrl == LOCALCTRL_TURNED_OFF) {
    TRACE("RemoteSynth: turn local control ON\n");
    SendLocalControl(true);
  } else if (localCtrl == LOCALCTRL_TURNED_ON) {
    TRACE("RemoteSynth: turn local control OFF\n");
    SendLocalControl(false);
  }
  {
    // Mended: the output goes with the link; a note the audio thread still sends through it is out first.
    CRealtimeSendGate::Closed closed(realtimeGate);
    link->Disconnect();
  }
  connectionReported = false;
  connected = false;
  // Mended: the sound mode stays one the model can use (0, 2 or 4) whatever the image's mode byte holds,
  // read under the lock its writers hold.
  uint8_t mode;
  {
    CLumAutoLock imageGuard(imageLock);
    mode = image->mode;
  }
  virtualMode = mode == eModeGlobal ? virtualMode.load() : mode;
  if (mode == eModeCombiPlay || mode == eModeCombiEdit) soundMode = eModeCombiPlay;
  else if (mode == eModeProgPlay || mode == eModeProgEdit) soundMode = eModeProgPlay;
  else if (mode == eModeMulti) soundMode = eModeMulti;
  standalone = false;
  extCtlState = SExtCtlState{};
  localCtrl = LOCALCTRL_NONE;
  PostConnectionState();
}

void CRemoteSynthImpl::OnApplyAll() {
  progPlay.InitSolo();
  progPlay.InitToneAdjust();
  combiPlay.InitSolo();
  global.OnReinitialized(nullptr);
  drumKits.FireOnSectionReinitialized();
  arpPatterns.APATUpdateSel();
  progPlay.OnReinitialized(nullptr);
  progEdit.OnReinitialized(nullptr);
  combiPlay.OnReinitialized(nullptr);
  combiEdit.OnReinitialized(nullptr);
  multi.OnReinitialized(nullptr);
  Post(RSEVENT_BANKLIST, 0x2FFFFL);
  Post(RSEVENT_BANKLIST, 0xFFFFL);
  Post(RSEVENT_BANKLIST, 0x4FFFFL);
  Post(RSEVENT_MODE, GetMode());
  const SSoundIndex sound = GetCurSound(true);
  Post(RSEVENT_CURSOUND, (long(sound.bank) << 8) | sound.number);
  link->OnReinitialized();
}


}  // namespace Q52230
