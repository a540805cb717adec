/*
 * Reads and replaces fields inside the raw sound and drum kit records, and fills the writable
 * image and the preset program image from constant templates. Both builders copy a whole template
 * first and patch names or flags afterwards, because the copy overwrites the entire record. Effect
 * access goes through one offset table shared by programs, combinations and song timbres, with
 * GetFX doing the range check that SetFX relies on.
 */
#include "model/RemoteSynthChunk.h"

#include <cstdio>
#include <cstring>

#include "model/InitChunks.h"
#include "model/TableData.h"

namespace Q52230 {

namespace {

constexpr uint32_t kFXOffsets[8] = {24, 100, 176, 252, 328, 404, 472, 544};
// Master slots are shorter than a record: their parameter bytes and the type byte.
constexpr uint32_t kMasterFXBytes = OFS_FXSET_TYPE + 1;

// Fills from the right with leading zeros and writes no terminator: 7 in three digits gives 007.
// Higher digits that do not fit are lost.
void PutDigits(uint8_t* at, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = static_cast<uint8_t>('0' + value % 10);
    value /= 10;
  }
}

void PutSoundName(void* record, const char* prefix, unsigned bank, unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "%s %c%03u", prefix, 'A' + bank, number);
  TableData::PutName(record, name);
}

}  // namespace

CHUNK_FXSET* CHUNK_PROGANCESTER::GetFX(eFX slot) {
  if (slot < eFX_IFX1 || slot > eFX_TFX) return nullptr;
  // The ancestor has no data, so this is also the start of the derived record and the offsets
  // count from there.
  return reinterpret_cast<CHUNK_FXSET*>(reinterpret_cast<uint8_t*>(this) + kFXOffsets[slot]);
}

const CHUNK_FXSET* CHUNK_PROGANCESTER::GetFX(eFX slot) const {
  return const_cast<CHUNK_PROGANCESTER*>(this)->GetFX(slot);
}

bool CHUNK_PROGANCESTER::SetFX(eFX slot, const CHUNK_FXSET& fx) {
  CHUNK_FXSET* dst = GetFX(slot);
  if (!dst) return false;
  // Master slots lie closer together than a full record: 404 and 472 are 68 bytes apart, so
  // copying all 76 would overwrite the start of the next slot.
  std::memcpy(dst->b, fx.b, slot <= eFX_IFX5 ? SIZE_FXSET : kMasterFXBytes);
  return true;
}

int CHUNK_PROG::GetCategory() const { return b[OFS_PROG_CATEGORY] & 0x1F; }

int CHUNK_PROG::GetOSCMode() const {
  int mode = b[OFS_PROG_OSC] & 0x07;
  return mode > 3 ? 3 : mode;
}

int CHUNK_DRUMKIT::GetBusSelect(int key) const {
  if (key < 0 || key > 127) return 0;
  // For key 60 this reads byte 24 + 196 * 60 + 189 = 11973.
  return b[OFS_DRUMKIT_KEYS + SIZE_DRUMKIT_KEY * key + OFS_DRUMKEY_BUS] & 0x0F;
}

void InitAllChunk(CHUNK_REMOTESYNTH* image) {
  image->global = INITCHUNK_GLOBAL;
  for (unsigned k = 0; k < NUM_DRUMKITS; ++k) {
    image->drumkit[k] = INITCHUNK_DRUMKIT;
    PutDigits(image->drumkit[k].b + 7, k, 3);
  }
  for (unsigned p = 0; p < NUM_ARPPATTERNS; ++p) {
    image->arppattern[p] = INITCHUNK_ARPPATTERN;
    PutDigits(image->arppattern[p].b + 11, p, 4);
  }
  for (unsigned bank = 0; bank < NUM_PROGBANKS; ++bank)
    for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
      image->prog[bank][n] = INITCHUNK_PROG;
      PutSoundName(&image->prog[bank][n], "InitProgram", bank, n);
    }
  for (unsigned bank = 0; bank < NUM_COMBIBANKS; ++bank)
    for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
      image->combi[bank][n] = INITCHUNK_COMBI;
      PutSoundName(&image->combi[bank][n], "InitCombi", bank, n);
    }
  for (auto& song : image->song) {
    song.timbre = INITCHUNK_SEQTIMBRE;
    std::memset(song.trailer, 0, sizeof song.trailer);
    song.trailer[0] = 1;
  }
  // Song 0 alone is marked as not empty, undoing the flag the loop set.
  image->song[0].trailer[0] = 0;
  TableData::PutName(&image->song[0].timbre, "NEW SONG");
  image->progEdit = INITCHUNK_PROG;
  image->combiEdit = INITCHUNK_COMBI;
  // Has to follow the naming of song 0 so that the edit copy carries the same name.
  image->seqEdit = image->song[0].timbre;
  image->curState = CHUNK_CURSTATE{};
  image->mode = 2;  // Program Play
  image->reserved = 0;
}

void InitPresetChunk(CHUNK_REMOTESYNTH_ROM* rom) {
  for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
    rom->prog[0][n] = VINITCHUNK_PROG_GM_CAPITAL[n];
    rom->prog[NUM_PRESET_PROGBANKS - 1][n] = VINITCHUNK_PROG_GMD[VINITINDICES_PROG_GMD[n] % 9];
  }
  for (unsigned v = 1; v <= 9; ++v)
    for (unsigned n = 0; n < NUM_PER_BANK; ++n) {
      // The index table has no rows for the capital bank, hence v - 1: bank 2, program 5 reads
      // entry 133. A negative entry marks a gap.
      int index = VINITINDICES_PROG_GM_VARIATION[(v - 1) * NUM_PER_BANK + n];
      CHUNK_PROG& dst = rom->prog[v][n];
      if (index >= 0) {
        dst = VINITCHUNK_PROG_GM_VARIATION[index & 127];
        continue;
      }
      dst = VINITCHUNK_PROG_GM_CAPITAL[n];
      // Shifts the name right by one to make room for the star, dropping its last byte; the ranges
      // overlap, so memcpy would not do.
      std::memmove(dst.b + 1, dst.b, SIZE_NAME - 1);
      dst.b[0] = '*';
    }
}

}  // namespace Q52230
