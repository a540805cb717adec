/*
 * Registers a virtual device and plays its side of the protocol on one port. Incoming bytes are
 * joined into whole messages by `OnBytes`, then `OnMessage` logs each, updates the mode, step
 * count and channel, and answers through `Reply`. The log and that state are shared with the
 * getters under `lock`, while `assembling` is touched by the receiving callback alone.
 */
#include "sim/SimController.h"

namespace zemra::sim {

SimController::SimController(const SimControllerSpec& s) : spec(s) {
  std::vector<std::string> ports;
  for (unsigned p = 0; p < spec.ports; ++p) ports.push_back(spec.name + " Port " + std::to_string(p + 1));
  // Port indexes count from 0 but names from 1, so the default exclusive port 1 is named "Pad
  // Controller Port 2". The callback holds `this`, so the device must be unregistered before the
  // object goes.
  device = compat::midi::RegisterVirtualDevice({spec.name, "VAEL INC.", spec.name, ports},
                                               [this](unsigned port, const Byte* d, size_t n) { OnBytes(port, d, n); });
}

SimController::~SimController() { Unplug(); }

void SimController::Unplug() {
  if (device) compat::midi::UnregisterVirtualDevice(device);
  device = 0;
}

void SimController::OnBytes(unsigned port, const uint8_t* data, size_t size) {
  if (port != spec.exclusivePort) return;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b >= 0xF8) continue;
    // F0 starts afresh and drops an unfinished message; bytes before the first F0 find
    // `assembling` empty and are skipped.
    if (b == 0xF0) assembling.assign(1, b);
    else if (!assembling.empty()) assembling.push_back(b);
    if (b == 0xF7 && !assembling.empty()) {
      std::vector<uint8_t> m;
      m.swap(assembling);
      OnMessage(m);
    }
  }
}

void SimController::Reply(std::vector<uint8_t> m) {
  // `silent` holds back answers only: messages are still logged and change the state, and knob and
  // switch messages still go out.
  if (!spec.silent) compat::midi::VirtualDeviceSend(device, spec.exclusivePort, m.data(), m.size());
}

void SimController::OnMessage(const std::vector<uint8_t>& m) {
  std::lock_guard<std::mutex> guard(lock);
  received.push_back(m);
  const uint8_t ch = spec.globalChannel;
  // Tested ahead of the length check below, which would reject this six-byte request.
  if (m == std::vector<uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}) {
    Reply({0xF0, 0x7E, ch, 0x06, 0x02, 0x42, 0x6E, 0x00, spec.sub, 0x00, 0x01, 0x00, 0x00, 0x00, 0xF7});
    return;
  }
  if (m.size() < 9 || m[1] != 0x42 || (m[2] & 0xF0) != 0x40 || m[3] != 0x6E) return;
  if (m[4] == 0x7F && m[5] == 0x1E) {  // the discovery query
    Reply({0xF0, 0x42, uint8_t(0x40 | ch), 0x6E, spec.sub, 0x1E, 0x05, 0x00, 0x03, 0x02, 0x02, 0x02, 0xF7});
    return;
  }
  if (m[4] != spec.sub) return;
  // Answers from here on repeat the channel of the request, while the two above use the spec's own
  // channel.
  const uint8_t header = uint8_t(0x40 | (m[2] & 0x0F));
  if (m[5] == 0x00 && m.size() == 9) {  // exclusive mode
    exclusive = m[7] == 0x01;
    // Switching the mode either way restarts the count of acknowledged steps.
    steps = 0;
    Reply({0xF0, 0x42, header, 0x6E, spec.sub, 0x00, 0x00, uint8_t(exclusive ? 0x03 : 0x02), 0xF7});
    return;
  }
  if (m[5] == 0x3F) {  // initial messages: 27 (step 0), 12 01 (step 1), 21 02 and 21 03 (steps 2, 3)
    const int step = m[6] == 0x27 ? 0 : m[6] == 0x12 ? 1 : m[6] == 0x21 ? m[7] : -1;
    if (step < 0) return;
    if (step == 0) controllerChannel = m[10];
    // A refused step is answered with 01 and not counted: with `failStep` 2, sending steps 0 to 3
    // once leaves `steps` at 3.
    const bool ok = step != spec.failStep;
    if (ok) ++steps;
    Reply({0xF0, 0x42, header, 0x6E, spec.sub, 0x1F, uint8_t(step), uint8_t(ok ? 0x00 : 0x01), 0xF7});
  }
}

void SimController::TurnKnob(int knob, int step) {
  // A negative step travels as its low seven bits, so -1 is sent as 7F.
  const uint8_t m[9] = {0xF0, 0x42, 0x40, 0x6E, spec.sub, 0x03, uint8_t(knob & 0x7F), uint8_t(step & 0x7F), 0xF7};
  compat::midi::VirtualDeviceSend(device, spec.exclusivePort, m, sizeof m);
}

void SimController::PressSwitch(int id, bool on) {
  const uint8_t m[9] = {0xF0, 0x42, 0x40, 0x6E, spec.sub, 0x08, uint8_t(id & 0x7F), uint8_t(on ? 0x7F : 0x00), 0xF7};
  compat::midi::VirtualDeviceSend(device, spec.exclusivePort, m, sizeof m);
}

bool SimController::ExclusiveMode() const {
  std::lock_guard<std::mutex> guard(lock);
  return exclusive;
}

int SimController::StepsAcknowledged() const {
  std::lock_guard<std::mutex> guard(lock);
  return steps;
}

uint8_t SimController::ControllerChannel() const {
  std::lock_guard<std::mutex> guard(lock);
  return controllerChannel;
}

std::vector<std::vector<uint8_t>> SimController::Received() const {
  std::lock_guard<std::mutex> guard(lock);
  return received;
}

// Only messages with 42 in byte 1 count, so an identity request in the log is not matched by its
// sixth byte.
std::vector<std::vector<uint8_t>> SimController::ReceivedFunction(uint8_t function) const {
  std::lock_guard<std::mutex> guard(lock);
  std::vector<std::vector<uint8_t>> out;
  for (const auto& m : received)
    if (m.size() > 5 && m[1] == 0x42 && m[5] == function) out.push_back(m);
  return out;
}

}  // namespace zemra::sim
