/*
 * Builds a fresh table on each call, the groups appending their rows in turn.
 */
#include "resources/ArtTable.h"

std::vector<ArtImage> ArtTable() {
  std::vector<ArtImage> table;
  AddFontStrips(table);
  AddControlArt(table);
  AddGraphArt(table);
  AddPanelArt(table);
  AddProgPageArt(table);
  AddProgEffectPageArt(table);
  AddGlobalPageArt(table);
  return table;
}
