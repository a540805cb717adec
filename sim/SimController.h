#pragma once
// A simulated controller device of the instrument's maker on the virtual MIDI system: several ports,
// one of which speaks the controller's system-exclusive protocol (identity, discovery reply, exclusive
// mode, the four initial messages, LED and display messages, knob and switch messages). Test
// infrastructure, as the simulated instrument is.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "compat/midi/VirtualMIDI.h"

namespace zemra::sim {

struct SimControllerSpec {
  std::string name = "Pad Controller";
  unsigned ports = 3;
  unsigned exclusivePort = 1;  // the port that answers the host
  uint8_t sub = 0x00;          // 00 or 02: a pad controller; 01: the smaller one without displays
  uint8_t globalChannel = 5;
  int failStep = -1;           // the initial step it refuses (0 to 3); -1: none
  bool silent = false;         // answers nothing at all
};

class SimController {
 public:
  explicit SimController(const SimControllerSpec& spec = {});
  ~SimController();
  SimController(const SimController&) = delete;
  SimController& operator=(const SimController&) = delete;

  MIDIEndpointRef Source(unsigned port) const { return compat::midi::VirtualSource(device, port); }
  MIDIEndpointRef Destination(unsigned port) const { return compat::midi::VirtualDestination(device, port); }
  // Takes the device off the system, as unplugging it would.
  void Unplug();

  // Control messages from the exclusive port: knob 0 to 7 turned by a signed step, a switch pressed.
  void TurnKnob(int knob, int step);
  void PressSwitch(int id, bool on);

  bool ExclusiveMode() const;
  int StepsAcknowledged() const;  // initial steps answered with success since exclusive mode went on
  uint8_t ControllerChannel() const;
  // Every whole message the exclusive port received, in order.
  std::vector<std::vector<uint8_t>> Received() const;
  // Received messages of one function (byte 5), e.g. 0x01 for LEDs and 0x22 for displays.
  std::vector<std::vector<uint8_t>> ReceivedFunction(uint8_t function) const;

 private:
  void OnBytes(unsigned port, const uint8_t* data, size_t size);
  void OnMessage(const std::vector<uint8_t>& m);
  void Reply(std::vector<uint8_t> m);

  SimControllerSpec spec;
  MIDIDeviceRef device = 0;
  mutable std::mutex lock;
  std::vector<uint8_t> assembling;
  std::vector<std::vector<uint8_t>> received;
  bool exclusive = false;
  int steps = 0;
  uint8_t controllerChannel = 0;
};

}  // namespace zemra::sim
