// Drags arriving from the platform: flavour building, cursor and drop action, and the window-to-layer walk
// (bottom layer first).
#include <cstdlib>
#include <vector>

#include "framework/LumWindow.h"
#include "framework/LumWindowLayer.h"

namespace {
constexpr FlavorType kHFSFlavor = MakeOSType("hfs ");
// Only the first three have a case of their own in MacDragEvent's switch; kDragDrop goes through
// its default branch.
enum { kDragEnter = 0, kDragIn = 1, kDragLeave = 2, kDragDrop = 3 };
}  // namespace

// Installs both handlers or neither. Passing this as the user data lets the static procs find the
// object again, so the handlers have to be removed while the window object still exists. Returns 0
// when there is no drag object or no native window.
int CLumWindow::MacInstallDragEventHandler() {
  if (!CLumDrag::GetInstance() || !m_pWindow) return 0;
  m_pDragTrackingProc = NewDragTrackingHandlerUPP(&CLumWindow::MacDragTrackingProc);
  m_pDragReceiveProc = NewDragReceiveHandlerUPP(&CLumWindow::MacDragReceiveProc);
  // The chain stops at the first failure, so InstallTrackingHandler runs only once both UPPs
  // exist.
  bool ok = m_pDragTrackingProc && m_pDragReceiveProc &&
            InstallTrackingHandler(m_pDragTrackingProc, m_pWindow, this) == noErr;
  // The tracking handler is already in place here and has to come out again, because its UPP is
  // disposed of below.
  if (ok && InstallReceiveHandler(m_pDragReceiveProc, m_pWindow, this) != noErr) {
    RemoveTrackingHandler(m_pDragTrackingProc, m_pWindow);
    ok = false;
  }
  // Either UPP may be null here, so each is tested alone. Clearing the fields matters because
  // MacUninstallDragEventHandler goes by them.
  if (!ok) {
    if (m_pDragTrackingProc) DisposeDragTrackingHandlerUPP(m_pDragTrackingProc);
    if (m_pDragReceiveProc) DisposeDragReceiveHandlerUPP(m_pDragReceiveProc);
    m_pDragTrackingProc = nullptr;
    m_pDragReceiveProc = nullptr;
    return 0;
  }
  return 1;
}

// Each handler is removed before its UPP is disposed of, so the platform never holds a freed one.
// The cleared fields make a second call do nothing. If the native window is already gone, only the
// UPPs are freed.
void CLumWindow::MacUninstallDragEventHandler() {
  if (m_pDragTrackingProc) {
    if (m_pWindow) RemoveTrackingHandler(m_pDragTrackingProc, m_pWindow);
    DisposeDragTrackingHandlerUPP(m_pDragTrackingProc);
    m_pDragTrackingProc = nullptr;
  }
  if (m_pDragReceiveProc) {
    if (m_pWindow) RemoveReceiveHandler(m_pDragReceiveProc, m_pWindow);
    DisposeDragReceiveHandlerUPP(m_pDragReceiveProc);
    m_pDragReceiveProc = nullptr;
  }
}

// The cast relies on userData being the this pointer given to InstallTrackingHandler.
OSErr CLumWindow::MacDragTrackingProc(DragTrackingMessage message, WindowRef window, void* userData, DragRef drag) {
  return static_cast<CLumWindow*>(userData)->OnMacDragTracking(message, window, drag);
}

OSErr CLumWindow::MacDragReceiveProc(WindowRef window, void* userData, DragRef drag) {
  return static_cast<CLumWindow*>(userData)->OnMacDragReceive(window, drag);
}

// Builds a mask, so option and shift together give kLumModOption | kLumModShift. Other modifier
// bits, such as control, are dropped.
int CLumWindow::MacDragModifiersToKeyModifiers(short modifiers) {
  int bits = 0;
  if (modifiers & optionKey) bits |= kLumModOption;
  if (modifiers & cmdKey) bits |= kLumModCommand;
  if (modifiers & shiftKey) bits |= kLumModShift;
  return bits;
}

// Only copy and alias have a cursor of their own; a move shows the plain arrow, just as no effect
// does.
int CLumWindow::MacDragEffectToDragCursor(int effect) {
  if (effect == kLumDropCopy) return kThemeCopyArrowCursor;
  if (effect == kLumDropAlias) return kThemeAliasArrowCursor;
  return kThemeArrowCursor;
}

