#pragma once
// Named values in the per-user preferences of one application id (the editor keeps its options under
// "Zemra Editor"). Writes reach the disk at Synchronize, at SynchronizeLater (on a thread of its own), and
// otherwise at Close and at destruction. Keys and strings are UTF-8, the system encoding here.
#include <cstddef>

#include "compat/toolbox/CFPreferences.h"

class CLumPreferences {
 public:
  enum : int { kReadDefault = 0, kReadStored = 1, kReadTooLong = -1 };

  CLumPreferences() = default;
  CLumPreferences(const CLumPreferences&) = delete;
  CLumPreferences& operator=(const CLumPreferences&) = delete;
  virtual ~CLumPreferences();

  bool Open(const char* applicationId);
  void Close();
  int Synchronize();
  // Hands the writes so far to compat::SynchronizePreferencesLater: the caller does not wait for the disk.
  void SynchronizeLater();

  // The default when not open, nothing is stored, or the stored number does not fit the kind.
  int ReadInteger(const char* key, int defaultValue);
  long ReadLong(const char* key, long defaultValue);
  // kReadStored: the stored string is in the buffer. kReadDefault: nothing usable is stored, the default
  // is in the buffer. kReadTooLong: a string is stored but does not fit; the default is in the buffer and
  // GetStringSize tells the room the stored one needs. The buffer always ends in a zero.
  int ReadString(const char* key, char* buffer, int size, const char* defaultValue);
  // Bytes the stored string needs with its terminating zero; 0 when no string is stored.
  size_t GetStringSize(const char* key);
  // True when a string is stored (also when it did not fit the buffer).
  bool GetKey(const char* key, char* buffer, int size);

  void WriteInteger(const char* key, int value);
  void WriteLong(const char* key, long value);
  void WriteString(const char* key, const char* value);
  bool SetKey(const char* key, const char* value);

 private:
  CFPropertyListRef CopyValue(const char* key);
  template <typename T>
  T ReadNumber(const char* key, CFNumberType type, T defaultValue);
  bool Store(const char* key, CFPropertyListRef value);

  CFStringRef m_applicationId = nullptr;
  // Written since the last synchronisation: only then does Close have anything to write.
  bool m_changed = false;
};
