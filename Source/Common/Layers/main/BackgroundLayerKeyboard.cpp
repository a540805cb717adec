// The on-screen keyboard and wheels: what they play goes to the instrument (and the wheels' bytes to the
// pages that listen), and the MIDI that passes through the editor shows on them.
#include <algorithm>

#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/main/PanelKeyboardMap.h"
#include "framework/AudioEffect.h"
#include "framework/CLumCtrlKeyboard.h"
#include "framework/CLumCtrlWheel.h"
#include "framework/ResourceManager.h"

namespace {

struct WheelRecord {
  int x, y, rest, springBack;
};
// The pitch wheel springs back to its centre (635 of 1270, which sends no bend); the modulation wheel stays
// where it is left.
constexpr WheelRecord kWheels[2] = {{77, 529, 635, 1}, {101, 529, 0, 0}};
constexpr int kWheelFrames = 128, kWheelMax = 1270, kWheelStep = 10;

CLumBmp* Image(const char* name) {
  ResourceManager* resources = ResourceManager::GetInstance();
  return resources ? resources->LoadImage(name) : nullptr;
}

}  // namespace

void BackgroundLayer::CreateKeyboardControl() {
  const PanelKeyboardMap& map = PanelKeyboardMap::Get();
  tagLumCtrlKeyboardParam p{};
  p.x = 131;
  p.y = 528;
  p.keys = Image("ControllerKeyboard");
  p.notes = PanelKeyboardMap::kKeys;
  p.strips = PanelKeyboardMap::kSegments;
  p.stripTable = map.segments;
  p.noteTable = map.keys;
  p.positionMap = map.pixels;
  p.lowestNote = PanelKeyboardMap::kLowestNote;
  mKeyboard = new CLumCtrlKeyboard();
  mKeyboard->Create(&p, kIdKeyboard, 0);
  Add(mKeyboard, true);
}

// Both wheels are built and each is checked: a wheel that cannot be made stays out of the layer, and the
// MIDI from the instrument skips it.
int BackgroundLayer::CreateWheelControls() {
  int built = 1;
  for (int i = 0; i < 2; ++i) {
    tagLumCtrlWheelParam p{};
    p.x = p.backX = kWheels[i].x;
    p.y = p.backY = kWheels[i].y;
    p.image = Image("ControllerWheel");
    p.backImage = GetBaseImage();
    p.frames = kWheelFrames;
    p.min = 0;
    p.max = kWheelMax;
    p.step = kWheelStep;
    p.rest = kWheels[i].rest;
    p.springBack = kWheels[i].springBack;
    auto* wheel = new CLumCtrlWheel();
    if (!wheel->Create(&p, kIdWheel, i)) {
      delete wheel;
      built = 0;
      continue;
    }
    Add(wheel, true);
    wheel->SetIntValue(kWheels[i].rest, false);
    mWheel[i] = wheel;
  }
  if (mWheel[1]) {
    mWheel[1]->SetIntValue(mWheel[1]->GetMaxIntValue() / 2, true);
    OnWheel(mWheel[1], mWheel[1]->GetIntValue());
  }
  return built;
}

// The channel the panel plays on: the global channel for programs and combinations, the current track's
// channel for a multi.
int BackgroundLayer::PanelChannel() {
  if (!m_pSynth) return 0;
  const int k = m_pSynth->GetSoundMode();
  if (k == Q52230::eModeProgPlay || k == Q52230::eModeCombiPlay) return m_pSynth->GetGlobalChannel() & 15;
  if (k != Q52230::eModeMulti) return 0;
  Q52230::ISoundSection* multi = m_pSynth->GetEditBuffer(Q52230::eModeMulti);
  if (!multi) return 0;
  const int pid = 0x0B04 + 256 * multi->GetParamI(0x3B00);
  ISection* track = nullptr;
  return multi->FindSectionByPID(pid, &track) && track ? track->GetParamI(pid) & 15 : 0;
}

void BackgroundLayer::OnKeyboardNote(int value) {
  auto* sink = dynamic_cast<IGUIMidiSink*>(mEffect);
  if (!sink) return;
  const int channel = PanelChannel();
  sink->MidiInFromGUI(uint8_t((value < 0 ? 0x90 : 0x80) | channel), uint8_t(value & 0x7F), 64);
}

void BackgroundLayer::OnWheel(CLumControl* wheel, int v) {
  wheel->SetIntValue(v, true);
  const int m = wheel->GetMaxIntValue();
  if (m <= 0) return;
  const int channel = PanelChannel();
  uint8_t bytes[3];
  if (wheel->m_iUserValue == 0) {
    // Scaled so that the middle of the wheel is the middle of the bend range (8192), the top the top.
    const int b = std::min(v * 16384 / m, 16383);
    bytes[0] = uint8_t(0xE0 | channel);
    bytes[1] = uint8_t(b & 0x7F);
    bytes[2] = uint8_t((b >> 7) & 0x7F);
  } else if (wheel->m_iUserValue == 1) {
    bytes[0] = uint8_t(0xB0 | channel);
    if (v > m / 2) {
      bytes[1] = 1;
      bytes[2] = uint8_t((2 * v - m) * 127 / m);
    } else {
      bytes[1] = 2;
      bytes[2] = uint8_t(127 - v * 254 / m);
    }
  } else {
    return;
  }
  if (m_pSynth) m_pSynth->MIDIOut(bytes, 3);
  for (IMIDIReceiver* r : mMIDIReceivers) r->OnMidiIn(bytes[0], bytes[1], bytes[2]);
}

void BackgroundLayer::OnMidiIn(unsigned char status, unsigned char d1, unsigned char d2) {
  switch (status & 0xF0) {
    case 0x90:
      if (d2 > 0) {
        if (mKeyboard) mKeyboard->SetIntValue(int(d1 | 0x80000000u), true);
        for (IMIDIReceiver* r : mMIDIReceivers) r->OnMidiIn(status, d1, d2);
        break;
      }
      [[fallthrough]];
    case 0x80:
      if (mKeyboard) mKeyboard->SetIntValue(d1, true);
      break;
    case 0xB0:
      if (mWheel[1] && (d1 == 1 || d1 == 2)) {
        const int h = mWheel[1]->GetMaxIntValue() / 2;
        mWheel[1]->SetIntValue(d1 == 1 ? h + d2 * h / 127 : h - d2 * h / 127, true);
      }
      break;
    case 0xE0:
      if (mWheel[0]) mWheel[0]->SetIntValue(((d2 << 7) | d1) * mWheel[0]->GetMaxIntValue() / 16383, true);
      break;
    default:
      break;
  }
}

void BackgroundLayer::AllSoundOff() {
  for (int channel = 0; channel < 16; ++channel) {
    const uint8_t soundOff[3] = {uint8_t(0xB0 | channel), 120, 0};
    const uint8_t notesOff[3] = {uint8_t(0xB0 | channel), 123, 0};
    if (m_pSynth) {
      m_pSynth->MIDIOut(soundOff, 3);
      m_pSynth->MIDIOut(notesOff, 3);
    }
  }
  if (auto* sink = dynamic_cast<IGUIMidiSink*>(mEffect))
    for (int note = 0; note < 128; ++note) sink->MidiInFromGUI(0x80, uint8_t(note), 0);
}
