#pragma once
// What a component's shared object and the registry agree on. A bundle's shared object exports
// ZemraComponentList (C linkage), which lists its components; each opens instances whose calls go
// through a table of functions. Both sides are built from this header; nothing else crosses.
#include "compat/audio/AudioUnit.h"

extern "C" {

constexpr UInt32 kZemraComponentInterfaceVersion = 1;

struct ZemraComponentOps {
  UInt32 version;  // kZemraComponentInterfaceVersion
  void (*close)(void* self);
  // Music devices.
  OSStatus (*initialize)(void* self);
  OSStatus (*uninitialize)(void* self);
  OSStatus (*getPropertyInfo)(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              UInt32* size, Boolean* writable);
  OSStatus (*getProperty)(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                          void* data, UInt32* size);
  OSStatus (*setProperty)(void* self, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                          const void* data, UInt32 size);
  OSStatus (*midiEvent)(void* self, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
  // Views: `unitSelf` is the storage of the unit shown. `nativeParent` is the X window to live in, or 0
  // without a display (the view then draws on request). The view's size comes back.
  OSStatus (*createView)(void* self, void* unitSelf, unsigned long nativeParent, int* width, int* height);
  // Runs the view's idle (and its copy of the platform layer's loop) on the host's main thread.
  void (*idleView)(void* self);
  // Paints the view into 0xAARRGGBB pixels, rows `rowPixels` apart; with null pixels (on a display) the
  // view draws itself in its own window.
  OSStatus (*drawView)(void* self, UInt32* pixels, int width, int height, int rowPixels);
  // Once the view is created: its copy of the platform layer hands its requests for an idle tick and the
  // input it sees to the host's loop through these (any thread), so that the host need not call idleView
  // while nothing happens. Returns the view's own display connection, whose input the host's resting loop
  // watches, or -1. Null where the view wants idle calls at a steady rate.
  int (*relayViewIdle)(void* self, void (*requestTick)(), void (*userActivity)());
};

struct ZemraComponentEntry {
  ComponentDescription description;
  const char* name;
  // A new instance and its calls; null when it cannot be made.
  void* (*open)(const ZemraComponentEntry* entry, const ZemraComponentOps** ops);
};

using ZemraComponentListProc = const ZemraComponentEntry* (*)(UInt32* count);
#define ZEMRA_COMPONENT_LIST_SYMBOL "ZemraComponentList"

}  // extern "C"
