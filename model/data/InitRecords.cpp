/*
 * Builds starting records and presets in memory by writing table defaults over zeroed bytes, then
 * adding effect blocks, names and a few chosen values. The preset programs and drum kits don't
 * repeat that work: they copy a finished initial record and change selected fields. Each function
 * that returns a pointer keeps its data in a static local, filled on the first call, so the
 * pointer stays valid and all callers share the same bytes. Builders call one another to get what
 * they need, so callers need no setup order, but a new dependency must not form a circle, since a
 * static can't be used while it is still being initialised.
 */
#include "model/data/InitRecords.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/data/Formats.h"
#include "model/data/RawField.h"
#include "model/data/SoundCommon.h"

namespace Q52230::data {
namespace {

// Indexed by program number from 0. The order matters beyond the names, because GmCategory derives
// the category from the position in groups of eight.
const char* const kGmNames[128] = {
    "Acoustic Grand Piano", "Bright Piano", "Electric Grand Piano", "Honky-tonk Piano", "E.Piano 1", "E.Piano 2",
    "Harpsichord", "Clavinet", "Celesta", "Glockenspiel", "Music Box", "Vibraphone", "Marimba", "Xylophone",
    "Tubular Bells", "Dulcimer", "Drawbar Organ", "Percussive Organ", "Rock Organ", "Church Organ", "Reed Organ",
    "Accordion", "Harmonica", "Tango Accordion", "Nylon Guitar", "Steel Guitar", "Jazz Guitar", "Clean Guitar",
    "Muted Guitar", "Overdriven Guitar", "Distortion Guitar", "Guitar Harmonics", "Acoustic Bass",
    "Finger Bass", "Pick Bass", "Fretless Bass", "Slap Bass 1", "Slap Bass 2", "Synth Bass 1", "Synth Bass 2",
    "Violin", "Viola", "Cello", "Contrabass", "Tremolo Strings", "Pizzicato Strings", "Orchestral Harp",
    "Timpani", "String Ensemble 1", "String Ensemble 2", "Synth Strings 1", "Synth Strings 2", "Choir Aahs",
    "Voice Oohs", "Synth Voice", "Orchestra Hit", "Trumpet", "Trombone", "Tuba", "Muted Trumpet", "French Horn",
    "Brass Section", "Synth Brass 1", "Synth Brass 2", "Soprano Sax", "Alto Sax", "Tenor Sax", "Baritone Sax",
    "Oboe", "English Horn", "Bassoon", "Clarinet", "Piccolo", "Flute", "Recorder", "Pan Flute", "Blown Bottle",
    "Shakuhachi", "Whistle", "Ocarina", "Square Lead", "Saw Lead", "Calliope Lead", "Chiff Lead", "Charang Lead",
    "Voice Lead", "Fifths Lead", "Bass & Lead", "New Age Pad", "Warm Pad", "Polysynth Pad", "Choir Pad",
    "Bowed Pad", "Metallic Pad", "Halo Pad", "Sweep Pad", "Rain", "Soundtrack", "Crystal", "Atmosphere",
    "Brightness", "Goblins", "Echoes", "Sci-Fi", "Sitar", "Banjo", "Shamisen", "Koto", "Kalimba", "Bagpipe",
    "Fiddle", "Shanai", "Tinkle Bell", "Agogo", "Steel Drums", "Woodblock", "Taiko Drum", "Melodic Tom",
    "Synth Drum", "Reverse Cymbal", "Guitar Fret Noise", "Breath Noise", "Seashore", "Bird Tweet",
    "Telephone Ring", "Helicopter", "Applause", "Gunshot"};

// Kept in the same order as kFirst in GmDrumIndices, so index k means the same set for the drum
// programs and the preset kits.
const char* const kKitNames[NUM_PRESET_DRUMKITS] = {"STANDARD", "ROOM", "POWER", "ELECTRONIC", "ANALOG", "JAZZ",
                                                "BRUSH", "ORCHESTRA", "SFX"};

void PutName(uint8_t* record, const std::string& name) { TableData::PutName(record, name.c_str()); }

// Walks the table from the start and returns the first match. An unknown id gives a reference to
// an empty static row, not an error, so a mistyped id goes unreported here. The drum kit code uses
// positions and avoids a search through thousands of rows for every key.
const Row& RowById(TableId table, int32_t pid) {
  for (const Row& row : Table(table))
    if (row.pid == pid) return row;
  static const Row none;
  return none;
}

// Category of a GM program by its family of eight.
int GmCategory(int n) {
  // n must be 0 to 127 to stay inside the table. Jazz Guitar, n = 26, falls in family 26 / 8 = 3
  // and gets category 7.
  static const int kFamily[16] = {0, 2, 1, 7, 8, 3, 3, 3, 5, 6, 6, 11, 9, 13, 14, 13};
  return kFamily[n / 8];
}

// The rows of ProgEditPcm count their offsets from byte 836, so that table is applied to a shifted
// pointer. Each of the eight effect slots gets the first 64-byte block, that of type 0. The name
// is written separately since ApplyDefaults leaves texts alone.
std::vector<uint8_t> MakeProgram(const std::string& name) {
  std::vector<uint8_t> p(SIZE_PROG, 0);
  ApplyDefaults(p.data(), Table(TableId::ProgPlay), TableId::ProgPlay);
  ApplyDefaults(p.data() + 836, Table(TableId::ProgEditPcm), TableId::ProgEditPcm);
  for (int slot = 0; slot < 8; ++slot) std::memcpy(p.data() + EffectSlotOffset(slot), EffectInitBlocks(), 64);
  PutName(p.data(), name);
  return p;
}

// Shapes a copy of the initial program into GM program n.
void ShapeGmProgram(uint8_t* p, int n, const std::string& name) {
  PutName(p, name);
  PutValue(p, RowById(TableId::ProgPlay, 0x0000), GmCategory(n));
  PutValue(p, RowById(TableId::ProgPlay, 0x0018), n % 54);
  uint8_t* osc = p + 836;
  // The multipliers spread neighbouring programs over the range and the remainders bound them:
  // below 541 here, 40 to 99 for 0x0806 and below 40 for 0x0D01. Program 127 gets 508, 40 + 49 =
  // 89 and 21.
  PutValue(osc, RowById(TableId::ProgEditPcm, 0x0302), (n * 4) % 541);
  PutValue(osc, RowById(TableId::ProgEditPcm, 0x0806), 40 + (n * 7) % 60);
  PutValue(osc, RowById(TableId::ProgEditPcm, 0x0D01), (n * 3) % 40);
}

// Bytes that no row covers stay zero because the buffer is cleared before fill runs. fill is a
// plain function pointer, so the lambdas passed in can't capture anything.
std::vector<uint8_t> Build(size_t size, void (*fill)(uint8_t*)) {
  std::vector<uint8_t> data(size, 0);
  fill(data.data());
  return data;
}

}  // namespace

// Recognises such rows in two ways: by the flags 0x10 and 0x20 in any table, and by id in the two
// tables whose rows may lack those flags. VariedRows in InitialImage.cpp uses the same test, so a
// row missed here would be overwritten there as well.
bool IsSectionHeld(TableId table, const Row& row) {
  if (row.flags & 0x30) return true;
  // These ids are negative as int32_t, so both bounds are compared unsigned.
  if (table == TableId::ProgPlay) return uint32_t(row.pid) >= 0xFFFF0003u && uint32_t(row.pid) <= 0xFFFF0007u;
  if (table == TableId::ArpPattern) return row.pid == 0x16;
  return false;
}

// Doesn't clear the record first: bytes without a row keep what they had, and where rows overlap
// the later one wins. Offsets count from the pointer given, so callers pass the start of the
// oscillator, timbre or effect part and not the start of the whole record.
void ApplyDefaults(uint8_t* record, const std::vector<Row>& rows, TableId table) {
  for (const Row& row : rows)
    if (HasValue(row) && !IsTextKind(row) && !IsSectionHeld(table, row)) PutValue(record, row, row.defaultValue);
}

// The blocks lie one after another, so type t starts at t * kEffectBlockSize and the returned
// pointer itself is the block of type 0. TableId::Count stands for no particular table, which
// leaves only the flag test in IsSectionHeld.
const uint8_t* EffectInitBlocks() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(size_t(kNumEffectTypes) * kEffectBlockSize, 0);
    for (int type = 0; type < kNumEffectTypes; ++type)
      ApplyDefaults(d.data() + type * kEffectBlockSize, EffectTable(type), TableId::Count);
    return d;
  }();
  return data.data();
}

