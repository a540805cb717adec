// The plug-in's side of the standalone host's controller devices and settings. The host calls from its
// MIDI and main threads; each call only records or posts, and the model is touched on the plug-in's main
// thread. The host's object (LEDs, displays) is asked of the host through the vendor-specific callback.
//
// What a controller does here:
//   knob 1 to 8 (function 03)  turns realtime knob 1 to 8 of the panel by its signed step: one value a
//                              step in the linear knob mode (2); in the circular modes (0, 1) 64 steps
//                              sweep the whole range, as a whole turn of the on-screen knob does
//   switch 0 / 1 / 2 / 3       Program / Combination / Multi (SEQ) / Global mode
//   switch 4                   arpeggiator on and off
//   switch 5                   drum track on and off (where the sound has one)
//   switch 6 / 7               previous / next sound number
//   switch 8                   next realtime knob set (A, B, C, A ...), as the panel's set switches
//   other switches, functions 04 to 07 and 0B: nothing (the pads and the touch surfaces are switched off
//                              when the host initialises the controller)
// What it shows (sent when it changes, and all of it when a controller connects):
//   display 0                  mode and sound number, e.g. "PROG 012"
//   display 1                  bank name
//   displays 2, 3, 4           the sound's name, eight characters each
//   LEDs 0 to 5                lit (state 0) for the current mode's switch and for the arpeggiator and
//                              drum track while on, dark (state 1) otherwise
//   LEDs 8, 9, 10              the realtime knob set in use (A, B, C)
//   the smaller controller (no displays) shows the LEDs only
#include <algorithm>
#include <iterator>
#include <cstring>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "framework/LumControl.h"
#include "framework/VstInterface.h"
#include "model/XEUtils.h"
#include "plugin/Q52230Vst.h"

using namespace Q52230;

namespace {

constexpr int kLedLit = 0, kLedDark = 1, kNoLed = -1;
constexpr int kLcdColour = 2;
constexpr int kSwitchArp = 4, kSwitchDrumTrack = 5, kSwitchSoundDown = 6, kSwitchSoundUp = 7, kSwitchKnobSet = 8;
constexpr int kLedKnobSet = 8;  // + set
constexpr eMode kSwitchModes[4] = {eModeProgPlay, eModeCombiPlay, eModeMulti, eModeGlobal};
// Controller types the host reports: 0 and 2 have displays, 1 has LEDs only.
constexpr int kTypeLedsOnly = 1;

int ModeSwitchOf(int mode) {
  switch (mode) {
    case eModeProgPlay:
    case eModeProgEdit:
      return 0;
    case eModeCombiPlay:
    case eModeCombiEdit:
      return 1;
    case eModeMulti:
      return 2;
    case eModeGlobal:
      return 3;
    default:
      return -1;
  }
}

const char* ModeLabel(int mode) {
  static const char* const kLabels[4] = {"PROG", "COMB", "SEQ ", "GLOB"};
  const int s = ModeSwitchOf(mode);
  return s < 0 ? "    " : kLabels[s];
}

// Eight characters, space-padded, printable only.
std::string Field(const std::string& text) {
  std::string out(8, ' ');
  for (size_t i = 0; i < 8 && i < text.size(); ++i)
    out[i] = text[i] >= 0x20 && text[i] <= 0x7E ? text[i] : ' ';
  return out;
}

}  // namespace

// ---- host calls (any thread) ----

void Q52230Vst::PostController(long event, long param) {
  std::lock_guard<std::mutex> hold(controllerLock);
  if (controllerOpen && dispatch) dispatch->NotifyEvent(this, event, param, true);
}

void Q52230Vst::QueueDisplayRefresh() {
  std::lock_guard<std::mutex> hold(controllerLock);
  if (!controllerOpen || !dispatch || controllers.empty() || displayQueued) return;
  displayQueued = true;
  dispatch->NotifyEvent(this, kEventControllerDisplay, 0, true);
}

