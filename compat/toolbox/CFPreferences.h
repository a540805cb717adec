#pragma once
// Core Foundation numbers and the per-user application preferences. Each application id keeps its
// values in one file, $XDG_CONFIG_HOME/<id>.prefs (else ~/.config/<id>.prefs), read on first use and
// written at synchronisation to a new file that is then renamed over the old one, so a crash mid-write
// leaves the previous file whole. A file that does not read back cleanly changes nothing already held.
#include <cstddef>

#include "compat/toolbox/MacTypes.h"

using CFNumberRef = const struct __CFNumber*;
using CFPropertyListRef = CFTypeRef;
using CFTypeID = unsigned long;

enum CFNumberType {
  kCFNumberSInt32Type = 3,
  kCFNumberSInt64Type = 4,
  kCFNumberIntType = 9,
  kCFNumberLongType = 10,
};

CFTypeID CFGetTypeID(CFTypeRef ref);
CFTypeID CFStringGetTypeID();
CFTypeID CFNumberGetTypeID();
CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType type, const void* value);
CFNumberType CFNumberGetType(CFNumberRef number);
// False (nothing written) when the value does not fit the requested type.
Boolean CFNumberGetValue(CFNumberRef number, CFNumberType type, void* value);

// A string or a number the caller releases; null when nothing is stored.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID);
// Stores a string or number (null removes the key) in memory until synchronisation.
void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID);
// Writes pending changes and reads what others wrote; false when the file could not be written.
Boolean CFPreferencesAppSynchronize(CFStringRef applicationID);

namespace compat {
// Writes the pending changes of `applicationID` as CFPreferencesAppSynchronize does, on a thread of its own,
// so that the caller never waits for the disk; a write that fails leaves them pending for the next one.
void SynchronizePreferencesLater(CFStringRef applicationID);
// Returns once every write asked for so far has ended, and with it the thread that wrote them.
void FinishPreferenceWrites();
// The longest preferences file read: a longer one is ignored, as one that does not parse.
constexpr size_t kLargestPreferencesFile = 4 << 20;
// Tests: the next write stops after `bytes` bytes as if the process died there (negative: no fault).
void SetPreferencesWriteFault(long bytes);
// Tests: called on the writing thread once a new file's bytes are on disk, before the file takes its name.
void SetPreferencesWriteGate(void (*gate)());
// Tests: called on the thread of a FinishPreferenceWrites that finds a write under way, before it waits for it.
void SetPreferencesFinishObserver(void (*observer)());
// Tests: forget every value held in memory (once the writes asked for have ended), so that the next read
// comes from the disk.
void ForgetPreferences();
}  // namespace compat
