#pragma once
// The interface objects that the standalone host and the editor plug-in hand each other through the
// unit property 'Ptnc': the host's (controller LEDs and displays, CPU load, the combination channel)
// and the plug-in's (controller events, menu commands, knob mode). Virtual operations stay in this
// order: both sides are built apart and meet only through these tables.
#include <cstddef>
#include <cstdint>

#include "compat/midi/CoreMIDI.h"

class CONSTANT_patinavstinterface1 {
 public:
  using LED_ID = int;
  using LED_STATE = int;  // 0 off, 2 and 3 the device's lit states; anything else off
  using LCD_ID = int;     // 0 the main display, 1 to 8 the eight small ones
  using LCD_COLOR = int;
  using LED_RT18_ID = int;
};

class IPATINAHOST_patinavstinterface1 {
 public:
  virtual void SetLed_patinavstinterface1(MIDIEndpointRef target, CONSTANT_patinavstinterface1::LED_ID led,
                                          CONSTANT_patinavstinterface1::LED_STATE state, int value) = 0;
  virtual void SetLcd_patinavstinterface1(MIDIEndpointRef target, CONSTANT_patinavstinterface1::LCD_ID lcd,
                                          CONSTANT_patinavstinterface1::LCD_COLOR colour, const char text[8]) = 0;
  virtual void SetLedRt18_patinavstinterface1(MIDIEndpointRef target, CONSTANT_patinavstinterface1::LED_RT18_ID led,
                                              CONSTANT_patinavstinterface1::LED_STATE state, int value) = 0;
  // Outputs given as null are skipped.
  virtual void GetCpuCost_patinavstinterface1(bool* processing, float* loadPercent, bool* flag1, double* number,
                                              bool* flag2) = 0;
  virtual void SetCombiMIDIChannel_patinavstinterface1(uint8_t channel) = 0;
  virtual ~IPATINAHOST_patinavstinterface1() = default;
};

class IPATINAPLUGIN_patinavstinterface1 {
 public:
  virtual void GetCombiMIDIChannel(uint8_t* channel) = 0;
  virtual void OnControllerConnected(int type, MIDIEndpointRef source) = 0;
  virtual void OnControllerDisconnected(MIDIEndpointRef source) = 0;
  virtual void OnExclusiveFunction03(MIDIEndpointRef source, int knob, int step) = 0;
  virtual void OnExclusiveFunction04(MIDIEndpointRef source, int byte, int value) = 0;
  virtual void OnExclusiveFunction05(MIDIEndpointRef source, int number, int flag, int value) = 0;
  virtual void OnExclusiveFunction07(MIDIEndpointRef source, bool flag, int byte) = 0;
  virtual void OnExclusiveFunction08(MIDIEndpointRef source, int switchID, bool on) = 0;
  virtual void OnExclusiveFunction0B(MIDIEndpointRef source, int number, int value) = 0;
  virtual void OnExclusiveFunction06(MIDIEndpointRef source, bool flag, int byte) = 0;
  virtual void OnBankOpen() = 0;
  virtual void Reserved11() {}
  virtual void OnBankSaveAs() = 0;
  virtual void OnPresetImport() = 0;
  virtual void OnPresetExport() = 0;
  virtual void OnKnobModeChanged(int knobMode) = 0;
  virtual ~IPATINAPLUGIN_patinavstinterface1() = default;
};

// The record behind 'Ptnc'. The property's value is a pointer to it (pointer-sized); the plug-in
// checks the value's size and the version before it writes its own object into `result`.
constexpr uint32_t kPatinaHostPropertyVersion = 0x10005;
struct PatinaHostPropertyData {
  IPATINAHOST_patinavstinterface1* host = nullptr;
  IPATINAPLUGIN_patinavstinterface1* result = nullptr;
  uint32_t version = kPatinaHostPropertyVersion;
};

// The plug-in side's check of a 'Ptnc' value; null when the size or version is not ours.
inline PatinaHostPropertyData* PatinaHostPropertyFromValue(const void* value, size_t size) {
  if (!value || size != sizeof(PatinaHostPropertyData*)) return nullptr;
  PatinaHostPropertyData* data = *static_cast<PatinaHostPropertyData* const*>(value);
  return data && data->version == kPatinaHostPropertyVersion && data->host ? data : nullptr;
}
