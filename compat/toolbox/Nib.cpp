/*
 * Turns a nib name and a window name into a window by calling a builder function found in one
 * process-wide map. A nib reference holds just its name; the map is read again when a window is
 * asked for, so one registered after the reference was made is found too. A mutex guards each
 * access to the map.
 */
#include "compat/toolbox/Nib.h"

#include <map>
#include <mutex>
#include <string>

#include "compat/Lasting.h"
#include "compat/toolbox/CFUtil.h"

struct OpaqueIBNibRef {
  std::string name;
};

namespace {

// Declared ahead because the registry's initial entry takes its address.
OSStatus BuildProgressWindow(WindowRef* outWindow);

struct NibRegistry {
  std::mutex lock;
  std::map<std::pair<std::string, std::string>, compat::NibWindowBuilder> windows{
      {{"main", "Progress"}, &BuildProgressWindow}};
};

// Built on the first call, so registrations made during static initialization find it ready.
NibRegistry& Registry() {
  static auto* r = compat::Lasting(new NibRegistry);
  return *r;
}

// The transfer progress window: bar 1000 (0-100), text 100 (two lines: the stage and its progress), cancel
// button 1005 issuing 'not!'.
OSStatus BuildProgressWindow(WindowRef* outWindow) {
  // Rect order is top, left, bottom, right: the window is 420 wide and 136 high, and the bar below
  // is 380 by 20.
  const Rect frame{0, 0, 136, 420};
  WindowRef window = nullptr;
  OSStatus status = CreateNewWindow(kMovableModalWindowClass, kWindowCompositingAttribute, &frame, &window);
  if (status != noErr) return status;
  const OSType sig = MakeOSType("????");
  ControlRef bar = nullptr, text = nullptr, cancel = nullptr;
  const Rect barBounds{20, 20, 40, 400}, textBounds{48, 20, 86, 400}, cancelBounds{96, 310, 116, 400};
  CreateProgressBarControl(window, &barBounds, 0, 0, 100, false, &bar);
  CreateStaticTextControl(window, &textBounds, nullptr, nullptr, &text);
  CreatePushButtonControl(window, &cancelBounds, CFSTR("Cancel"), &cancel);
  const ControlID barId{sig, 1000}, textId{sig, 100}, cancelId{sig, 1005};
  SetControlID(bar, &barId);
  SetControlID(text, &textId);
  SetControlID(cancel, &cancelId);
  SetControlCommandID(cancel, kHICommandCancel);
  *outWindow = window;
  return noErr;
}

bool HasNib(const std::string& name) {
  NibRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (const auto& entry : r.windows) {
    if (entry.first.first == name) return true;
  }
  return false;
}

}  // namespace

// The caller owns the new reference and ends it with DisposeNibReference.
OSStatus CreateNibReference(CFStringRef nibName, IBNibRef* outNib) {
  std::string name;
  if (!outNib || !compat::CFStringToUtf8(nibName, name)) return paramErr;
  if (!HasNib(name)) return fnfErr;
  *outNib = new OpaqueIBNibRef{name};
  return noErr;
}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef, CFStringRef nibName, IBNibRef* outNib) {
  return CreateNibReference(nibName, outNib);
}

void DisposeNibReference(IBNibRef nib) { delete nib; }

OSStatus CreateWindowFromNib(IBNibRef nib, CFStringRef windowName, WindowRef* outWindow) {
  std::string name;
  if (!nib || !outWindow || !compat::CFStringToUtf8(windowName, name)) return paramErr;
  compat::NibWindowBuilder build = nullptr;
  {
    NibRegistry& r = Registry();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.windows.find({nib->name, name});
    // The pointer is copied out and called after the lock is released; a builder that itself
    // registers a window would otherwise deadlock on this non-recursive mutex.
    if (it != r.windows.end()) build = it->second;
  }
  return build ? build(outWindow) : fnfErr;
}

namespace compat {

void RegisterNibWindow(const char* nibName, const char* windowName, NibWindowBuilder build) {
  if (!nibName || !windowName || !build) return;
  NibRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // A second registration under the same pair of names replaces the first, including the built-in
  // one.
  r.windows[{nibName, windowName}] = build;
}

}  // namespace compat
