#pragma once
// The core of windows and controls: what nib windows and the progress window need (a window with a
// title, shown or hidden, holding controls found by ID, with values, texts, enable state and commands).
// Each window and control owns an event target: control -> window -> application.
// The window layer builds the rest (bounds, ports, views, focus, input) on these records
// (compat/toolbox/WindowRecords.h).
#include <string>
#include <vector>

#include "compat/toolbox/CarbonEvents.h"

typedef struct OpaqueControlRef* ControlRef;
typedef ControlRef HIViewRef;
using WindowClass = UInt32;
using WindowAttributes = UInt32;
using ControlPartCode = SInt16;

enum : WindowClass { kAlertWindowClass = 1, kMovableModalWindowClass = 3, kDocumentWindowClass = 6 };
enum : WindowAttributes { kWindowNoAttributes = 0, kWindowCloseBoxAttribute = 1u << 0,
                          kWindowCompositingAttribute = 1u << 19 };
enum : OSStatus { errUnknownControl = -30584, errDataNotSupported = -30580 };
enum : ControlPartCode { kControlEntireControl = 0 };
constexpr ResType kControlStaticTextCFStringTag = MakeOSType("cfst");
constexpr ResType kControlEditTextCFStringTag = MakeOSType("cfst");

struct ControlID {
  OSType signature;
  SInt32 id;
};

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* bounds,
                         WindowRef* outWindow);
// Sends {'wind', kEventWindowDispose} to the window, then disposes of its controls and itself.
void DisposeWindow(WindowRef window);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle);
EventTargetRef GetWindowEventTarget(WindowRef window);

OSStatus CreateProgressBarControl(WindowRef window, const Rect* bounds, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl);
OSStatus CreateStaticTextControl(WindowRef window, const Rect* bounds, CFStringRef text, const void* style,
                                 ControlRef* outControl);
OSStatus CreatePushButtonControl(WindowRef window, const Rect* bounds, CFStringRef title, ControlRef* outControl);
void DisposeControl(ControlRef control);
OSStatus SetControlID(ControlRef control, const ControlID* id);
OSStatus GetControlID(ControlRef control, ControlID* outId);
// errUnknownControl when the window holds no control with this signature and id.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
WindowRef GetControlOwner(ControlRef control);
EventTargetRef GetControlEventTarget(ControlRef control);
OSStatus SetControlCommandID(ControlRef control, UInt32 commandID);
OSStatus GetControlCommandID(ControlRef control, UInt32* outCommandID);
// The value is kept within minimum and maximum.
void SetControl32BitValue(ControlRef control, SInt32 value);
SInt32 GetControl32BitValue(ControlRef control);
void SetControl32BitMinimum(ControlRef control, SInt32 minimum);
void SetControl32BitMaximum(ControlRef control, SInt32 maximum);
SInt32 GetControl32BitMinimum(ControlRef control);
SInt32 GetControl32BitMaximum(ControlRef control);
// Text tags take and give a CFStringRef (GetControlData hands out a new reference).
OSStatus SetControlData(ControlRef control, ControlPartCode part, ResType tag, Size size, const void* data);
OSStatus GetControlData(ControlRef control, ControlPartCode part, ResType tag, Size bufferSize, void* buffer,
                        Size* outActualSize);
OSStatus EnableControl(ControlRef control);
OSStatus DisableControl(ControlRef control);
Boolean IsControlEnabled(ControlRef control);
void Draw1Control(ControlRef control);

namespace compat::headless {
// The windows that are shown, oldest first.
std::vector<WindowRef> VisibleWindows();
// A click on the control: {'cntl', kEventControlHit} to the control, then, when it has a command, the
// command event {'cmds', kEventCommandProcess} with its HICommand to the control's window (it travels
// up to the application). Nothing happens for a disabled control; false then.
bool ClickControl(ControlRef control);
// How often the control was drawn.
int ControlDrawCount(ControlRef control);
// The control's text as UTF-8 (title or static text).
std::string ControlText(ControlRef control);
}  // namespace compat::headless
