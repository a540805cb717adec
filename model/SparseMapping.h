#pragma once
// Offers only some of a field's values, numbered without gaps: outer value k is the k-th enabled
// inner value. The two wrappers put the mapping in front of a row's own accessor and converter.
#include <string>
#include <utility>
#include <vector>

#include "model/Accessor.h"
#include "model/StringConverter.h"

namespace Q52230 {

class SparseMapping {
 public:
  void Resize(unsigned count, bool enabled) { this->enabled.assign(count, enabled); }
  void EnableItem(int inner, bool enable);
  unsigned int OuterCount() const;
  int vo2vi(int outer) const;
  int vi2vo(int inner) const;

 private:
  std::vector<bool> enabled;
};

class CAccessorSparseWrap : public IAccessorI {
 public:
  IAccessorI* inner = nullptr;
  SparseMapping* mapping = nullptr;

  int GetRaw(const void* data, unsigned int offset) const override { return inner->GetRaw(data, offset); }
  int PutRaw(void* data, unsigned int offset, int raw) const override { return inner->PutRaw(data, offset, raw); }
  int Get(const void* data, unsigned int offset) const override;
  // Returns the outer value read back, like every other Put.
  int Put(void* data, unsigned int offset, int value) const override;
};

class CStringConverterSparseWrap : public IStringConverter {
 public:
  IStringConverter* inner = nullptr;
  SparseMapping* mapping = nullptr;

  std::string Format(int value) const override { return inner->Format(mapping->vo2vi(value)); }
  int Parse(const char* text) const override { return mapping->vi2vo(inner->Parse(text)); }
  std::pair<int, int> Range() const override { return {0, static_cast<int>(mapping->OuterCount()) - 1}; }
};

}  // namespace Q52230
