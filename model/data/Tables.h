// Generators of the static parameter tables, one per table named by the parameter model.
#pragma once

#include <vector>

#include "model/data/TableRows.h"

namespace Q52230::data {

std::vector<Row> BuildProgPlay();       // 205 rows
std::vector<Row> BuildProgEdit();       // 1 row
std::vector<Row> BuildProgEditPcm();    // 766 rows
std::vector<Row> BuildCombiPlay();      // 156 rows
std::vector<Row> BuildCombiEdit();      // 1 row
std::vector<Row> BuildCombiPlayTrk();   // 68 rows
std::vector<Row> BuildCombiEditTrk();   // 56 rows
std::vector<Row> BuildCombiTrkTAdj();   // 40 rows
std::vector<Row> BuildMulti();          // 813 rows
std::vector<Row> BuildMultiTrk();       // 67 rows
std::vector<Row> BuildMultiTrkExt();    // 2 rows
std::vector<Row> BuildGlobal();         // 728 rows
std::vector<Row> BuildDrumKit();        // 21633 rows
std::vector<Row> BuildArpPattern();     // 835 rows
std::vector<Row> BuildRtCtl();          // 9 rows
std::vector<Row> BuildSetup();          // 30 rows
std::vector<Row> BuildToneAdjustParametersPcmTemplate();     // 40 rows
std::vector<Row> BuildToneAdjustCommonValueTemplate();       // 35 rows
std::vector<Row> BuildToneAdjustPcmOscValueTemplate();       // 20 rows
std::vector<Row> BuildToneAdjustPcmOscCommonValueTemplate(); // 3 rows
std::vector<Row> BuildEffect(int type);  // type 0 to 193

// The tone-adjust block (40 rows, ids 0 to 39 relative to its base) over a 64-byte area
// at `offset`: switch slots at offset + 32 + 4i, knob slots at offset + 4(i - 8).
void AddToneAdjustRows(TableBuilder& table, int32_t idBase, uint32_t offset);

// The program of a timbre: bank and program in two bytes, one format entry per bank.
const char* ProgramNumberFormat();

}  // namespace Q52230::data
