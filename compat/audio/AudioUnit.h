#pragma once
// The calls a host makes on an opened music-device component: initialise, properties, MIDI events, the
// render function it hands out, and its view inside one of the host's windows.
#include "compat/audio/Components.h"
#include "compat/audio/CoreAudioTypes.h"
#include "compat/window/WindowToolbox.h"

using AudioUnit = ComponentInstance;
using MusicDeviceComponent = AudioUnit;
using AudioUnitPropertyID = UInt32;
using AudioUnitScope = UInt32;
using AudioUnitElement = UInt32;
using AudioUnitRenderActionFlags = UInt32;

enum : AudioUnitScope { kAUScopeGlobal = 0, kAUScopeInput = 1, kAUScopeOutput = 2 };
enum : AudioUnitPropertyID {
  kAUPropertyFastDispatch = 5,            // element kAURenderSelect: the render function
  kAUPropertyStreamFormat = 8,            // AudioStreamBasicDescription
  kAUPropertyMaximumFramesPerSlice = 14,  // UInt32
  kAUPropertyUIComponentList = 18,        // ComponentDescription[]: the unit's views
  kAUPropertyHostCallbacks = 27,          // HostCallbackInfo
  // UInt32, read only: 0 while the unit is starting; then 1 when it reached its instrument (the editor:
  // connected and received), 2 when it did not.
  kAUPropertyReady = MakeOSType("Zrdy"),
};
constexpr UInt32 kAURenderSelect = 14;
enum : OSStatus {
  kAUErrInvalidProperty = -10879,
  kAUErrInvalidParameter = -10878,
  kAUErrInvalidScope = -10866,
  kAUErrUninitialized = -10867,
  kAUErrPropertyNotWritable = -10865,
  kAUErrTooManyFrames = -10874,
};

using AudioUnitRenderProc = OSStatus (*)(void* storage, AudioUnitRenderActionFlags* actionFlags,
                                         const AudioTimeStamp* time, UInt32 bus, UInt32 frames, AudioBufferList* data);

using HostCallbackGetBeatAndTempo = OSStatus (*)(void* hostUserData, Float64* beat, Float64* tempo);
struct HostCallbackInfo {
  void* hostUserData;
  HostCallbackGetBeatAndTempo beatAndTempoProc;
  void* musicalTimeLocationProc;  // not offered
  void* transportStateProc;       // not offered
};

OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* size, Boolean* writable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, UInt32 size);
OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame);

struct Float32Point {
  Float32 x;
  Float32 y;
};
// Shows the unit's view (an opened view component) in `window`: a control under `parent` at `location`
// sized to the view's own size. With a display the view lives in a child of the window's X window; without
// one it draws into the control whenever the window is drawn. The control keeps the view idle on the
// main event loop until the view component is closed.
OSStatus AudioUnitCarbonViewCreate(ComponentInstance view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl);
