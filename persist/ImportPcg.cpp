// The .PCG reader: every size is checked against what remains before anything is read or allocated.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "model/RemoteSynthChunk.h"
#include "persist/BigEndian.h"
#include "persist/DirtyFlagSet.h"
#include "persist/Pcg.h"
#include "persist/PieceBuffer.h"
#include "persist/R17Storage.h"

namespace Q52230 {

namespace {

constexpr const char* kIllegalSize = "[Import PCG] illegal size";
constexpr const char* kUnknownFormat = "[Import PCG] unknown format";
constexpr const char* kUnknownProduct = "[Import PCG] unknown product ID";
constexpr const char* kUnknownVersion = "[Import PCG] unknown version number";
constexpr const char* kUnknownPcgVersion = "[Import PCG] unknown PCG version number";
constexpr const char* kIllegalParamSize = "[Import PCG] illegal parameter size";

constexpr uint32_t kSecondBankId = 0x20000;

// Reads exactly n bytes; a short read is a size that did not fit.
void Read(std::istream& in, void* buf, size_t n) {
  in.read(static_cast<char*>(buf), std::streamsize(n));
  if (size_t(in.gcount()) != n) throw ImportPcgError(kIllegalParamSize);
}

struct ChunkHeader {
  uint32_t tag;
  uint32_t size;
  uint16_t version;
};

ChunkHeader ReadChunkHeader(std::istream& in) {
  uint8_t h[12];
  Read(in, h, sizeof h);
  return {GetBE32(h), GetBE32(h + 4), GetBE16(h + 8)};
}

// Copies a record into the image; true when its bytes changed.
bool Store(uint8_t* target, const uint8_t* data, size_t size) {
  if (std::memcmp(target, data, size) == 0) return false;
  std::memcpy(target, data, size);
  return true;
}

// Records that follow one another both in the file and in the image are compared and copied as one block:
// whether any of them changed is the same as record by record.
template <class Chunk>
bool StoreRun(Chunk* target, int count, const uint8_t* data) {
  static_assert(sizeof(Chunk) == sizeof(target->b));
  return count > 0 && Store(target->b, data, size_t(count) * sizeof(Chunk));
}

}  // namespace

// The file's data chunks a window at a time: one read fills the window with as much as fits, and what a
// header or record left unread at its end moves to the front before the next read. Reads go on from one
// chunk into the next, so a load of the whole file takes about one read per window.
class CReadWindow {
 public:
  // `at` is the stream's offset, `size` the bytes that may be read from there.
  CReadWindow(std::istream& in, uint64_t at, uint64_t size) : in(in), next(at), left(size) {}

  // At least n unread bytes at the front; the file is shorter than it says when they are not there.
  const uint8_t* need(size_t n) {
    if (end - begin >= n) return data();
    const size_t kept = end - begin;
    if (n - kept > left) throw ImportPcgError(kIllegalParamSize);
    buffer.grow(n, end);
    uint8_t* front = buffer.at(next - kept);
    std::memmove(front, buffer.data() + begin, kept);
    const size_t fill = size_t(std::min<uint64_t>(left, buffer.size() - kept));
    Read(in, front + kept, fill);
    begin = size_t(front - buffer.data());
    end = begin + kept + fill;
    next += fill;
    left -= fill;
    return data();
  }
  const uint8_t* data() { return buffer.data() + begin; }
  size_t available() const { return end - begin; }
  void consume(size_t n) { begin += n; }
  // Past n bytes, reading them: a file cut short within them is an error.
  void skip(uint64_t n) {
    while (n > 0) {
      if (available() == 0) need(1);
      const size_t step = size_t(std::min<uint64_t>(n, available()));
      consume(step);
      n -= step;
    }
  }
  // Past n bytes without reading those not yet read.
  void jump(uint64_t n) {
    const size_t step = size_t(std::min<uint64_t>(n, available()));
    consume(step);
    n -= step;
    if (n == 0) return;
    if (n > left) throw ImportPcgError(kIllegalParamSize);
    next += n;
    left -= n;
    in.seekg(std::streamoff(next));
  }

