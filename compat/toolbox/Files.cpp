/*
 * Carries File Manager calls out on POSIX files. An FSRef or FSSpec holds just a path, looked up
 * afresh by the calls that use it, so it does not follow a file that is renamed. Open forks are
 * descriptors in one mutex-guarded table: OpenPath adds them under small numbers, the read, write
 * and position calls find them through FdOf, and FSCloseFork takes them out. Type and creator
 * codes are kept as eight bytes in an extended attribute. Only the data fork exists, named by an
 * empty name.
 */
#include "compat/toolbox/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "compat/Lasting.h"
#include "compat/toolbox/Utf8.h"

namespace {

constexpr const char* kFinderInfoAttr = "user.zemra.finfo";

// Takes at most 1023 bytes plus the terminator and leaves `out` untouched when it refuses an empty
// or longer path.
bool CopyPath(const std::string& path, char (&out)[1024]) {
  if (path.empty() || path.size() + 1 > sizeof out) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", the current folder.
std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Child(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

OSErr ErrnoStatus(int e) {
  switch (e) {
    case ENOENT: return fnfErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case ENOTDIR: return dirNFErr;
    default: return ioErr;
  }
}

// Open forks by reference number.
struct ForkTable {
  std::mutex lock;
  std::map<FSIORefNum, int> fds;
  FSIORefNum next = 1;
};

ForkTable& Forks() {
  static auto* t = compat::Lasting(new ForkTable);
  return *t;
}

// Moves `count` bytes through `step(offset, size)` (one read or write call), retrying interrupted
// calls; stops at the first error or at a call that moves nothing and returns its result, else 1.
template <class Step>
ssize_t MoveAll(ByteCount count, ByteCount& done, Step step) {
  while (done < count) {
    ssize_t n = step(done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // If 100 bytes are asked for and 60 are left, read gives 60 and then 0: the result is 0 with
    // `done` at 60. After an error errno is still the failed call's, which FSWriteFork looks at.
    if (n <= 0) return n;
    done += ByteCount(n);
  }
  return 1;
}

// The descriptor is used after the lock is released, so a fork must not be closed while another
// thread is still working with it.
int FdOf(FSIORefNum refNum) {
  ForkTable& t = Forks();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.fds.find(refNum);
  return it == t.fds.end() ? -1 : it->second;
}

OSErr OpenPath(const std::string& path, SInt8 permission, FSIORefNum* refNum) {
  if (!refNum) return paramErr;
  int flags = O_CLOEXEC;
  // Only the low two bits choose the access; anything but plain reading or plain writing asks for
  // both.
  switch (permission & 3) {
    case fsRdPerm: flags |= O_RDONLY; break;
    case fsWrPerm: flags |= O_WRONLY; break;
    default: flags |= O_RDWR; break;
  }
  int fd = open(path.c_str(), flags);
  // fsCurPerm means whatever access is allowed, so a file that refuses writing is opened for
  // reading. An explicit request for both fails instead.
  if (fd < 0 && (permission & 3) == fsCurPerm && (errno == EACCES || errno == EPERM)) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ErrnoStatus(errno);
  // Opening a folder for reading succeeds on POSIX, so the kind is checked on the open descriptor.
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return S_ISDIR(st.st_mode) ? OSErr(permErr) : OSErr(ioErr);
  }
  ForkTable& t = Forks();
  std::lock_guard<std::mutex> guard(t.lock);
  // Goes on from the last number given instead of the lowest free one, which puts off reuse of a
  // number just closed. After 0x7FFF comes 1, and one full round without a free number gives up.
  for (int tries = 0; tries < 0x7FFF; ++tries) {
    FSIORefNum n = t.next;
    t.next = t.next == 0x7FFF ? 1 : FSIORefNum(t.next + 1);
    if (!t.fds.count(n)) {
      t.fds[n] = fd;
      *refNum = n;
      return noErr;
    }
  }
  close(fd);
  return ioErr;
}

// Moves the mark as the position mode says; the fork's new position, or -1.
off_t Seek(int fd, UInt16 mode, SInt64 offset) {
  switch (mode & 3) {
    case fsFromStart: return lseek(fd, offset, SEEK_SET);
    case fsFromLEOF: return lseek(fd, offset, SEEK_END);
    case fsFromMark: return lseek(fd, offset, SEEK_CUR);
    // At the mark: the offset is ignored and the position is only reported.
    default: return lseek(fd, 0, SEEK_CUR);
  }
}

// A null name becomes an empty one, which the callers refuse.
std::string NameFromUnicode(UniCharCount length, const UniChar* name) {
  return name ? compat::Utf16ToUtf8(name, length) : std::string();
}

}  // namespace

namespace compat {

std::string Utf16ToUtf8(const UniChar* text, size_t length) {
  std::string out;
  for (size_t i = 0; i < length; ++i) {
    uint32_t c = text[i];
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. A surrogate
    // without its partner is passed on as it is.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string Utf8ToUtf16(const std::string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    unsigned char b = text[i];
    uint32_t c;
    size_t n;
    if (b < 0x80) { c = b; n = 1; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; n = 2; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; n = 3; }
    else { c = b & 0x07; n = 4; }
    // A sequence cut short by the end of the text is dropped, so the loop below never reads past
    // it.
    if (i + n > text.size()) break;
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (uint8_t(text[i + k]) & 0x3F);
    i += n;
    if (c >= 0x10000) {
      // The reverse of the joining above: 0x1F600 less 0x10000 is 0xF600, whose upper bits give
      // D83D and lower ten DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

}  // namespace compat

// The object must exist. The path is stored as given, so a relative one keeps depending on the
// current folder.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  if (!path || !ref) return paramErr;
  const std::string p(reinterpret_cast<const char*>(path));
  struct stat st;
  if (stat(p.c_str(), &st) != 0) return ErrnoStatus(errno);
  if (!CopyPath(p, ref->path)) return paramErr;
  if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
  return noErr;
}

// Unlike an FSRef, a spec may name a file that does not exist yet: if its folder does, the spec is
// filled in and the result is fnfErr, which a caller about to create the file can accept.
OSStatus FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isDirectory) {
  if (!path || !spec) return paramErr;
  const std::string p(reinterpret_cast<const char*>(path));
  struct stat st;
  if (stat(p.c_str(), &st) == 0) {
    if (isDirectory) *isDirectory = S_ISDIR(st.st_mode);
    return CopyPath(p, spec->path) ? noErr : paramErr;
  }
  if (errno != ENOENT) return ErrnoStatus(errno);
  if (stat(Parent(p).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dirNFErr;
  if (!CopyPath(p, spec->path)) return paramErr;
  if (isDirectory) *isDirectory = false;
  return fnfErr;
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize) {
  if (!ref || !path) return paramErr;
  size_t n = std::strlen(ref->path);
  // The size counts the terminator, so "/a" needs 3 bytes.
  if (n + 1 > maxPathSize) return paramErr;
  std::memcpy(path, ref->path, n + 1);
  return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* outName,
                       FSSpec* fsSpec, FSRef* parentRef) {
  if (!ref) return paramErr;
  struct stat st;
  if (stat(ref->path, &st) != 0) return ErrnoStatus(errno);
  const std::string path = ref->path;
  if (info) {
    // Cleared whole, so fields that were not asked for, or have no counterpart here, read as zero.
    std::memset(info, 0, sizeof *info);
    if (whichInfo & kFSCatInfoNodeFlags) info->nodeFlags = S_ISDIR(st.st_mode) ? kFSNodeIsDirectoryMask : 0;
    if ((whichInfo & kFSCatInfoDataSizes) && !S_ISDIR(st.st_mode)) {
      info->dataLogicalSize = UInt64(st.st_size);
      // st_blocks counts units of 512 bytes, whatever the file system's own block size is.
      info->dataPhysicalSize = UInt64(st.st_blocks) * 512;
    }
    if (whichInfo & kFSCatInfoFinderInfo) {
      uint8_t raw[8];
      if (getxattr(ref->path, kFinderInfoAttr, raw, sizeof raw) == ssize_t(sizeof raw))
        std::memcpy(info->finderInfo, raw, sizeof raw);
    }
  }
  if (outName) {
    // Without a slash the search gives npos, and adding 1 wraps to 0, which takes the whole path
    // as the name.
    std::u16string name = compat::Utf8ToUtf16(path.substr(path.find_last_of('/') + 1));
    if (name.size() > 255) return paramErr;
    outName->length = UInt16(name.size());
    std::memcpy(outName->unicode, name.data(), name.size() * sizeof(UniChar));
  }
  if (fsSpec && !CopyPath(path, fsSpec->path)) return paramErr;
  if (parentRef && !CopyPath(Parent(path), parentRef->path)) return paramErr;
  return noErr;
}

OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, FSCatalogInfoBitmap,
                          const FSCatalogInfo*, FSRef* newRef, FSSpec* newSpec) {
  std::string leaf = NameFromUnicode(nameLength, name);
  if (!parentRef || leaf.empty() || leaf.find('/') != std::string::npos) return paramErr;
  const std::string path = Child(parentRef->path, leaf);
  FSRef ref;
  // Checked before the file is made, so a path too long for a ref leaves no file behind.
  if (!CopyPath(path, ref.path)) return paramErr;
  // O_EXCL makes an existing name fail with dupFNErr instead of opening that file.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ErrnoStatus(errno);
  close(fd);
  if (newRef) *newRef = ref;
  if (newSpec) std::memcpy(newSpec->path, ref.path, sizeof ref.path);
  return noErr;
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef) {
  std::string leaf = NameFromUnicode(nameLength, name);
  if (!parentRef || !newRef || leaf.empty()) return paramErr;
  const std::string path = Child(parentRef->path, leaf);
  return FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), newRef, nullptr);
}

OSErr FSDeleteObject(const FSRef* ref) {
  if (!ref) return paramErr;
  struct stat st;
  // lstat does not follow a symbolic link, so the link itself is removed and not what it points
  // to. rmdir takes only an empty folder.
  if (lstat(ref->path, &st) != 0) return ErrnoStatus(errno);
  int rc = S_ISDIR(st.st_mode) ? rmdir(ref->path) : unlink(ref->path);
  return rc == 0 ? OSErr(noErr) : ErrnoStatus(errno);
}

OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info) {
  if (!spec || !info) return paramErr;
  struct stat st;
  if (stat(spec->path, &st) != 0) return ErrnoStatus(errno);
  std::memset(info, 0, sizeof *info);
  uint8_t raw[8];
  // A missing attribute, or one of another size, leaves both codes zero and is no error.
  if (getxattr(spec->path, kFinderInfoAttr, raw, sizeof raw) == ssize_t(sizeof raw)) {
    info->fdType = (OSType(raw[0]) << 24) | (OSType(raw[1]) << 16) | (OSType(raw[2]) << 8) | raw[3];
    info->fdCreator = (OSType(raw[4]) << 24) | (OSType(raw[5]) << 16) | (OSType(raw[6]) << 8) | raw[7];
  }
  return noErr;
}

OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info) {
  if (!spec || !info) return paramErr;
  // Most significant byte first on any machine: a type of 0x54455854 is stored as 54 45 58 54, the
  // order FSpGetFInfo reads back.
  const uint8_t raw[8] = {uint8_t(info->fdType >> 24),    uint8_t(info->fdType >> 16),    uint8_t(info->fdType >> 8),
                          uint8_t(info->fdType),          uint8_t(info->fdCreator >> 24), uint8_t(info->fdCreator >> 16),
                          uint8_t(info->fdCreator >> 8),  uint8_t(info->fdCreator)};
  if (setxattr(spec->path, kFinderInfoAttr, raw, sizeof raw, 0) == 0) return noErr;
  if (errno == ENOTSUP) return noErr;  // no Finder information on this file system
  return ErrnoStatus(errno);
}

