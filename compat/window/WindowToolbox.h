#pragma once
// Windows, views and controls, the mouse and cursors, menus, drag and drop and the clipboard flags: the
// toolbox calls the GUI framework makes, under the names it uses, completing the core windows and
// controls of compat/toolbox/MacWindows.h. Windows live in a list (front first) with a content rectangle
// in screen coordinates and an offscreen world as their port. Events reach them through their event
// targets (control -> window -> application). What shows them is behind WindowBackend
// (compat/window/WindowBackend.h); the headless one keeps everything offscreen.
#include <cstdint>
#include <vector>

#include "compat/draw/CoreGraphics.h"
#include "compat/draw/QuickDraw.h"
#include "compat/toolbox/CFBundle.h"
#include "compat/toolbox/CarbonEvents.h"
#include "compat/toolbox/Files.h"
#include "compat/toolbox/MacTypes.h"
#include "compat/toolbox/MacWindows.h"

// A handler's status: noErr when it handled the event, else eventNotHandledErr.
inline OSStatus HandledStatus(bool handled) { return handled ? OSStatus(noErr) : OSStatus(eventNotHandledErr); }

// ---- event kinds, parameters and types used by windows, controls and input ----------------------------------
enum : UInt32 {
  kEventMouseDown = 1,
  kEventMouseUp = 2,
  kEventMouseMoved = 5,
  kEventMouseDragged = 6,
  kEventMouseWheelMoved = 10,
  kEventRawKeyDown = 1,
  kEventRawKeyRepeat = 2,
  kEventRawKeyUp = 3,
  kEventRawKeyModifiersChanged = 4,
  kEventWindowDrawContent = 2,
  kEventWindowActivated = 5,
  kEventWindowDeactivated = 6,
  kEventWindowGetClickActivation = 7,
  kEventWindowShown = 24,
  kEventWindowHidden = 25,
  kEventWindowBoundsChanging = 26,
  kEventWindowBoundsChanged = 27,
  kEventWindowCollapse = 66,
  kEventWindowExpand = 69,
  kEventControlHitTest = 3,
  kEventControlClick = 13,
  kEventControlGetClickActivation = 17,
  kEventControlTrack = 51,
  kEventControlInitialize = 1000,
};

constexpr OSType kEventParamMouseLocation = MakeOSType("mloc");
constexpr OSType kEventParamWindowMouseLocation = MakeOSType("wmou");
constexpr OSType kEventParamKeyModifiers = MakeOSType("kmod");
constexpr OSType kEventParamMouseButton = MakeOSType("mbtn");
constexpr OSType kEventParamClickCount = MakeOSType("ccnt");
constexpr OSType kEventParamMouseWheelAxis = MakeOSType("mwax");
constexpr OSType kEventParamMouseWheelDelta = MakeOSType("mwdl");
constexpr OSType kEventParamKeyMacCharCodes = MakeOSType("kchr");
constexpr OSType kEventParamKeyCode = MakeOSType("kcod");
constexpr OSType kEventParamControlPart = MakeOSType("cprt");
constexpr OSType kEventParamCurrentBounds = MakeOSType("crct");
constexpr OSType kEventParamAttributes = MakeOSType("attr");
constexpr OSType kEventParamClickActivation = MakeOSType("clac");
constexpr OSType kEventParamDimensions = MakeOSType("dims");
constexpr OSType kEventParamWindowDefPart = MakeOSType("wdpc");
constexpr OSType kEventParamCGContextRef = MakeOSType("cntx");
constexpr OSType kEventParamControlFeatures = MakeOSType("cftr");
constexpr OSType typeMouseButton = MakeOSType("mbtn");
constexpr OSType typeMouseWheelAxis = MakeOSType("mwax");
constexpr OSType typeClickActivationResult = MakeOSType("clac");
constexpr OSType typeControlPartCode = MakeOSType("cprt");
constexpr OSType typeWindowDefPartCode = MakeOSType("wdpt");
constexpr OSType typeCGContextRef = MakeOSType("cntx");
constexpr OSType typeHIPoint = MakeOSType("hipt");

using EventMouseButton = UInt16;
using EventMouseWheelAxis = UInt16;
enum : EventMouseButton { kEventMouseButtonPrimary = 1, kEventMouseButtonSecondary = 2, kEventMouseButtonTertiary = 3 };

