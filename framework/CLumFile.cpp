/*
 * Wraps one File Manager fork, with a nonzero m_refNum as the sign that it is open; at zero,
 * reading, writing and seeking return 0. A non-empty m_replacement marks the object as writing a
 * new file: MacCreateOpen sets it last, Write notes failures in m_writeFailed, and Close either
 * renames the new file over m_replaceTarget or has DropReplacement delete it. The static helpers
 * share none of this state and work on Finder info, name buffers and sizes.
 */
#include "framework/CLumFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "compat/toolbox/CFUtil.h"
#include "framework/LumUtils.h"

namespace {

// The result points into name itself, which lets RemoveExtension cut the string there. "a.tar.gz"
// gives ".gz", ".profile" gives null and "name." gives ".".
const char* FindExtension(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && dot != name ? dot : nullptr;
}

int ChangeFinderInfo(const FSSpec* spec, OSType value, bool creator) {
  FInfo info;
  // The whole record is read first and written back, so changing the creator keeps the type and
  // the other Finder fields, and the reverse.
  if (FSpGetFInfo(spec, &info) != noErr) {
    LumDebugPrintf("Failed to call FSpGetFInfo().");
    return 0;
  }
  (creator ? info.fdCreator : info.fdType) = value;
  if (FSpSetFInfo(spec, &info) != noErr) {
    LumDebugPrintf("Failed to call FSpSetFInfo().");
    return 0;
  }
  return 1;
}

int SpecOf(const FSRef* ref, FSSpec* spec) {
  if (FSGetCatalogInfo(ref, kFSCatInfoNone, nullptr, nullptr, spec, nullptr) != noErr) {
    LumDebugPrintf("Failed to call FSGetCatalogInfo().");
    return 0;
  }
  return 1;
}

int CreateFailed(const char* what, int err) {
  LumDebugPrintf("CLumFile::MacCreateWithFSRef() - %s err=%d", what, err);
  return 0;
}

}  // namespace

CLumFile::~CLumFile() {
  if (!m_replacement.empty()) {
    DropReplacement();
  } else if (m_refNum) {
    Close();
  }
}

int CLumFile::Open(const char* path, int mode) {
  FSSpec spec;
  if (!path || FSPathMakeFSSpec(reinterpret_cast<const UInt8*>(path), &spec, nullptr) != noErr) return 0;
  return MacOpen(&spec, mode);
}

int CLumFile::Close() {
  if (!m_refNum) return 0;
  if (m_replacement.empty()) {
    if (FSCloseFork(m_refNum) != noErr) return 0;
    m_refNum = 0;
    return 1;
  }
  // The new file takes the old one's place only when all of it reached the disk.
  bool ok = !m_writeFailed && FSFlushFork(m_refNum) == noErr;
  // The close stands left of &&, so it happens even after a failed write or flush. m_refNum is
  // cleared whatever the outcome, unlike the plain path above, where a refused close keeps it.
  ok = FSCloseFork(m_refNum) == noErr && ok;
  m_refNum = 0;
  if (ok && std::rename(m_replacement.c_str(), m_replaceTarget.c_str()) == 0) {
    m_replacement.clear();
    m_replaceTarget.clear();
    return 1;
  }
  DropReplacement();
  return 0;
}

long CLumFile::Read(void* buffer, long count) {
  if (!m_refNum || !buffer || count <= 0) return 0;
  ByteCount done = 0;
  // The status is ignored because done already tells how much arrived: 100 bytes asked for with 30
  // left gives 30.
  FSReadFork(m_refNum, fsAtMark, 0, ByteCount(count), buffer, &done);
  return long(done);
}

long CLumFile::Write(const void* buffer, long count) {
  if (!m_refNum || !buffer || count <= 0) return 0;
  ByteCount done = 0;
  // A short write counts as a failure too. A later good write does not clear the flag, only the
  // next MacCreateOpen does, and only the Close of a replacement looks at it.
  if (FSWriteFork(m_refNum, fsAtMark, 0, ByteCount(count), buffer, &done) != noErr || done != ByteCount(count))
    m_writeFailed = true;
  return long(done);
}

int CLumFile::SetPos(int64_t offset, int origin) {
  if (!m_refNum) return 0;
  // The order differs from the C library's SEEK_ values: 0 is the current position here, not the
  // start.
  UInt16 mode = origin == 0 ? fsFromMark : origin == 1 ? fsFromLEOF : origin == 2 ? fsFromStart : fsAtMark;
  return FSSetForkPosition(m_refNum, mode, offset) == noErr ? 1 : 0;
}

int CLumFile::GetPos(int64_t* position) {
  if (!m_refNum || !position) return 0;
  SInt64 at = 0;
  if (FSGetForkPosition(m_refNum, &at) != noErr) return 0;
  *position = at;
  return 1;
}

int CLumFile::IsOpened() { return m_refNum != 0; }

