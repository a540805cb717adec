/*
 * Defines the menu commands as constant entries with an id and a caption, and builds menus from
 * lists of those ids. A caller runs the append functions in the order in which the parts should
 * appear; each id goes through Find, which searches All, and the entry found is added to the end
 * of the caller's list. Ids are the only link between layouts and entries, so a new command needs
 * a definition here, a place in All and its id in a layout.
 */
#include "Source/Common/Layers/framework/MenuItemInfo.h"

#include <initializer_list>

// The name is pasted onto the member's prefix, so Load defines MenuItemInfo::kMenuItemInfo_Load
// with id 1007. The class must declare a static member of that name, or the definition does not
// compile. The second constructor argument is 0 for every entry.
#define ZEMRA_MENU_ITEM(Name, Id, Text) const MenuItemInfo MenuItemInfo::kMenuItemInfo_##Name(Id, 0, Text);
// Ids need not ascend but must stay distinct: Find returns the first match, so a second entry with
// the same id could not be reached. The separator has -1, which the layouts repeat between groups.
ZEMRA_MENU_ITEM(Separator, -1, "Separator")
ZEMRA_MENU_ITEM(Load, 1007, "Load...")
ZEMRA_MENU_ITEM(Save, 1008, "Save...")
ZEMRA_MENU_ITEM(Import, 1009, "Import...")
ZEMRA_MENU_ITEM(Export, 1010, "Export...")
ZEMRA_MENU_ITEM(ReceiveAll, 1011, "Receive All...")
ZEMRA_MENU_ITEM(TransmitAll, 1012, "Transmit All...")
ZEMRA_MENU_ITEM(CopyArpeggiator, 1038, "Copy Arpeggiator...")
ZEMRA_MENU_ITEM(CopyDrumTrack, 1039, "Copy Drum Track...")
ZEMRA_MENU_ITEM(CopyInsertEffect, 1031, "Copy Insert Effect...")
ZEMRA_MENU_ITEM(SwapInsertEffect, 1032, "Swap Insert Effect...")
ZEMRA_MENU_ITEM(CopyMasterEffect, 1033, "Copy MFX/TFX...")
ZEMRA_MENU_ITEM(SwapMFXTFX, 1035, "Swap MFX/TFX...")
ZEMRA_MENU_ITEM(CopyToneAdjust, 1040, "Copy Tone Adjust...")
ZEMRA_MENU_ITEM(ResetToneAdjust, 1041, "Reset Tone Adjust...")
ZEMRA_MENU_ITEM(WriteProgram, 1000, "Write Program...")
ZEMRA_MENU_ITEM(CopyOscillator, 1001, "Copy Oscillator...")
ZEMRA_MENU_ITEM(SwapOscillator, 1002, "Swap Oscillator...")
ZEMRA_MENU_ITEM(ReceiveProg, 1013, "Receive All Prog...")
ZEMRA_MENU_ITEM(TransmitProg, 1014, "Transmit All Prog...")
ZEMRA_MENU_ITEM(Receive1Prog, 1015, "Receive Current Prog...")
ZEMRA_MENU_ITEM(Transmit1Prog, 1016, "Transmit Current Prog...")
ZEMRA_MENU_ITEM(ReceiveBankProg, 1017, "Receive Current Prog Bank...")
ZEMRA_MENU_ITEM(TransmitBankProg, 1018, "Transmit Current Prog Bank...")
ZEMRA_MENU_ITEM(WriteCombination, 1029, "Write Combination...")
ZEMRA_MENU_ITEM(InitCombination, 1030, "Initialize Combination...")
ZEMRA_MENU_ITEM(ReceiveCombi, 1019, "Receive All Combi...")
ZEMRA_MENU_ITEM(TransmitCombi, 1020, "Transmit All Combi...")
ZEMRA_MENU_ITEM(Receive1Combi, 1021, "Receive Current Combi...")
ZEMRA_MENU_ITEM(Transmit1Combi, 1022, "Transmit Current Combi...")
ZEMRA_MENU_ITEM(ReceiveBankCombi, 1023, "Receive Current Combi Bank...")
ZEMRA_MENU_ITEM(TransmitBankCombi, 1024, "Transmit Current Combi Bank...")
ZEMRA_MENU_ITEM(WriteMulti, 1036, "Write SEQ...")
ZEMRA_MENU_ITEM(CopyFromCombination, 1037, "Copy From Combination...")
ZEMRA_MENU_ITEM(ReceiveMulti, 1025, "Receive All SEQ...")
ZEMRA_MENU_ITEM(TransmitMulti, 1026, "Transmit All SEQ...")
ZEMRA_MENU_ITEM(Receive1Multi, 1027, "Receive 1 SEQ...")
ZEMRA_MENU_ITEM(Transmit1Multi, 1028, "Transmit 1 SEQ...")
ZEMRA_MENU_ITEM(ReceiveGlobal, 1048, "Receive Global Data...")
ZEMRA_MENU_ITEM(TransmitGlobal, 1049, "Transmit Global Data...")
ZEMRA_MENU_ITEM(ReceiveDrumKit, 1050, "Receive Drum Kit...")
ZEMRA_MENU_ITEM(TransmitDrumKit, 1051, "Transmit Drum Kit...")
ZEMRA_MENU_ITEM(WriteDrumKit, 1069, "Write Drum Kits...")
ZEMRA_MENU_ITEM(RenameDrumKit, 1070, "Rename Drum Kit...")
ZEMRA_MENU_ITEM(CopyDrumKit, 1071, "Copy Drum Kit...")
ZEMRA_MENU_ITEM(CopyKeySetup, 1072, "Copy Key Setup...")
ZEMRA_MENU_ITEM(SwapKeySetup, 1073, "Swap Key Setup...")
ZEMRA_MENU_ITEM(WriteArpeggioPattern, 1052, "Write Arpeggio Patterns...")
ZEMRA_MENU_ITEM(RenameArpeggioPattern, 1053, "Rename Arpeggio Pattern...")
ZEMRA_MENU_ITEM(ReceiveArpeggioPattern, 1054, "Receive Arpeggio Patterns...")
ZEMRA_MENU_ITEM(TransmitArpeggioPattern, 1055, "Transmit Arpeggio Patterns...")
ZEMRA_MENU_ITEM(ReceiveCurArpeggioPattern, 1056, "Receive Current Arpeggio Pattern...")
ZEMRA_MENU_ITEM(TransmitCurArpeggioPattern, 1057, "Transmit Current Arpeggio Pattern...")
ZEMRA_MENU_ITEM(CopyArpeggioPattern, 1058, "Copy Arpeggio Pattern...")
ZEMRA_MENU_ITEM(ArpEditInitializeSteps, 1059, "Initialize Steps...")
ZEMRA_MENU_ITEM(ArpEditCopyStep, 1060, "Copy Step...")
ZEMRA_MENU_ITEM(ArpEditDeleteStep, 1061, "Delete Step...")
ZEMRA_MENU_ITEM(ArpEditInsertStep, 1062, "Insert Step...")
ZEMRA_MENU_ITEM(ArpEditRotateStep, 1063, "Rotate Step...")
ZEMRA_MENU_ITEM(SaveDefault, 1064, "Save as Default...")
ZEMRA_MENU_ITEM(RestoreData, 1065, "Restore Data...")
ZEMRA_MENU_ITEM(WriteGlobalSetting, 1066, "Write Global Setting...")
ZEMRA_MENU_ITEM(CopyScale, 1067, "Copy Scale...")
ZEMRA_MENU_ITEM(ResetMIDICCAssign, 1068, "Reset Controller MIDI Assign...")
ZEMRA_MENU_ITEM(AllSoundOff, 1074, "All Sound Off")
ZEMRA_MENU_ITEM(SelectAutoLoadFile, 1075, "Select Auto Load File...")
ZEMRA_MENU_ITEM(CopyEG, 1003, "Copy EG...")
ZEMRA_MENU_ITEM(CopyLFO, 1004, "Copy LFO...")
ZEMRA_MENU_ITEM(SwapLFO1, 1005, "Swap LFO 1&2 of OSC1...")
ZEMRA_MENU_ITEM(SwapLFO2, 1006, "Swap LFO 1&2 of OSC2...")
ZEMRA_MENU_ITEM(CopyFromSong, 1042, "Copy From Song...")
ZEMRA_MENU_ITEM(GMInitialize, 1045, "GM Initialize...")
ZEMRA_MENU_ITEM(CopyFromProgram, 1047, "Copy From Program...")
ZEMRA_MENU_ITEM(DeleteSong, 1046, "Delete Song...")
ZEMRA_MENU_ITEM(SyncRAMBankSampleName, 1076, "Syncronize RAM Banks...")
ZEMRA_MENU_ITEM(SyncAllPCMBankSampleName, 1077, "Syncronize Halvo Banks...")
ZEMRA_MENU_ITEM(SavePreset, 1078, "Save Preset...")
ZEMRA_MENU_ITEM(StorePreset, 1079, "Store Current Setting to Preset...")
#undef ZEMRA_MENU_ITEM

