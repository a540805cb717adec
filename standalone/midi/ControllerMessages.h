#pragma once
// The system-exclusive messages of the maker's controller devices (manufacturer 42, family 6E): what
// the host sends them, and what their replies and control messages mean. Pure bytes, no I/O.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace standalone {

using MidiBytes = std::vector<uint8_t>;

extern const uint8_t kIdentityRequest[6];  // F0 7E 7F 06 01 F7
extern const uint8_t kDiscoveryQuery[9];   // F0 42 40 6E 7F 1E 00 01 F7

// Sub-ids by which a controller answers the query.
constexpr uint8_t kControllerSub0 = 0x00;  // kind 1
constexpr uint8_t kControllerSub1 = 0x01;  // kind 3
constexpr uint8_t kControllerSub2 = 0x02;  // kind 6

MidiBytes SetMIDIPacketListSpecialMode(uint8_t channel, uint8_t sub, bool on);
MidiBytes SetMIDIPacketListInitial1(uint8_t globalChannel, uint8_t sub, uint8_t controllerChannel);
MidiBytes SetMIDIPacketListInitial2(uint8_t channel, uint8_t sub);
MidiBytes SetMIDIPacketListInitial3(uint8_t channel, uint8_t sub);
MidiBytes SetMIDIPacketListInitial4(uint8_t channel, uint8_t sub);
// The initial message of `step` 0 to 3 (step 0 carries the global channel in its header).
MidiBytes ExclusiveInitialMessage(int step, uint8_t sub, uint8_t globalChannel, uint8_t controllerChannel);
MidiBytes SetMIDIPacketListDispLED(uint8_t channel, uint8_t sub, uint8_t led, int state, int value);
MidiBytes SetMIDIPacketListDispLCD(uint8_t channel, uint8_t sub, int colour, int displayID, const char text[8]);
MidiBytes SetMIDIPacketListDispLEDRT18(uint8_t led, int state, int value);

// A reply or control message, checked for its length and header.
struct ControllerMessage {
  enum Type {
    kIgnored,
    kIdentityReply,   // channel = global channel
    kQueryReply,      // sub = the answering sub-id (kind 1, 3 or 6 follows from it)
    kModeAck,         // on = the mode acknowledged
    kInitialAck,      // step, ok
    kFunction,        // function 03 to 0B: the plug-in's call, arguments below
  } type = kIgnored;
  uint8_t channel = 0;
  uint8_t sub = 0;
  bool on = false;
  int step = 0;
  bool ok = false;
  int function = 0;
  int a = 0, b = 0, c = 0;  // the call's arguments after the source
};

// `kind6Active`: the last controller activated answered with sub-id 2 (switch ids 8 and 9 differ).
ControllerMessage ParseControllerMessage(const uint8_t* m, size_t length, bool kind6Active);

}  // namespace standalone
