/*
 * Turns static parameter tables into shared run-time tables. A request goes to the pool, which
 * builds a table once per static table and model id while holding its lock. Construction copies
 * the rows, completes each one and then indexes those that carry a parameter; later lookups only
 * read.
 */
#include "model/ParamTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "model/Accessor.h"
#include "model/ModelTrace.h"
#include "model/StringConverter.h"
#include "model/StringUtils.h"

namespace Q52230 {

CParamTable::CParamTable(const TABLEDESC& table, uint8_t pmid) : rows(table.entries, table.entries + table.count) {
  pidToIndex.reserve(rows.size());
  for (uint32_t i = 0; i < rows.size(); ++i) {
    PARAMDESC& row = rows[i];
    SetupEntry(&row, pmid);
    // Layout rows stay in the table, so positions match the static one, but they cannot be found
    // by id.
    if (row.pid != -1 && row.ptype != PTYPE_NONE && row.atype != ATYPE_NONE) pidToIndex.push_back({row.pid, i});
  }
  // By id; of rows sharing an id the last one holds it.
  std::stable_sort(pidToIndex.begin(), pidToIndex.end(),
                   [](const std::pair<int32_t, uint32_t>& a, const std::pair<int32_t, uint32_t>& b) { return a.first < b.first; });
  // Run backwards, unique keeps the last row of each id and gathers the survivors at the end, so
  // the front is erased. Id 5 in rows 1 and 4 keeps row 4. This relies on the stable sort leaving
  // equal ids in row order.
  auto last = std::unique(pidToIndex.rbegin(), pidToIndex.rend(),
                          [](const std::pair<int32_t, uint32_t>& a, const std::pair<int32_t, uint32_t>& b) { return a.first == b.first; });
  pidToIndex.erase(pidToIndex.begin(), last.base());
}

int32_t CParamTable::PIDToIndex(int32_t pid) const {
  auto it = std::lower_bound(pidToIndex.begin(), pidToIndex.end(), pid,
                             [](const std::pair<int32_t, uint32_t>& e, int32_t id) { return e.first < id; });
  return it != pidToIndex.end() && it->first == pid ? static_cast<int32_t>(it->second) : -1;
}

void CParamTable::SetupEntry(PARAMDESC* row, uint8_t pmid) {
  // A row that brings both objects is taken unchanged, its limits and reset value included.
  if (row->accessor && row->converter) return;
  // Most formats hold one variant for every instrument model: those are taken as they stand.
  const bool variants = row->format && std::strchr(row->format, '\f');
  // The string must live to the end of the function, because format points into it.
  const std::string chosen = variants ? extractformatforpmid(row->format, pmid) : std::string();
  const char* format = variants ? chosen.c_str() : row->format ? row->format : "";
  row->accessor = CAccessorPool::Get(pmid, row->ptype, row->atype, row->firstBit, row->lastBit, format);
  row->converter = CStringConverterPool::Get(pmid, row->ptype, row->minValue, row->maxValue, format);
  if (row->converter) {
    // The converter's range replaces the limits written in the static row.
    auto [min, max] = row->converter->Range();
    row->minValue = min;
    row->maxValue = max;
  }
  row->resetValue = row->defaultValue;
  if (row->ptype == PTYPE_NONE) {
    // Without an id the row also stays out of the constructor's index, which is built after this
    // call.
    row->pid = -1;
    row->flags |= PFLAG_READONLY;
  }
}

std::string CParamTable::extractformatforpmid(const char* format, uint8_t pmid) {
  std::vector<std::string> fields = breakstring(format, '\f');
  if (fields.empty()) return {};
  // A single field applies to every model.
  if (fields.size() == 1) return fields[0];
  // Fields 1, A, 2, B give B for model id 2. Ids may be decimal or hexadecimal, and a last field
  // without a partner is ignored.
  for (size_t i = 0; i + 1 < fields.size(); i += 2)
    if (std::strtoul(fields[i].c_str(), nullptr, 0) == pmid) return fields[i + 1];
  ModelTrace("CParamTable: WARNING - format not found for PMID(%u), %s\n", pmid, format);
  return {};
}

CParamTable::CParamTablePool& CParamTable::Pool() {
  static CParamTablePool pool;
  return pool;
}

CParamTable* CParamTable::GetInstance(const TABLEDESC& table, uint8_t pmid) { return Pool().Get(table, pmid); }

CParamTable* CParamTable::CParamTablePool::Get(const TABLEDESC& table, uint8_t pmid) {
  // Built under the lock: an effect-type change may build a table on the MIDI receive thread
  // while the main thread builds another.
  std::lock_guard<std::mutex> hold(lock);
  // The key is the address of the static table, so callers must pass the same object each time to
  // share one result.
  auto& slot = tables[{&table, pmid}];
  if (!slot) slot = std::make_unique<CParamTable>(table, pmid);
  // The pool keeps ownership; callers must not delete the table.
  return slot.get();
}

size_t CParamTable::CParamTablePool::Count() const {
  std::lock_guard<std::mutex> hold(lock);
  return tables.size();
}

CParamTable::CParamTablePool::~CParamTablePool() {
  ModelTrace("CParamTablePool: last count=%u\n", static_cast<unsigned>(tables.size()));
}

}  // namespace Q52230
