#pragma once
// Navigation (file) dialogs. The dialog reports through its event procedure with the selectors below;
// an object filter decides, for every item the browser would list, whether it is shown. Running an
// application-modal dialog returns after the user dismissed it and every callback ran; a window-modal
// one (a sheet) returns at once and its callbacks come later through the event loop. The backend shows
// the dialog (headless: the test's script chooses). Items have Finder types only when one was stored
// (Files.h); an item without a type passes the type list, so that the owner's filter decides by name.
#include "compat/toolbox/CFArray.h"
#include "compat/toolbox/Files.h"
#include "compat/toolbox/MacWindows.h"

typedef struct __NavDialog* NavDialogRef;
using DescType = OSType;
using AEKeyword = OSType;
using NavEventCallbackMessage = SInt32;
using NavUserAction = UInt32;
using NavFilterModes = SInt16;
using NavDialogOptionFlags = UInt32;
using NavCustomControlMessage = SInt32;
using WindowModality = UInt32;

enum : NavEventCallbackMessage {
  kNavCBEvent = 0, kNavCBCustomize = 1, kNavCBStart = 2, kNavCBTerminate = 3, kNavCBAdjustRect = 4,
  kNavCBNewLocation = 5, kNavCBShowDesktop = 6, kNavCBSelectEntry = 7, kNavCBPopupMenuSelect = 8,
  kNavCBAccept = 9, kNavCBCancel = 10, kNavCBAdjustPreview = 11, kNavCBUserAction = 12,
  kNavCBOpenSelection = SInt32(0x80000000u),
};
enum : NavUserAction {
  kNavUserActionNone = 0, kNavUserActionCancel = 1, kNavUserActionOpen = 2, kNavUserActionSaveAs = 3,
  kNavUserActionChoose = 4, kNavUserActionNewFolder = 5,
};
enum : NavFilterModes {
  kNavFilteringBrowserList = 0, kNavFilteringFavorites = 1, kNavFilteringRecents = 2,
  kNavFilteringShortCutVolumes = 3, kNavFilteringLocationPopup = 4,
};
enum : NavDialogOptionFlags {
  kNavAllowPreviews = 0x40,
  kNavAllowMultipleFiles = 0x80,
  kNavSelectDefaultLocation = 0x400,
  kNavPreserveSaveFileExtension = 0x20000,
  kNavDefaultNavDlogOptions = 0xE4,
};
enum : NavCustomControlMessage { kNavCtlSelectCustomType = 25, kNavCtlSetEditFileName = 36 };
enum : WindowModality { kWindowModalityNone = 0, kWindowModalitySystemModal = 1, kWindowModalityAppModal = 2,
                        kWindowModalityWindowModal = 3 };
constexpr DescType typeFSRef = MakeOSType("fsrf");
constexpr DescType typeFSS = MakeOSType("fss ");
constexpr DescType typeAEList = MakeOSType("list");
constexpr OSType kNavGenericSignature = MakeOSType("****");
enum : OSStatus { errAEDescNotFound = -1701 };

// A descriptor: an FSRef (typeFSRef) or a list of them (typeAEList); the data belongs to the descriptor.
struct AEDesc {
  DescType descriptorType;
  void* dataHandle;
};
using AEDescList = AEDesc;

struct NavFileOrFolderInfo {
  UInt16 version;
  Boolean isFolder;
};

// A type popup entry: menuType is the entry's index.
struct NavMenuItemSpec {
  UInt16 version;
  OSType menuCreator;
  OSType menuType;
  Str255 menuItemName;
};

struct NavTypeList {
  OSType componentSignature;
  short reserved;
  short osTypeCount;
  OSType osType[1];
};
using NavTypeListPtr = NavTypeList*;
using NavTypeListHandle = NavTypeList*;

struct NavEventData {
  void* param;  // kNavCBPopupMenuSelect: the NavMenuItemSpec picked
  SInt16 itemHit;
};

struct NavCBRec {
  UInt16 version;
  NavDialogRef context;
  WindowRef window;
  NavEventData eventData;
  NavUserAction userAction;
};
using NavCBRecPtr = NavCBRec*;

struct NavDialogCreationOptions {
  UInt16 version;
  NavDialogOptionFlags optionFlags;
  Point location;
  CFStringRef clientName;
  CFStringRef windowTitle;
  CFStringRef actionButtonLabel;
  CFStringRef cancelButtonLabel;
  CFStringRef saveFileName;
  CFStringRef message;
  UInt32 preferenceKey;
  CFArrayRef popupExtension;
  WindowModality modality;
  WindowRef parentWindow;
};

struct NavReplyRecord {
  UInt16 version;
  Boolean validRecord;
  Boolean replacing;
  AEDescList selection;  // open: the files chosen; save: the folder
  CFStringRef saveFileName;
};

using NavEventProcPtr = void (*)(NavEventCallbackMessage selector, NavCBRecPtr params, void* callBackUD);
using NavEventUPP = NavEventProcPtr;
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* item, void* info, void* callBackUD, NavFilterModes mode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
using NavPreviewUPP = void*;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr p) { return p; }
inline void DisposeNavEventUPP(NavEventUPP) {}
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr p) { return p; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}

OSStatus NavGetDefaultDialogCreationOptions(NavDialogCreationOptions* options);
// The options' strings and array are retained by the dialog.
OSStatus NavCreateChooseFileDialog(const NavDialogCreationOptions* options, NavTypeListHandle typeList,
                                   NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                                   void* clientData, NavDialogRef* outDialog);
OSStatus NavCreatePutFileDialog(const NavDialogCreationOptions* options, OSType fileType, OSType fileCreator,
                                NavEventUPP eventProc, void* clientData, NavDialogRef* outDialog);
OSStatus NavDialogRun(NavDialogRef dialog);
OSStatus NavCustomControl(NavDialogRef dialog, NavCustomControlMessage selector, void* params);
NavUserAction NavDialogGetUserAction(NavDialogRef dialog);
// paramErr when the user has not accepted.
OSStatus NavDialogGetReply(NavDialogRef dialog, NavReplyRecord* reply);
OSStatus NavDisposeReply(NavReplyRecord* reply);
void NavDialogDispose(NavDialogRef dialog);

OSErr AECountItems(const AEDescList* list, long* count);
// index is 1-based; desiredType typeFSRef (or typeFSS, which gives an FSSpec).
OSErr AEGetNthPtr(const AEDescList* list, long index, DescType desiredType, AEKeyword* keyword, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
OSErr AEDisposeDesc(AEDesc* desc);
