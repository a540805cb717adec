#include "plugin/MidiRules.h"

namespace vstmidi {

unsigned MessageLength(uint8_t status) {
  if (status < 0x80) return 0;
  switch (status & 0xF0) {
    case 0xC0:
    case 0xD0:
      return 2;
    case 0xF0:
      break;
    default:
      return 3;
  }
  switch (status) {
    case 0xF2:
      return 3;
    case 0xF3:
      return 2;
    case 0xF6:
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
      return 1;
    default:
      return 0;
  }
}

uint8_t MultiTrackBank(uint8_t msb, uint8_t lsb, int bankMap) {
  if (msb == 0x78) return kLastBank;
  // Past the last bank an LSB names no bank.
  if (msb == 0x79) return lsb + 6 <= kLastBank ? uint8_t(lsb + 6) : kUnknownBank;
  const uint8_t userMsb = bankMap == 1 ? 0x3F : 0x00;
  if (msb == userMsb && lsb <= 5) return lsb;
  return kUnknownBank;
}

uint8_t GlobalChannelBank(uint8_t msb, uint8_t lsb, int mode, int bankMap, uint8_t current) {
  if (msb == kNoBankSelect || lsb == kNoBankSelect) return current <= kLastBank ? current : 0;
  switch (mode) {
    case 0:
    case 1: {
      // Past the last bank, LSB - 1 names no bank: the first bank, as the program rule's unknown.
      const int bank = lsb <= 7 ? lsb : lsb - 1;
      return bank <= kLastBank ? uint8_t(bank) : 0;
    }
    case 2:
    case 3: {
      const uint8_t bank = MultiTrackBank(msb, lsb, bankMap);
      return bank == kUnknownBank ? 0 : bank;
    }
    default:
      return 0;
  }
}

}  // namespace vstmidi
