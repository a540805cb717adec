#pragma once
// One entry of the main window's utility menu as a page offers it: the command id (1000 to 1079, -1 for a
// separator), its flags for the popup (1 separator, 2 disabled) and its text. The entries are static
// records; pages hand out copies of them in the order their menu lists them.
#include <initializer_list>
#include <list>
#include <string>

class MenuItemInfo {
 public:
  MenuItemInfo(int id, unsigned int flags, const std::string& text) : id(id), flags(flags), text(text) {}
  MenuItemInfo(const MenuItemInfo&) = default;
  MenuItemInfo& operator=(const MenuItemInfo&) = default;

  int id;
  unsigned int flags;
  std::string text;

  static const MenuItemInfo kMenuItemInfo_Separator, kMenuItemInfo_Load, kMenuItemInfo_Save, kMenuItemInfo_Import,
      kMenuItemInfo_Export, kMenuItemInfo_ReceiveAll, kMenuItemInfo_TransmitAll, kMenuItemInfo_CopyArpeggiator,
      kMenuItemInfo_CopyDrumTrack, kMenuItemInfo_CopyInsertEffect, kMenuItemInfo_SwapInsertEffect,
      kMenuItemInfo_CopyMasterEffect, kMenuItemInfo_SwapMFXTFX, kMenuItemInfo_CopyToneAdjust,
      kMenuItemInfo_ResetToneAdjust, kMenuItemInfo_WriteProgram, kMenuItemInfo_CopyOscillator,
      kMenuItemInfo_SwapOscillator, kMenuItemInfo_ReceiveProg, kMenuItemInfo_TransmitProg, kMenuItemInfo_Receive1Prog,
      kMenuItemInfo_Transmit1Prog, kMenuItemInfo_ReceiveBankProg, kMenuItemInfo_TransmitBankProg,
      kMenuItemInfo_WriteCombination, kMenuItemInfo_InitCombination, kMenuItemInfo_ReceiveCombi,
      kMenuItemInfo_TransmitCombi, kMenuItemInfo_Receive1Combi, kMenuItemInfo_Transmit1Combi,
      kMenuItemInfo_ReceiveBankCombi, kMenuItemInfo_TransmitBankCombi, kMenuItemInfo_WriteMulti,
      kMenuItemInfo_CopyFromCombination, kMenuItemInfo_ReceiveMulti, kMenuItemInfo_TransmitMulti,
      kMenuItemInfo_Receive1Multi, kMenuItemInfo_Transmit1Multi, kMenuItemInfo_ReceiveGlobal,
      kMenuItemInfo_TransmitGlobal, kMenuItemInfo_ReceiveDrumKit, kMenuItemInfo_TransmitDrumKit,
      kMenuItemInfo_WriteDrumKit, kMenuItemInfo_RenameDrumKit, kMenuItemInfo_CopyDrumKit, kMenuItemInfo_CopyKeySetup,
      kMenuItemInfo_SwapKeySetup, kMenuItemInfo_WriteArpeggioPattern, kMenuItemInfo_RenameArpeggioPattern,
      kMenuItemInfo_ReceiveArpeggioPattern, kMenuItemInfo_TransmitArpeggioPattern,
      kMenuItemInfo_ReceiveCurArpeggioPattern, kMenuItemInfo_TransmitCurArpeggioPattern,
      kMenuItemInfo_CopyArpeggioPattern, kMenuItemInfo_ArpEditInitializeSteps, kMenuItemInfo_ArpEditCopyStep,
      kMenuItemInfo_ArpEditDeleteStep, kMenuItemInfo_ArpEditInsertStep, kMenuItemInfo_ArpEditRotateStep,
      kMenuItemInfo_SaveDefault, kMenuItemInfo_RestoreData, kMenuItemInfo_WriteGlobalSetting, kMenuItemInfo_CopyScale,
      kMenuItemInfo_ResetMIDICCAssign, kMenuItemInfo_AllSoundOff, kMenuItemInfo_SelectAutoLoadFile,
      kMenuItemInfo_CopyEG, kMenuItemInfo_CopyLFO, kMenuItemInfo_SwapLFO1, kMenuItemInfo_SwapLFO2,
      kMenuItemInfo_CopyFromSong, kMenuItemInfo_GMInitialize, kMenuItemInfo_CopyFromProgram, kMenuItemInfo_DeleteSong,
      kMenuItemInfo_SyncRAMBankSampleName, kMenuItemInfo_SyncAllPCMBankSampleName, kMenuItemInfo_SavePreset,
      kMenuItemInfo_StorePreset;

  // Every static entry in the order they are built; null for an id that has none (1034, 1043, 1044).
  static const MenuItemInfo* Find(int id);
  static const std::list<const MenuItemInfo*>& All();
};

using MenuItemList = std::list<MenuItemInfo>;

// The shared parts of the pages' menus.
// Program pages: separator, Load, Save, separator, Import, Export, separator, the whole and program transfers.
void AppendProgMenuTail(MenuItemList& list);
// Combination and multi pages: the head is the write entry of the mode, the tail as the program's with the
// mode's transfers.
void AppendCombiMultiMenuHead(MenuItemList& list, bool multi);
void AppendCombiMultiMenuTail(MenuItemList& list, bool multi);
// Copies of the entries of `ids` in order (-1 a separator); unknown ids are skipped.
void AppendMenuIds(MenuItemList& list, std::initializer_list<int> ids);
