#pragma once
// The interface objects the standalone host and the plug-in swap through the unit's property 'Ptnc':
// the host hands over its object (LEDs and displays of controller devices, the CPU load, the combination
// MIDI channel) and receives the plug-in's (controller events, menu commands, the knob mode). Both sides
// call the other only through these virtual slots, in this order; neither owns the other's object.
#include <cstdint>

constexpr uint32_t kPatinaPropertyID = 0x50746E63;  // 'Ptnc'
constexpr uint32_t kPatinaInterfaceVersion = 0x10005;

class CONSTANT_patinavstinterface1 {
 public:
  using LED_ID = int32_t;
  using LED_STATE = int32_t;
  using LCD_ID = int32_t;
  using LCD_COLOR = int32_t;
  using LED_RT18_ID = int32_t;
};

class IPATINAHOST_patinavstinterface1 {
 public:
  virtual void SetLed_patinavstinterface1(uint32_t target, CONSTANT_patinavstinterface1::LED_ID id,
                                          CONSTANT_patinavstinterface1::LED_STATE state, int32_t value) = 0;
  virtual void SetLcd_patinavstinterface1(uint32_t target, CONSTANT_patinavstinterface1::LCD_ID id,
                                          CONSTANT_patinavstinterface1::LCD_COLOR colour, const char text[8]) = 0;
  virtual void SetLedRt18_patinavstinterface1(uint32_t target, CONSTANT_patinavstinterface1::LED_RT18_ID id,
                                              CONSTANT_patinavstinterface1::LED_STATE state, int32_t value) = 0;
  // Outputs given as null are skipped.
  virtual void GetCpuCost_patinavstinterface1(bool* processing, float* loadPercent, bool* flag1, float* number,
                                              bool* flag2) = 0;
  virtual void SetCombiMIDIChannel_patinavstinterface1(uint8_t channel) = 0;
  virtual ~IPATINAHOST_patinavstinterface1() = default;
};

// Endpoints are the host's MIDI source endpoints, passed as numbers.
class IPATINAPLUGIN_patinavstinterface1 {
 public:
  virtual void GetCombiMIDIChannel(uint8_t* channel) = 0;
  virtual void OnControllerConnected(int32_t type, uint32_t source) = 0;
  virtual void OnControllerDisconnected(uint32_t source) = 0;
  virtual void OnExclusiveFunction03(uint32_t source, int32_t knob, int32_t step) = 0;
  virtual void OnExclusiveFunction04(uint32_t source, uint8_t byte, int32_t value) = 0;
  virtual void OnExclusiveFunction05(uint32_t source, int32_t number, int32_t flag, int32_t value) = 0;
  virtual void OnExclusiveFunction07(uint32_t source, int32_t flag, uint8_t byte) = 0;
  virtual void OnExclusiveFunction08(uint32_t source, int32_t switchId, bool on) = 0;
  virtual void OnExclusiveFunction0B(uint32_t source, int32_t number, int32_t value) = 0;
  virtual void OnExclusiveFunction06(uint32_t source, int32_t flag, uint8_t byte) = 0;
  virtual void OnBankOpen() = 0;
  virtual void Reserved11() = 0;  // never called
  virtual void OnBankSaveAs() = 0;
  virtual void OnPresetImport() = 0;
  virtual void OnPresetExport() = 0;
  virtual void OnKnobModeChanged(int32_t mode) = 0;

 protected:
  ~IPATINAPLUGIN_patinavstinterface1() = default;
};

// The record behind the property: the host fills `host` and `version`; the plug-in writes `result`.
struct PatinaHostPropertyData {
  IPATINAHOST_patinavstinterface1* host;
  IPATINAPLUGIN_patinavstinterface1* result;
  uint32_t version;
};