// Messages other than the three about the window are accepted with noErr and reach no layer.
OSErr CLumWindow::OnMacDragTracking(DragTrackingMessage message, WindowRef, DragRef drag) {
  switch (message) {
    case kDragTrackingEnterWindow: return static_cast<OSErr>(MacDragEvent(kDragEnter, drag));
    case kDragTrackingInWindow: return static_cast<OSErr>(MacDragEvent(kDragIn, drag));
    case kDragTrackingLeaveWindow: return static_cast<OSErr>(MacDragEvent(kDragLeave, drag));
    default: return noErr;
  }
}

OSErr CLumWindow::OnMacDragReceive(WindowRef, DragRef drag) { return static_cast<OSErr>(MacDragEvent(kDragDrop, drag)); }

// One path for all four kinds: read the mouse and keys, collect the flavours, walk the layers,
// then show the outcome. The return value is noErr in every case; what the receivers decided
// travels back through m_iDragEffect.
OSStatus CLumWindow::MacDragEvent(int kind, DragRef drag) {
  CLumDrag* dragObject = CLumDrag::GetInstance();
  if (!dragObject) return noErr;
  Point mouse{}, pinned{};
  SInt16 modifiers = 0, down = 0, up = 0;
  GetDragMouse(drag, &mouse, &pinned);
  GetDragModifiers(drag, &modifiers, &down, &up);
  const int mods = MacDragModifiersToKeyModifiers(modifiers);
  // Reset for each event, so that an effect chosen at an earlier position does not linger when
  // nobody answers this time.
  m_iDragEffect = 0;
  CLumDragFlavor flavor;
  std::vector<void*> buffers;
  if (MacSetupDragFlavor(&flavor, &buffers, drag)) {
    const int x = mouse.h, y = mouse.v;
    switch (kind) {
      case kDragEnter: OnLumDragTrackingEnterWindowGlobal(dragObject, &flavor, x, y, mods, &m_iDragEffect); break;
      case kDragIn: OnLumDragTrackingInWindowGlobal(dragObject, &flavor, x, y, mods, &m_iDragEffect); break;
      case kDragLeave: OnLumDragTrackingLeaveWindowGlobal(dragObject); break;
      default: OnLumDragReceiveGlobal(dragObject, &flavor, x, y, mods, &m_iDragEffect); break;
    }
    SetThemeCursor(static_cast<ThemeCursor>(MacDragEffectToDragCursor(m_iDragEffect)));
    // Only a drop reports an action to the sender. An effect that matches none of the three stays
    // kDragActionNothing; kLumDropMove reports kDragActionMove although its cursor was the plain
    // arrow.
    if (kind == kDragDrop) {
      DragActions action = kDragActionNothing;
      if (m_iDragEffect == kLumDropCopy)
        action = kDragActionCopy;
      else if (m_iDragEffect == kLumDropAlias)
        action = kDragActionAlias;
      else if (m_iDragEffect == kLumDropMove)
        action = kDragActionMove;
      SetDragDropAction(drag, action);
    }
  }
  // The list owns the memory handed to AddData, which stays valid for the whole layer walk. This
  // runs after a failed setup too, when the list is empty.
  for (void* b : buffers) std::free(b);
  flavor.Destroy();
  return noErr;
}

