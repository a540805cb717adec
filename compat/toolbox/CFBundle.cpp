/*
 * Implements file-path URLs and a process-wide registry of bundles as reference-counted CF
 * objects. New URLs go through one helper that normalizes the path, and that path is the key under
 * which a bundle is found or made, so its info file is read only once. The registry holds a
 * reference to each bundle; CFBundleCreate adds one for its caller, while the lookups return
 * borrowed pointers. One lock guards the bundle list and the info values made on request, and it
 * is not recursive, so the main bundle must be fetched before taking it.
 */
#include "compat/toolbox/CFBundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "compat/Lasting.h"
#include "compat/toolbox/CFUtil.h"

struct __CFURL : __CFRuntimeBase {
  std::string path;
  bool isDirectory = false;
};

// A value of the info dictionary that is no string.
struct __CFInfoValue : __CFRuntimeBase {};

struct __CFBundle : __CFRuntimeBase {
  std::string path;
  CFStringRef identifier = nullptr;
  bool hasInfo = false;
  compat::InfoDictionary info;
  // The bundle owns one reference to each value, which lets callers receive them unretained.
  std::map<std::string, CFTypeRef> values;  // made on first request
  ~__CFBundle() override {
    if (identifier) CFRelease(identifier);
    for (auto& [key, value] : values) CFRelease(value);
  }
};

namespace {

// Trailing slashes go but a lone root slash stays: "/a/b//" becomes "/a/b", and "//" becomes "/".
// Without this, "/a/b/" would have an empty last component and would register a second bundle for
// the same folder. An empty path gives null.
CFURLRef MakeURL(std::string path, bool isDirectory) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return nullptr;
  auto* url = new __CFURL;
  url->path = std::move(path);
  url->isDirectory = isDirectory;
  return url;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The bundle's info file; a missing one means no info dictionary, a damaged one is said on stderr and
// counts as missing.
bool ReadInfo(const std::string& bundlePath, compat::InfoDictionary* info) {
  const std::string file = bundlePath + "/Contents/Info.plist";
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  // Room for one byte above the limit, so a file that is too long reaches the parser with a size
  // over the limit instead of looking like one that just fits.
  std::string bytes(compat::kMaxInfoFileBytes + 1, '\0');
  in.read(bytes.data(), std::streamsize(bytes.size()));
  bytes.resize(size_t(in.gcount()));
  std::string error;
  if (compat::ParseInfoPlist(bytes.data(), bytes.size(), info, &error)) return true;
  std::fprintf(stderr, "%s: %s; the bundle's info is not read\n", file.c_str(), error.c_str());
  return false;
}

// Leaves the identifier null unless the info holds a non-empty string for it. The cached values
// are not touched, so whoever replaces the info of a bundle in use has to clear them, as
// SetMainBundleInfo does.
void SetInfo(CFBundleRef bundle, compat::InfoDictionary info, bool present) {
  bundle->hasInfo = present;
  bundle->info = std::move(info);
  if (bundle->identifier) CFRelease(bundle->identifier);
  bundle->identifier = nullptr;
  auto id = bundle->info.find("CFBundleIdentifier");
  if (id != bundle->info.end() && id->second.isString && !id->second.text.empty())
    bundle->identifier = CFStringCreateWithCString(nullptr, id->second.text.c_str(), kCFStringEncodingUTF8);
}

// Bundles stay loaded for the life of the process, like the platform's.
struct BundleRegistry {
  ~BundleRegistry() {
    for (CFBundleRef b : bundles) CFRelease(b);
  }
  std::mutex lock;
  std::vector<CFBundleRef> bundles;
};

BundleRegistry& Registry() {
  static BundleRegistry* registry = compat::Lasting(new BundleRegistry);
  return *registry;
}

// The lock is held across the search, the reading of the info file and the insertion, so two
// threads asking for a new path can't both add a bundle.
CFBundleRef BundleForPath(const std::string& path) {
  BundleRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (CFBundleRef b : r.bundles) {
    if (b->path == path) return b;
  }
  auto* bundle = new __CFBundle;
  bundle->path = path;
  compat::InfoDictionary info;
  const bool present = ReadInfo(path, &info);
  SetInfo(bundle, std::move(info), present);
  r.bundles.push_back(bundle);
  return bundle;
}

std::string ExecutablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink writes no terminating zero, so the returned length sets the string's end. A failure
  // gives an empty path, which ends as a null main bundle.
  return n > 0 ? std::string(buf.data(), size_t(n)) : std::string();
}

