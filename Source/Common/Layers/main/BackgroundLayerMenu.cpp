// The main window's utility menu, its editor commands and its command queue.
#include "Source/Common/Layers/main/BackgroundLayerMenu.h"

#include <memory>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/BackgroundLayer.h"
#include "Source/Common/Layers/framework/DialogParts.h"
#include "Source/Common/Layers/framework/EditTabPageLayerBase.h"
#include "Source/Common/Layers/main/ModalLayer.h"
#include "framework/LumMenu.h"
#include "framework/LumMessageBox.h"
#include "model/Section.h"
#include "model/XEUtils.h"

namespace {

// Statuses that ExecCommand can leave through its last argument, matched one by one in
// FailureTail; a status outside these four gives a bare error text.
constexpr uint32_t kWrongMode = 0xC0000004u, kProtected = 0xC0000002u, kPresetData = 0xC0000041u,
                   kTimeOut = 0x80000004u;
// Parameter ids read from the global section. The first two have their top bit set and so exceed
// the positive range of int, hence the casts to the type GetParamI is given.
constexpr int kSongProtect = int(0x80000209u), kArpProtect = int(0x80000208u), kCurArpPattern = 0x7300;

// One row ties a menu id to an editor command and its four arguments.
struct CommandArgs {
  int id;
  int command;
  // What a1 .. a4 take: a number, or one of the markers below.
  int a[4];
};
// The markers take the values 1000 to 1003 in the same int field as plain arguments, so a plain
// argument in that range would be replaced by a live value.
enum : int { kMode = 1000, kBank, kNumber, kPattern };

// The editor command of each menu entry; unlisted arguments are 0.
constexpr CommandArgs kCommands[] = {
    {1002, 7, {0, 0, 0, 0}},
    {1005, 10, {}}, {1006, 11, {}},
    {1011, 2, {}}, {1012, 1, {}},
    {1013, 4, {kMode, -1, -1, 255}}, {1019, 4, {kMode, -1, -1, 255}}, {1025, 4, {kMode, -1, -1, 255}},
    {1014, 3, {kMode, -1, -1, 255}}, {1020, 3, {kMode, -1, -1, 255}}, {1026, 3, {kMode, -1, -1, 6}},
    {1015, 4, {kMode, kBank, kNumber, 255}}, {1021, 4, {kMode, kBank, kNumber, 255}},
    {1027, 4, {kMode, kBank, kNumber, 255}},
    {1016, 3, {kMode, kBank, kNumber, 5}}, {1022, 3, {kMode, kBank, kNumber, 5}},
    {1028, 3, {kMode, kBank, kNumber, 6}},
    {1017, 4, {kMode, kBank, -1, 255}}, {1023, 4, {kMode, kBank, -1, 255}},
    {1018, 3, {kMode, kBank, -1, 255}}, {1024, 3, {kMode, kBank, -1, 255}},
    {1030, 21, {}}, {1045, 27, {}}, {1046, 25, {}}, {1048, 29, {}}, {1049, 28, {}}, {1066, 28, {}},
    {1050, 34, {-1, 0, 0, 0}}, {1051, 33, {-1, 255, 0, 0}}, {1069, 32, {-1, 0, 0, 0}},
    {1052, 38, {kPattern, 0, 0, 0}},
    {1054, 40, {-1, 0, 0, 0}}, {1055, 39, {-1, 0, 0, 0}},
    {1056, 40, {kPattern, 0, 0, 0}}, {1057, 39, {kPattern, 0, 0, 0}},
    {1061, 44, {kPattern, 0, 0, 0}}, {1062, 45, {kPattern, 0, 0, 0}},
    {1064, 47, {}}, {1065, 48, {}}, {1077, 50, {}}, {1078, 51, {}},
};

// A linear search whose result points into the constant table, so it stays valid and nobody frees
// it. Null also tells IsCommandEntry that the id runs no command.
const CommandArgs* FindCommand(int id) {
  for (const CommandArgs& c : kCommands)
    if (c.id == id) return &c;
  return nullptr;
}

// Entries that run an editor command after a confirmation; the others open a dialog.
bool IsCommandEntry(int id) { return FindCommand(id) != nullptr; }

// The result is appended to the entry's title, which is why each text starts with a space.
const char* FailureTail(uint32_t status) {
  switch (status) {
    case kWrongMode: return " Error!\nMode is Wrong";
    case kProtected: return " Error!\nWrite Protected.";
    case kPresetData: return " Error!\nPreset data.";
    case kTimeOut: return " Error!\nTimeOut";
    default: return " Error";
  }
}

}  // namespace

