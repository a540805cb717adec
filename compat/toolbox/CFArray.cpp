/*
 * Stores CF references in a vector that grows as needed, whatever capacity or callbacks the
 * creator passes; values are always handled as CF objects.
 */
#include "compat/toolbox/CFArray.h"

#include <vector>

struct __CFArray : __CFRuntimeBase {
  std::vector<CFTypeRef> values;
  ~__CFArray() override {
    for (CFTypeRef v : values) CFRelease(v);
  }
};

const CFArrayCallBacks kCFTypeArrayCallBacks{0};

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks*) { return new __CFArray; }

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
  // A null value is skipped, so the count can be lower than the number of appends.
  if (array && value) array->values.push_back(CFRetain(value));
}

CFIndex CFArrayGetCount(CFArrayRef array) { return array ? CFIndex(array->values.size()) : 0; }

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
  if (!array || index < 0 || size_t(index) >= array->values.size()) return nullptr;
  return array->values[size_t(index)];
}
