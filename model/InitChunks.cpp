// Initial records. The storage is zero-initialised; the filler below copies each record's
// contents, generated in model/data from the tables' defaults, during static initialisation.
#include "model/InitChunks.h"

#include <cstring>

#include "model/data/InitRecords.h"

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
uint8_t seqTrackExt[16];
uint8_t fxBlocks[194 * 64];

// Each single record is copied whole, with the length taken from the destination, so its source
// must supply at least that many bytes.
bool Fill() {
  using namespace data;
  std::memcpy(initGlobal.b, InitGlobalRecord(), sizeof initGlobal);
  std::memcpy(initDrumKit.b, InitDrumKitRecord(), sizeof initDrumKit);
  std::memcpy(initArpPattern.b, InitArpPatternRecord(), sizeof initArpPattern);
  std::memcpy(initProg.b, InitProgRecord(), sizeof initProg);
  std::memcpy(initCombi.b, InitCombiRecord(), sizeof initCombi);
  std::memcpy(initSeqTimbre.b, InitSeqTimbreRecord(), sizeof initSeqTimbre);
  std::memcpy(initSeqCtrl.b, InitSeqCtrlRecord(), sizeof initSeqCtrl);
  std::memcpy(initSetup.b, InitSetupRecord(), sizeof initSetup);
  std::memcpy(seqTrackExt, InitSeqTrackExtRecord(), sizeof seqTrackExt);
  std::memcpy(fxBlocks, EffectInitBlocks(), sizeof fxBlocks);
  // The source programs lie end to end, SIZE_PROG bytes apart, so program 2 starts at 2 *
  // SIZE_PROG. Copying entry by entry doesn't depend on how the array elements are spaced.
  for (int n = 0; n < 128; ++n) {
    std::memcpy(gmCapital[n].b, GmPrograms() + n * SIZE_PROG, SIZE_PROG);
    std::memcpy(gmVariation[n].b, GmVariationPrograms() + n * SIZE_PROG, SIZE_PROG);
  }
  std::memcpy(gmVariationIndices, GmVariationIndices(), sizeof gmVariationIndices);
  for (int k = 0; k < 9; ++k) std::memcpy(gmDrums[k].b, GmDrumPrograms() + k * SIZE_PROG, SIZE_PROG);
  std::memcpy(gmDrumIndices, GmDrumIndices(), sizeof gmDrumIndices);
  // The destination's own count sets the loop, so the source must hold that many kits in the same
  // order; the patterns below follow the same rule.
  for (unsigned k = 0; k < NUM_PRESET_DRUMKITS; ++k)
    std::memcpy(presetKits[k].b, PresetDrumKits() + k * SIZE_DRUMKIT, SIZE_DRUMKIT);
  for (unsigned p = 0; p < NUM_PRESET_ARPPATTERNS; ++p)
    std::memcpy(presetPatterns[p].b, PresetArpPatterns() + p * SIZE_ARPPATTERN, SIZE_ARPPATTERN);
  return true;
}

// Exists for its initialiser, which runs Fill; the constant true only gives it a value. The order
// between source files isn't fixed, so a static initialiser elsewhere may still find zeros in the
// records.
[[maybe_unused]] const bool filled = Fill();

}  // namespace

// These references bind to the storage, not to its contents at that moment, so they need no
// refresh after Fill. Users get const access, and writing stays within this file.
const CHUNK_GLOBAL& INITCHUNK_GLOBAL = initGlobal;
const CHUNK_DRUMKIT& INITCHUNK_DRUMKIT = initDrumKit;
const CHUNK_ARPPATTERN& INITCHUNK_ARPPATTERN = initArpPattern;
const CHUNK_PROG& INITCHUNK_PROG = initProg;
const CHUNK_COMBI& INITCHUNK_COMBI = initCombi;
const CHUNK_SEQTIMBRE& INITCHUNK_SEQTIMBRE = initSeqTimbre;
const CHUNK_SEQCTRL& INITCHUNK_SEQCTRL = initSeqCtrl;
const CHUNK_SETUP& INITCHUNK_SETUP = initSetup;
// A reference to an array keeps the element count in its type, so sizeof and range loops work on
// it as on the array itself.
const uint8_t (&INITCHUNK_SEQTRACKEXT)[16] = seqTrackExt;
const uint8_t (&VINITCHUNK_FX)[194 * 64] = fxBlocks;
const CHUNK_PROG (&VINITCHUNK_PROG_GM_CAPITAL)[128] = gmCapital;
const CHUNK_PROG (&VINITCHUNK_PROG_GM_VARIATION)[128] = gmVariation;
const int8_t (&VINITINDICES_PROG_GM_VARIATION)[9 * 128] = gmVariationIndices;
const CHUNK_PROG (&VINITCHUNK_PROG_GMD)[9] = gmDrums;
const uint8_t (&VINITINDICES_PROG_GMD)[128] = gmDrumIndices;
const CHUNK_DRUMKIT (&VINITCHUNK_DRUMKIT_Q52230)[NUM_PRESET_DRUMKITS] = presetKits;
const CHUNK_ARPPATTERN (&VINITCHUNK_ARPPATTERN_ROM)[NUM_PRESET_ARPPATTERNS] = presetPatterns;

}  // namespace Q52230
