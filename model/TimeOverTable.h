#pragma once
// The tempo-synchronised delays: where each type keeps its tempo, tap and "Time Over?>" rows
// (sub-ids within the slot) and how much delay memory it has. The effect tables place their rows
// by it and the effect section evaluates the indicators by it.
#include <cstdint>

namespace Q52230 {

struct TimeOverTap {
  int8_t baseNote;
  int8_t times;
  int8_t adjust;  // -1: the type has no adjust for this tap
};

// One delay line: its own BPM, its taps, and either one indicator per tap or one for them all.
struct TimeOverDelay {
  int8_t bpm;
  uint8_t tapCount;
  TimeOverTap taps[3];
  uint8_t indicatorCount;
  int8_t indicators[3];
};

struct TimeOverRule {
  uint8_t type;
  int32_t limit;  // samples at 48 kHz
  uint8_t delayCount;
  TimeOverDelay delays[2];
};

// Null for a type without time-over indicators.
const TimeOverRule* FindTimeOverRule(unsigned type);

}  // namespace Q52230
