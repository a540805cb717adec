/*
 * Keeps string and number preferences per application id in memory and merges them with one text
 * file per id, and supplies the Core Foundation numbers those values travel in. A set goes into
 * the domain's pending map, which a read consults before the values last read or written.
 * Synchronising copies the pending changes, lays them over the file's current content, writes the
 * result and then drops the changes that were written. That runs either on the caller's thread or
 * on a single background writer fed by a set of ids. One process-wide Store holds this state.
 */
#include "compat/toolbox/CFPreferences.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <thread>
#include <typeinfo>

#include "compat/Lasting.h"
#include "compat/Thread.h"
#include "compat/toolbox/CFUtil.h"

struct __CFNumber : __CFRuntimeBase {
  CFNumberType type = kCFNumberSInt64Type;
  int64_t value = 0;
};

namespace {

enum : CFTypeID { kStringTypeID = 7, kNumberTypeID = 22, kOtherTypeID = 1 };

bool Is32Bit(CFNumberType t) { return t == kCFNumberSInt32Type || t == kCFNumberIntType; }

// The concrete string class is not named here, so a probe string is made once to learn its dynamic
// type. The type_info outlives the probe, which can be released at once.
const std::type_info& StringTypeInfo() {
  static const std::type_info& info = [] () -> const std::type_info& {
    CFStringRef probe = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    const std::type_info& t = typeid(*reinterpret_cast<const __CFRuntimeBase*>(probe));
    CFRelease(probe);
    return t;
  }();
  return info;
}

// ---- the store

struct Value {
  char kind;  // 'i' 32-bit, 'l' long, 's' string
  int64_t number = 0;
  std::string text;
  bool operator==(const Value&) const = default;
};

struct Domain {
  bool loaded = false;
  std::map<std::string, Value> values;                   // as last read or written
  // An empty optional marks a removal, which must be remembered so that it hides the stored value
  // and reaches the file.
  std::map<std::string, std::optional<Value>> pending;  // changes not yet written
};

struct Store {
  std::mutex lock;  // the values held and the writer's state; never held across a file's read or write
  std::mutex disk;  // one synchronisation at a time reads and writes the files
  std::map<std::string, Domain> domains;
  // Negative means no fault; the next write that has changes takes the number and resets it to -1.
  long writeFault = -1;
  void (*writeGate)() = nullptr;

  // The writer of SynchronizePreferencesLater: the ids it has still to write, and whether it runs.
  std::thread writer;
  std::set<std::string> toWrite;
  // True from the start of a writer until it finds `toWrite` empty; both ends change under `lock`,
  // so an id added meanwhile is not left without a writer.
  bool writing = false;
  std::condition_variable written;

  // Destroying a std::thread that is still joinable would end the process.
  ~Store() {
    if (writer.joinable()) writer.join();
  }
};

Store& TheStore() {
  static auto* s = compat::Lasting(new Store);
  return *s;
}

// Relative paths are ignored: with XDG_CONFIG_HOME=conf and HOME=/home/u the result is
// /home/u/.config.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  return std::string(home && home[0] == '/' ? home : "/tmp") + "/.config";
}

// The id becomes part of a file name: a slash would lead into another folder, and a zero byte
// would cut the path short in the C calls.
bool ValidId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos && id.find('\0') == std::string::npos;
}

std::string FileOf(const std::string& id) { return ConfigFolder() + "/" + id + ".prefs"; }

// Tabs separate fields and newlines end lines, so neither may stand raw in a key or text. The
// backslash is doubled so that Unescape can tell a real one from the start of an escape.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& s, std::string& out) {
  out.clear();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    if (++i == s.size()) return false;
    switch (s[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return false;
    }
  }
  return true;
}

constexpr const char* kHeader = "zemra-preferences 1";