void Q52230Vst::OpenController() {
  std::lock_guard<std::mutex> hold(controllerLock);
  controllerOpen = true;
}

void Q52230Vst::CloseController() {
  std::lock_guard<std::mutex> hold(controllerLock);
  controllerOpen = false;
  controllers.clear();
}

void Q52230Vst::GetCombiMIDIChannel(uint8_t* channel) {
  if (channel) *channel = 0;
}

void Q52230Vst::OnControllerConnected(int32_t type, uint32_t source) {
  {
    std::lock_guard<std::mutex> hold(controllerLock);
    auto it = std::find_if(controllers.begin(), controllers.end(), [&](const ControllerShown& c) { return c.source == source; });
    if (it == controllers.end()) it = controllers.insert(controllers.end(), ControllerShown{});
    *it = ControllerShown{};
    it->source = source;
    it->type = type;
  }
  PostController(kEventControllerDisplay, 0);
}

void Q52230Vst::OnControllerDisconnected(uint32_t source) {
  std::lock_guard<std::mutex> hold(controllerLock);
  std::erase_if(controllers, [&](const ControllerShown& c) { return c.source == source; });
}

void Q52230Vst::OnExclusiveFunction03(uint32_t, int32_t knob, int32_t step) {
  if (knob < 1 || knob > 8 || step == 0) return;
  PostController(kEventControllerKnob, long(knob) << 8 | (step & 0xFF));
}

void Q52230Vst::OnExclusiveFunction08(uint32_t, int32_t switchId, bool on) {
  if (on) PostController(kEventControllerSwitch, switchId);
}

void Q52230Vst::OnKnobModeChanged(int32_t mode) {
  if (mode < 0 || mode > 2) return;
  knobMode = mode;
  PostController(kEventKnobMode, mode);
}

// ---- the main thread ----

void Q52230Vst::RunControllerEvent(long event, long param) {
  if (!synth) return;
  switch (event) {
    case kEventControllerKnob:
      TurnRealtimeKnob(int(param >> 8), int(int8_t(param & 0xFF)));
      break;
    case kEventControllerSwitch:
      PressControllerSwitch(int(param));
      break;
    case kEventKnobMode:
      // The on-screen knobs take the same mode at their next press.
      CLumControl::sm_iGlobalKnobMode = int(param);
      break;
    case kEventControllerDisplay:
      {
        std::lock_guard<std::mutex> hold(controllerLock);
        displayQueued = false;
      }
      RefreshControllerDisplays();
      break;
    default:
      break;
  }
}

void Q52230Vst::TurnRealtimeKnob(int knob, int step) {
  ISection* rtc = synth->GetRealtimeControl();
  PARAMDESC desc{};
  const int pid = BackgroundLayer::kRealtimeKnob + knob - 1;
  if (!rtc || !rtc->GetParamDesc(pid, &desc) || (desc.flags & (PFLAG_READONLY | PFLAG_READONLY2))) return;
  const int range = desc.maxValue - desc.minValue;
  const int delta = knobMode == 2 ? step : step * std::max(1, (range + 1) / 64);
  const int value = std::clamp(rtc->GetParamI(pid) + delta, desc.minValue, desc.maxValue);
  if (value != rtc->GetParamI(pid)) rtc->PutParamI(pid, value);
}

