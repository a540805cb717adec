#pragma once
// Base of the list converters whose items are built on demand (kits, patterns, samples, banks).
// T supplies count() and getat(i), the item's text pair.
#include <string>
#include <utility>

#include "model/StringConverter.h"
#include "model/StringUtils.h"

namespace Q52230 {

template <typename T>
class CStringConverterEnumImplBaseT : public IStringConverter {
 public:
  std::string Format(int value) const override {
    const T& self = static_cast<const T&>(*this);
    if (value < 0 || static_cast<unsigned>(value) >= self.count()) return std::string(2, '\0');
    return self.getat(static_cast<unsigned>(value));
  }

  int Parse(const char* text) const override {
    const T& self = static_cast<const T&>(*this);
    if (!text) text = "";
    unsigned count = self.count();
    unsigned best = count;
    int bestRank = 0;
    for (unsigned i = 0; i < count; ++i) {
      int rank = strcmprank(shorttext(self.getat(i)).c_str(), text);
      if (rank > bestRank) best = i, bestRank = rank;
    }
    return best == count ? 0 : static_cast<int>(best);
  }

  std::pair<int, int> Range() const override {
    return {0, static_cast<int>(static_cast<const T&>(*this).count()) - 1};
  }
};

}  // namespace Q52230