 private:
  std::istream& in;
  uint64_t next;  // stream offset of the first byte not yet read
  uint64_t left;  // bytes that may still be read
  CPieceBuffer buffer;
  size_t begin = 0, end = 0;
};

bool CImportPcg::versionsMatch(uint16_t outer, uint16_t bank, uint16_t outerZemra) const {
  const uint16_t expected = productId == kProductZemra ? 0x30 : 0x20;
  return bank == expected && outer == (outerZemra == 0 ? 0 : expected);
}

void CImportPcg::storePcmProgram(uint32_t bank, int index, const uint8_t* data, size_t size) {
  if (size != SIZE_PROG || bank >= NUM_PROGBANKS || index < 0 || index >= int(NUM_PER_BANK)) return;
  if (Store(image->prog[bank][index].b, data, size)) dirty.setProgramDirty(int(bank));
}

void CImportPcg::storeCombination(uint32_t bank, int index, const uint8_t* data, size_t size) {
  if (size != SIZE_COMBI || bank >= NUM_COMBIBANKS || index < 0 || index >= int(NUM_PER_BANK)) return;
  if (Store(image->combi[bank][index].b, data, size)) dirty.setCombinationDirty(int(bank));
}

void CImportPcg::storeDrumKit(int index, const uint8_t* data, size_t size) {
  if (size != SIZE_DRUMKIT || index < 0 || index >= int(NUM_DRUMKITS)) return;
  if (Store(image->drumkit[index].b, data, size)) dirty.drumKitDirty = 1;
}

void CImportPcg::storeArpeggio(int index, const uint8_t* data, size_t size) {
  if (size != SIZE_ARPPATTERN || index < 0 || index >= int(NUM_ARPPATTERNS)) return;
  if (Store(image->arppattern[index].b, data, size)) dirty.arpPatternDirty = 1;
}

void CImportPcg::storeGlobal(const uint8_t* data, size_t size) {
  if (size != SIZE_GLOBAL) return;
  if (Store(image->global.b, data, size)) dirty.globalDirty = 1;
}

// R17 records, first + pieceStart onwards below `limit`, each through its storage's conversion.
template <class R17Storage, class StoreFn>
void CImportPcg::convertRecords(int count, unsigned recordSize, const uint8_t* records, int first, int limit,
                                StoreFn store) {
  first += pieceStart;
  for (int i = 0; i < count && first + i < limit; ++i) {
    std::vector<unsigned char> converted;
    R17Storage(records + size_t(i) * recordSize, recordSize).convertToQ52230Storage(converted);
    store(first + i, converted.data(), converted.size());
  }
}

void CImportPcg::importPcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                      uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0) || bankId >= NUM_PROGBANKS) return;
  if (productId == kProductZemra) importQ52230PcmProgramBank(count, recordSize, bankId, records);
  else importQ80440PcmProgramBank(count, recordSize, bankId, records);
}

void CImportPcg::importQ52230PcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  const int n = std::min(count, int(NUM_PER_BANK) - pieceStart);
  if (recordSize == SIZE_PROG && n > 0 && StoreRun(&image->prog[bankId][pieceStart], n, records))
    dirty.setProgramDirty(int(bankId));
}

void CImportPcg::importQ80440PcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  convertRecords<Q80440PcmProgramStorage>(count, recordSize, records, 0, NUM_PER_BANK,
                                          [&](int i, const uint8_t* d, size_t n) { storePcmProgram(bankId, i, d, n); });
}

void CImportPcg::importCombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                       uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0x30) || bankId >= NUM_COMBIBANKS) return;
  if (productId == kProductZemra) importQ52230CombinationBank(count, recordSize, bankId, records);
  else importQ80440CombinationBank(count, recordSize, bankId, records);
}

void CImportPcg::importQ52230CombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  const int n = std::min(count, int(NUM_PER_BANK) - pieceStart);
  if (recordSize == SIZE_COMBI && n > 0 && StoreRun(&image->combi[bankId][pieceStart], n, records))
    dirty.setCombinationDirty(int(bankId));
}

void CImportPcg::importQ80440CombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  convertRecords<Q80440CombinationStorage>(count, recordSize, records, 0, NUM_PER_BANK,
                                           [&](int i, const uint8_t* d, size_t n) { storeCombination(bankId, i, d, n); });
}