// Platform modifier word.
enum : UInt32 { cmdKey = 1u << 8, shiftKey = 1u << 9, alphaLock = 1u << 10, optionKey = 1u << 11, controlKey = 1u << 12 };

// Click activation: bit 0 activates the window, bit 1 handles the click.
using ClickActivationResult = UInt32;
enum : ClickActivationResult {
  kDoNotActivateAndIgnoreClick = 0,
  kActivateAndIgnoreClick = 1,
  kDoNotActivateAndHandleClick = 2,
  kActivateAndHandleClick = 3,
};

enum : UInt32 { kWindowBoundsChangeSizeChanged = 1u << 2, kWindowBoundsChangeOriginChanged = 1u << 3 };

// ---- windows and ports ----------------------------------------------------------------------------------------
using WindowRegionCode = UInt16;
using WindowPartCode = SInt16;
using WindowDefPartCode = SInt16;
using SRefCon = void*;
using GrafPtr = CGrafPtr;

enum : WindowRegionCode { kWindowStructureRgn = 32, kWindowContentRgn = 33 };
enum : WindowPartCode { inDesk = 0, inNoWindow = 0, inMenuBar = 1, inContent = 3, inDrag = 4, inGrow = 5 };

void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);
Boolean IsWindowCollapsed(WindowRef window);
void SizeWindow(WindowRef window, short width, short height, Boolean update);
void MoveWindow(WindowRef window, short left, short top, Boolean front);
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes);
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
void SetWRefCon(WindowRef window, SRefCon refCon);
SRefCon GetWRefCon(WindowRef window);
OSStatus SetWindowModified(WindowRef window, Boolean modified);
Boolean IsWindowModified(WindowRef window);
WindowRef FrontWindow();
WindowRef GetNextWindow(WindowRef window);
WindowRef ActiveNonFloatingWindow();
Boolean IsWindowActive(WindowRef window);
OSStatus SetUserFocusWindow(WindowRef window);
WindowRef GetUserFocusWindow();
WindowPartCode FindWindow(Point globalPoint, WindowRef* outWindow);
short GetMBarHeight();
namespace compat {
// Whether the user may move the window by its title bar, a window manager's frame included (movable
// at first).
void SetWindowUserMovable(WindowRef window, bool movable);
bool IsWindowUserMovable(WindowRef window);
// The application's icon, which the window manager shows for each of its windows: a PNG file of at most
// 256 pixels a side (null: none). False, keeping the icon there was, when the file cannot be read as one.
bool SetApplicationIconFile(const char* path);
// The same from the PNG image "<name>.png" of the bundle's resources; false when it has none.
bool SetApplicationIconFromBundle(CFBundleRef bundle, const char* name);
struct ApplicationIcon {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // straight-alpha 0xAARRGGBB, rows top-down; empty: no icon
};
const ApplicationIcon& CurrentApplicationIcon();
}  // namespace compat
using WindowPositionMethod = UInt32;
enum : WindowPositionMethod { kWindowCenterOnMainScreen = 1, kWindowCenterOnParentWindow = 2 };
// Centres the window on the main screen, or on the parent window's content; it stays on the screen. A
// parent that is no live window centres it on the main screen.
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method);

// The window's port is an offscreen world of its content size; QuickDraw's current port is shared with
// the drawing layer (GetGWorld/SetGWorld).
CGrafPtr GetWindowPort(WindowRef window);
WindowRef GetWindowFromPort(CGrafPtr port);
void SetPortWindowPort(WindowRef window);
void GetPort(GrafPtr* port);
void SetPort(GrafPtr port);
// Between screen points and points of the current port (a window port: its content's top-left).
void GlobalToLocal(Point* pt);
void LocalToGlobal(Point* pt);

// ---- controls and views -----------------------------------------------------------------------------------------
using HIPoint = CGPoint;
using HIRect = CGRect;
using ControlActionUPP = void (*)(ControlRef, ControlPartCode);
using HIViewID = ControlID;
struct ControlFontStyleRec;

enum : ControlPartCode { kControlFocusNoPart = 0, kControlFocusNextPart = -1, kControlNoPart = 0 };

OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
// A hidden-capable edit field; it gets the raw key events while it has the keyboard focus.
OSStatus CreateEditTextControl(WindowRef window, const Rect* bounds, CFStringRef text, Boolean isPassword,
                               Boolean useInlineInput, const ControlFontStyleRec* style, ControlRef* outControl);
