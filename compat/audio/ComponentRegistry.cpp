/*
 * Finds the component libraries in one folder's bundles, hands out their entries as opaque
 * components, and forwards calls on opened instances to the function table each component
 * supplies. The first lookup loads the libraries, and later ones walk the list it left until a
 * test names another folder. A mutex covers that search and the walk; opening, closing and calling
 * an instance take no lock.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "compat/audio/ComponentInterface.h"
#include "compat/Lasting.h"
#include "compat/toolbox/CFBundle.h"

// The entry lives in the library's own array, so a component is valid only while that library
// stays loaded.
struct OpaqueComponent {
  const ZemraComponentEntry* entry;
};
struct OpaqueComponentInstance {
  void* self;
  const ZemraComponentOps* ops;
  Component component;
};

namespace compat::audio {

namespace {

struct Registry {
  std::mutex lock;
  std::string testFolder;
  // Set when a search begins, whatever it finds: a bundle added later stays unseen until
  // SetComponentFolderForTest clears the flag.
  bool searched = false;
  std::vector<OpaqueComponent*> components;  // of the last search
  // Every component ever found stays for the process, as do the libraries: an instance may outlive a
  // search of another folder.
  std::vector<std::unique_ptr<OpaqueComponent>> all;
};

Registry& TheRegistry() {
  static Registry* registry = compat::Lasting(new Registry);
  return *registry;
}

// readdir gives names in no fixed order, so sorting is what makes the component order repeatable.
// A folder that cannot be opened gives an empty list.
std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The tail alone does not count: "a.vst" passes (5 > 4 characters), a bare ".vst" does not.
bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  return s.size() > t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// The caller holds r.lock throughout, including while a library's initialisers and list function
// run, so these must not look up components themselves: the mutex is not recursive.
void Search(Registry& r) {
  if (r.searched) return;
  r.searched = true;
  const std::string folder = r.testFolder.empty() ? ComponentFolder() : r.testFolder;
  for (const std::string& bundle : SortedEntries(folder)) {
    if (!EndsWith(bundle, ".vst")) continue;
    const std::string code = folder + "/" + bundle + "/Contents/x86_64-linux";
    for (const std::string& file : SortedEntries(code)) {
      if (!EndsWith(file, ".so")) continue;
      const std::string path = code + "/" + file;
      // RTLD_NOW makes an unresolved symbol fail here, where the file can be skipped, instead of
      // at some later call. RTLD_LOCAL keeps one plug-in's symbols from satisfying another's.
      void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!library) {
        std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
        continue;
      }
      auto list = reinterpret_cast<ZemraComponentListProc>(dlsym(library, ZEMRA_COMPONENT_LIST_SYMBOL));
      UInt32 count = 0;
      const ZemraComponentEntry* entries = list ? list(&count) : nullptr;
      // Reached both when the symbol is not exported and when the list function returns null.
      // Nothing points into the library yet, so it can still be unloaded.
      if (!entries) {
        dlclose(library);
        continue;
      }
      // Its code is loaded, so its bundle is: found by its identifier from now on, like the library kept
      // for the whole process.
      const std::string bundlePath = folder + "/" + bundle;
      CFURLRef url = CFURLCreateFromFileSystemRepresentation(
          nullptr, reinterpret_cast<const UInt8*>(bundlePath.c_str()), CFIndex(bundlePath.size()), true);
      CFBundleCreate(nullptr, url);
      if (url) CFRelease(url);
      for (UInt32 i = 0; i < count; ++i) {
        // Each component is its own heap object, so the raw pointers in `components` and those
        // held by callers survive the growth of `all`.
        r.all.push_back(std::make_unique<OpaqueComponent>(OpaqueComponent{&entries[i]}));
        r.components.push_back(r.all.back().get());
      }
    }
  }
}

// Flags are compared only in the bits of the mask. With mask 6 and flags 2, a component with flags
// 3 matches (3 & 6 = 2) and one with flags 6 does not; a mask of 0 accepts any flags.
bool Matches(const ComponentDescription& have, const ComponentDescription* looking) {
  if (!looking) return true;
  const auto field = [](OSType want, OSType is) { return want == 0 || want == is; };
  return field(looking->componentType, have.componentType) && field(looking->componentSubType, have.componentSubType) &&
         field(looking->componentManufacturer, have.componentManufacturer) &&
         (have.componentFlags & looking->componentFlagsMask) == (looking->componentFlags & looking->componentFlagsMask);
}

}  // namespace

std::string ComponentFolder() {
  char exe[PATH_MAX] = {};
  // readlink writes no terminator, hence the length taken from n. On failure the empty path
  // returned makes the search find nothing.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return {};
  std::string path(exe, size_t(n));
  path.erase(path.rfind('/'));
  // For /opt/app/bin/host this is /opt/app/bin/../lib/vst, which realpath turns into
  // /opt/app/lib/vst. If the folder does not exist, the unresolved form is returned.
  const std::string folder = path + "/../lib/vst";
  char real[PATH_MAX] = {};
  return realpath(folder.c_str(), real) ? std::string(real) : folder;
}

void SetComponentFolderForTest(const std::string& folder) {
  Registry& r = TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  r.testFolder = folder;
  r.searched = false;
  // Only the current list is emptied; `all` keeps the objects, so components already handed out
  // can still be opened.
  r.components.clear();
}

}  // namespace compat::audio

// Each step takes the lock anew, so a change of folder during the count ends it early.
long CountComponents(const ComponentDescription* looking) {
  long n = 0;
  for (Component c = FindNextComponent(nullptr, looking); c; c = FindNextComponent(c, looking)) ++n;
  return n;
}

Component FindNextComponent(Component previous, const ComponentDescription* looking) {
  auto& r = compat::audio::TheRegistry();
  std::lock_guard<std::mutex> guard(r.lock);
  compat::audio::Search(r);
  auto it = r.components.begin();
  if (previous) {
    it = std::find(r.components.begin(), r.components.end(), previous);
    // A component from before a change of folder is no longer in the list, so a walk continued
    // from it ends here.
    if (it == r.components.end()) return nullptr;
    ++it;
  }
  for (; it != r.components.end(); ++it)
    if (compat::audio::Matches((*it)->entry->description, looking)) return *it;
  return nullptr;
}

OSErr GetComponentInfo(Component component, ComponentDescription* description, CFStringRef* name) {
  if (!component) return invalidComponentID;
  if (description) *description = component->entry->description;
  if (name) *name = CFStringCreateWithCString(nullptr, component->entry->name, kCFStringEncodingUTF8);
  return noErr;
}

OSErr OpenAComponent(Component component, ComponentInstance* instance) {
  if (!component || !instance) return invalidComponentID;
  const ZemraComponentOps* ops = nullptr;
  void* self = component->entry->open(component->entry, &ops);
  // The version is checked before any other member of the table is used, because the rest of its
  // layout depends on it. On failure `*instance` is left untouched.
  if (!self || !ops || ops->version != kZemraComponentInterfaceVersion) return couldNotOpenComponentErr;
  *instance = new OpaqueComponentInstance{self, ops, component};
  return noErr;
}

namespace compat::audio {
void ReleaseViewsOf(ComponentInstance view);
}  // namespace compat::audio

// The views go first: their idle timer calls into the instance's storage, which must not happen
// after close. Only views made from this very instance are matched; closing the unit they show
// does not remove them.
OSErr CloseComponent(ComponentInstance instance) {
  if (!instance) return invalidComponentID;
  compat::audio::ReleaseViewsOf(instance);
  if (instance->ops->close) instance->ops->close(instance->self);
  delete instance;
  return noErr;
}

void* GetComponentInstanceStorage(ComponentInstance instance) {
  return instance ? instance->self : nullptr;
}

// ---- music devices -------------------------------------------------------------------------------------------------

namespace {
// Calls nothing: it checks that the unit exists and its table fills the given slot. noErr is 0, so
// the callers' `if` returns early only on an error, as for a MIDI event sent to a component whose
// midiEvent is null.
template <class F>
OSStatus Call(AudioUnit unit, F member) {
  return unit && unit->ops->*member ? noErr : OSStatus(invalidComponentID);
}
}  // namespace

OSStatus AudioUnitInitialize(AudioUnit unit) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::initialize)) return s;
  return unit->ops->initialize(unit->self);
}

OSStatus AudioUnitUninitialize(AudioUnit unit) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::uninitialize)) return s;
  return unit->ops->uninitialize(unit->self);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* size, Boolean* writable) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::getPropertyInfo)) return s;
  return unit->ops->getPropertyInfo(unit->self, id, scope, element, size, writable);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* data, UInt32* size) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::getProperty)) return s;
  return unit->ops->getProperty(unit->self, id, scope, element, data, size);
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* data, UInt32 size) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::setProperty)) return s;
  return unit->ops->setProperty(unit->self, id, scope, element, data, size);
}

OSStatus MusicDeviceMIDIEvent(MusicDeviceComponent unit, UInt32 status, UInt32 data1, UInt32 data2,
                              UInt32 offsetSampleFrame) {
  if (OSStatus s = Call(unit, &ZemraComponentOps::midiEvent)) return s;
  return unit->ops->midiEvent(unit->self, status, data1, data2, offsetSampleFrame);
}

namespace compat::audio {
// For the view control (AudioUnitView.cpp).
const ZemraComponentOps* OpsOf(ComponentInstance instance) {
  // The null for a null instance is what AudioUnitCarbonViewCreate turns into paramErr.
  return instance ? instance->ops : nullptr;
}
}  // namespace compat::audio
