#pragma once
// Drag Manager and clipboard flags: drags with items and typed flavours, per-window tracking and receive
// handlers, and the drop action. Included through compat/window/WindowToolbox.h.

typedef struct OpaqueDragRef* DragRef;
using DragItemRef = UInt32;
using FlavorType = OSType;
using FlavorFlags = UInt32;
using DragActions = UInt32;
using DragImageFlags = UInt32;
using DragTrackingMessage = SInt16;
using RgnHandle = struct OpaqueRgnHandle*;

enum : DragActions {
  kDragActionNothing = 0,
  kDragActionCopy = 1,
  kDragActionAlias = 2,
  kDragActionGeneric = 4,
  kDragActionPrivate = 8,
  kDragActionMove = 16,
  kDragActionDelete = 32,
  kDragActionAll = 0xFFFFFFFF,
};
enum : DragTrackingMessage {
  kDragTrackingEnterHandler = 1,
  kDragTrackingEnterWindow = 2,
  kDragTrackingInWindow = 3,
  kDragTrackingLeaveWindow = 4,
  kDragTrackingLeaveHandler = 5,
};
enum : OSStatus { dragNotAcceptedErr = -1857, badDragRefErr = -1850, badDragItemErr = -1851, badDragFlavorErr = -1852 };

// The file record of an 'hfs ' flavour.
struct HFSFlavor {
  OSType fileType;
  OSType fileCreator;
  UInt16 fdFlags;
  FSSpec fileSpec;
};
// The reference of the file a specification names; fnfErr when it does not exist.
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref);

struct EventRecord {
  UInt16 what;
  UInt32 message;
  UInt32 when;
  Point where;
  UInt16 modifiers;
};

RgnHandle NewRgn();
void DisposeRgn(RgnHandle rgn);

using DragTrackingHandlerUPP = OSErr (*)(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag);
using DragReceiveHandlerUPP = OSErr (*)(WindowRef window, void* refCon, DragRef drag);
inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerUPP p) { return p; }
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerUPP p) { return p; }
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window);

OSErr NewDrag(DragRef* drag);
OSErr DisposeDrag(DragRef drag);
// The data is copied into the drag.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef item, FlavorType type, const void* data, Size size, FlavorFlags flags);
OSErr CountDragItems(DragRef drag, UInt16* count);
OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* item);
OSErr CountDragItemFlavors(DragRef drag, DragItemRef item, UInt16* count);
OSErr GetFlavorType(DragRef drag, DragItemRef item, UInt16 index, FlavorType* type);
OSErr GetFlavorDataSize(DragRef drag, DragItemRef item, FlavorType type, Size* size);
// Copies at most *size bytes from offset; *size becomes the count copied.
OSErr GetFlavorData(DragRef drag, DragItemRef item, FlavorType type, void* data, Size* size, UInt32 offset);
OSErr GetDragMouse(DragRef drag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
OSStatus SetDragDropAction(DragRef drag, DragActions action);
OSStatus GetDragDropAction(DragRef drag, DragActions* action);
OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint* offset, DragImageFlags flags);
// Runs the drag until the drop: the pointer's way comes from the backend (headless: the test's script).
OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle region);

// Clipboard flavour flags.
typedef struct OpaqueScrapRef* ScrapRef;
using ScrapFlavorType = OSType;
using ScrapFlavorFlags = UInt32;
enum : OSStatus { noScrapErr = -100, noTypeErr = -102 };
OSStatus GetCurrentScrap(ScrapRef* scrap);
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags* flags);
// Empties the clipboard and makes this process its owner.
OSStatus ClearCurrentScrap();
// Adds a flavour (the bytes are copied); it replaces one of the same type.
OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags flags, Size size, const void* data);
OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* size);
// Copies at most *byteCount bytes; *byteCount becomes the count copied.
OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount, void* destination);
