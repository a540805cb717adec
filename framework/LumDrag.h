/*
 * Joins the two ends of a drag: a source fills a CLumDragFlavor and calls its TrackDrag, while a
 * target overrides CLumDragListener callbacks, which get the flavor to read and an effect to fill
 * in. The callbacks return 0 by default, so a target overrides just those it needs. CLumDrag is
 * reached through GetInstance, which gives null before the first Initialize and after the last
 * reference is released. A flavor owns its image but borrows the memory behind its data entries,
 * which must outlive their use.
 */
#pragma once
// Drag and drop: the process-wide drag object, the contents of one drag, and the listener interface through
// which windows, layers and controls follow a drag and receive the drop.
#include <vector>

#include "compat/window/WindowToolbox.h"

class CLumOffscreenContext;
class CLumDragFlavor;

// Drop effects.
enum : int { kLumDropNone = 0, kLumDropMove = 1, kLumDropCopy = 2, kLumDropAlias = 3 };

class CLumDrag {
 public:
  static bool Initialize();
  static bool Uninitialize();
  static CLumDrag* GetInstance() { return sm_pInstance; }

  virtual ~CLumDrag() = default;
  static bool IsFormatAvailable(UInt32 type);
  void RegisterType(const char*) {}

 private:
  CLumDrag() = default;
  static CLumDrag* sm_pInstance;
  static int sm_iRefCount;
};

class CLumDragListener {
 public:
  virtual ~CLumDragListener() = default;
  // drag, flavor, x, y, modifiers (1 shift, 2 command, 4 option), effect (out)
  virtual int OnLumDragTrackingEnterWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumDragTrackingInWindow(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumDragTrackingLeaveWindow(CLumDrag*) { return 0; }
  virtual int OnLumDragReceive(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumDragTrackingEnterWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumDragTrackingInWindowGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
  virtual int OnLumDragTrackingLeaveWindowGlobal(CLumDrag*) { return 0; }
  virtual int OnLumDragReceiveGlobal(CLumDrag*, CLumDragFlavor*, int, int, int, int*) { return 0; }
};

class CLumDragFlavor {
 public:
  // One representation of a dragged item; entries sharing an index are alternatives for the same
  // item. A file entry is read from fsref, any other from data and size.
  struct tagFlavorData {
    UInt32 type = 0;
    const void* data = nullptr;  // not owned
    int size = 0;
    int index = 0;
    FSRef fsref{};
  };
  static constexpr UInt32 kFileType = MakeOSType("FILE");

  CLumDragFlavor() = default;
  virtual ~CLumDragFlavor() { Destroy(); }
  // Copying is barred because both copies would delete the same m_pImage.
  CLumDragFlavor(const CLumDragFlavor&) = delete;
  CLumDragFlavor& operator=(const CLumDragFlavor&) = delete;

  int Create(int width, int height);
  void Destroy();
  int IsCreated() const { return m_bCreated; }

  void AddData(UInt32 type, const void* data, int size, int index);
  // Replaces the whole list, not just the entries of the same type.
  void SetData(UInt32 type, const void* data, int size, int index);
  void AddMacFSRef(const FSRef* ref, int index);
  void ClearData() { m_Items.clear(); }

  int GetCount() const { return static_cast<int>(m_Items.size()); }
  UInt32 GetType(int item) const;
  UInt32 GetType() const { return GetType(0); }
  int GetDataSize(int item) const;
  int GetDataSize() const { return GetDataSize(0); }
  int GetIndex(int item) const;
  int GetIndex() const { return GetIndex(0); }
  int GetData(int item, void* dst, int length) const;
  int GetData(void* dst, int length) const { return GetData(0, dst, length); }
  int GetMacFSRef(int item, FSRef* ref) const;

  CLumOffscreenContext* GetImage() const { return m_pImage; }
  // Only bit 0 carries the flag. TrackDrag refuses a flavor marked as received, and Create clears
  // the mark.
  void SetReceived(bool received) { m_iReceived = received ? (m_iReceived | 1) : (m_iReceived & ~1); }
  int IsReceived() const { return m_iReceived & 1; }

  int TrackDrag(int hotX, int hotY);

 private:
  const tagFlavorData* Item(int item) const;

  CLumOffscreenContext* m_pImage = nullptr;
  int m_iReceived = 0;
  std::vector<tagFlavorData> m_Items;
  int m_bCreated = 0;
};
