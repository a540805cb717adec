/*
 * Limits a changed key by its neighbours' current values and writes it only when the result
 * differs from the value the page holds.
 */
#include "Source/Common/Layers/KeyTrackOrder.h"

#include <algorithm>

bool ApplyKeyValueChange(XESynthLayer* page, const KeyTriples& triples, int id, int value) {
  const int mode = page->GetTargetMode();
  for (const auto& t : triples) {
    const int low = page->GetParamValue(mode, t[0]), center = page->GetParamValue(mode, t[1]);
    const int high = page->GetParamValue(mode, t[2]);
    int ordered;
    // With center at 60, a low key of 72 becomes 60, while one of 50 stays.
    if (id == t[0]) ordered = std::min(value, center);
    else if (id == t[1]) ordered = std::min(std::max(value, low), high);
    else if (id == t[2]) ordered = std::max(value, center);
    else continue;
    if (ordered != page->GetParamValue(mode, id)) page->PutParamValue(mode, id, ordered);
    return true;
  }
  return false;
}
