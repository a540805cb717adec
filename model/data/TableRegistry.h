// Every static parameter table by name, built once on first use and kept for the process.
#pragma once

#include <cstdint>
#include <vector>

#include "model/data/TableRows.h"

namespace Q52230::data {

enum class TableId {
  ProgPlay, ProgEdit, ProgEditPcm, CombiPlay, CombiEdit, CombiPlayTrk, CombiEditTrk, CombiTrkTAdj,
  Multi, MultiTrk, MultiTrkExt, Global, DrumKit, ArpPattern, RtCtl, Setup, Automation,
  ToneAdjustParametersPcmTemplate, ToneAdjustCommonValueTemplate, ToneAdjustPcmOscValueTemplate,
  ToneAdjustPcmOscCommonValueTemplate,
  Count
};

struct TableInfo {
  TableId id;
  const char* name;        // the table's name in the parameter model ("TABLEDESC_GLOBAL")
  uint32_t rows;           // the row count it must have
  uint32_t recordSize;     // bytes its offsets count in (0: the rows describe no record)
};

const std::vector<TableInfo>& TableInfos();
const TableInfo& Info(TableId id);
const std::vector<Row>& Table(TableId id);

constexpr int kEffectBlockSize = 64;
// The table of effect type 0 to 193 (`TABLEARRAY_FX`).
const std::vector<Row>& EffectTable(int type);

}  // namespace Q52230::data
