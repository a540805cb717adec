// Modes, the current sound, master volume and real-time MIDI: the change goes to the instrument and is
// applied through the same handler as the instrument's own report.
#include <algorithm>

#include "framework/MessageThread.h"
#include "framework/Trace.h"
#include "model/XEUtils.h"
#include "platform/MidiUtils.h"
#include "platform/XThread.h"
#include "synth/RemoteSynthImpl.h"

namespace Q52230 {

namespace {
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongNumber = 17;
}  // namespace

// Lock-free: the host's audio thread asks for every event it passes on, and must not wait while a dump
// lands or a file loads. It reads the copy that every writer of the byte publishes under the image lock.
int CRemoteSynthImpl::GetMode() const { return publishedMode.load(std::memory_order_relaxed); }

void CRemoteSynthImpl::SetModeByte(uint8_t mode) {
  CLumAutoLock imageGuard(imageLock);
  image->mode = mode;
  PublishMode();
}

void CRemoteSynthImpl::PublishMode() { publishedMode.store(image->mode, std::memory_order_relaxed); }

SSoundIndex CRemoteSynthImpl::GetCurSound(bool) const {
  CLumAutoLock imageGuard(imageLock);
  const uint8_t* state = image->curState.b;
  switch (soundMode) {
    case eModeProgPlay: return XEUtils::BankProg2SoundIndex(eBankID(state[kCurProgBank]), state[kCurProgNumber], eModeProgPlay);
    case eModeCombiPlay: return SSoundIndex{state[kCurCombiBank], state[kCurCombiNumber]};
    case eModeMulti: return SSoundIndex{0, state[kCurSongNumber]};
    default: return SSoundIndex{};
  }
}

int CRemoteSynthImpl::PutMode(eMode mode) {
  if (mode == eModeMulti) {
    OnRcvModeChange(link.get(), mode);
    link->SendModeChange(uint8_t(mode));
  } else {
    link->SendModeChange(uint8_t(mode & 0xFF));
    // Mended: without an instrument the link's mode is stale; the model takes the mode it was given.
    OnRcvModeChange(link.get(), connected ? eMode(link->GetMode()) : mode);
  }
  return GetMode();
}

SSoundIndex CRemoteSynthImpl::PutCurSound(const SSoundIndex& sound) {
  const eMode soundOf = eMode(soundMode.load());
  eBankID bank = eBankA;
  int number = 0;
  XEUtils::SoundIndex2BankProg(sound, &bank, &number, soundOf);
  if (!IsEnableProgramChangeProgBank(soundOf, bank, number)) return GetCurSound(true);
  uint8_t* state = CurState();
  if (audition.kind == AUDCTX_SOUND) {
    // The instrument plays it; the edit buffers keep what the audition will put back.
    TRACE("RemoteSynth: PutCurSound(%d:%d) in audition mode\n", int(bank), number);
    link->SendProgramChange(bank, unsigned(number));
    {
      // Mended: under the image lock, as the receive handlers write the current sound.
      CLumAutoLock imageGuard(imageLock);
      if (soundOf == eModeProgPlay) {
        state[kCurProgBank] = uint8_t(bank), state[kCurProgNumber] = uint8_t(number);
      } else if (soundOf == eModeMulti) {
        state[kCurSongNumber] = uint8_t(number);
      } else if (soundOf == eModeCombiPlay) {
        state[kCurCombiBank] = uint8_t(bank), state[kCurCombiNumber] = uint8_t(number);
      }
    }
    if (soundOf == eModeProgPlay) progStorages.Select(unsigned(bank), unsigned(number));
    return GetCurSound(true);
  }
  TRACE("RemoteSynth: PutCurSound(%d:%d)\n", int(bank), number);
  const uint8_t mode = uint8_t(GetMode());
  const bool switched = mode != soundOf;
  if (switched) {
    link->SendModeChange(uint8_t(soundOf));
    // The instrument needs the pause before the program change.
    RestBetweenSteps(100);
  }
  link->SendProgramChange(bank, unsigned(number));
  if (soundOf == eModeProgPlay) progStorages.Select(unsigned(bank), unsigned(number));
  // Mended: without an instrument the link's selection is stale; the model takes the sound it was given.
  const BnkPgmPair now = connected ? link->GetBnkPgmPair() : BnkPgmPair{uint8_t(bank), uint8_t(number)};
  OnRcvProgramChange(link.get(), eBankID(now.bank), now.number);
  if (switched) link->SendModeChange(mode);
  return GetCurSound(true);
}

void CRemoteSynthImpl::RestBetweenSteps(unsigned ms) {
  if (!zemra::message_thread::RestServingCalls(ms, [this] { return transfersStopped.load(); })) SleepCurrentThread(ms);
}

void CRemoteSynthImpl::PutMasterVolume(unsigned int volume) {
  link->SendMasterVolumeChange(std::min(volume, kMaxMasterVolume));
  OnRcvMasterVolumeChange(link.get(), volume);
}

bool CRemoteSynthImpl::RTMIDIOut(long long time, const void* data, unsigned int length, eChgSource source) {
  FollowRTMIDI(data, length, source);
  return SendRTMIDI(time, data, length);
}

// Takes no lock of the model's: the link's queue is all it touches. Mended: the window check and the send
// are one step against the window's opening (the gate, which never makes this thread wait), so a note
// checked just before the window opened cannot be queued after its All Sound Off.
bool CRemoteSynthImpl::SendRTMIDI(long long time, const void* data, unsigned int length) {
  if (!data || length == 0 || !realtimeGate.Enter()) return false;
  const bool sent = !link->UIIsActive() && link->SendShortMsg(time, data, length) >= 0;
  realtimeGate.Leave();
  return sent;
}

bool CRemoteSynthImpl::OpenProgressWindow() {
  realtimeGate.Shut();
  const bool opened = link->UIActivate();
  // Once it is open, the window check holds the notes back.
  realtimeGate.Reopen();
  // A window opened after the stop (which a newly opened one forgets) is stopped again.
  if (transfersStopped) link->UIStop();
  return opened;
}

void CRemoteSynthImpl::StopTransfers(bool closing) {
  if (closing) transfersStopped = true;
  if (closing || link->UIIsActive()) link->UIStop();
}

void CRemoteSynthImpl::FollowRTMIDI(const void* data, unsigned int length, eChgSource source) {
  if (link->UIIsActive() || !data || length < 3) return;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if ((bytes[0] & 0xF0) == 0xB0) rtc.OnRcvMIDICC(bytes[0], bytes[1], bytes[2], source);
}

bool CRemoteSynthImpl::MIDIOut(const void* data, unsigned int length) {
  return RTMIDIOut((long long)MidiUtils::getCurrentTime() * 1000, data, length, eChgEdit);
}

int CRemoteSynthImpl::SelectFileName(const char* path, unsigned int) {
  setup.PutParamSEx(SETUP_AUTOLOADFILENAME, path, PUTFLAG_DEFAULT, eChgEdit);
  return 1;
}

}  // namespace Q52230
