#pragma once
// The constant records shipped with the program: initial records of every record kind, the GM
// preset programs and their index tables, the preset drum kits and arpeggio patterns.
// Built in model/InitChunks.cpp during static initialisation (see model/TableData.h).
#include <cstdint>

#include "model/RemoteSynthChunk.h"

namespace Q52230 {

extern const CHUNK_GLOBAL& INITCHUNK_GLOBAL;
extern const CHUNK_DRUMKIT& INITCHUNK_DRUMKIT;          // named "Drumkit00"
extern const CHUNK_ARPPATTERN& INITCHUNK_ARPPATTERN;    // named "ArpeggioPat000"
extern const CHUNK_PROG& INITCHUNK_PROG;                // named "InitProgram A000"
extern const CHUNK_COMBI& INITCHUNK_COMBI;              // named "InitCombi A000"
extern const CHUNK_SEQTIMBRE& INITCHUNK_SEQTIMBRE;      // blank name
extern const CHUNK_SEQCTRL& INITCHUNK_SEQCTRL;
extern const CHUNK_SETUP& INITCHUNK_SETUP;
extern const uint8_t (&INITCHUNK_SEQTRACKEXT)[16];  // the multi tracks' extension bytes
extern const uint8_t (&VINITCHUNK_FX)[194 * 64];    // initial parameter block of each effect type

extern const CHUNK_PROG (&VINITCHUNK_PROG_GM_CAPITAL)[128];
extern const CHUNK_PROG (&VINITCHUNK_PROG_GM_VARIATION)[128];
extern const int8_t (&VINITINDICES_PROG_GM_VARIATION)[9 * 128];  // negative: starred GM copy
extern const CHUNK_PROG (&VINITCHUNK_PROG_GMD)[9];
extern const uint8_t (&VINITINDICES_PROG_GMD)[128];              // 0 to 8
extern const CHUNK_DRUMKIT (&VINITCHUNK_DRUMKIT_Q52230)[NUM_PRESET_DRUMKITS];
extern const CHUNK_ARPPATTERN (&VINITCHUNK_ARPPATTERN_ROM)[NUM_PRESET_ARPPATTERNS];

}  // namespace Q52230