// The main window is going away: its dialogs go first.
BackgroundLayerMenu::~BackgroundLayerMenu() { DestroyModals(); }

// The queue goes first, so a dialog that has asked to close is still up while the command runs;
// OpenFramed turns a new frame away until that one is gone.
void BackgroundLayerMenu::OnIdle(int) {
  RunOneCommand();
  CloseFinishedModals();
}

std::string BackgroundLayerMenu::GetMenuProductName() { return dialogparts::ProductName(); }

int BackgroundLayerMenu::AlertStop(const std::string& text) {
  return LumMessageBoxForWindow(text.c_str(), GetMenuProductName().c_str(), Self().GetParentWindow(), 0, 4);
}

// OnRemoteSynthCommand goes on only when this returns 1; every other answer counts as a refusal.
int BackgroundLayerMenu::AskOk(const std::string& text) {
  return LumMessageBoxForWindow(text.c_str(), GetMenuProductName().c_str(), Self().GetParentWindow(), 1, 2);
}

// ---- the menu ----------------------------------------------------------------------------------------------

void BackgroundLayerMenu::OnUtilitySwitch() {
  BackgroundLayer& self = Self();
  Q52230::IRemoteSynth* synth = self.GetRemoteSynth();
  CLumPopupMenu menu;
  menu.Create(0, 0);
  const int g = self.GetGUIMode();
  // A GUI mode of -1 has no main tab. The null passes down to the page, and the method returns
  // before a menu is shown.
  CTabControl* tab = g == -1 ? nullptr : self.GetMainTab(g);
  auto* page = tab ? dynamic_cast<EditTabPageLayerBase*>(tab->GetActivePage()) : nullptr;
  if (!page || !synth) return;
  std::list<MenuItemInfo> items;
  page->GetMenuItemInfoList(items);
  // The separator is added only below entries of the page, so the menu never opens with a line
  // above All Sound Off.
  if (!items.empty()) items.push_back(MenuItemInfo::kMenuItemInfo_Separator);
  items.push_back(MenuItemInfo::kMenuItemInfo_AllSoundOff);
  const Q52230::SSoundIndex sound = synth->GetCurSound(true);
  const bool gm = XEUtils::IsGMBank(synth, Q52230::eMode(synth->GetSoundMode()), Q52230::eBankID(sound.bank));
  int position = 0;
  for (const MenuItemInfo& item : items) {
    unsigned flags = item.flags;
    // An id of -1 marks a separator, whose flag replaces the item's own flags. When the current
    // sound is in a GM bank, entries 1015 to 1018 keep their flags and are greyed as well.
    if (item.id == -1) flags = CLumPopupMenu::kSeparator;
    else if (gm && item.id >= 1015 && item.id <= 1018) flags |= CLumPopupMenu::kDisabled;
    menu.InsertItem(position++, item.id, item.text.c_str(), int(flags));
  }
  // The menu drops from the lower left corner of the utility switch; these coordinates serve only
  // when the switch is not found.
  int x = 282, y = 88;
  if (CLumControl* sw = self.GetControlById(BackgroundLayer::kIdUtilitySwitch, 0)) x = sw->GetRect().left, y = sw->GetRect().bottom;
  const int chosen = menu.TrackPopupById(x, y, self.GetParentWindow(), 0);
  while (menu.GetNumItems() > 0) menu.DeleteItem(0);
  menu.Destroy();
  // Neither value is an entry to run: -1 is also the id the separators carry.
  if (chosen == 0 || chosen == -1) return;
  std::string title;
  // The title is the text up to its last three dots, so "Copy EG..." becomes "Copy EG". A text
  // without dots stays whole, because rfind then gives npos and substr takes everything.
  for (const MenuItemInfo& item : items)
    if (item.id == chosen) title = item.text.substr(0, item.text.rfind("..."));
  // All Sound Off needs no dialog and no confirmation, so it runs outside the utility bracket
  // below.
  if (chosen == 1074) {
    self.AllSoundOff();
    return;
  }
  // RunMenuChoice returns from many places, so the bracket is held here, where each of those
  // returns still reaches EndUtility.
  synth->BeginUtility();
  RunMenuChoice(chosen, title);
  synth->EndUtility(true);
}

