// The .PCG reader: every size is checked against what remains before anything is read or allocated.
#include <algorithm>
#include <cstdint>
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
// A header read into an empty window brings this much with it: enough to tell whether the bank after it
// differs, little enough that a bank that does goes mostly straight to its place.
constexpr size_t kProbeBytes = 16 << 10;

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

// Copies records into the image; true when their bytes changed. Records that follow one another both in the
// file and in the image are compared and copied as one block: whether any changed is the same as one by one.
bool Store(uint8_t* target, const uint8_t* data, size_t size) {
  if (std::memcmp(target, data, size) == 0) return false;
  std::memcpy(target, data, size);
  return true;
}

}  // namespace

// The file's data chunks a window at a time: one read fills the window with as much as fits, and what a
// header or record left unread at its end moves to the front before the next read. Reads go on from one
// chunk into the next, so a load of the whole file takes about one read per window.
class CReadWindow {
 public:
  // `at` is the stream's offset, `size` the bytes that may be read from there.
  CReadWindow(std::istream& in, uint64_t at, uint64_t size) : in(in), next(at), left(size) {}

  // At least n unread bytes at the front; the file is shorter than it says when they are not there. A read
  // fills the window, or only up to `most` bytes where what follows may go straight to its place.
  const uint8_t* need(size_t n, size_t most = SIZE_MAX) {
    if (end - begin >= n) return data();
    const size_t kept = end - begin;
    if (n - kept > left) throw ImportPcgError(kIllegalParamSize);
    buffer.grow(n, end);
    uint8_t* front = buffer.at(next - kept);
    std::memmove(front, buffer.data() + begin, kept);
    const size_t fill = size_t(std::min<uint64_t>(left, std::max(n, std::min(most, buffer.size())) - kept));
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
  // n bytes into `to`: those the window holds, and the rest with one read straight from the stream, so that
  // they pass through no buffer on the way. A read cut short leaves `to` written in part.
  void read(uint8_t* to, size_t n) {
    const size_t held = std::min(n, available());
    std::memcpy(to, data(), held);
    consume(held);
    if (n == held) return;
    if (n - held > left) throw ImportPcgError(kIllegalParamSize);
    Read(in, to + held, n - held);
    next += n - held;
    left -= n - held;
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

CImportPcg::Placement CImportPcg::placementOf(uint32_t tag, uint32_t bankTag, uint16_t outer, uint16_t bank,
                                               uint32_t recordSize, uint32_t bankId) {
  Placement to;
  if (productId != kProductZemra) return to;
  // Kits and patterns: the first bank, or the second from a fixed index on.
  const bool second = bankId == kSecondBankId;
  const bool known = bankId == 0 || second;
  if (tag == Tag("PRG1") && bankTag == Tag("PBK1")) {
    if (!versionsMatch(outer, bank, 0) || bankId >= NUM_PROGBANKS || recordSize != SIZE_PROG) return to;
    to = {image->prog[bankId][0].b, int(NUM_PER_BANK), [this, bankId] { dirty.setProgramDirty(int(bankId)); }};
  } else if (tag == Tag("CMB1") && bankTag == Tag("CBK1")) {
    if (!versionsMatch(outer, bank, 0x30) || bankId >= NUM_COMBIBANKS || recordSize != SIZE_COMBI) return to;
    to = {image->combi[bankId][0].b, int(NUM_PER_BANK), [this, bankId] { dirty.setCombinationDirty(int(bankId)); }};
  } else if (tag == Tag("DKT1") && bankTag == Tag("DBK1")) {
    if (!versionsMatch(outer, bank, 0x30) || !known || recordSize != SIZE_DRUMKIT) return to;
    const int kit = second ? 32 : 0;
    to = {image->drumkit[kit].b, int(NUM_DRUMKITS) - kit, [this] { dirty.drumKitDirty = 1; }};
  } else if (tag == Tag("ARP1") && bankTag == Tag("ABK1")) {
    if (!versionsMatch(outer, bank, 0x30) || !known || recordSize != SIZE_ARPPATTERN) return to;
    const int pattern = second ? 900 : 0;
    to = {image->arppattern[pattern].b, int(NUM_ARPPATTERNS) - pattern, [this] { dirty.arpPatternDirty = 1; }};
  }
  return to;
}

int CImportPcg::storeInPlace(CReadWindow& window, const Placement& to, int count, unsigned recordSize) {
  const int n = std::clamp(count, 0, to.fit);
  int start = 0;
  bool changed = false;
  // Compared as many records at a time as the window holds whole, until one differs. When the window holds
  // none, the first read takes one record: a bank that differs is most often found to at its first.
  while (start < n && !changed) {
    window.need(recordSize, start == 0 ? recordSize : SIZE_MAX);
    const int pieceCount = int(std::min<uint64_t>(uint64_t(n - start), window.available() / recordSize));
    const size_t bytes = size_t(pieceCount) * recordSize;
    changed = Store(to.first + size_t(start) * recordSize, window.data(), bytes);
    window.consume(bytes);
    start += pieceCount;
  }
  if (!changed) return start;
  to.mark();
  // The bank is marked: the rest of it need not be compared and goes straight into its place. A read cut
  // short leaves the bank in part: the loader reads into a working copy, which it then drops.
  window.read(to.first + size_t(start) * recordSize, size_t(n - start) * recordSize);
  return n;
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
  importQ80440PcmProgramBank(count, recordSize, bankId, records);
}

void CImportPcg::importQ80440PcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  convertRecords<Q80440PcmProgramStorage>(count, recordSize, records, 0, NUM_PER_BANK,
                                          [&](int i, const uint8_t* d, size_t n) { storePcmProgram(bankId, i, d, n); });
}

void CImportPcg::importCombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                       uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0x30) || bankId >= NUM_COMBIBANKS) return;
  importQ80440CombinationBank(count, recordSize, bankId, records);
}

