// Row groups that programs, combinations and multis share: the effect-slot settings, the
// common effect LFOs, the arpeggiator and the drum-track pattern, placed at the record
// offsets the three record kinds have in common.
#pragma once

#include <cstdint>

#include "model/data/TableRows.h"

namespace Q52230::data {

// Offset of effect slot `slot` (0-4 inserts, 5-6 masters, 7 total) in a sound record.
uint32_t EffectSlotOffset(int slot);

// Insert-effect settings at ids base + 0x00 .. 0x2E (and the five control channels at
// base + 0x2F .. 0x33 when `channels` is set).
void AddInsertSettings(TableBuilder& t, int32_t base, bool channels);
// Master-effect settings at ids base + 0 .. 8 (and the two channels at + 9, + 0x0A).
void AddMasterSettings(TableBuilder& t, int32_t base, bool channels);
// Total-effect settings at ids base + 0 .. 2 (and its channel at + 3).
void AddTotalSettings(TableBuilder& t, int32_t base, bool channels);
// The two common effect LFOs at ids lfo1 + 0 .. 7 and lfo2 + 0 .. 7 (+3 only with channels).
void AddEffectLfos(TableBuilder& t, int32_t lfo1, int32_t lfo2, bool channels);
// An arpeggiator's 14 settings over 12 bytes at `offset`.
void AddArpeggiator(TableBuilder& t, int32_t base, uint32_t offset);
// Arpeggiator tempo, switches and the four control values: ids base + 0 .. 7 (program
// style: tempo, switch, four values at base + 0 .. 5).
void AddArpCommon(TableBuilder& t, int32_t base, bool twoArps);
// The drum-track pattern block (ids base + 0 .. 0x0A) at record bytes 636 to 645.
void AddDrumPattern(TableBuilder& t, int32_t base);

}  // namespace Q52230::data