const uint8_t* InitProgRecord() {
  static const std::vector<uint8_t> data = MakeProgram("InitProgram A000");
  return data.data();
}

namespace {
// A combination or song timbre part: the defaults of the sound and of each timbre, the block
// of type 0 in every effect slot, timbre i playing program i; `shape` sets timbre i apart.
std::vector<uint8_t> MakeSound(TableId sound, TableId timbres, const char* name,
                               void (*shape)(uint8_t* timbre, TableId timbres, int i)) {
  // Songs use this size too, since their timbre part is laid out like a combination.
  std::vector<uint8_t> s(SIZE_COMBI, 0);
  ApplyDefaults(s.data(), Table(sound), sound);
  for (int slot = 0; slot < 8; ++slot) std::memcpy(s.data() + EffectSlotOffset(slot), EffectInitBlocks(), 64);
  for (int i = 0; i < 16; ++i) {
    // Timbre i starts 112 * i bytes after 836, so the last one, i = 15, starts at 2516.
    uint8_t* timbre = s.data() + 836 + kTimbreSize * size_t(i);
    ApplyDefaults(timbre, Table(timbres), timbres);
    PutValue(timbre, RowById(timbres, 0x00), i);
    // Runs after the defaults and the program number, so shape has the final say on the timbre.
    shape(timbre, timbres, i);
  }
  PutName(s.data(), name);
  return s;
}
}  // namespace

