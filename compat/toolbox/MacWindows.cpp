/*
 * Keeps windows and controls as heap records that callers hold by pointer, and reports what
 * happens to them through optional hooks, so that a window layer can follow without being called
 * directly. One shared list holds the existing windows, and each window lists its controls.
 * Setters write the record first and call the hook afterwards, so a hook reads the new state.
 * Disposal runs the other way: events and hooks go out while the record is still whole, then the
 * memory is freed. Events sent to a control or window start at the target that its record owns.
 */
#include "compat/toolbox/MacWindows.h"

#include <algorithm>

#include "compat/Lasting.h"
#include "compat/toolbox/CFUtil.h"
#include "compat/toolbox/WindowRecords.h"

namespace {

// Windows are appended when created and erased when disposed of, so the order is by age;
// VisibleWindows depends on that.
std::vector<WindowRef>& AllWindows() {
  static auto* windows = compat::Lasting(new std::vector<WindowRef>);
  return *windows;
}

}  // namespace

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                         WindowRef* outWindow) {
  if (!outWindow) return paramErr;
  auto* w = new OpaqueWindowPtr;
  w->target = NewEventTarget(GetApplicationEventTarget());
  w->windowClass = windowClass;
  w->attributes = attributes;
  if (bounds) w->bounds = *bounds;
  AllWindows().push_back(w);
  *outWindow = w;
  // Called last, when the window is already in the list and the caller's variable is set, so the
  // hook can use both.
  if (compat::TheWindowLayerHooks().windowCreated) compat::TheWindowLayerHooks().windowCreated(w);
  return noErr;
}

// The order matters: handlers of the dispose event and the hook still find the window with its
// controls and target. After that the controls go, then the target that their own targets were
// created under, then the list entry and the record.
void DisposeWindow(WindowRef window) {
  if (!window) return;
  EventRef event = nullptr;
  if (CreateEvent(nullptr, kEventClassWindow, kEventWindowDispose, 0, 0, &event) == noErr) {
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    SendEventToEventTarget(event, window->target);
    ReleaseEvent(event);
  }
  if (compat::TheWindowLayerHooks().windowDisposed) compat::TheWindowLayerHooks().windowDisposed(window);
  // A copy, because DisposeControl erases the control from window->controls, which would
  // invalidate the iterators of a loop over the original.
  std::vector<ControlRef> controls = window->controls;
  for (ControlRef c : controls) DisposeControl(c);
  DisposeEventTarget(window->target);
  auto& all = AllWindows();
  all.erase(std::remove(all.begin(), all.end(), window), all.end());
  delete window;
}

namespace {

// Returns early when nothing changes, so showing a window that is already visible does not call
// the hook again.
void SetVisible(WindowRef window, bool visible) {
  if (!window || window->visible == visible) return;
  window->visible = visible;
  if (compat::TheWindowLayerHooks().windowShownOrHidden) compat::TheWindowLayerHooks().windowShownOrHidden(window);
}

}  // namespace

void ShowWindow(WindowRef window) { SetVisible(window, true); }
void HideWindow(WindowRef window) { SetVisible(window, false); }

Boolean IsWindowVisible(WindowRef window) { return window && window->visible; }

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title) {
  // Converted into a local first, so a failed conversion leaves the old title in place.
  std::string text;
  if (!window || !compat::CFStringToUtf8(title, text)) return paramErr;
  window->title = text;
  return noErr;
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle) {
  if (!window || !outTitle) return paramErr;
  *outTitle = compat::Utf8ToCFString(window->title);
  return noErr;
}

// One set of hooks for the whole process, made on first use and returned by reference so that it
// can be filled in. A hook may stay unset; the callers here test it before calling.
compat::WindowLayerHooks& compat::TheWindowLayerHooks() {
  static WindowLayerHooks hooks;
  return hooks;
}

EventTargetRef GetWindowEventTarget(WindowRef window) { return window ? window->target : nullptr; }

namespace {

void Changed(ControlRef control) {
  if (compat::TheWindowLayerHooks().controlChanged) compat::TheWindowLayerHooks().controlChanged(control);
}

}  // namespace

