#pragma once
// The File Manager over POSIX paths. An FSRef names an existing file or folder by its path; an FSSpec
// names a file (existing or about to be created) in an existing folder. Forks are the files' bytes
// (there is only the data fork), reached through 16-bit reference numbers. Finder type and creator live
// in the extended attribute "user.zemra.finfo"; on a file system without user attributes they read as
// zero and writing them is a no-op.
#include <string>

#include "compat/toolbox/MacTypes.h"

struct FSRef {
  char path[1024];
};
struct FSSpec {
  char path[1024];
};
using FSIORefNum = SInt16;
using UniCharCount = unsigned long;
using FSCatalogInfoBitmap = UInt32;
using TextEncoding = UInt32;

enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };
enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoFinderInfo = 0x00000800,
  kFSCatInfoDataSizes = 0x00004000,
};
enum : UInt16 { kFSNodeIsDirectoryMask = 0x0010 };
constexpr TextEncoding kTextEncodingUnknown = 0xFFFF;

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

struct FSCatalogInfo {
  UInt16 nodeFlags;
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt8 finderInfo[16];  // FInfo: type, creator (big-endian)
};

// fnfErr when nothing exists at the path.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// Fills the FSSpec when the folder exists; fnfErr (FSSpec filled) when only the file is missing.
OSStatus FSPathMakeFSSpec(const UInt8* path, FSSpec* spec, Boolean* isDirectory);
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// dupFNErr when the name exists; the new file is empty, mode 0644 before the umask.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding hint, FSRef* newRef);
OSErr FSDeleteObject(const FSRef* ref);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* info);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* info);

OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName);
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 FSIORefNum* forkRefNum);
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, FSIORefNum* refNum);
// Short transfers report eofErr (read) or the write error, with the count done in actualCount.
OSErr FSReadFork(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
OSErr FSSetForkPosition(FSIORefNum refNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkPosition(FSIORefNum refNum, SInt64* position);
// Flushes the fork's bytes to the disk.
OSErr FSFlushFork(FSIORefNum refNum);
OSErr FSCloseFork(FSIORefNum refNum);

namespace compat {
// UTF-16 to UTF-8 and back, for the Unicode names of the File Manager.
std::string Utf16ToUtf8(const UniChar* text, size_t length);
std::u16string Utf8ToUtf16(const std::string& text);
}  // namespace compat
