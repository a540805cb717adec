// The initial records and preset data that ship with the editor, generated once from the
// tables' defaults (every row's default written through its field) plus the names and the
// few settings that make a record a plausible starting sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/RemoteSynthChunk.h"
#include "model/data/TableRegistry.h"
#include "model/data/TableRows.h"

namespace Q52230::data {

constexpr size_t kRtcSize = 17, kTimbreSize = 112, kNumGmDrumPrograms = 9;

// Generated once, on first use; model/InitChunks.cpp gives them the model's names.
const uint8_t* InitGlobalRecord();        // INITCHUNK_GLOBAL
const uint8_t* InitDrumKitRecord();       // INITCHUNK_DRUMKIT, "Drumkit00"
const uint8_t* InitArpPatternRecord();    // INITCHUNK_ARPPATTERN, "ArpeggioPat000", length 8
const uint8_t* InitProgRecord();          // INITCHUNK_PROG, "InitProgram A000"
const uint8_t* InitCombiRecord();         // INITCHUNK_COMBI, "InitCombi A000"
const uint8_t* InitSeqTimbreRecord();     // INITCHUNK_SEQTIMBRE, blank name
const uint8_t* InitSeqTrackExtRecord();   // INITCHUNK_SEQTRACKEXT, 16 extension bytes
const uint8_t* InitSeqCtrlRecord();       // INITCHUNK_SEQCTRL
const uint8_t* InitSetupRecord();         // INITCHUNK_SETUP
const uint8_t* InitRtcImage();            // the realtime controls' 17-byte image
const uint8_t* EffectInitBlocks();        // VINITCHUNK_FX, 194 blocks of 64 bytes
const uint8_t* GmPrograms();              // VINITCHUNK_PROG_GM_CAPITAL, 128 programs
const uint8_t* GmVariationPrograms();     // VINITCHUNK_PROG_GM_VARIATION, 128 programs
const int8_t* GmVariationIndices();       // VINITINDICES_PROG_GM_VARIATION, 9 x 128
const uint8_t* GmDrumPrograms();          // VINITCHUNK_PROG_GMD, 9 drum programs
const uint8_t* GmDrumIndices();           // VINITINDICES_PROG_GMD, 128 entries of 0 to 8
const uint8_t* PresetDrumKits();          // VINITCHUNK_DRUMKIT_Q52230, 9 kits
const uint8_t* PresetArpPatterns();       // VINITCHUNK_ARPPATTERN_ROM, 5 patterns

// Rows whose value the section keeps outside the record (never read from an initial record).
bool IsSectionHeld(TableId table, const Row& row);

// Writes every row's default (texts excepted) into a record.
void ApplyDefaults(uint8_t* record, const std::vector<Row>& rows, TableId table);

}  // namespace Q52230::data
