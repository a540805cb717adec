#pragma once
// What the framework-editor test plug-in draws, for the tests that read it back from the X server: a panel
// with a switch that turns from red to green when clicked.
#include <cstdint>

namespace editorplugin {
constexpr int kWidth = 200, kHeight = 120;
constexpr int kSwitchX = 40, kSwitchY = 30, kSwitchW = 50, kSwitchH = 30;
constexpr uint32_t kPanel = 0x336699, kOff = 0xCC3322, kOn = 0x22CC44;

// The colour the editor shows at a point.
inline uint32_t Expected(int x, int y, bool on) {
  const bool inSwitch = x >= kSwitchX && x < kSwitchX + kSwitchW && y >= kSwitchY && y < kSwitchY + kSwitchH;
  return inSwitch ? (on ? kOn : kOff) : kPanel;
}
}  // namespace editorplugin