OSErr FSGetDataForkName(HFSUniStr255* dataForkName) {
  if (!dataForkName) return paramErr;
  dataForkName->length = 0;
  return noErr;
}

OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar*) {
  if (!ref) return paramErr;
  struct stat st;
  if (stat(ref->path, &st) != 0) return ErrnoStatus(errno);
  return forkNameLength == 0 ? noErr : paramErr;  // the data fork always exists
}

OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar*, SInt8 permissions,
                 FSIORefNum* forkRefNum) {
  if (!ref || forkNameLength != 0) return paramErr;
  return OpenPath(ref->path, permissions, forkRefNum);
}

OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum) {
  if (!spec) return paramErr;
  return OpenPath(spec->path, permission, refNum);
}

OSErr FSReadFork(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount, void* buffer,
                 ByteCount* actualCount) {
  // Set first, so that a bad number or position also reports nothing moved.
  if (actualCount) *actualCount = 0;
  int fd = FdOf(refNum);
  if (fd < 0) return rfNumErr;
  if (Seek(fd, positionMode, positionOffset) < 0) return posErr;
  ByteCount done = 0;
  ssize_t last = MoveAll(requestCount, done, [&](ByteCount at, ByteCount size) {
    return read(fd, static_cast<uint8_t*>(buffer) + at, size);
  });
  if (actualCount) *actualCount = done;
  if (last < 0) return ioErr;
  // Reaching the end early still delivers the bytes that were there; the caller tells a partial
  // read from an empty one by the count.
  return done < requestCount ? eofErr : noErr;
}