// Needs a synth model, which OnUtilitySwitch has checked. Fixed cases come first, then the dialog
// family, then the command table; an id found in none of them does nothing.
void BackgroundLayerMenu::RunMenuChoice(int id, const std::string& title) {
  BackgroundLayer& self = Self();
  Q52230::IRemoteSynth* synth = self.GetRemoteSynth();
  switch (id) {
    // The write browser is only queued, so it opens at a later idle tick, after the utility
    // bracket has ended.
    case 1000: case 1029: case 1036: RequestOpenWriteBrowser(); return;
    case 1070: OpenRenameBrowser(0); return;
    case 1053: {
      Q52230::ISection* global = synth->GetGlobal();
      // Patterns 0 to 4 are presets and cannot be renamed. A missing global section reads as 0 and
      // so ends in the same alert.
      const int pattern = global ? global->GetParamI(kCurArpPattern) : 0;
      if (pattern >= 0 && pattern <= 4) AlertStop(title + " Error!\nPreset data.");
      else OpenRenameBrowser(2);
      return;
    }
    case 1007: case 1008: case 1009: case 1010: case 1075: OpenFileDialog(id); return;
    default: break;
  }
  if (OpenFamilyBrowser(id)) return;
  if (IsCommandEntry(id)) OnRemoteSynthCommand(id, title);
}

void BackgroundLayerMenu::OnRemoteSynthCommand(int id, const std::string& menuTitle) {
  const CommandArgs* c = FindCommand(id);
  Q52230::IRemoteSynth* synth = Self().GetRemoteSynth();
  if (id < 1001 || id > 1078 || !c || !synth) return;
  std::string title = menuTitle;
  // Zero means the entry has no protection to look up. The song and the arpeggio patterns each
  // have their own flag in the global section, tested before the user is asked anything.
  const int protect = id == 1046 ? kSongProtect : (id == 1061 || id == 1062) ? kArpProtect : 0;
  if (protect) {
    Q52230::ISection* global = synth->GetGlobal();
    if (global && global->GetParamI(protect) != 0) {
      AlertStop(title + " Error\nWrite Protected.");
      return;
    }
  }
  Q52230::IGlobalArraySection* patterns = synth->GetArpPatterns();
  // Steps count from 0 in the model and from 1 on screen: current step 4 adds " 5" to the title,
  // in the question and in a failure alert alike.
  if (id == 1061 || id == 1062) title.append(" ").append(std::to_string((patterns ? patterns->GetCurStep() : 0) + 1));
  if (AskOk(title + "?") != 1) return;
  // Read after the answer, so the arguments name the sound that is current when the command runs.
  const Q52230::SSoundIndex sound = synth->GetCurSound(true);
  int args[4];
  for (int i = 0; i < 4; ++i) {
    // Markers become live values and other numbers pass through. For entry 1015 with bank 2 and
    // number 17, the call is command 4 with the mode, 2, 17 and 255.
    switch (c->a[i]) {
      case kMode: args[i] = synth->GetMode(); break;
      case kBank: args[i] = sound.bank; break;
      case kNumber: args[i] = sound.number; break;
      case kPattern: args[i] = patterns ? int(patterns->GetCurSel()) : 0; break;
      default: args[i] = c->a[i];
    }
  }
  // Starts at 0 so that a failure which sets no status still gives the plain error text.
  uint32_t status = 0;
  if (!synth->ExecCommand(c->command, args[0], args[1], args[2], args[3], &status))
    AlertStop(title + FailureTail(status));
}

// ---- the command queue -------------------------------------------------------------------------------------

void BackgroundLayerMenu::PostCommand(const XECommand& command) {
  // Pages may post from any thread while the idle tick takes entries out, so both ends of the
  // queue hold this lock.
  CLumAutoLock hold(mCommandLock);
  mCommands.push_back(command);
}

// Takes the oldest request out of the queue as well as copying it. The lock ends with this method,
// so the request runs unlocked and may itself post another.
bool BackgroundLayerMenu::PeekCommand(XECommand& out) {
  CLumAutoLock hold(mCommandLock);
  if (mCommands.empty()) return false;
  out = mCommands.front();
  mCommands.pop_front();
  return true;
}

void BackgroundLayerMenu::RunOneCommand() {
  XECommand c{};
  if (!PeekCommand(c)) return;
  // The request has already left the queue, so an unknown number is dropped and not tried again.
  switch (c.cmd) {
    case 0: OpenAbout(); break;
    case 1: OpenRedBrowser(c.a1, Q52230::eMode(c.a2), c.a3); break;
    case 2: OpenWriteBrowser(); break;
    case 3: OpenParamBrowser(c.a1, Q52230::eMode(c.a2), c.a3); break;
    case 4: OpenFileDialog(c.a1, c.a2 != 0); break;
    default: break;
  }
}
