/*
 * Presents the two halves of the preset store as banks and remembers a selection. The half is
 * worked out anew at each GetNames call, so it follows the edited program without a notification.
 */
#include "highlevel/HiLvlStorageSection.h"

#include <algorithm>

#include "highlevel/HiLevelStorage.h"

namespace Q52230 {

namespace {
// 64 presets of 600 bytes, 38400 in all.
constexpr unsigned kHalfBytes = kHiLevelSetsPerHalf * sizeof(SHilevelParamSet);
}

CHiLvlStorageSectionImpl::CHiLvlStorageSectionImpl() {
  single.Init("Single", kHiLevelSetsPerHalf, &theHiLevelParamStorage[0], kHalfBytes);
  dual.Init("Double", kHiLevelSetsPerHalf, &theHiLevelParamStorage[kHiLevelSetsPerHalf], kHalfBytes);
}

void CHiLvlStorageSectionImpl::Init(IHostProxy* h, ISection*, ISection* editSection) {
  host = h;
  edit = editSection;
}

std::pair<unsigned, unsigned> CHiLvlStorageSectionImpl::Select(unsigned i, unsigned s) {
  index = std::min(i, unsigned(kHiLevelSetsPerHalf - 1));
  second = s;
  return GetSelection();
}

IBank* CHiLvlStorageSectionImpl::GetNames() {
  // Without an edit section the mode counts as 0, which gives the single half.
  const int mode = edit ? edit->GetParamI(0) : 0;
  return mode == 1 || mode == 3 ? static_cast<IBank*>(&dual) : &single;
}

}  // namespace Q52230