void CImportPcg::importQ80440CombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records) {
  convertRecords<Q80440CombinationStorage>(count, recordSize, records, 0, NUM_PER_BANK,
                                           [&](int i, const uint8_t* d, size_t n) { storeCombination(bankId, i, d, n); });
}

void CImportPcg::importDrumKitBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                                   uint16_t outer, uint16_t bank) {
  if (!versionsMatch(outer, bank, 0x30) || (bankId != 0 && bankId != kSecondBankId)) return;
  const int first = bankId == 0 ? 0 : 32;
  importQ80440DrumKitBank(count, recordSize, first, records);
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
  importQ80440ArpeggioBank(count, recordSize, first, records);
}

void CImportPcg::importQ80440ArpeggioBank(int count, unsigned recordSize, int first, const uint8_t* records) {
  convertRecords<Q80440ArpPatternStorage>(count, recordSize, records, first, NUM_ARPPATTERNS,
                                          [&](int i, const uint8_t* d, size_t n) { storeArpeggio(i, d, n); });
}

void CImportPcg::importBank(CReadWindow& window, uint32_t size, uint32_t tag, uint16_t version) {
  int64_t remaining = size;
  while (remaining > 0) {
    if (remaining < 12) throw ImportPcgError(kIllegalParamSize);
    const uint8_t* h = window.need(12, kProbeBytes);
    const ChunkHeader bank{GetBE32(h), GetBE32(h + 4), GetBE16(h + 8)};
    if (int64_t(bank.size) > remaining - 12 || bank.size < 12) throw ImportPcgError(kIllegalParamSize);
    const uint8_t* sub = window.need(24) + 12;
    const uint32_t count = GetBE32(sub), recordSize = GetBE32(sub + 4), bankId = GetBE32(sub + 8);
    window.consume(24);
    const uint64_t recordBytes = bank.size - 12;
    if (uint64_t(count) * recordSize > recordBytes) throw ImportPcgError(kIllegalParamSize);
    const int n = int(recordSize == 0 ? 0 : count);
    const Placement to = placementOf(tag, bank.tag, version, bank.version, recordSize, bankId);
    int taken = 0;
    if (to.first) taken = storeInPlace(window, to, n, recordSize);
    // The R17's records are converted as many at a time as the window holds whole.
    for (int start = 0; productId == kProductR17 && start < n;) {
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
      taken = start;
    }
    pieceStart = 0;
    // Records and bytes not stored are read too: a bank shorter than it says is an error.
    window.skip(recordBytes - uint64_t(taken) * recordSize);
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
      const uint8_t* h = window.need(12, kProbeBytes);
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
