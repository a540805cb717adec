/*
 * Keeps drags and the clipboard in process memory and plays pointer steps through the handlers
 * installed on windows. A drag is created, filled with flavours under item references and then
 * run: TrackDrag gets the steps from the current backend, and RunIncomingDrag feeds them to
 * MoveIncomingDrag and ends with DropIncomingDrag. The drag records the window it is over between
 * steps, which is how enter and leave messages are paired. Clipboard writes go to a local map that
 * is then offered whole to the backend; reads come from the backend's clipboard if it has one,
 * otherwise from that map.
 */
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "compat/window/HeadlessWindows.h"
#include "compat/window/WindowState.h"

using namespace compat::window_internal;

namespace {

struct Flavor {
  FlavorType type = 0;
  std::vector<UInt8> bytes;
};
// The reference is whatever number the caller chose, not a position. Flavours keep the order they
// were added in, which is the order GetFlavorType counts through.
struct DragItem {
  DragItemRef ref = 0;
  std::vector<Flavor> flavors;
};

}  // namespace

struct OpaqueDragRef {
  std::vector<DragItem> items;
  Point mouse{};
  SInt16 modifiers = 0;
  DragActions dropAction = kDragActionNothing;
  bool hasImage = false;
  WindowRef over = nullptr;  // the window an incoming drag is over
};
struct OpaqueRgnHandle {};

namespace {

// The register of drags not yet disposed. It is searched by pointer value alone, so a stale
// reference can be looked up without reading its memory.
std::unordered_set<DragRef>& LiveDrags() {
  static std::unordered_set<DragRef> drags;
  return drags;
}
bool Live(DragRef d) { return d && LiveDrags().count(d) != 0; }

// The pointer leads into the drag's vector, so adding another item can invalidate it; look the
// item up again on each call.
DragItem* FindItem(DragRef d, DragItemRef ref) {
  if (!Live(d)) return nullptr;
  for (DragItem& i : d->items)
    if (i.ref == ref) return &i;
  return nullptr;
}

// Null stands for a dead drag, an unknown item or a missing flavour alike, so callers answer all
// three with one error.
Flavor* FindFlavor(DragRef d, DragItemRef ref, FlavorType type) {
  DragItem* item = FindItem(d, ref);
  if (!item) return nullptr;
  for (Flavor& f : item->flavors)
    if (f.type == type) return &f;
  return nullptr;
}

// The handlers' results are ignored: one that returns an error does not keep the later ones from
// running.
void Track(WindowRef w, DragTrackingMessage message, DragRef drag) {
  if (!IsLiveWindow(w)) return;
  // Handlers may remove themselves while they run.
  auto handlers = Ext(w)->tracking;
  for (const auto& h : handlers) h.handler(message, w, h.refCon, drag);
}

// Only the content area counts. Over a title bar or outside the windows the result is null, and
// the drag is then over no window.
WindowRef VisibleWindowAt(Point where) {
  WindowRef w = nullptr;
  return FindWindow(where, &w) == inContent ? w : nullptr;
}

std::vector<ScrapFlavorType> g_scrapTypes;  // offered by "another application" in headless tests
std::map<ScrapFlavorType, std::vector<UInt8>> g_scrap;  // what we put on the clipboard

}  // namespace

OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref) {
  // The path must end inside its array, because stat reads up to the terminating zero.
  if (!spec || !ref || std::memchr(spec->path, 0, sizeof(spec->path)) == nullptr) return paramErr;
  struct stat st;
  if (stat(spec->path, &st) != 0) return fnfErr;
  std::memcpy(ref->path, spec->path, sizeof(ref->path));
  return noErr;
}

RgnHandle NewRgn() { return new OpaqueRgnHandle; }
void DisposeRgn(RgnHandle rgn) { delete rgn; }

