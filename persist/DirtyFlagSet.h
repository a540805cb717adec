#pragma once
// What a load changed: the stream and .PCG readers set flags, the selective send-all and the loaders
// read them. Flags are only ever set during one load.
#include <bitset>
#include <cstdint>

namespace Q52230 {

class CDirtyFlagSet {
 public:
  // Out-of-range banks throw std::out_of_range.
  void setProgramDirty(int bank) { programDirty.set(size_t(bank)); }
  void setCombinationDirty(int bank) { combinationDirty.set(size_t(bank)); }
  void setSequenceDirty(int bank) { sequenceDirty.set(size_t(bank)); }

  bool isDirty() const {
    return programDirty.any() || combinationDirty.any() || sequenceDirty.any() || drumKitDirty || globalDirty ||
           arpPatternDirty || currentDirty;
  }

  std::bitset<6> programDirty;
  std::bitset<4> combinationDirty;
  std::bitset<1> sequenceDirty;
  uint32_t drumKitDirty = 0;
  uint32_t globalDirty = 0;
  uint32_t arpPatternDirty = 0;
  uint32_t currentDirty = 0;
};

}  // namespace Q52230
