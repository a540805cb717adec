/*
 * Keeps parameter rows and generated texts in one process-wide store behind a mutex, and writes
 * fields into raw records. Make and Intern return pointers into that store, so its containers must
 * never move or drop an element. The Put helpers do not check the record's size; the caller must
 * provide enough room.
 */
#include "model/TableData.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>

#include "model/RemoteSynthChunk.h"

namespace Q52230::TableData {

namespace {

struct Store {
  std::mutex lock;
  std::deque<std::vector<PARAMDESC>> rows;
  std::set<std::string> texts;
};

// Created on first use, so tables in other source files can call Make during static initialisation
// in whatever order they come.
Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

TABLEDESC Make(std::vector<PARAMDESC> rows) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  // Appending to a deque leaves the existing elements in place, so earlier tables keep valid row
  // pointers.
  s.rows.push_back(std::move(rows));
  const auto& kept = s.rows.back();
  return TABLEDESC{kept.data(), static_cast<uint32_t>(kept.size())};
}

const char* Intern(const std::string& text) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> hold(s.lock);
  return s.texts.insert(text).first->c_str();
}

uint32_t FieldSize(const PARAMDESC& row) {
  switch (row.atype) {
    case ATYPE_STR16: return 16;
    case ATYPE_STR24: return 24;
    case ATYPE_STRVZ32: return 32;
    case ATYPE_STRV256: return 256;
    case ATYPE_EXBANK_TADJ: case ATYPE_SAMPLENUM: case ATYPE_SAMPLENUM2: case ATYPE_SAMPLENUM_TADJ:
    case ATYPE_SAMPLENUM_DKIT: case ATYPE_BNKPGM:
      return 2;
    case ATYPE_UBF16B: case ATYPE_SBF16B: case ATYPE_UBF16L: case ATYPE_SBF16L:
      return 2;
    case ATYPE_UBF24: case ATYPE_UBF24L: case ATYPE_SBF24L:
      return 3;
    case ATYPE_NONE: return 0;
    default: return 1;
  }
}

void PutName(void* record, const char* name) {
  auto* p = static_cast<uint8_t*>(record);
  // Longer names are cut to SIZE_NAME; no NUL is written.
  size_t n = std::min<size_t>(std::strlen(name), SIZE_NAME);
  std::memset(p, ' ', SIZE_NAME);
  std::memcpy(p, name, n);
}

void PutBytes(void* record, uint32_t offset, const void* bytes, uint32_t n) {
  std::memcpy(static_cast<uint8_t*>(record) + offset, bytes, n);
}

void PutU16L(void* record, uint32_t offset, uint16_t value) {
  auto* p = static_cast<uint8_t*>(record) + offset;
  p[0] = static_cast<uint8_t>(value & 0xFF);
  p[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace Q52230::TableData