const std::list<const MenuItemInfo*>& MenuItemInfo::All() {
  using M = MenuItemInfo;
  // Addresses only: safe to take before the entries are constructed.
  static const std::list<const MenuItemInfo*> all = {
      &M::kMenuItemInfo_Separator, &M::kMenuItemInfo_Load, &M::kMenuItemInfo_Save, &M::kMenuItemInfo_Import,
      &M::kMenuItemInfo_Export, &M::kMenuItemInfo_ReceiveAll, &M::kMenuItemInfo_TransmitAll,
      &M::kMenuItemInfo_CopyArpeggiator, &M::kMenuItemInfo_CopyDrumTrack, &M::kMenuItemInfo_CopyInsertEffect,
      &M::kMenuItemInfo_SwapInsertEffect, &M::kMenuItemInfo_CopyMasterEffect, &M::kMenuItemInfo_SwapMFXTFX,
      &M::kMenuItemInfo_CopyToneAdjust, &M::kMenuItemInfo_ResetToneAdjust, &M::kMenuItemInfo_WriteProgram,
      &M::kMenuItemInfo_CopyOscillator, &M::kMenuItemInfo_SwapOscillator, &M::kMenuItemInfo_ReceiveProg,
      &M::kMenuItemInfo_TransmitProg, &M::kMenuItemInfo_Receive1Prog, &M::kMenuItemInfo_Transmit1Prog,
      &M::kMenuItemInfo_ReceiveBankProg, &M::kMenuItemInfo_TransmitBankProg, &M::kMenuItemInfo_WriteCombination,
      &M::kMenuItemInfo_InitCombination, &M::kMenuItemInfo_ReceiveCombi, &M::kMenuItemInfo_TransmitCombi,
      &M::kMenuItemInfo_Receive1Combi, &M::kMenuItemInfo_Transmit1Combi, &M::kMenuItemInfo_ReceiveBankCombi,
      &M::kMenuItemInfo_TransmitBankCombi, &M::kMenuItemInfo_WriteMulti, &M::kMenuItemInfo_CopyFromCombination,
      &M::kMenuItemInfo_ReceiveMulti, &M::kMenuItemInfo_TransmitMulti, &M::kMenuItemInfo_Receive1Multi,
      &M::kMenuItemInfo_Transmit1Multi, &M::kMenuItemInfo_ReceiveGlobal, &M::kMenuItemInfo_TransmitGlobal,
      &M::kMenuItemInfo_ReceiveDrumKit, &M::kMenuItemInfo_TransmitDrumKit, &M::kMenuItemInfo_WriteDrumKit,
      &M::kMenuItemInfo_RenameDrumKit, &M::kMenuItemInfo_CopyDrumKit, &M::kMenuItemInfo_CopyKeySetup,
      &M::kMenuItemInfo_SwapKeySetup, &M::kMenuItemInfo_WriteArpeggioPattern,
      &M::kMenuItemInfo_RenameArpeggioPattern, &M::kMenuItemInfo_ReceiveArpeggioPattern,
      &M::kMenuItemInfo_TransmitArpeggioPattern, &M::kMenuItemInfo_ReceiveCurArpeggioPattern,
      &M::kMenuItemInfo_TransmitCurArpeggioPattern, &M::kMenuItemInfo_CopyArpeggioPattern,
      &M::kMenuItemInfo_ArpEditInitializeSteps, &M::kMenuItemInfo_ArpEditCopyStep,
      &M::kMenuItemInfo_ArpEditDeleteStep, &M::kMenuItemInfo_ArpEditInsertStep, &M::kMenuItemInfo_ArpEditRotateStep,
      &M::kMenuItemInfo_SaveDefault, &M::kMenuItemInfo_RestoreData, &M::kMenuItemInfo_WriteGlobalSetting,
      &M::kMenuItemInfo_CopyScale, &M::kMenuItemInfo_ResetMIDICCAssign, &M::kMenuItemInfo_AllSoundOff,
      &M::kMenuItemInfo_SelectAutoLoadFile, &M::kMenuItemInfo_CopyEG, &M::kMenuItemInfo_CopyLFO,
      &M::kMenuItemInfo_SwapLFO1, &M::kMenuItemInfo_SwapLFO2, &M::kMenuItemInfo_CopyFromSong,
      &M::kMenuItemInfo_GMInitialize, &M::kMenuItemInfo_CopyFromProgram, &M::kMenuItemInfo_DeleteSong,
      &M::kMenuItemInfo_SyncRAMBankSampleName, &M::kMenuItemInfo_SyncAllPCMBankSampleName,
      &M::kMenuItemInfo_SavePreset, &M::kMenuItemInfo_StorePreset};
  // Built on the first call and shared by all callers. An entry defined above but left out of this
  // list cannot be found by its id, and a layout naming it would lose the item without any sign.
  return all;
}

