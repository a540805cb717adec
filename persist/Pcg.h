#pragma once
// The instrument's .PCG data file: a 16-byte file header and one "PCG1" chunk of data chunks.
// The writer copies records straight out of the image; the reader also takes the R17's files.
#include <cstdint>
#include <functional>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "persist/PersistTypes.h"

namespace Q52230 {

class CDirtyFlagSet;
class CReadWindow;

constexpr uint32_t kPcgFileSize = 4451464;

class CExportPcg {
 public:
  CExportPcg(CHUNK_REMOTESYNTH* image, std::ostream& out) : image(image), out(out) {}
  // Writes the whole file for type 20; false, writing nothing, for anything else.
  bool saveAs(FTYPE type);

  void writePcgHeader();
  void writePcgChunkHeader(int size, unsigned short version, unsigned char nesting);
  void writeChunkHeader(int tag, int size, unsigned short version, unsigned char nesting);
  void writeBankChunkHeader(int tag, int size, unsigned short version);
  void writeBankSubChunkHeader(int bankId, int count, int recordSize);
  void savePcmProgram();
  void saveCombination();
  void saveDrumKit();
  void saveArpeggio();
  void saveGlobal();

 private:
  // A data chunk of bank chunks {bank id, record count}, the records consecutive from `records`.
  void saveBanks(uint32_t tag, uint16_t version, uint32_t bankTag, const uint8_t* records, int recordSize,
                 const std::vector<std::pair<uint32_t, int>>& banks);

  int productId = kProductZemra;
  int savePrograms = 1;
  int saveCombinations = 1;
  int saveDrumKits = 1;
  int saveArpeggios = 1;
  int saveGlobals = 1;
  CHUNK_REMOTESYNTH* image;
  std::ostream& out;
};

class ImportPcgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CImportPcg {
 public:
  CImportPcg(CHUNK_REMOTESYNTH* image, CDirtyFlagSet& dirty) : image(image), dirty(dirty) {}
  // True when the whole file was read; false on any error. Records read before an error stay stored, and
  // a bank read in part at the error may stay stored in part.
  bool import(std::istream& in);
  // The error text of the last failed import.
  const std::string& lastError() const { return error; }

  // Recognises a .PCG stream from its first 28 bytes: kind 0 the R17's, kind 2 this model's.
  static bool getPcgStreamInfoEx(std::istream& in, int* kind);
  static void getPcgFileVersion(unsigned char product, unsigned char* major, unsigned char* minor);

 private:
  void importBank(CReadWindow& window, uint32_t size, uint32_t tag, uint16_t version);
  void importGlobal(CReadWindow& window, uint32_t size, uint16_t version);
  void importPcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                            uint16_t outer, uint16_t bank);
  void importCombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                             uint16_t outer, uint16_t bank);
  void importDrumKitBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records, uint16_t outer,
                         uint16_t bank);
  void importArpeggioBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records,
                          uint16_t outer, uint16_t bank);
  // This model's records of the kind their chunk holds map one to one onto the image: where the bank's first
  // record goes, how many records fit there, and what a change marks. `first` is null for any other bank.
  struct Placement {
    uint8_t* first = nullptr;
    int fit = 0;
    std::function<void()> mark;
  };
  Placement placementOf(uint32_t tag, uint32_t bankTag, uint16_t outer, uint16_t bank, uint32_t recordSize,
                        uint32_t bankId);
  // Reads the first `count` records of a bank into their place, or as many as fit; how many it read.
  int storeInPlace(CReadWindow& window, const Placement& to, int count, unsigned recordSize);
  void importQ52230Global(const uint8_t* data, size_t size);
  // The R17's records of each kind; kits and patterns start at index `first`.
  void importQ80440PcmProgramBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records);
  void importQ80440CombinationBank(int count, unsigned recordSize, uint32_t bankId, const uint8_t* records);
  void importQ80440DrumKitBank(int count, unsigned recordSize, int first, const uint8_t* records);
  void importQ80440ArpeggioBank(int count, unsigned recordSize, int first, const uint8_t* records);
  void importQ80440Global(const uint8_t* data, size_t size);
  template <class R17Storage, class StoreFn>
  void convertRecords(int count, unsigned recordSize, const uint8_t* records, int first, int limit, StoreFn store);
  void storePcmProgram(uint32_t bank, int index, const uint8_t* data, size_t size);
  void storeCombination(uint32_t bank, int index, const uint8_t* data, size_t size);
  void storeDrumKit(int index, const uint8_t* data, size_t size);
  void storeArpeggio(int index, const uint8_t* data, size_t size);
  void storeGlobal(const uint8_t* data, size_t size);
  // Index within its bank of the first record being stored: a bank is read and stored in pieces.
  int pieceStart = 0;
  // The versions this file's product uses for a data chunk and its banks.
  bool versionsMatch(uint16_t outer, uint16_t bank, uint16_t outerZemra) const;

  CHUNK_REMOTESYNTH* image;
  unsigned char productId = 0;
  CDirtyFlagSet& dirty;
  std::string error;
};

}  // namespace Q52230
