// The .PCG writer: every user record of the image, chunk sizes from the record counts.
#include "model/RemoteSynthChunk.h"
#include "persist/BigEndian.h"
#include "persist/Pcg.h"

namespace Q52230 {

namespace {

constexpr uint16_t kVersion = 0x30;
constexpr uint8_t kNestsBanks = 4;
constexpr int kHeaders = 24;  // bank chunk header and sub-header
constexpr int kKitsInFirstBank = 32;
constexpr int kPatternsInFirstBank = 900;
constexpr uint32_t kSecondBankId = 0x20000;

int BankChunk(int count, int recordSize) { return kHeaders + count * recordSize; }

}  // namespace

void CImportPcg::getPcgFileVersion(unsigned char product, unsigned char* major, unsigned char* minor) {
  const bool known = product == kProductZemra || product == kProductR17;
  if (major) *major = known ? 2 : 0;
  if (minor) *minor = 0;
}

void CExportPcg::writePcgHeader() {
  uint8_t h[16] = {'V', 'A', 'E', 'L', uint8_t(productId), 0};
  CImportPcg::getPcgFileVersion(uint8_t(productId), &h[6], &h[7]);
  WriteBytes(out, h, sizeof h);
}

void CExportPcg::writeChunkHeader(int tag, int size, unsigned short version, unsigned char nesting) {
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

void CExportPcg::savePcmProgram() {
  if (!savePrograms) return;
  const int bank = BankChunk(NUM_PER_BANK, SIZE_PROG);
  writeChunkHeader(int(Tag("PRG1")), int(NUM_PROGBANKS) * bank, 0, kNestsBanks);
  for (uint32_t b = 0; b < NUM_PROGBANKS; ++b) {
    writeBankChunkHeader(int(Tag("PBK1")), bank - 12, kVersion);
    writeBankSubChunkHeader(int(b), NUM_PER_BANK, SIZE_PROG);
    for (const CHUNK_PROG& p : image->prog[b]) WriteBytes(out, p.b, SIZE_PROG);
  }
}

void CExportPcg::saveCombination() {
  if (!saveCombinations) return;
  const int bank = BankChunk(NUM_PER_BANK, SIZE_COMBI);
  writeChunkHeader(int(Tag("CMB1")), int(NUM_COMBIBANKS) * bank, kVersion, kNestsBanks);
  for (uint32_t b = 0; b < NUM_COMBIBANKS; ++b) {
    writeBankChunkHeader(int(Tag("CBK1")), bank - 12, kVersion);
    writeBankSubChunkHeader(int(b), NUM_PER_BANK, SIZE_COMBI);
    for (const CHUNK_COMBI& c : image->combi[b]) WriteBytes(out, c.b, SIZE_COMBI);
  }
}

void CExportPcg::saveDrumKit() {
  if (!saveDrumKits) return;
  const int second = int(NUM_DRUMKITS) - kKitsInFirstBank;
  writeChunkHeader(int(Tag("DKT1")), BankChunk(kKitsInFirstBank, SIZE_DRUMKIT) + BankChunk(second, SIZE_DRUMKIT),
                   kVersion, kNestsBanks);
  int kit = 0;
  for (auto [id, count] : {std::pair{0u, kKitsInFirstBank}, std::pair{kSecondBankId, second}}) {
    writeBankChunkHeader(int(Tag("DBK1")), BankChunk(count, SIZE_DRUMKIT) - 12, kVersion);
    writeBankSubChunkHeader(int(id), count, SIZE_DRUMKIT);
    for (int i = 0; i < count; ++i) WriteBytes(out, image->drumkit[kit++].b, SIZE_DRUMKIT);
  }
}

void CExportPcg::saveArpeggio() {
  if (!saveArpeggios) return;
  const int second = int(NUM_ARPPATTERNS) - kPatternsInFirstBank;
  writeChunkHeader(int(Tag("ARP1")),
                   BankChunk(kPatternsInFirstBank, SIZE_ARPPATTERN) + BankChunk(second, SIZE_ARPPATTERN), kVersion,
                   kNestsBanks);
  int pattern = 0;
  for (auto [id, count] : {std::pair{0u, kPatternsInFirstBank}, std::pair{kSecondBankId, second}}) {
    writeBankChunkHeader(int(Tag("ABK1")), BankChunk(count, SIZE_ARPPATTERN) - 12, kVersion);
    writeBankSubChunkHeader(int(id), count, SIZE_ARPPATTERN);
    for (int i = 0; i < count; ++i) WriteBytes(out, image->arppattern[pattern++].b, SIZE_ARPPATTERN);
  }
}

void CExportPcg::saveGlobal() {
  if (!saveGlobals) return;
  writeChunkHeader(int(Tag("GLB1")), SIZE_GLOBAL, kVersion, 0);
  WriteBytes(out, image->global.b, SIZE_GLOBAL);
}

bool CExportPcg::saveAs(FTYPE type) {
  const bool any = savePrograms || saveCombinations || saveDrumKits || saveArpeggios || saveGlobals;
  if (image == nullptr || !any || type != FTYPE_PCG_EXPORT) return false;
  const std::streampos start = out.tellp();
  writePcgHeader();
  const std::streampos pcg1 = out.tellp();
  writePcgChunkHeader(0, 0, kNestsBanks);
  savePcmProgram();
  saveCombination();
  saveDrumKit();
  saveArpeggio();
  saveGlobal();
  out.seekp(0, std::ios::end);
  const std::streamoff length = out.tellp() - start;
  out.seekp(pcg1);
  writePcgChunkHeader(int(length - 28), 0, kNestsBanks);
  out.seekp(0, std::ios::end);
  return true;
}

}  // namespace Q52230