// Unlike All, this reads the entries themselves, so it needs them constructed. A static
// initialiser in another source file may run earlier than the table, so menus should not be built
// from there.
const MenuItemInfo* MenuItemInfo::Find(int id) {
  for (const MenuItemInfo* m : All())
    if (m->id == id) return m;
  // AppendIds relies on null to skip an id without an entry, such as 1034.
  return nullptr;
}

namespace {

// Keeps the given order, the items already in the list and any repeats, which the layouts need
// because -1 occurs several times. An unknown id leaves no gap: {1007, 1034, 1008} adds just Load
// and Save.
void AppendIds(MenuItemList& list, std::initializer_list<int> ids) {
  for (int id : ids)
    if (const MenuItemInfo* m = MenuItemInfo::Find(id)) list.push_back(*m);
}

}  // namespace

// The bank pair comes before the current-sound pair in both tails.
void AppendProgMenuTail(MenuItemList& list) {
  // Opens with a separator because it follows the page's own items. Fifteen ids give three
  // separators and twelve commands; 1017 and 1018 stand before 1015 and 1016 on purpose, so
  // sorting the numbers would change the menu.
  AppendIds(list, {-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1013, 1014, 1017, 1018, 1015, 1016});
}

// Adds the write command alone. No separator follows it, so a page can put its own commands next,
// and the tail brings the separator that closes the group.
void AppendCombiMultiMenuHead(MenuItemList& list, bool multi) { AppendIds(list, {multi ? 1036 : 1029}); }

void AppendCombiMultiMenuTail(MenuItemList& list, bool multi) {
  // Both tails share their first nine ids. The multi tail then adds two pairs, 1025 to 1028, and
  // the combination tail three, as only it has a bank pair: 13 entries against 15.
  if (multi) AppendIds(list, {-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1025, 1026, 1027, 1028});
  else AppendIds(list, {-1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1019, 1020, 1023, 1024, 1021, 1022});
}

// Gives other source files access to AppendIds, which is local to this one, under the same rules
// for order, repeats and unknown ids.
void AppendMenuIds(MenuItemList& list, std::initializer_list<int> ids) { AppendIds(list, ids); }
