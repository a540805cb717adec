/*
 * Reads and writes named values in the CFPreferences domain of one application id, which Open sets
 * and Close releases. Reads go through CopyValue, which hands back an owned value or null; the
 * reader checks its CoreFoundation type and releases it. Writes go through Store, which takes over
 * the value made for it and marks the object changed, so that Close knows it has to synchronize.
 * Before a successful Open, reads find nothing and writes are dropped.
 */
#include "framework/CLumPreferences.h"

#include <cstring>
#include <string>

#include "compat/toolbox/CFUtil.h"
#include "framework/LumUtils.h"

namespace {

// Copies at most size - 1 bytes and then ends the text with a zero, so a size of 4 and "abcdef"
// leave "abc". A null text gives an empty string.
void CopyTruncated(char* buffer, int size, const char* text) {
  if (!buffer || size < 1) return;
  size_t n = text ? std::strlen(text) : 0;
  if (n > size_t(size - 1)) n = size_t(size - 1);
  if (n) std::memcpy(buffer, text, n);
  buffer[n] = 0;
}

// The stored string as UTF-8; false when the value is missing or not a string.
bool StoredString(CFPropertyListRef value, std::string& out) {
  return value && CFGetTypeID(value) == CFStringGetTypeID() &&
         compat::CFStringToUtf8(static_cast<CFStringRef>(value), out);
}

}  // namespace

CLumPreferences::~CLumPreferences() { Close(); }

bool CLumPreferences::Open(const char* applicationId) {
  Close();
  if (!applicationId) return false;
  m_applicationId = CFStringCreateWithCString(nullptr, applicationId, kCFStringEncodingUTF8);
  return m_applicationId != nullptr;
}

void CLumPreferences::Close() {
  if (!m_applicationId) return;
  // Has to run before the id is released, because the id names the domain to write out.
  if (m_changed) CFPreferencesAppSynchronize(m_applicationId);
  m_changed = false;
  CFRelease(m_applicationId);
  m_applicationId = nullptr;
}

int CLumPreferences::Synchronize() {
  if (!m_applicationId) return 0;
  m_changed = false;
  return CFPreferencesAppSynchronize(m_applicationId);
}

void CLumPreferences::SynchronizeLater() {
  if (!m_applicationId) return;
  // The writes so far are handed over here, so a later Close does not wait for the disk unless
  // something was stored in between.
  m_changed = false;
  compat::SynchronizePreferencesLater(m_applicationId);
}

// A non-null result belongs to the caller, who must release it.
CFPropertyListRef CLumPreferences::CopyValue(const char* key) {
  if (!m_applicationId || !key) return nullptr;
  CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
  if (!k) return nullptr;
  CFPropertyListRef value = CFPreferencesCopyAppValue(k, m_applicationId);
  CFRelease(k);
  return value;
}

// Releases value on every path, also when nothing is stored, so callers pass a freshly created
// object straight in and must not touch it afterwards. A null value, as from a failed create,
// gives false.
bool CLumPreferences::Store(const char* key, CFPropertyListRef value) {
  bool stored = false;
  if (m_applicationId && key && value) {
    if (CFStringRef k = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8)) {
      CFPreferencesSetAppValue(k, value, m_applicationId);
      m_changed = true;
      CFRelease(k);
      stored = true;
    }
  }
  if (value) CFRelease(value);
  return stored;
}

template <typename T>
T CLumPreferences::ReadNumber(const char* key, CFNumberType type, T defaultValue) {
  CFPropertyListRef value = CopyValue(key);
  T result = defaultValue;
  // CFNumberGetValue can write a rounded or cut number and still return false, so the default is
  // put back in that case. A value that is no number leaves the default as it was.
  if (value && CFGetTypeID(value) == CFNumberGetTypeID() &&
      !CFNumberGetValue(static_cast<CFNumberRef>(value), type, &result))
    result = defaultValue;
  if (value) CFRelease(value);
  return result;
}

int CLumPreferences::ReadInteger(const char* key, int defaultValue) {
  return ReadNumber(key, kCFNumberIntType, defaultValue);
}

long CLumPreferences::ReadLong(const char* key, long defaultValue) {
  return ReadNumber(key, kCFNumberLongType, defaultValue);
}

int CLumPreferences::ReadString(const char* key, char* buffer, int size, const char* defaultValue) {
  if (!buffer || size < 1) return kReadDefault;
  CFPropertyListRef value = CopyValue(key);
  std::string text;
  bool isString = StoredString(value, text);
  if (value) CFRelease(value);
  // The extra byte is the terminating zero: a string of 7 bytes fits a buffer of 8, one of 8 bytes
  // does not.
  if (isString && text.size() + 1 <= size_t(size)) {
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return kReadStored;
  }
  CopyTruncated(buffer, size, defaultValue);
  if (!isString) return kReadDefault;
  LumDebugPrintf("CLumPreferences::ReadString() - the value of %s needs %zu bytes, the buffer has %d.", key,
                 text.size() + 1, size);
  return kReadTooLong;
}

size_t CLumPreferences::GetStringSize(const char* key) {
  CFPropertyListRef value = CopyValue(key);
  std::string text;
  bool isString = StoredString(value, text);
  if (value) CFRelease(value);
  return isString ? text.size() + 1 : 0;
}

bool CLumPreferences::GetKey(const char* key, char* buffer, int size) {
  CFPropertyListRef value = CopyValue(key);
  if (!value) return false;
  std::string text;
  // The result tells whether a value exists, not whether it was copied. The buffer stays as it was
  // when the string does not fit, so the caller should preset it.
  if (StoredString(value, text) && buffer && size > 0 && text.size() + 1 <= size_t(size))
    std::memcpy(buffer, text.c_str(), text.size() + 1);
  CFRelease(value);
  return true;
}

void CLumPreferences::WriteInteger(const char* key, int value) {
  if (m_applicationId) Store(key, CFNumberCreate(nullptr, kCFNumberIntType, &value));
}

void CLumPreferences::WriteLong(const char* key, long value) {
  if (m_applicationId) Store(key, CFNumberCreate(nullptr, kCFNumberLongType, &value));
}

void CLumPreferences::WriteString(const char* key, const char* value) { SetKey(key, value); }

bool CLumPreferences::SetKey(const char* key, const char* value) {
  if (!m_applicationId || !value) return false;
  return Store(key, CFStringCreateWithCString(nullptr, value, kCFStringEncodingUTF8));
}