// Returns 0 only when the items cannot be counted. An item or flavour that fails later is logged
// and skipped, so a result of 1 may come with fewer entries than the drag holds, or none.
int CLumWindow::MacSetupDragFlavor(CLumDragFlavor* flavor, std::vector<void*>* buffers, DragRef drag) {
  UInt16 items = 0;
  if (CountDragItems(drag, &items) != noErr) {
    LumDebugPrintf("Failed to count drag items.");
    return 0;
  }
  flavor->Create(32, 32);
  flavor->SetReceived(true);
  // Runs on across all items and grows only when an entry is stored. If the second of three
  // flavours fails, the others get 0 and 1, without a gap.
  int index = 0;
  // The Drag Manager numbers items and flavours from 1, not 0.
  for (UInt16 item = 1; item <= items; ++item) {
    DragItemRef ref = 0;
    if (GetDragItemReferenceNumber(drag, item, &ref) != noErr) {
      LumDebugPrintf("Failed to get a drag item ref.");
      continue;
    }
    UInt16 count = 0;
    if (CountDragItemFlavors(drag, ref, &count) != noErr) {
      LumDebugPrintf("Failed to count drag flavors.");
      continue;
    }
    for (UInt16 f = 1; f <= count; ++f) {
      FlavorType type = 0;
      if (GetFlavorType(drag, ref, f, &type) != noErr) {
        LumDebugPrintf("Failed to get a flavor type.");
        continue;
      }
      Size size = 0;
      // A negative size would turn into a huge count in the size_t cast below.
      if (GetFlavorDataSize(drag, ref, type, &size) != noErr || size < 0) {
        LumDebugPrintf("Failed to get a flavor data size.");
        continue;
      }
      if (type == kHFSFlavor) {
        HFSFlavor file{};
        Size n = sizeof(file);
        FSRef fsref{};
        // The size is tested first, so a flavour too short for an HFSFlavor is never read as one.
        // A file that cannot be turned into an FSRef is left out.
        if (size < static_cast<Size>(sizeof(file)) || GetFlavorData(drag, ref, type, &file, &n, 0) != noErr ||
            FSpMakeFSRef(&file.fileSpec, &fsref) != noErr) {
          LumDebugPrintf("Failed to get a drag data.");
          continue;
        }
        flavor->AddMacFSRef(&fsref, index++);
        continue;
      }
      // malloc(0) may return null, which the next test would take for a failure, so an empty
      // flavour gets one byte.
      void* buffer = std::malloc(size > 0 ? static_cast<size_t>(size) : 1);
      Size n = size;
      if (!buffer || GetFlavorData(drag, ref, type, buffer, &n, 0) != noErr) {
        LumDebugPrintf("Failed to get a drag data.");
        std::free(buffer);
        continue;
      }
      // From here the caller frees the buffer; until this line the failure branch does it. The
      // size passed on is n, as GetFlavorData left it, not the size asked for.
      buffers->push_back(buffer);
      flavor->AddData(type, buffer, static_cast<int>(n), index++);
    }
  }
  return 1;
}

// ---- window -> layers, bottom up ------------------------------------------------------------------------------------

int CLumWindow::OnLumDragTrackingEnterWindowGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods, int* e) {
  // The first layer to return nonzero ends the walk, and its value is the result. Layers receive
  // the screen point and convert it themselves.
  for (int i = 0; i < m_iLayerCount; ++i)
    if (m_ppLayers[i]->IsVisible())
      if (int r = m_ppLayers[i]->OnLumDragTrackingEnterWindowGlobal(d, f, x, y, mods, e)) return r;
  // Only the window's own handler, asked last, needs the point in window coordinates.
  tagLumPoint pt{x, y};
  GlobalToLocal(&pt);
  return OnLumDragTrackingEnterWindow(d, f, pt.x, pt.y, mods, e);
}

int CLumWindow::OnLumDragTrackingInWindowGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods, int* e) {
  for (int i = 0; i < m_iLayerCount; ++i)
    if (m_ppLayers[i]->IsVisible())
      if (int r = m_ppLayers[i]->OnLumDragTrackingInWindowGlobal(d, f, x, y, mods, e)) return r;
  tagLumPoint pt{x, y};
  GlobalToLocal(&pt);
  return OnLumDragTrackingInWindow(d, f, pt.x, pt.y, mods, e);
}

// A leave carries no point, so nothing is converted and the layers decide from their own state
// whom to tell.
int CLumWindow::OnLumDragTrackingLeaveWindowGlobal(CLumDrag* d) {
  for (int i = 0; i < m_iLayerCount; ++i)
    if (m_ppLayers[i]->IsVisible())
      if (int r = m_ppLayers[i]->OnLumDragTrackingLeaveWindowGlobal(d)) return r;
  return OnLumDragTrackingLeaveWindow(d);
}

// As with tracking, a layer that takes the drop keeps it from the layers after it and from the
// window.
int CLumWindow::OnLumDragReceiveGlobal(CLumDrag* d, CLumDragFlavor* f, int x, int y, int mods, int* e) {
  for (int i = 0; i < m_iLayerCount; ++i)
    if (m_ppLayers[i]->IsVisible())
      if (int r = m_ppLayers[i]->OnLumDragReceiveGlobal(d, f, x, y, mods, e)) return r;
  tagLumPoint pt{x, y};
  GlobalToLocal(&pt);
  return OnLumDragReceive(d, f, pt.x, pt.y, mods, e);
}