// A window can hold several handlers, and they run in the order installed. Nothing stops the same
// handler from being added twice with different refCons.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window, void* refCon) {
  if (!handler || !Ext(window)) return paramErr;
  Ext(window)->tracking.push_back({handler, refCon});
  return noErr;
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window, void* refCon) {
  if (!handler || !Ext(window)) return paramErr;
  Ext(window)->receive.push_back({handler, refCon});
  return noErr;
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP handler, WindowRef window) {
  if (!Ext(window)) return paramErr;
  auto& h = Ext(window)->tracking;
  // The match is on the handler alone, so if it was installed twice, one call removes just the
  // earlier entry.
  auto it = std::find_if(h.begin(), h.end(), [handler](const WindowExt::Tracking& t) { return t.handler == handler; });
  if (it == h.end()) return paramErr;
  h.erase(it);
  return noErr;
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP handler, WindowRef window) {
  if (!Ext(window)) return paramErr;
  auto& h = Ext(window)->receive;
  auto it = std::find_if(h.begin(), h.end(), [handler](const WindowExt::Receive& r) { return r.handler == handler; });
  if (it == h.end()) return paramErr;
  h.erase(it);
  return noErr;
}

OSErr NewDrag(DragRef* drag) {
  if (!drag) return paramErr;
  *drag = new OpaqueDragRef;
  LiveDrags().insert(*drag);
  return noErr;
}

OSErr DisposeDrag(DragRef drag) {
  if (!Live(drag)) return badDragRefErr;
  // The reference leaves the register before the memory is freed, so a later call with it fails
  // the Live test.
  LiveDrags().erase(drag);
  delete drag;
  return noErr;
}

// An item comes into being with its first flavour: two different types added under reference 7
// give one item with two flavours. A type the item already has is refused and its first bytes
// stay. The flags are not stored.
OSErr AddDragItemFlavor(DragRef drag, DragItemRef ref, FlavorType type, const void* data, Size size, FlavorFlags) {
  if (!Live(drag) || size < 0 || (size > 0 && !data)) return paramErr;
  DragItem* item = FindItem(drag, ref);
  if (!item) {
    drag->items.push_back(DragItem{ref, {}});
    item = &drag->items.back();
  }
  for (const Flavor& f : item->flavors)
    if (f.type == type) return -1854;  // duplicateFlavorErr
  Flavor f;
  f.type = type;
  if (size > 0) f.bytes.assign(static_cast<const UInt8*>(data), static_cast<const UInt8*>(data) + size);
  item->flavors.push_back(std::move(f));
  return noErr;
}

OSErr CountDragItems(DragRef drag, UInt16* count) {
  if (!Live(drag) || !count) return badDragRefErr;
  *count = static_cast<UInt16>(drag->items.size());
  return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef drag, UInt16 index, DragItemRef* ref) {
  // Indexes count from 1, so index 1 reads items[0]. Refusing 0 here keeps index - 1 from running
  // below the start of the vector.
  if (!Live(drag) || !ref || index < 1 || index > drag->items.size()) return badDragItemErr;
  *ref = drag->items[index - 1].ref;
  return noErr;
}

OSErr CountDragItemFlavors(DragRef drag, DragItemRef ref, UInt16* count) {
  DragItem* item = FindItem(drag, ref);
  if (!item || !count) return badDragItemErr;
  *count = static_cast<UInt16>(item->flavors.size());
  return noErr;
}

OSErr GetFlavorType(DragRef drag, DragItemRef ref, UInt16 index, FlavorType* type) {
  DragItem* item = FindItem(drag, ref);
  if (!item || !type || index < 1 || index > item->flavors.size()) return badDragFlavorErr;
  *type = item->flavors[index - 1].type;
  return noErr;
}

OSErr GetFlavorDataSize(DragRef drag, DragItemRef ref, FlavorType type, Size* size) {
  Flavor* f = FindFlavor(drag, ref, type);
  if (!f || !size) return badDragFlavorErr;
  *size = static_cast<Size>(f->bytes.size());
  return noErr;
}

OSErr GetFlavorData(DragRef drag, DragItemRef ref, FlavorType type, void* data, Size* size, UInt32 offset) {
  Flavor* f = FindFlavor(drag, ref, type);
  if (!f || !size || *size < 0) return badDragFlavorErr;
  // With 10 bytes stored, offset 4 and *size 20, have is 6 and 6 bytes are copied. Offset 12 gives
  // 0 and still succeeds. Comparing first matters because the unsigned subtraction would wrap to a
  // huge count.
  const size_t have = f->bytes.size() > offset ? f->bytes.size() - offset : 0;
  const size_t n = std::min(have, static_cast<size_t>(*size));
  // With null data nothing is copied, yet *size still receives the count that would have been.
  if (n && data) std::memcpy(data, f->bytes.data() + offset, n);
  *size = static_cast<Size>(n);
  return noErr;
}

