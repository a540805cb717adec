#pragma once
// Arrays of CF objects; the array holds a reference to each value.
#include "compat/toolbox/MacTypes.h"

using CFArrayRef = const struct __CFArray*;
using CFMutableArrayRef = struct __CFArray*;
struct CFArrayCallBacks {
  int version;
};
extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex capacity, const CFArrayCallBacks* callBacks);
void CFArrayAppendValue(CFMutableArrayRef array, const void* value);
CFIndex CFArrayGetCount(CFArrayRef array);
// Null outside 0 .. count - 1.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
