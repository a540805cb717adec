/*
 * Lists the tables with their record sizes, built on the first call.
 */
#include "model/Tables.h"

namespace Q52230 {

const std::vector<TableListEntry>& AllTables() {
  static const std::vector<TableListEntry> tables = {
      {&TABLEDESC_AUTOMATION, "TABLEDESC_AUTOMATION", 0},
  };
  return tables;
}

}  // namespace Q52230
