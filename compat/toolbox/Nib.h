#pragma once
// Interface-builder files, described in code: a nib is a name with windows built by registered
// functions. The toolbox describes nib "main" (window "Progress"); later code registers its own.
#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/MacWindows.h"

typedef struct OpaqueIBNibRef* IBNibRef;

// fnfErr when no window is registered under the nib's name. The bundle is not consulted: every nib of
// the process is described in code.
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib);
OSStatus CreateNibReferenceWithCFBundle(CFBundleRef bundle, CFStringRef nibName, IBNibRef* outNib);
void DisposeNibReference(IBNibRef nib);
// fnfErr when the nib holds no window of that name.
OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow);

namespace compat {
using NibWindowBuilder = OSStatus (*)(WindowRef* outWindow);
void RegisterNibWindow(const char* nibName, const char* windowName, NibWindowBuilder build);
}  // namespace compat
