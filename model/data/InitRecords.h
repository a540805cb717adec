// The initial records and preset data that ship with the editor, generated once from the
// tables' defaults (every row's default written through its field) plus the names and the
// few settings that make a record a plausible starting sound.
#pragma once

#include <cstddef>
#include <cstdint>

#include "model/data/TableRegistry.h"
#include "model/data/TableRows.h"

namespace Q52230::data {

constexpr size_t kGlobalSize = 17344, kDrumKitSize = 25112, kArpPatternSize = 424, kProgramSize = 1884,
                 kCombiSize = 2628, kSeqTimbreSize = 2628, kSeqCtrlSize = 5924, kSetupSize = 404, kRtcSize = 17,
                 kTimbreSize = 112, kNumPresetKits = 9, kNumPresetPatterns = 5, kNumGmDrumPrograms = 9;

const uint8_t* INITCHUNK_GLOBAL();
const uint8_t* INITCHUNK_DRUMKIT();           // "Drumkit00"
const uint8_t* INITCHUNK_ARPPATTERN();        // "ArpeggioPat000", length 8
const uint8_t* INITCHUNK_PROG();              // "InitProgram A000"
const uint8_t* INITCHUNK_COMBI();             // "InitCombi A000"
const uint8_t* INITCHUNK_SEQTIMBRE();         // blank name
const uint8_t* INITCHUNK_SEQTRACKEXT();       // 16 extension bytes
const uint8_t* INITCHUNK_SEQCTRL();           // song control block
const uint8_t* INITCHUNK_SETUP();
const uint8_t* INITCHUNK_RTCTL();             // the realtime controls' 17-byte image
const uint8_t* VINITCHUNK_FX();               // 194 blocks of 64 bytes
const uint8_t* VINITCHUNK_PROG_GM_CAPITAL();  // 128 programs
const uint8_t* VINITCHUNK_PROG_GM_VARIATION();  // 128 programs
const int8_t* VINITINDICES_PROG_GM_VARIATION();  // 9 x 128
const uint8_t* VINITCHUNK_PROG_GMD();         // 9 drum programs
const uint8_t* VINITINDICES_PROG_GMD();       // 128 entries, 0 to 8
const uint8_t* VINITCHUNK_DRUMKIT_Q52230();   // 9 preset kits
const uint8_t* VINITCHUNK_ARPPATTERN_ROM();   // 5 preset patterns

// Rows whose value the section keeps outside the record (never read from an initial record).
bool IsSectionHeld(TableId table, const Row& row);

// Writes every row's default (texts excepted) into a record.
void ApplyDefaults(uint8_t* record, const std::vector<Row>& rows, TableId table);

}  // namespace Q52230::data