// Lines "<kind>\t<key>\t<value>" after the header; any fault rejects the whole file.
bool ParseFile(const std::string& text, std::map<std::string, Value>& out, std::string& why) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) {
    why = "not a preferences file";
    return false;
  }
  std::map<std::string, Value> values;
  for (int n = 2; std::getline(in, line); ++n) {
    if (line.empty()) continue;
    // For i, tab, count, tab, 5 this gives a = 1 and b = 7: the key is the 5 characters from 2,
    // the value starts at 8. Any other a means the kind is not a single character.
    size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    std::string key;
    Value v;
    if (a != 1 || b == std::string::npos || !Unescape(line.substr(a + 1, b - a - 1), key) || key.empty()) {
      why = "bad line " + std::to_string(n);
      return false;
    }
    v.kind = line[0];
    const std::string raw = line.substr(b + 1);
    if (v.kind == 's') {
      if (!Unescape(raw, v.text)) {
        why = "bad text on line " + std::to_string(n);
        return false;
      }
    } else if (v.kind == 'i' || v.kind == 'l') {
      char* end = nullptr;
      errno = 0;
      long long x = std::strtoll(raw.c_str(), &end, 10);
      // strtoll reports overflow through errno and trailing characters through `end`, but empty
      // text would pass both tests as 0. 2147483648 is accepted as 'l' and refused as 'i'.
      if (raw.empty() || errno || *end || (v.kind == 'i' && (x < INT32_MIN || x > INT32_MAX))) {
        why = "bad number on line " + std::to_string(n);
        return false;
      }
      v.number = x;
    } else {
      why = "unknown kind on line " + std::to_string(n);
      return false;
    }
    values[key] = v;
  }
  // `out` changes only after the last line has parsed; a repeated key keeps its last value.
  out.swap(values);
  return true;
}

void LoadFromDisk(const std::string& id, Domain& d) {
  // Set before the file is opened, so a missing or rejected file is not tried again at each
  // access.
  d.loaded = true;
  std::ifstream in(FileOf(id), std::ios::binary);
  if (!in) return;
  // Read one byte past the limit, never the whole of a file too large to be ours.
  std::string text(compat::kLargestPreferencesFile + 1, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  // A file shorter than the buffer leaves the stream in a failed state, but gcount still tells how
  // many bytes came.
  text.resize(size_t(in.gcount()));
  std::string why = text.size() > compat::kLargestPreferencesFile ? "too large" : "";
  std::map<std::string, Value> read;
  if (why.empty() && ParseFile(text, read, why)) {
    d.values.swap(read);
  } else {
    std::fprintf(stderr, "preferences: ignoring %s: %s\n", FileOf(id).c_str(), why.c_str());
  }
}

bool WriteFile(const std::string& id, const std::map<std::string, Value>& values, long fault, void (*gate)()) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [key, v] : values) {
    text += std::string(1, v.kind) + "\t" + Escape(key) + "\t";
    text += v.kind == 's' ? Escape(v.text) : std::to_string(v.number);
    text += "\n";
  }
  const std::string folder = ConfigFolder();
  mkdir(folder.c_str(), 0700);
  // The temporary sits in the same folder because a rename replaces a file in one step only within
  // a filesystem. mkostemp fills in the X's in place, so `temp` then holds the real name for the
  // rename or unlink.
  std::string temp = folder + "/." + id + ".prefs.XXXXXX";
  int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // A fault of 10 with 50 bytes of text writes 10; a fault past the end writes all 50, yet still
  // returns false below.
  size_t limit = fault >= 0 ? std::min(text.size(), size_t(fault)) : text.size();
  size_t done = 0;
  while (done < limit) {
    ssize_t n = write(fd, text.data() + done, limit - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (fault >= 0) {  // the process "dies" here: the new file stays half-written, the old one whole
    close(fd);
    return false;
  }
  // Without the fsync, a crash after the rename could leave the final name on a file whose bytes
  // never reached the disk.
  bool ok = done == text.size() && fsync(fd) == 0;
  // close stands first in the expression so that it runs even when `ok` is already false.
  ok = close(fd) == 0 && ok;
  if (ok && gate) gate();
  if (ok && std::rename(temp.c_str(), FileOf(id).c_str()) == 0) return true;
  unlink(temp.c_str());
  return false;
}

// The caller must hold `s.lock` and use the pointer only while it does, since ForgetPreferences
// clears the map. Null means an unusable id.
Domain* DomainFor(Store& s, CFStringRef applicationID, std::string& id) {
  if (!compat::CFStringToUtf8(applicationID, id) || !ValidId(id)) return nullptr;
  Domain& d = s.domains[id];
  if (!d.loaded) LoadFromDisk(id, d);
  return &d;
}

// Writes what is pending for `id` over what the file holds now. The disk is read and written outside the
// store's lock, so readers of the values held never wait for it; a change made meanwhile stays pending.
bool SynchronizeDomain(Store& s, const std::string& id) {
  // The order is `disk`, then `lock`; taking them the other way round could deadlock. Held from
  // the load to the rename, it keeps two threads from overwriting each other's merged result.
  std::lock_guard<std::mutex> disk(s.disk);
  std::map<std::string, std::optional<Value>> changes;
  Domain fresh;
  long fault = -1;
  void (*gate)() = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    Domain& d = s.domains[id];
    if (!d.loaded) LoadFromDisk(id, d);
    changes = d.pending;
    fresh.values = d.values;
    if (!changes.empty()) {
      fault = s.writeFault;
      s.writeFault = -1;
      gate = s.writeGate;
    }
  }
  // Others may have written since: start from the disk, then apply what changed here.
  // A missing or unreadable file leaves what is held.
  LoadFromDisk(id, fresh);
  std::map<std::string, Value> merged = fresh.values;
  for (const auto& [key, v] : changes) {
    if (v) merged[key] = *v;
    else merged.erase(key);
  }
  if (!changes.empty() && !WriteFile(id, merged, fault, gate)) return false;  // pending changes stay for the next try
  std::lock_guard<std::mutex> guard(s.lock);
  // Looked up again, as the map may have been cleared while `lock` was free.
  Domain& d = s.domains[id];
  d.values.swap(merged);
  for (const auto& [key, v] : changes) {
    auto p = d.pending.find(key);
    // If a key was written as 1 and set to 2 meanwhile, the entries differ and the 2 stays
    // pending.
    if (p != d.pending.end() && p->second == v) d.pending.erase(p);
  }
  return true;
}

