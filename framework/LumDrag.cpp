/*
 * Holds the contents of one drag as a list of typed items plus an image, and runs it through the
 * platform's drag manager. Create has to come first and at least one item has to be added, or
 * TrackDrag refuses. TrackDrag then adds the items to a platform drag, attaches the image, blocks
 * until the drag ends and translates the resulting action to a drop effect. The getters read the
 * same list and answer 0 for an item out of range. Separately, a reference-counted process-wide
 * object tells whether the scrap holds a given type.
 */
#include "framework/LumDrag.h"

#include <cstring>

#include "framework/CLumBmp.h"
#include "framework/LumUtils.h"
#include "framework/LumMouse.h"
#include "framework/CLumOffscreenContext.h"
#include "framework/LumInstance.h"

CLumDrag* CLumDrag::sm_pInstance = nullptr;
int CLumDrag::sm_iRefCount = 0;

bool CLumDrag::Initialize() {
  return LumAcquireInstance(sm_pInstance, sm_iRefCount, [] { return new CLumDrag(); });
}

bool CLumDrag::Uninitialize() { return LumReleaseInstance(sm_pInstance, sm_iRefCount); }

// Asks the scrap for the flavor's flags alone, so no data is fetched; for an absent type the call
// fails, and that is the answer.
bool CLumDrag::IsFormatAvailable(UInt32 type) {
  ScrapRef scrap = nullptr;
  if (GetCurrentScrap(&scrap) != noErr) {
    LumDebugPrintf("Failed to call GetCurrentScrap().");
    return false;
  }
  ScrapFlavorFlags flags = 0;
  return GetScrapFlavorFlags(scrap, type, &flags) == noErr;
}

// A second Create without a Destroy in between returns 0 and leaves the present items and image
// alone.
int CLumDragFlavor::Create(int width, int height) {
  if (m_bCreated) return 0;
  m_Items.clear();
  m_iReceived = 0;
  m_pImage = new CLumOffscreenContext(width, height);
  m_bCreated = 1;
  return 1;
}

void CLumDragFlavor::Destroy() {
  if (!m_bCreated) return;
  m_Items.clear();
  delete m_pImage;
  m_pImage = nullptr;
  m_bCreated = 0;
}

void CLumDragFlavor::AddData(UInt32 type, const void* data, int size, int index) {
  tagFlavorData d;
  d.type = type;
  d.data = data;
  d.size = size;
  // An index of -1 takes the current count: with two items in the list the new one gets 2. Entries
  // given the same index become flavors of one drag item in TrackDrag.
  d.index = index == -1 ? GetCount() : index;
  m_Items.push_back(d);
}

void CLumDragFlavor::SetData(UInt32 type, const void* data, int size, int index) {
  ClearData();
  AddData(type, data, size, index);
}

// The reference is copied into fsref while data stays null and size 0, so GetData copies nothing
// for such an entry and GetMacFSRef is the way to read it.
void CLumDragFlavor::AddMacFSRef(const FSRef* ref, int index) {
  tagFlavorData d;
  d.type = kFileType;
  d.index = index == -1 ? GetCount() : index;
  if (ref) d.fsref = *ref;
  m_Items.push_back(d);
}

// The pointer leads into the vector, so it holds only until the list is next changed.
const CLumDragFlavor::tagFlavorData* CLumDragFlavor::Item(int item) const {
  if (item < 0 || item >= GetCount()) return nullptr;
  return &m_Items[static_cast<size_t>(item)];
}

UInt32 CLumDragFlavor::GetType(int item) const { return Item(item) ? Item(item)->type : 0; }
int CLumDragFlavor::GetDataSize(int item) const { return Item(item) ? Item(item)->size : 0; }
int CLumDragFlavor::GetIndex(int item) const { return Item(item) ? Item(item)->index : 0; }

int CLumDragFlavor::GetData(int item, void* dst, int length) const {
  const tagFlavorData* d = Item(item);
  if (!d) return 0;
  // Never read past the item's own bytes, whatever the caller asks for.
  int n = length < d->size ? length : d->size;
  if (n > 0 && dst && d->data) std::memcpy(dst, d->data, static_cast<size_t>(n));
  return 1;
}

int CLumDragFlavor::GetMacFSRef(int item, FSRef* ref) const {
  const tagFlavorData* d = Item(item);
  if (!d) return 0;
  if (ref) *ref = d->fsref;
  return 1;
}

int CLumDragFlavor::TrackDrag(int hotX, int hotY) {
  if (IsReceived() || !m_bCreated || m_Items.empty()) return 0;
  DragRef drag = nullptr;
  if (NewDrag(&drag) != noErr) {
    LumDebugPrintf("Failed to NewDrag()");
    return 0;
  }
  for (const tagFlavorData& d : m_Items) {
    if (AddDragItemFlavor(drag, static_cast<DragItemRef>(d.index), d.type, d.data, d.size, 0) != noErr) {
      DisposeDrag(drag);
      LumDebugPrintf("Failed to AddDragItemFlavor()");
      return 0;
    }
  }
  CLumBmp* bmp = m_pImage ? m_pImage->GetBitmap() : nullptr;
  void* pixels = bmp ? bmp->LockPixels() : nullptr;
  if (pixels) {
    const size_t rowBytes = static_cast<size_t>(bmp->GetRowBytes());
    const size_t height = static_cast<size_t>(bmp->GetHeight());
    // The provider gets no release callback and does not copy the pixels, so the bitmap must stay
    // locked and alive as long as the image is in use.
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, pixels, rowBytes * height, nullptr);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGImageRef image = CGImageCreate(static_cast<size_t>(bmp->GetWidth()), height, 8, 32, rowBytes, space,
                                     kCGImageAlphaFirst | kCGBitmapByteOrder32Big, provider, nullptr, false,
                                     kCGRenderingIntentDefault);
    HIPoint hot{static_cast<CGFloat>(hotX), static_cast<CGFloat>(hotY)};
    SetDragImageWithCGImage(drag, image, &hot, 0);
    CGImageRelease(image);
    CGColorSpaceRelease(space);
    CGDataProviderRelease(provider);
  }
  tagLumPoint start{};
  if (CLumMouse* mouse = CLumMouse::GetInstance()) mouse->GetPoint(&start);
  RgnHandle region = NewRgn();
  EventRecord record{};
  record.where.h = static_cast<short>(start.x);
  record.where.v = static_cast<short>(start.y);
  ::TrackDrag(drag, &record, region);
  DragActions action = kDragActionNothing;
  GetDragDropAction(drag, &action);
  int effect = kLumDropNone;
  // When several bits are set, copy wins over move and move over alias: copy and move together
  // give kLumDropCopy.
  if (action & kDragActionCopy)
    effect = kLumDropCopy;
  else if (action & kDragActionMove)
    effect = kLumDropMove;
  else if (action & kDragActionAlias)
    effect = kLumDropAlias;
  SetThemeCursor(kThemeArrowCursor);
  DisposeRgn(region);
  DisposeDrag(drag);
  // Unlocked only after the drag is disposed of, since its image reads these pixels directly.
  if (pixels) bmp->UnlockPixels();
  return effect;
}
