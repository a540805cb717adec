/*
 * Finds the bundle that holds this code by taking the path of the loaded image and stripping
 * components off its end. That walk yields the bundle, its Resources folder or the folder around
 * it, as a new reference for the caller or as a C string. The stored framework bundle is separate:
 * it is set from outside, retained here, and not derived from the image path. Lookup by identifier
 * asks CoreFoundation instead of walking the path.
 */
#include "framework/LumBundle.h"

#include <dlfcn.h>

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "compat/Lasting.h"
#include "framework/LumUtils.h"

namespace {

CFBundleRef g_bundle = nullptr;

// The file mapped at `address` as the kernel names it: absolute, every symbolic link resolved, whatever path
// the loader was given (relative to a folder since left, or a link). Empty when none is found.
std::string MappedFile(const void* address) {
  std::ifstream maps("/proc/self/maps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (std::string line; std::getline(maps, line);) {
    uintptr_t start = 0, end = 0;
    int pathAt = 0;
    // A full match returns 2, because the starred fields and %n are not counted. The end address
    // is exclusive, so an address equal to it belongs to another mapping. Mappings without a path
    // leave pathAt at the end of the line, and names such as [heap] fail the slash test.
    if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR " %*s %*s %*s %*s %n", &start, &end, &pathAt) < 2 ||
        at < start || at >= end || pathAt <= 0 || size_t(pathAt) >= line.size() || line[size_t(pathAt)] != '/')
      continue;
    return line.substr(size_t(pathAt));
  }
  return {};
}

// The executable image that holds this code, as a URL; null when it cannot be found.
CFURLRef CreateCodeImageURL() {
  // The address of a function compiled into this image, so the lookup finds this binary and not
  // the host's executable.
  const void* code = reinterpret_cast<const void*>(&LumMacBundleCreateForPlugin);
  std::string path = MappedFile(code);
  if (path.empty()) {
    Dl_info info{};
    char resolved[PATH_MAX];
    // Used only when the map gave nothing; realpath resolves a relative name against the current
    // folder, so it fails if that folder has changed.
    if (dladdr(code, &info) == 0 || !info.dli_fname || !realpath(info.dli_fname, resolved)) return nullptr;
    path = resolved;
  }
  return CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path.c_str()),
                                                 CFIndex(path.size()), false);
}

// The image URL with `steps` last components removed (1 the binary's folder, 2 Contents, 3 the bundle,
// 4 the folder holding it); intermediate URLs are released. `failure` names the failed step.
CFURLRef CreateAncestorURL(int steps, const char** failure) {
  // Indexed by the removal that failed, so steps must not exceed the four entries.
  static const char* const kStepFailures[] = {"Failed to get MacOS URL", "Failed to get Contents URL.",
                                              "Failed to get bundle URL.", "Failed to get directory URL."};
  CFURLRef url = CreateCodeImageURL();
  if (!url) {
    *failure = "Failed to get executable URL.";
    return nullptr;
  }
  for (int i = 0; i < steps; ++i) {
    CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url);
    // Released before the null check, so the child is freed on the failing path too.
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
  // Held as long as the code is loaded (compat/Lasting.h).
  static const bool kept = (compat::KeepLasting([](void*) { LumMacSetBundle(nullptr); }, &g_bundle), true);
  (void)kept;
  // Retain comes before release, so setting the bundle already held cannot drop its last reference
  // in between.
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
  // CopyPath accepts a null URL and returns 0, which covers both failures.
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
  // This follows the Get rule: the bundle is borrowed and must not be released here, while the URL
  // copied from it belongs to the caller.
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
