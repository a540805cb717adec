#include "compat/toolbox/CFBundle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "compat/toolbox/CFUtil.h"

struct __CFURL : __CFRuntimeBase {
  std::string path;
  bool isDirectory = false;
};

struct __CFBundle : __CFRuntimeBase {
  std::string path;
  CFStringRef identifier = nullptr;
  ~__CFBundle() override {
    if (identifier) CFRelease(identifier);
  }
};

namespace {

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

// The CFBundleIdentifier string of an Info.plist: the <string> that follows its <key>.
std::string ReadIdentifier(const std::string& bundlePath) {
  std::ifstream in(bundlePath + "/Contents/Info.plist");
  if (!in) return {};
  std::stringstream text;
  text << in.rdbuf();
  const std::string plist = text.str();
  size_t key = plist.find("<key>CFBundleIdentifier</key>");
  if (key == std::string::npos) return {};
  size_t open = plist.find("<string>", key);
  size_t close = open == std::string::npos ? open : plist.find("</string>", open);
  if (close == std::string::npos) return {};
  open += std::strlen("<string>");
  return plist.substr(open, close - open);
}

// Bundles stay loaded for the life of the process, like the platform's.
struct BundleRegistry {
  std::mutex lock;
  std::vector<CFBundleRef> bundles;
};

BundleRegistry& Registry() {
  static BundleRegistry* registry = new BundleRegistry;
  return *registry;
}

CFBundleRef BundleForPath(const std::string& path) {
  BundleRegistry& r = Registry();
  std::lock_guard<std::mutex> guard(r.lock);
  for (CFBundleRef b : r.bundles) {
    if (b->path == path) return b;
  }
  auto* bundle = new __CFBundle;
  bundle->path = path;
  std::string id = ReadIdentifier(path);
  if (!id.empty()) bundle->identifier = CFStringCreateWithCString(nullptr, id.c_str(), kCFStringEncodingUTF8);
  r.bundles.push_back(bundle);
  return bundle;
}

std::string ExecutablePath() {
  std::vector<char> buf(PATH_MAX + 1);
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  return n > 0 ? std::string(buf.data(), size_t(n)) : std::string();
}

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
  static auto* strings = new std::map<std::string, CFStringRef>;
  std::lock_guard<std::mutex> guard(lock);
  auto it = strings->find(utf8);
  if (it != strings->end()) return it->second;
  CFStringRef s = CFStringCreateWithCString(nullptr, utf8, kCFStringEncodingUTF8);
  const_cast<__CFRuntimeBase*>(reinterpret_cast<const __CFRuntimeBase*>(s))->cfRefs = 1 << 30;
  strings->emplace(utf8, s);
  return s;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* path, CFIndex length,
                                                 Boolean isDirectory) {
  if (!path || length <= 0) return nullptr;
  std::string p(reinterpret_cast<const char*>(path), size_t(length));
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
  if (parent.empty()) return nullptr;
  return MakeURL(parent, true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory) {
  std::string name;
  if (!url || !compat::CFStringToUtf8(component, name) || name.empty()) return nullptr;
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
    std::string path = NameOf(contents) == "Contents" ? ParentOf(contents) : dir;
    return path.empty() ? nullptr : BundleForPath(path);
  }();
  return main;
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier) {
  std::string wanted;
  if (!compat::CFStringToUtf8(identifier, wanted)) return nullptr;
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

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) { return bundle ? MakeURL(bundle->path, true) : nullptr; }

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
  return bundle ? MakeURL(bundle->path + "/Contents/Resources", true) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir) {
  std::string file, ext, sub;
  if (!bundle || !compat::CFStringToUtf8(name, file) || file.empty()) return nullptr;
  if (type && !compat::CFStringToUtf8(type, ext)) return nullptr;
  if (subDir && !compat::CFStringToUtf8(subDir, sub)) return nullptr;
  std::string path = bundle->path + "/Contents/Resources/";
  if (!sub.empty()) path += sub + "/";
  path += file;
  if (!ext.empty()) path += (ext[0] == '.' ? "" : ".") + ext;
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return MakeURL(path, false);
}
