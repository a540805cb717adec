#pragma once
// Value types shared by the link, the synth model and the sections.
#include <cstdint>

namespace Q52230 {

// The instrument's mode byte; sections also use it as the mode they send with (255: never send).
enum eMode : int {
  eModeCombiPlay = 0,
  eModeCombiEdit = 1,
  eModeProgPlay = 2,
  eModeProgEdit = 3,
  eModeMulti = 4,
  eModeGlobal = 6,
  eModeNoSend = 255,
};

// Where a parameter change came from.
enum eChgSource : int {
  eChgEdit = 0,
  eChgReceived = 2,
  eChgShortMsg = 5,
  eChgToneAdjustSelect = 8,
  eChgFollowUp = 10,
};

// Program banks: 0-5 A-F in the image, 6 GM, 7-15 g(1)-g(9), 16 g(d) in the preset image.
enum eBankID : int {
  eBankA = 0,
  eBankF = 5,
  eBankGM = 6,
  eBankGD = 16,
};

// The instrument's bank-select map: 1 when the user banks answer to bank-select MSB 3F.
enum BankMap : int { BankMapNormal = 0, BankMapUser3F = 1 };

// Clock source of the global record: 0 internal, 1 external MIDI, 2 external USB, 3 auto.
enum MIDIClock : int { MIDIClockInternal = 0, MIDIClockExtMIDI = 1, MIDIClockExtUSB = 2, MIDIClockAuto = 3 };

// Bank and number of a current sound as the link keeps them; FF FF while unknown.
struct BnkPgmPair {
  uint8_t bank;
  uint8_t number;
};

// A sound address; its mode is given beside it. 255 in either byte means none.
struct SSoundIndex {
  uint8_t bank = 255;
  uint8_t number = 255;
};

// External-control state of the instrument; midiClock is a MIDIClock value.
struct SExtCtlState {
  uint32_t flag = 0;
  uint8_t byte = 0;
  uint8_t midiClock = 0;
};

}  // namespace Q52230