const uint8_t* InitCombiRecord() {
  // Only timbre 1 plays.
  static const std::vector<uint8_t> data =
      MakeSound(TableId::CombiPlay, TableId::CombiPlayTrk, "InitCombi A000", [](uint8_t* timbre, TableId t, int i) {
        // Timbre 1 keeps the default of row 0x03; the other fifteen have it cleared.
        if (i > 0) PutValue(timbre, RowById(t, 0x03), 0);
      });
  return data.data();
}

const uint8_t* InitSeqTimbreRecord() {
  // Track i listens on channel i.
  static const std::vector<uint8_t> data =
      MakeSound(TableId::Multi, TableId::MultiTrk, "", [](uint8_t* track, TableId t, int i) {
        PutValue(track, RowById(t, 0x04), i);
      });
  return data.data();
}

const uint8_t* InitSeqTrackExtRecord() {
  static const std::array<uint8_t, 16> data{};
  return data.data();
}

const uint8_t* InitSeqCtrlRecord() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(SIZE_SEQCTRL, 0);
    // 0x2EE0 is 12000, the tempo in hundredths.
    d[4] = 0xE0;  // tempo 120.00, low byte first as in the song record
    d[5] = 0x2E;
    return d;
  }();
  return data.data();
}

const uint8_t* InitGlobalRecord() {
  static const std::vector<uint8_t> data = Build(SIZE_GLOBAL, [](uint8_t* g) {
    ApplyDefaults(g, Table(TableId::Global), TableId::Global);
    // One category to a line; the loop below cuts out the lines by their newlines.
    const std::string all = CategoryList();
    size_t pos = 0;
    // pos moves to the character after the next newline. On a last line without one, find gives
    // npos: substr then takes the rest of the text, and npos + 1 wraps to 0. A list with fewer
    // than 18 lines would therefore start again from its first name.
    for (int c = 0; c < 18; ++c, pos = all.find('\n', pos) + 1) {
      const std::string name = all.substr(pos, all.find('\n', pos) - pos);
      // The two bases are the name blocks of programs and combinations, which start out with equal
      // names.
      for (uint32_t base : {9558u, 13446u}) PutName(g + base + 24 * uint32_t(c), name);
      // Sub-categories are numbered through all categories, eight to each. Category 2 with s = 3
      // is entry 19, at 9990 + 456 = 10446, and its name ends in 4.
      for (int s = 0; s < 8; ++s)
        for (uint32_t base : {9990u, 13878u}) PutName(g + base + 24 * uint32_t(8 * c + s), name + " " + std::to_string(s + 1));
    }
  });
  return data.data();
}