OSErr GetDragMouse(DragRef drag, Point* mouse, Point* pinned) {
  if (!Live(drag)) return badDragRefErr;
  if (mouse) *mouse = drag->mouse;
  if (pinned) *pinned = drag->mouse;
  return noErr;
}

// One modifier word is kept per step, so the current, mouse-down and mouse-up values are the same.
OSErr GetDragModifiers(DragRef drag, SInt16* modifiers, SInt16* down, SInt16* up) {
  if (!Live(drag)) return badDragRefErr;
  if (modifiers) *modifiers = drag->modifiers;
  if (down) *down = drag->modifiers;
  if (up) *up = drag->modifiers;
  return noErr;
}

OSStatus SetDragDropAction(DragRef drag, DragActions action) {
  if (!Live(drag)) return badDragRefErr;
  drag->dropAction = action;
  return noErr;
}

OSStatus GetDragDropAction(DragRef drag, DragActions* action) {
  if (!Live(drag) || !action) return badDragRefErr;
  *action = drag->dropAction;
  return noErr;
}

// Only whether an image was given is remembered; the image, offset and flags are not kept.
OSStatus SetDragImageWithCGImage(DragRef drag, CGImageRef image, const HIPoint*, DragImageFlags) {
  if (!Live(drag)) return badDragRefErr;
  drag->hasImage = image != nullptr;
  return noErr;
}

OSErr TrackDrag(DragRef drag, const EventRecord* event, RgnHandle) {
  if (!Live(drag)) return badDragRefErr;
  Point start = event ? event->where : Point{0, 0};
  std::vector<compat::DragStep> steps = compat::CurrentWindowBackend().TrackDrag(drag, start);
  // No steps counts as a cancelled drag. Otherwise the result is noErr even if no window took the
  // drop, so the caller learns the outcome from GetDragDropAction.
  if (steps.empty()) return userCanceledErr;
  compat::headless::RunIncomingDrag(drag, steps);
  return noErr;
}

namespace compat::headless {

bool MoveIncomingDrag(DragRef drag, Point where, SInt16 modifiers) {
  if (!Live(drag)) return false;
  // Position and modifiers are stored before any handler runs, so a handler that asks the drag for
  // them sees this step's values.
  drag->mouse = where;
  drag->modifiers = modifiers;
  WindowRef w = VisibleWindowAt(where);
  // The window may have closed since the last step; forgetting it here means no leave message is
  // sent to it.
  if (!IsLiveWindow(drag->over)) drag->over = nullptr;
  if (w != drag->over) {
    if (drag->over) Track(drag->over, kDragTrackingLeaveWindow, drag);
    drag->over = w;
    if (w) Track(w, kDragTrackingEnterWindow, drag);
  }
  // The pointer may be over no window, or an enter handler may have just closed this one.
  if (!IsLiveWindow(w)) return false;
  // The window's tracking handler shows whether the spot takes the drag through the cursor it sets.
  SetThemeCursor(kThemeArrowCursor);
  Track(w, kDragTrackingInWindow, drag);
  // The arrow was set just before, so a copy or alias cursor now comes from this step and is not
  // left over from an earlier one. The window is tested again below because a handler may have
  // closed it.
  const ThemeCursor shown = GetCurrentThemeCursor();
  return IsLiveWindow(w) && !Ext(w)->receive.empty() &&
         (shown == kThemeCopyArrowCursor || shown == kThemeAliasArrowCursor);
}

DragActions DropIncomingDrag(DragRef drag) {
  if (!Live(drag)) return kDragActionNothing;
  WindowRef over = drag->over;
  // Cleared before the handlers run, so a second drop or leave finds no window and does nothing.
  drag->over = nullptr;
  if (!IsLiveWindow(over)) return kDragActionNothing;
  // Working on a copy lets a handler remove itself while it runs. The first one to return noErr
  // takes the drop, and those after it are not asked.
  auto handlers = Ext(over)->receive;
  for (const auto& h : handlers)
    if (h.handler(over, h.refCon, drag) == noErr) break;
  // The leave message follows the drop whether or not a handler accepted it. Track checks the
  // window again, since a receive handler may have closed it.
  Track(over, kDragTrackingLeaveWindow, drag);
  return drag->dropAction;
}

void LeaveIncomingDrag(DragRef drag) {
  if (!Live(drag)) return;
  WindowRef over = drag->over;
  drag->over = nullptr;
  if (IsLiveWindow(over)) Track(over, kDragTrackingLeaveWindow, drag);
}

// For one step in window A and one in window B, A gets enter, in and leave, B gets enter and in,
// then B's receive handlers run and B gets leave.
DragActions RunIncomingDrag(DragRef drag, const std::vector<DragStep>& steps) {
  if (!Live(drag) || steps.empty()) return kDragActionNothing;
  // A drag can be run more than once; without this reset, an action left from before could be
  // returned as this drop's result.
  drag->dropAction = kDragActionNothing;
  drag->over = nullptr;
  for (const DragStep& step : steps) MoveIncomingDrag(drag, step.where, step.modifiers);
  return DropIncomingDrag(drag);
}

void SetScrapTypes(const std::vector<ScrapFlavorType>& types) {
  g_scrapTypes = types;
}

}  // namespace compat::headless