// Shared first step of the Create...Control calls. It does not report a change, since
// kind-specific fields are still to come; the caller sets those and then triggers the hook. The
// window's target becomes the parent of the control's target, which is what lets events travel
// upwards.
OSStatus compat::AddToolboxControl(WindowRef window, const Rect* bounds, OSType kind, ControlRef* outControl) {
  if (!window || !outControl) return paramErr;
  auto* c = new OpaqueControlRef;
  c->target = NewEventTarget(window->target);
  c->owner = window;
  c->kind = kind;
  if (bounds) c->bounds = *bounds;
  window->controls.push_back(c);
  *outControl = c;
  return noErr;
}

OSStatus CreateProgressBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean, ControlRef* outControl) {
  OSStatus status = compat::AddToolboxControl(window, bounds, MakeOSType("pbar"), outControl);
  if (status != noErr) return status;
  (*outControl)->minimum = minimum;
  (*outControl)->maximum = maximum;
  // The range must be stored before this call, because the value is clamped to it: 150 in a range
  // of 0 to 100 is stored as 100. The call also reports the new control.
  SetControl32BitValue(*outControl, value);
  return noErr;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const void*,
                                 ControlRef* outControl) {
  OSStatus status = compat::AddToolboxControl(window, bounds, MakeOSType("stxt"), outControl);
  if (status != noErr) return status;
  if (text) compat::CFStringToUtf8(text, (*outControl)->text);
  Changed(*outControl);
  return noErr;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl) {
  OSStatus status = compat::AddToolboxControl(window, bounds, MakeOSType("push"), outControl);
  if (status != noErr) return status;
  if (title) compat::CFStringToUtf8(title, (*outControl)->text);
  Changed(*outControl);
  return noErr;
}

// The hook runs while owner and target are still valid. Erasing the control from its owner's list
// keeps GetControlByID and DisposeWindow from reaching freed memory.
void DisposeControl(ControlRef control) {
  if (!control) return;
  if (compat::TheWindowLayerHooks().controlDisposed) compat::TheWindowLayerHooks().controlDisposed(control);
  if (control->owner) {
    auto& list = control->owner->controls;
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
  }
  DisposeEventTarget(control->target);
  delete control;
}

OSStatus SetControlID(ControlRef control, const ControlID* id) {
  if (!control || !id) return paramErr;
  control->id = *id;
  return noErr;
}

OSStatus GetControlID(ControlRef control, ControlID* outId) {
  if (!control || !outId) return paramErr;
  *outId = control->id;
  return noErr;
}

OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl) {
  if (!window || !id || !outControl) return paramErr;
  // Signature and number must both match. IDs are not checked for duplicates when set, so with two
  // equal ones the control added first is found.
  for (ControlRef c : window->controls) {
    if (c->id.signature == id->signature && c->id.id == id->id) {
      *outControl = c;
      return noErr;
    }
  }
  *outControl = nullptr;
  return errUnknownControl;
}

WindowRef GetControlOwner(ControlRef control) { return control ? control->owner : nullptr; }
EventTargetRef GetControlEventTarget(ControlRef control) { return control ? control->target : nullptr; }

OSStatus SetControlCommandID(ControlRef control, UInt32 commandID) {
  if (!control) return paramErr;
  control->commandID = commandID;
  Changed(control);  // the OK button is drawn as the default
  return noErr;
}

OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID) {
  if (!control || !outCommandID) return paramErr;
  *outCommandID = control->commandID;
  return noErr;
}

void SetControl32BitValue(ControlRef control, SInt32 value) {
  if (!control) return;
  // std::clamp requires an upper bound not below the lower one, and the two setters can cross them
  // for a while. With minimum 10 and maximum 5 the range becomes 10 to 10, and the value 10.
  control->value = std::clamp(value, control->minimum, std::max(control->minimum, control->maximum));
  Changed(control);
}

SInt32 GetControl32BitValue(ControlRef control) { return control ? control->value : 0; }

