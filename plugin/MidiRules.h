#pragma once
// The routing rules of the plug-in's MIDI that need no thread or model: message lengths and the banks
// that bank selects name.
#include <cstdint>

namespace vstmidi {

constexpr uint8_t kNoBankSelect = 0xFF;  // no bank select seen since the last reset
constexpr uint8_t kUnknownBank = 0xFF;
constexpr int kLastBank = 16;  // the GM drum bank; 0-5 user banks, 6 GM, 7-15 its variations

// Bytes of a short message by its status; 0 for one that is not a complete short message.
unsigned MessageLength(uint8_t status);

// Rule A, the bank of a multi track from its MSB and LSB; kUnknownBank when the rules do not know it.
// `bankMap` 1 makes the user banks answer to MSB 0x3F.
uint8_t MultiTrackBank(uint8_t msb, uint8_t lsb, int bankMap);

// Rule B, the bank of a program change on the global channel in `mode`; `current` is the bank of the
// current sound, kept when no bank select was seen. Always a bank 0..16.
uint8_t GlobalChannelBank(uint8_t msb, uint8_t lsb, int mode, int bankMap, uint8_t current);

}  // namespace vstmidi
