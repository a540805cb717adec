#include "model/data/RawField.h"

#include <map>
#include <mutex>
#include <tuple>

#include "model/Accessor.h"

namespace Q52230::data {
namespace {

// The pool builds its key from the whole format on every call; remember each description's
// accessor by the format's address (tables keep their formats for the life of the process).
const IAccessorI* Numeric(const Row& row) {
  using Key = std::tuple<int32_t, int32_t, uint16_t, uint16_t, const char*>;
  static std::map<Key, const IAccessorI*> known;
  static std::mutex lock;
  Key key{row.ptype, row.atype, row.firstBit, row.lastBit, row.format};
  std::lock_guard<std::mutex> guard(lock);
  auto it = known.find(key);
  if (it == known.end())
    it = known.emplace(key, dynamic_cast<const IAccessorI*>(CAccessorPool::Get(0, row.ptype, row.atype, row.firstBit,
                                                                               row.lastBit, row.format))).first;
  return it->second;
}

}  // namespace

const IAccessorI* NumericAccessor(const Row& row) { return Numeric(row); }

bool IsTextKind(const Row& row) { return row.ptype == kText; }

bool HasValue(const Row& row) { return row.ptype >= kText && row.ptype <= PTYPE_NUMBER3 && row.atype != 0; }

int32_t GetRawField(const uint8_t* record, const Row& row) {
  const IAccessorI* a = Numeric(row);
  return a ? a->GetRaw(record, row.offset) : 0;
}

void PutRawField(uint8_t* record, const Row& row, int32_t raw) {
  if (const IAccessorI* a = Numeric(row)) a->PutRaw(record, row.offset, raw);
}

int32_t GetValue(const uint8_t* record, const Row& row) {
  const IAccessorI* a = Numeric(row);
  return a ? a->Get(record, row.offset) : 0;
}

void PutValue(uint8_t* record, const Row& row, int32_t value) {
  if (const IAccessorI* a = Numeric(row)) a->Put(record, row.offset, value);
}

}  // namespace Q52230::data