OSErr FSWriteFork(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount) {
  if (actualCount) *actualCount = 0;
  int fd = FdOf(refNum);
  if (fd < 0) return rfNumErr;
  if (Seek(fd, positionMode, positionOffset) < 0) return posErr;
  ByteCount done = 0;
  ssize_t last = MoveAll(requestCount, done, [&](ByteCount at, ByteCount size) {
    return write(fd, static_cast<const uint8_t*>(buffer) + at, size);
  });
  if (actualCount) *actualCount = done;
  // The number was found in the table, so EBADF here means the descriptor was opened for reading
  // only.
  if (last <= 0) return last < 0 && errno == EBADF ? OSErr(wrPermErr) : OSErr(ioErr);
  return noErr;
}

// Reads and writes share this one mark, the descriptor's own file offset.
OSErr FSSetForkPosition(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset) {
  int fd = FdOf(refNum);
  if (fd < 0) return rfNumErr;
  return Seek(fd, positionMode, positionOffset) < 0 ? posErr : noErr;
}

OSErr FSGetForkPosition(FSIORefNum refNum, SInt64* position) {
  int fd = FdOf(refNum);
  if (fd < 0 || !position) return fd < 0 ? OSErr(rfNumErr) : OSErr(paramErr);
  off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0) return posErr;
  *position = at;
  return noErr;
}

OSErr FSFlushFork(FSIORefNum refNum) {
  int fd = FdOf(refNum);
  if (fd < 0) return rfNumErr;
  return fsync(fd) == 0 ? noErr : ioErr;
}

OSErr FSCloseFork(FSIORefNum refNum) {
  int fd = -1;
  {
    ForkTable& t = Forks();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.fds.find(refNum);
    if (it == t.fds.end()) return rfNumErr;
    fd = it->second;
    // The number is given up before the close, so it is gone even when close reports an error, and
    // a second call gets rfNumErr.
    t.fds.erase(it);
  }
  return close(fd) == 0 ? noErr : ioErr;
}
