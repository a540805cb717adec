#pragma once
// What the test component tells the tests about itself (through its exported TestComponentState).
#include <cstdint>

namespace testcomponent {
constexpr int kWidth = 160, kHeight = 90;
constexpr uint32_t kPanel = 0x2A4D6E, kMark = 0xE0C040;
constexpr int kMarkX = 20, kMarkY = 10, kMarkW = 30, kMarkH = 20;

inline uint32_t Expected(int x, int y) {
  const bool mark = x >= kMarkX && x < kMarkX + kMarkW && y >= kMarkY && y < kMarkY + kMarkH;
  return mark ? kMark : kPanel;
}

struct State {
  char hostProduct[64];
  char path[512];  // the shared object the registry opened
  float sampleRate;
  int32_t blockSize;
  int32_t events;  // MIDI events received
  int32_t eventLists;
  uint8_t lastEvent[3];
  int32_t lastDelta;
  int32_t idles;  // editor idle calls
  int32_t asksForTicks;  // set by a test: each idle call asks its loop for the next tick
  int32_t opens;  // editors made (one for each view the host creates)
  int32_t fileMenu[4];  // the File menu requests, by entry
};
using StateProc = State* (*)();
}  // namespace testcomponent
