/*
 * Answers a selector from a mutex-guarded table of overrides first and from two built-in values
 * otherwise. An override therefore also works for a selector that the built-in part refuses.
 */
#include "compat/Lasting.h"
#include "compat/toolbox/Gestalt.h"

#include <map>
#include <mutex>

namespace {

struct Overrides {
  std::mutex lock;
  std::map<OSType, SInt32> values;
};

Overrides& TheOverrides() {
  static auto* o = compat::Lasting(new Overrides);
  return *o;
}

}  // namespace

OSErr Gestalt(OSType selector, SInt32* response) {
  if (!response) return paramErr;
  {
    Overrides& o = TheOverrides();
    std::lock_guard<std::mutex> guard(o.lock);
    auto it = o.values.find(selector);
    if (it != o.values.end()) {
      *response = it->second;
      return noErr;
    }
  }
  if (selector == gestaltSystemVersion) {
    *response = 0x1049;
  } else if (selector == gestaltMenuMgrAttr) {
    *response = gestaltMenuMgrAquaLayoutMask;
  } else {
    return gestaltUndefSelectorErr;
  }
  return noErr;
}

namespace compat {

void OverrideGestalt(OSType selector, SInt32 value) {
  std::lock_guard<std::mutex> guard(TheOverrides().lock);
  // Assigning through the index replaces an earlier override of the same selector, so the last
  // call wins.
  TheOverrides().values[selector] = value;
}

void ClearGestaltOverrides() {
  std::lock_guard<std::mutex> guard(TheOverrides().lock);
  // Afterwards each selector gets its built-in answer again.
  TheOverrides().values.clear();
}

}  // namespace compat