void CImportPcg::importDrumKitBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                   uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0x30) || (bankId != 0 && bankId != kSecondBankId)) return;
  const int first = bankId == 0 ? 0 : 32;
  if (productId == kProductZemra) importQ52230DrumKitBank(count, recordSize, first, records);
  else importQ80440DrumKitBank(count, recordSize, first, records);
}

void CImportPcg::importQ52230DrumKitBank(int count, unsigned recordSize, int first, const uint8_t* records) {
  first += pieceStart;
  const int n = std::min(count, int(NUM_DRUMKITS) - first);
  if (recordSize == SIZE_DRUMKIT && n > 0 && StoreRun(&image->drumkit[first], n, records)) dirty.drumKitDirty = 1;
}

void CImportPcg::importQ80440DrumKitBank(int count, unsigned recordSize, int first, const uint8_t* records) {
  convertRecords<Q80440DrumKitStorage>(count, recordSize, records, first, NUM_DRUMKITS,
                                       [&](int i, const uint8_t* d, size_t n) { storeDrumKit(i, d, n); });
}

void CImportPcg::importArpeggioBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                    uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0x30) || recordSize != SIZE_ARPPATTERN) return;
  if (bankId != 0 && bankId != kSecondBankId) return;
  const int first = bankId == 0 ? 0 : 900;
  if (productId == kProductZemra) importQ52230ArpeggioBank(count, recordSize, first, records);
  else importQ80440ArpeggioBank(count, recordSize, first, records);
}

void CImportPcg::importQ52230ArpeggioBank(int count, unsigned recordSize, int first, const uint8_t* records) {
  first += pieceStart;
  const int n = std::min(count, int(NUM_ARPPATTERNS) - first);
  if (recordSize == SIZE_ARPPATTERN && n > 0 && StoreRun(&image->arppattern[first], n, records))
    dirty.arpPatternDirty = 1;
}

void CImportPcg::importQ80440ArpeggioBank(int count, unsigned recordSize, int first, const uint8_t* records) {
  convertRecords<Q80440ArpPatternStorage>(count, recordSize, records, first, NUM_ARPPATTERNS,
                                          [&](int i, const uint8_t* d, size_t n) { storeArpeggio(i, d, n); });
}

void CImportPcg::importBank(CReadWindow& window, uint32_t size, uint32_t tag, uint16_t version) {
  int64_t remaining = size;
  while (remaining > 0) {
    if (remaining < 12) throw ImportPcgError(kIllegalParamSize);
    const uint8_t* h = window.need(12);
    const ChunkHeader bank{GetBE32(h), GetBE32(h + 4), GetBE16(h + 8)};
    if (int64_t(bank.size) > remaining - 12 || bank.size < 12) throw ImportPcgError(kIllegalParamSize);
    const uint8_t* sub = window.need(24) + 12;
    const uint32_t count = GetBE32(sub), recordSize = GetBE32(sub + 4), bankId = GetBE32(sub + 8);
    window.consume(24);
    const uint64_t recordBytes = bank.size - 12;
    if (uint64_t(count) * recordSize > recordBytes) throw ImportPcgError(kIllegalParamSize);
    // The records are stored as many at a time as the window holds whole.
    const int n = int(recordSize == 0 ? 0 : count);
    for (int start = 0; start < n;) {
      window.need(recordSize);
      const int pieceCount = int(std::min<uint64_t>(uint64_t(n - start), window.available() / recordSize));
      pieceStart = start;
      const uint8_t* records = window.data();
      if (tag == Tag("PRG1") && bank.tag == Tag("PBK1"))
        importPcmProgramBank(pieceCount, recordSize, bankId, records, version, bank.version);
      else if (tag == Tag("CMB1") && bank.tag == Tag("CBK1"))
        importCombinationBank(pieceCount, recordSize, bankId, records, version, bank.version);
      else if (tag == Tag("DKT1") && bank.tag == Tag("DBK1"))
        importDrumKitBank(pieceCount, recordSize, bankId, records, version, bank.version);
      else if (tag == Tag("ARP1") && bank.tag == Tag("ABK1"))
        importArpeggioBank(pieceCount, recordSize, bankId, records, version, bank.version);
      window.consume(size_t(pieceCount) * recordSize);
      start += pieceCount;
    }
    pieceStart = 0;
    // Bytes after the last record are read too: a bank shorter than it says is an error.
    window.skip(recordBytes - uint64_t(n) * recordSize);
    remaining -= 12 + int64_t(bank.size);
  }
}