void SetControl32BitMinimum(ControlRef control, SInt32 minimum) {
  if (!control) return;
  control->minimum = minimum;
  // Applies the new limit to the present value: raising the minimum from 0 to 20 moves a value of
  // 5 to 20. Lowering it again does not bring the 5 back.
  SetControl32BitValue(control, control->value);
}

void SetControl32BitMaximum(ControlRef control, SInt32 maximum) {
  if (!control) return;
  control->maximum = maximum;
  SetControl32BitValue(control, control->value);
}

SInt32 GetControl32BitMinimum(ControlRef control) { return control ? control->minimum : 0; }
SInt32 GetControl32BitMaximum(ControlRef control) { return control ? control->maximum : 0; }

OSStatus SetControlData(ControlRef control, ControlPartCode, ResType tag, Size size, const void* data) {
  if (!control || !data) return paramErr;
  // The data is a pointer to a CFStringRef, not the string itself, so the size must be that of one
  // reference. The edit text tag has the same code as the static text tag and is accepted too.
  if (tag != kControlStaticTextCFStringTag || size != Size(sizeof(CFStringRef))) return errDataNotSupported;
  std::string text;
  if (!compat::CFStringToUtf8(*static_cast<const CFStringRef*>(data), text)) return paramErr;
  control->text = text;
  Changed(control);
  return noErr;
}

OSStatus GetControlData(ControlRef control, ControlPartCode, ResType tag, Size bufferSize, void* buffer,
                        Size* outActualSize) {
  if (!control) return paramErr;
  if (tag != kControlStaticTextCFStringTag) return errDataNotSupported;
  // Set before the buffer is looked at, so a caller can pass a null buffer to ask for the size
  // alone.
  if (outActualSize) *outActualSize = sizeof(CFStringRef);
  if (!buffer) return noErr;
  if (bufferSize < Size(sizeof(CFStringRef))) return paramErr;
  *static_cast<CFStringRef*>(buffer) = compat::Utf8ToCFString(control->text);
  return noErr;
}

OSStatus EnableControl(ControlRef control) {
  if (!control) return paramErr;
  control->enabled = true;
  Changed(control);
  return noErr;
}

OSStatus DisableControl(ControlRef control) {
  if (!control) return paramErr;
  control->enabled = false;
  Changed(control);
  return noErr;
}

Boolean IsControlEnabled(ControlRef control) { return control && control->enabled; }

// Draws nothing itself: it counts the request, which ControlDrawCount reports, and leaves the
// drawing to the hook.
void Draw1Control(ControlRef control) {
  if (!control) return;
  ++control->drawCount;
  Changed(control);
}

namespace compat::headless {

std::vector<WindowRef> VisibleWindows() {
  std::vector<WindowRef> shown;
  for (WindowRef w : AllWindows()) {
    if (w->visible) shown.push_back(w);
  }
  return shown;
}

bool ClickControl(ControlRef control) {
  if (!control || !control->enabled) return false;
  const UInt32 commandID = control->commandID;  // a hit handler may dispose of the control
  // Read before the hit is sent for the same reason as the command. Starting at the window's
  // target means that the control's own handlers do not see the command event.
  EventTargetRef commandTarget = control->owner ? control->owner->target : control->target;
  EventRef hit = nullptr;
  CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &hit);
  SetEventParameter(hit, kEventParamDirectObject, typeControlRef, sizeof control, &control);
  SendEventToEventTarget(hit, control->target);
  ReleaseEvent(hit);
  // A command ID of 0 counts as no command, so such a control sends the hit alone.
  if (commandID) {
    HICommand command{0, commandID};
    EventRef cmd = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &cmd);
    SetEventParameter(cmd, kEventParamDirectObject, typeHICommand, sizeof command, &command);
    SendEventToEventTarget(cmd, commandTarget);
    ReleaseEvent(cmd);
  }
  return true;
}

int ControlDrawCount(ControlRef control) { return control ? control->drawCount : 0; }
std::string ControlText(ControlRef control) { return control ? control->text : std::string(); }

}  // namespace compat::headless