// "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string, which
// callers take as having no parent.
std::string ParentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CFStringRef ZemraConstantCFString(const char* utf8) {
  static std::mutex lock;
  // Keyed by the text, so equal literals from different places share one string object.
  static auto* strings = compat::Lasting(new std::map<std::string, CFStringRef>);
  std::lock_guard<std::mutex> guard(lock);
  auto it = strings->find(utf8);
  if (it != strings->end()) return it->second;
  CFStringRef s = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
  // A count this high keeps ordinary releases by callers from reaching zero and freeing the shared
  // string.
  const_cast<__CFRuntimeBase*>(reinterpret_cast<const __CFRuntimeBase*>(s))->cfRefs = 1 << 30;
  compat::KeepLasting(
      [](void* p) {
        // Back to a single reference, so that the one release below really frees the string.
        static_cast<__CFRuntimeBase*>(p)->cfRefs = 1;
        CFRelease(p);
      },
      const_cast<__CFString*>(s));
  strings->emplace(utf8, s);
  return s;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* path, CFIndex length,
                                                 Boolean isDirectory) {
  if (!path || length <= 0) return nullptr;
  std::string p(reinterpret_cast<const char*>(path), size_t(length));
  // The caller's length may include a terminating zero; the path ends at the first one, so the
  // bytes "/a" plus a zero with length 3 give "/a".
  if (p.find('\0') != std::string::npos) p.resize(p.find('\0'));
  return MakeURL(std::move(p), isDirectory);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean isDirectory) {
  std::string p;
  if (!compat::CFStringToUtf8(path, p)) return nullptr;
  return MakeURL(std::move(p), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
  if (!url || url->path == "/") return nullptr;
  std::string parent = ParentOf(url->path);
  // A relative path of one component, such as "a", has no parent and gives null, like the root.
  if (parent.empty()) return nullptr;
  return MakeURL(parent, true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory) {
  std::string name;
  if (!url || !compat::CFStringToUtf8(component, name) || name.empty()) return nullptr;
  // The root already ends in a slash; joining it the usual way would give "//name".
  return MakeURL(url->path == "/" ? "/" + name : url->path + "/" + name, isDirectory);
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
  if (!url) return nullptr;
  return CFStringCreateWithCString(nullptr, NameOf(url->path).c_str(), kCFStringEncodingUTF8);
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle) {
  if (!url) return nullptr;
  return CFStringCreateWithCString(nullptr, url->path.c_str(), kCFStringEncodingUTF8);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxLength) {
  // Nothing is written unless all fits: a path of 10 bytes needs a maxLength of at least 11.
  if (!url || !buffer || maxLength <= 0 || CFIndex(url->path.size()) + 1 > maxLength) return false;
  std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
  return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) { return url && url->isDirectory; }

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
  if (!bundleURL || !IsDirectory(bundleURL->path)) return nullptr;
  CFBundleRef bundle = BundleForPath(bundleURL->path);
  CFRetain(bundle);
  return bundle;
}

CFBundleRef CFBundleGetMainBundle() {
  static CFBundleRef main = [] {
    std::string exe = ExecutablePath();
    std::string dir = ParentOf(exe);
    std::string contents = ParentOf(dir);
    // For /x/A/Contents/arch/bin the grandparent is named Contents, so the bundle is /x/A. For
    // /usr/bin/tool it is /usr, so the executable's own folder /usr/bin serves as the bundle.
    std::string path = NameOf(contents) == "Contents" ? ParentOf(contents) : dir;
    return path.empty() ? nullptr : BundleForPath(path);
  }();
  return main;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  std::string wanted;
  if (!compat::CFStringToUtf8(identifier, wanted)) return nullptr;
  // Registers the main bundle, so the search finds it even if nobody asked for it before. It has
  // to run before the guard, since making the bundle takes the same lock.
  CFBundleGetMainBundle();
  BundleRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (CFBundleRef b : r.bundles) {
    std::string id;
    if (b->identifier && compat::CFStringToUtf8(b->identifier, id) && id == wanted) return b;
  }
  return nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) { return bundle ? bundle->identifier : nullptr; }

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
  std::string name;
  if (!bundle || !compat::CFStringToUtf8(key, name)) return nullptr;
  BundleRegistry& r = Registry();
  // Covers both the lookup and the insertion, so threads asking for the same key get the same
  // object.
  std::lock_guard<std::mutex> guard(r.lock);
  auto made = bundle->values.find(name);
  if (made != bundle->values.end()) return made->second;
  auto it = bundle->info.find(name);
  if (!bundle->hasInfo || it == bundle->info.end()) return nullptr;
  CFTypeRef value = it->second.isString
                        ? CFTypeRef(CFStringCreateWithCString(nullptr, it->second.text.c_str(), kCFStringEncodingUTF8))
                        : CFTypeRef(static_cast<const __CFRuntimeBase*>(new __CFInfoValue));
  // A failed string creation is not stored, so the next request for the key tries again.
  if (value) bundle->values.emplace(name, value);
  return value;
}

void compat::SetMainBundleInfo(const InfoDictionary& info) {
  CFBundleRef main = CFBundleGetMainBundle();
  if (!main) return;
  BundleRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  // Values made from the old info must go, or a key asked for earlier would keep its old answer.
  for (auto& [key, value] : main->values) CFRelease(value);
  main->values.clear();
  SetInfo(main, info, true);
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? MakeURL(bundle->path, true) : nullptr; }

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  // Built from the bundle's path alone; whether the folder exists is not checked.
  return bundle ? MakeURL(bundle->path + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir) {
  std::string file, ext, sub;
  if (!bundle || !compat::CFStringToUtf8(name, file) || file.empty()) return nullptr;
  // Type and subfolder may be null, but one that is given and can't be converted fails the call
  // rather than being left out of the path.
  if (type && !compat::CFStringToUtf8(type, ext)) return nullptr;
  if (subDir && !compat::CFStringToUtf8(subDir, sub)) return nullptr;
  std::string path = bundle->path + "/Contents/Resources/";
  if (!sub.empty()) path += sub + "/";
  path += file;
  // The type may come with or without its dot: "wav" and ".wav" both turn "kick" into "kick.wav".
  if (!ext.empty()) path += (ext[0] == '.' ? "" : ".") + ext;
  struct stat st;
  // Only a regular file counts, so a folder of that name gives null; stat follows links, so a link
  // to a file is accepted.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return MakeURL(path, false);
}