void CImportPcg::importGlobal(CReadWindow& window, uint32_t size, uint16_t version) {
  if (version != (productId == kProductZemra ? 0x30 : 0x20)) return window.jump(size);
  const uint8_t* data = window.need(size);
  if (productId == kProductZemra) importQ52230Global(data, size);
  else importQ80440Global(data, size);
  window.consume(size);
}

void CImportPcg::importQ52230Global(const uint8_t* data, size_t size) { storeGlobal(data, size); }

// The R17's global data is merged into the current global record: what it lacks keeps its value.
void CImportPcg::importQ80440Global(const uint8_t* data, size_t size) {
  std::vector<unsigned char> global(image->global.b, image->global.b + SIZE_GLOBAL);
  Q80440GlobalStorage(std::vector<unsigned char>(data, data + size)).convertToQ52230Storage(global);
  storeGlobal(global.data(), global.size());
}

bool CImportPcg::import(std::istream& in) {
  error.clear();
  if (image == nullptr) return false;
  try {
    in.seekg(0, std::ios::end);
    const int64_t streamSize = in.tellg();
    in.seekg(0);
    if (streamSize < 28) throw ImportPcgError(kIllegalSize);
    uint8_t h[16];
    Read(in, h, sizeof h);
    if (std::memcmp(h, "VAEL", 4) != 0) throw ImportPcgError(kUnknownFormat);
    productId = h[4];
    if (productId != kProductZemra && productId != kProductR17) throw ImportPcgError(kUnknownProduct);
    if (h[5] != 0) throw ImportPcgError(kUnknownFormat);
    unsigned char major = 0, minor = 0;
    getPcgFileVersion(productId, &major, &minor);
    if (h[6] != major || h[7] != minor) throw ImportPcgError(kUnknownVersion);
    const ChunkHeader pcg = ReadChunkHeader(in);
    if (pcg.tag != Tag("PCG1")) throw ImportPcgError(kUnknownFormat);
    if (int64_t(pcg.size) > streamSize - 28) throw ImportPcgError(kIllegalParamSize);
    if (pcg.version != 0) throw ImportPcgError(kUnknownPcgVersion);

    CReadWindow window(in, 28, pcg.size);
    int64_t remaining = pcg.size;
    do {
      if (remaining < 12) throw ImportPcgError(kIllegalParamSize);
      const uint8_t* h = window.need(12);
      const ChunkHeader chunk{GetBE32(h), GetBE32(h + 4), GetBE16(h + 8)};
      window.consume(12);
      if (int64_t(chunk.size) > remaining - 12) throw ImportPcgError(kIllegalParamSize);
      if (chunk.tag == Tag("PRG1") || chunk.tag == Tag("CMB1") || chunk.tag == Tag("DKT1") || chunk.tag == Tag("ARP1"))
        importBank(window, chunk.size, chunk.tag, chunk.version);
      else if (chunk.tag == Tag("GLB1"))
        importGlobal(window, chunk.size, chunk.version);
      else
        window.jump(chunk.size);
      remaining -= 12 + int64_t(chunk.size);
    } while (remaining > 0);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown error";
  }
  return false;
}

bool CImportPcg::getPcgStreamInfoEx(std::istream& in, int* kind) {
  uint8_t h[28];
  in.read(reinterpret_cast<char*>(h), sizeof h);
  if (in.gcount() != std::streamsize(sizeof h)) return false;
  if (std::memcmp(h, "VAEL", 4) != 0 || h[5] != 0 || GetBE32(h + 16) != Tag("PCG1") || GetBE16(h + 24) != 0)
    return false;
  if (h[6] != 2 || h[7] != 0) return false;
  int k = -1;
  if (h[4] == kProductR17) k = 0;
  else if (h[4] == kProductZemra) k = 2;
  else return false;
  if (kind) *kind = k;
  return true;
}

}  // namespace Q52230
