// The .PCG writer: every user record of the image, chunk sizes from the record counts.
#include "model/RemoteSynthChunk.h"
#include "persist/BigEndian.h"
#include "persist/Pcg.h"

namespace Q52230 {

namespace {

constexpr uint16_t kVersion = 0x30;
constexpr uint8_t kNestsBanks = 4;
// Twelve bytes each.
constexpr int kHeaders = 24;  // bank chunk header and sub-header
constexpr int kKitsInFirstBank = 32;
constexpr int kPatternsInFirstBank = 900;
constexpr uint32_t kSecondBankId = 0x20000;

// The full length of a bank in the file: 128 records of 10 bytes take 24 + 1280 = 1304.
int BankChunk(int count, int recordSize) { return kHeaders + count * recordSize; }

}  // namespace

void CImportPcg::getPcgFileVersion(unsigned char product, unsigned char* major, unsigned char* minor) {
  // The two listed products get version 2.0, others 0.0; either output pointer may be null.
  const bool known = product == kProductZemra || product == kProductR17;
  if (major) *major = known ? 2 : 0;
  if (minor) *minor = 0;
}

void CExportPcg::writePcgHeader() {
  // The braces zero the rest of the 16 bytes, and the call fills bytes 6 and 7 with the major and
  // minor version.
  uint8_t h[16] = {'V', 'A', 'E', 'L', uint8_t(productId), 0};
  CImportPcg::getPcgFileVersion(uint8_t(productId), &h[6], &h[7]);
  WriteBytes(out, h, sizeof h);
}

void CExportPcg::writeChunkHeader(int tag, int size, unsigned short version, unsigned char nesting) {
  // Zeroed first because byte 11 is never assigned.
  uint8_t h[12] = {};
  PutBE32(h, uint32_t(tag));
  PutBE32(h + 4, uint32_t(size));
  PutBE16(h + 8, version);
  h[10] = nesting;
  WriteBytes(out, h, sizeof h);
}

void CExportPcg::writePcgChunkHeader(int size, unsigned short version, unsigned char nesting) {
  writeChunkHeader(int(Tag("PCG1")), size, version, nesting);
}

void CExportPcg::writeBankChunkHeader(int tag, int size, unsigned short version) {
  writeChunkHeader(tag, size, version, 0);
}

void CExportPcg::writeBankSubChunkHeader(int bankId, int count, int recordSize) {
  uint8_t h[12];
  PutBE32(h, uint32_t(count));
  PutBE32(h + 4, uint32_t(recordSize));
  PutBE32(h + 8, uint32_t(bankId));
  WriteBytes(out, h, sizeof h);
}

void CExportPcg::saveBanks(uint32_t tag, uint16_t version, uint32_t bankTag, const uint8_t* records, int recordSize,
                           const std::vector<std::pair<uint32_t, int>>& banks) {
  // Sums whole banks, headers included, but not the 12-byte header of the enclosing chunk itself.
  int size = 0;
  for (const auto& [id, count] : banks) size += BankChunk(count, recordSize);
  writeChunkHeader(int(tag), size, version, kNestsBanks);
  for (const auto& [id, count] : banks) {
    // A size field leaves out its own header but counts the sub-header: the 1304 bytes of the
    // example above are announced as 1292.
    writeBankChunkHeader(int(bankTag), BankChunk(count, recordSize) - 12, kVersion);
    writeBankSubChunkHeader(int(id), count, recordSize);
    // A bank's records lie back to back in the image: one write each.
    WriteBytes(out, records, size_t(count) * size_t(recordSize));
    // Moving on by a whole bank means the list must follow image order and its counts must add up
    // to no more than the array holds.
    records += size_t(count) * size_t(recordSize);
  }
}

void CExportPcg::savePcmProgram() {
  if (!savePrograms) return;
  std::vector<std::pair<uint32_t, int>> banks;
  for (uint32_t b = 0; b < NUM_PROGBANKS; ++b) banks.emplace_back(b, NUM_PER_BANK);
  // The enclosing program chunk carries version 0, while its banks still get kVersion from
  // saveBanks.
  saveBanks(Tag("PRG1"), 0, Tag("PBK1"), image->prog[0][0].b, SIZE_PROG, banks);
}

void CExportPcg::saveCombination() {
  if (!saveCombinations) return;
  std::vector<std::pair<uint32_t, int>> banks;
  for (uint32_t b = 0; b < NUM_COMBIBANKS; ++b) banks.emplace_back(b, NUM_PER_BANK);
  saveBanks(Tag("CMB1"), kVersion, Tag("CBK1"), image->combi[0][0].b, SIZE_COMBI, banks);
}

void CExportPcg::saveDrumKit() {
  if (!saveDrumKits) return;
  // One continuous kit array is split in two: the first 32 go under id 0, the remainder under
  // kSecondBankId.
  saveBanks(Tag("DKT1"), kVersion, Tag("DBK1"), image->drumkit[0].b, SIZE_DRUMKIT,
            {{0, kKitsInFirstBank}, {kSecondBankId, int(NUM_DRUMKITS) - kKitsInFirstBank}});
}

void CExportPcg::saveArpeggio() {
  if (!saveArpeggios) return;
  saveBanks(Tag("ARP1"), kVersion, Tag("ABK1"), image->arppattern[0].b, SIZE_ARPPATTERN,
            {{0, kPatternsInFirstBank}, {kSecondBankId, int(NUM_ARPPATTERNS) - kPatternsInFirstBank}});
}

void CExportPcg::saveGlobal() {
  if (!saveGlobals) return;
  // There is a single record, so no bank chunk or sub-header is written and the size is just the
  // record's.
  writeChunkHeader(int(Tag("GLB1")), SIZE_GLOBAL, kVersion, 0);
  WriteBytes(out, image->global.b, SIZE_GLOBAL);
}

bool CExportPcg::saveAs(FTYPE type) {
  // Checked before the first write, so a refused call leaves the stream untouched.
  const bool any = savePrograms || saveCombinations || saveDrumKits || saveArpeggios || saveGlobals;
  if (image == nullptr || !any || type != FTYPE_PCG_EXPORT) return false;
  // The length is measured from here, so the stream may already hold other data before the file
  // header.
  const std::streampos start = out.tellp();
  writePcgHeader();
  const std::streampos pcg1 = out.tellp();
  // A placeholder with size 0; the real size is known only once the sections are written.
  writePcgChunkHeader(0, 0, kNestsBanks);
  savePcmProgram();
  saveCombination();
  saveDrumKit();
  saveArpeggio();
  saveGlobal();
  out.seekp(0, std::ios::end);
  const std::streamoff length = out.tellp() - start;
  out.seekp(pcg1);
  // 28 is the 16-byte file header plus this 12-byte chunk header: a total of 1028 bytes gives a
  // size of 1000. The rewrite covers exactly the placeholder, so the stream must be seekable.
  writePcgChunkHeader(int(length - 28), 0, kNestsBanks);
  // Puts the position back after the last section, so later writes do not overwrite the first one.
  out.seekp(0, std::ios::end);
  return true;
}

}  // namespace Q52230
