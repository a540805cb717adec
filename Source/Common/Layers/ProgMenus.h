/*
 * Holds ready-made menu entries as shared constants and one function that closes a page's menu. A
 * page lists its own entries first and calls AppendProgramTail last, since the function only adds
 * at the end.
 */
#pragma once
// The utility-menu entries the program effect, filter, LFO and AMS pages offer, and the tail every program
// page ends its menu with (the bank pair before the current-program pair).
#include <list>

#include "Source/Common/Layers/MenuItemInfo.h"

namespace progmenu {

// The id -1 lies outside the command range, so a separator cannot be taken for a command.
inline const MenuItemInfo kSeparator{-1, 0, ""};
inline const MenuItemInfo kWriteProgram{1000, 0, "Write Program..."};
inline const MenuItemInfo kCopyOscillator{1001, 0, "Copy Oscillator..."};
inline const MenuItemInfo kSwapOscillator{1002, 0, "Swap Oscillator..."};
inline const MenuItemInfo kCopyEG{1003, 0, "Copy EG..."};
inline const MenuItemInfo kCopyLFO{1004, 0, "Copy LFO..."};
inline const MenuItemInfo kSwapLFO1{1005, 0, "Swap LFO 1&2 of OSC1..."};
inline const MenuItemInfo kSwapLFO2{1006, 0, "Swap LFO 1&2 of OSC2..."};
inline const MenuItemInfo kCopyInsertEffect{1031, 0, "Copy Insert Effect..."};
inline const MenuItemInfo kSwapInsertEffect{1032, 0, "Swap Insert Effect..."};
inline const MenuItemInfo kCopyMasterEffect{1033, 0, "Copy MFX/TFX..."};
inline const MenuItemInfo kSwapMFXTFX{1035, 0, "Swap MFX/TFX..."};

// Adds 15 entries without looking at what the list holds, so a second call would double them. The
// tail opens with a separator of its own, and the caller needs none before it.
inline void AppendProgramTail(std::list<MenuItemInfo>& list) {
  // Built once and then copied into each list, so a page may change its own entries freely.
  static const MenuItemInfo kTail[] = {
      kSeparator,
      {1007, 0, "Load..."},
      {1008, 0, "Save..."},
      kSeparator,
      {1009, 0, "Import..."},
      {1010, 0, "Export..."},
      kSeparator,
      {1011, 0, "Receive All..."},
      {1012, 0, "Transmit All..."},
      {1013, 0, "Receive All Prog..."},
      {1014, 0, "Transmit All Prog..."},
      {1017, 0, "Receive Current Prog Bank..."},
      {1018, 0, "Transmit Current Prog Bank..."},
      {1015, 0, "Receive Current Prog..."},
      {1016, 0, "Transmit Current Prog..."},
  };
  list.insert(list.end(), std::begin(kTail), std::end(kTail));
}

}  // namespace progmenu
