#pragma once
// The framework's file: a data fork opened through the File Manager with read, write and seek, creation
// with a Finder type and creator, and class-wide helpers for extensions and sizes. Results are 1 (or a
// count) on success and 0 on failure; failures become (silent) debug messages.
//
// Replacing a file is safe: MacCreateOpen writes into a new file beside the old one, and only a Close
// after every write succeeded puts it in place of the old one (a rename). A failed write, a failed
// Close or an object destroyed without Close leaves the old file as it was.
#include <cstdint>
#include <string>

#include "compat/toolbox/Files.h"

class CLumFile {
 public:
  CLumFile() = default;
  CLumFile(const CLumFile&) = delete;
  CLumFile& operator=(const CLumFile&) = delete;
  // Closes the file; a replacement that was never closed is dropped.
  virtual ~CLumFile();

  // mode & 3: 0 current permission, 1 read, 2 write, 3 read and write.
  virtual int Open(const char* path, int mode);
  // 0 when nothing is open or the platform refuses (the file then stays open). For a replacement, 0 also
  // when a write failed or the new file could not be put in place; the old file is then untouched.
  virtual int Close();
  // Bytes transferred at the current position (fewer at the end of the file or on an error).
  virtual long Read(void* buffer, long count);
  virtual long Write(const void* buffer, long count);
  // origin: 0 from the current position, 1 from the end, 2 from the start; other values stay put.
  virtual int SetPos(int64_t offset, int origin);
  virtual int GetPos(int64_t* position);
  virtual int IsOpened();
  // Creates `name` (fewer than 256 UTF-16 units) in the folder `parent`, or replaces the file of that name
  // when Close succeeds, and opens it.
  virtual int MacCreateOpen(const FSRef* parent, CFStringRef name, int mode, OSType creator, OSType type);
  virtual int MacOpen(const FSSpec* spec, int mode);
  virtual int MacOpen(const FSRef* ref, int mode);
  virtual int MacAttach(FSIORefNum refNum);

  static int MacChangeType(const FSSpec* spec, OSType type);
  static int MacChangeType(const FSRef* ref, OSType type);
  static int MacChangeCreator(const FSSpec* spec, OSType creator);
  static int MacChangeCreator(const FSRef* ref, OSType creator);
  // The extension with its dot (from the last '.', not at position 0), truncated to size - 1; 0 when none.
  static int GetExtension(const char* name, char* buffer, int size);
  static int RemoveExtension(char* name);
  // Appends in place; the caller's buffer has room.
  static char* AddExtension(char* name, const char* extension);
  static int ReplaceExtension(char* name, const char* extension);
  // The data size of a file (not a folder).
  static int GetFileSize(const char* path, int64_t* size);

 private:
  void DropReplacement();

  FSIORefNum m_refNum = 0;
  // While a replacement is open: the file it will replace and the new file being written.
  std::string m_replaceTarget;
  std::string m_replacement;
  bool m_writeFailed = false;
};