const uint8_t* InitDrumKitRecord() {
  static const std::vector<uint8_t> data = Build(SIZE_DRUMKIT, [](uint8_t* k) {
    const std::vector<Row>& rows = Table(TableId::DrumKit);
    ApplyDefaults(k, rows, TableId::DrumKit);
    // Skips the name row, then 169 rows for each earlier key; 14 is the sample number of the first
    // layer. Key 36 uses row 6099 and gets sample 324.
    for (int key = 0; key < 128; ++key) PutValue(k, rows[size_t(1 + 169 * key + 14)], (key * 9) % 1172);
    PutName(k, "Drumkit00");
  });
  return data.data();
}

const uint8_t* InitArpPatternRecord() {
  static const std::vector<uint8_t> data = Build(SIZE_ARPPATTERN, [](uint8_t* a) {
    const std::vector<Row>& rows = Table(TableId::ArpPattern);
    ApplyDefaults(a, rows, TableId::ArpPattern);
    for (const Row& row : rows) {
      // The high part of the id is the step and the low byte the parameter. Only the first eight
      // steps get a tone, the one numbered s % 4, so the pattern runs through tones 0 1 2 3 twice.
      // Step 5, for example, switches on id 0x50B. The sign test keeps out the name row, whose id
      // is negative.
      int s = row.pid >> 8, p = row.pid & 0xFF;
      if (row.pid >= 0 && p >= 0x0A && p <= 0x15 && s < 8 && p - 0x0A == s % 4) PutValue(a, row, 1);
    }
    PutName(a, "ArpeggioPat000");
  });
  return data.data();
}

const uint8_t* InitSetupRecord() {
  static const std::vector<uint8_t> data = Build(SIZE_SETUP, [](uint8_t* s) {
    ApplyDefaults(s, Table(TableId::Setup), TableId::Setup);
    // Texts are padded with spaces, not zeros. The message is copied without its terminator, so
    // spaces follow it up to the end of the 256 bytes.
    std::memset(s + 18, ' ', 256);
    const std::string file = "(no file. Do \"Select Auto Load File\" menu)";
    std::memcpy(s + 18, file.data(), file.size());
    std::memset(s + 274, ' ', 64);   // both port names
    std::memset(s + 338, ' ', 64);   // reserved, then two zero bytes
  });
  return data.data();
}

const uint8_t* InitRtcImage() {
  // The page, then eight controls at 64. The remaining 8 of the 17 bytes are zero because the
  // initialiser doesn't list them.
  static const std::array<uint8_t, kRtcSize> data = {1, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40, 0x40};
  return data.data();
}

// Program n starts at n * SIZE_PROG. The copy has to come first, as it would wipe out the shaping.
const uint8_t* GmPrograms() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(128 * SIZE_PROG);
    for (int n = 0; n < 128; ++n) {
      std::memcpy(d.data() + n * SIZE_PROG, InitProgRecord(), SIZE_PROG);
      ShapeGmProgram(d.data() + n * SIZE_PROG, n, kGmNames[n]);
    }
    return d;
  }();
  return data.data();
}

namespace {
// The 128 variation programs and where they sit: bank g(v) holds kCount[v-1] of them, spread
// evenly over its numbers.
constexpr int kVariationCount[9] = {40, 24, 16, 12, 10, 8, 8, 6, 4};
}  // namespace

const int8_t* GmVariationIndices() {
  static const std::array<int8_t, 9 * 128> data = [] {
    std::array<int8_t, 9 * 128> d;
    // -1 marks a bank and program number that has no variation; GmVariationPrograms skips these.
    d.fill(-1);
    // Counts through all banks, so bank 2 starts at 40. The counts must add up to 128: a larger
    // sum would pass both the int8_t range and the end of the program array. Within bank 2 the 24
    // entries fall on j * 128 / 24, that is 0, 5, 10, 16 and so on.
    int next = 0;
    for (int v = 0; v < 9; ++v)
      for (int j = 0; j < kVariationCount[v]; ++j) d[size_t(v * 128 + j * 128 / kVariationCount[v])] = int8_t(next++);
    return d;
  }();
  return data.data();
}

