/*
 * Builds the SysEx messages sent to the controllers and reads the ones that come back. Each
 * controller message starts from Header, which puts the channel in the low half of the third byte,
 * adds data bytes masked or packed to seven bits, and ends with 0xF7. ExclusiveInitialMessage
 * chooses among the four set-up messages by step. ParseControllerMessage works the other way and
 * leaves the result's type at its default when a message does not match. No state is kept between
 * calls.
 */
#include "standalone/midi/ControllerMessages.h"

#include <initializer_list>

namespace standalone {

const uint8_t kIdentityRequest[6] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
const uint8_t kDiscoveryQuery[9] = {0xF0, 0x42, 0x40, 0x6E, 0x7F, 0x1E, 0x00, 0x01, 0xF7};

namespace {

constexpr int kPads = 16;

// Channel 5 gives 0x45; only the low four bits count, so 16 gives 0x40.
MidiBytes Header(uint8_t channel, uint8_t sub) { return {0xF0, 0x42, uint8_t(0x40 | (channel & 0x0F)), 0x6E, sub}; }

// Byte by byte: GCC 12 at -O3 takes a range insert after the header for a write past it (-Warray-bounds).
void Add(MidiBytes& m, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) m.push_back(b);
}

// Sixteen pad flags packed 7, 7 and 2 to a byte (bit n = pad n).
void PackPads(MidiBytes& m, const uint8_t (&flags)[kPads], uint8_t extraInLast) {
  // Pad 8 becomes bit 1 of the second byte. Pads 14 and 15 take bits 0 and 1 of the last byte, so
  // extraInLast must leave those clear and stay below 0x80.
  uint8_t b[3] = {0, 0, extraInLast};
  for (int p = 0; p < kPads; ++p)
    if (flags[p]) b[p / 7] |= uint8_t(1 << (p % 7));
  m.insert(m.end(), b, b + 3);
}

// What the host sets up on every controller: pads off on channel and note 0, LEDs off, no flags,
// displays lit in condition 2 and blank.
const uint8_t ExclusiveInit_PadEnable[kPads] = {};
const uint8_t ExclusiveInit_PadChannel[kPads] = {};
const uint8_t ExclusiveInit_PadNoteNumber[kPads] = {};
const uint8_t ExclusiveInit_LEDPADState[kPads] = {};
const uint8_t ExclusiveInit_LCDBacklitCondition[8] = {2, 2, 2, 2, 2, 2, 2, 2};
const char ExclusiveInit_LCDText[9] = "        ";

// Reads exactly eight characters and no terminator, so a shorter string must be padded by the
// caller. The top bit is cleared because SysEx data bytes must stay below 0x80.
void AddText(MidiBytes& m, const char* text, int times) {
  for (int t = 0; t < times; ++t)
    for (int i = 0; i < 8; ++i) m.push_back(uint8_t(text[i]) & 0x7F);
}

}  // namespace

MidiBytes SetMIDIPacketListSpecialMode(uint8_t channel, uint8_t sub, bool on) {
  MidiBytes m = Header(channel, sub);
  Add(m, {0x00, 0x00, uint8_t(on ? 1 : 0), 0xF7});
  return m;
}

// Addressed to globalChannel, while the body carries controllerChannel twice.
MidiBytes SetMIDIPacketListInitial1(uint8_t globalChannel, uint8_t sub, uint8_t controllerChannel) {
  MidiBytes m = Header(globalChannel, sub);
  const uint8_t cc = controllerChannel & 0x0F;
  Add(m, {0x3F, 0x27, 0x00, 0x00, cc, cc});
  PackPads(m, ExclusiveInit_PadEnable, 0);
  for (uint8_t c : ExclusiveInit_PadChannel) m.push_back(c & 0x0F);
  for (uint8_t n : ExclusiveInit_PadNoteNumber) m.push_back(n & 0x7F);
  m.push_back(0xF7);
  return m;
}

MidiBytes SetMIDIPacketListInitial2(uint8_t channel, uint8_t sub) {
  MidiBytes m = Header(channel, sub);
  Add(m, {0x3F, 0x12, 0x01});
  PackPads(m, ExclusiveInit_LEDPADState, 0);  // the five further flags in l2 are all 0
  m.push_back(0x00);                          // f0: six flags, all 0
  // Two displays share a byte, in bits 0-1 and 4-5: conditions 2 and 2 give 0x22.
  for (int i = 0; i < 8; i += 2)
    m.push_back(uint8_t((ExclusiveInit_LCDBacklitCondition[i] & 3) | (ExclusiveInit_LCDBacklitCondition[i + 1] & 3) << 4));
  m.push_back(0x03);
  AddText(m, ExclusiveInit_LCDText, 1);
  m.push_back(0xF7);
  return m;
}

static MidiBytes InitialText(uint8_t channel, uint8_t sub, uint8_t which) {
  MidiBytes m = Header(channel, sub);
  Add(m, {0x3F, 0x21, which});
  AddText(m, ExclusiveInit_LCDText, 4);
  m.push_back(0xF7);
  return m;
}
MidiBytes SetMIDIPacketListInitial3(uint8_t channel, uint8_t sub) { return InitialText(channel, sub, 0x02); }
MidiBytes SetMIDIPacketListInitial4(uint8_t channel, uint8_t sub) { return InitialText(channel, sub, 0x03); }