int CLumFile::MacCreateOpen(const FSRef* parent, CFStringRef name, int mode, OSType creator, OSType type) {
  std::string leaf;
  if (!parent || !compat::CFStringToUtf8(name, leaf)) return CreateFailed("Failed to call FSCreateFileUnicode().", paramErr);
  if (compat::Utf16Length(leaf) >= 256) return CreateFailed("Filename is too long.", paramErr);
  const std::string target = std::string(parent->path) + "/" + leaf;
  // A slash in the name would lead into another folder, away from parent.
  if (target.size() >= 1024 || leaf.find('/') != std::string::npos)
    return CreateFailed("Failed to call FSCreateFileUnicode().", paramErr);

  // The new contents go to a file of our own beside the old one; Close renames it over the old file.
  std::string pattern = std::string(parent->path) + "/." + leaf + ".XXXXXX";
  // The temporary name is eight bytes longer than the target, so it needs its own check: a target
  // of 1015 bytes gives 1023 and passes, 1016 gives 1024 and fails. This also bounds the two path
  // copies below.
  if (pattern.size() >= 1024) return CreateFailed("Filename is too long.", paramErr);
  // mkostemp creates the file and writes its real name into pattern. Staying in the target's
  // folder keeps the later rename within one volume.
  int fd = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return CreateFailed("Failed to call FSCreateFileUnicode().", ioErr);
  struct stat old;
  // mkostemp gives access to the owner alone, so the old file's permission bits are carried over;
  // the mask strips the file type from st_mode. With no old file the mode is 0644.
  fchmod(fd, stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
  close(fd);

  FSRef ref;
  std::memcpy(ref.path, pattern.c_str(), pattern.size() + 1);
  FSSpec spec;
  std::memcpy(spec.path, pattern.c_str(), pattern.size() + 1);
  const char* failure = nullptr;
  if (!ChangeFinderInfo(&spec, creator, true)) {
    failure = "Failed to change the creator.";
  } else if (!ChangeFinderInfo(&spec, type, false)) {
    failure = "Failed to change the type.";
  } else if (!MacOpen(&ref, mode)) {
    failure = "Failed to open the file.";
  }
  // MacOpen sets m_refNum only on success and no replacement name is stored yet, so deleting the
  // new file undoes everything.
  if (failure) {
    unlink(pattern.c_str());
    return CreateFailed(failure, ioErr);
  }
  m_replaceTarget = target;
  m_replacement = pattern;
  m_writeFailed = false;
  return 1;
}

int CLumFile::MacOpen(const FSSpec* spec, int mode) {
  FSIORefNum refNum = 0;
  if (!spec || FSpOpenDF(spec, SInt8(mode & 3), &refNum) != noErr) {
    LumDebugPrintf("Failed to call FSpOpenDF().");
    return 0;
  }
  m_refNum = refNum;
  return 1;
}

int CLumFile::MacOpen(const FSRef* ref, int mode) {
  HFSUniStr255 fork;
  if (FSGetDataForkName(&fork) != noErr) {
    LumDebugPrintf("Failed to call FSGetDataForkName().");
    return 0;
  }
  FSIORefNum refNum = 0;
  if (!ref || FSOpenFork(ref, fork.length, fork.unicode, SInt8(mode & 3), &refNum) != noErr) {
    LumDebugPrintf("Failed to call FSOpenFork().");
    return 0;
  }
  m_refNum = refNum;
  return 1;
}

// From here on the object owns the fork: Close or the destructor closes it.
int CLumFile::MacAttach(FSIORefNum refNum) {
  m_refNum = refNum;
  return 1;
}

void CLumFile::DropReplacement() {
  // Close arrives here with the fork already closed, the destructor with it still open.
  if (m_refNum) FSCloseFork(m_refNum);
  m_refNum = 0;
  unlink(m_replacement.c_str());
  m_replacement.clear();
  m_replaceTarget.clear();
}

int CLumFile::MacChangeType(const FSSpec* spec, OSType type) { return spec ? ChangeFinderInfo(spec, type, false) : 0; }
int CLumFile::MacChangeCreator(const FSSpec* spec, OSType creator) { return spec ? ChangeFinderInfo(spec, creator, true) : 0; }

int CLumFile::MacChangeType(const FSRef* ref, OSType type) {
  FSSpec spec;
  return SpecOf(ref, &spec) ? MacChangeType(&spec, type) : 0;
}

int CLumFile::MacChangeCreator(const FSRef* ref, OSType creator) {
  FSSpec spec;
  return SpecOf(ref, &spec) ? MacChangeCreator(&spec, creator) : 0;
}

int CLumFile::GetExtension(const char* name, char* buffer, int size) {
  const char* dot = name ? FindExtension(name) : nullptr;
  if (!dot || !buffer || size < 1) return 0;
  // Truncation still counts as success: ".jpeg" with a size of 4 gives ".jp" and 1.
  size_t n = std::min(std::strlen(dot), size_t(size - 1));
  std::memcpy(buffer, dot, n);
  buffer[n] = 0;
  return 1;
}

int CLumFile::RemoveExtension(char* name) {
  char* dot = name ? const_cast<char*>(FindExtension(name)) : nullptr;
  if (!dot) return 0;
  *dot = 0;
  return 1;
}

char* CLumFile::AddExtension(char* name, const char* extension) {
  // The count includes the terminator. No dot is inserted, so the extension brings its own; a null
  // argument leaves name unchanged.
  if (name && extension) std::memmove(name + std::strlen(name), extension, std::strlen(extension) + 1);
  return name;
}

int CLumFile::ReplaceExtension(char* name, const char* extension) {
  // A name without an extension stays as it is and gets nothing appended. A null extension only
  // removes the old one and still gives 1.
  if (!RemoveExtension(name)) return 0;
  AddExtension(name, extension);
  return 1;
}

int CLumFile::GetFileSize(const char* path, int64_t* size) {
  FSRef ref;
  Boolean isFolder = false;
  if (!path || !size || FSPathMakeRef(reinterpret_cast<const UInt8*>(path), &ref, &isFolder) != noErr || isFolder)
    return 0;
  FSCatalogInfo info;
  if (FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr) != noErr) return 0;
  *size = int64_t(info.dataLogicalSize);
  return 1;
}