void WriteLater(Store& s) {
  compat::NameThisThread("zemra-prefs");
  for (;;) {
    std::string id;
    {
      std::lock_guard<std::mutex> guard(s.lock);
      if (s.toWrite.empty()) {
        s.writing = false;
        s.written.notify_all();
        return;
      }
      id = *s.toWrite.begin();
      // Removed before the write, so a request made during it queues the id again; requests
      // repeated before it collapse into one.
      s.toWrite.erase(s.toWrite.begin());
    }
    if (!SynchronizeDomain(s, id)) std::fprintf(stderr, "preferences: could not write %s\n", FileOf(id).c_str());
  }
}

}  // namespace

CFTypeID CFStringGetTypeID() { return kStringTypeID; }
CFTypeID CFNumberGetTypeID() { return kNumberTypeID; }

CFTypeID CFGetTypeID(CFTypeRef ref) {
  if (!ref) return 0;
  const auto* base = static_cast<const __CFRuntimeBase*>(ref);
  if (dynamic_cast<const __CFNumber*>(base)) return kNumberTypeID;
  if (typeid(*base) == StringTypeInfo()) return kStringTypeID;
  return kOtherTypeID;
}

// `value` must point to as many bytes as `type` calls for; types other than the 32-bit ones and
// long are read as 8 bytes.
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value) {
  if (!value) return nullptr;
  auto* n = new __CFNumber;
  n->type = type;
  if (Is32Bit(type)) {
    int32_t v;
    std::memcpy(&v, value, sizeof v);
    n->value = v;
  } else if (type == kCFNumberLongType) {
    long v;
    std::memcpy(&v, value, sizeof v);
    n->value = v;
  } else {
    int64_t v;
    std::memcpy(&v, value, sizeof v);
    n->value = v;
  }
  return n;
}