const uint8_t* GmVariationPrograms() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(128 * SIZE_PROG);
    const int8_t* index = GmVariationIndices();
    for (int pos = 0; pos < 9 * 128; ++pos) {
      if (index[pos] < 0) continue;
      // Position 133 is bank 2, number 5. It holds index 41, so program 41 becomes "E.Piano 2 V2".
      int v = pos / 128 + 1, n = pos % 128;
      uint8_t* p = d.data() + index[pos] * SIZE_PROG;
      std::memcpy(p, InitProgRecord(), SIZE_PROG);
      // Cutting the name to 20 characters keeps the result, with its suffix, within 23.
      std::string name = std::string(kGmNames[n]).substr(0, 20) + " V" + std::to_string(v);
      ShapeGmProgram(p, n, name);
      // Replaces the value ShapeGmProgram has just written, so it must come after it. Here the
      // remainder matters: n = 106 in bank 8 gives 424 + 136 = 560, which wraps to 19.
      PutValue(p + 836, RowById(TableId::ProgEditPcm, 0x0302), (n * 4 + v * 17) % 541);
    }
    return d;
  }();
  return data.data();
}

const uint8_t* GmDrumIndices() {
  static const std::array<uint8_t, 128> data = [] {
    // The GM drum sets: Standard, Room, Power, Electronic, Analog, Jazz, Brush, Orchestra, SFX.
    static const int kFirst[kNumGmDrumPrograms] = {0, 8, 16, 24, 25, 32, 40, 48, 56};
    std::array<uint8_t, 128> d{};
    // kFirst ascends, so the last set that starts at or below n wins. Number 30 gets set 4, and
    // everything from 56 up gets set 8.
    for (int n = 0; n < 128; ++n)
      for (int k = 0; k < int(kNumGmDrumPrograms); ++k)
        if (n >= kFirst[k]) d[size_t(n)] = uint8_t(k);
    return d;
  }();
  return data.data();
}

const uint8_t* GmDrumPrograms() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(kNumGmDrumPrograms * SIZE_PROG);
    for (size_t k = 0; k < kNumGmDrumPrograms; ++k) {
      uint8_t* p = d.data() + k * SIZE_PROG;
      std::memcpy(p, InitProgRecord(), SIZE_PROG);
      PutName(p, std::string(kKitNames[k]) + " Kit");
      PutValue(p, RowById(TableId::ProgPlay, 0x0000), 15);
      PutValue(p + 836, RowById(TableId::ProgEditPcm, 0x0000), 2);
      // Zone 1 of oscillator 1 names the preset kit 48 + k, stored from 144 on.
      PutRawField(p + 836, RowById(TableId::ProgEditPcm, 0x0302), int32_t(144 + k));
    }
    return d;
  }();
  return data.data();
}

const uint8_t* PresetDrumKits() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(NUM_PRESET_DRUMKITS * SIZE_DRUMKIT);
    const std::vector<Row>& rows = Table(TableId::DrumKit);
    for (size_t k = 0; k < NUM_PRESET_DRUMKITS; ++k) {
      uint8_t* kit = d.data() + k * SIZE_DRUMKIT;
      std::memcpy(kit, InitDrumKitRecord(), SIZE_DRUMKIT);
      PutName(kit, kKitNames[k]);
      // Each kit shifts the samples by 100 more, wrapping at 1172: key 36 of kit 2 gets 524. With
      // k = 0 the values equal those of the initial kit, so STANDARD differs from it only in name.
      for (int key = 0; key < 128; ++key) PutValue(kit, rows[size_t(1 + 169 * key + 14)], (key * 9 + 100 * int(k)) % 1172);
      // Every kit but STANDARD sends its kick and snare keys to insert effects.
      if (k > 0)
        for (int key = 36; key < 40; ++key) PutValue(kit, rows[size_t(1 + 169 * key + 10)], 1 + int((k + size_t(key)) % 5));
    }
    return d;
  }();
  return data.data();
}

// Starts from zeroed records and not from InitArpPatternRecord, so no row defaults are present
// here, only the names.
const uint8_t* PresetArpPatterns() {
  static const std::vector<uint8_t> data = [] {
    std::vector<uint8_t> d(NUM_PRESET_ARPPATTERNS * SIZE_ARPPATTERN, 0);
    const char* const names[NUM_PRESET_ARPPATTERNS] = {"UP", "DOWN", "ALT1", "ALT2", "RANDOM"};
    for (size_t i = 0; i < NUM_PRESET_ARPPATTERNS; ++i) PutName(d.data() + i * SIZE_ARPPATTERN, names[i]);
    return d;
  }();
  return data.data();
}

}  // namespace Q52230::data
