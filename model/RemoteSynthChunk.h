#pragma once
// The instrument's memory image and the views of its records. Records are plain byte blocks
// (alignment 1) so that a record pointer can point anywhere into the image.
#include <cstddef>
#include <cstdint>

#include "remote/SysExProtocol.h"

namespace Q52230 {

// The records that travel as dumps are as long as the protocol's dump bodies.
constexpr uint32_t SIZE_GLOBAL = SysEx::kGlobalSize;
constexpr uint32_t SIZE_DRUMKIT = SysEx::kDrumKitSize;
constexpr uint32_t SIZE_DRUMKIT_KEY = 196;
constexpr uint32_t SIZE_ARPPATTERN = SysEx::kArpPatternSize;
constexpr uint32_t SIZE_PROG = SysEx::kProgramSize;
constexpr uint32_t SIZE_COMBI = SysEx::kCombinationSize;
constexpr uint32_t SIZE_SEQTIMBRE = SysEx::kSongTimbresSize;
constexpr uint32_t SIZE_SONG = 2632;
constexpr uint32_t SIZE_FXSET = 76;
constexpr uint32_t SIZE_SETUP = 404;
constexpr uint32_t SIZE_SEQCTRL = 5924;
constexpr uint32_t SIZE_CURSTATE = 24;
constexpr uint32_t SIZE_NAME = 24;

constexpr uint32_t NUM_DRUMKITS = SysEx::kKitsInBank0 + SysEx::kKitsInBank1;
constexpr uint32_t NUM_PRESET_DRUMKITS = 9;
constexpr uint32_t NUM_ARPPATTERNS = SysEx::kArpPatternCount;
constexpr uint32_t NUM_PRESET_ARPPATTERNS = 5;
constexpr uint32_t NUM_PROGBANKS = 6;
constexpr uint32_t NUM_PRESET_PROGBANKS = 11;
constexpr uint32_t NUM_COMBIBANKS = 4;
constexpr uint32_t NUM_SONGS = SysEx::kSongCount;
constexpr uint32_t NUM_PER_BANK = SysEx::kSoundsPerBank;

constexpr uint32_t SIZE_PROGBANK = NUM_PER_BANK * SIZE_PROG;    // 241,152
constexpr uint32_t SIZE_COMBIBANK = NUM_PER_BANK * SIZE_COMBI;  // 336,384

// Offsets in CHUNK_REMOTESYNTH.
constexpr uint32_t OFS_GLOBAL = 0;
constexpr uint32_t OFS_DRUMKIT = 17344;
constexpr uint32_t OFS_ARPPATTERN = 1222720;
constexpr uint32_t OFS_PROG = 1658592;
constexpr uint32_t OFS_COMBI = 3105504;
constexpr uint32_t OFS_SONG = 4451040;
constexpr uint32_t OFS_PROGEDIT = 4787936;
constexpr uint32_t OFS_COMBIEDIT = 4789820;
constexpr uint32_t OFS_SEQEDIT = 4792448;
constexpr uint32_t OFS_CURSTATE = 4795076;
constexpr uint32_t OFS_MODE = 4795100;
constexpr uint32_t OFS_RESERVED = 4795101;
constexpr uint32_t SIZE_REMOTESYNTH = 4795102;

// Named bytes of the records.
constexpr uint32_t OFS_GLOBAL_MIDICH = 17334;
constexpr uint32_t OFS_GLOBAL_CTRL = 17336;  // bit 0 local control, bits 1-3 clock source, bit 4 bank map
constexpr uint32_t OFS_GLOBAL_PROTECT = 17340;
constexpr uint32_t OFS_PROG_DRUMTRACK_PROG = 830;
constexpr uint32_t OFS_PROG_DRUMTRACK_BANK = 831;
constexpr uint32_t OFS_PROG_TEMPO = 792;
constexpr uint32_t OFS_PROG_OSC = 836;
constexpr uint32_t SIZE_PROG_OSC = 1048;
constexpr uint32_t OFS_PROG_CATEGORY = 846;
constexpr uint32_t OFS_PROG_TONEADJUST = 864;
constexpr uint32_t OFS_PROG_EQ = 856;
constexpr uint32_t SIZE_PROG_EQ = 6;
constexpr uint32_t OFS_SONG_EMPTY = 2628;
constexpr uint32_t OFS_SONG_TRACK = 2629;
constexpr uint32_t OFS_DRUMKIT_KEYS = 24;
constexpr uint32_t OFS_DRUMKEY_BUS = 189;
constexpr uint32_t OFS_FXSET_TYPE = 64;

// Effect slots of a sound record.
enum eFX : int { eFX_IFX1 = 0, eFX_IFX2, eFX_IFX3, eFX_IFX4, eFX_IFX5, eFX_MFX1, eFX_MFX2, eFX_TFX };

struct CHUNK_FXSET {
  uint8_t b[SIZE_FXSET];
};

// Effect slots shared by programs, combinations and song timbres; no data of its own.
struct CHUNK_PROGANCESTER {
  CHUNK_FXSET* GetFX(eFX slot);
  const CHUNK_FXSET* GetFX(eFX slot) const;
  bool SetFX(eFX slot, const CHUNK_FXSET& fx);
};

struct CHUNK_PROG : CHUNK_PROGANCESTER {
  uint8_t b[SIZE_PROG];
  int GetCategory() const;
  int GetOSCMode() const;
  // The program's EQ block (trim and bypass, unused, mid frequency, low, mid and high gain) that a
  // combination timbre or multi track takes over with the program.
  const uint8_t* GetTrackEQ() const { return b + OFS_PROG_EQ; }
};

struct CHUNK_COMBI : CHUNK_PROGANCESTER {
  uint8_t b[SIZE_COMBI];
};

struct CHUNK_SEQTIMBRE : CHUNK_PROGANCESTER {
  uint8_t b[SIZE_SEQTIMBRE];
};

// A song (multi): its timbre part and a 4-byte trailer {empty flag, current track, 0, 0}.
struct CHUNK_SONG {
  CHUNK_SEQTIMBRE timbre;
  uint8_t trailer[SIZE_SONG - SIZE_SEQTIMBRE];
};

struct CHUNK_DRUMKIT {
  uint8_t b[SIZE_DRUMKIT];
  int GetBusSelect(int key) const;
};

struct CHUNK_ARPPATTERN {
  uint8_t b[SIZE_ARPPATTERN];
};

struct CHUNK_GLOBAL {
  uint8_t b[SIZE_GLOBAL];
};

struct CHUNK_SETUP {
  uint8_t b[SIZE_SETUP];
};

struct CHUNK_SEQCTRL {
  uint8_t b[SIZE_SEQCTRL];
};

struct CHUNK_CURSTATE {
  uint8_t b[SIZE_CURSTATE];
};

struct CHUNK_REMOTESYNTH {
  CHUNK_GLOBAL global;
  CHUNK_DRUMKIT drumkit[NUM_DRUMKITS];
  CHUNK_ARPPATTERN arppattern[NUM_ARPPATTERNS];
  CHUNK_PROG prog[NUM_PROGBANKS][NUM_PER_BANK];
  CHUNK_COMBI combi[NUM_COMBIBANKS][NUM_PER_BANK];
  CHUNK_SONG song[NUM_SONGS];
  CHUNK_PROG progEdit;
  CHUNK_COMBI combiEdit;
  CHUNK_SEQTIMBRE seqEdit;
  CHUNK_CURSTATE curState;
  uint8_t mode;
  uint8_t reserved;
};

// The read-only preset program banks GM, g(1) to g(9) and g(d).
struct CHUNK_REMOTESYNTH_ROM {
  CHUNK_PROG prog[NUM_PRESET_PROGBANKS][NUM_PER_BANK];
};

static_assert(sizeof(CHUNK_PROG) == SIZE_PROG && alignof(CHUNK_PROG) == 1);
static_assert(sizeof(CHUNK_SONG) == SIZE_SONG);
static_assert(sizeof(CHUNK_REMOTESYNTH) == SIZE_REMOTESYNTH);
static_assert(offsetof(CHUNK_REMOTESYNTH, drumkit) == OFS_DRUMKIT);
static_assert(offsetof(CHUNK_REMOTESYNTH, arppattern) == OFS_ARPPATTERN);
static_assert(offsetof(CHUNK_REMOTESYNTH, prog) == OFS_PROG);
static_assert(offsetof(CHUNK_REMOTESYNTH, combi) == OFS_COMBI);
static_assert(offsetof(CHUNK_REMOTESYNTH, song) == OFS_SONG);
static_assert(offsetof(CHUNK_REMOTESYNTH, progEdit) == OFS_PROGEDIT);
static_assert(offsetof(CHUNK_REMOTESYNTH, combiEdit) == OFS_COMBIEDIT);
static_assert(offsetof(CHUNK_REMOTESYNTH, seqEdit) == OFS_SEQEDIT);
static_assert(offsetof(CHUNK_REMOTESYNTH, curState) == OFS_CURSTATE);
static_assert(offsetof(CHUNK_REMOTESYNTH, mode) == OFS_MODE);
static_assert(sizeof(CHUNK_REMOTESYNTH_ROM) == NUM_PRESET_PROGBANKS * SIZE_PROGBANK);

// Envelope and LFO records of an oscillator, and the sub-records of a program that the copy-EG
// and copy-LFO commands convert between. Only the listed bytes are written.
struct CHUNK_LFO {
  uint8_t b[26];
};
struct CHUNK_COMMONLFO {
  uint8_t b[23];
};
struct CHUNK_PITCHEG {
  uint8_t b[26];
};
struct CHUNK_FILTEREG {
  uint8_t b[34];
};
struct CHUNK_AMPEG {
  uint8_t b[33];
};

// Pitch EG at 0 to 25, common LFO at 28 to 50.
struct CHUNK_PCMOSCCOMMON {
  uint8_t b[51];
  void SetCommonLFO(const CHUNK_LFO& lfo);
  void SetPitchEG(const CHUNK_FILTEREG& eg);
  void SetPitchEG(const CHUNK_AMPEG& eg);
};

// LFO1 at 96, LFO2 at 124, filter EG at 268, amp EG at 340.
struct CHUNK_SINGLEPCMOSC {
  uint8_t b[373];
  void SetLFO1(const CHUNK_COMMONLFO& lfo);
  void SetLFO2(const CHUNK_COMMONLFO& lfo);
  void SetFilterEG(const CHUNK_AMPEG& eg);
  void SetFilterEG(const CHUNK_PITCHEG& eg);
  void SetAmpEG(const CHUNK_PITCHEG& eg);
  void SetAmpEG(const CHUNK_FILTEREG& eg);
};

// Writes the initial image: initial records, numbered names, empty songs, mode Program Play.
void InitAllChunk(CHUNK_REMOTESYNTH* image);

// Builds the preset program image from the GM tables (variation gaps are starred GM copies).
void InitPresetChunk(CHUNK_REMOTESYNTH_ROM* rom);

}  // namespace Q52230
