// Modes, the current sound, master volume and real-time MIDI in their plain forms: the change goes to
// the instrument and is applied through the same handler as the instrument's own report. Auditions
// only mark their state here; saving and restoring what they replace comes with their own code, as do
// the editor commands and the stream operations.
#include <algorithm>

#include "framework/Trace.h"
#include "model/RemoteSynthImpl.h"
#include "model/XEUtils.h"
#include "platform/MidiUtils.h"

namespace Q52230 {

namespace {
constexpr unsigned kCurProgBank = 0, kCurProgNumber = 1, kCurCombiBank = 8, kCurCombiNumber = 9;
constexpr unsigned kCurSongNumber = 17;
}  // namespace

SSoundIndex CRemoteSynthImpl::GetCurSound(bool) const {
  const uint8_t* state = image->curState.b;
  switch (soundMode) {
    case eModeProgPlay: return XEUtils::BankProg2SoundIndex(eBankID(state[kCurProgBank]), state[kCurProgNumber], eModeProgPlay);
    case eModeCombiPlay: return SSoundIndex{state[kCurCombiBank], state[kCurCombiNumber]};
    case eModeMulti: return SSoundIndex{0, state[kCurSongNumber]};
    default: return SSoundIndex{};
  }
}

int CRemoteSynthImpl::PutMode(eMode mode) {
  if (connected) {
    SetDumpProgramChangeProtect(true);
    link->SendModeChange(uint8_t(mode));
    SetDumpProgramChangeProtect(false);
  }
  OnRcvModeChange(link.get(), mode);
  return GetMode();
}

SSoundIndex CRemoteSynthImpl::PutCurSound(const SSoundIndex& sound) {
  if (connected) {
    SetDumpProgramChangeProtect(true);
    link->SendProgramChange(eBankID(sound.bank), sound.number);
    SetDumpProgramChangeProtect(false);
  }
  OnRcvProgramChange(link.get(), eBankID(sound.bank), sound.number);
  return GetCurSound(true);
}

bool CRemoteSynthImpl::BeginAudition(AUDCTX context) {
  if (GetAuditionState()) return false;
  if (context == AUDCTX_NONE) return true;
  auditionKind = context;
  Post(RSEVENT_AUDITION, 1);
  return true;
}

bool CRemoteSynthImpl::EndAudition(bool) {
  if (!GetAuditionState()) return false;
  auditionKind = AUDCTX_NONE;
  Post(RSEVENT_AUDITION, 0);
  return true;
}

void CRemoteSynthImpl::PutMasterVolume(unsigned int volume) {
  link->SendMasterVolumeChange(std::min(volume, kMaxMasterVolume));
  OnRcvMasterVolumeChange(link.get(), volume);
}

bool CRemoteSynthImpl::RTMIDIOut(long long time, const void* data, unsigned int length, eChgSource source) {
  if (link->UIIsActive() || !data || length == 0) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if ((bytes[0] & 0xF0) == 0xB0 && length >= 3) rtc.OnRcvMIDICC(bytes[0], bytes[1], bytes[2], source);
  return link->SendShortMsg(time, data, length) >= 0;
}

bool CRemoteSynthImpl::MIDIOut(const void* data, unsigned int length) {
  return RTMIDIOut((long long)MidiUtils::getCurrentTime() * 1000, data, length, eChgEdit);
}

int CRemoteSynthImpl::SelectFileName(const char* path, unsigned int) {
  setup.PutParamSEx(SETUP_AUTOLOADFILENAME, path, PUTFLAG_DEFAULT, eChgEdit);
  return 1;
}

}  // namespace Q52230
