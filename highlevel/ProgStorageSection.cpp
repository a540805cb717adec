/*
 * Maps a bank and number to a stored program record and points two views at it: the program's own
 * table and the oscillator part, which starts at an offset inside the same record. Select finds
 * the record first, then rebinds both views, then notifies listeners, so they read the new
 * program.
 */
#include "highlevel/ProgStorageSection.h"

#include "model/InitChunks.h"
#include "model/Tables.h"

namespace Q52230 {

bool CProgStorageOSCSectionImpl::OSCInit(IHostProxy* h, eMode m, CHUNK_PROG* prog) {
  record = prog;
  return Init(h, TABLEDESC_PROGEDITPCM, m, 0, prog ? prog->b + OFS_PROG_OSC : nullptr, SIZE_PROG_OSC,
              INITCHUNK_PROG.b + OFS_PROG_OSC);
}

bool CProgStorageSectionImpl::Init(IHostProxy* h, CHUNK_REMOTESYNTH* img, CHUNK_REMOTESYNTH_ROM* rom) {
  image = img;
  presetImage = rom;
  bank = number = 0;
  ReInitBuf(h, GetCurBuffer(0, image, presetImage));
  return image != nullptr;
}

void CProgStorageSectionImpl::ReInitBuf(IHostProxy* h, CHUNK_PROG* record) {
  osc.OSCInit(h, eModeProgEdit, record);
  Base::Init(h, TABLEDESC_PROGEDIT, eModeProgEdit, 0, record, SIZE_PROG, INITCHUNK_PROG.b);
}

CHUNK_PROG* CProgStorageSectionImpl::GetCurBuffer(unsigned index, CHUNK_REMOTESYNTH* img,
                                                  CHUNK_REMOTESYNTH_ROM* rom) {
  constexpr unsigned kUser = NUM_PROGBANKS * NUM_PER_BANK;
  constexpr unsigned kAll = kUser + NUM_PRESET_PROGBANKS * NUM_PER_BANK;
  if (index < kUser) return img ? &img->prog[index / NUM_PER_BANK][index % NUM_PER_BANK] : nullptr;
  // The modulo needs no subtraction because kUser is a whole number of banks: index 773 is 768 +
  // 5, preset bank 0, program 5.
  if (index < kAll) return rom ? &rom->prog[(index - kUser) / NUM_PER_BANK][index % NUM_PER_BANK] : nullptr;
  return nullptr;
}

std::pair<unsigned, unsigned> CProgStorageSectionImpl::Select(unsigned b, unsigned n) {
  // The number is checked by itself, otherwise bank 0, number 130 would slide into bank 1, program
  // 2.
  const bool exists = b < NUM_PROGBANKS + NUM_PRESET_PROGBANKS && n < NUM_PER_BANK;
  CHUNK_PROG* record = exists ? GetCurBuffer(b * NUM_PER_BANK + n, image, presetImage) : nullptr;
  // Also taken when the image holding that bank is null; bank and number are still untouched here.
  if (!record) return GetSelection();
  bank = b;
  number = n;
  ReInitBuf(host, record);
  OnReinitialized(nullptr);
  return GetSelection();
}

bool CProgStorageSectionImpl::FindSectionByPID(int, ISection** found) {
  if (found) *found = &osc;
  return found != nullptr;
}

void CProgStorageSectionImpl::OnReinitialized(SModeChangeInfo* info) {
  FireOnSectionReinitialized();
  osc.OnReinitialized(info);
}

}  // namespace Q52230
