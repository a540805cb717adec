#pragma once
// The component registry: finds components (the plug-in's music-device form and its view) in one fixed
// folder only, <the executable's folder>/../lib/vst/, whose bundles <name>.vst/Contents/x86_64-linux/*.so
// export the list of components they hold (ComponentInterface.h). Nothing else is searched: no path
// variable, no user folder, so a stray copy of a plug-in is never opened in place of the installed one.
#include <string>

#include "compat/toolbox/MacTypes.h"

struct ComponentDescription {
  OSType componentType;
  OSType componentSubType;
  OSType componentManufacturer;
  UInt32 componentFlags;
  UInt32 componentFlagsMask;
};

typedef struct OpaqueComponent* Component;
typedef struct OpaqueComponentInstance* ComponentInstance;

// A field of 0 in `looking` matches any value.
long CountComponents(const ComponentDescription* looking);
// The next matching component after `previous` (null: the first), in the order of the bundles' names.
Component FindNextComponent(Component previous, const ComponentDescription* looking);
// `name` (may be null) is released by the caller.
OSErr GetComponentInfo(Component component, ComponentDescription* description, CFStringRef* name);
OSErr OpenAComponent(Component component, ComponentInstance* instance);
OSErr CloseComponent(ComponentInstance instance);
// The component's own object behind an instance (what its render function takes first).
void* GetComponentInstanceStorage(ComponentInstance instance);

enum : OSErr { invalidComponentID = -3000, couldNotOpenComponentErr = -3001 };

namespace compat::audio {
// The folder searched: <executable's folder>/../lib/vst.
std::string ComponentFolder();
// Tests search another folder (empty: back to the fixed one); the next search reads it afresh.
void SetComponentFolderForTest(const std::string& folder);
}  // namespace compat::audio
