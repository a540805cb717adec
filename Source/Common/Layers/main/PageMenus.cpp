// The utility-menu entries of each main-window page: the page's own head, then its mode's shared tail.
// A page class that lists its entries itself overrides GetMenuItemInfoList.
#include <typeindex>
#include <unordered_map>

#include "Source/Common/Controls/CTabControl.h"
#include "Source/Common/Layers/main/MainPages.h"

namespace {

using Build = void (*)(MenuItemList&, int subTab);

// Gives -1 for a page without a sub-level tab control. No tab test in the table matches -1, so
// such a page gets just its fixed entries.
int ActiveSubTab(const EditTabPageLayerBase* page) {
  const CTabControl* tab = page->GetSublevelTab();
  return tab ? tab->GetActiveIndex() : -1;
}

// The ids need no separator at their end, because the program tail brings its own leading one.
void ProgHead(MenuItemList& l, std::initializer_list<int> ids) {
  AppendMenuIds(l, ids);
  AppendProgMenuTail(l);
}

// Puts the page's ids between the shared head and tail. A list that starts with -1 sets its
// entries apart from the head by a separator; one without it runs straight on from the head. An
// empty list leaves head and tail alone.
void CombiMulti(MenuItemList& l, bool multi, std::initializer_list<int> ids) {
  AppendCombiMultiMenuHead(l, multi);
  AppendMenuIds(l, ids);
  AppendCombiMultiMenuTail(l, multi);
}

// The copy entries of the play pages' sub-level tabs: arpeggiator on tab 1, tone adjust on tab 2.
void PlayTabEntries(MenuItemList& l, int subTab) {
  // Any other tab index adds nothing, so the callers need no check of their own.
  if (subTab == 1) AppendMenuIds(l, {1038});
  if (subTab == 2) AppendMenuIds(l, {1040, 1041});
}

// Built once, on the first call, and shared by all pages afterwards. The key is a page's exact
// class and the value a plain function pointer, so an entry's lambda must not capture anything;
// what it needs has to come in through the list and the sub-tab index. Of two entries for the same
// class only one would be kept.
const std::unordered_map<std::type_index, Build>& Table() {
  static const std::unordered_map<std::type_index, Build> table = {
      {typeid(ProgPlayLayer),
       [](MenuItemList& l, int t) {
         AppendMenuIds(l, {1000, -1});
         // Each optional group closes with its own separator, so the head ends with one whichever
         // tab is active. Tab 1 gives 1000, -1, 1038, -1; tab 3 or no tab gives 1000, -1.
         if (t == 0) AppendMenuIds(l, {1039, -1});
         if (t == 1) AppendMenuIds(l, {1038, -1});
         if (t == 2) AppendMenuIds(l, {1040, 1041, -1});
         // The tail without its leading separator: the head already ends with one.
         MenuItemList tail;
         // Built in a list of its own so that pop_front removes the tail's first entry and not the
         // first one of the menu.
         AppendProgMenuTail(tail);
         // Relies on the tail being non-empty and starting with a separator. If AppendProgMenuTail
         // ever changes that, this would drop a real entry.
         tail.pop_front();
         // Moves the nodes over without copying them and leaves the local list empty.
         l.splice(l.end(), tail);
       }},
      {typeid(ProgBasicLayer),
       [](MenuItemList& l, int t) {
         AppendMenuIds(l, {1000, 1001, 1002});
         // The tab numbers are this page's own: 1039 belongs to tab 4 and 1038 to tab 3, where the
         // play page has them on tabs 0 and 1. Reordering the sub-level tabs of either page means
         // changing its numbers here.
         if (t == 4) AppendMenuIds(l, {1039});
         if (t == 3) AppendMenuIds(l, {1038});
         AppendProgMenuTail(l);
       }},
      {typeid(ProgPitchLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1001, 1002, 1003}); }},
      {typeid(ProgFilterLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1001, 1002, 1003}); }},
      {typeid(ProgAmpLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1001, 1002, 1003}); }},
      {typeid(ProgLFOsLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1004, 1005, 1006}); }},
      {typeid(ProgAMSMixKTrkLayer), [](MenuItemList& l, int) { ProgHead(l, {1000}); }},
      {typeid(ProgInsertFXLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1031, 1032}); }},
      {typeid(ProgMasterFXLayer), [](MenuItemList& l, int) { ProgHead(l, {1000, 1033, 1035}); }},
      {typeid(ProgEasyPlayLayer), [](MenuItemList& l, int) { AppendMenuIds(l, {1000}); }},
      {typeid(ProgEasyLayer), [](MenuItemList& l, int) { AppendMenuIds(l, {1079, -1, 1078}); }},
      {typeid(CombiPlayLayer),
       [](MenuItemList& l, int t) {
         AppendCombiMultiMenuHead(l, false);
         AppendMenuIds(l, {-1, 1030, 1047});
         // The tab's copy entries follow the fixed ones without a separator, so on tab 2 the
         // page's part reads -1, 1030, 1047, 1040, 1041.
         PlayTabEntries(l, t);
         AppendCombiMultiMenuTail(l, false);
       }},
      {typeid(MultiPlayLayer),
       [](MenuItemList& l, int t) {
         AppendCombiMultiMenuHead(l, true);
         AppendMenuIds(l, {-1, 1045, 1042, 1037, 1047, 1046});
         PlayTabEntries(l, t);
         AppendCombiMultiMenuTail(l, true);
       }},
      {typeid(CombiEQLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {1038}); }},
      {typeid(MultiEQLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1037, 1038}); }},
      {typeid(CombiArpLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {-1, 1030, 1038}); }},
      {typeid(MultiArpLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1037, 1038}); }},
      {typeid(CombiCommonLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {-1, 1030, 1039}); }},
      {typeid(MultiCommonLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1037, 1039}); }},
      {typeid(CombiTimbreParamLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {}); }},
      {typeid(MultiTimbreParamLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1037}); }},
      {typeid(CombiKeyVelZoneLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {}); }},
      {typeid(MultiKeyVelZoneLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1037}); }},
      {typeid(CombiInsertFXLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {1031, 1032}); }},
      {typeid(MultiInsertFXLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1031}); }},
      {typeid(CombiMasterFXLayer), [](MenuItemList& l, int) { CombiMulti(l, false, {1033, 1035}); }},
      {typeid(MultiMasterFXLayer), [](MenuItemList& l, int) { CombiMulti(l, true, {1033, 1035}); }},
      {typeid(GlobalSoftwareSetupLayer),
       [](MenuItemList& l, int) { AppendMenuIds(l, {1064, -1, 1007, 1008, -1, 1075, -1, 1009, 1010, -1, 1011, 1012}); }},
      // The system page shows the controller assignments, so it offers their reset.
      {typeid(GlobalSystemLayer),
       [](MenuItemList& l, int) {
         AppendMenuIds(l, {1066, 1068, -1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1048, 1049});
       }},
      {typeid(GlobalUserScaleLayer),
       [](MenuItemList& l, int) {
         // Differs from the system page's list only in its second id, 1067 in place of 1068.
         AppendMenuIds(l, {1066, 1067, -1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1048, 1049});
       }},
      {typeid(GlobalCategoryNameLayer),
       [](MenuItemList& l, int) { AppendMenuIds(l, {1066, -1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1048, 1049}); }},
      {typeid(GlobalDrumKitLayer),
       [](MenuItemList& l, int) {
         AppendMenuIds(l, {1069, 1070, 1071, 1072, 1073, -1, 1007, 1008, -1, 1009, 1010, -1, 1011, 1012, 1050, 1051});
       }},
      {typeid(GlobalArpeggioPatternLayer),
       [](MenuItemList& l, int) {
         AppendMenuIds(l, {1052, 1053, 1058, -1, 1007, 1008, -1, 1009, 1010, -1, 1059, 1060, 1061, 1062, 1063, -1,
                           1011, 1012, 1054, 1055, 1056, 1057});
       }},
  };
  return table;
}

}  // namespace

// Adds to the list and does not clear it, so entries the caller already put there stay in front.
void EditTabPageLayerBase::GetMenuItemInfoList(std::list<MenuItemInfo>& list) {
  // The class is polymorphic, so typeid gives the page's real class, not this base. The match is
  // exact: a class derived from a listed page is not found under its parent and needs an entry of
  // its own, or else the list is left as it came.
  const auto found = Table().find(typeid(*this));
  if (found != Table().end()) found->second(list, ActiveSubTab(this));
}