CFNumberType CFNumberGetType(CFNumberRef number) { return number ? number->type : kCFNumberSInt64Type; }

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value) {
  if (!number || !value) return false;
  if (Is32Bit(type)) {
    if (number->value < INT32_MIN || number->value > INT32_MAX) return false;
    int32_t v = int32_t(number->value);
    std::memcpy(value, &v, sizeof v);
  } else if (type == kCFNumberLongType) {
    long v = long(number->value);
    std::memcpy(value, &v, sizeof v);
  } else {
    std::memcpy(value, &number->value, sizeof number->value);
  }
  return true;
}

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID) {
  std::string k, id;
  if (!compat::CFStringToUtf8(key, k)) return nullptr;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Domain* d = DomainFor(s, applicationID, id);
  if (!d) return nullptr;
  const Value* v = nullptr;
  auto p = d->pending.find(k);
  if (p != d->pending.end()) {
    // A removal not yet written: it hides what `values` still holds.
    if (!p->second) return nullptr;
    v = &*p->second;
  } else {
    auto it = d->values.find(k);
    if (it == d->values.end()) return nullptr;
    v = &it->second;
  }
  if (v->kind == 's') return compat::Utf8ToCFString(v->text);
  auto* n = new __CFNumber;
  // Only the kind survives storing: a kCFNumberSInt32Type comes back as kCFNumberIntType, a
  // kCFNumberSInt64Type as kCFNumberLongType.
  n->type = v->kind == 'i' ? kCFNumberIntType : kCFNumberLongType;
  n->value = v->number;
  return n;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID) {
  std::string k, id;
  // An empty key is refused because ParseFile would later reject the whole file over it.
  if (!compat::CFStringToUtf8(key, k) || k.empty()) return;
  std::optional<Value> v;
  if (value) {
    Value nv{};
    if (CFGetTypeID(value) == kNumberTypeID) {
      auto n = static_cast<CFNumberRef>(value);
      nv.kind = Is32Bit(n->type) ? 'i' : 'l';
      nv.number = n->value;
    } else if (CFGetTypeID(value) == kStringTypeID) {
      nv.kind = 's';
      if (!compat::CFStringToUtf8(static_cast<CFStringRef>(value), nv.text)) return;
    } else {
      return;
    }
    v = nv;
  }
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  if (Domain* d = DomainFor(s, applicationID, id)) d->pending[k] = v;
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID) {
  std::string id;
  if (!compat::CFStringToUtf8(applicationID, id) || !ValidId(id)) return false;
  return SynchronizeDomain(TheStore(), id);
}

namespace compat {

void SynchronizePreferencesLater(CFStringRef applicationID) {
  std::string id;
  if (!CFStringToUtf8(applicationID, id) || !ValidId(id)) return;
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.toWrite.insert(id);
  if (s.writing) return;
  // The last writer has left its loop: its end is at most a return away.
  if (s.writer.joinable()) s.writer.join();
  s.writing = true;
  // Assigning to a joinable std::thread would end the process, so the previous writer had to be
  // joined first. The new one waits at `lock` until this function returns.
  s.writer = std::thread(&WriteLater, std::ref(s));
}

void FinishPreferenceWrites() {
  Store& s = TheStore();
  std::thread writer;
  {
    std::unique_lock<std::mutex> guard(s.lock);
    s.written.wait(guard, [&] { return !s.writing; });
    // Taken out under `lock` so that two callers cannot join the same thread, and joined once the
    // lock is free.
    writer.swap(s.writer);
  }
  if (writer.joinable()) writer.join();
}

// The gate runs with `disk` held but not `lock`: it may read and set preferences, but
// synchronising from it would wait on itself.
void SetPreferencesWriteGate(void (*gate)()) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  TheStore().writeGate = gate;
}

void SetPreferencesWriteFault(long bytes) {
  std::lock_guard<std::mutex> guard(TheStore().lock);
  TheStore().writeFault = bytes;
}

// Background writes end first, or one could put its values back into the cleared map. Changes
// still pending are dropped too.
void ForgetPreferences() {
  FinishPreferenceWrites();
  std::lock_guard<std::mutex> guard(TheStore().lock);
  TheStore().domains.clear();
}

}  // namespace compat