// Only step 0 uses globalChannel, since it is the message that hands over controllerChannel. A
// step outside 0 to 2 gets the fourth message.
MidiBytes ExclusiveInitialMessage(int step, uint8_t sub, uint8_t globalChannel, uint8_t controllerChannel) {
  switch (step) {
    case 0: return SetMIDIPacketListInitial1(globalChannel, sub, controllerChannel);
    case 1: return SetMIDIPacketListInitial2(controllerChannel, sub);
    case 2: return SetMIDIPacketListInitial3(controllerChannel, sub);
    default: return SetMIDIPacketListInitial4(controllerChannel, sub);
  }
}

// State 1 with value 5 packs to 0x25; the largest pair, 3 and 31, gives 0x7F and still fits seven
// bits.
MidiBytes SetMIDIPacketListDispLED(uint8_t channel, uint8_t sub, uint8_t led, int state, int value) {
  MidiBytes m = Header(channel, sub);
  Add(m, {0x01, uint8_t(led & 0x7F), uint8_t((state & 3) * 0x20 + (value & 0x1F)), 0xF7});
  return m;
}

// Colour 2 on display 3 packs to 0x23. The text must hold eight characters.
MidiBytes SetMIDIPacketListDispLCD(uint8_t channel, uint8_t sub, int colour, int displayID, const char text[8]) {
  MidiBytes m = Header(channel, sub);
  Add(m, {0x22, 0x09, uint8_t((colour & 7) * 0x10 + (displayID & 0x0F))});
  AddText(m, text, 1);
  m.push_back(0xF7);
  return m;
}

MidiBytes SetMIDIPacketListDispLEDRT18(uint8_t led, int state, int value) {
  MidiBytes m = Header(0, 0x01);
  Add(m, {0x01, uint8_t(led & 0x7F), uint8_t((state & 3) * 0x20 + (value & 0x1F)), 0xF7});
  return m;
}

ControllerMessage ParseControllerMessage(const uint8_t* m, size_t n, bool kind6Active) {
  ControllerMessage r;
  // The length test comes first so that m[0] and m[n - 1] can be read.
  if (n < 2 || m[0] != 0xF0 || m[n - 1] != 0xF7) return r;
  if (m[1] == 0x7E) {
    if (n == 15 && m[3] == 0x06 && m[4] == 0x02 && m[5] == 0x42 && m[6] == 0x6E && m[7] == 0x00 &&
        (m[8] == 0x00 || m[8] == 0x02) && m[9] == 0x00) {
      r.type = ControllerMessage::kIdentityReply;
      r.channel = m[2] & 0x0F;
    }
    return r;
  }
  // Nine bytes is the shortest form accepted, which keeps the reads up to m[7] in range.
  if (m[1] != 0x42 || n < 9 || (m[2] & 0xF0) != 0x40 || m[3] != 0x6E) return r;
  r.channel = m[2] & 0x0F;
  r.sub = m[4];
  // Only the low five bits count, so 0x5F is also read as 0x1F.
  const int function = m[5] & 0x1F;
  if (function == 0x1E) {
    // Subs 0x00 and 0x02 must also match four further bytes; for 0x01 the length and m[6] are
    // enough.
    if (n == 13 && m[6] == 0x05 &&
        ((m[4] == 0x00 || m[4] == 0x02) ? (m[8] == 0x03 && m[9] == 0x02 && m[10] == 0x02 && m[11] == 0x02)
                                        : m[4] == 0x01))
      r.type = ControllerMessage::kQueryReply;
    return r;
  }
  if (n != 9) return r;
  const uint8_t b6 = m[6], b7 = m[7];
  switch (function) {
    case 0x00:
      if (b7 == 0x02 || b7 == 0x03) {
        r.type = ControllerMessage::kModeAck;
        r.on = b7 == 0x03;
      }
      return r;
    case 0x1F:
      r.type = ControllerMessage::kInitialAck;
      r.step = b6;
      r.ok = b7 == 0x00;
      return r;
    case 0x03: {
      // 0 to 7 become 1 to 8, and anything higher becomes 0.
      r.a = b6 <= 7 ? b6 + 1 : 0;
      const int v = b7 & 0x7F;
      // Seven-bit two's complement: 0x3F is 63, 0x40 is -64 and 0x7F is -1.
      r.b = v >= 0x40 ? v - 128 : v;
      break;
    }
    case 0x04: r.a = b6; r.b = b7 & 0x7F; break;
    // A b6 of 0x45 gives a = 5 and b = 1.
    case 0x05: r.a = b6 & 0x0F; r.b = (b6 >> 6) & 1; r.c = b7 & 0x7F; break;
    case 0x06:
    case 0x07: r.a = b6 != 0; r.b = b7; break;
    case 0x08:
      // 0 to 7 pass unchanged. With kind6Active 8 and 9 become 9 and 10, otherwise 8 and 0; higher
      // values give 0.
      r.a = b6 <= 7 ? b6 : b6 == 8 ? (kind6Active ? 9 : 8) : b6 == 9 ? (kind6Active ? 10 : 0) : 0;
      r.b = b7 != 0;
      break;
    case 0x0B: r.a = b6 & 0x7F; r.b = b7 & 0x7F; break;
    default: return r;
  }
  r.type = ControllerMessage::kFunction;
  r.function = function;
  return r;
}

}  // namespace standalone
