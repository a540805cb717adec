#include "framework/LumBundle.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "framework/LumUtils.h"

namespace {

CFBundleRef g_bundle = nullptr;

// Whether `address` lies in the main program (the loader's first object).
bool InMainProgram(const void* address) {
  struct Search {
    uintptr_t at;
    bool found;
  } search{reinterpret_cast<uintptr_t>(address), false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          const uintptr_t start = info->dlpi_addr + ph.p_vaddr;
          if (ph.p_type == PT_LOAD && s->at >= start && s->at < start + ph.p_memsz) s->found = true;
        }
        return 1;
      },
      &search);
  return search.found;
}

// The executable image that holds this code, as a URL; null when the loader does not know it.
CFURLRef CreateCodeImageURL() {
  const void* code = reinterpret_cast<const void*>(&LumMacBundleCreateForPlugin);
  Dl_info info{};
  if (dladdr(code, &info) == 0 || !info.dli_fname) return nullptr;
  std::string path = info.dli_fname;
  // The loader names the main program as it was started, which may be relative to where that was.
  if (path.empty() || path[0] != '/') {
    char exe[PATH_MAX];
    const ssize_t n = InMainProgram(code) ? readlink("/proc/self/exe", exe, sizeof exe - 1) : -1;
    if (n <= 0) return nullptr;
    path.assign(exe, size_t(n));
  }
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                 CFIndex(path.size()), false);
}

// The image URL with `steps` last components removed (1 the binary's folder, 2 Contents, 3 the bundle,
// 4 the folder holding it); intermediate URLs are released. `failure` names the failed step.
CFURLRef CreateAncestorURL(int steps, const char** failure) {
  static const char* const kStepFailures[] = {"Failed to get MacOS URL", "Failed to get Contents URL.",
                                              "Failed to get bundle URL.", "Failed to get directory URL."};
  CFURLRef url = CreateCodeImageURL();
  if (!url) {
    *failure = "Failed to get executable URL.";
    return nullptr;
  }
  for (int i = 0; i < steps; ++i) {
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    CFRelease(url);
    if (!parent) {
      *failure = kStepFailures[i];
      return nullptr;
    }
    url = parent;
  }
  return url;
}

int CopyPath(CFURLRef url, char* buf, int size) {
  if (!url || !buf || size < 1) return 0;
  return CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buf), size) ? 1 : 0;
}

}  // namespace

void LumMacSetBundle(CFBundleRef bundle) {
  if (bundle) CFRetain(bundle);
  if (g_bundle) CFRelease(g_bundle);
  g_bundle = bundle;
}

CFBundleRef LumMacGetBundle() {
  if (g_bundle) CFRetain(g_bundle);
  return g_bundle;
}

CFBundleRef LumMacBundleCreateForPlugin() {
  const char* failure = nullptr;
  CFURLRef url = CreateAncestorURL(3, &failure);
  if (!url) return nullptr;
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  return bundle;
}

CFURLRef LumMacGetBundleResourceDirectoryURL() {
  const char* failure = nullptr;
  CFURLRef contents = CreateAncestorURL(2, &failure);
  if (!contents) return nullptr;
  CFURLRef resources = CFURLCreateCopyAppendingPathComponent(nullptr, contents, CFSTR("Resources"), true);
  CFRelease(contents);
  return resources;
}

int LumMacGetBundleResourceDirectory(char* buf, int size) {
  CFURLRef url = LumMacGetBundleResourceDirectoryURL();
  int ok = CopyPath(url, buf, size);
  if (url) CFRelease(url);
  return ok;
}

CFURLRef LumMacGetBundleDirectoryURL() {
  const char* failure = nullptr;
  return CreateAncestorURL(4, &failure);
}

int LumMacGetBundleDirectory(char* buf, int size) {
  const char* failure = nullptr;
  CFURLRef url = CreateAncestorURL(4, &failure);
  if (!url) {
    LumDebugPrintf("LumMacGetBundleDirectory() - %s", failure);
    return 0;
  }
  int ok = CopyPath(url, buf, size);
  if (!ok) LumDebugPrintf("LumMacGetBundleDirectory() - %s", "Failed to convert CFURL to c-string.");
  CFRelease(url);
  return ok;
}

CFURLRef LumMacGetBundleURLByID(const char* identifier) {
  if (!identifier) return nullptr;
  CFStringRef id = CFStringCreateWithCString(nullptr, identifier, kCFStringEncodingMacRoman);
  if (!id) return nullptr;
  CFBundleRef bundle = CFBundleGetBundleWithIdentifier(id);
  CFRelease(id);
  return bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
}

CFURLRef LumMacGetBundleDirectoryURLByID(const char* identifier) {
  CFURLRef url = LumMacGetBundleURLByID(identifier);
  if (!url) return nullptr;
  CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
  CFRelease(url);
  return parent;
}
