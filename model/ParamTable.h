#pragma once
// The run-time form of a static table: its rows completed with their shared accessor and
// converter, and an index from parameter id to row. One per static table and model id, shared by
// every section built over it.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "model/ParamDesc.h"

namespace Q52230 {

class CParamTable {
 public:
  // The shared table for a static table and model id, built on first request; never freed
  // before exit. Safe when two threads ask at once.
  static CParamTable* GetInstance(const TABLEDESC& table, uint8_t pmid);

  CParamTable(const TABLEDESC& table, uint8_t pmid);

  const PARAMDESC* GetAt(uint32_t index) const { return index < rows.size() ? &rows[index] : nullptr; }
  int32_t IndexToPID(uint32_t index) const { return index < rows.size() ? rows[index].pid : -1; }
  int32_t PIDToIndex(int32_t pid) const;
  uint32_t GetCount() const { return static_cast<uint32_t>(rows.size()); }

  // Completes one row: accessor, converter, limits from the converter's range, reset value.
  static void SetupEntry(PARAMDESC* row, uint8_t pmid);
  // The format that applies to the model id (form-feed separated {id, format} pairs).
  static std::string extractformatforpmid(const char* format, uint8_t pmid);

  class CParamTablePool {
   public:
    ~CParamTablePool();
    CParamTable* Get(const TABLEDESC& table, uint8_t pmid);
    size_t Count() const;

   private:
    mutable std::mutex lock;
    std::map<std::pair<const TABLEDESC*, uint8_t>, std::unique_ptr<CParamTable>> tables;
  };
  static CParamTablePool& Pool();

 private:
  std::vector<PARAMDESC> rows;
  // Sorted by id: a binary search over one block is the fastest lookup for tables of this size.
  std::vector<std::pair<int32_t, uint32_t>> pidToIndex;
};

}  // namespace Q52230