OSStatus GetCurrentScrap(ScrapRef* scrap) {
  if (!scrap) return paramErr;
  // The scrap reference is only a non-null token: the clipboard calls here test it for null and
  // never read through it.
  static int token;
  *scrap = reinterpret_cast<ScrapRef>(&token);
  return noErr;
}

namespace {

// The clipboard's flavour: from the display's clipboard where the backend has one, else from this process.
bool ReadScrap(ScrapFlavorType type, std::vector<UInt8>* bytes) {
  compat::WindowBackend& backend = compat::CurrentWindowBackend();
  if (backend.HasClipboard()) return backend.ScrapRead(type, bytes);
  auto it = g_scrap.find(type);
  if (it != g_scrap.end()) {
    if (bytes) *bytes = it->second;
    return true;
  }
  return false;
}

bool ScrapOffers(ScrapFlavorType type) {
  compat::WindowBackend& backend = compat::CurrentWindowBackend();
  if (backend.HasClipboard()) {
    const std::vector<ScrapFlavorType> types = backend.ScrapTypes();
    return std::find(types.begin(), types.end(), type) != types.end();
  }
  // Types set by SetScrapTypes have no bytes. Without a backend clipboard, GetScrapFlavorFlags
  // finds such a type while GetScrapFlavorSize returns noTypeErr, unless the map holds it too.
  return g_scrap.count(type) || std::find(g_scrapTypes.begin(), g_scrapTypes.end(), type) != g_scrapTypes.end();
}

}  // namespace

OSStatus ClearCurrentScrap() {
  g_scrap.clear();
  compat::CurrentWindowBackend().ScrapOffer(g_scrap);
  return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags, Size size, const void* data) {
  if (!scrap || size < 0 || (size > 0 && !data)) return paramErr;
  const auto* bytes = static_cast<const UInt8*>(data);
  g_scrap[type].assign(bytes, bytes + size);
  // The whole map is offered after each change, so the backend gets the flavours put earlier along
  // with the new one.
  compat::CurrentWindowBackend().ScrapOffer(g_scrap);
  return noErr;
}

// In effect a test for presence: noTypeErr means the type is not offered. Flags given to
// PutScrapFlavor are not stored, so the value is 0 for every type found.
OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType type, ScrapFlavorFlags* flags) {
  if (!scrap) return noScrapErr;
  if (!ScrapOffers(type)) return noTypeErr;
  if (flags) *flags = 0;
  return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType type, Size* size) {
  std::vector<UInt8> bytes;
  if (!scrap || !size) return paramErr;
  if (!ReadScrap(type, &bytes)) return noTypeErr;
  *size = Size(bytes.size());
  return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType type, Size* byteCount, void* destination) {
  std::vector<UInt8> bytes;
  if (!scrap || !byteCount || *byteCount < 0 || (*byteCount > 0 && !destination)) return paramErr;
  if (!ReadScrap(type, &bytes)) return noTypeErr;
  // A short buffer is no error: with 10 bytes stored and *byteCount 4, 4 bytes are copied and
  // *byteCount stays 4. Call GetScrapFlavorSize first to get them all.
  const size_t n = std::min(bytes.size(), size_t(*byteCount));
  if (n) std::memcpy(destination, bytes.data(), n);
  *byteCount = Size(n);
  return noErr;
}
