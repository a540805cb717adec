#pragma once
// Core Foundation URLs (file paths only) and bundles: folders laid out as
// <bundle>/Contents/<arch>/<binary> with their resources in <bundle>/Contents/Resources.
// A bundle's info dictionary is its info file, <bundle>/Contents/Info.plist (InfoPlist.h), read when the
// bundle is first made; its identifier is the CFBundleIdentifier string there. Bundles here carry no
// localized info file. A program installed as a plain executable carries its info itself
// (compat::SetMainBundleInfo).
#include "compat/toolbox/InfoPlist.h"
#include "compat/toolbox/MacTypes.h"

using CFURLRef = const struct __CFURL*;
using CFBundleRef = struct __CFBundle*;

enum CFURLPathStyle { kCFURLPOSIXPathStyle = 0 };

// A string that lives for the whole process; retain and release do nothing to it.
CFStringRef ZemraConstantCFString(const char* utf8);
#ifndef CFSTR
#define CFSTR(text) ZemraConstantCFString("" text "")
#endif

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* path, CFIndex length,
                                                 Boolean isDirectory);
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean isDirectory);
// Null when nothing is left to delete (the root).
CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url);
CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef component,
                                               Boolean isDirectory);
CFStringRef CFURLCopyLastPathComponent(CFURLRef url);
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle);
// False when the path and its terminating zero do not fit in maxLength bytes.
Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                         CFIndex maxLength);
Boolean CFURLHasDirectoryPath(CFURLRef url);

// Null unless the URL names an existing folder. The same folder always gives the same bundle object.
CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL);
// The bundle around the running executable (its folder when it is not inside a bundle); not retained.
CFBundleRef CFBundleGetMainBundle();
// A bundle created before, or the main bundle, with this identifier; not retained for the caller.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier);
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
// The value of `key` in the bundle's info dictionary: a string (CFStringGetTypeID), or an object of
// another type for values of other kinds; null when the bundle has no info dictionary or no such key.
// Not retained for the caller; it lives as long as the bundle.
CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle);
// <Resources>/[subDir/]name[.type]; null when no such file exists.
CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef name, CFStringRef type, CFStringRef subDir);

namespace compat {
// The main bundle's info dictionary, for a program that is no bundle folder; replaces what was read.
void SetMainBundleInfo(const InfoDictionary& info);
}  // namespace compat