void Q52230Vst::PressControllerSwitch(int id) {
  if (id >= 0 && id < 4) {
    if (ModeSwitchOf(synth->GetMode()) != id) synth->PutMode(kSwitchModes[id]);
  } else if (id == kSwitchArp || id == kSwitchDrumTrack) {
    ISection* section = nullptr;
    const int pid = id == kSwitchArp ? XEUtils::GetArpeggiatorSWId(synth, &section)
                                     : XEUtils::GetDrumTrackSWId(synth, &section);
    if (!section || pid < 0) return;
    if (id == kSwitchDrumTrack && !XEUtils::GetDrumTrackEnable(synth)) return;
    section->PutParamI(pid, section->GetParamI(pid) ? 0 : 1);
  } else if (id == kSwitchKnobSet) {
    ISection* rtc = synth->GetRealtimeControl();
    if (!rtc) return;
    rtc->PutParamI(BackgroundLayer::kRealtimeSet, (rtc->GetParamI(BackgroundLayer::kRealtimeSet) + 1) % 3);
  } else if (id == kSwitchSoundDown || id == kSwitchSoundUp) {
    SSoundIndex sound = synth->GetCurSound(false);
    const int number = std::clamp(sound.number + (id == kSwitchSoundUp ? 1 : -1), 0, 127);
    if (number == sound.number) return;
    sound.number = uint8_t(number);
    synth->PutCurSound(sound);
  } else {
    return;
  }
  QueueDisplayRefresh();
}

void Q52230Vst::RefreshControllerDisplays() {
  {
    std::lock_guard<std::mutex> hold(controllerLock);
    if (controllers.empty()) return;
  }
  // Only the standalone host answers this call with its object; another host is never asked.
  if (!IsHostStandalone()) return;
  auto* host = reinterpret_cast<IPATINAHOST_patinavstinterface1*>(
      CallHost(audioMasterVendorSpecific, int32_t(kPatinaPropertyID)));
  if (!host || !synth) return;

  const int mode = synth->GetMode();
  const int k = synth->GetSoundMode();
  const SSoundIndex s = synth->GetCurSound(false);
  const std::string name = XEUtils::GetCurrentProgramName(synth, eMode(k), false);
  const std::string lcd[5] = {
      Field(std::string(ModeLabel(mode)) + " " + XEUtils::GetProgNumberAsString(synth, eMode(k), eBankID(s.bank), s.number)),
      Field(k == eModeMulti ? std::string() : XEUtils::GetBankName(synth, eMode(k), eBankID(s.bank))),
      Field(name),
      Field(name.size() > 8 ? name.substr(8) : std::string()),
      Field(name.size() > 16 ? name.substr(16) : std::string())};
  int led[ControllerShown::kLeds];
  std::fill(std::begin(led), std::end(led), kNoLed);
  for (int i = 0; i < 4; ++i) led[i] = ModeSwitchOf(mode) == i ? kLedLit : kLedDark;
  ISection* section = nullptr;
  int pid = XEUtils::GetArpeggiatorSWId(synth, &section);
  led[kSwitchArp] = section && pid >= 0 && section->GetParamI(pid) ? kLedLit : kLedDark;
  section = nullptr;
  pid = XEUtils::GetDrumTrackSWId(synth, &section);
  led[kSwitchDrumTrack] =
      XEUtils::GetDrumTrackEnable(synth) && section && pid >= 0 && section->GetParamI(pid) ? kLedLit : kLedDark;
  ISection* rtc = synth->GetRealtimeControl();
  const int set = rtc ? rtc->GetParamI(BackgroundLayer::kRealtimeSet) : -1;
  for (int i = 0; i < 3; ++i) led[kLedKnobSet + i] = set == i ? kLedLit : kLedDark;

  std::lock_guard<std::mutex> hold(controllerLock);
  for (ControllerShown& c : controllers) {
    if (c.type != kTypeLedsOnly) {
      for (int d = 0; d < 5; ++d) {
        if (!c.fresh && c.lcd[d] == lcd[d]) continue;
        host->SetLcd_patinavstinterface1(c.source, d, kLcdColour, lcd[d].data());
        c.lcd[d] = lcd[d];
      }
    }
    for (int i = 0; i < ControllerShown::kLeds; ++i) {
      if (led[i] == kNoLed || (!c.fresh && c.led[i] == led[i])) continue;
      if (c.type == kTypeLedsOnly) host->SetLedRt18_patinavstinterface1(c.source, i, led[i], 0);
      else host->SetLed_patinavstinterface1(c.source, i, led[i], 0);
      c.led[i] = led[i];
    }
    c.fresh = false;
  }
}
