// Initial records. The storage is zero-initialised; the fillers below write each record's
// contents during static initialisation. Placeholder contents: names only, until the instrument
// data is authored.
#include "model/InitChunks.h"

#include "model/TableData.h"

namespace Q52230 {

namespace {

CHUNK_GLOBAL initGlobal;
CHUNK_DRUMKIT initDrumKit;
CHUNK_ARPPATTERN initArpPattern;
CHUNK_PROG initProg;
CHUNK_COMBI initCombi;
CHUNK_SEQTIMBRE initSeqTimbre;
CHUNK_SEQCTRL initSeqCtrl;
CHUNK_SETUP initSetup;
CHUNK_PROG gmCapital[128];
CHUNK_PROG gmVariation[128];
int8_t gmVariationIndices[9 * 128];
CHUNK_PROG gmDrums[9];
uint8_t gmDrumIndices[128];
CHUNK_DRUMKIT presetKits[NUM_PRESET_DRUMKITS];
CHUNK_ARPPATTERN presetPatterns[NUM_PRESET_ARPPATTERNS];

bool Fill() {
  using namespace TableData;
  PutName(&initDrumKit, "Drumkit00");
  PutName(&initArpPattern, "ArpeggioPat000");
  PutName(&initProg, "InitProgram A000");
  PutName(&initCombi, "InitCombi A000");
  PutName(&initSeqTimbre, "");
  for (int i = 0; i < 9 * 128; ++i) gmVariationIndices[i] = -1;
  return true;
}

[[maybe_unused]] const bool filled = Fill();

}  // namespace

const CHUNK_GLOBAL& INITCHUNK_GLOBAL = initGlobal;
const CHUNK_DRUMKIT& INITCHUNK_DRUMKIT = initDrumKit;
const CHUNK_ARPPATTERN& INITCHUNK_ARPPATTERN = initArpPattern;
const CHUNK_PROG& INITCHUNK_PROG = initProg;
const CHUNK_COMBI& INITCHUNK_COMBI = initCombi;
const CHUNK_SEQTIMBRE& INITCHUNK_SEQTIMBRE = initSeqTimbre;
const CHUNK_SEQCTRL& INITCHUNK_SEQCTRL = initSeqCtrl;
const CHUNK_SETUP& INITCHUNK_SETUP = initSetup;
const CHUNK_PROG (&VINITCHUNK_PROG_GM_CAPITAL)[128] = gmCapital;
const CHUNK_PROG (&VINITCHUNK_PROG_GM_VARIATION)[128] = gmVariation;
const int8_t (&VINITINDICES_PROG_GM_VARIATION)[9 * 128] = gmVariationIndices;
const CHUNK_PROG (&VINITCHUNK_PROG_GMD)[9] = gmDrums;
const uint8_t (&VINITINDICES_PROG_GMD)[128] = gmDrumIndices;
const CHUNK_DRUMKIT (&VINITCHUNK_DRUMKIT_Q52230)[NUM_PRESET_DRUMKITS] = presetKits;
const CHUNK_ARPPATTERN (&VINITCHUNK_ARPPATTERN_ROM)[NUM_PRESET_ARPPATTERNS] = presetPatterns;

}  // namespace Q52230