void HideControl(ControlRef control);
void ShowControl(ControlRef control);
Boolean IsControlVisible(ControlRef control);
// Moving the focus sends kEventControlSetFocusPart (part 0 to the control losing it, -1 to the one gaining).
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlPartCode part);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
// The topmost visible control (not the root) under a point of the window's port; 0 when none.
ControlPartCode FindControl(Point localPoint, WindowRef window, ControlRef* outControl);
ControlPartCode HandleControlClick(ControlRef control, Point localPoint, UInt32 modifiers, ControlActionUPP action);
HIViewRef HIViewGetRoot(WindowRef window);
OSStatus HIViewFindByID(HIViewRef start, HIViewID id, HIViewRef* outView);
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child);
OSStatus HIViewGetBounds(HIViewRef view, HIRect* bounds);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
// Between window points and the view's own; a null view stands for the window, whose points count from
// its structure (title bar included), as in a compositing window.
OSStatus HIViewConvertPoint(HIPoint* point, HIViewRef source, HIViewRef destination);
OSStatus HIViewSetNeedsDisplay(HIViewRef view, Boolean needsDisplay);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, Boolean needsDisplay);
// Draws now what is marked for display in the view and its subviews: each gets {'cntl', kEventControlDraw}
// with a context whose origin is its top-left (y down), clipped to the marked area.
OSStatus HIViewRender(HIViewRef view);
// Custom view classes: a class id with the event types its instances handle.
typedef struct OpaqueHIObjectClassRef* HIObjectClassRef;
enum : OSStatus { hiObjectClassExistsErr = -22080 };
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, UInt32 options,
                                  EventHandlerUPP handler, ItemCount numEvents, const EventTypeSpec* events,
                                  void* userData, HIObjectClassRef* outClass);
OSStatus HIObjectUnregisterClass(HIObjectClassRef classRef);
// An instance of a registered class in a window (or unowned with a null window), with its frame.
OSStatus CreateCustomControl(WindowRef window, const Rect* bounds, HIObjectClassRef classRef, ControlRef* outControl);

// ---- mouse and cursors ------------------------------------------------------------------------------------------
void GetGlobalMouse(Point* pt);
// The pointer in the current port's coordinates.
void GetMouse(Point* pt);
Boolean Button();
UInt32 GetCurrentButtonState();
UInt32 GetCurrentKeyModifiers();
// Double-click interval in ticks of 1/60 s.
UInt32 GetDblTime();

using MouseTrackingResult = UInt16;
enum : MouseTrackingResult {
  kMouseTrackingMouseDown = 1,
  kMouseTrackingMouseUp = 2,
  kMouseTrackingMouseExited = 3,
  kMouseTrackingMouseEntered = 4,
  kMouseTrackingMouseDragged = 5,
  kMouseTrackingKeyModifiersChanged = 6,
  kMouseTrackingUserCancelled = 7,
  kMouseTrackingTimedOut = 8,
  kMouseTrackingMouseMoved = 9,
};
// Waits for the next mouse movement or release; the point is in the port's coordinates.
OSStatus TrackMouseLocationWithOptions(GrafPtr port, UInt32 options, EventTimeout timeout, Point* outPoint,
                                       UInt32* outModifiers, MouseTrackingResult* outResult);

using ThemeCursor = SInt32;
enum : ThemeCursor {
  kThemeArrowCursor = 0,
  kThemeCopyArrowCursor = 1,
  kThemeAliasArrowCursor = 2,
  kThemeContextualMenuArrowCursor = 3,
  kThemeIBeamCursor = 4,
  kThemeCrossCursor = 5,
  kThemePlusCursor = 6,
  kThemeWatchCursor = 7,
  kThemeClosedHandCursor = 8,
  kThemeOpenHandCursor = 9,
  kThemePointingHandCursor = 10,
  kThemeCountingUpHandCursor = 11,
  kThemeCountingDownHandCursor = 12,
  kThemeCountingUpAndDownHandCursor = 13,
  kThemeSpinningCursor = 14,
  kThemeResizeLeftCursor = 15,
  kThemeResizeRightCursor = 16,
  kThemeResizeLeftRightCursor = 17,
};
OSStatus SetThemeCursor(ThemeCursor cursor);
ThemeCursor GetCurrentThemeCursor();

#include "compat/window/DragManager.h"
#include "compat/window/MenuManager.h"
#include "compat/window/ThemeControls.h"
